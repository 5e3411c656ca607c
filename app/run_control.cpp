/*
 * Reads the optimizer tabs' fields and carries the COBYLA, SBPLX and ISRES runs from button press
 * to clean-up. A start slot first refuses while another run is active, then parses the fitting
 * degree and settings, and only then raises run_in_progress and changes the shell. It moves the
 * working surface onto the run mesh, calls the optimizer, clears the flag, refreshes the derived
 * surfaces and lets finish_run restore the previous mesh. Stop buttons and window closing reach a
 * run only through stop_requested and quit_after_run, so nothing here tears down state that the
 * run still uses.
 */
#include "plicora.h"

#include <QCloseEvent>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/parameter_limits.h"
#include "geometry/resolution_limits.h"
#include "geometry/sh_surface.h"
#include "optimization/monte_carlo.h"
#include "optimization/nlopt_setup.h"
#include "optimization/particle_swarm.h"
#include "optimization/run_report.h"
#include "shell/shell_object.h"

bool Plicora::refuse_during_run(const char* what)
{
    if (!run_in_progress) return false;
    report(std::string("Optimization in progress: ") + what + " refused");
    return true;
}

void Plicora::closeEvent(QCloseEvent* event)
{
    if (run_in_progress) {
        // The run still uses the window; it ends at its next evaluation.
        stop_requested = true;
        // finish_run picks this flag up and calls close() again; run_in_progress is false by then,
        // so that second event goes on to QMainWindow.
        quit_after_run = true;
        // Qt would otherwise accept the event and hide the window in the middle of the run.
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

namespace {

// With a list the line is collected for the caller and nothing reaches the pane; with null it is
// reported at once.
void refuse(Plicora& window, std::vector<std::string>* refused, const std::string& line)
{
    if (refused)
        refused->push_back(line);
    else
        window.report(line);
}

}  // namespace

int Plicora::read_fitting_degree(QLineEdit* field, const char* tab,
                                 std::vector<std::string>* refused)
{
    const QString typed = field->text();
    bool converted = false;
    // toInt gives 0 for text it can't convert, so converted, not the value, tells a slip such as
    // "12a" from a typed 0.
    const int L = typed.toInt(&converted);
    const std::string name = std::string(tab) + " fitting degree";
    if (!converted || !parameter_accepted(parameter_rule::degree, L)) {
        refuse(*this, refused,
               refusal_text(name, typed.toStdString(), rule_reason(parameter_rule::degree)));
        return -1;
    }
    // Keeping or lowering the degree skips the resolution checks below, which concern raises only.
    if (L <= current_lmax) return L;
    // A raise rebuilds the surfaces on the fitting grid and the display
    // meshes at L: refused where the degree field would refuse it.
    const int gdim = std::max(current_gdim, gdim_fit);
    // The check uses the grid the run will really have, since prepare_nlopt_run raises a smaller
    // grid to gdim_fit but never lowers a larger one: 40 with gdim_fit 60 is checked at 60, 80
    // stays 80. An empty string means no objection, and the display mesh is asked only if the
    // surfaces raised none.
    std::string why_not =
        surface_resolution_refusal(L, gdim, shell->midplane_surface->mesh->mesh_id);
    if (why_not.empty()) why_not = mesh_resolution_refusal(L, display_mesh->mesh_id);
    if (why_not.empty()) return L;
    refuse(*this, refused, refusal_text(name, typed.toStdString(), why_not));
    return -1;
}

bool Plicora::read_settings(std::initializer_list<setting_field> fields,
                            std::vector<std::string>* refused)
{
    // The loop goes on after a refusal, so one press of Start names every bad field. Accepted
    // values are stored even when another field fails, so a caller must discard the settings on
    // false.
    bool all_taken = true;
    for (const setting_field& f : fields) {
        const QString typed = f.field->text();
        bool converted = false;
        // Whole fields are parsed as integers, so "1e3" is refused there while a real field takes
        // it as 1000. The int passes through double without loss, which makes the cast back below
        // exact.
        const double value = f.whole ? typed.toInt(&converted, 10) : typed.toDouble(&converted);
        if (converted && parameter_accepted(f.rule, value)) {
            if (f.whole)
                *f.whole = static_cast<int>(value);
            else
                *f.real = value;
            continue;
        }
        refuse(*this, refused, refusal_text(f.name, typed.toStdString(), rule_reason(f.rule)));
        all_taken = false;
    }
    return all_taken;
}

// The captions of the tabs name the fields; an evaluation limit of 0 is
// NLopt's "no limit".
bool Plicora::read_settings(sbplx_settings& s, std::vector<std::string>* refused)
{
    using r = parameter_rule;
    // The type of each settings member selects the setting_field constructor, int for whole and
    // double for real. The entries keep the members' addresses, so s must outlive the call.
    return read_settings({{ui.lineEdit_SBPLX_max_fun, "Max. fun evals", r::at_least_zero, s.max_fun},
                          {ui.lineEdit_SBPLX_gamma_inter, "Inter. pen.", r::any_number, s.gamma_inter},
                          {ui.lineEdit_SBPLX_dx, "Init dx", r::any_number, s.dx},
                          {ui.lineEdit_SBPLX_gamma_v, "Vol. pen.", r::any_number, s.gamma_v}},
                         refused);
}

bool Plicora::read_settings(cobyla_settings& s, std::vector<std::string>* refused)
{
    using r = parameter_rule;
    return read_settings({{ui.lineEdit_COBYLA_max_fun, "Max. fun evals", r::at_least_zero, s.max_fun},
                          {ui.lineEdit_COBYLA_xtol, "Xtol", r::any_number, s.xtol},
                          {ui.lineEdit_COBYLA_dx, "Init dx", r::any_number, s.dx},
                          {ui.lineEdit_COBYLA_vtol, "Vol. tol.", r::any_number, s.vtol}},
                         refused);
}

// A population of 0 is NLopt's default size.
bool Plicora::read_settings(isres_settings& s, std::vector<std::string>* refused)
{
    using r = parameter_rule;
    return read_settings({{ui.lineEdit_ISRES_max_fun, "Max. fun evals", r::at_least_zero, s.max_fun},
                          {ui.lineEdit_ISRES_pop, "Init. population", r::at_least_zero, s.population},
                          {ui.lineEdit_ISRES_vtol, "Vol. tol.", r::any_number, s.vtol},
                          {ui.lineEdit_ISRES_lb, "low bd.", r::any_number, s.lower},
                          {ui.lineEdit_ISRES_ub, "up bd.", r::any_number, s.upper}},
                         refused);
}

// An iteration count of 0 or less runs no iteration.
bool Plicora::read_settings(monte_carlo_settings& s)
{
    using r = parameter_rule;
    // No list is passed, so refusals from this tab go straight to the report pane.
    return read_settings({{ui.lineEdit_MMC_maxiter, "Max. no. of iterations", r::whole_number, s.iterations},
                          {ui.lineEdit_MMC_sigma, "sigma", r::any_number, s.sigma},
                          {ui.lineEdit_MMC_TolCon, "Vol. constraint penalty", r::any_number, s.tolcon},
                          {ui.lineEdit_MMC_T, "T", r::any_number, s.temperature}});
}

// A swarm needs one particle at least.
bool Plicora::read_settings(particle_swarm_settings& s)
{
    using r = parameter_rule;
    return read_settings({{ui.lineEdit_PSO_maxiter, "Max. no. of iterations", r::whole_number, s.iterations},
                          {ui.lineEdit_PSO_sigma, "sigma", r::any_number, s.sigma},
                          {ui.lineEdit_PSO_TolCon, "Vol. constraint penalty", r::any_number, s.tolcon},
                          {ui.lineEdit_PSO_pop_size, "Population size", r::at_least_one, s.population},
                          {ui.lineEdit_PSO_max_velocity, "Max. velocity", r::any_number, s.max_velocity},
                          {ui.lineEdit_PSO_c1, "cognition", r::any_number, s.c1},
                          {ui.lineEdit_PSO_c2, "social", r::any_number, s.c2},
                          {ui.lineEdit_PSO_w, "Inertia weight", r::any_number, s.w}});
}

int Plicora::prepare_nlopt_run(int L, std::string& message)
{
    // A Stop pressed while no run was active leaves the flag set, and it would otherwise carry
    // over into this run.
    stop_requested = false;
    lmax_fit = L;
    sh_surface& working = *shell->midplane_surface;
    const int degree = working.basis->L_max;
    // The comparison is with the working surface's own degree. From degree 8, L = 5 truncates that
    // surface alone, L = 12 goes through the window's set_lmax, and L = 8 changes nothing.
    if (L < degree)
        working.truncate_degree(L);
    else if (L > degree)
        set_lmax(L);
    // The degree and grid are settled before start_on_run_mesh, so that E0 is computed at the
    // resolution the run uses.
    if (current_gdim < gdim_fit) {
        const int n = gdim_fit;
        std::ostringstream grid_message;
        grid_message << "Increasing Gaussian base point mesh to " << n
                     << "  for accurate fitting. Please wait ..... ";
        report(grid_message.str());
        set_gdim(n);
        // The stream still holds the first text, so the second report repeats the whole line with
        // "Done!" at its end.
        grid_message << "Done!";
        report(grid_message.str());
    }
    return start_on_run_mesh(message);
}

int Plicora::start_on_run_mesh(std::string& message)
{
    sh_surface& working = *shell->midplane_surface;
    // Must be read before set_mesh replaces the mesh; the caller hands this id to finish_run.
    const int own_mesh_id = working.mesh->mesh_id;
    working.set_mesh(run_mesh_index);
    working.center_at_origin();
    // Evaluated after the mesh change and the centring, so the reported starting energy belongs to
    // the shape the optimizer receives.
    const double E0 = shell->energy(1);
    std::ostringstream status;
    write_status_block(status, *shell, E0, false);
    message += status.str();
    report(message);
    message.clear();
    return own_mesh_id;
}

// Call this with run_in_progress already cleared: otherwise closeEvent would ignore the close()
// below and set quit_after_run again.
void Plicora::finish_run(int own_mesh_id)
{
    // The run's last reports are in the pane when its slot returns.
    paint_pending_report();
    // Closing the window during a run also raises this flag, so the line appears in that case too.
    if (stop_requested) report("Optimization stopped at user's request");
    shell->midplane_surface->set_mesh(own_mesh_id);
    if (quit_after_run) {
        // The close that waited for the run; the last window closing quits.
        quit_after_run = false;
        close();
    }
}

// All Stop buttons share one flag because only one run can be active, so any of them stops
// whichever optimizer is running.
void Plicora::on_pushButton_stop_clicked() { stop_requested = true; }
void Plicora::on_pushButton_stop_PSO_clicked() { stop_requested = true; }
void Plicora::on_pushButton_stop_COBYLA_clicked() { stop_requested = true; }
void Plicora::on_pushButton_stop_SBPLX_clicked() { stop_requested = true; }
void Plicora::on_pushButton_stop_ISRES_clicked() { stop_requested = true; }

namespace {

std::string banner_and_parameters(const char* banner, shell_object& shell)
{
    std::ostringstream s;
    s << banner << "\n";
    shell.print_report(s, shell);
    return s.str();
}

// A negative index means no field is chosen; a single index of 0 or more among the six is enough.
bool fold_scalar_field_chosen(const shell_object& shell)
{
    for (int index : {shell.fold1_sf1_index, shell.fold1_sf2_index, shell.fold1_sf3_index,
                      shell.fold2_sf1_index, shell.fold2_sf2_index, shell.fold2_sf3_index})
        if (index >= 0) return true;
    return false;
}

}  // namespace

void Plicora::on_pushButton_start_COBYLA_clicked()
{
    if (refuse_during_run("COBYLA start")) return;
    // Built before the preparation, so the parameters printed are those from before any change of
    // degree or grid.
    std::string message =
        banner_and_parameters("--------- STARTING COBYLA OPTIMIZATION --------------", *shell);
    const int L = read_fitting_degree(ui.lineEdit_COBYLA_Lmax_fit, "COBYLA");
    cobyla_settings settings;
    // Read before L is tested, so a bad degree and bad settings are reported together.
    const bool settings_taken = read_settings(settings);
    if (L < 0 || !settings_taken) return;
    // Set only after the last early return; a return with the flag set would block every later
    // start.
    run_in_progress = true;
    const int own_mesh_id = prepare_nlopt_run(L, message);
    run_cobyla();
    // Cleared before the status and finish_run, so their reports go directly into the pane and a
    // waiting close can succeed.
    run_in_progress = false;
    shell->update_offset_surfaces();
    on_pushButton_status_clicked();
    finish_run(own_mesh_id);
}

void Plicora::on_pushButton_start_SBPLX_clicked()
{
    if (refuse_during_run("SBPLX start")) return;
    std::string message = banner_and_parameters(
        "--------- STARTING SUBPLEX FITTING PROCEDURE --------------", *shell);
    // One scalar field in either fold will do here, whereas ISRES asks for all three boxes of its
    // first set.
    if (!fold_scalar_field_chosen(*shell)) return;
    const int L = read_fitting_degree(ui.lineEdit_SBPLX_Lmax_fit, "SBPLX");
    sbplx_settings settings;
    const bool settings_taken = read_settings(settings);
    if (L < 0 || !settings_taken) return;
    run_in_progress = true;
    const int own_mesh_id = prepare_nlopt_run(L, message);
    run_sbplx();
    run_in_progress = false;
    // The active region is brought up to date with the fitted shape before the status is reported.
    shell->update_active_region();
    shell->update_offset_surfaces();
    on_pushButton_status_clicked();
    finish_run(own_mesh_id);
    // Drawn after finish_run, so the view is built with the surface back on its own mesh.
    draw_current_view();
}

void Plicora::on_pushButton_start_ISRES_clicked()
{
    if (refuse_during_run("ISRES start")) return;
    // This start does not pass through prepare_nlopt_run, so it clears the flag and sets lmax_fit
    // itself, and it leaves the Gauss grid as it is.
    stop_requested = false;
    // Qt gives -1 when nothing is selected, and entry 0 counts as no choice as well.
    if (ui.comboBox_sf1->currentIndex() <= 0 || ui.comboBox_sf2->currentIndex() <= 0 ||
        ui.comboBox_sf3->currentIndex() <= 0) {
        show_message("Please select three scalar fields first.");
        return;
    }
    const int L = read_fitting_degree(ui.lineEdit_ISRES_Lmax_fit, "ISRES");
    isres_settings settings;
    const bool settings_taken = read_settings(settings);
    if (L < 0 || !settings_taken) return;
    run_in_progress = true;
    lmax_fit = L;
    shell->midplane_surface->truncate_degree(L);
    // Built after the truncation, unlike in the other two starts, so the report describes the
    // configuration the run begins with.
    std::string message =
        banner_and_parameters("---------STARTING CONFIGURATION --------------", *shell);
    const int own_mesh_id = start_on_run_mesh(message);
    run_isres();
    run_in_progress = false;
    shell->update_offset_surfaces();
    on_pushButton_status_clicked();
    finish_run(own_mesh_id);
    draw_current_view();
}
