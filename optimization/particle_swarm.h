#ifndef KORVEL_OPTIMIZATION_PARTICLE_SWARM_H
#define KORVEL_OPTIMIZATION_PARTICLE_SWARM_H

// Particle swarm over the working surface's x, y and z coefficient columns.
// Every particle starts as the start shape with one coefficient moved by a
// Gaussian step such that the shell does not intersect; a position becomes a
// personal best only when it improves that particle's best energy and does
// not intersect; every new global best joins the run's history.

#include <Eigen/Dense>

#include <string>
#include <vector>

#include "optimization/run_hooks.h"

class sh_surface;
class shell_object;

struct particle_swarm_settings {
    int lmax_fit = 6;
    int iterations = 50;
    double sigma = 0.8;
    double tolcon = 1.0e3;
    int population = 30;
    double max_velocity = 0.5;
    double c1 = 2.0;  // weight of the particle's own best
    double c2 = 2.0;  // weight of the global best
    double w = 0.07;  // inertia
    // Perturbations tried per particle before the start shape is given up on.
    int max_start_attempts = 1000;
};

// One coordinate (x, y or z) of the whole swarm: column j belongs to particle j.
struct swarm_block {
    Eigen::MatrixXd position;
    Eigen::MatrixXd best_position;
    Eigen::MatrixXd velocity;
};

struct particle_swarm_state {
    swarm_block block[3];             // x, y, z
    std::vector<double> best_energy;  // per particle; 1e40 until a best is recorded
    double global_best_energy = 1e20;
    int best_index = 0;
    std::vector<double> history;  // every new global best, in order
    Eigen::VectorXd r_g, r_p;     // random factors of the motion step

    // All matrices rows × population and zero, the initial bests, an empty
    // history with room for the iteration count.
    void reset(Eigen::Index rows, int population, int iterations);
};

// How a run ended.
enum class swarm_end {
    best_installed,       // the global best position is in the working surface
    stopped_in_start,     // stop during the initialisation: start shape kept
    no_start_found,       // no intersection-free start for a particle: start shape kept
    no_best_recorded,     // no particle recorded a best: start shape kept
    no_finite_energy,     // no evaluated position had a finite energy: start shape kept
    refused               // population below 1 or too large: nothing changed
};

// Entries -1 + 2·k/32767 for fresh 15-bit draws k, in row order.
void fill_symmetric_uniform(Eigen::VectorXd& r);

// Every entry above limit (strictly) becomes limit; nothing is limited below.
void clamp_from_above(Eigen::MatrixXd& m, double limit);

// v_j = w·v_j + c1·(r_p ∘ (p_j - x_j)) + c2·(r_g ∘ (g - x_j)) for one block,
// with g the best position of the particle best_index; r_g is drawn first.
void update_velocity(swarm_block& b, int j, int best_index, const particle_swarm_settings& s,
                     Eigen::VectorXd& r_g, Eigen::VectorXd& r_p);

// Motion of particle j: the x, y and z velocities, the clamp of all three
// velocity matrices, then the step of the three positions.
void move_particle(particle_swarm_state& state, int j, const particle_swarm_settings& s);

// The swarm's matrices may take this much memory at most.
constexpr double max_swarm_bytes = 1024.0 * 1024.0 * 1024.0;

// Reports the refusal and gives true when the population is below 1 or its
// matrices over rows coefficient rows would exceed max_swarm_bytes.
bool refuse_population(const particle_swarm_settings& s, Eigen::Index rows, const run_hooks& hooks);

struct particle_swarm_result {
    particle_swarm_state state;
    swarm_end end = swarm_end::refused;
};

// The run from the full energy update to the end: initialisation, the
// evaluation and motion passes, then the global best (or, when there is none,
// the start shape) installed in the working surface and shown.  step holds
// one width per coefficient row.
particle_swarm_result run_swarm(shell_object& shell, const particle_swarm_settings& settings,
                                const std::vector<double>& step, const run_hooks& hooks);

#endif
