#include "plicora.h"

void Plicora::draw_current_view() {}
void Plicora::draw_section_view() {}
void Plicora::draw_midplane_view() {}
void Plicora::draw_active_region_view() {}
void Plicora::draw_curvature_view() {}
void Plicora::update_midplane_polydata() {}
void Plicora::update_active_region_polydata() {}
void Plicora::update_section_polydata(shell_object*, vtkPolyData*, vtkPolyData*, vtkPolyData*) {}
