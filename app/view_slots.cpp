#include "plicora.h"

void Plicora::on_pushButton_reset_view_clicked() {}
void Plicora::on_pushButton_section_clicked() {}
void Plicora::on_pushButton_mid_plane_clicked() {}
void Plicora::on_pushButton_axis_toggle_clicked() {}
void Plicora::on_pushButton_rot_z_clicked() {}
void Plicora::on_pushButton_rot_y_clicked() {}
void Plicora::on_pushButton_rot_x_clicked() {}
void Plicora::on_pushButton_set_undef_clicked() {}
void Plicora::on_pushButton_status_clicked() {}
void Plicora::on_pushButton_clear_clicked() {}
void Plicora::on_pushButton_active_region_view_clicked() {}
void Plicora::on_pushButton_cube_axis_toggle_clicked() {}
void Plicora::on_pushButton_curvature_clicked() {}
void Plicora::on_pushButton_constraint_surface_clicked() {}
