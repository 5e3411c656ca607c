#include "plicora.h"

#include "shell/shell_object.h"

void Plicora::fill_scalar_field_combos() {}
void Plicora::apply_scalar_field_selection() {}
void Plicora::refresh_parameter_fields()
{
    // Setting a text emits no editingFinished, so no slot runs from here.
    const std::pair<QLineEdit*, double> fields[] = {
        {ui.lineEdit_Lmax, current_lmax},
        {ui.lineEdit_gdim, current_gdim},
        {ui.lineEdit_D, shell->get_thickness()},
        {ui.lineEdit_VMscale, shell->get_constraint_spacing()},
        {ui.lineEdit_gLmax, current_glmax},
        {ui.lineEdit_young, shell->get_young_modulus()},
        {ui.lineEdit_poisson, shell->get_poisson_ratio()},
        {ui.lineEdit_gamma1, shell->get_fold1_sf1_exponent()},
        {ui.lineEdit_gamma2, shell->get_fold1_sf2_exponent()},
        {ui.lineEdit_gamma3, shell->get_fold1_sf3_exponent()},
        {ui.lineEdit_mp_cutoff, shell->get_fold1_threshold()},
        {ui.lineEdit_stiff_fac, shell->get_fold1_stiffness_factor()},
        {ui.lineEdit_active_region_curvature, shell->get_fold1_target_curvature()},
        {ui.lineEdit_gamma1_2, shell->get_fold2_sf1_exponent()},
        {ui.lineEdit_gamma2_2, shell->get_fold2_sf2_exponent()},
        {ui.lineEdit_gamma3_2, shell->get_fold2_sf3_exponent()},
        {ui.lineEdit_mp_cutoff_2, shell->get_fold2_threshold()},
        {ui.lineEdit_stiff_fac_2, shell->get_fold2_stiffness_factor()},
        {ui.lineEdit_active_region_curvature_2, shell->get_fold2_target_curvature()},
    };
    for (const auto& f : fields) f.first->setText(QString::number(f.second, 'g', 6));
}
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
