/*
 * Runs the window's SBPLX, COBYLA and ISRES fits through NLopt. A driver reads its tab, begin_fit
 * resets the run's state and sets the degree, the free coefficients are gathered into one vector,
 * and optimize_and_finish hands that vector to NLopt. NLopt calls back into the objectives and the
 * constraint, which scatter its trial vector into the working surface and evaluate the shell
 * there. Drivers and callbacks share the history, counters, scales and optimizer handle through
 * the window, so these must be set up before the first evaluation.
 */
#include "plicora.h"

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <sstream>

#include "app/nlopt_callbacks.h"
#include "geometry/sh_surface.h"
#include "optimization/nlopt_setup.h"
#include "optimization/objectives.h"
#include "optimization/parameter_vector.h"
#include "optimization/run_report.h"
#include "shell/shell_object.h"

namespace {

// Reads the flags at the time of the call, so an evaluation sees their current values and not a
// copy taken when the run began.
intersection_tests tests_of(const Plicora& w)
{
    intersection_tests t;
    t.constraint = w.intersection_test_vm;
    t.inner = w.intersection_test_inner;
    t.outer = w.intersection_test_outer;
    return t;
}

// The first steps of both objectives: one event pump, the stop flag turned
// into NLopt's forced stop (this call still runs to its end), the scatter.
Plicora& begin_evaluation(unsigned n, const double* x, void* data)
{
    Plicora& w = *static_cast<Plicora*>(data);
    // nlopt_optimize does not go back to the event loop while it runs, so clicks and repaints are
    // handled here. Slots can therefore run in the middle of a fit, before the new parameters
    // reach the surface.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (w.stop_requested && w.optimizer) nlopt_force_stop(w.optimizer);
    scatter_parameters(n, x, w.free_parameter_index, w.full_parameters, w.parameter_scale,
                       *w.shell->midplane_surface);
    return w;
}

std::string fitting_parameter_count(int n_free, const sh_surface& working)
{
    std::ostringstream s;
    s << "Number of fitting parameters: " << n_free << " of possible " << 3 * working.xc.rows()
      << "\n";
    return s.str();
}

// Fills full_parameters from the working surface at n_rows and gathers the
// free entries; bounds when asked (ISRES).
int gather_run_parameters(Plicora& w, int n_rows, std::vector<double>& x0,
                          std::vector<double>* lower = nullptr,
                          std::vector<double>* upper = nullptr, double lower_offset = 0.0,
                          double upper_offset = 0.0)
{
    // The surface is read through parameter_scale_inverse and the callbacks write it back through
    // parameter_scale, so the two must stay reciprocal. The gathering below reads full_parameters
    // and has to come second.
    fill_full_parameters(*w.shell->midplane_surface, n_rows, w.parameter_scale_inverse,
                         w.full_parameters);
    return gather_free_parameters(w.full_parameters, n_rows, w.symmetry_mask_x, w.symmetry_mask_y,
                                  w.symmetry_mask_z, w.free_parameter_index, x0, lower, upper,
                                  lower_offset, upper_offset);
}

// The steps every driver takes after reading its tab: a new history and
// count, the starting energy without a full update (and V0, both before the
// degree change), unit scales, the fitting degree and, for the constrained
// methods, the masks.  Returns the row count of one block.
int begin_fit(Plicora& w, bool constrained, double* V0)
{
    w.energy_history.clear();
    w.evaluation_count = 0;
    w.finite_energy_found = false;
    // This entry is not counted as an evaluation: after the first objective call the history holds
    // two values while evaluation_count is 1.
    w.energy_history.push_back(w.shell->energy(0));
    if (V0) *V0 = w.shell->undeformed_surface->volume;
    // A fitting degree of 4 gives 25 rows per block, so at most 75 parameters over x, y and z.
    const int n_rows = (w.lmax_fit + 1) * (w.lmax_fit + 1);
    w.parameter_scale_inverse.assign(n_rows, 1.0);
    w.parameter_scale.assign(n_rows, 1.0);
    w.set_lmax(w.lmax_fit);
    // Has to precede the gathering, which reads the masks. SBPLX passes constrained as false and
    // gathers with the masks as they stand.
    if (constrained && w.ui.checkBox_symmetry->isChecked()) w.apply_symmetry_masks();
    return n_rows;
}

// COBYLA and ISRES: the two constraint records live here for the whole
// optimization; the direct call at the start vector gives NLopt its first
// best value.
void run_constrained(Plicora& w, const char* method, int n_rows, double V0, std::vector<double>& x0,
                     const std::function<nlopt_opt(constraint_data*, constraint_data*)>& setup)
{
    // NLopt stores the addresses of these records, not copies. optimize_and_finish destroys the
    // optimizer before this function returns, so no stored pointer outlives them.
    constraint_data volume_record{0, n_rows, V0, &w};
    constraint_data intersection_record{1, n_rows, V0, &w};
    w.optimizer = setup(&volume_record, &intersection_record);
    if (!w.optimizer)
        return w.report(std::string("NLopt could not create the ") + method + " optimizer");
    // Counts as an ordinary evaluation: it adds to the history and, when the start has a finite
    // energy, sets finite_energy_found.
    const double best =
        shape_energy_objective(static_cast<unsigned>(x0.size()), x0.data(), nullptr, &w);
    w.optimize_and_finish(method, shape_energy_objective, x0, best);
}

}  // namespace

// The gradient is ignored because COBYLA and ISRES are derivative-free.
double shape_energy_objective(unsigned n, const double* x, double* /*grad*/, void* data)
{
    Plicora& w = begin_evaluation(n, x, data);
    const double E = evaluate_shape_energy(*w.shell);
    const double value = finite_objective(E);
    w.energy_history.push_back(value);
    // A NaN energy is unequal to everything, itself included, so it takes the else branch whatever
    // finite_objective made of it.
    if (value == E)
        w.finite_energy_found = true;
    else
        w.report("Energy evaluation not finite");
    // Comes before the increment, so the redraw test sees the number of evaluations already
    // finished: 0 during the first.
    w.redraw_run_if_due();
    ++w.evaluation_count;
    return value;
}

double penalized_energy_objective(unsigned n, const double* x, double* /*grad*/, void* data)
{
    Plicora& w = begin_evaluation(n, x, data);
    penalty_weights weights;
    weights.volume = w.volume_penalty_weight;
    weights.intersection = w.intersection_penalty_weight;
    weights.topology = w.topology_penalty_weight;
    const penalized_evaluation e = evaluate_penalized_energy(*w.shell, tests_of(w), weights, w.intersection_work);
    // The history takes e.energy while NLopt receives e.value, so the plotted curve and the
    // minimum reported for SBPLX are different quantities.
    w.energy_history.push_back(finite_objective(e.energy));
    std::ostringstream s;
    s << "Vol. constraint: " << e.volume_penalty << "\tIntersection : " << e.intersection
      << "\tT: " << e.total_curvature << "\n";
    if (e.finite)
        w.finite_energy_found = true;
    else
        s << "Energy evaluation not finite\n";
    w.report(s.str());
    w.redraw_run_if_due();
    ++w.evaluation_count;
    return e.value;
}

// Scatters again because NLopt may ask for a constraint at another point than the objective's last
// one. No events are handled here, and neither history nor count changes. For kind 0, V0 = 2 and a
// volume of 1.5 give 0.25.
double volume_intersection_constraint(unsigned n, const double* x, double* /*grad*/, void* data)
{
    const constraint_data& record = *static_cast<const constraint_data*>(data);
    Plicora& w = *record.window;
    scatter_parameters(n, x, w.free_parameter_index, w.full_parameters, w.parameter_scale,
                       *w.shell->midplane_surface);
    if (record.kind == 0) return evaluate_volume_constraint(*w.shell, record.V0);
    if (record.kind == 1) return evaluate_intersection_constraint(*w.shell, tests_of(w), w.intersection_work);
    // Zero satisfies an equality as well as a "not above zero" constraint, so an unknown kind does
    // not restrict the search.
    return 0.0;
}

void Plicora::redraw_run_if_due()
{
    if (!redraw_due(evaluation_count, fitting_plot_step)) return;
    if (show_hi_resolution)
        show_run_shape_hires();
    else
        show_run_shape();
    plot_energy(energy_history);
}

void Plicora::optimize_and_finish(const char* method, nlopt_func objective, std::vector<double>& x,
                                  double best_value)
{
    using clock = std::chrono::steady_clock;
    // NLopt overwrites x in place, so the start vector is copied for the case where no evaluation
    // was finite.
    const std::vector<double> start = x;
    const clock::time_point t0 = clock::now();
    const nlopt_result result = nlopt_optimize(optimizer, x.data(), &best_value);
    std::ostringstream s;
    // Tested before the result code, since NLopt can return success although no evaluation had a
    // finite energy.
    if (!finite_energy_found) {
        s << no_finite_energy_text(method);
        x = start;  // the final call below writes them back
    } else if (result < 0) {
        // Negative codes include the forced stop from begin_evaluation. x is kept, and the final
        // call below uses it.
        s << method << " stopped\n";
    } else {
        s << method << " found minimum!" << best_value << "\n";
    }
    report(s.str());
    // A run that ran into its limit reads differently from one that converged.
    report("NLopt: " + nlopt_reason(result));
    const double seconds = std::chrono::duration<double>(clock::now() - t0).count();
    std::ostringstream t;
    t << "Time spent: " << seconds << " seconds\n";
    report(t.str());
    // NLopt's last trial need not be its best point, so one more evaluation puts x into the
    // working surface. It also adds a history entry. The optimizer must still exist here, because
    // begin_evaluation passes it to nlopt_force_stop when a stop was requested.
    objective(static_cast<unsigned>(x.size()), x.data(), nullptr, this);
    nlopt_destroy(optimizer);
    optimizer = nullptr;
}

void Plicora::run_sbplx()
{
    sbplx_settings settings;
    if (!read_settings(settings)) return;
    intersection_penalty_weight = settings.gamma_inter;
    volume_penalty_weight = settings.gamma_v;
    const int n_rows = begin_fit(*this, false, nullptr);
    std::vector<double> x0;
    const int n_free = gather_run_parameters(*this, n_rows, x0);
    report(fitting_parameter_count(n_free, *shell->midplane_surface));
    // The degree and the history have already changed at this point, but no optimizer exists yet
    // that would need destroying.
    if (n_free == 0) return report("No free fitting parameter: nothing to fit");
    optimizer = setup_sbplx(n_free, settings, penalized_energy_objective, this);
    if (!optimizer) {
        report("NLopt could not create the SBPLX optimizer");
        return;
    }
    // The 0.0 is a placeholder that NLopt replaces with the minimum; it is printed only after a
    // non-negative result.
    optimize_and_finish("SBPLX", penalized_energy_objective, x0, 0.0);
}

void Plicora::run_cobyla()
{
    cobyla_settings settings;
    if (!read_settings(settings)) return;
    double V0 = 0.0;
    const int n_rows = begin_fit(*this, true, &V0);
    std::vector<double> x0;
    const int n_free = gather_run_parameters(*this, n_rows, x0);
    report(fitting_parameter_count(n_free, *shell->midplane_surface));
    if (n_free == 0) return report("No free fitting parameter: nothing to fit");
    // The lambda captures locals by reference, which holds because run_constrained calls it before
    // returning.
    run_constrained(*this, "COBYLA", n_rows, V0, x0,
                    [&](constraint_data* volume, constraint_data* hits) {
                        return setup_cobyla(n_free, settings, shape_energy_objective, this,
                                            volume_intersection_constraint, volume, hits);
                    });
}

void Plicora::run_isres()
{
    isres_settings settings;
    if (!read_settings(settings)) return;
    double V0 = 0.0;
    const int n_rows = begin_fit(*this, true, &V0);
    std::vector<double> x0, lower, upper;
    // ISRES samples inside a box and needs finite bounds, so they are gathered in the same pass as
    // x0.
    const int n_free =
        gather_run_parameters(*this, n_rows, x0, &lower, &upper, settings.lower, settings.upper);
    report("---------STARTING ISRES OPTIMIZATION-----------\n" +
           fitting_parameter_count(n_free, *shell->midplane_surface));
    if (n_free == 0) return report("No free fitting parameter: nothing to fit");
    run_constrained(*this, "ISRES", n_rows, V0, x0,
                    [&](constraint_data* volume, constraint_data* hits) {
                        return setup_isres(n_free, settings, lower, upper, shape_energy_objective,
                                           this, volume_intersection_constraint, volume, hits);
                    });
}

int Plicora::shape_intersects()
{
    // The leading :: picks the free function; without it the name would find this member, which
    // takes no arguments.
    return ::shape_intersects(*shell, tests_of(*this), intersection_work);
}

bool Plicora::shell_intersects()
{
    // Unlike shape_intersects, this does not consult the window's test flags. The midplane test is
    // skipped once the outer surface hits.
    return shell->outer_hits_constraint_surface() != 0 ||
           shell->midplane_surface->self_intersects() != 0;
}
