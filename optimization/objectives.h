#ifndef KORVEL_OPTIMIZATION_OBJECTIVES_H
#define KORVEL_OPTIMIZATION_OBJECTIVES_H

// Numeric bodies of the NLopt callbacks, over the shell alone.  The window's
// callbacks add the event pump, the stop flag, the history, the reports and
// the redraws around them.

#include "optimization/shape_intersection.h"

class shell_object;

// Returned in place of an energy that is NaN or infinite, so that no such
// value is ever taken for a minimum.
constexpr double non_finite_objective_value = 1e300;

// E when finite, else non_finite_objective_value.
double finite_objective(double E);

// weight·(V − V0)².
double volume_penalty(double weight, double V, double V0);
// weight·hit.
double intersection_penalty(double weight, int hit);
// weight·(1 − T)², T the total Gaussian curvature over 4π.
double topology_penalty(double weight, double T);

// 1 − V/V0; with V0 = 0, −V (the same sign and zero set, no division).
double volume_ratio_constraint(double V, double V0);

// Whether objective call number count (from 0) redraws; a step below 1 acts as 1.
bool redraw_due(int count, int step);

struct penalty_weights {
    double volume = 1e10;
    double intersection = 1e15;
    double topology = 1000.0;
};

struct penalized_evaluation {
    double energy;  // plain shell energy, as the history takes it
    double volume_penalty;
    int intersection;        // 0 or 1
    double total_curvature;  // T
    double value;            // energy + penalties, or non_finite_objective_value
    bool finite;             // false when energy + penalties was not finite
};

// After the scatter: offsets, energy without full update, the three
// penalties against the undeformed volume as it stands now.
penalized_evaluation evaluate_penalized_energy(shell_object& shell, const intersection_tests& tests,
                                               const penalty_weights& weights,
                                               intersection_workspace& work);

// After the scatter: grid geometry up to H and stretch + bending energy
// (relies on a full reference update made earlier).  Not finite-guarded.
double evaluate_shape_energy(shell_object& shell);

// After the scatter: the volume constraint against V0.
double evaluate_volume_constraint(shell_object& shell, double V0);

// After the scatter: 1e20 when the light offset update leaves the shell
// intersecting, else 0.
double evaluate_intersection_constraint(shell_object& shell, const intersection_tests& tests,
                                        intersection_workspace& work);

#endif
