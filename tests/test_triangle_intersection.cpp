// Triangle–triangle tests and mesh self-intersection.

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <array>
#include <cmath>
#include <string>

#include "geometry/numeric_toolbox.h"
#include "geometry/spherical_mesh.h"
#include "geometry/triangle_intersection.h"

namespace {

using corner = std::array<double, 3>;

struct pair_case {
    const char* what;
    corner V0, V1, V2, U0, U1, U2;
    int expected;
};

// V lies in z = 0 unless stated; its normal (0, 0, 1) or (0, 0, 4) makes the
// distances of U's corners equal to (multiples of) their z.
const pair_case pair_cases[] = {
    {"crossing", {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0.5, -1, -1}, {0.5, -1, 1}, {0.5, 3, 0}, 1},
    {"planes cross, intervals disjoint",
     {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 0.2, -1}, {3, 0.2, 1}, {4, 0.2, 0}, 0},
    {"intervals touch", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5, 0.5, -1}, {0.5, 0.5, 1}, {2, 0.5, 0}, 1},
    {"intervals just apart",
     {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5 + 1e-9, 0.5, -1}, {0.5 + 1e-9, 0.5, 1}, {2, 0.5, 0}, 0},
    {"U wholly on one side", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.2, 0.2, 0.1}, {0.4, 0.2, 1}, {0.2, 0.4, 2}, 0},
    {"parallel planes", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, 0},
    {"coplanar overlapping", {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0.5, 0.5, 0}, {3, 0.5, 0}, {0.5, 3, 0}, 1},
    {"coplanar disjoint", {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {5, 5, 0}, {6, 5, 0}, {5, 6, 0}, 0},
    {"coplanar, U inside V", {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0.2, 0.2, 0}, {0.6, 0.2, 0}, {0.2, 0.6, 0}, 1},
    {"coplanar, V inside U", {0.2, 0.2, 0}, {0.6, 0.2, 0}, {0.2, 0.6, 0}, {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, 1},
    {"coplanar in a tilted plane",
     {0, 0, 0}, {2, 0, 2}, {0, 2, 0}, {0.5, 0.5, 0.5}, {3, 0.5, 3}, {0.5, 3, 0.5}, 1},
    {"shared corner", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {-1, 0, 1}, {0, -1, 1}, 1},
    // Distances below 1e-15 count as lying in the plane, from 1e-15 on not.
    {"corner 9.9e-16 above the plane",
     {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.2, 0.2, 9.9e-16}, {0.2, 0.2, 1}, {0.3, 0.3, 1}, 1},
    {"corner 1e-15 above the plane",
     {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.2, 0.2, 1e-15}, {0.2, 0.2, 1}, {0.3, 0.3, 1}, 0},
    // V of twice the area: its normal (0, 0, 4) scales the distances by 4.
    {"unnormalised distance 4 x 2e-16",
     {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0.2, 0.2, 2e-16}, {0.2, 0.2, 1}, {0.3, 0.3, 1}, 1},
    {"unnormalised distance 4 x 3e-16",
     {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0.2, 0.2, 3e-16}, {0.2, 0.2, 1}, {0.3, 0.3, 1}, 0},
    // A zero-area V has a zero normal, which projects the coplanar test onto
    // (x, z): a crossing seen in that plane is found, one seen only in (x, y)
    // is not.
    {"degenerate V in U's plane y = 0",
     {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0.5, 0, -1}, {0.5, 0, 1}, {3, 0, 0}, 1},
    {"degenerate V in U's plane z = 0",
     {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0.5, -1, 0}, {0.5, 1, 0}, {3, 0, 0}, 0},
    // A distance that is not a number counts as non-zero: no plane rejects the
    // pair and the NaN intervals never compare as disjoint.
    {"corner not a number",
     {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {std::nan(""), 0, 5}, {0, 1, 5}, {1, 1, 5}, 1},
};

TEST(triangle_intersection, PairTable)
{
    for (const pair_case& c : pair_cases) {
        SCOPED_TRACE(c.what);
        const double *V0 = c.V0.data(), *V1 = c.V1.data(), *V2 = c.V2.data();
        const double *U0 = c.U0.data(), *U1 = c.U1.data(), *U2 = c.U2.data();
        EXPECT_EQ(triangles_intersect(V0, V1, V2, U0, U1, U2), c.expected);
        EXPECT_EQ(triangles_intersect_nodiv(V0, V1, V2, U0, U1, U2), c.expected);
        int coplanar = -1;
        double p1[3], p2[3];
        EXPECT_EQ(triangles_intersect_segment(V0, V1, V2, U0, U1, U2, coplanar, p1, p2), c.expected);
        // Corners may come in any rotation.
        EXPECT_EQ(triangles_intersect(V1, V2, V0, U2, U0, U1), c.expected);
    }
}

// The coplanar and threshold cases depend on which triangle's plane comes
// first; the others are symmetric.
TEST(triangle_intersection, SymmetricInItsTwoTriangles)
{
    for (const pair_case& c : pair_cases) {
        const std::string what = c.what;
        if (what.find("above the plane") != std::string::npos ||
            what.find("unnormalised") != std::string::npos ||
            what.find("degenerate") != std::string::npos)
            continue;
        EXPECT_EQ(triangles_intersect(c.U0.data(), c.U1.data(), c.U2.data(), c.V0.data(),
                                      c.V1.data(), c.V2.data()),
                  c.expected)
            << c.what;
    }
}

TEST(triangle_intersection, SegmentEndsOnBothTriangles)
{
    const pair_case& c = pair_cases[0];
    int coplanar = -1;
    double p1[3], p2[3];
    ASSERT_EQ(triangles_intersect_segment(c.V0.data(), c.V1.data(), c.V2.data(), c.U0.data(),
                                          c.U1.data(), c.U2.data(), coplanar, p1, p2),
              1);
    EXPECT_EQ(coplanar, 0);
    // V ∩ {x = 0.5} runs from (0.5, 0, 0) to (0.5, 1.5, 0); U covers y in [-1, 3].
    Eigen::Vector3d a(p1), b(p2);
    if (a.y() > b.y()) std::swap(a, b);
    EXPECT_LT((a - Eigen::Vector3d(0.5, 0.0, 0.0)).norm(), 1e-14);
    EXPECT_LT((b - Eigen::Vector3d(0.5, 1.5, 0.0)).norm(), 1e-14);

    // Segment clipped by U this time: U spans y in [0.25, 1] on the line.
    const corner U0 = {0.5, 0.25, -1}, U1 = {0.5, 0.25, 1}, U2 = {0.5, 1.25, 1};
    ASSERT_EQ(triangles_intersect_segment(c.V0.data(), c.V1.data(), c.V2.data(), U0.data(),
                                          U1.data(), U2.data(), coplanar, p1, p2),
              1);
    a = Eigen::Vector3d(p1);
    b = Eigen::Vector3d(p2);
    if (a.y() > b.y()) std::swap(a, b);
    EXPECT_LT((a - Eigen::Vector3d(0.5, 0.25, 0.0)).norm(), 1e-14);
    EXPECT_LT((b - Eigen::Vector3d(0.5, 0.75, 0.0)).norm(), 1e-14);

    const pair_case& flat = pair_cases[6];
    EXPECT_EQ(triangles_intersect_segment(flat.V0.data(), flat.V1.data(), flat.V2.data(),
                                          flat.U0.data(), flat.U1.data(), flat.U2.data(), coplanar,
                                          p1, p2),
              1);
    EXPECT_EQ(coplanar, 1);
}

TEST(triangle_intersection, CoplanarTestOnItsOwn)
{
    const double N[3] = {0, 0, 1};
    const double V0[3] = {0, 0, 0}, V1[3] = {2, 0, 0}, V2[3] = {0, 2, 0};
    const double A0[3] = {1.5, 1.5, 0}, A1[3] = {3, 1.5, 0}, A2[3] = {1.5, 3, 0};  // beyond the hypotenuse
    const double B0[3] = {0.9, 0.9, 0}, B1[3] = {3, 0.9, 0}, B2[3] = {0.9, 3, 0};  // cuts it
    EXPECT_EQ(coplanar_triangles_intersect(N, V0, V1, V2, A0, A1, A2), 0);
    EXPECT_EQ(coplanar_triangles_intersect(N, V0, V1, V2, B0, B1, B2), 1);
    // Projection plane from the largest normal component: a triangle in
    // x = 0 needs the (y, z) projection.
    const double Nx[3] = {4, 0, 0};
    const double X0[3] = {0, 0, 0}, X1[3] = {0, 2, 0}, X2[3] = {0, 0, 2};
    const double Y0[3] = {0, 0.2, 0.2}, Y1[3] = {0, 0.5, 0.2}, Y2[3] = {0, 0.2, 0.5};
    const double Z0[3] = {0, 3, 3}, Z1[3] = {0, 4, 3}, Z2[3] = {0, 3, 4};
    EXPECT_EQ(coplanar_triangles_intersect(Nx, X0, X1, X2, Y0, Y1, Y2), 1);
    EXPECT_EQ(coplanar_triangles_intersect(Nx, X0, X1, X2, Z0, Z1, Z2), 0);
}

// ---- self-intersection of meshes --------------------------------------------------------

int basis_size(int L) { return (L + 1) * (L + 1); }

void place_ellipsoid(spherical_mesh& m, double a, double b, double c)
{
    Eigen::MatrixXd x = Eigen::MatrixXd::Zero(basis_size(m.L_max), 1), y = x, z = x;
    x(1) = a / std::sqrt(3.0);
    y(2) = -b / std::sqrt(3.0);
    z(3) = -c / std::sqrt(3.0);
    m.evaluate_positions(x, y, z);
}

struct ellipsoid_shape {
    int id;
    double a, b, c;
};

void expect_no_self_intersection(const ellipsoid_shape& s)
{
    spherical_mesh m(1, s.id);
    place_ellipsoid(m, s.a, s.b, s.c);
    EXPECT_EQ(m.self_intersects(), 0) << m.tri_file_name << " " << s.a << " " << s.b << " " << s.c;
}

TEST(self_intersection, EllipsoidsNeverIntersect)
{
    const ellipsoid_shape shapes[] = {{1, 1, 1, 1},     {1, 100, 100, 100}, {1, 2.0, 0.3, 1.1},
                                      {2, 1, 1, 1},     {2, 100, 100, 100}, {2, 0.5, 1.7, 1.0},
                                      {3, 1.4, 0.6, 1}, {4, 1, 1.3, 0.8}};
    for (const ellipsoid_shape& s : shapes) expect_no_self_intersection(s);
}

// Quadratic in the faces: about two seconds each.
TEST(self_intersection, EllipsoidOnUni10kNeverIntersects) { expect_no_self_intersection({5, 1, 1, 1}); }
TEST(self_intersection, EllipsoidOnIco5NeverIntersects) { expect_no_self_intersection({6, 1.2, 1, 0.9}); }

// y = -cos 3θ with x and z of the unit sphere: the profile passes twice
// through (sin θ, y) = (1/2, 0), so the surface crosses itself along a circle.
TEST(self_intersection, SelfCrossingSurfaceIsFound)
{
    for (int id : {2, 3, 4, 5, 6}) {
        spherical_mesh m(3, id);
        Eigen::MatrixXd x = Eigen::MatrixXd::Zero(16, 1), y = x, z = x;
        x(1) = 1.0 / std::sqrt(3.0);
        z(3) = -1.0 / std::sqrt(3.0);
        // cos 3θ = (8/5) P3(cos θ) - (3/5) P1(cos θ), Y_l0 = sqrt(2l + 1) P_l.
        y(2) = 0.6 / std::sqrt(3.0);
        y(12) = -1.6 / std::sqrt(7.0);
        m.evaluate_positions(x, y, z);
        for (int i = 0; i < m.n_vertices; ++i)
            ASSERT_NEAR(m.points[i][1], -std::cos(3.0 * m.theta(i)), 1e-12);
        EXPECT_EQ(m.self_intersects(), 1) << m.tri_file_name;
    }
}

// Many neighbouring faces touch at their shared corner; the mesh test must
// skip them all.
TEST(self_intersection, TouchingNeighboursAreSkipped)
{
    auto touching_pairs = [](const spherical_mesh& m) {
        int n = 0;
        for (int i = 0; i < m.n_faces; ++i)
            for (int j = i + 1; j < m.n_faces; ++j) {
                const int a0 = m.face_a[i] - 1, b0 = m.face_b[i] - 1, c0 = m.face_c[i] - 1;
                const int a1 = m.face_a[j] - 1, b1 = m.face_b[j] - 1, c1 = m.face_c[j] - 1;
                if (count_shared_vertices(a0, b0, c0, a1, b1, c1) == 0) continue;
                n += triangles_intersect(m.points[a0].data(), m.points[b0].data(),
                                         m.points[c0].data(), m.points[a1].data(),
                                         m.points[b1].data(), m.points[c1].data());
            }
        return n;
    };
    spherical_mesh unit(1, 1), big(1, 1);
    place_ellipsoid(unit, 1, 1, 1);
    place_ellipsoid(big, 100, 100, 100);
    const int at_one = touching_pairs(unit);
    const int at_hundred = touching_pairs(big);
    // Roughly 1,900 of them at radius 1, fewer at radius 100, where rounding
    // moves shared corners off the other plane.
    EXPECT_NEAR(at_one, 1900, 100);
    EXPECT_LT(at_hundred, at_one);
    EXPECT_EQ(unit.self_intersects(), 0);
    EXPECT_EQ(big.self_intersects(), 0);
}

}  // namespace
