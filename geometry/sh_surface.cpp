#include "geometry/sh_surface.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <omp.h>

#include "geometry/grid_synthesis.h"
#include "geometry/spherical_harmonics.h"
#include "geometry/spherical_mesh.h"
#include "geometry/surface_forms.h"

namespace {

constexpr double pi = 3.141592653589793;

}  // namespace

sh_surface::sh_surface(int L_max, int gdim, int mesh_id)
    : name(),
      dirty(true),
      area(0.0),
      volume(0.0),
      reduced_volume(0.0),
      reduced_bending_energy(0.0),
      mean_curvature(0.0),
      total_gaussian_curvature(0.0)
{
    basis = std::make_unique<sh_basis>(L_max, gdim);
    mesh = std::make_unique<spherical_mesh>(L_max, mesh_id);
    name = "untitled";
    dirty = true;
    allocate_grid();
    set_unit_sphere();
    update_mesh();
}

sh_surface::~sh_surface() = default;

void sh_surface::set_unit_sphere()
{
    const Eigen::Index n = static_cast<Eigen::Index>(basis->L_max + 1) * (basis->L_max + 1);
    xc.setZero(n, 1);
    yc.setZero(n, 1);
    zc.setZero(n, 1);
    field_coefficients.resize(0, 0);
    // x = -sin θ sin φ, y = -cos θ, z = sin θ cos φ, centred at the origin.
    // (Degree 0 has no such terms; the callers keep the degree at least 1.)
    if (n >= 4) {
        xc(1) = 1.0 / sh_normalization(1, -1);
        yc(2) = -1.0 / sh_normalization(1, 0);
        zc(3) = -1.0 / sh_normalization(1, 1);
    }
    component_names.clear();
    component_names.push_back("x");
    component_names.push_back("y");
    component_names.push_back("z");
    dirty = true;
}

void sh_surface::allocate_grid()
{
    const Eigen::Index p = static_cast<Eigen::Index>(basis->gdim) * basis->gdim;
    X.resize(p, 3);
    X_theta.resize(p, 3);
    X_phi.resize(p, 3);
    X_thetatheta.resize(p, 3);
    X_phiphi.resize(p, 3);
    X_thetaphi.resize(p, 3);
    normal.resize(p, 3);
    E.resize(p, 1);
    F.resize(p, 1);
    G.resize(p, 1);
    L.resize(p, 1);
    M.resize(p, 1);
    N.resize(p, 1);
    area_element.resize(p, 1);
    X_dot_n.resize(p, 1);
    H.resize(p, 1);
    K.resize(p, 1);
}

void sh_surface::update_mesh()
{
    mesh->evaluate_surface(xc, yc, zc);
}

void sh_surface::compute_mesh_geometry()
{
    mesh->compute_geometry();
}

namespace {

// Shared first step of the three computations.  Returns false (and leaves
// the results as NaN) when the coefficients do not fit the basis, which only a
// caller that resized them by hand can cause; reading past the basis would be
// worse than a visibly wrong shape.
bool prepare_grid_products(sh_surface& s)
{
    const Eigen::Index p = static_cast<Eigen::Index>(s.basis->gdim) * s.basis->gdim;
    if (s.X.rows() != p || s.K.rows() != p) s.allocate_grid();
    const grid_synthesis* g = s.basis->synthesis.get();
    const Eigen::Index b = g ? static_cast<Eigen::Index>(g->L_max + 1) * (g->L_max + 1) : -1;
    if (g && g->gdim == s.basis->gdim && s.xc.rows() == b && s.yc.rows() == b && s.zc.rows() == b)
        return true;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (Eigen::MatrixXd* m : {&s.X, &s.X_theta, &s.X_phi, &s.X_thetatheta, &s.X_phiphi,
                               &s.X_thetaphi, &s.E, &s.F, &s.G, &s.L, &s.M, &s.N, &s.normal,
                               &s.area_element, &s.X_dot_n, &s.H, &s.K})
        m->setConstant(nan);
    s.area = s.volume = s.reduced_volume = s.reduced_bending_energy = s.mean_curvature =
        s.total_gaussian_curvature = nan;
    return false;
}

// Step one: positions and derivatives by the separable synthesis over the
// tensor-product grid, which gives the dense basis products up to the order
// of summation.  Large syntheses (about 2 million multiply-adds and more, as
// at L 36 on 60 nodes) are shared over Eigen's thread count (the OpenMP
// team of two that the program sets up); below that, waking the second
// thread costs more than it saves.
bool synthesis_shared(const sh_basis& b)
{
    const double work = 18.0 * b.gdim * b.gdim * 2.0 * (b.L_max + 1);
    return work >= 2e6 && Eigen::nbThreads() >= 2;
}

void grid_products(sh_surface& s, bool second_derivatives)
{
    const sh_basis& b = *s.basis;
    // Inside a region that already shares the two threads, one is ours.
    const int threads = synthesis_shared(b) && !omp_in_parallel() ? 2 : 1;
    Eigen::MatrixXd* const out[6] = {&s.X, &s.X_theta, &s.X_phi, &s.X_thetatheta, &s.X_phiphi, &s.X_thetaphi};
    b.synthesis->synthesize(s.xc, s.yc, s.zc, second_derivatives, out, threads);
}

}  // namespace

void sh_surface::compute_geometry()
{
    if (!prepare_grid_products(*this)) return;
    grid_products(*this, true);
    first_form_and_normal(*this);
    second_form_and_mean_curvature(*this);
    X_dot_n.array() = rows_dot(X, normal);

    const auto w = basis->weights.array();
    const auto W = area_element.array();
    volume = std::abs((w * X_dot_n.array() * W).sum() / 3.0);
    area = (w * W).sum();
    gaussian_curvature(*this);

    mean_curvature = (H.array() * w * W).sum() / area;
    total_gaussian_curvature = (K.array() * w * W).sum() / 4.0 / pi;
    reduced_bending_energy = ((4.0 * H.array()) * H.array() * w * W).sum() / 16.0 / pi;
    const double a = area / 4.0 / pi;
    reduced_volume = volume / (4.1887902047863905 * std::sqrt(a * a * a));
    dirty = false;
}

void sh_surface::compute_geometry_and_mesh_positions()
{
    // The two read the coefficients alone and write apart.
    if (synthesis_shared(*basis) || Eigen::nbThreads() < 2) {
        compute_geometry();
        mesh->evaluate_positions(xc, yc, zc);
        return;
    }
#pragma omp parallel sections num_threads(2)
    {
#pragma omp section
        compute_geometry();
#pragma omp section
        mesh->evaluate_positions(xc, yc, zc);
    }
}

void sh_surface::compute_mean_curvature()
{
    if (!prepare_grid_products(*this)) return;
    grid_products(*this, true);
    first_form_and_normal(*this);
    second_form_and_mean_curvature(*this);
}

void sh_surface::compute_volume()
{
    if (!prepare_grid_products(*this)) return;
    grid_products(*this, false);
    first_form_and_normal(*this);
    X_dot_n.array() = rows_dot(X, normal);
    volume = std::abs((basis->weights.array() * X_dot_n.array() * area_element.array()).sum() / 3.0);
}
