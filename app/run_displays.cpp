#include "plicora.h"

void Plicora::build_constraint_surface() {}
void Plicora::build_constraint_surface_hires() {}
void Plicora::show_run_shape() {}
void Plicora::show_run_shape_hires() {}
void Plicora::plot_energy(std::vector<double>) {}
