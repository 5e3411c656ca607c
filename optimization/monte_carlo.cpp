/*
 * Runs a fixed-temperature Metropolis walk that changes one surface coefficient in place per
 * iteration. A proposal overwrites the coefficient and hands back a record of its old value; the
 * offsets are then refreshed, the shape is tested for intersection, and only a clear shape is
 * given an energy and a verdict. Undoing restores that one coefficient, so each record must be
 * used before the next proposal. The hooks supply the intersection test, the display, the reports
 * and the stop flag.
 */
#include "optimization/monte_carlo.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "geometry/numeric_toolbox.h"
#include "geometry/sh_surface.h"
#include "optimization/run_report.h"
#include "shell/shell_object.h"

// Any column other than 1 or 2 selects z. The reference is into the surface itself, so writing
// through it changes the shape's coefficients.
Eigen::MatrixXd& coefficient_column(sh_surface& s, int column) {
    if (column == 1) return s.xc;
    if (column == 2) return s.yc;
    return s.zc;
}

// Degree 8 wants 9·9 - 1 = 80; with 49 rows the limit drops to 48, and with no rows it is 0. The
// square is formed in long long so that a large degree cannot overflow int before the clamp.
int move_row_limit(int lmax_fit, Eigen::Index rows) {
    const long long L1 = static_cast<long long>(lmax_fit) + 1;
    const long long wanted = L1 * L1 - 1;
    return static_cast<int>(std::max<long long>(0, std::min<long long>(wanted, rows - 1)));
}

coefficient_move propose_coefficient_move(sh_surface& s, int lmax_fit,
                                          const std::vector<double>& step) {
    coefficient_move move;
    move.column = random_index(3);
    // The shorter of the coefficient column and the step list sets the bound, because the drawn
    // row indexes both.
    const Eigen::Index rows = std::min<Eigen::Index>(s.xc.rows(), static_cast<Eigen::Index>(step.size()));
    move.row = random_index(move_row_limit(lmax_fit, rows));
    Eigen::MatrixXd& c = coefficient_column(s, move.column);
    move.old_value = c(move.row, 0);
    c(move.row, 0) = random_gaussian(move.old_value, step[static_cast<std::size_t>(move.row)]);
    return move;
}

void undo_coefficient_move(sh_surface& s, const coefficient_move& move) {
    coefficient_column(s, move.column)(move.row, 0) = move.old_value;
}

metropolis_verdict metropolis_test(double E, double E_cur, double inverse_T) {
    if (!std::isfinite(E)) return metropolis_verdict::reject;
    // A finite energy improves on a current one that is not a number; the
    // comparisons below would keep every move uncounted.
    if (std::isnan(E_cur)) return metropolis_verdict::accept;
    if (E > E_cur) {
        // With inverse_T = 0.0002, a rise from 1000 to 3500 gives p = exp(-0.5), about 0.61, so a
        // draw of 0.4 accepts and 0.7 rejects.
        const double p = std::exp(inverse_T * (E_cur - E));
        const double u = random_uniform();
        return u > p ? metropolis_verdict::reject : metropolis_verdict::accept;
    }
    if (E_cur > E) return metropolis_verdict::accept;
    return metropolis_verdict::stay;
}

// With tolcon 1000, V0 = 2 and a volume of 1.5, the penalty adds 500.
double penalised_energy(shell_object& shell, double tolcon, double V0) {
    return shell.energy(0) + tolcon * std::fabs(V0 - shell.midplane_surface->volume);
}

monte_carlo_result run_monte_carlo_walk(shell_object& shell, const monte_carlo_settings& settings,
                                        const std::vector<double>& step, const run_hooks& hooks) {
    monte_carlo_result result;
    sh_surface& working = *shell.midplane_surface;

    result.start_intersection = hooks.shape_intersects();
    {
        std::ostringstream msg;
        msg << "Starting-shape intersection test result: " << result.start_intersection << "\n";
        hooks.report(msg.str());
    }
    // The result leaves here with an empty history and finite_energy_found still false, so callers
    // need to look at start_intersection first.
    if (result.start_intersection != 0) return result;

    const double inverse_T = 1.0 / settings.temperature;
    double E_cur = shell.energy(1);
    result.finite_energy_found = std::isfinite(E_cur);
    const double V0 = shell.undeformed_surface->volume;
    monte_carlo_statistics& stats = result.statistics;
    *hooks.stop_requested = false;

    hooks.show_shape();
    // Room for a usual run; a mistyped huge count must not reserve gigabytes.
    result.history.reserve(static_cast<std::size_t>(std::clamp(settings.iterations, 0, 1 << 16)) + 1);
    result.history.push_back(E_cur);

    // A stop requested during an iteration lets that iteration finish, including its report.
    for (int j = 0; j < settings.iterations && !*hooks.stop_requested; ++j) {
        hooks.process_events();
        const coefficient_move move = propose_coefficient_move(working, settings.lmax_fit, step);
        // Must precede the intersection test, which would otherwise judge offsets from before this
        // move.
        shell.update_offset_surfaces();
        const int r = hooks.shape_intersects();
        if (r != 0) {
            undo_coefficient_move(working, move);
            ++stats.intersecting;
            std::ostringstream msg;
            msg << "intersection :\t" << r;
            hooks.report(msg.str());
        } else {
            const double E = penalised_energy(shell, settings.tolcon, V0);
            ++stats.evaluations;
            // A non-finite move is always undone, so without a finite one
            // the walk stays at the start.
            if (std::isfinite(E)) result.finite_energy_found = true;
            switch (metropolis_test(E, E_cur, inverse_T)) {
            case metropolis_verdict::reject:
                undo_coefficient_move(working, move);
                ++stats.rejected;
                break;
            case metropolis_verdict::accept:
                E_cur = E;
                ++stats.accepted;
                result.history.push_back(E_cur);
                hooks.show_shape();
                hooks.plot_energy(result.history);
                break;
            // The move is kept although no counter or history entry records it, so the totals can
            // fall short of the iterations run.
            case metropolis_verdict::stay:
                break;
            }
        }
        // V is the volume last computed: after an undo, that of the undone move.
        std::ostringstream msg;
        msg << "Iteration\t" << "Intersect\t" << "Volcon %\t" << "Accept\t" << "Reject\t"
            << "FunEvals\n"
            << j + 1 << "\t" << r << "\t" << 100 * working.volume / V0 << "\t" << stats.accepted
            << "\t" << stats.intersecting + stats.rejected << "\t" << stats.evaluations;
        hooks.report(msg.str());
    }
    if (!result.finite_energy_found) hooks.report(no_finite_energy_text("MMC"));
    return result;
}
