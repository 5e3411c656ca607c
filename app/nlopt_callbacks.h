#ifndef KORVEL_APP_NLOPT_CALLBACKS_H
#define KORVEL_APP_NLOPT_CALLBACKS_H

// NLopt callbacks of the window's fitting runs.  Each scatters NLopt's
// parameters into the working surface first.

#include <cstdint>

class Plicora;

// User data of the constraint callback; the drivers keep two on their stack.
struct constraint_data {
    std::int32_t kind;    // 0 volume, 1 intersection
    std::int32_t n_rows;  // (L+1)²
    double V0;            // undeformed volume when the driver started
    Plicora* window;
};

// COBYLA and ISRES: stretch + bending energy; data is the window.
double shape_energy_objective(unsigned n, const double* x, double* grad, void* data);
// SBPLX: energy + volume, intersection and curvature penalties; data is the window.
double penalized_energy_objective(unsigned n, const double* x, double* grad, void* data);
// 1 − V/V0 (kind 0) or 1e20 on an intersection (kind 1); data is a constraint_data.
double volume_intersection_constraint(unsigned n, const double* x, double* grad, void* data);

#endif
