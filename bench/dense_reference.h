// The evaluation as it stood before the separable synthesis, the closed-form
// strain energy and the positions-only mesh step, kept for the benchmarks
// to be read against: the dense basis products, the energy with its
// per-row passes, and the full update of the working mesh.

#ifndef KORVEL_BENCH_DENSE_REFERENCE_H
#define KORVEL_BENCH_DENSE_REFERENCE_H

#include <omp.h>

#include <Eigen/Dense>
#include <cmath>

#include "geometry/basis_product.h"
#include "geometry/numeric_toolbox.h"
#include "geometry/sh_surface.h"
#include "geometry/spherical_mesh.h"
#include "geometry/surface_forms.h"
#include "shell/shell_object.h"

namespace dense_reference {

constexpr double pi = 3.141592653589793;

// The reference: the 18 dense products with the basis matrices, rows shared
// over the two threads, then the same point-wise steps.
inline void dense_products(sh_surface& s, bool second_derivatives)
{
    const sh_basis& b = *s.basis;
    const Eigen::Index rows = b.Y.rows();
#pragma omp parallel num_threads(2)
    {
        const Eigen::Index team = omp_get_num_threads(), me = omp_get_thread_num();
        const Eigen::Index first = rows * me / team, last = rows * (me + 1) / team;
        basis_times_coefficients(b.Y, s.xc, s.yc, s.zc, s.X, first, last);
        basis_times_coefficients(b.Y_theta, s.xc, s.yc, s.zc, s.X_theta, first, last);
        basis_times_coefficients(b.Y_phi, s.xc, s.yc, s.zc, s.X_phi, first, last);
        if (second_derivatives) {
            basis_times_coefficients(b.Y_thetatheta, s.xc, s.yc, s.zc, s.X_thetatheta, first, last);
            basis_times_coefficients(b.Y_phiphi, s.xc, s.yc, s.zc, s.X_phiphi, first, last);
            basis_times_coefficients(b.Y_thetaphi, s.xc, s.yc, s.zc, s.X_thetaphi, first, last);
        }
    }
}

inline void dense_compute_geometry(sh_surface& s)
{
    dense_products(s, true);
    first_form_and_normal(s);
    second_form_and_mean_curvature(s);
    s.X_dot_n.array() = rows_dot(s.X, s.normal);
    const auto w = s.basis->weights.array();
    const auto W = s.area_element.array();
    s.volume = std::abs((w * s.X_dot_n.array() * W).sum() / 3.0);
    s.area = (w * W).sum();
    gaussian_curvature(s);
    s.mean_curvature = (s.H.array() * w * W).sum() / s.area;
    s.total_gaussian_curvature = (s.K.array() * w * W).sum() / 4.0 / pi;
}

// The reference: the energy as it was computed before, with the separate
// per-row passes for F, Fᵀ and C, the tangent-frame eigenvalues of C and pow.
inline double reference_energy(shell_object& s) {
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

// update_offset_surfaces on the dense geometry: the working surface's
// grid quantities, then its mesh with derivatives and curvature, the
// thickness at the vertices and the offsets.
inline void update_offset_surfaces(shell_object& shell) {
    sh_surface& working = *shell.midplane_surface;
    shell.inner_surface_points.clear();
    shell.outer_surface_points.clear();
    dense_compute_geometry(working);
    working.update_mesh();
    working.mesh->curvature_ready = true;
    working.compute_mesh_geometry();
    spherical_mesh& mesh = *working.mesh;
    mesh.evaluate_scalar_field(shell.thickness_field);
    const std::size_t n = mesh.points.size();
    shell.outer_surface_points.resize(n);
    shell.inner_surface_points.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) {
            const double s = (shell.orientation * mesh.vertex_normals[i][c]) * mesh.vertex_field[i];
            shell.outer_surface_points[i][c] = mesh.points[i][c] - s / 2;
            shell.inner_surface_points[i][c] = mesh.points[i][c] + s / 2;
        }
}

}  // namespace dense_reference

#endif
