/*
 * Moves a session between the window and a .pcs file. Saving collects the form's state, builds the
 * complete session text in memory and passes it to the file writer, so a refusal comes before the
 * file is touched. Opening reads the text, parses the window's settings, stages a new shell from
 * the block between them and the header, and then swaps that shell in. A failure before the swap
 * returns with the window's shell and settings as they were; after it the steps run in a fixed
 * order, from degree to surfaces, display meshes and controls.
 */
#include "plicora.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressDialog>
#include <QSignalBlocker>

#include <locale>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "geometry/sh_surface.h"
#include "geometry/spherical_mesh.h"
#include "local_paths.h"
#include "optimization/nlopt_setup.h"
#include "session_record.h"
#include "shell/shell_object.h"

namespace {

// Pads the label with spaces up to width; a longer one is left whole. The size test also keeps the
// unsigned subtraction from wrapping. Opening runs on the GUI thread, so processEvents is what
// lets the dialog repaint between steps.
void progress_step(QProgressDialog& progress, int value, std::string label, std::size_t width) {
    if (label.size() < width) label.append(width - label.size(), ' ');
    progress.setValue(value);
    progress.setLabelText(QString::fromLatin1(label.c_str()));
    QCoreApplication::processEvents();
}

// Reads the widgets rather than the window's members, except for fitting_plot_step. Each line_edit
// name in tab_settings has to be the object name of a QLineEdit below the window, because the
// lookup result is used directly.
session_settings settings_of(const Plicora& window) {
    const Ui::PlicoraClass& ui = window.ui;
    session_settings s;
    s.intersection_test_vm = ui.checkBox_vm->isChecked();
    s.intersection_test_inner = ui.checkBox_inner->isChecked();
    s.intersection_test_outer = ui.checkBox_outer->isChecked();
    s.show_hi_resolution = ui.checkBox_HiRes->isChecked();
    s.fitting_plot_step = window.fitting_plot_step;
    s.preferred_curvature_model = ui.checkBox_C_o_model->isChecked();
    s.use_mirror_symmetry = ui.checkBox_symmetry->isChecked();
    s.optimizer_tab = ui.tabWidget->currentIndex();
    for (int k = 0; k < tab_setting_count; ++k) {
        const QString text = window.findChild<QLineEdit*>(tab_settings[k].line_edit)->text();
        // Text that is no number converts to 0 here without a signal, so save_session asks
        // start_refusals first. Whole numbers share the double array; a double holds any 32-bit
        // int exactly.
        s.tab_values[k] = tab_settings[k].whole_number ? text.toInt(nullptr, 10) : text.toDouble();
    }
    return s;
}

}  // namespace

void Plicora::on_actionSave_session_triggered() {
    if (refuse_during_run("session save")) return;
    const QString chosen =
        QFileDialog::getSaveFileName(nullptr, "Save session to file ...", "*.pcs", QString());
    // A cancelled dialog gives an empty name.
    if (chosen.isEmpty()) return;
    const std::string path = local_path(chosen);
    if (is_pattern_name(path)) {
        show_message("The session was not saved to " + path + ": " + pattern_name_reason() + ".");
        return;
    }
    save_session(path);
}

// The lines Start gives for the optimizer settings a session keeps, in file
// order; empty when every Start would take its tab's fields.
std::vector<std::string> Plicora::start_refusals() {
    // The three settings structs are scratch: they select the read_settings overload and are
    // dropped, and the collected lines are what counts. The degree is read before the other fields
    // of its tab, as in tab_settings.
    std::vector<std::string> refused;
    sbplx_settings sbplx;
    read_fitting_degree(ui.lineEdit_SBPLX_Lmax_fit, "SBPLX", &refused);
    read_settings(sbplx, &refused);
    cobyla_settings cobyla;
    read_fitting_degree(ui.lineEdit_COBYLA_Lmax_fit, "COBYLA", &refused);
    read_settings(cobyla, &refused);
    isres_settings isres;
    read_fitting_degree(ui.lineEdit_ISRES_Lmax_fit, "ISRES", &refused);
    read_settings(isres, &refused);
    return refused;
}

// Returns true only once write_session_text has succeeded; each other way out has already shown a
// message, so a caller need not add one.
bool Plicora::save_session(const std::string& path) {
    // A setting Start would refuse is not stored: the file keeps what a run
    // would use, and "abc" does not come back as 0, no limit.
    const std::vector<std::string> refused = start_refusals();
    if (!refused.empty()) {
        std::string lines;
        for (const std::string& line : refused) lines += (lines.empty() ? "" : "\n") + line;
        show_message(lines);
        return false;
    }
    // Nothing is written that the reader would refuse; the file stays as it was.
    const session_settings settings = settings_of(*this);
    std::ostringstream text;
    // The classic locale gives a decimal point and no digit grouping whatever the global locale
    // is, and the reading side parses with the same one.
    text.imbue(std::locale::classic());
    write_session(text, session_version, *shell, settings);
    // write_session reports a refusal only through the stream state, so the reason is worked out
    // again here. The fallback text covers a stream that failed although shell and settings pass
    // their checks.
    if (!text) {
        std::string refusal = session_refusal(*shell, settings);
        if (refusal.empty()) refusal = "the session could not be put into text";
        show_message("Failed to write file: " + refusal + ".");
        return false;
    }
    bool opened = false;
    std::string error;
    if (write_session_text(path.c_str(), text.str(), opened, error)) return true;
    // opened selects the first sentence. It is also true for a session that is too long, which is
    // therefore reported as a write failure.
    show_message(std::string(opened ? "Failed to write file." : "Failed to open file for writing.") +
                 " The session was not saved to " + path + ": " + error + ".");
    return false;
}

void Plicora::on_actionOpen_session_triggered() {
    if (refuse_during_run("session open")) return;
    const QString chosen =
        QFileDialog::getOpenFileName(nullptr, "Open Plicora file ...", "*.pcs", QString());
    if (chosen.isEmpty()) return;
    open_session(local_path(chosen));
}

void Plicora::open_session(const std::string& path) {
    std::string text;
    std::string error;
    bool opened = false;
    if (!read_session_text(path.c_str(), text, opened, error)) {
        show_message(opened ? "Failed to read file " + path + ": " + error
                            : "Failed to open file for reading.");
        return;
    }

    QProgressDialog progress("Importing and reconfiguring Plicora...", "Abort", 0, 100, nullptr);
    progress.setWindowModality(Qt::WindowModal);
    QCoreApplication::processEvents();
    report("\nImporting session from disc. Please wait ....\n");

    // Everything is read and checked before the window takes any of it.
    session_record record;
    // Parsing fills in the version, the settings and the limits of the shell block;
    // stage_shell_block needs those limits, so the two calls cannot change places.
    bool ok = parse_session_items(text, record, error);
    if (ok) {
        report("\nFound version: " + std::to_string(record.version) + "....\n");
        progress_step(progress, 10, "Importing shell object and generating basis. Please wait .....",
                      81);
        // The file's surfaces will be brought to the window's degree and shown on its meshes.
        // Passing these lets staging refuse a shell that reads well at its own degree but not at
        // the window's.
        const window_resolution window{current_lmax, display_mesh->mesh_id,
                                       field_display_mesh->mesh_id};
        ok = stage_shell_block(text, *shell, record, error, &window);
    }
    if (!ok) {
        progress.reset();
        report("\nThe session was not read: " + error + "\n");
        show_message("Failed to read file " + path + ": " + error);
        return;
    }
    // The checked shell takes the old one's place: reading into the window's
    // own shell would change it before the rest of the file is checked.
    delete std::exchange(shell, record.shell.release());

    // The window now owns the new shell through its raw pointer and record.shell is empty. No step
    // below returns early, so the window is not left half updated.
    progress_step(progress, 50, "Reconfiguring application 1 of 2. Please wait .....", 81);
    const session_settings& s = record.settings;
    intersection_test_vm = s.intersection_test_vm;
    intersection_test_inner = s.intersection_test_inner;
    intersection_test_outer = s.intersection_test_outer;
    show_hi_resolution = s.show_hi_resolution;
    fitting_plot_step = s.fitting_plot_step;
    // A legacy session holds neither item, so both boxes keep their state. The blockers hold back
    // the change handlers, which are called by hand near the end, when the new surfaces and meshes
    // exist.
    if (record.version > legacy_session_version) {
        const QSignalBlocker model_blocker(ui.checkBox_C_o_model);
        const QSignalBlocker symmetry_blocker(ui.checkBox_symmetry);
        ui.checkBox_C_o_model->setChecked(s.preferred_curvature_model);
        ui.checkBox_symmetry->setChecked(s.use_mirror_symmetry);
    }
    for (int k = 0; k < tab_setting_count; ++k) {
        const double v = s.tab_values[k];
        // The parser has checked that whole numbers fit an int. The others are shown with six
        // significant digits, as they are saved: 1234.5678 appears as 1234.57.
        write_field(findChild<QLineEdit*>(tab_settings[k].line_edit),
                    tab_settings[k].whole_number ? QString::number(static_cast<int>(v), 10)
                                                 : QString::number(v, 'g', 6));
    }

    progress_step(progress, 80, "Importing shell object 2 of 2. Please wait .....", 81);
    // Has to come before the geometry and the display meshes, which are built for the degree set
    // here.
    shell->set_lmax(current_lmax);
    sh_surface* surfaces[3] = {shell->midplane_surface.get(), shell->undeformed_surface.get(),
                               shell->expression_field_surface.get()};
    for (sh_surface* surface : surfaces) surface->center_at_origin();
    shell->midplane_surface->dirty = true;
    shell->undeformed_surface->dirty = true;
    shell->orientation_set = false;
    shell->orientation = 1;
    for (sh_surface* surface : surfaces) {
        surface->compute_geometry();
        surface->compute_mesh_geometry();
    }
    // The window's resolution is the one the surfaces now have, so the form,
    // the degree checks and the fitting grid see it.
    current_lmax = shell->midplane_surface->basis->L_max;
    current_glmax = shell->expression_field_surface->basis->L_max;
    current_gdim = shell->midplane_surface->basis->gdim;

    progress_step(progress, 90, "Updating visualization components. Please wait .....", 85);
    // The scalar-field mesh follows the degree of the third surface, which may differ from that of
    // the shapes.
    replace_display_mesh(display_mesh, shell->midplane_surface->basis->L_max);
    replace_display_mesh(field_display_mesh, shell->expression_field_surface->basis->L_max);
    build_constraint_surface();
    update_axes_length();

    // The lists are filled before a selection is made, since an index must exist to be selected.
    fill_scalar_field_combos();
    QComboBox* const boxes[6] = {ui.comboBox_sf1,   ui.comboBox_sf2,   ui.comboBox_sf3,
                                 ui.comboBox_sf1_2, ui.comboBox_sf2_2, ui.comboBox_sf3_2};
    const int indices[6] = {shell->fold1_sf1_index, shell->fold1_sf2_index,
                            shell->fold1_sf3_index, shell->fold2_sf1_index,
                            shell->fold2_sf2_index, shell->fold2_sf3_index};
    for (int k = 0; k < 6; ++k) {
        const QSignalBlocker blocker(boxes[k]);
        // Entry 0 stands for no field, stored as -1, and field n is at entry n + 4: a stored 2
        // selects entry 6. The blocker avoids a handler run for each box;
        // apply_scalar_field_selection covers all six later.
        boxes[k]->setCurrentIndex(indices[k] >= 0 ? indices[k] + 4 : 0);
    }
    ui.checkBox_vm->setChecked(intersection_test_vm);
    ui.checkBox_inner->setChecked(intersection_test_inner);
    ui.checkBox_outer->setChecked(intersection_test_outer);
    ui.checkBox_HiRes->setChecked(show_hi_resolution);
    write_field(ui.lineEdit_opt_plot_frequency, QString::number(fitting_plot_step, 10));
    ui.tabWidget->setCurrentIndex(s.optimizer_tab);
    // Applies both boxes to the new shell, also when a legacy file left them unchanged and no
    // signal would have come.
    on_checkBox_C_o_model_stateChanged(ui.checkBox_C_o_model->checkState());
    on_checkBox_symmetry_stateChanged(ui.checkBox_symmetry->checkState());
    shell->update_active_region();
    apply_scalar_field_selection();
    draw_current_view();
    // The curvature view writes no parameter field; one left showing the
    // value from before the open would put it back into the shell.
    refresh_parameter_fields();

    report("\nDone!!\n");
    // Reaching the maximum resets and closes the dialog, which is what QProgressDialog does by
    // default.
    progress.setValue(100);
}
