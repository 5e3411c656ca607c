#include "geometry/sh_basis.h"

#include <benchmark/benchmark.h>

// Building a basis is on the start-up path of every edition and repeats on
// every change of degree or grid: the grid, Y and the synthesis tables, and
// (range 2 = 1) the five derivative matrices as well, as every basis did before.
static void BM_build_sh_basis(benchmark::State& state)
{
    const int L = static_cast<int>(state.range(0));
    const int gdim = static_cast<int>(state.range(1));
    const bool derivatives = state.range(2) != 0;
    for (auto _ : state) {
        sh_basis basis(L, gdim);
        if (derivatives) basis.build_derivative_matrices();
        benchmark::DoNotOptimize(basis.Y.data());
        benchmark::DoNotOptimize(basis.Y_thetatheta.data());
        benchmark::ClobberMemory();
    }
    state.counters["MB"] = (derivatives ? 6.0 : 1.0) * gdim * gdim * (L + 1) * (L + 1) * 8.0 / 1e6;
}
BENCHMARK(BM_build_sh_basis)
    ->ArgNames({"L", "gdim", "derivatives"})
    ->Args({36, 60, 0})
    ->Args({36, 60, 1})
    ->Args({70, 60, 0})
    ->Args({70, 60, 1})
    ->Args({22, 30, 0})
    ->Unit(benchmark::kMillisecond);
