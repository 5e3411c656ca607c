#ifndef KORVEL_OPTIMIZATION_MONTE_CARLO_H
#define KORVEL_OPTIMIZATION_MONTE_CARLO_H

// Metropolis random walk over the working surface's SH coefficients at a
// fixed temperature: one coefficient per iteration moves by a Gaussian step;
// an intersecting move is undone before any energy is computed, every other
// move is judged on the energy plus tolcon·|V0 - V|.

#include <Eigen/Dense>

#include <vector>

#include "optimization/run_hooks.h"

class sh_surface;
class shell_object;

struct monte_carlo_settings {
    int lmax_fit = 8;
    int iterations = 50;
    double sigma = 0.8;
    double tolcon = 1.0e3;
    double temperature = 5e3;
};

// One moved coefficient: column 1 = x, 2 = y, 3 = z.
struct coefficient_move {
    int column = 0;
    int row = 0;
    double old_value = 0.0;
};

struct monte_carlo_statistics {
    int accepted = 0;
    int intersecting = 0;
    int rejected = 0;
    int evaluations = 0;
};

enum class metropolis_verdict { accept, reject, stay };

// x, y or z coefficients of s by column number 1, 2, 3.
Eigen::MatrixXd& coefficient_column(sh_surface& s, int column);

// Largest row a move of fitting degree L may draw: (L+1)² - 1, kept below
// the rows the surface holds.
int move_row_limit(int lmax_fit, Eigen::Index rows);

// Draws column, row and a new value N(v, step[row]) for one coefficient of s
// and writes it; the geometry is not recomputed.
coefficient_move propose_coefficient_move(sh_surface& s, int lmax_fit,
                                          const std::vector<double>& step);
// Writes the kept value back; the geometry is not recomputed.
void undo_coefficient_move(sh_surface& s, const coefficient_move& move);

// Uphill moves are accepted with probability exp(inverse_T·(E_cur - E)),
// drawing one uniform number; downhill moves always; an equal energy stays
// uncounted.  A move whose energy is not finite is rejected without a draw;
// a finite one is accepted without a draw when E_cur is not a number.
metropolis_verdict metropolis_test(double E, double E_cur, double inverse_T);

// Shell energy without a full update plus tolcon·|V0 - V| of the working surface.
double penalised_energy(shell_object& shell, double tolcon, double V0);

struct monte_carlo_result {
    int start_intersection = 0;  // the walk ran only when 0
    // The starting energy or an evaluated move's was finite.
    bool finite_energy_found = false;
    monte_carlo_statistics statistics;
    std::vector<double> history;  // starting energy, then every accepted one
};

// The walk from the starting intersection test to the last iteration.  The
// offset point sets must belong to the starting shape; step holds one width
// per coefficient row.  Leaves the walk's current state in the working
// surface; when no energy was finite that is the start, and the end says so.
monte_carlo_result run_monte_carlo_walk(shell_object& shell, const monte_carlo_settings& settings,
                                        const std::vector<double>& step, const run_hooks& hooks);

#endif
