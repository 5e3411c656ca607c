#ifndef KORVEL_GEOMETRY_SURFACE_FORMS_H
#define KORVEL_GEOMETRY_SURFACE_FORMS_H

// Fundamental forms, unit normal and curvatures from the derivative matrices
// of a surface sampled at P points: one formula for the Gauss grid
// (sh_surface) and the mesh vertices (spherical_mesh), whose members carry
// the same names.  X_theta = -∂X/∂θ and X_thetaphi = -∂²X/∂θ∂φ, so
// X_theta × X_phi points inward and H is -1/R on a sphere.

#include <Eigen/Dense>

#include "geometry/numeric_toolbox.h"

// a·b per row of two P×3 matrices: x and y terms first, then z.
template <typename A, typename B>
auto rows_dot(const A& a, const B& b)
{
    return a.col(0).array() * b.col(0).array() + a.col(1).array() * b.col(1).array() +
           a.col(2).array() * b.col(2).array();
}

// E, F, G, the area element W = sqrt(EG - F²) and normal = (X_theta × X_phi) / W.
template <typename Surface>
void first_form_and_normal(Surface& s)
{
    s.E.array() = rows_dot(s.X_theta, s.X_theta);
    s.F.array() = rows_dot(s.X_theta, s.X_phi);
    s.G.array() = rows_dot(s.X_phi, s.X_phi);
    s.area_element.array() = (s.E.array() * s.G.array() - s.F.array() * s.F.array()).sqrt();
    rows_cross(s.X_theta, s.X_phi, s.normal);
    s.normal.array().colwise() /= s.area_element.col(0).array();
}

// L, M, N and H = -(EN + GL - 2FM) / (2(EG - F²)), the numerator negated whole.
template <typename Surface>
void second_form_and_mean_curvature(Surface& s)
{
    s.L.array() = rows_dot(s.X_thetatheta, s.normal);
    s.M.array() = rows_dot(s.X_thetaphi, s.normal);
    s.N.array() = rows_dot(s.X_phiphi, s.normal);
    const auto E = s.E.array(), F = s.F.array(), G = s.G.array();
    const auto L = s.L.array(), M = s.M.array(), N = s.N.array();
    s.H.array() = -(E * N + G * L - 2.0 * F * M) / (2.0 * (E * G - F * F));
}

// K = (LN - M²) / (EG - F²).
template <typename Surface>
void gaussian_curvature(Surface& s)
{
    s.K.array() = (s.L.array() * s.N.array() - s.M.array() * s.M.array()) /
                  (s.E.array() * s.G.array() - s.F.array() * s.F.array());
}

#endif
