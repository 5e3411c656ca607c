// Parameter panel: line edits, scalar-field boxes and check boxes write into
// the shell and the window, then recompute and redraw what depends on them.

#include "plicora.h"

#include <QSignalBlocker>

#include <algorithm>
#include <sstream>

#include "app/parameter_limits.h"
#include "app/parameter_reports.h"
#include "geometry/resolution_limits.h"
#include "shell/shell_object.h"

namespace {

// A refused entry is reported and the field shows the model's value again.
void refuse(Plicora& window, QLineEdit* field, const char* name, const std::string& reason,
            double model_value)
{
    // The report quotes what was typed, so it has to be built before the next line overwrites the
    // field's text.
    window.report(refusal_text(name, field->text().toStdString(), reason));
    Plicora::write_field(field, model_value);
}

// On true, value holds the number to use. On false the refusal has already been reported and the
// field restored, so the caller only has to return and must not use value.
bool take_number(Plicora& window, QLineEdit* field, const char* name, parameter_rule rule,
                 double model_value, double& value)
{
    // A field still showing the model's value (six digits) keeps that value:
    // leaving it must neither round the model nor refuse a value that only
    // its rounded form puts over a bound (0.4999999 shows as 0.5).
    if (field->text() == QString::number(model_value, 'g', 6)) {
        // The full double is handed back, not the text: a model value of 0.123456789 shows as
        // 0.123457 and stays 0.123456789. Neither parsing nor the rule runs on this path.
        value = model_value;
        return true;
    }
    bool converted = false;
    // An empty or unreadable text leaves converted false. Texts such as "inf" and "nan" do
    // convert, and are stopped by the finiteness test in parameter_accepted.
    value = field->text().toDouble(&converted);
    if (converted && parameter_accepted(rule, value)) return true;
    refuse(window, field, name, rule_reason(rule), model_value);
    return false;
}

// The integer counterpart of take_number, with the same contract for value and the return. It has
// no shortcut for an unchanged text: the entry is always parsed and held to the rule.
bool take_whole_number(Plicora& window, QLineEdit* field, const char* name,
                       parameter_rule rule, int model_value, int& value)
{
    bool converted = false;
    // This is where wholeness is enforced: "12.5", "1e2" and numbers outside the range of int all
    // fail to convert, so the rule then has only the bounds to check.
    value = field->text().toInt(&converted, 10);
    if (converted && parameter_accepted(rule, value)) return true;
    refuse(window, field, name, rule_reason(rule), model_value);
    return false;
}

// A resolution within the caps whose tables would still not fit is refused
// with the reason; true when it may be built.
bool resolution_fits(Plicora& window, QLineEdit* field, const char* name, int model_value,
                     const std::string& why_not)
{
    // No reason means no objection. The refusal functions return text only when they object, and
    // that text becomes the reason in the report.
    if (why_not.empty()) return true;
    refuse(window, field, name, why_not, model_value);
    return false;
}

// The order of the list decides which reason is reported when several apply. All the strings are
// built before the call, so a refusal early in the list does not spare the later checks.
std::string first_refusal(std::initializer_list<std::string> reasons)
{
    for (const std::string& r : reasons)
        if (!r.empty()) return r;
    return std::string();
}

// What a stored shell value is followed by.
enum class after_commit {
    // Returns without drawing, unlike the other follow-ups.
    nothing,
    draw,
    constraint_surface_and_draw,
    fold1_block,       // fresh fractions, the Fold 1 block, draw
    both_folds_long,   // fresh fractions, both folds in the long form, draw
    both_folds_short,  // fresh fractions, both folds in the short form, draw
};

// The input of the moduli derivation that a field sets, if any.
enum class material_field {
    // For a field that is not part of material_inputs; the moduli check is then skipped.
    none,
    young_modulus,
    poisson_ratio,
    thickness,
    fold1_stiffness_factor,
    fold2_stiffness_factor,
};

// Whether the moduli stay finite with the field's value in place of the shell's.
bool moduli_stay_finite(const shell_object& shell, material_field which, double value)
{
    // Starts from the shell's current inputs so that the new value is tested in combination with
    // the stored ones. A large factor may be fine with a small E and overflow with a large one,
    // and this catches it whichever was entered first. The order must match the members of
    // material_inputs: all five are double, so a swap would compile unnoticed.
    material_inputs in{shell.get_young_modulus(), shell.get_poisson_ratio(),
                       shell.get_thickness(), shell.get_fold1_stiffness_factor(),
                       shell.get_fold2_stiffness_factor()};
    switch (which) {
    // Answers before any moduli are derived, so a curvature, cutoff or exponent is never refused
    // for the state of the material inputs.
    case material_field::none: return true;
    case material_field::young_modulus: in.young_modulus = value; break;
    case material_field::poisson_ratio: in.poisson_ratio = value; break;
    case material_field::thickness: in.thickness = value; break;
    case material_field::fold1_stiffness_factor: in.fold1_stiffness_factor = value; break;
    case material_field::fold2_stiffness_factor: in.fold2_stiffness_factor = value; break;
    }
    return derived_moduli_finite(in);
}

// One shell parameter from its field: refused, or stored and followed up.
void commit_shell_value(Plicora& window, QLineEdit* field, const parameter_field& what,
                        double (shell_object::*get)() const,
                        void (shell_object::*set)(double), after_commit then,
                        material_field input = material_field::none)
{
    shell_object& shell = *window.shell;
    double value;
    // The getter supplies both the text to compare with and the value to restore. An unchanged
    // field also returns true, so leaving it stores the same value again and still runs the
    // follow-up below.
    if (!take_number(window, field, what.name, what.rule, (shell.*get)(), value)) return;
    // Tested before the setter runs, so a refused value never reaches the shell and the getter
    // still gives the old one for the field to show.
    if (!moduli_stay_finite(shell, input, value)) {
        refuse(window, field, what.name, derived_moduli_reason(), (shell.*get)());
        return;
    }
    (shell.*set)(value);
    switch (then) {
    case after_commit::nothing: return;
    case after_commit::draw: break;
    // The surface is rebuilt from the value just stored, and before the draw below, which would
    // otherwise show the old one.
    case after_commit::constraint_surface_and_draw: window.build_constraint_surface(); break;
    case after_commit::fold1_block:
        // The report texts read the results of the last active-region update, so the update must
        // come between the setter and the report. Without it the fractions would belong to the
        // previous threshold.
        shell.update_active_region();
        window.report(fold1_block_text(shell));
        break;
    case after_commit::both_folds_long:
        shell.update_active_region();
        window.report(fold_fractions_long_text(shell));
        break;
    case after_commit::both_folds_short:
        shell.update_active_region();
        window.report(fold_fractions_short_text(shell));
        break;
    }
    window.draw_current_view();
}

// One box's per-vertex vector and field index from the box index: items 0 to
// 3 are "none" and the coordinates, item i >= 4 is scalar-field column i - 4.
// A column the expression-field surface lacks selects nothing.
void select_scalar_field(Plicora& window, int val, std::vector<double>& at_vertices,
                         std::int32_t& index)
{
    spherical_mesh& mesh = *window.field_display_mesh;
    const Eigen::MatrixXd& fields = window.shell->expression_field_surface->field_coefficients;
    // Item 4 gives column 0 and item 6 gives column 2. Items 0 to 3, and the -1 that Qt sends for
    // no selection, give a negative column, which the val >= 4 test below keeps from being used.
    const int column = val - 4;
    // A spherical-harmonic expansion up to L_max has (L_max + 1) squared coefficients, for example
    // 16 for L_max = 3. The cast comes before the product so that it is computed in Eigen::Index
    // rather than int.
    const Eigen::Index rows = static_cast<Eigen::Index>(mesh.L_max + 1) * (mesh.L_max + 1);
    // The row test matters as much as the column test: coefficients of another degree than the
    // mesh's do not fit its evaluation.
    if (val >= 4 && column < fields.cols() && fields.rows() == rows) {
        mesh.evaluate_scalar_field(fields.col(column));
        index = column;
    } else {
        // An unselected field counts as zero at every vertex, and the vector keeps the mesh's
        // length.
        std::fill(mesh.vertex_field.begin(), mesh.vertex_field.end(), 0.0);
        index = -1;
    }
    // vertex_field is a buffer of the mesh that the next evaluation overwrites, so each box needs
    // its own copy.
    at_vertices.assign(mesh.vertex_field.begin(), mesh.vertex_field.end());
    window.draw_current_view();
}

}  // namespace

void Plicora::fill_scalar_field_combos()
{
    const std::vector<std::string>& names = shell->midplane_surface->component_names;
    // Without names the boxes keep their present items.
    if (names.empty()) return;
    QComboBox* const boxes[6] = {ui.comboBox_sf1,   ui.comboBox_sf2,   ui.comboBox_sf3,
                                 ui.comboBox_sf1_2, ui.comboBox_sf2_2, ui.comboBox_sf3_2};
    // Blocked, so that the refill runs no selection slot.
    for (QComboBox* box : boxes) {
        // Clearing a box moves its index to -1 and the first item added moves it to 0. Unblocked,
        // each step would run select_scalar_field and overwrite the shell's stored selection.
        box->blockSignals(true);
        box->clear();
    }
    // "none" has to come first: it takes item 0, the first three names take items 1 to 3, and the
    // fourth lands on item 4, which select_scalar_field reads as column 0.
    for (QComboBox* box : boxes) box->addItem("none");
    for (const std::string& name : names)
        for (QComboBox* box : boxes) box->addItem(QString::fromStdString(name));
    // Signals held back while blocked are dropped, not sent later. The boxes now stand at "none",
    // while the indices in the shell are as they were.
    for (QComboBox* box : boxes) box->blockSignals(false);
}

// Works the opposite way to select_scalar_field: the indices stored in the shell are the input,
// and the six per-vertex vectors are evaluated again from them on the current field_display_mesh.
// The boxes are not touched.
void Plicora::apply_scalar_field_selection()
{
    // The members are references, so writing through a row changes the shell itself even though
    // the array is const.
    struct selection {
        std::vector<double>& at_vertices;
        std::int32_t& index;
    };
    const selection rows[6] = {
        {shell->fold1_sf1_at_vertices, shell->fold1_sf1_index},
        {shell->fold1_sf2_at_vertices, shell->fold1_sf2_index},
        {shell->fold1_sf3_at_vertices, shell->fold1_sf3_index},
        {shell->fold2_sf1_at_vertices, shell->fold2_sf1_index},
        {shell->fold2_sf2_at_vertices, shell->fold2_sf2_index},
        {shell->fold2_sf3_at_vertices, shell->fold2_sf3_index},
    };
    const Eigen::MatrixXd& fields = shell->expression_field_surface->field_coefficients;
    const Eigen::Index rows_wanted =
        static_cast<Eigen::Index>(field_display_mesh->L_max + 1) * (field_display_mesh->L_max + 1);
    for (const selection& s : rows) {
        // Resizing and zeroing come first, so a row that is skipped below still has one entry for
        // each vertex of the current mesh.
        s.at_vertices.assign(field_display_mesh->n_vertices, 0.0);
        if (s.index < 0) continue;
        // An index past the surface's columns would be read out of bounds later on.
        if (s.index >= fields.cols() || fields.rows() != rows_wanted) {
            // Dropped for good, not just skipped: the row is already zero, and -1 makes the stored
            // index agree with it.
            s.index = -1;
            continue;
        }
        field_display_mesh->evaluate_scalar_field(fields.col(s.index));
        // Copied inside the loop, because the next row's evaluation reuses vertex_field.
        s.at_vertices.assign(field_display_mesh->vertex_field.begin(),
                             field_display_mesh->vertex_field.end());
    }
    // One draw after all six rows, where select_scalar_field draws for each change.
    draw_current_view();
}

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
    // The list is made of doubles, so the integer resolutions take the six-digit overload as well.
    // The text it writes is what take_number recognizes as unchanged.
    for (const auto& f : fields) write_field(f.first, f.second);
}

void Plicora::write_field(QLineEdit* field, const QString& text)
{
    field->setText(text);
    // setText leaves the cursor at the end, and a narrow field scrolls to
    // it: "0.499999" would read "99999".
    field->setCursorPosition(0);
}

void Plicora::write_field(QLineEdit* field, double value)
{
    // The format must stay the same as in take_number's comparison. If the two differed, leaving
    // an untouched field would parse its rounded text and store that in the model.
    write_field(field, QString::number(value, 'g', 6));
}

// Reads the degrees and the grid from the surfaces themselves, whereas refresh_parameter_fields
// shows the window's current_ values.
void Plicora::show_resolution_fields()
{
    write_field(ui.lineEdit_Lmax, shell->midplane_surface->basis->L_max);
    write_field(ui.lineEdit_gLmax, shell->expression_field_surface->basis->L_max);
    write_field(ui.lineEdit_gdim, shell->midplane_surface->basis->gdim);
}

// ---- check boxes ------------------------------------------------------------------

void Plicora::on_checkBox_symmetry_stateChanged(int state)
{
    // Only the fully checked state applies the masks; any other state falls through to the reset
    // below.
    if (state == Qt::Checked) {
        apply_symmetry_masks();
        report("Mirror symmetry plane enforcement is in effect.\nSome coefficients have been "
               "affected.\nOpimization routine considers reduced set only.\n\n");
        draw_current_view();
        return;
    }
    report("Note: opimization will consider the full coefficient set.\n\n");
    // The masks have one entry for each coefficient row of a coordinate, and true everywhere lets
    // the whole set take part, as the report says.
    const std::size_t n = static_cast<std::size_t>(shell->midplane_surface->xc.rows());
    symmetry_mask_x.assign(n, true);
    symmetry_mask_y.assign(n, true);
    symmetry_mask_z.assign(n, true);
    // Holds back the second box's signals until the function returns, so unchecking it here does
    // not run its slot.
    const QSignalBlocker quiet(ui.checkBox_symmetry_vfi);
    ui.checkBox_symmetry_vfi->setChecked(false);
}

void Plicora::on_checkBox_symmetry_vfi_stateChanged(int /*state*/) {}

void Plicora::on_checkBox_C_o_model_stateChanged(int state)
{
    // Only the flag and the report change here; no redraw follows.
    if (state == Qt::Checked) {
        shell->set_use_undeformed_c0(1);
        report("Preferred curvature is set to that of the undeformed geometry\n\n");
    } else {
        shell->set_use_undeformed_c0(0);
        report("Preferred curvature is set to zero (flat)\n\n");
    }
}

// This slot and the next three store a flag and do nothing more: no test is run and nothing is
// redrawn.
void Plicora::on_checkBox_vm_stateChanged(int state) { intersection_test_vm = state == Qt::Checked; }
void Plicora::on_checkBox_inner_stateChanged(int state)
{
    intersection_test_inner = state == Qt::Checked;
}
void Plicora::on_checkBox_outer_stateChanged(int state)
{
    intersection_test_outer = state == Qt::Checked;
}
void Plicora::on_checkBox_HiRes_stateChanged(int state) { show_hi_resolution = state == Qt::Checked; }

// ---- material, constraint and folds -----------------------------------------------
// Stiffness factors and target curvatures are only stored: the next
// active-region update uses them.  Thresholds and exponents take effect at once.

void Plicora::on_lineEdit_young_editingFinished()
{
    // E scales both fold moduli, so a new value is tested together with the two stored stiffness
    // factors before it is accepted.
    commit_shell_value(*this, ui.lineEdit_young, parameter_fields::young_modulus,
                       &shell_object::get_young_modulus, &shell_object::set_young_modulus,
                       after_commit::draw, material_field::young_modulus);
}

void Plicora::on_lineEdit_poisson_editingFinished()
{
    commit_shell_value(*this, ui.lineEdit_poisson, parameter_fields::poisson_ratio,
                       &shell_object::get_poisson_ratio, &shell_object::set_poisson_ratio,
                       after_commit::draw, material_field::poisson_ratio);
}

void Plicora::on_lineEdit_D_editingFinished()
{
    // Zero passes the field's rule and is then subject to the moduli check. The constraint surface
    // is rebuilt before the draw, as it is for the spacing below.
    commit_shell_value(*this, ui.lineEdit_D, parameter_fields::shell_thickness,
                       &shell_object::get_thickness, &shell_object::set_thickness,
                       after_commit::constraint_surface_and_draw, material_field::thickness);
}

void Plicora::on_lineEdit_VMscale_editingFinished()
{
    // The spacing is not an input of the moduli, so the last argument keeps its default and only
    // the rule applies. Negative distances pass it.
    commit_shell_value(*this, ui.lineEdit_VMscale, parameter_fields::constraint_spacing,
                       &shell_object::get_constraint_spacing, &shell_object::set_constraint_spacing,
                       after_commit::constraint_surface_and_draw);
}

void Plicora::on_lineEdit_stiff_fac_editingFinished()
{
    // Although nothing is recomputed, the moduli check still runs, so a factor that overflows with
    // the stored E is refused on entry rather than at the next update.
    commit_shell_value(*this, ui.lineEdit_stiff_fac, parameter_fields::fold1_stiffness_factor,
                       &shell_object::get_fold1_stiffness_factor, &shell_object::set_fold1_stiffness_factor,
                       after_commit::nothing, material_field::fold1_stiffness_factor);
}

void Plicora::on_lineEdit_stiff_fac_2_editingFinished()
{
    commit_shell_value(*this, ui.lineEdit_stiff_fac_2, parameter_fields::fold2_stiffness_factor,
                       &shell_object::get_fold2_stiffness_factor, &shell_object::set_fold2_stiffness_factor,
                       after_commit::nothing, material_field::fold2_stiffness_factor);
}

void Plicora::on_lineEdit_active_region_curvature_editingFinished()
{
    // Target curvatures do not enter material_inputs, so any finite number is stored, negative
    // ones included.
    commit_shell_value(*this, ui.lineEdit_active_region_curvature, parameter_fields::fold1_target_curvature,
                       &shell_object::get_fold1_target_curvature, &shell_object::set_fold1_target_curvature,
                       after_commit::nothing);
}

void Plicora::on_lineEdit_active_region_curvature_2_editingFinished()
{
    commit_shell_value(*this, ui.lineEdit_active_region_curvature_2, parameter_fields::fold2_target_curvature,
                       &shell_object::get_fold2_target_curvature, &shell_object::set_fold2_target_curvature,
                       after_commit::nothing);
}

void Plicora::on_lineEdit_mp_cutoff_editingFinished()
{
    // Reports the Fold 1 block alone; the Fold 2 cutoff below reports both folds.
    commit_shell_value(*this, ui.lineEdit_mp_cutoff, parameter_fields::fold1_field_cutoff,
                       &shell_object::get_fold1_threshold, &shell_object::set_fold1_threshold,
                       after_commit::fold1_block);
}

void Plicora::on_lineEdit_mp_cutoff_2_editingFinished()
{
    commit_shell_value(*this, ui.lineEdit_mp_cutoff_2, parameter_fields::fold2_field_cutoff,
                       &shell_object::get_fold2_threshold, &shell_object::set_fold2_threshold,
                       after_commit::both_folds_long);
}

void Plicora::on_lineEdit_gamma1_editingFinished()
{
    // The three Fold 1 exponents share the long report, and the three Fold 2 exponents further
    // down the short one. The active-region update before it is the same for all six.
    commit_shell_value(*this, ui.lineEdit_gamma1, parameter_fields::fold1_sf1_exponent,
                       &shell_object::get_fold1_sf1_exponent, &shell_object::set_fold1_sf1_exponent,
                       after_commit::both_folds_long);
}

void Plicora::on_lineEdit_gamma2_editingFinished()
{
    commit_shell_value(*this, ui.lineEdit_gamma2, parameter_fields::fold1_sf2_exponent,
                       &shell_object::get_fold1_sf2_exponent, &shell_object::set_fold1_sf2_exponent,
                       after_commit::both_folds_long);
}

void Plicora::on_lineEdit_gamma3_editingFinished()
{
    commit_shell_value(*this, ui.lineEdit_gamma3, parameter_fields::fold1_sf3_exponent,
                       &shell_object::get_fold1_sf3_exponent, &shell_object::set_fold1_sf3_exponent,
                       after_commit::both_folds_long);
}

void Plicora::on_lineEdit_gamma1_2_editingFinished()
{
    commit_shell_value(*this, ui.lineEdit_gamma1_2, parameter_fields::fold2_sf1_exponent,
                       &shell_object::get_fold2_sf1_exponent, &shell_object::set_fold2_sf1_exponent,
                       after_commit::both_folds_short);
}

void Plicora::on_lineEdit_gamma2_2_editingFinished()
{
    commit_shell_value(*this, ui.lineEdit_gamma2_2, parameter_fields::fold2_sf2_exponent,
                       &shell_object::get_fold2_sf2_exponent, &shell_object::set_fold2_sf2_exponent,
                       after_commit::both_folds_short);
}

void Plicora::on_lineEdit_gamma3_2_editingFinished()
{
    commit_shell_value(*this, ui.lineEdit_gamma3_2, parameter_fields::fold2_sf3_exponent,
                       &shell_object::get_fold2_sf3_exponent, &shell_object::set_fold2_sf3_exponent,
                       after_commit::both_folds_short);
}

// ---- resolution and plotting ------------------------------------------------------

void Plicora::on_lineEdit_Lmax_editingFinished()
{
    // Asked before the text is parsed, so an entry made at the wrong time is put back without
    // being judged or quoted as a bad value.
    if (refuse_during_run("L max change")) {
        write_field(ui.lineEdit_Lmax, current_lmax);
        return;
    }
    int n;
    if (!take_whole_number(*this, ui.lineEdit_Lmax, "L max", parameter_rule::degree,
                           current_lmax, n))
        return;
    // Leaving the field unchanged ends here, before the size checks and the rebuild in set_lmax.
    if (n == current_lmax) return;
    // The new degree must fit two meshes: the midplane surface's own, together with the current
    // grid, and the display mesh. If both object, the surface's reason is reported.
    const std::string why_not = first_refusal(
        {surface_resolution_refusal(n, current_gdim, shell->midplane_surface->mesh->mesh_id),
         mesh_resolution_refusal(n, display_mesh->mesh_id)});
    // The rebuild starts only once both checks have passed, so a refused degree leaves the
    // surfaces as they were.
    if (resolution_fits(*this, ui.lineEdit_Lmax, "L max", current_lmax, why_not)) set_lmax(n);
}

void Plicora::on_lineEdit_gLmax_editingFinished()
{
    if (refuse_during_run("L max for scalar fields change")) {
        write_field(ui.lineEdit_gLmax, current_glmax);
        return;
    }
    int n;
    if (!take_whole_number(*this, ui.lineEdit_gLmax, "L max for scalar fields",
                           parameter_rule::degree, current_glmax, n))
        return;
    if (n == current_glmax) return;
    // The same pair of checks as for L max, made against the expression-field surface and
    // field_display_mesh, since this degree applies to the scalar fields and not to the shape.
    const std::string why_not = first_refusal(
        {surface_resolution_refusal(n, current_gdim,
                                    shell->expression_field_surface->mesh->mesh_id),
         mesh_resolution_refusal(n, field_display_mesh->mesh_id)});
    if (!resolution_fits(*this, ui.lineEdit_gLmax, "L max for scalar fields", current_glmax,
                         why_not))
        return;
    std::ostringstream s;
    s << "Setting maximum non-zero L to: " << n;
    report(s.str());
    // Must precede the draw, which would otherwise use the fields of the old degree.
    set_glmax(n);
    view_mode = 1;
    draw_current_view();
}

void Plicora::on_lineEdit_gdim_editingFinished()
{
    if (refuse_during_run("grid change")) {
        write_field(ui.lineEdit_gdim, current_gdim);
        return;
    }
    int n;
    if (!take_whole_number(*this, ui.lineEdit_gdim, "Gaussian base grid", parameter_rule::grid,
                           current_gdim, n))
        return;
    // Compared with the grid the midplane surface really has, not with current_gdim.
    if (n == shell->midplane_surface->basis->gdim) return;
    std::string why_not;
    // One grid serves all three surfaces, but each has its own degree and mesh, so n is tested
    // with each of them. The first objection stops further checks and refuses the change for all.
    // The raw pointers only borrow the surfaces.
    for (const sh_surface* surface : {shell->midplane_surface.get(), shell->undeformed_surface.get(),
                                      shell->expression_field_surface.get()})
        if (why_not.empty())
            why_not = surface_resolution_refusal(surface->basis->L_max, n, surface->mesh->mesh_id);
    if (!resolution_fits(*this, ui.lineEdit_gdim, "Gaussian base grid", current_gdim, why_not))
        return;
    std::ostringstream s;
    s << "Setting Gaussian base point mesh to " << n << "  ..... ";
    report(s.str());
    set_gdim(n);
    // The stream still holds the first message, so the second report repeats it with "Done!" at
    // its end.
    s << "Done!";
    report(s.str());
}

void Plicora::on_lineEdit_opt_plot_frequency_editingFinished()
{
    int n;
    // n is assigned only on success, so a refused entry leaves fitting_plot_step as it was. The
    // rule keeps the step at 1 or more.
    if (take_whole_number(*this, ui.lineEdit_opt_plot_frequency, parameter_fields::plot_frequency.name,
                          parameter_fields::plot_frequency.rule, fitting_plot_step, n))
        fitting_plot_step = n;
}

// ---- scalar-field boxes -----------------------------------------------------------

void Plicora::on_comboBox_sf1_currentIndexChanged(int val)
{
    // The six slots differ only in the vector and index they pass. Boxes without a suffix belong
    // to Fold 1 and those ending in _2 to Fold 2; a mismatched pair would leave an index that
    // disagrees with its values.
    select_scalar_field(*this, val, shell->fold1_sf1_at_vertices, shell->fold1_sf1_index);
}
void Plicora::on_comboBox_sf2_currentIndexChanged(int val)
{
    select_scalar_field(*this, val, shell->fold1_sf2_at_vertices, shell->fold1_sf2_index);
}
void Plicora::on_comboBox_sf3_currentIndexChanged(int val)
{
    select_scalar_field(*this, val, shell->fold1_sf3_at_vertices, shell->fold1_sf3_index);
}
void Plicora::on_comboBox_sf1_2_currentIndexChanged(int val)
{
    select_scalar_field(*this, val, shell->fold2_sf1_at_vertices, shell->fold2_sf1_index);
}
void Plicora::on_comboBox_sf2_2_currentIndexChanged(int val)
{
    select_scalar_field(*this, val, shell->fold2_sf2_at_vertices, shell->fold2_sf2_index);
}
void Plicora::on_comboBox_sf3_2_currentIndexChanged(int val)
{
    select_scalar_field(*this, val, shell->fold2_sf3_at_vertices, shell->fold2_sf3_index);
}
