/*
 * Runs the window's Monte Carlo and particle swarm fits. A start button goes through
 * start_own_optimizer, which checks the input, truncates the surfaces, reports the starting state
 * on the run mesh and calls the driver through a member pointer. The driver reads its tab itself,
 * brings the surfaces to the fitting degree and passes the shell, step sizes and hooks to the run.
 * The hooks lead back to the window for events, drawing, reports and the stop flag.
 */
#include "plicora.h"

#include <QCoreApplication>
#include <QLineEdit>

#include <vtkRenderer.h>

#include <algorithm>
#include <sstream>

#include "geometry/sh_surface.h"
#include "optimization/monte_carlo.h"
#include "optimization/particle_swarm.h"
#include "optimization/run_report.h"
#include "shell/session_blocks.h"
#include "shell/shell_object.h"

namespace {

int surface_degree(const sh_surface& s) { return s.basis->L_max; }

// The settings lines both runs report after their banner.
void write_run_settings(std::ostream& msg, int iterations, double tolcon, int L) {
    msg << "Maximum number of iterations: " << iterations << "\nConstraint penalty factor: " << tolcon
        << "\n";
    msg << "\nFitting coefficients up to Lmax: " << L << "\n";
}

// The lambdas hold the window by reference, so the hooks must not outlive it. The stop flag is
// passed by address, so a change made while events are handled is visible to the run.
run_hooks window_run_hooks(Plicora& w) {
    run_hooks hooks;
    hooks.process_events = [] { QCoreApplication::processEvents(QEventLoop::AllEvents); };
    hooks.shape_intersects = [&w] { return w.shape_intersects(); };
    hooks.report = [&w](const std::string& text) { w.report(text); };
    hooks.show_shape = [&w] { w.show_run_shape_hires(); };
    hooks.plot_energy = [&w](const std::vector<double>& history) { w.plot_energy(history); };
    hooks.stop_requested = &w.stop_requested;
    return hooks;
}

// Both starts: precondition, the fitting degree and the tab's settings
// (refused before anything changes), truncation of both surfaces, the start
// report with the shell's session block, the run on the run mesh, the end.
template <class settings>
void start_own_optimizer(Plicora& w, const char* what, QLineEdit* fitting_degree_field,
                         const char* tab, void (Plicora::*driver)()) {
    // Checked before stop_requested is cleared; otherwise a second start could cancel a stop still
    // pending for the current run.
    if (w.refuse_during_run(what)) return;
    w.stop_requested = false;
    if (!(w.ui.comboBox_sf1->currentIndex() > 0 && w.ui.comboBox_sf2->currentIndex() > 0 &&
          w.ui.comboBox_sf3->currentIndex() > 0)) {
        w.show_message("Please select three scalar fields.");
        return;
    }
    const int L = w.read_fitting_degree(fitting_degree_field, tab);
    settings s;
    // Both readers run before either result is tested. These settings serve as a check only, since
    // the driver reads its own copy.
    const bool settings_taken = w.read_settings(s);
    if (L < 0 || !settings_taken) return;
    w.run_in_progress = true;

    w.lmax_fit = L;
    sh_surface& working = *w.shell->midplane_surface;
    // A fitting degree above the surfaces' present one is handled later, by set_lmax in the
    // drivers.
    working.truncate_degree(L);
    w.shell->undeformed_surface->truncate_degree(L);

    std::ostringstream msg;
    msg << "---------STARTING CONFIGURATION --------------";
    write_shell_object_block(msg, *w.shell);

    // Saved before set_mesh replaces it, because finish_run needs the original id afterwards.
    const int own_mesh_id = working.mesh->mesh_id;
    working.set_mesh(w.run_mesh_index);
    const double E0 = w.shell->energy(1);
    write_status_block(msg, *w.shell, E0, true);
    w.report(msg.str());

    (w.*driver)();

    // Also reached when the driver returned early, so a refused run goes through the same ending.
    w.run_in_progress = false;
    w.finish_run(own_mesh_id);
    // The offsets and the view still belong to the run mesh.
    w.shell->update_offset_surfaces();
    w.draw_current_view();
}

}  // namespace

void Plicora::propose_monte_carlo_move(int& column, int& row, double& old_value) {
    const coefficient_move move =
        propose_coefficient_move(*shell->midplane_surface, lmax_fit, mc_step_size);
    // mc_step_size must already be filled; the drivers give it one entry per coefficient row.
    column = move.column;
    row = move.row;
    old_value = move.old_value;
}

void Plicora::run_metropolis_monte_carlo() {
    monte_carlo_settings s;
    s.lmax_fit = read_fitting_degree(ui.lineEdit_MMC_Lmax_fit, "MMC");
    if (!read_settings(s) || s.lmax_fit < 0) return;
    lmax_fit = s.lmax_fit;

    // Moves address the rows of the fitting degree, so the surfaces must hold them.
    if (s.lmax_fit > surface_degree(*shell->midplane_surface)) set_lmax(s.lmax_fit);

    build_constraint_surface_hires();
    renderer->ResetCamera();

    std::ostringstream msg;
    msg << "---------STARTING METROPOLIS MONTECARLO OPTIMIZATION-----------" << "\n";
    write_run_settings(msg, s.iterations, s.tolcon, s.lmax_fit);
    msg << "\nTemperature: " << 1.0 / (1.0 / s.temperature) << "\n";
    msg << "------------------------------";
    report(msg.str());

    // Sized after any set_lmax, which changes the row count: 25 rows give 25 entries, all equal to
    // sigma.
    mc_step_size.assign(static_cast<std::size_t>(shell->midplane_surface->xc.rows()), s.sigma);
    run_monte_carlo_walk(*shell, s, mc_step_size, window_run_hooks(*this));
}

void Plicora::run_particle_swarm() {
    build_constraint_surface_hires();
    renderer->ResetCamera();

    std::ostringstream msg;
    msg << "---------STARTING PARTICLE SWARM OPTIMIZATION-----------" << "\n";
    particle_swarm_settings s;
    s.lmax_fit = read_fitting_degree(ui.lineEdit_PSO_Lmax_fit, "PSO");
    if (!read_settings(s) || s.lmax_fit < 0) return;
    lmax_fit = s.lmax_fit;
    const run_hooks hooks = window_run_hooks(*this);
    sh_surface& working = *shell->midplane_surface;
    const int degree = surface_degree(working);
    // Takes the larger of the present rows and those of the fitting degree. With 16 rows and a
    // degree of 4 the result is 25.
    const Eigen::Index rows_in_run =
        std::max<Eigen::Index>(working.xc.rows(), Eigen::Index(s.lmax_fit + 1) * (s.lmax_fit + 1));
    // Comes before the changes of degree and grid below, so a refused population leaves both
    // alone.
    if (refuse_population(s, rows_in_run, hooks)) return;

    if (s.lmax_fit < degree)
        working.truncate_degree(s.lmax_fit);
    else if (s.lmax_fit > degree)
        set_lmax(s.lmax_fit);

    // The grid is only ever raised here; one already at gdim_fit or finer is kept.
    if (current_gdim < gdim_fit) {
        const int n = gdim_fit;
        msg << "Increasing Gaussian base point mesh to " << n
            << "  for accurate fitting. Please wait ..... ";
        report(msg.str());
        set_gdim(n);
        msg << "Done!";
        report(msg.str());
    }

    write_run_settings(msg, s.iterations, s.tolcon, s.lmax_fit);
    msg << "\nPopulation size: " << s.population << "\n";
    msg << "------------------------------";
    report(msg.str());

    // The degree may have gone up or down above, so the row count is read again here.
    mc_step_size.assign(static_cast<std::size_t>(shell->midplane_surface->xc.rows()), s.sigma);
    run_swarm(*shell, s, mc_step_size, hooks);
}

void Plicora::on_pushButton_start_clicked() {
    // The settings type appears in no parameter and cannot be deduced, so it is named here and has
    // to match the driver's.
    start_own_optimizer<monte_carlo_settings>(*this, "MMC start", ui.lineEdit_MMC_Lmax_fit, "MMC",
                                              &Plicora::run_metropolis_monte_carlo);
}

void Plicora::on_pushButton_start_PSO_clicked() {
    start_own_optimizer<particle_swarm_settings>(*this, "PSO start", ui.lineEdit_PSO_Lmax_fit,
                                                 "PSO", &Plicora::run_particle_swarm);
}
