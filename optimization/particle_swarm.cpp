/*
 * Runs a particle swarm in which one working surface serves every particle in turn: a particle's
 * columns are installed there, evaluated, and kept as a best if they improve without intersecting.
 * Each iteration finishes its evaluation pass before its motion pass, so all moves of that pass
 * aim at the same global best. The swarm lives in the returned state, whose matrices must be sized
 * by reset before anything is copied in. The stop flag can change whenever events are pumped, so
 * the loops test it between particles.
 */
#include "optimization/particle_swarm.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "geometry/numeric_toolbox.h"
#include "geometry/sh_surface.h"
#include "optimization/monte_carlo.h"
#include "optimization/run_report.h"
#include "shell/shell_object.h"

namespace {

using Eigen::Index;
using Eigen::MatrixXd;

Index common_rows(const MatrixXd& a, const MatrixXd& b) { return std::min(a.rows(), b.rows()); }

// Column j of the three position (or best-position) matrices into the working
// surface, with its grid geometry; as set_coefficients, without new columns.
void install_columns(sh_surface& s, const MatrixXd& x, const MatrixXd& y, const MatrixXd& z,
                     int j) {
    // Only a differing row count needs set_coefficients; otherwise the columns are overwritten in
    // place.
    if (s.xc.rows() != x.rows()) {
        s.set_coefficients(x.col(j), y.col(j), z.col(j));
        return;
    }
    s.xc = x.col(j);
    s.yc = y.col(j);
    s.zc = z.col(j);
    // Raised after all three columns are in, so the geometry is computed from one complete
    // particle.
    s.dirty = true;
    s.compute_geometry();
}

// Takes column 0 of the surface. Rows the surface lacks keep the zero that reset gave them.
void copy_surface_into(const sh_surface& s, particle_swarm_state& state, int j) {
    const MatrixXd* source[3] = {&s.xc, &s.yc, &s.zc};
    for (int b = 0; b < 3; ++b) {
        MatrixXd& pos = state.block[b].position;
        const Index n = common_rows(pos, *source[b]);
        pos.col(j).head(n) = source[b]->col(0).head(n);
    }
}

// Copies, not references, because the run overwrites the working surface.
struct start_shape {
    MatrixXd xc, yc, zc;
};

void keep_start_shape(sh_surface& s, const start_shape& start) {
    s.set_coefficients(start.xc, start.yc, start.zc);
}

}  // namespace

void particle_swarm_state::reset(Index rows, int population, int iterations) {
    for (swarm_block& b : block) {
        b.position.setZero(rows, population);
        b.best_position.setZero(rows, population);
        b.velocity.setZero(rows, population);
    }
    // The personal start value lies above the global one, so an energy of 1e30 could become a
    // personal best but not a global one.
    best_energy.assign(static_cast<std::size_t>(population), 1e40);
    global_best_energy = 1e20;
    best_index = 0;
    history.clear();
    // The clamp keeps a negative count from turning into a huge unsigned size; beyond 65536
    // entries the history simply grows.
    history.reserve(static_cast<std::size_t>(std::clamp(iterations, 0, 1 << 16)));
    // The random fill goes by vector size, so these lengths must equal the matrices' rows.
    r_g.resize(rows);
    r_p.resize(rows);
}

void fill_symmetric_uniform(Eigen::VectorXd& r) {
    // The factor 2.0 makes the arithmetic floating point: draw 0 gives -1, 32767 gives 1.
    for (Index i = 0; i < r.size(); ++i) r(i) = -1.0 + 2.0 * random_draw() / 32767.0;
}

void clamp_from_above(MatrixXd& m, double limit) {
    double* v = m.data();
    for (Index i = 0, n = m.size(); i < n; ++i)
        if (v[i] > limit) v[i] = limit;
}

// x and v are views, so assigning v writes the velocity column itself. With w 0.07, c1 = c2 = 2, v
// 0.5, r_p 0.5, r_g -0.5 and distances 0.1 to the own and 0.2 to the global best, an entry becomes
// 0.035 + 0.1 - 0.2 = -0.065. Swapping the two fills would change the result for a given draw
// sequence.
void update_velocity(swarm_block& b, int j, int best_index, const particle_swarm_settings& s,
                     Eigen::VectorXd& r_g, Eigen::VectorXd& r_p) {
    fill_symmetric_uniform(r_g);
    fill_symmetric_uniform(r_p);
    auto x = b.position.col(j).array();
    auto v = b.velocity.col(j).array();
    v = s.w * v + s.c1 * (r_p.array() * (b.best_position.col(j).array() - x)) +
        s.c2 * (r_g.array() * (b.best_position.col(best_index).array() - x));
}

void move_particle(particle_swarm_state& state, int j, const particle_swarm_settings& s) {
    for (swarm_block& b : state.block) update_velocity(b, j, state.best_index, s, state.r_g, state.r_p);
    // Whole matrices: besides the new columns this also limits the start
    // velocity 0 of particles not yet moved when the limit is negative.
    for (swarm_block& b : state.block) clamp_from_above(b.velocity, s.max_velocity);
    // Follows the clamp, so no entry rises by more than max_velocity in one step.
    for (swarm_block& b : state.block) b.position.col(j) += b.velocity.col(j);
}

// Computed in double, so large populations cannot overflow an int. With 49 rows a particle takes
// 72·49 = 3528 bytes, which admits 304348 particles and refuses 304349.
bool refuse_population(const particle_swarm_settings& s, Eigen::Index rows,
                       const run_hooks& hooks) {
    // Nine rows × population matrices of doubles.
    const double bytes = 9.0 * 8.0 * static_cast<double>(rows) * s.population;
    std::ostringstream msg;
    if (s.population < 1)
        msg << "Population size " << s.population << " is below 1";
    else if (bytes > max_swarm_bytes)
        msg << "Population size " << s.population << " is too large for the swarm's memory";
    else
        return false;
    msg << ": particle swarm optimization not started.";
    hooks.report(msg.str());
    return true;
}

particle_swarm_result run_swarm(shell_object& shell, const particle_swarm_settings& settings,
                                const std::vector<double>& step, const run_hooks& hooks) {
    particle_swarm_result result;
    sh_surface& working = *shell.midplane_surface;
    // Comes before any energy update or allocation; the result's default end already says refused.
    if (refuse_population(settings, working.xc.rows(), hooks)) return result;

    const int P = settings.population;
    particle_swarm_state& state = result.state;
    bool& stop = *hooks.stop_requested;

    shell.energy(1);
    const double V0 = shell.undeformed_surface->volume;
    // Drops a stop request left from before the run.
    stop = false;
    state.reset(working.xc.rows(), P, settings.iterations);
    // Must be taken before the first proposed move.
    const start_shape start{working.xc, working.yc, working.zc};

    // Initialisation: each particle is the start shape with one coefficient moved.
    bool start_found = true;
    for (int j = 0; j < P && !stop && start_found; ++j) {
        {
            std::ostringstream msg;
            msg << "Initializing particle number: " << j + 1 << " ...";
            hooks.report(msg.str());
        }
        bool found = false;
        for (int attempt = 0; !found && !stop; ++attempt) {
            // At least one attempt is made even for a setting of 0. With 1000, attempts 0 to 999
            // are tried and the next pass gives up.
            if (attempt == std::max(settings.max_start_attempts, 1)) {
                std::ostringstream msg;
                msg << "No start without intersection found for particle " << j + 1 << " after "
                    << attempt << " attempts.";
                hooks.report(msg.str());
                start_found = false;
                break;
            }
            hooks.process_events();
            const coefficient_move move = propose_coefficient_move(working, settings.lmax_fit, step);
            // The intersection test reads the offset points, so they must follow the moved
            // coefficient first.
            shell.update_offset_surfaces();
            if (hooks.shape_intersects() == 0) {
                hooks.report(" Done!\n");
                copy_surface_into(working, state, j);
                found = true;
            }
            // Undone after success too, so the next particle again differs from the start shape by
            // one coefficient; the copy above must therefore come first.
            undo_coefficient_move(working, move);
        }
    }

    // A stop takes precedence, even if it arrived while the last particle was succeeding.
    if (stop)
        result.end = swarm_end::stopped_in_start;
    else if (!start_found)
        result.end = swarm_end::no_start_found;
    else {
        bool evaluated = false, finite_found = false;
        hooks.show_shape();
        for (int m = 0; m < settings.iterations && !stop; ++m) {
            {
                std::ostringstream msg;
                msg << "Iteration\t" << m + 1 << "\n";
                hooks.report(msg.str());
            }
            // Evaluation pass: every particle's bests before any particle moves.
            for (int j = 0; j < P && !stop; ++j) {
                hooks.process_events();
                install_columns(working, state.block[0].position, state.block[1].position,
                                state.block[2].position, j);
                const double E = penalised_energy(shell, settings.tolcon, V0);
                evaluated = true;
                if (std::isfinite(E)) finite_found = true;
                {
                    std::ostringstream msg;
                    msg << "Current energy: " << E << "\tCurrent best:  " << state.global_best_energy;
                    hooks.report(msg.str());
                }
                hooks.show_shape();
                shell.update_offset_surfaces();
                const int i = hooks.shape_intersects();
                double& own_best = state.best_energy[static_cast<std::size_t>(j)];
                // A NaN energy fails this comparison and is never recorded.
                if (own_best > E && i == 0) {
                    own_best = E;
                    for (swarm_block& b : state.block) b.best_position.col(j) = b.position.col(j);
                    // The holder of the global best cannot improve its own without passing here,
                    // so best_index's column always matches global_best_energy. A particle going
                    // from 15 to 13 while the global best is 12 changes only its own.
                    if (state.global_best_energy > own_best) {
                        state.global_best_energy = own_best;
                        state.best_index = j;
                        state.history.push_back(own_best);
                        hooks.show_shape();
                        hooks.plot_energy(state.history);
                    }
                }
            }
            for (int j = 0; j < P && !stop; ++j) {
                hooks.process_events();
                move_particle(state, j, settings);
            }
        }
        // Tested before anything else, so a run stopped midway still delivers the best it found.
        if (!state.history.empty())
            result.end = swarm_end::best_installed;
        else if (evaluated && !finite_found)
            result.end = swarm_end::no_finite_energy;
        else
            result.end = swarm_end::no_best_recorded;
    }

    if (result.end == swarm_end::best_installed) {
        hooks.report("Terminating particle swarm optimization -- updating to current best configuration\n");
        // The working surface holds the last evaluated particle, not necessarily the best.
        install_columns(working, state.block[0].best_position, state.block[1].best_position,
                        state.block[2].best_position, state.best_index);
    } else {
        hooks.report(result.end == swarm_end::no_finite_energy
                         ? no_finite_energy_text("PSO")
                         : "Terminating particle swarm optimization -- keeping the starting configuration\n");
        keep_start_shape(working, start);
    }
    hooks.show_shape();
    hooks.plot_energy(state.history);
    return result;
}
