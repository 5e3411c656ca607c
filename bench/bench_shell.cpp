// Shell energy costs: the bare evaluation and one SBPLX-style objective step.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "geometry/numeric_toolbox.h"
#include "geometry/sh_surface.h"
#include "geometry/spherical_mesh.h"
#include "shell/shell_object.h"
#include "tests/test_shell_support.h"

namespace {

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

// The reference: the energy as it was computed before, with the separate
// per-row passes for F, Fᵀ and C, the tangent-frame eigenvalues of C and pow.
double reference_energy(shell_object& s) {
    const sh_surface& working = *s.midplane_surface;
    const sh_surface& reference = *s.undeformed_surface;
    const Eigen::MatrixXd& A1 = s.dual_basis_1;
    const Eigen::MatrixXd& A2 = s.dual_basis_2;
    const Eigen::Index N = working.X_theta.rows();
    rows_outer(working.X_theta, A1, s.gradient_dyad_1);
    rows_outer(working.X_phi, A2, s.gradient_dyad_2);
    s.deformation_gradient = s.gradient_dyad_1 + s.gradient_dyad_2;
    rows_transpose(s.deformation_gradient, s.deformation_gradient_transpose);
    rows_multiply(s.deformation_gradient_transpose, s.deformation_gradient, s.right_cauchy_green);
    const double h = s.thickness_field(0);
    double stretch = 0, bending = 0;
    for (Eigen::Index g = 0; g < N; ++g) {
        const double a1[3] = {A1(g, 0), A1(g, 1), A1(g, 2)};
        const double a2[3] = {A2(g, 0), A2(g, 1), A2(g, 2)};
        Eigen::Matrix3d C;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) C(r, c) = s.right_cauchy_green(g, 3 * c + r);
        double ev[3];
        int order[3];
        surface_strain_eigenvalues(C, a1, a2, ev, order);
        const double lambda1 = std::sqrt(ev[1] > 0 ? ev[1] : 0.0);
        const double lambda2 = std::sqrt(ev[2] > 0 ? ev[2] : 0.0);
        s.principal_stretches(g, 0) = lambda1;
        s.principal_stretches(g, 1) = lambda2;
        const double J = lambda1 * lambda2;
        s.area_ratio(g) = J;
        const double I1bar = (lambda1 * lambda1 + lambda2 * lambda2 + 1) / std::pow(J, 2.0 / 3.0);
        const double psi = s.shear_modulus_field(g) / 2 * (I1bar - 3) +
                           s.bulk_modulus_field(g) / 2 * ((J - 1) * (J - 1));
        stretch += h * psi * reference.area_element(g) * reference.basis->weights(g);
        const double dH = 2 * working.H(g) - 2 * s.preferred_mean_curvature(g);
        bending += s.bending_modulus_field(g) * (dH * dH) * working.basis->weights(g) * working.area_element(g);
    }
    return stretch + bending;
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
