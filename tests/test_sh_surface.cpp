// Grid geometry and surface operations of sh_surface against closed forms
// and metamorphic relations.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "geometry/sh_surface.h"

namespace {

constexpr double pi = 3.141592653589793;
// Degree-1 harmonics are √3 times a direction cosine, so a coefficient of this size gives a unit
// semi-axis.
const double inv_sqrt3 = 1.0 / std::sqrt(3.0);

// Degree 1 is exact for ellipsoids; 4 leaves room for the deformations below.
constexpr int test_lmax = 4;
constexpr int surface_mesh = 2;

// Axis-aligned ellipsoid with semi-axes a (x), b (y), c (z) about centre.
void set_ellipsoid(sh_surface& s, double a, double b, double c, double cx = 0.0,
                   double cy = 0.0, double cz = 0.0)
{
    // Clearing first removes whatever shape the surface had before. Index l² + l + m puts the
    // degree-1 terms at 1, 2, 3, so x = -a sin θ sin φ, y = -b cos θ and z = c sin θ cos φ; these
    // signs make the computed normal point inward. Index 0 is the constant term Y_00 = 1, so it is
    // the centre itself. At least four rows are needed.
    s.xc.setZero();
    s.yc.setZero();
    s.zc.setZero();
    s.xc(1) = a * inv_sqrt3;
    s.yc(2) = -b * inv_sqrt3;
    s.zc(3) = -c * inv_sqrt3;
    s.xc(0) = cx;
    s.yc(0) = cy;
    s.zc(0) = cz;
    // Writing coefficients directly leaves the grid members describing the old shape; the caller
    // has to run compute_geometry before reading them.
    s.dirty = true;
}

// Legendre's formula for the area of an ellipsoid with a > b > c.
double ellipsoid_area(double a, double b, double c)
{
    std::vector<double> axes = {a, b, c};
    // The formula needs the longest axis first and the shortest last. Semi-axes 1, 1.5, 2.5 become
    // 2.5, 1.5, 1, giving cos φ = 0.4 and k² = 7.8125/11.8125, about 0.661. For a sphere both k
    // and the division by sin φ are 0/0, so spheres must not come here.
    std::sort(axes.begin(), axes.end(), std::greater<double>());
    a = axes[0];
    b = axes[1];
    c = axes[2];
    const double phi = std::acos(c / a);
    const double k = std::sqrt(a * a * (b * b - c * c) / (b * b * (a * a - c * c)));
    const double s = std::sin(phi);
    return 2.0 * pi * c * c +
           2.0 * pi * a * b / s * (std::ellint_2(k, phi) * s * s + std::ellint_1(k, phi) * (1.0 - s * s));
}

// Spheroid with equatorial radius a and polar semi-axis c.
double spheroid_area(double a, double c)
{
    // Elongated and flattened shapes need different real forms, asin and atanh. Equal axes would
    // give e = 0 and a division by zero, so the caller handles spheres itself. For a = 1, c = 2: e
    // = 0.866 and the area is 2π(1 + 2.418), about 21.48.
    if (c > a) {
        const double e = std::sqrt(1.0 - a * a / (c * c));
        return 2.0 * pi * a * a * (1.0 + c / (a * e) * std::asin(e));
    }
    const double e = std::sqrt(1.0 - c * c / (a * a));
    return 2.0 * pi * a * a * (1.0 + (1.0 - e * e) / e * std::atanh(e));
}

// ∫ (k1 + k2)/2 dA of that spheroid (positive; the surface's H is negative).
double spheroid_total_mean_curvature(double a, double c)
{
    // As with the area, each branch divides by a length that vanishes for a sphere. Both tend to
    // 4πa there, the radius-a sphere's integral of 1/a over its area.
    if (c > a) {
        const double beta = std::sqrt(c * c - a * a);
        return pi * (2.0 * c + a * a / beta * std::log((c + beta) / (c - beta)));
    }
    const double gamma = std::sqrt(a * a - c * c);
    return pi * (2.0 * c + 2.0 * a * a / gamma * std::atan(gamma / c));
}

// mean_curvature is an average over the area, so multiplying by the area gives back the integral,
// sign included.
double total_mean_curvature(const sh_surface& s)
{
    return s.mean_curvature * s.area;
}

// ---- closed forms -----------------------------------------------------------

struct shape_case {
    const char* label;
    double a, b, c;  // semi-axes along x, y, z
};

// The parameter is gdim, the number of grid nodes per angle.
class closed_forms : public ::testing::TestWithParam<int> {};

// One surface is reused for the whole list, so each compute_geometry call must fully overwrite the
// results of the shape before it. Integrals are checked against closed forms first, then curvature
// and normal at each grid point; the point-wise part involves no quadrature, so its bounds are the
// same for both grids.
TEST_P(closed_forms, shapes_against_closed_forms)
{
    const int gdim = GetParam();
    // Spheres integrate to rounding.  On other shapes the product Gauss rule
    // (Gauss-Legendre in φ as well) has a known error that grows from the
    // volume over the area to the curvature integrals and falls quickly with
    // the grid; these bounds sit a few times above it.
    const bool fine = gdim >= 60;
    const double tight = fine ? 1e-10 : 1e-9;
    sh_surface s(test_lmax, gdim, surface_mesh);

    const shape_case cases[] = {
        {"unit sphere", 1, 1, 1},       {"sphere R 0.25", 0.25, 0.25, 0.25},
        {"sphere R 3", 3, 3, 3},        {"sphere R 100", 100, 100, 100},
        {"ellipsoid 3 2 1", 3, 2, 1},   {"ellipsoid 1 1.5 2.5", 1, 1.5, 2.5},
        {"ellipsoid 2 0.8 1.3", 2, 0.8, 1.3},
        {"prolate along z", 1, 1, 2},   {"prolate along x", 1.7, 1, 1},
        {"oblate along y", 2, 1, 2},    {"oblate along z", 1.5, 1.5, 0.6},
    };
    for (const shape_case& sc : cases) {
        SCOPED_TRACE(std::string(sc.label) + " at gdim " + std::to_string(gdim));
        set_ellipsoid(s, sc.a, sc.b, sc.c);
        s.compute_geometry();
        EXPECT_FALSE(s.dirty);
        const double a = sc.a, b = sc.b, c = sc.c;
        const bool sphere = a == b && b == c;
        // Spheres get the rounding bound on either grid; other shapes get a bound set by the grid.
        // An ellipsoid's area must agree to 1e-8 at 60 nodes but only to 1e-5 at 30.
        const double tol_area = sphere ? tight : fine ? 1e-8 : 1e-5;
        const double tol_curvature = sphere ? tight : fine ? 2e-6 : 3e-3;
        const double volume = 4.0 * pi * a * b * c / 3.0;
        EXPECT_NEAR(s.volume / volume, 1.0, tight);
        // The value is divided by 4π: by Gauss–Bonnet the integral of K over a closed surface
        // without handles is 4π whatever its shape, so the target is 1 for all cases.
        EXPECT_NEAR(s.total_gaussian_curvature, 1.0, tol_curvature);
        // The two equal semi-axes form the equator and the odd one is the polar axis. For 2, 1, 2
        // the pair is a and c, which leads to spheroid_area(2, 1). Three distinct axes fall
        // through to the general formula.
        const double area = sphere ? 4.0 * pi * a * a
                            : (a == b)  ? spheroid_area(a, c)
                            : (a == c)  ? spheroid_area(a, b)
                            : (b == c)  ? spheroid_area(b, a)
                                        : ellipsoid_area(a, b, c);
        EXPECT_NEAR(s.area / area, 1.0, tol_area);
        // Reduced volume compares the volume with that of a sphere of the same area. Its radius is
        // √(area/4π), so its volume is 4π/3 times the 3/2 power. That power also enlarges a
        // relative area error by 1.5, hence twice the area tolerance below.
        const double sphere_volume_of_area = 4.0 * pi / 3.0 * std::pow(area / (4.0 * pi), 1.5);
        EXPECT_NEAR(s.reduced_volume, volume / sphere_volume_of_area, 2.0 * tol_area);
        if (sphere) {
            EXPECT_NEAR(s.reduced_volume, 1.0, tight);
            EXPECT_NEAR(s.reduced_bending_energy, 1.0, tight);
            EXPECT_NEAR(s.mean_curvature * a, -1.0, tight);
        } else if (a == b || a == c || b == c) {
            // Picks the equatorial and polar axes by the same pairing as the area: for 1.7, 1, 1
            // the equator is b = 1 and the polar axis a = 1.7. The result is negated in the
            // comparison because the surface's H is negative on convex shapes.
            const double eq = (a == b || a == c) ? a : b;
            const double polar = (a == b) ? c : (a == c) ? b : a;
            EXPECT_NEAR(-total_mean_curvature(s) / spheroid_total_mean_curvature(eq, polar), 1.0,
                        tol_curvature);
        }

        // Point-wise: ellipsoid curvatures from the implicit form.
        double worst_h = 0.0, worst_k = 0.0, worst_n = 0.0;
        for (Eigen::Index g = 0; g < s.X.rows(); ++g) {
            const double x = s.X(g, 0), y = s.X(g, 1), z = s.X(g, 2);
            // (hx, hy, hz) is half the gradient of x²/a² + y²/b² + z²/c², and h2 is its squared
            // length. On a sphere of radius R, h2 = 1/R² and abc2 = R⁶, so the formulas below
            // reduce to K = 1/R² and H = -1/R.
            const double hx = x / (a * a), hy = y / (b * b), hz = z / (c * c);
            const double h2 = hx * hx + hy * hy + hz * hz;
            const double abc2 = a * a * b * b * c * c;
            const double K = 1.0 / (abc2 * h2 * h2);
            const double H = (x * x + y * y + z * z - a * a - b * b - c * c) /
                             (2.0 * abc2 * std::pow(h2, 1.5));
            // Relative errors are used so that one bound serves both R = 0.25, where K is 16, and
            // R = 100, where K is 1e-4. Neither K nor H vanishes on an ellipsoid, so the division
            // is well defined.
            worst_k = std::max(worst_k, std::abs(s.K(g) / K - 1.0));
            worst_h = std::max(worst_h, std::abs(s.H(g) / H - 1.0));
            // Inward unit normal: -grad / |grad|.
            const double len = std::sqrt(h2);
            // The expected component is -hx/len, so adding hx/len gives the difference.
            worst_n = std::max({worst_n, std::abs(s.normal(g, 0) + hx / len),
                                std::abs(s.normal(g, 1) + hy / len),
                                std::abs(s.normal(g, 2) + hz / len)});
        }
        EXPECT_LT(worst_k, 1e-9);
        EXPECT_LT(worst_h, 1e-9);
        EXPECT_LT(worst_n, 1e-9);
    }
}

// 60 nodes select the fine bounds in the test and 30 the coarse ones.
INSTANTIATE_TEST_SUITE_P(grids, closed_forms, ::testing::Values(60, 30));

// Before compute_geometry the grid members already have their final size but dirty is set, so
// their contents do not yet describe the shape. Afterwards the values are compared with the unit
// sphere at each point.
TEST(sh_surface_sphere, new_surface_is_unit_sphere_at_every_grid_point)
{
    sh_surface s(test_lmax, 30, surface_mesh);
    EXPECT_EQ(s.name, "untitled");
    EXPECT_TRUE(s.dirty);
    const Eigen::Index p = 30 * 30;
    for (const Eigen::MatrixXd* m : {&s.X, &s.X_theta, &s.X_phi, &s.X_thetatheta, &s.X_phiphi,
                                     &s.X_thetaphi, &s.normal}) {
        EXPECT_EQ(m->rows(), p);
        EXPECT_EQ(m->cols(), 3);
    }
    for (const Eigen::MatrixXd* m :
         {&s.E, &s.F, &s.G, &s.L, &s.M, &s.N, &s.area_element, &s.X_dot_n, &s.H, &s.K}) {
        EXPECT_EQ(m->rows(), p);
        EXPECT_EQ(m->cols(), 1);
    }
    ASSERT_EQ(s.component_names, (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(s.field_coefficients.size(), 0);
    EXPECT_EQ(s.xc.rows(), (test_lmax + 1) * (test_lmax + 1));
    EXPECT_DOUBLE_EQ(s.xc(1), inv_sqrt3);
    EXPECT_DOUBLE_EQ(s.yc(2), -inv_sqrt3);
    EXPECT_DOUBLE_EQ(s.zc(3), -inv_sqrt3);
    // The absolute values sum to exactly the three entries checked above, so the other
    // coefficients must be zero.
    EXPECT_EQ(s.xc.cwiseAbs().sum() + s.yc.cwiseAbs().sum() + s.zc.cwiseAbs().sum(),
              3.0 * inv_sqrt3);

    s.compute_geometry();
    EXPECT_NEAR(s.area, 4.0 * pi, 1e-10);
    EXPECT_NEAR(s.volume, 4.0 * pi / 3.0, 1e-10);
    EXPECT_NEAR(s.mean_curvature, -1.0, 1e-10);
    const Eigen::MatrixXd& theta = s.basis->theta_grid;
    const Eigen::MatrixXd& phi = s.basis->phi_grid;
    for (Eigen::Index g = 0; g < p; ++g) {
        // A single index into these square grids runs down the columns, which is the same point
        // order as the rows of X.
        const double t = theta(g), f = phi(g), st = std::sin(t);
        ASSERT_NEAR(s.X(g, 0), -st * std::sin(f), 1e-13);
        ASSERT_NEAR(s.X(g, 1), -std::cos(t), 1e-13);
        ASSERT_NEAR(s.X(g, 2), st * std::cos(f), 1e-13);
        for (int c = 0; c < 3; ++c) ASSERT_NEAR(s.normal(g, c), -s.X(g, c), 1e-12);
        ASSERT_NEAR(s.X_dot_n(g), -1.0, 1e-12);
        ASSERT_NEAR(s.E(g), 1.0, 1e-12);
        ASSERT_NEAR(s.F(g), 0.0, 1e-12);
        ASSERT_NEAR(s.G(g), st * st, 1e-12);
        // The area element contains the sin θ of the sphere, so integrals multiply it by the basis
        // weights without another sine.
        ASSERT_NEAR(s.area_element(g), st, 1e-12);
        // L and N are positive here while H is -1. H therefore has the opposite sign to (EN - 2FM
        // + GL) / (2(EG - F²)), which would give (sin²θ + sin²θ) / (2 sin²θ) = +1.
        ASSERT_NEAR(s.L(g), 1.0, 1e-12);
        ASSERT_NEAR(s.M(g), 0.0, 1e-12);
        ASSERT_NEAR(s.N(g), st * st, 1e-12);
        // The curvatures divide by sin²θ, which is tiny near the poles and magnifies rounding, so
        // their bound is looser than for the quantities they are made from.
        ASSERT_NEAR(s.H(g), -1.0, 1e-10);
        ASSERT_NEAR(s.K(g), 1.0, 1e-10);
    }
}

// ---- metamorphic relations ------------------------------------------------------

// A smooth, clearly non-spherical shape of degree test_lmax.
void set_lumpy_shape(sh_surface& s)
{
    // The off-centre start matters: rotation and scaling tests can then tell an operation about
    // the centre from one about the origin.
    set_ellipsoid(s, 1.2, 0.9, 1.0, 0.3, -0.2, 0.5);
    const double bumps[][3] = {{0.05, -0.03, 0.02}, {0.04, 0.02, -0.05}, {-0.03, 0.06, 0.01},
                               {0.02, -0.02, 0.04}, {0.03, 0.01, -0.02}};
    for (int i = 0; i < 5; ++i) {
        // The indices run over 4 to 14, the terms of degrees 2 and 3; the three single entries
        // after the loop, 17, 20 and 23, belong to degree 4. The surface therefore needs at least
        // 25 coefficients per coordinate.
        s.xc(4 + 2 * i) += bumps[i][0];
        s.yc(5 + 2 * i) += bumps[i][1];
        s.zc(6 + 2 * i) += bumps[i][2];
    }
    s.xc(17) += 0.02;
    s.yc(20) -= 0.015;
    s.zc(23) += 0.01;
}

// The integrals and ratios to compare before and after an operation. summary_of fills the fields
// by position, so a change of order here must be repeated there.
struct geometry_summary {
    double area, volume, total_mean, T, rbe, rv;
};

geometry_summary summary_of(const sh_surface& s)
{
    return {s.area, s.volume, total_mean_curvature(s), s.total_gaussian_curvature,
            s.reduced_bending_energy, s.reduced_volume};
}

TEST(sh_surface_metamorphic, rotation_keeps_integrals_and_turns_points_about_centre)
{
    sh_surface s(test_lmax, 30, surface_mesh);
    set_lumpy_shape(s);
    s.compute_geometry();
    const geometry_summary before = summary_of(s);
    const Eigen::MatrixXd X_before = s.X;
    const Eigen::MatrixXd H_before = s.H, K_before = s.K, W_before = s.area_element;
    const Eigen::RowVector3d centre(s.xc(0), s.yc(0), s.zc(0));

    const double a0 = 0.7, a1 = -1.1, a2 = 2.3;
    // Rotation works on the coefficients, and a grid point keeps its parameters while it moves.
    // That is why H, K and the area element can be compared index by index below, without
    // searching for the matching point.
    s.rotate(a0, a1, a2);
    EXPECT_DOUBLE_EQ(s.xc(0), centre(0));
    EXPECT_DOUBLE_EQ(s.yc(0), centre(1));
    EXPECT_DOUBLE_EQ(s.zc(0), centre(2));
    s.compute_geometry();
    const geometry_summary after = summary_of(s);
    EXPECT_NEAR(after.area, before.area, 1e-12 * before.area);
    EXPECT_NEAR(after.volume, before.volume, 1e-12 * before.volume);
    EXPECT_NEAR(after.total_mean, before.total_mean, 1e-11 * std::abs(before.total_mean));
    EXPECT_NEAR(after.T, before.T, 1e-11);
    EXPECT_NEAR(after.rbe, before.rbe, 1e-11);
    EXPECT_LT((s.H - H_before).cwiseAbs().maxCoeff(), 1e-10);
    EXPECT_LT((s.K - K_before).cwiseAbs().maxCoeff(), 1e-10);
    EXPECT_LT((s.area_element - W_before).cwiseAbs().maxCoeff(), 1e-12);

    // Each point x (a row, relative to the centre) becomes x·R with
    // R = Ry(a0)·Rz(a1)·Ry(a2) of counter-clockwise axis rotations.
    auto Ry = [](double t) {
        Eigen::Matrix3d r;
        r << std::cos(t), 0, std::sin(t), 0, 1, 0, -std::sin(t), 0, std::cos(t);
        return r;
    };
    Eigen::Matrix3d Rz;
    Rz << std::cos(a1), -std::sin(a1), 0, std::sin(a1), std::cos(a1), 0, 0, 0, 1;
    const Eigen::Matrix3d R = Ry(a0) * Rz * Ry(a2);
    // Points are rows, so the rotation multiplies from the right. The centre is taken off first
    // and put back afterwards, since the shape turns in place.
    const Eigen::MatrixXd expected =
        ((X_before.rowwise() - centre) * R).rowwise() + centre;
    EXPECT_LT((s.X - expected).cwiseAbs().maxCoeff(), 1e-12);
}

TEST(sh_surface_metamorphic, translation_moves_points_only)
{
    sh_surface s(test_lmax, 30, surface_mesh);
    set_lumpy_shape(s);
    s.compute_geometry();
    const geometry_summary before = summary_of(s);
    const Eigen::MatrixXd X_before = s.X, H_before = s.H, K_before = s.K;
    const Eigen::MatrixXd Xn_before = s.X_dot_n;

    // The constant terms are the position, so changing them moves the shape by (5, -2, 0.5) and
    // leaves its derivatives untouched.
    s.xc(0) += 5.0;
    s.yc(0) -= 2.0;
    s.zc(0) += 0.5;
    s.compute_geometry();
    EXPECT_NEAR(s.area, before.area, 1e-12 * before.area);
    EXPECT_NEAR(s.volume, before.volume, 1e-10 * before.volume);
    EXPECT_LT((s.H - H_before).cwiseAbs().maxCoeff(), 1e-12);
    EXPECT_LT((s.K - K_before).cwiseAbs().maxCoeff(), 1e-12);
    const Eigen::RowVector3d shift(5.0, -2.0, 0.5);
    EXPECT_LT(((s.X.rowwise() - shift) - X_before).cwiseAbs().maxCoeff(), 1e-12);
    // X_dot_n is measured from the origin, so it must change when the shape moves. The volume must
    // not, even though its pass also updates X_dot_n; its tolerance is looser than that of the
    // area.
    EXPECT_GT((s.X_dot_n - Xn_before).cwiseAbs().maxCoeff(), 0.1);

    s.center_at_origin();
    // Exact zeros: the constant terms are cleared, not reduced by an estimated centre.
    EXPECT_EQ(s.xc(0), 0.0);
    EXPECT_EQ(s.yc(0), 0.0);
    EXPECT_EQ(s.zc(0), 0.0);
}

TEST(sh_surface_metamorphic, scaling_about_the_centre)
{
    sh_surface s(test_lmax, 30, surface_mesh);
    set_lumpy_shape(s);
    s.compute_geometry();
    const geometry_summary before = summary_of(s);
    const Eigen::MatrixXd H_before = s.H, K_before = s.K;
    const double centre[3] = {s.xc(0), s.yc(0), s.zc(0)};

    // With f = 2.5 the area grows by 6.25 and the volume by 15.625. Curvature falls by 1/f while
    // area grows by f², so the total mean curvature grows by f. The remaining three quantities
    // have no dimension and stay the same.
    const double f = 2.5;
    s.scale(f);
    EXPECT_EQ(s.xc(0), centre[0]);
    EXPECT_EQ(s.yc(0), centre[1]);
    EXPECT_EQ(s.zc(0), centre[2]);
    s.compute_geometry();
    EXPECT_NEAR(s.area / before.area, f * f, 1e-12);
    EXPECT_NEAR(s.volume / before.volume, f * f * f, 1e-12);
    EXPECT_NEAR(total_mean_curvature(s) / before.total_mean, f, 1e-12);
    EXPECT_NEAR(s.total_gaussian_curvature, before.T, 1e-12);
    EXPECT_NEAR(s.reduced_bending_energy, before.rbe, 1e-12);
    EXPECT_NEAR(s.reduced_volume, before.rv, 1e-12);
    // Multiplying H by f and K by f² undoes the scaling, so the old values must return at each
    // point.
    EXPECT_LT((s.H * f - H_before).cwiseAbs().maxCoeff(), 1e-10);
    EXPECT_LT((s.K * f * f - K_before).cwiseAbs().maxCoeff(), 1e-10);
}

TEST(sh_surface_metamorphic, mirror_image_turns_the_normal_outward)
{
    sh_surface s(test_lmax, 30, surface_mesh);
    set_lumpy_shape(s);
    s.compute_geometry();
    const sh_surface& r = s;
    const Eigen::MatrixXd Xn = r.X_dot_n, L = r.L, M = r.M, N = r.N, H = r.H, K = r.K;
    const double area = s.area, volume = s.volume;

    // Flipping one coordinate turns the parametrisation from one handedness to the other, and the
    // normal now points outward. Quantities linear in the normal (X_dot_n, L, M, N, H) change
    // sign; K is quadratic in it and does not.
    s.yc = -s.yc;
    s.compute_geometry();
    EXPECT_LT((s.X_dot_n + Xn).cwiseAbs().maxCoeff(), 1e-12);
    EXPECT_LT((s.L + L).cwiseAbs().maxCoeff(), 1e-12);
    EXPECT_LT((s.M + M).cwiseAbs().maxCoeff(), 1e-12);
    EXPECT_LT((s.N + N).cwiseAbs().maxCoeff(), 1e-12);
    EXPECT_LT((s.H + H).cwiseAbs().maxCoeff(), 1e-10);
    EXPECT_LT((s.K - K).cwiseAbs().maxCoeff(), 1e-10);
    EXPECT_NEAR(s.area, area, 1e-12 * area);
    EXPECT_NEAR(s.volume, volume, 1e-12 * volume);
    // X_dot_n has changed sign everywhere, yet the volume stays positive, so it does not depend on
    // which way the normal points.
    EXPECT_GT(s.volume, 0.0);
}

TEST(sh_surface_metamorphic, mirror_symmetrize_gives_a_mirror_symmetric_shape_and_is_idempotent)
{
    const int gdim = 30;
    sh_surface s(test_lmax, gdim, surface_mesh);
    set_lumpy_shape(s);
    // Setting dirty makes the next check meaningful: mirror_symmetrize has to recompute the
    // geometry itself, and the comparison of X and H below relies on it.
    s.dirty = true;
    s.mirror_symmetrize();
    EXPECT_FALSE(s.dirty);
    const Eigen::MatrixXd xc1 = s.xc, yc1 = s.yc, zc1 = s.zc;
    // The φ nodes are symmetric about π, so column j mirrors column gdim-1-j:
    // the point at -φ is the image of the point at φ in the plane x = 0.
    for (int j = 0; j < gdim; ++j)
        for (int i = 0; i < gdim; ++i) {
            // With 30 nodes, column 0 is paired with column 29, so point 0 is compared with point
            // 870. Points with j in the upper half repeat the same pairs the other way round.
            const Eigen::Index g = i + gdim * j, h = i + gdim * (gdim - 1 - j);
            ASSERT_NEAR(s.X(g, 0), -s.X(h, 0), 1e-12);
            ASSERT_NEAR(s.X(g, 1), s.X(h, 1), 1e-12);
            ASSERT_NEAR(s.X(g, 2), s.X(h, 2), 1e-12);
            ASSERT_NEAR(s.H(g), s.H(h), 1e-9);
        }
    const double area = s.area;
    // The second call must change nothing at all, so coefficients and area are compared exactly
    // rather than within a tolerance.
    s.mirror_symmetrize();
    EXPECT_EQ(s.xc, xc1);
    EXPECT_EQ(s.yc, yc1);
    EXPECT_EQ(s.zc, zc1);
    EXPECT_EQ(s.area, area);

    // The unit sphere is already symmetric.
    s.set_unit_sphere();
    // The sphere's x has its term at m = -1, y at m = 0 and z at m = 1. These are terms the
    // symmetry keeps, so the coefficients must come back unchanged.
    const Eigen::MatrixXd ux = s.xc, uy = s.yc, uz = s.zc;
    s.mirror_symmetrize();
    EXPECT_EQ(s.xc, ux);
    EXPECT_EQ(s.yc, uy);
    EXPECT_EQ(s.zc, uz);
    EXPECT_NEAR(s.area, 4.0 * pi, 1e-10);
}

// A shape symmetric in x = 0 needs x odd and y, z even in φ. That keeps the m < 0 terms of x and
// the m ≥ 0 terms of y and z, and the masks are true exactly there.
TEST(sh_surface_metamorphic, mirror_masks_mark_the_free_coefficients)
{
    sh_surface s(1, 20, surface_mesh);
    s.xc << 1, 2, 3, 4;
    s.yc << 5, 6, 7, 8;
    s.zc << 9, 10, 11, 12;
    // The masks arrive with lengths 7, 0 and 1 and stray contents; the call must resize them to
    // one entry per coefficient and overwrite what was there.
    std::vector<bool> mx(7, false), my, mz(1, true);
    s.mirror_symmetrize_masks(mx, my, mz);
    EXPECT_EQ(mx, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(my, (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(mz, (std::vector<bool>{true, false, true, true}));
    // At degree 1 the indices 0 to 3 have m = 0, -1, 0, 1. So x keeps just index 1, while y and z
    // lose just index 1; kept entries retain their values.
    EXPECT_EQ(s.xc, (Eigen::MatrixXd(4, 1) << 0, 2, 0, 0).finished());
    EXPECT_EQ(s.yc, (Eigen::MatrixXd(4, 1) << 5, 0, 7, 8).finished());
    EXPECT_EQ(s.zc, (Eigen::MatrixXd(4, 1) << 9, 0, 11, 12).finished());
    EXPECT_FALSE(s.dirty);

    // At degree 3 the masks follow m >= 0 / m < 0 of every index.
    sh_surface t(3, 20, surface_mesh);
    t.mirror_symmetrize_masks(mx, my, mz);
    ASSERT_EQ(mx.size(), 16u);
    for (int l = 0; l <= 3; ++l)
        for (int m = -l; m <= l; ++m) {
            // Position of (l, m) in a coefficient column: degree l starts at l², so (2, -1) is at
            // 4 + 2 - 1 = 5.
            const int k = l * l + l + m;
            EXPECT_EQ(mx[k], m < 0) << k;
            EXPECT_EQ(my[k], m >= 0) << k;
            EXPECT_EQ(mz[k], m >= 0) << k;
        }
}

// ---- partial computations ------------------------------------------------------

using grid_member = Eigen::MatrixXd sh_surface::*;
using summary_member = double sh_surface::*;
// Lets the partial-pass check walk over the summary values by pointer to member. Its loops count
// to 6, the length of this list, so an added entry needs a change there too.
const summary_member all_summaries[] = {
    &sh_surface::area,           &sh_surface::volume,
    &sh_surface::reduced_volume, &sh_surface::reduced_bending_energy,
    &sh_surface::mean_curvature, &sh_surface::total_gaussian_curvature};

// Runs partial on the lumpy shape after a full pass on the unit sphere and
// checks it: computed members equal a full pass on the lumpy shape, the
// others (grid and summary) keep the unit sphere's values, and dirty stays.
void check_partial_pass(void (sh_surface::*partial)(), const std::vector<grid_member>& computed,
                        const std::vector<grid_member>& kept, bool volume_computed)
{
    sh_surface full(test_lmax, 30, surface_mesh), part(test_lmax, 30, surface_mesh);
    // The full pass on the unit sphere gives each member a known old value. Without it, a member
    // the partial pass leaves alone could not be told from one it failed to compute.
    part.compute_geometry();
    std::vector<Eigen::MatrixXd> old_grid;
    for (grid_member m : kept) old_grid.push_back(part.*m);
    std::vector<double> old_summary;
    for (summary_member m : all_summaries) old_summary.push_back(part.*m);

    set_lumpy_shape(full);
    set_lumpy_shape(part);
    full.compute_geometry();
    // Runs the pass with dirty set and then cleared, so neither setting nor clearing the flag can
    // go unnoticed.
    for (bool dirty : {true, false}) {
        part.dirty = dirty;
        (part.*partial)();
        EXPECT_EQ(part.dirty, dirty);
    }
    // Exact comparison: a partial pass must do the same arithmetic as the full one, not merely
    // come close.
    for (grid_member m : computed) EXPECT_EQ(part.*m, full.*m);
    for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(part.*kept[i], old_grid[i]) << i;
    for (std::size_t i = 0; i < 6; ++i) {
        if (volume_computed && all_summaries[i] == &sh_surface::volume) {
            EXPECT_EQ(part.volume, full.volume);
            // Makes sure the two shapes really differ in volume; otherwise a pass that did nothing
            // would also look right.
            EXPECT_NE(part.volume, old_summary[i]);
        } else {
            EXPECT_EQ(part.*all_summaries[i], old_summary[i]) << i;
        }
    }
}

// This pass fills what H needs and stops there. K, X_dot_n and the summary values, including the
// averaged mean_curvature, still describe the earlier shape until a full pass runs.
TEST(sh_surface_partial, mean_curvature_pass_matches_full_pass_and_leaves_the_rest)
{
    check_partial_pass(&sh_surface::compute_mean_curvature,
                       {&sh_surface::X, &sh_surface::X_theta, &sh_surface::X_phi,
                        &sh_surface::X_thetatheta, &sh_surface::X_phiphi,
                        &sh_surface::X_thetaphi, &sh_surface::E, &sh_surface::F, &sh_surface::G,
                        &sh_surface::L, &sh_surface::M, &sh_surface::N, &sh_surface::normal,
                        &sh_surface::area_element, &sh_surface::H},
                       {&sh_surface::X_dot_n, &sh_surface::K}, false);
}

// The volume needs positions and first derivatives but no second ones. After this pass the members
// are mixed: X and the normal are new, while L, M, N, H and K belong to the old shape, so
// curvature must not be read before a full pass.
TEST(sh_surface_partial, volume_pass_matches_full_volume_and_leaves_curvature_of_old_shape)
{
    check_partial_pass(&sh_surface::compute_volume,
                       {&sh_surface::X, &sh_surface::X_theta, &sh_surface::X_phi, &sh_surface::E,
                        &sh_surface::F, &sh_surface::G, &sh_surface::normal,
                        &sh_surface::area_element, &sh_surface::X_dot_n},
                       {&sh_surface::X_thetatheta, &sh_surface::X_phiphi,
                        &sh_surface::X_thetaphi, &sh_surface::L, &sh_surface::M, &sh_surface::N,
                        &sh_surface::H, &sh_surface::K},
                       true);
}

// ---- degree, grid, mesh and coefficient changes ---------------------------------------

TEST(sh_surface_operations, set_lmax_to_the_current_degree_changes_nothing)
{
    sh_surface s(3, 20, surface_mesh);
    // The addresses are kept to show that the basis and mesh objects are not replaced, which equal
    // contents alone would not prove.
    const sh_basis* basis = s.basis.get();
    const spherical_mesh* mesh = s.mesh.get();
    EXPECT_TRUE(s.set_lmax(3));
    EXPECT_EQ(s.basis.get(), basis);
    EXPECT_EQ(s.mesh.get(), mesh);
    EXPECT_TRUE(s.dirty);  // nothing was recomputed
}

TEST(sh_surface_operations, raising_then_lowering_the_degree_restores_everything)
{
    sh_surface s(2, 20, surface_mesh);
    set_ellipsoid(s, 1.0, 2.0, 1.5, 0.1, 0.2, 0.3);
    s.xc(5) = 0.01;
    s.zc(8) = -0.02;
    // Degree 2 has 9 coefficients per column, so the fields need 9 rows; random values make a
    // misplaced row visible.
    s.field_coefficients = Eigen::MatrixXd::Random(9, 2);
    s.component_names = {"x", "y", "z", "a", "b"};
    const Eigen::MatrixXd xc = s.xc, yc = s.yc, zc = s.zc, fc = s.field_coefficients;

    // Places the vertices first, so that the zero positions found after set_lmax prove that the
    // mesh was replaced.
    s.update_mesh();
    ASSERT_TRUE(s.set_lmax(4));
    EXPECT_EQ(s.basis->L_max, 4);
    EXPECT_EQ(s.mesh->L_max, 4);
    EXPECT_EQ(s.mesh->mesh_id, surface_mesh);
    EXPECT_TRUE(s.mesh->X.isZero(0));  // the new mesh waits for update_mesh
    EXPECT_FALSE(s.dirty);
    ASSERT_EQ(s.xc.rows(), 25);
    ASSERT_EQ(s.field_coefficients.rows(), 25);
    ASSERT_EQ(s.field_coefficients.cols(), 2);
    // Coefficients are ordered by degree, so those of degree 2 are the first 9 of the 25 at degree
    // 4. Raising the degree appends zeros and lowering it cuts rows off the end; no entry moves.
    EXPECT_EQ(s.xc.topRows(9), xc);
    EXPECT_TRUE(s.xc.bottomRows(16).isZero(0));
    EXPECT_TRUE(s.field_coefficients.bottomRows(16).isZero(0));
    // The shape has not changed, so its volume is still 4π/3 · 3 = 4π, now computed on the new
    // basis without a separate call.
    EXPECT_NEAR(s.volume, 4.0 * pi * 1.0 * 2.0 * 1.5 / 3.0, 1e-9);

    ASSERT_TRUE(s.set_lmax(2));
    EXPECT_EQ(s.xc, xc);
    EXPECT_EQ(s.yc, yc);
    EXPECT_EQ(s.zc, zc);
    EXPECT_EQ(s.field_coefficients, fc);

    // Lowering then raising loses what lay above the lower degree.
    ASSERT_TRUE(s.set_lmax(1));
    ASSERT_TRUE(s.set_lmax(2));
    // Going down to degree 1 keeps 4 rows; coming back to 9 fills the last 5 with zeros, so the
    // entries set at 5 and 8 are gone.
    EXPECT_EQ(s.xc.topRows(4), xc.topRows(4));
    EXPECT_TRUE(s.xc.bottomRows(5).isZero(0));
    EXPECT_TRUE(s.zc.bottomRows(5).isZero(0));
    EXPECT_EQ(s.field_coefficients.topRows(4), fc.topRows(4));
    EXPECT_TRUE(s.field_coefficients.bottomRows(5).isZero(0));
}

TEST(sh_surface_operations, set_lmax_copies_lent_field_rows_by_their_own_count)
{
    // The field matrix may have a different number of rows than xc, so the copy has to be limited
    // by its own row count as well as by the new one. With 4 rows and a new degree of 3, 4 rows
    // are copied and 12 are zero; with 49 rows and degree 2, the first 9 remain. Using the length
    // of xc would read past the end in the first case.
    sh_surface s(2, 20, surface_mesh);
    // Columns lent from a surface of lower degree: fewer rows than xc.
    s.field_coefficients = Eigen::MatrixXd::Constant(4, 1, 7.0);
    ASSERT_TRUE(s.set_lmax(3));
    ASSERT_EQ(s.field_coefficients.rows(), 16);
    EXPECT_TRUE(s.field_coefficients.topRows(4).isConstant(7.0));
    EXPECT_TRUE(s.field_coefficients.bottomRows(12).isZero(0));
    // And more rows than xc.
    s.field_coefficients = Eigen::MatrixXd::Constant(49, 1, 3.0);
    ASSERT_TRUE(s.set_lmax(2));
    ASSERT_EQ(s.field_coefficients.rows(), 9);
    EXPECT_TRUE(s.field_coefficients.isConstant(3.0));
    // Without fields the matrix stays 0×0.
    s.field_coefficients.resize(0, 0);
    ASSERT_TRUE(s.set_lmax(3));
    EXPECT_EQ(s.field_coefficients.rows(), 0);
    EXPECT_EQ(s.field_coefficients.cols(), 0);
}

// A refusal returns false before anything is replaced: the basis is the same object, and
// coefficients, degree and grid are as before.
TEST(sh_surface_operations, degree_and_grid_below_one_are_refused)
{
    sh_surface s(2, 20, surface_mesh);
    const sh_basis* basis = s.basis.get();
    const Eigen::MatrixXd xc = s.xc;
    EXPECT_FALSE(s.set_lmax(0));
    EXPECT_FALSE(s.set_lmax(-3));
    EXPECT_FALSE(s.set_gdim(0));
    EXPECT_EQ(s.basis.get(), basis);
    EXPECT_EQ(s.xc, xc);
    EXPECT_EQ(s.basis->L_max, 2);
    EXPECT_EQ(s.basis->gdim, 20);
}

// Coefficients and mesh do not depend on the grid, so they stay. The basis is replaced, the grid
// members are resized to 576 rows and refilled, and dirty is cleared. Asking for the size already
// in use succeeds without a rebuild.
TEST(sh_surface_operations, set_gdim_replaces_the_basis_and_recomputes)
{
    sh_surface s(2, 20, surface_mesh);
    const spherical_mesh* mesh = s.mesh.get();
    set_ellipsoid(s, 1.0, 2.0, 3.0);
    const Eigen::MatrixXd xc = s.xc;
    ASSERT_TRUE(s.set_gdim(24));
    EXPECT_EQ(s.basis->gdim, 24);
    EXPECT_EQ(s.X.rows(), 24 * 24);
    EXPECT_EQ(s.K.rows(), 24 * 24);
    EXPECT_EQ(s.mesh.get(), mesh);
    EXPECT_EQ(s.xc, xc);
    EXPECT_FALSE(s.dirty);
    // Semi-axes 1, 2 and 3 give 4π/3 · 6 = 8π.
    EXPECT_NEAR(s.volume, 8.0 * pi, 1e-8);
    const sh_basis* basis = s.basis.get();
    EXPECT_TRUE(s.set_gdim(24));
    EXPECT_EQ(s.basis.get(), basis);
}

// Unlike set_lmax and set_gdim, asking for the current value is not a shortcut here: the mesh is
// replaced, and its positions are zero until update_mesh places them.
TEST(sh_surface_operations, set_mesh_always_builds_a_new_mesh)
{
    sh_surface s(2, 20, surface_mesh);
    s.update_mesh();
    ASSERT_GT(s.mesh->X.cwiseAbs().maxCoeff(), 0.5);  // the unit sphere is placed
    const spherical_mesh* old_mesh = s.mesh.get();
    ASSERT_TRUE(s.set_mesh(surface_mesh));
    EXPECT_NE(s.mesh.get(), old_mesh);
    EXPECT_EQ(s.mesh->mesh_id, surface_mesh);
    EXPECT_TRUE(s.mesh->X.isZero(0));  // no positions until update_mesh
    s.update_mesh();
    EXPECT_NEAR(s.mesh->X.rowwise().norm().minCoeff(), 1.0, 1e-12);
    ASSERT_TRUE(s.set_mesh(1));
    EXPECT_EQ(s.mesh->mesh_id, 1);
    EXPECT_EQ(s.mesh->n_vertices, 162);
    // The new mesh takes its degree from the surface, so it fits the coefficients at once.
    EXPECT_EQ(s.mesh->L_max, 2);
    const spherical_mesh* kept = s.mesh.get();
    // Ids 0 and 7 are refused, and the mesh in use stays in place.
    EXPECT_FALSE(s.set_mesh(0));
    EXPECT_FALSE(s.set_mesh(7));
    EXPECT_EQ(s.mesh.get(), kept);
}

TEST(sh_surface_operations, set_coefficients_follows_the_row_count)
{
    sh_surface s(2, 20, surface_mesh);
    const sh_basis* basis = s.basis.get();
    const spherical_mesh* mesh = s.mesh.get();
    // Nine rows mean degree 2, the current one, so basis and mesh are kept and the geometry is
    // recomputed. Doubling the coefficients gives radius 2 and area 4π · 4 = 16π.
    Eigen::MatrixXd x = s.xc * 2.0, y = s.yc * 2.0, z = s.zc * 2.0;
    s.dirty = true;
    ASSERT_TRUE(s.set_coefficients(x, y, z));
    EXPECT_EQ(s.basis.get(), basis);
    EXPECT_EQ(s.mesh.get(), mesh);
    EXPECT_FALSE(s.dirty);
    EXPECT_NEAR(s.area, 16.0 * pi, 1e-9);

    // Sixteen rows mean degree 3, so basis and mesh must be replaced to match before the geometry
    // is computed.
    Eigen::MatrixXd x16 = Eigen::MatrixXd::Zero(16, 1), y16 = x16, z16 = x16;
    x16(1) = inv_sqrt3;
    y16(2) = -inv_sqrt3;
    z16(3) = -inv_sqrt3;
    ASSERT_TRUE(s.set_coefficients(x16, y16, z16));
    EXPECT_EQ(s.basis->L_max, 3);
    EXPECT_EQ(s.mesh->L_max, 3);
    EXPECT_EQ(s.xc, x16);
    EXPECT_NEAR(s.area, 4.0 * pi, 1e-9);
}

TEST(sh_surface_operations, set_coefficients_refuses_what_fits_no_degree)
{
    sh_surface s(2, 20, surface_mesh);
    s.compute_geometry();
    const Eigen::MatrixXd xc = s.xc;
    const double area = s.area;
    // A usable length is (L + 1)² with L at least 1. Ten is no square, one would be degree 0, and
    // zero has no degree. The last two rows fail on shape: z shorter than the others, and an x
    // with two columns.
    struct bad_case {
        const char* label;
        Eigen::Index rx, ry, rz, cols;
    } cases[] = {{"not a square", 10, 10, 10, 1}, {"degree 0", 1, 1, 1, 1},
                 {"empty", 0, 0, 0, 1},           {"unequal lengths", 16, 16, 9, 1},
                 {"two columns", 16, 16, 16, 2}};
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(s.set_coefficients(Eigen::MatrixXd::Ones(c.rx, c.cols),
                                        Eigen::MatrixXd::Ones(c.ry, 1),
                                        Eigen::MatrixXd::Ones(c.rz, 1)));
        // The geometry was computed before the loop, so an unchanged area shows that a refused
        // call neither stored the coefficients nor recomputed.
        EXPECT_EQ(s.basis->L_max, 2);
        EXPECT_EQ(s.xc, xc);
        EXPECT_EQ(s.area, area);
    }
}

// Comparisons are exact, so the neutral factor and zero angles must not add even rounding error to
// the coefficients.
TEST(sh_surface_operations, identity_scale_and_rotation_leave_coefficients)
{
    sh_surface s(test_lmax, 20, surface_mesh);
    set_lumpy_shape(s);
    const Eigen::MatrixXd xc = s.xc, yc = s.yc, zc = s.zc;
    s.scale(1.0);
    EXPECT_EQ(s.xc, xc);
    EXPECT_EQ(s.yc, yc);
    EXPECT_EQ(s.zc, zc);
    s.rotate(0.0, 0.0, 0.0);
    EXPECT_EQ(s.xc, xc);
    EXPECT_EQ(s.yc, yc);
    EXPECT_EQ(s.zc, zc);
}

TEST(sh_surface_operations, scale_by_100_gives_the_start_up_sphere)
{
    sh_surface s(test_lmax, 30, surface_mesh);
    s.scale(100.0);
    // scale changes the coefficients but leaves the recomputation to the caller, which is why
    // compute_geometry follows before the area is read.
    EXPECT_TRUE(s.dirty);
    s.compute_geometry();
    EXPECT_NEAR(s.area / (40000.0 * pi), 1.0, 1e-12);
    EXPECT_NEAR(s.volume / (4.0 * pi * 1e6 / 3.0), 1.0, 1e-12);
    // The largest and smallest H both equal -1/100, so the curvature is right at all points and
    // not just on average.
    EXPECT_NEAR(s.H.maxCoeff(), -0.01, 1e-12);
    EXPECT_NEAR(s.H.minCoeff(), -0.01, 1e-12);
}

TEST(sh_surface_operations, rotation_and_scaling_keep_an_off_centre_shape_in_place)
{
    sh_surface s(test_lmax, 30, surface_mesh);
    set_ellipsoid(s, 1.0, 2.0, 3.0, 5.0, 0.0, 0.0);
    s.rotate(0.3, 1.2, -0.4);
    s.scale(3.0);
    EXPECT_EQ(s.xc(0), 5.0);
    EXPECT_EQ(s.yc(0), 0.0);
    EXPECT_EQ(s.zc(0), 0.0);
    s.compute_geometry();
    // The ellipsoid starts with volume 8π, and a factor of 3 multiplies that by 27; the rotation
    // does not change it.
    EXPECT_NEAR(s.volume, 27.0 * 8.0 * pi, 1e-8);
    // The area-weighted mean of a centrally symmetric shape is its centre
    // (up to the quadrature error of the grid).
    const Eigen::ArrayXd w = s.basis->weights.array() * s.area_element.array();
    EXPECT_NEAR((s.X.col(0).array() * w).sum() / w.sum(), 5.0, 1e-4);
    EXPECT_NEAR((s.X.col(1).array() * w).sum() / w.sum(), 0.0, 1e-4);
    EXPECT_NEAR((s.X.col(2).array() * w).sum() / w.sum(), 0.0, 1e-4);
}

TEST(sh_surface_operations, truncate_degree_zeroes_higher_degrees_only)
{
    sh_surface s(3, 20, surface_mesh);
    // Different constants per coordinate reveal a mix-up between x, y and z.
    s.xc.setConstant(1.0);
    s.yc.setConstant(2.0);
    s.zc.setConstant(3.0);
    s.field_coefficients = Eigen::MatrixXd::Constant(16, 2, 4.0);
    s.dirty = false;

    // Nothing lies above degree 3 on this surface, so limits of 3 and 5 have no effect.
    s.truncate_degree(3);
    s.truncate_degree(5);
    EXPECT_TRUE(s.xc.isConstant(1.0));
    s.truncate_degree(0);  // refused: a point has no geometry
    s.truncate_degree(-1);
    EXPECT_TRUE(s.xc.isConstant(1.0));

    s.truncate_degree(1);
    EXPECT_TRUE(s.xc.topRows(4).isConstant(1.0));
    EXPECT_TRUE(s.yc.topRows(4).isConstant(2.0));
    EXPECT_TRUE(s.zc.topRows(4).isConstant(3.0));
    EXPECT_TRUE(s.xc.bottomRows(12).isZero(0));
    EXPECT_TRUE(s.yc.bottomRows(12).isZero(0));
    EXPECT_TRUE(s.zc.bottomRows(12).isZero(0));
    // The fields keep their higher degrees; truncation applies to the shape alone. The matrices
    // also keep 16 rows and the basis its degree, so this zeroes values where set_lmax would
    // resize.
    EXPECT_TRUE(s.field_coefficients.isConstant(4.0));
    EXPECT_EQ(s.xc.rows(), 16);
    EXPECT_EQ(s.basis->L_max, 3);
    EXPECT_FALSE(s.dirty);
}

TEST(sh_surface_operations, sphere_does_not_intersect_itself)
{
    sh_surface s(test_lmax, 20, surface_mesh);
    // The mesh has no positions until this call, so it must come before both the intersection test
    // and the mesh geometry.
    s.update_mesh();
    EXPECT_EQ(s.self_intersects(), 0);
    s.compute_mesh_geometry();
    // Flat triangles with corners on the sphere lie inside it, so their area is a little below 4π,
    // about 12.566.
    EXPECT_NEAR(s.mesh->area, 12.5065, 1e-3);
}

// With the coefficients zero, the surface shrinks to one point with no area, and the curvature and
// its average become 0/0. NaN is the expected result, and setting a proper shape afterwards must
// give correct values again, with nothing left over from the failed pass.
TEST(sh_surface_operations, degenerate_surface_gives_nan_and_no_crash)
{
    sh_surface s(2, 20, surface_mesh);
    s.xc.setZero();
    s.yc.setZero();
    s.zc.setZero();
    s.compute_geometry();
    EXPECT_TRUE(std::isnan(s.H(0)));
    EXPECT_TRUE(std::isnan(s.mean_curvature));
    s.set_unit_sphere();
    s.compute_geometry();
    EXPECT_NEAR(s.area, 4.0 * pi, 1e-9);
}

}  // namespace
