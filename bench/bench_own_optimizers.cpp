// Costs of the Monte Carlo and particle-swarm steps: one Monte Carlo
// iteration on the run mesh (move, offsets, intersection test, energy, undo)
// and one swarm motion step.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "geometry/sh_surface.h"
#include "optimization/monte_carlo.h"
#include "optimization/particle_swarm.h"
#include "optimization/shape_intersection.h"
#include "shell/shell_object.h"
#include "tests/test_own_optimizers_support.h"

namespace {

// Each pass undoes its move, so all iterations propose from the same starting coefficients and the
// shape does not drift as the count grows.
void BM_monte_carlo_iteration(benchmark::State& state) {
    const int L = static_cast<int>(state.range(0));
    const int gdim = static_cast<int>(state.range(1));
    auto shell = run_test::run_shell(L, gdim);
    shell->energy(1);
    sh_surface& mid = *shell->midplane_surface;
    const std::vector<double> step(static_cast<std::size_t>(mid.xc.rows()), 0.8);
    const intersection_tests all{true, true, true};
    intersection_workspace work;
    const double V0 = shell->undeformed_surface->volume;
    // A fixed seed repeats the same sequence of random moves from run to run.
    std::srand(1);
    for (auto _ : state) {
        const coefficient_move move = propose_coefficient_move(mid, 8, step);
        shell->update_offset_surfaces();
        // The energy is evaluated only for moves without an intersection, so the mean time depends
        // on how many moves pass the test.
        if (shape_intersects(*shell, all, work) == 0)
            benchmark::DoNotOptimize(penalised_energy(*shell, 1e3, V0));
        // Restores the moved surface only; the offsets stay those of the move until the next pass
        // updates them.
        undo_coefficient_move(mid, move);
    }
}
BENCHMARK(BM_monte_carlo_iteration)
    ->Args({22, 30})
    ->Args({36, 60})
    ->Unit(benchmark::kMillisecond);

// Moves one particle per iteration and goes round the population of 30, so the time is per
// particle and not per swarm sweep.
void BM_swarm_motion_step(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const int population = 30;
    particle_swarm_settings s;
    particle_swarm_state swarm;
    swarm.reset(rows, population, 50);
    std::srand(1);
    int j = 0;
    for (auto _ : state) {
        move_particle(swarm, j, s);
        j = (j + 1) % population;
    }
}
// The row counts are (L+1)^2 for L = 22 and L = 36, the degrees of the Monte Carlo benchmark: 23^2
// = 529 and 37^2 = 1369.
BENCHMARK(BM_swarm_motion_step)->Arg(529)->Arg(1369)->Unit(benchmark::kMicrosecond);

}  // namespace
