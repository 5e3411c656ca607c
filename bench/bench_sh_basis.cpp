#include "geometry/sh_basis.h"

#include <benchmark/benchmark.h>

// Building a basis is on the start-up path of every edition and repeats on
// every change of degree or grid.
static void BM_build_sh_basis(benchmark::State& state)
{
    const int L = static_cast<int>(state.range(0));
    const int gdim = static_cast<int>(state.range(1));
    for (auto _ : state) {
        sh_basis basis(L, gdim);
        benchmark::DoNotOptimize(basis.Y_thetatheta.data());
        benchmark::ClobberMemory();
    }
    state.counters["MB"] = 6.0 * gdim * gdim * (L + 1) * (L + 1) * 8.0 / 1e6;
}
BENCHMARK(BM_build_sh_basis)
    ->ArgNames({"L", "gdim"})
    ->Args({36, 60})
    ->Args({70, 60})
    ->Args({22, 30})
    ->Unit(benchmark::kMillisecond);
