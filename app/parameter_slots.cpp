#include "plicora.h"

void Plicora::fill_scalar_field_combos() {}
void Plicora::apply_scalar_field_selection() {}
void Plicora::refresh_parameter_fields() {}
void Plicora::on_checkBox_symmetry_stateChanged(int /*state*/) {}
void Plicora::on_checkBox_symmetry_vfi_stateChanged(int /*state*/) {}
void Plicora::on_checkBox_C_o_model_stateChanged(int /*state*/) {}
void Plicora::on_checkBox_vm_stateChanged(int /*state*/) {}
void Plicora::on_checkBox_inner_stateChanged(int /*state*/) {}
void Plicora::on_checkBox_outer_stateChanged(int /*state*/) {}
void Plicora::on_checkBox_HiRes_stateChanged(int /*state*/) {}
void Plicora::on_lineEdit_D_editingFinished() {}
void Plicora::on_lineEdit_active_region_curvature_editingFinished() {}
void Plicora::on_lineEdit_active_region_curvature_2_editingFinished() {}
void Plicora::on_lineEdit_stiff_fac_editingFinished() {}
void Plicora::on_lineEdit_stiff_fac_2_editingFinished() {}
void Plicora::on_lineEdit_poisson_editingFinished() {}
void Plicora::on_lineEdit_young_editingFinished() {}
void Plicora::on_lineEdit_VMscale_editingFinished() {}
void Plicora::on_lineEdit_gdim_editingFinished() {}
void Plicora::on_lineEdit_Lmax_editingFinished() {}
void Plicora::on_lineEdit_gLmax_editingFinished() {}
void Plicora::on_lineEdit_gamma1_editingFinished() {}
void Plicora::on_lineEdit_gamma2_editingFinished() {}
void Plicora::on_lineEdit_gamma3_editingFinished() {}
void Plicora::on_lineEdit_gamma1_2_editingFinished() {}
void Plicora::on_lineEdit_gamma2_2_editingFinished() {}
void Plicora::on_lineEdit_gamma3_2_editingFinished() {}
void Plicora::on_lineEdit_mp_cutoff_editingFinished() {}
void Plicora::on_lineEdit_mp_cutoff_2_editingFinished() {}
void Plicora::on_lineEdit_opt_plot_frequency_editingFinished() {}
void Plicora::on_comboBox_sf1_currentIndexChanged(int /*val*/) {}
void Plicora::on_comboBox_sf2_currentIndexChanged(int /*val*/) {}
void Plicora::on_comboBox_sf3_currentIndexChanged(int /*val*/) {}
void Plicora::on_comboBox_sf1_2_currentIndexChanged(int /*val*/) {}
void Plicora::on_comboBox_sf2_2_currentIndexChanged(int /*val*/) {}
void Plicora::on_comboBox_sf3_2_currentIndexChanged(int /*val*/) {}
