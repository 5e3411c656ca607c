/*
 * Turns the trial shape held in the shell's midplane surface into the numbers an optimizer
 * compares. Small pure functions hold the formulas, while the evaluate functions first refresh the
 * shell and then apply them, so results depend on the coefficients written before the call.
 */
#include "optimization/objectives.h"

#include <cmath>

#include "shell/shell_object.h"

double finite_objective(double E) { return std::isfinite(E) ? E : non_finite_objective_value; }

double volume_penalty(double weight, double V, double V0) { return weight * (V - V0) * (V - V0); }

double intersection_penalty(double weight, int hit) { return weight * hit; }

double topology_penalty(double weight, double T) { return weight * (1.0 - T) * (1.0 - T); }

double volume_ratio_constraint(double V, double V0) {
    if (V0 == 0.0) return -V;
    // Positive when volume is missing: V = 95 against V0 = 100 gives 0.05.
    return 1.0 - V / V0;
}

// A step of 10 redraws at calls 0, 10 and 20; the guard also prevents a modulo by zero.
bool redraw_due(int count, int step) { return count % (step < 1 ? 1 : step) == 0; }

penalized_evaluation evaluate_penalized_energy(shell_object& shell, const intersection_tests& tests,
                                               const penalty_weights& weights,
                                               intersection_workspace& work) {
    penalized_evaluation r;
    shell.update_run_offsets();
    r.energy = shell.energy(0);
    // Volume and curvature are stored fields, so they are read only after the update and energy
    // calls above.
    r.volume_penalty = volume_penalty(weights.volume, shell.midplane_surface->volume,
                                      shell.undeformed_surface->volume);
    r.intersection = shape_intersects(shell, tests, work);
    r.total_curvature = shell.midplane_surface->total_gaussian_curvature;
    const double total =
        r.energy + (r.volume_penalty + intersection_penalty(weights.intersection, r.intersection) +
                    topology_penalty(weights.topology, r.total_curvature));
    // Tested on the sum, so an overflowing penalty counts too; r.energy keeps the raw value either
    // way.
    r.finite = std::isfinite(total);
    r.value = finite_objective(total);
    return r;
}

double evaluate_shape_energy(shell_object& shell) {
    shell.midplane_surface->compute_mean_curvature();
    return shell.stretch_and_bending_energy();
}

double evaluate_volume_constraint(shell_object& shell, double V0) {
    shell.midplane_surface->compute_volume();
    return volume_ratio_constraint(shell.midplane_surface->volume, V0);
}

double evaluate_intersection_constraint(shell_object& shell, const intersection_tests& tests,
                                        intersection_workspace& work) {
    shell.update_offset_points();
    return shape_intersects(shell, tests, work) > 0 ? 1e20 : 0.0;
}
