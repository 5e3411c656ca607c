// Grid geometry of one surface at the two edition resolutions:
// (L 36, gdim 60) and (L 22, gdim 30), on two threads as in the program.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <utility>

#include "geometry/sh_surface.h"

namespace {

// Built once per resolution: a basis at L 36 / gdim 60 takes a while.
sh_surface& surface_at(int L, int gdim)
{
    static std::map<std::pair<int, int>, std::unique_ptr<sh_surface>> surfaces;
    std::unique_ptr<sh_surface>& s = surfaces[{L, gdim}];
    if (!s) {
        Eigen::setNbThreads(2);  // the program's team: the GUI thread and one worker
        s = std::make_unique<sh_surface>(L, gdim, 2);
        // A non-trivial shape: every coefficient set, decaying with degree.
        for (int l = 1; l <= L; ++l)
            for (int m = -l; m <= l; ++m) {
                const int k = l * l + l + m;
                const double amplitude = 0.02 / (l * l);
                s->xc(k) += amplitude * ((k % 3) - 1);
                s->yc(k) += amplitude * ((k % 5) - 2) * 0.5;
                s->zc(k) += amplitude * ((k % 7) - 3) / 3.0;
            }
    }
    return *s;
}

void BM_compute_geometry(benchmark::State& state)
{
    sh_surface& s = surface_at(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        s.compute_geometry();
        benchmark::DoNotOptimize(s.total_gaussian_curvature);
    }
}

void BM_compute_mean_curvature(benchmark::State& state)
{
    sh_surface& s = surface_at(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        s.compute_mean_curvature();
        benchmark::DoNotOptimize(s.H.data());
    }
}

void BM_compute_volume(benchmark::State& state)
{
    sh_surface& s = surface_at(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        s.compute_volume();
        benchmark::DoNotOptimize(s.volume);
    }
}

}  // namespace

BENCHMARK(BM_compute_geometry)->Args({36, 60})->Args({22, 30})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_compute_mean_curvature)->Args({36, 60})->Args({22, 30})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_compute_volume)->Args({36, 60})->Args({22, 30})->Unit(benchmark::kMillisecond);
