// Start-up of each edition without the window: the shell with its three
// surfaces (grid and mesh geometry computed, as the window's constructor
// does) and the two display meshes.  Reports the time and the resident
// memory the process holds afterwards.  One iteration each; run one edition
// per process (--benchmark_filter) for a clean resident figure.

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "geometry/sh_surface.h"
#include "geometry/spherical_mesh.h"
#include "shell/shell_object.h"

namespace {

double resident_megabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size())) / 1024.0;
    return 0.0;
}

// L, gLmax, gdim and the display mesh id of an edition.
void BM_edition_startup(benchmark::State& state)
{
    const int L = static_cast<int>(state.range(0));
    const int glmax = static_cast<int>(state.range(1));
    const int gdim = static_cast<int>(state.range(2));
    const int display_id = static_cast<int>(state.range(3));
    Eigen::setNbThreads(2);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto shell = std::make_unique<shell_object>(L, gdim, 2, glmax);
        for (sh_surface* s : {shell->midplane_surface.get(), shell->undeformed_surface.get(),
                              shell->expression_field_surface.get()}) {
            s->compute_geometry();
            s->compute_mesh_geometry();
        }
        auto display_mesh = std::make_unique<spherical_mesh>(L, display_id);
        auto field_display_mesh = std::make_unique<spherical_mesh>(glmax, display_id);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["startup_s"] = seconds;
        state.counters["resident_MB"] = resident_megabytes("VmRSS:");
        state.counters["peak_MB"] = resident_megabytes("VmHWM:");
        benchmark::DoNotOptimize(field_display_mesh->Y.data());
    }
}

}  // namespace

BENCHMARK(BM_edition_startup)
    ->ArgNames({"L", "gL", "gdim", "mesh"})
    ->Args({36, 70, 60, 5})  // high resolution
    ->Args({36, 70, 60, 4})  // low resolution
    ->Args({22, 16, 30, 4})  // Lite
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
