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

    // F = X_θ ⊗ A¹ + X_φ ⊗ A² and C = FᵀF, row by row (column 3c + r holds T(r, c)).
    rows_outer(Xt, A1, gradient_dyad_1);
    rows_outer(Xp, A2, gradient_dyad_2);
    deformation_gradient = gradient_dyad_1 + gradient_dyad_2;
    rows_transpose(deformation_gradient, deformation_gradient_transpose);
    rows_multiply(deformation_gradient_transpose, deformation_gradient, right_cauchy_green);

    const double h = thickness_field(0);
    double stretch = 0;
    double bending = 0;

    for (Index g = 0; g < N; ++g) {
        const double a1[3] = {A1(g, 0), A1(g, 1), A1(g, 2)};
        const double a2[3] = {A2(g, 0), A2(g, 1), A2(g, 2)};
        Eigen::Matrix3d C;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) C(r, c) = right_cauchy_green(g, 3 * c + r);

        // C = FᵀF has the undeformed normal as its null direction; the two
        // in-plane eigenvalues come from C restricted to the tangent plane.
        double ev[3];
        int order[3];
        surface_strain_eigenvalues(C, a1, a2, ev, order);
        if (g == N - 1) {
            point_tensor = C;
            for (int k = 0; k < 3; ++k) {
                strain_eigenvalues(k) = ev[k];
                eigenvalue_order(k) = order[k];
            }
        }

        // Rounding can leave a vanishing eigenvalue slightly negative.
        const double lambda1 = std::sqrt(ev[1] > 0 ? ev[1] : 0.0);
        const double lambda2 = std::sqrt(ev[2] > 0 ? ev[2] : 0.0);
        principal_stretches(g, 0) = lambda1;
        principal_stretches(g, 1) = lambda2;
        const double J = lambda1 * lambda2;
        area_ratio(g) = J;

        const double I1bar = (lambda1 * lambda1 + lambda2 * lambda2 + 1) / std::pow(J, 2.0 / 3.0);
        const double psi = shear_modulus_field(g) / 2 * (I1bar - 3) +
                           bulk_modulus_field(g) / 2 * ((J - 1) * (J - 1));
        stretch += h * psi * W0(g) * w0(g);

        const double dH = 2 * H(g) - 2 * preferred_mean_curvature(g);
        bending += bending_modulus_field(g) * (dH * dH) * w(g) * W(g);
    }

    stretch_energy = stretch;
    bending_energy = bending;
    return stretch_energy + bending_energy;
}
