// Grid geometry of one surface at the two edition resolutions:
// (L 36, gdim 60) and (L 22, gdim 30), on two threads as in the program.
// The dense basis products that the separable synthesis replaced run beside
// it as the reference, and so (where it is installed) does libsharp's
// synthesis of the positions with their first derivatives.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <complex>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <omp.h>

#include "geometry/basis_product.h"
#include "geometry/grid_synthesis.h"
#include "geometry/sh_surface.h"
#include "geometry/surface_forms.h"
#include "dense_reference.h"

#ifdef KORVEL_HAVE_LIBSHARP
#include <libsharp/sharp.h>
#include <libsharp/sharp_almhelpers.h>
#include <libsharp/sharp_geomhelpers.h>
#endif

namespace {

using namespace dense_reference;

// Built once per resolution: a basis at L 36 / gdim 60 takes a while.
sh_surface& surface_at(int L, int gdim)
{
    static std::map<std::pair<int, int>, std::unique_ptr<sh_surface>> surfaces;
    std::unique_ptr<sh_surface>& s = surfaces[{L, gdim}];
    if (!s) {
        Eigen::setNbThreads(2);  // the program's team: the GUI thread and one worker
        s = std::make_unique<sh_surface>(L, gdim, 2);
        s->basis->build_derivative_matrices();  // for the dense reference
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

void dense_compute_mean_curvature(sh_surface& s)
{
    dense_products(s, true);
    first_form_and_normal(s);
    second_form_and_mean_curvature(s);
}

void dense_compute_volume(sh_surface& s)
{
    dense_products(s, false);
    first_form_and_normal(s);
    s.X_dot_n.array() = rows_dot(s.X, s.normal);
    s.volume = std::abs((s.basis->weights.array() * s.X_dot_n.array() * s.area_element.array()).sum() / 3.0);
}

void BM_compute_geometry(benchmark::State& state)
{
    sh_surface& s = surface_at(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        s.compute_geometry();
        benchmark::DoNotOptimize(s.total_gaussian_curvature);
    }
}

void BM_compute_geometry_one_core(benchmark::State& state)
{
    sh_surface& s = surface_at(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Eigen::setNbThreads(1);
    for (auto _ : state) {
        s.compute_geometry();
        benchmark::DoNotOptimize(s.total_gaussian_curvature);
    }
    Eigen::setNbThreads(2);
}

void BM_compute_geometry_dense(benchmark::State& state)
{
    sh_surface& s = surface_at(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        dense_compute_geometry(s);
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

void BM_compute_mean_curvature_dense(benchmark::State& state)
{
    sh_surface& s = surface_at(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        dense_compute_mean_curvature(s);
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

void BM_compute_volume_dense(benchmark::State& state)
{
    sh_surface& s = surface_at(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        dense_compute_volume(s);
        benchmark::DoNotOptimize(s.volume);
    }
}

// The synthesis alone on one core: positions with first derivatives
// (range 2 = 0) or with the second derivatives too (1).
void BM_grid_synthesis_one_core(benchmark::State& state)
{
    sh_surface& s = surface_at(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Eigen::MatrixXd* const out[6] = {&s.X, &s.X_theta, &s.X_phi, &s.X_thetatheta, &s.X_phiphi, &s.X_thetaphi};
    for (auto _ : state) {
        s.basis->synthesis->synthesize(s.xc, s.yc, s.zc, state.range(2) != 0, out, 1);
        benchmark::DoNotOptimize(s.X.data());
    }
}

#ifdef KORVEL_HAVE_LIBSHARP
// libsharp on one core: the three coordinates and their gradients (one
// value and one first-derivative synthesis each) at degree L on gdim Gauss
// rings of gdim points.  Its coefficients are complex, m >= 0; the values
// are ours converted, which does not change the cost.
void BM_libsharp_positions_and_first_derivatives(benchmark::State& state)
{
    const int L = static_cast<int>(state.range(0)), gdim = static_cast<int>(state.range(1));
    const sh_surface& s = surface_at(L, gdim);
    omp_set_num_threads(1);
    sharp_geom_info* geometry = nullptr;
    sharp_alm_info* alm_info = nullptr;
    sharp_make_gauss_geom_info(gdim, gdim, 0.0, 1, gdim, &geometry);
    sharp_make_triangular_alm_info(L, L, 1, &alm_info);
    const std::size_t coefficients = static_cast<std::size_t>(L + 1) * (L + 2) / 2;
    std::vector<std::complex<double>> alm[3];
    std::vector<double> map[3][3];
    const Eigen::MatrixXd* ours[3] = {&s.xc, &s.yc, &s.zc};
    for (int c = 0; c < 3; ++c) {
        alm[c].resize(coefficients);
        std::size_t i = 0;
        for (int m = 0; m <= L; ++m)
            for (int l = m; l <= L; ++l, ++i) {
                const double re = (*ours[c])(l * l + l + m);
                const double im = m > 0 ? (*ours[c])(l * l + l - m) : 0.0;
                alm[c][i] = {re, im};
            }
        for (auto& v : map[c]) v.assign(static_cast<std::size_t>(gdim) * gdim, 0.0);
    }
    for (auto _ : state) {
        for (int c = 0; c < 3; ++c) {
            void* a[1] = {alm[c].data()};
            double* value[1] = {map[c][0].data()};
            double* gradient[2] = {map[c][1].data(), map[c][2].data()};
            sharp_execute(SHARP_ALM2MAP, 0, a, value, geometry, alm_info, SHARP_DP, nullptr, nullptr);
            sharp_execute(SHARP_ALM2MAP_DERIV1, 1, a, gradient, geometry, alm_info, SHARP_DP, nullptr, nullptr);
        }
        benchmark::DoNotOptimize(map[0][0].data());
    }
    sharp_destroy_alm_info(alm_info);
    sharp_destroy_geom_info(geometry);
    omp_set_num_threads(2);
}
#endif

}  // namespace

BENCHMARK(BM_compute_geometry)->Args({36, 60})->Args({22, 30})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_compute_geometry_one_core)->Args({36, 60})->Args({22, 30})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_compute_geometry_dense)->Args({36, 60})->Args({22, 30})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_compute_mean_curvature)->Args({36, 60})->Args({22, 30})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_compute_mean_curvature_dense)->Args({36, 60})->Args({22, 30})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_compute_volume)->Args({36, 60})->Args({22, 30})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_compute_volume_dense)->Args({36, 60})->Args({22, 30})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_grid_synthesis_one_core)->Args({36, 60, 0})->Args({36, 60, 1})->Unit(benchmark::kMillisecond);
#ifdef KORVEL_HAVE_LIBSHARP
BENCHMARK(BM_libsharp_positions_and_first_derivatives)->Args({36, 60})->Unit(benchmark::kMillisecond);
#endif
