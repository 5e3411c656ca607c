// Costs of the SBPLX fitting objective on the run mesh: one evaluation
// (scatter, offsets, energy, penalties; no redraw, no report) with and
// without the intersection test, and the intersection test alone.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/sh_surface.h"
#include "optimization/objectives.h"
#include "optimization/parameter_vector.h"
#include "shell/shell_object.h"
#include "dense_reference.h"

namespace {

// What a start slot leaves: an ellipsoid of semi-axes 60, 100 and 40 as
// reference and start, a little bumped, on the run mesh after a full update;
// every coefficient free.
struct run_fixture {
    std::unique_ptr<shell_object> shell;
    std::vector<double> full, x, ones;
    std::vector<std::int32_t> index;

    run_fixture(int L, int gdim) : shell(std::make_unique<shell_object>(L, gdim, 2, 4)) {
        sh_surface& mid = *shell->midplane_surface;
        const double r3 = 1 / std::sqrt(3.0);
        mid.xc.setZero();
        mid.yc.setZero();
        mid.zc.setZero();
        mid.xc(1) = 60 * r3;
        mid.yc(2) = -100 * r3;
        mid.zc(3) = -40 * r3;
        mid.xc(7) = 2;
        mid.zc(12) = -1.5;
        mid.compute_geometry();
        mid.update_mesh();
        mid.compute_mesh_geometry();
        shell->undeformed_surface->compute_geometry();
        shell->copy_midplane_to_undeformed();
        mid.set_mesh(1);
        shell->energy(1);
        mid.basis->build_derivative_matrices();  // for the dense reference
        const int n_rows = (L + 1) * (L + 1);
        ones.assign(n_rows, 1.0);
        fill_full_parameters(mid, n_rows, ones, full);
        const std::vector<bool> all(n_rows, true);
        gather_free_parameters(full, n_rows, all, all, all, index, x);
    }
};

intersection_tests tests_for(bool on) {
    intersection_tests t;
    t.constraint = t.inner = t.outer = on;
    return t;
}

// The evaluation as it stood before: dense grid products, the full mesh
// update, the energy with its per-row passes, and every pair tried.
penalized_evaluation present_penalized_energy(shell_object& shell, const intersection_tests& tests,
                                              const penalty_weights& weights) {
    penalized_evaluation r;
    dense_reference::update_offset_surfaces(shell);
    r.energy = dense_reference::reference_energy(shell);
    r.volume_penalty = volume_penalty(weights.volume, shell.midplane_surface->volume,
                                      shell.undeformed_surface->volume);
    r.intersection = shape_intersects_all_pairs(shell, tests);
    r.total_curvature = shell.midplane_surface->total_gaussian_curvature;
    r.value = r.energy + (r.volume_penalty + intersection_penalty(weights.intersection, r.intersection) +
                          topology_penalty(weights.topology, r.total_curvature));
    r.finite = std::isfinite(r.value);
    return r;
}

// Args: L, gdim, intersection test on (1) or off (0), present (0) or
// current (1) path.
void BM_sbplx_objective_evaluation(benchmark::State& state) {
    run_fixture f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const intersection_tests tests = tests_for(state.range(2) != 0);
    const bool current = state.range(3) != 0;
    penalty_weights weights;
    weights.volume = 5e-2;
    weights.intersection = 1e24;
    intersection_workspace work;
    double step = 1e-3;
    for (auto _ : state) {
        f.x[10] += step;  // a small move, as SBPLX makes
        step = -step;
        scatter_parameters(static_cast<unsigned>(f.x.size()), f.x.data(), f.index, f.full, f.ones,
                           *f.shell->midplane_surface);
        if (current)
            benchmark::DoNotOptimize(evaluate_penalized_energy(*f.shell, tests, weights, work));
        else
            benchmark::DoNotOptimize(present_penalized_energy(*f.shell, tests, weights));
    }
    state.counters["parameters"] = static_cast<double>(f.x.size());
    // Both paths give the same objective, up to rounding: measured away from
    // the reference shape, where the energy is nothing but rounding.
    if (step > 0) {  // an even number of moves: back at the start
        f.x[10] += 1e-3;
        scatter_parameters(static_cast<unsigned>(f.x.size()), f.x.data(), f.index, f.full, f.ones,
                           *f.shell->midplane_surface);
    }
    const double now = evaluate_penalized_energy(*f.shell, tests, weights, work).value;
    const double before = present_penalized_energy(*f.shell, tests, weights).value;
    state.counters["relative_gap"] = std::abs(now - before) / std::abs(before);
    state.counters["hit"] = shape_intersects(*f.shell, tests, work);
}
BENCHMARK(BM_sbplx_objective_evaluation)
    ->ArgNames({"L", "gdim", "intersection", "current"})
    ->ArgsProduct({{36}, {60}, {1, 0}, {0, 1}})  // High: default fitting degree at the fitting grid
    ->ArgsProduct({{36}, {30}, {1, 0}, {0, 1}})  // Lite: the same degree at its own fitting grid
    ->Unit(benchmark::kMillisecond);

// The three tests on a clean shape, where every candidate pair is tried.
// Arg: every pair (0) or the boxes first (1).
void BM_shape_intersects(benchmark::State& state) {
    run_fixture f(8, 30);
    const intersection_tests tests = tests_for(true);
    intersection_workspace work;
    const bool boxes = state.range(0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(boxes ? shape_intersects(*f.shell, tests, work)
                                       : shape_intersects_all_pairs(*f.shell, tests));
}
BENCHMARK(BM_shape_intersects)->ArgName("boxes")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
