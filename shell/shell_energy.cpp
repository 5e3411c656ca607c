#include "shell/shell_object.h"

#include <cmath>
#include <limits>
#include <utility>

#include "geometry/numeric_toolbox.h"
#include "geometry/spherical_mesh.h"

namespace {

using Eigen::Index;
using Eigen::MatrixXd;

void ensure_rows(MatrixXd& m, Index rows, Index cols) {
    if (m.rows() != rows || m.cols() != cols) m.resize(rows, cols);
}

// F, Fᵀ, C and the two in-plane principal stretches with their product J,
// column by column and point by point without calls, so that the loops
// vectorise (with AVX2 where the processor has it).
__attribute__((target_clones("avx2", "default"))) void strain_pass(
    Index N, const double* const xt[3], const double* const xp[3], const double* const a1[3],
    const double* const a2[3], double* __restrict dyad1, double* __restrict dyad2, double* __restrict f,
    double* __restrict ft, double* __restrict cg, double* __restrict stretch1, double* __restrict stretch2,
    double* __restrict ratio) {
    // F = X_θ ⊗ A¹ + X_φ ⊗ A², Fᵀ and C = FᵀF; column 3c + r holds T(r, c).
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            const double* __restrict t = xt[r];
            const double* __restrict p = xp[r];
            const double* __restrict u = a1[c];
            const double* __restrict v = a2[c];
            double* __restrict d1 = dyad1 + (3 * c + r) * N;
            double* __restrict d2 = dyad2 + (3 * c + r) * N;
            double* __restrict frc = f + (3 * c + r) * N;
            double* __restrict fcr = ft + (3 * r + c) * N;
            for (Index g = 0; g < N; ++g) {
                d1[g] = t[g] * u[g];
                d2[g] = p[g] * v[g];
                frc[g] = t[g] * u[g] + p[g] * v[g];
                fcr[g] = t[g] * u[g] + p[g] * v[g];
            }
        }
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            // C(r, c) = Σ_k F(k, r)·F(k, c).
            const double* __restrict kr[3] = {f + 3 * r * N, f + (3 * r + 1) * N, f + (3 * r + 2) * N};
            const double* __restrict kc[3] = {f + 3 * c * N, f + (3 * c + 1) * N, f + (3 * c + 2) * N};
            double* __restrict out = cg + (3 * c + r) * N;
            for (Index g = 0; g < N; ++g) out[g] = kr[0][g] * kc[0][g] + kr[1][g] * kc[1][g] + kr[2][g] * kc[2][g];
        }

    // The in-plane eigenvalues of C are those of g·B, g the working metric
    // (X_i·X_j) and B the undeformed dual metric (Aⁱ·Aʲ): C's null direction
    // is the undeformed normal.  Closed form of the 2×2, its discriminant
    // free of cancellation when the two are close.
    // Plain restrict locals: with them both clones of the loop vectorise.
    const double* __restrict t0 = xt[0];
    const double* __restrict t1 = xt[1];
    const double* __restrict t2 = xt[2];
    const double* __restrict p0 = xp[0];
    const double* __restrict p1 = xp[1];
    const double* __restrict p2 = xp[2];
    const double* __restrict u0 = a1[0];
    const double* __restrict u1 = a1[1];
    const double* __restrict u2 = a1[2];
    const double* __restrict v0 = a2[0];
    const double* __restrict v1 = a2[1];
    const double* __restrict v2 = a2[2];
    for (Index g = 0; g < N; ++g) {
        const double g11 = t0[g] * t0[g] + t1[g] * t1[g] + t2[g] * t2[g];
        const double g12 = t0[g] * p0[g] + t1[g] * p1[g] + t2[g] * p2[g];
        const double g22 = p0[g] * p0[g] + p1[g] * p1[g] + p2[g] * p2[g];
        const double b11 = u0[g] * u0[g] + u1[g] * u1[g] + u2[g] * u2[g];
        const double b12 = u0[g] * v0[g] + u1[g] * v1[g] + u2[g] * v2[g];
        const double b22 = v0[g] * v0[g] + v1[g] * v1[g] + v2[g] * v2[g];
        const double m11 = g11 * b11 + g12 * b12, m12 = g11 * b12 + g12 * b22;
        const double m21 = g12 * b11 + g22 * b12, m22 = g12 * b12 + g22 * b22;
        const double half_diff = 0.5 * (m11 - m22);
        const double discriminant = half_diff * half_diff + m12 * m21;
        // Rounding can leave a vanishing value slightly negative.  Mean and
        // radius wait in the two stretch columns (one square root per loop
        // keeps each loop vectorisable).
        stretch1[g] = 0.5 * (m11 + m22);
        stretch2[g] = std::sqrt(discriminant > 0.0 ? discriminant : 0.0);
    }
    for (Index g = 0; g < N; ++g) {
        const double middle = stretch1[g] - stretch2[g], largest = stretch1[g] + stretch2[g];
        const double lambda1 = std::sqrt(middle > 0.0 ? middle : 0.0);
        const double lambda2 = std::sqrt(largest > 0.0 ? largest : 0.0);
        stretch1[g] = lambda1;
        stretch2[g] = lambda2;
        ratio[g] = lambda1 * lambda2;
    }
}

}  // namespace

void surface_strain_eigenvalues(const Eigen::Matrix3d& C, const double a1[3], const double a2[3],
                                double eigenvalues[3], int order[3]) {
    const Eigen::Vector3d A1(a1[0], a1[1], a1[2]);
    const Eigen::Vector3d A2(a2[0], a2[1], a2[2]);
    Eigen::Vector3d n = A1.cross(A2);
    n /= n.norm();
    const Eigen::Vector3d e1 = A1 / A1.norm();
    const Eigen::Vector3d e2 = n.cross(e1);

    // Symmetric 2×2 in the orthonormal tangent frame; its eigenvalues in the
    // form that stays accurate when the two are nearly equal.
    const Eigen::Vector3d Ce1 = C * e1;
    const Eigen::Vector3d Ce2 = C * e2;
    const double a = e1.dot(Ce1);
    const double b = 0.5 * (e2.dot(Ce1) + e1.dot(Ce2));
    const double d = e2.dot(Ce2);
    const double mean = 0.5 * (a + d);
    const double half_diff = 0.5 * (a - d);
    const double radius = std::sqrt(half_diff * half_diff + b * b);

    double v[3] = {n.dot(C * n), mean - radius, mean + radius};
    int p[3] = {0, 1, 2};
    // Three-element insertion sort carrying the permutation.
    for (int i = 1; i < 3; ++i)
        for (int j = i; j > 0 && v[j] < v[j - 1]; --j) {
            std::swap(v[j], v[j - 1]);
            std::swap(p[j], p[j - 1]);
        }
    for (int k = 0; k < 3; ++k) {
        eigenvalues[k] = v[k];
        order[k] = p[k];
    }
}

double shell_object::energy(int full) {
    if (full == 1) {
        update_reference_state();
        undeformed_surface->compute_geometry();
        expression_field_surface->compute_geometry();
        update_active_region();
        midplane_surface->compute_mean_curvature();
    }
    return stretch_and_bending_energy();
}

double shell_object::stretch_and_bending_energy() {
    const sh_surface& working = *midplane_surface;
    const sh_surface& reference = *undeformed_surface;
    const MatrixXd& Xt = working.X_theta;
    const MatrixXd& Xp = working.X_phi;
    const MatrixXd& H = working.H;
    const MatrixXd& W = working.area_element;
    const MatrixXd& w = working.basis->weights;
    const MatrixXd& W0 = reference.area_element;
    const MatrixXd& w0 = reference.basis->weights;
    const MatrixXd& A1 = dual_basis_1;
    const MatrixXd& A2 = dual_basis_2;
    const Index N = Xt.rows();

    // Every per-point input must belong to the working grid; after a grid or
    // shape change without a full update it does not, and nothing is read.
    const bool consistent =
        N > 0 && Xt.cols() == 3 && Xp.rows() == N && Xp.cols() == 3 && H.rows() == N &&
        W.rows() == N && w.rows() == N && W0.rows() == N && w0.rows() == N && A1.rows() == N &&
        A1.cols() == 3 && A2.rows() == N && A2.cols() == 3 && shear_modulus_field.rows() == N &&
        bulk_modulus_field.rows() == N && bending_modulus_field.rows() == N &&
        preferred_mean_curvature.rows() == N && thickness_field.size() > 0;
    if (!consistent) {
        stretch_energy = std::numeric_limits<double>::quiet_NaN();
        bending_energy = std::numeric_limits<double>::quiet_NaN();
        return stretch_energy;
    }

    ensure_rows(gradient_dyad_1, N, 9);
    ensure_rows(gradient_dyad_2, N, 9);
    ensure_rows(deformation_gradient, N, 9);
    ensure_rows(deformation_gradient_transpose, N, 9);
    ensure_rows(right_cauchy_green, N, 9);
    ensure_rows(principal_stretches, N, 2);
    ensure_rows(area_ratio, N, 1);
    ensure_rows(point_tensor, 3, 3);
    ensure_rows(strain_eigenvalues, 3, 1);
    if (eigenvalue_order.rows() != 3 || eigenvalue_order.cols() != 1) eigenvalue_order.resize(3, 1);

    const double h = thickness_field(0);
    const double* xt[3] = {Xt.col(0).data(), Xt.col(1).data(), Xt.col(2).data()};
    const double* xp[3] = {Xp.col(0).data(), Xp.col(1).data(), Xp.col(2).data()};
    const double* a1[3] = {A1.col(0).data(), A1.col(1).data(), A1.col(2).data()};
    const double* a2[3] = {A2.col(0).data(), A2.col(1).data(), A2.col(2).data()};

    strain_pass(N, xt, xp, a1, a2, gradient_dyad_1.data(), gradient_dyad_2.data(), deformation_gradient.data(),
                deformation_gradient_transpose.data(), right_cauchy_green.data(), principal_stretches.col(0).data(),
                principal_stretches.col(1).data(), area_ratio.data());

    // J^(2/3) through pow, into a buffer kept between calls.
    static thread_local Eigen::ArrayXd J_two_thirds;
    if (J_two_thirds.size() != N) J_two_thirds.resize(N);
    for (Index g = 0; g < N; ++g) J_two_thirds(g) = std::pow(area_ratio(g), 2.0 / 3.0);

    const auto lambda1 = principal_stretches.col(0).array();
    const auto lambda2 = principal_stretches.col(1).array();
    const auto J = area_ratio.array();
    const auto I1bar = (lambda1 * lambda1 + lambda2 * lambda2 + 1.0) / J_two_thirds;
    const auto psi = shear_modulus_field.array() / 2.0 * (I1bar - 3.0) +
                     bulk_modulus_field.array() / 2.0 * ((J - 1.0) * (J - 1.0));
    const double stretch = (h * psi * W0.array() * w0.array()).sum();
    const auto dH = 2.0 * H.array() - 2.0 * preferred_mean_curvature.array();
    const double bending = (bending_modulus_field.array() * (dH * dH) * w.array() * W.array()).sum();

    // The last point's tensor and all three of its eigenvalues, as the
    // general decomposition orders them.
    {
        const Index g = N - 1;
        const double p1[3] = {A1(g, 0), A1(g, 1), A1(g, 2)};
        const double p2[3] = {A2(g, 0), A2(g, 1), A2(g, 2)};
        Eigen::Matrix3d C;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) C(r, c) = right_cauchy_green(g, 3 * c + r);
        double ev[3];
        int order[3];
        surface_strain_eigenvalues(C, p1, p2, ev, order);
        point_tensor = C;
        for (int k = 0; k < 3; ++k) {
            strain_eigenvalues(k) = ev[k];
            eigenvalue_order(k) = order[k];
        }
    }

    stretch_energy = stretch;
    bending_energy = bending;
    return stretch_energy + bending_energy;
}
