// Shell energy costs: the bare evaluation and one SBPLX-style objective step.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "geometry/numeric_toolbox.h"
#include "geometry/sh_surface.h"
#include "geometry/spherical_mesh.h"
#include "shell/shell_object.h"
#include "tests/test_shell_support.h"
#include "dense_reference.h"

namespace {

using namespace dense_reference;

// A shell as a run sees it: a working sphere of radius 100 with a slightly
// perturbed shape, the reference equal to the start shape, a full update made.
std::unique_ptr<shell_object> prepared_shell(int L, int gdim, int working_mesh) {
    auto shell = shell_test::make_shell(L, gdim, 2, 4);
    shell_test::set_bumped_reference(*shell);
    sh_surface& mid = *shell->midplane_surface;
    mid.xc(6) += 4;
    mid.compute_geometry();
    if (working_mesh != 2) mid.set_mesh(working_mesh);
    shell->energy(1);
    return shell;
}

void BM_stretch_and_bending_energy_reference(benchmark::State& state) {
    const int L = static_cast<int>(state.range(0));
    const int gdim = static_cast<int>(state.range(1));
    auto shell = prepared_shell(L, gdim, 2);
    for (auto _ : state) benchmark::DoNotOptimize(reference_energy(*shell));
    state.counters["points"] = gdim * gdim;
}
BENCHMARK(BM_stretch_and_bending_energy_reference)
    ->Args({36, 60})
    ->Args({22, 30})
    ->Unit(benchmark::kMillisecond);

void BM_stretch_and_bending_energy(benchmark::State& state) {
    const int L = static_cast<int>(state.range(0));
    const int gdim = static_cast<int>(state.range(1));
    auto shell = prepared_shell(L, gdim, 2);
    for (auto _ : state) benchmark::DoNotOptimize(shell->stretch_and_bending_energy());
    state.counters["points"] = gdim * gdim;
}
BENCHMARK(BM_stretch_and_bending_energy)
    ->Args({36, 60})
    ->Args({22, 30})
    ->Unit(benchmark::kMillisecond);

// New working coefficients, update_offset_surfaces, energy(0): what the
// SBPLX objective does per evaluation (without its penalties and display).
void BM_sbplx_light_evaluation(benchmark::State& state) {
    auto shell = prepared_shell(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 1);
    sh_surface& mid = *shell->midplane_surface;
    double step = 0.01;
    for (auto _ : state) {
        mid.yc(10) += step;
        step = -step;
        shell->update_offset_surfaces();
        benchmark::DoNotOptimize(shell->energy(0));
    }
}
BENCHMARK(BM_sbplx_light_evaluation)->Args({36, 60})->Args({22, 30})->Unit(benchmark::kMillisecond);

}  // namespace
