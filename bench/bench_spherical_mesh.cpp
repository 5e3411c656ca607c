// Evaluation on the high-resolution display mesh and the quadratic
// self-intersection test on the run and surface meshes.

#include <benchmark/benchmark.h>

#include <Eigen/Dense>

#include <cmath>
#include <memory>

#include "geometry/spherical_mesh.h"

namespace {

// One column of (L + 1)² coefficients per coordinate, degree l and order m at index l·l + l + m.
struct surface_coefficients {
    Eigen::MatrixXd x, y, z;
};

// A unit sphere with small smooth bumps at every degree up to L.
surface_coefficients bumpy_sphere(int L)
{
    const int B = (L + 1) * (L + 1);
    surface_coefficients c{Eigen::MatrixXd::Zero(B, 1), Eigen::MatrixXd::Zero(B, 1),
                           Eigen::MatrixXd::Zero(B, 1)};
    // Indices 1 to 3 are the degree-one terms, which make the sphere; index 0 stays zero, so no
    // constant offset is added.
    c.x(1) = 1.0 / std::sqrt(3.0);
    c.y(2) = -1.0 / std::sqrt(3.0);
    c.z(3) = -1.0 / std::sqrt(3.0);
    // Starts at degree two to leave the sphere terms alone. The factor s falls from 2e-4 at k = 4
    // to about 7e-7 at k = 1368, the last index for L = 36.
    for (int k = 4; k < B; ++k) {
        const double s = 1e-3 / (1.0 + k);
        c.x(k) += s * std::sin(0.7 * k);
        c.y(k) += s * std::cos(1.3 * k);
        c.z(k) += s * std::sin(2.1 * k + 0.4);
    }
    return c;
}

spherical_mesh& uni10k_degree36()
{
    // Built on the first call and shared by the benchmarks that use it, so construction stays
    // outside their timed loops. Each one has to set up the mesh state it needs, because an
    // earlier benchmark may have left other results in it.
    static std::unique_ptr<spherical_mesh> mesh(new spherical_mesh(36, 5));
    return *mesh;
}

void BM_evaluate_surface_uni10k_L36(benchmark::State& state)
{
    spherical_mesh& m = uni10k_degree36();
    const surface_coefficients c = bumpy_sphere(36);
    for (auto _ : state) {
        m.evaluate_surface(c.x, c.y, c.z);
        benchmark::DoNotOptimize(m.H.data());
    }
}
BENCHMARK(BM_evaluate_surface_uni10k_L36)->Unit(benchmark::kMillisecond);

void BM_evaluate_positions_uni10k_L36(benchmark::State& state)
{
    spherical_mesh& m = uni10k_degree36();
    const surface_coefficients c = bumpy_sphere(36);
    for (auto _ : state) {
        m.evaluate_positions(c.x, c.y, c.z);
        benchmark::DoNotOptimize(m.points.data());
    }
}
BENCHMARK(BM_evaluate_positions_uni10k_L36)->Unit(benchmark::kMillisecond);

void BM_compute_geometry_uni10k(benchmark::State& state)
{
    spherical_mesh& m = uni10k_degree36();
    const surface_coefficients c = bumpy_sphere(36);
    // Positions are evaluated once before the loop, so that the timing covers compute_geometry
    // alone. The flag is set by hand on the shared mesh and is not restored here.
    m.evaluate_positions(c.x, c.y, c.z);
    m.curvature_ready = true;
    for (auto _ : state) {
        m.compute_geometry();
        benchmark::DoNotOptimize(m.mean_curvature);
    }
}
BENCHMARK(BM_compute_geometry_uni10k)->Unit(benchmark::kMillisecond);

// A sphere never intersects itself, so every face pair is tested.
void BM_self_intersects(benchmark::State& state)
{
    // The mesh degree has to match the coefficient set, here 81 entries per coordinate.
    spherical_mesh m(8, static_cast<int>(state.range(0)));
    const surface_coefficients c = bumpy_sphere(8);
    m.evaluate_positions(c.x, c.y, c.z);
    for (auto _ : state) benchmark::DoNotOptimize(m.self_intersects());
    state.SetLabel(m.tri_file_name);
}
BENCHMARK(BM_self_intersects)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
