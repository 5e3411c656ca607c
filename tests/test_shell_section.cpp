// Section cut of the thick shell by the plane y = 0.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "test_shell_support.h"

using namespace shell_test;

namespace {

TEST(SectionHelpers, RoundToIntStaysDefined) {
    EXPECT_EQ(round_to_int(2.5), 3);
    EXPECT_EQ(round_to_int(-2.5), -2);
    EXPECT_EQ(round_to_int(0.49), 0);
    EXPECT_EQ(round_to_int(-0.51), -1);
    EXPECT_EQ(round_to_int(1e12), INT_MAX);
    EXPECT_EQ(round_to_int(-1e12), INT_MIN);
    EXPECT_EQ(round_to_int(std::nan("")), 0);
    EXPECT_EQ(contains_index({3, 1, 4}, 4), 1);
    EXPECT_EQ(contains_index({3, 1, 4}, 2), 0);
    EXPECT_EQ(contains_index({}, 0), 0);
}

// Seven separate triangles, each showing one rule; zero thickness except on
// the last pair, so the point lists are the rounded and snapped positions.
TEST(BuildThickSection, RoundingSnappingAndRemoval) {
    const std::vector<mesh_point> X = {
        {0, 0.004, 0},  {1, -2, 0},     {0, -2, 1},       // rounds onto the plane
        {10, -0.005, 0}, {11, -2, 0},   {10, -2, 1},      // rounds onto the plane
        {20, 0.005, 0}, {21, 2, 0},     {20, 2, 1},       // 0.01: wholly above
        {30, -0.2, 0},  {31, -1, 0},    {30.5, 1, 1},     // one corner above
        {40, -1, 0},    {41, 1, 0},     {40, 2, 1},       // two corners above
        {50, 0.004, 0}, {51, -0.003, 0}, {50, 0.3, 1},    // flat after snapping
        {60, 0, 0},     {61, 0, 0},     {60.5, -1, 0}};   // rim edge
    const int fa[] = {1, 4, 7, 10, 13, 16, 19};
    const int fb[] = {2, 5, 8, 11, 14, 17, 20};
    const int fc[] = {3, 6, 9, 12, 15, 18, 21};
    std::vector<double> t(X.size(), 0.0);
    std::vector<mesh_point> n(X.size(), mesh_point{0, 0, 0});
    for (int i = 18; i < 21; ++i) {
        t[i] = 0.2;
        n[i] = {0, 0, 1};
    }
    std::vector<mesh_point> inner, outer, rim_points;
    std::vector<section_triangle> triangles;
    std::vector<section_quad> quads;
    build_thick_section(X, 21, fa, fb, fc, 7, t, n, 0.0, inner, outer, rim_points, triangles,
                        quads);

    ASSERT_EQ(inner.size(), 21u);
    ASSERT_EQ(outer.size(), 21u);
    EXPECT_EQ(inner[0][1], 0);
    EXPECT_EQ(inner[3][1], 0);
    EXPECT_DOUBLE_EQ(inner[6][1], 0.01);
    EXPECT_EQ(inner[9][1], 0);   // nearest corner of a crossed triangle
    EXPECT_EQ(inner[11][1], 0);  // the one corner above
    EXPECT_EQ(inner[12][1], 0);  // first of two equally near corners
    EXPECT_EQ(inner[13][1], 1);
    EXPECT_DOUBLE_EQ(inner[1][0], 1);

    const std::vector<section_triangle> kept = {{0, 1, 2}, {3, 4, 5}, {9, 10, 11}, {18, 19, 20}};
    EXPECT_EQ(triangles, kept);

    // Rim edges (9, 11) and (18, 19), each met from both ends.
    ASSERT_EQ(quads.size(), 4u);
    ASSERT_EQ(rim_points.size(), 16u);
    EXPECT_EQ(quads[0], (section_quad{0, 1, 3, 2}));
    EXPECT_EQ(quads[3], (section_quad{12, 13, 15, 14}));
    EXPECT_EQ(rim_points[0], inner[9]);
    EXPECT_EQ(rim_points[2], inner[11]);
    EXPECT_EQ(rim_points[8], inner[18]);
    EXPECT_EQ(rim_points[9], outer[18]);
    EXPECT_DOUBLE_EQ(outer[18][2], -0.1);
    EXPECT_DOUBLE_EQ(inner[18][2], 0.1);
    for (const mesh_point& p : rim_points) EXPECT_EQ(p[1], 0);
}

class ShellSection : public ::testing::Test {
protected:
    void SetUp() override {
        shell = make_shell(4, 16, 2, 2);
        ASSERT_TRUE(shell->midplane_surface->mesh->curvature_ready);
    }
    void cut(const shape& s) {
        set_shape(*shell->midplane_surface, s);
        shell->orientation_set = false;
        shell->orientation = 1;
        shell->update_offset_surfaces();
        shell->compute_section();
    }
    std::unique_ptr<shell_object> shell;
};

TEST_F(ShellSection, SphereIsCutIntoTheLowerHalf) {
    cut(scaled(unit_sphere(4), 100));
    const int faces = shell->midplane_surface->mesh->n_faces;
    const std::size_t kept = shell->section_triangles.size();
    EXPECT_GT(kept, static_cast<std::size_t>(faces * 0.4));
    EXPECT_LT(kept, static_cast<std::size_t>(faces * 0.6));
    for (const section_triangle& t : shell->section_triangles)
        for (int v : t) {
            EXPECT_LE(shell->inner_surface_points[v][1], 0.3);
            EXPECT_LE(shell->outer_surface_points[v][1], 0.3);
        }
    ASSERT_FALSE(shell->section_rim_quads.empty());
    EXPECT_EQ(shell->section_rim_quads.size() % 2, 0u);
    EXPECT_EQ(shell->section_rim_points.size(), 4 * shell->section_rim_quads.size());
    for (const mesh_point& p : shell->section_rim_points) EXPECT_EQ(p[1], 0);
    for (std::size_t i = 0; i < shell->inner_surface_points.size(); ++i) {
        const mesh_point& a = shell->inner_surface_points[i];
        const mesh_point& b = shell->outer_surface_points[i];
        EXPECT_LT(a[0] * a[0] + a[2] * a[2] + a[1] * a[1], b[0] * b[0] + b[2] * b[2] + b[1] * b[1]);
    }
}

// The cut reaches the whole rim of a shape far larger than ±1000 µm.
TEST_F(ShellSection, LargeShapeIsCutAllAround) {
    cut(scaled(unit_sphere(4), 5000));
    double widest = 0;
    for (const mesh_point& p : shell->section_rim_points) {
        widest = std::max(widest, std::fabs(p[0]));
        EXPECT_EQ(p[1], 0);
    }
    EXPECT_GT(widest, 4500);
    const int faces = shell->midplane_surface->mesh->n_faces;
    EXPECT_GT(shell->section_triangles.size(), static_cast<std::size_t>(faces * 0.4));
    EXPECT_LT(shell->section_triangles.size(), static_cast<std::size_t>(faces * 0.6));
}

TEST_F(ShellSection, ShapeOffThePlane) {
    shape above = scaled(unit_sphere(4), 100);
    above.yc(0) = 300;
    cut(above);
    EXPECT_TRUE(shell->section_triangles.empty());
    EXPECT_TRUE(shell->section_rim_quads.empty());
    EXPECT_TRUE(shell->section_rim_points.empty());

    shape below = scaled(unit_sphere(4), 100);
    below.yc(0) = -300;
    cut(below);
    EXPECT_EQ(static_cast<int>(shell->section_triangles.size()),
              shell->midplane_surface->mesh->n_faces);
    EXPECT_TRUE(shell->section_rim_quads.empty());
}

// The cut closes the wall: every edge on the border of the kept faces lies in
// the plane on both sides, and rim quads join the inner and the outer copy of
// it, once in each winding.
TEST_F(ShellSection, RimQuadsCloseTheCutWall) {
    shape offcentre = scaled(ellipsoid(4, 1.2, 0.9, 1), 100);
    offcentre.yc(0) = 17;
    const shape shapes[] = {scaled(unit_sphere(4), 100), scaled(random_shape(4, 4, 11u, 0.08), 100),
                            offcentre};
    for (const shape& s : shapes) {
        cut(s);
        const auto& inner = shell->inner_surface_points;
        const auto& outer = shell->outer_surface_points;
        const auto& rim = shell->section_rim_points;
        std::map<std::pair<int, int>, int> uses;
        for (const section_triangle& t : shell->section_triangles)
            for (int k = 0; k < 3; ++k) {
                // The mid-plane point halfway between the two sides is at or below.
                EXPECT_LE((inner[t[k]][1] + outer[t[k]][1]) / 2, 1e-9);
                const int a = t[k], b = t[(k + 1) % 3];
                ++uses[{std::min(a, b), std::max(a, b)}];
            }
        // Directed point pairs along each quad: inner_c → outer_c → outer_m → inner_m.
        std::set<std::pair<mesh_point, mesh_point>> quad_edges;
        for (const section_quad& q : shell->section_rim_quads)
            for (int k = 0; k < 4; ++k) quad_edges.insert({rim[q[k]], rim[q[(k + 1) % 4]]});

        int border = 0;
        for (const auto& [edge, count] : uses) {
            ASSERT_LE(count, 2);
            if (count != 1) continue;
            ++border;
            const int u = edge.first, v = edge.second;
            EXPECT_EQ(inner[u][1], 0);
            EXPECT_EQ(inner[v][1], 0);
            EXPECT_EQ(outer[u][1], 0);
            EXPECT_EQ(outer[v][1], 0);
            // Quad of c = u, m = v and quad of c = v, m = u.
            EXPECT_TRUE(quad_edges.count({outer[u], outer[v]}) && quad_edges.count({inner[v], inner[u]}));
            EXPECT_TRUE(quad_edges.count({outer[v], outer[u]}) && quad_edges.count({inner[u], inner[v]}));
        }
        EXPECT_GT(border, 10);
        EXPECT_GE(static_cast<int>(shell->section_rim_quads.size()), 2 * border);
    }
}

TEST_F(ShellSection, MirroredShapeKeepsInnerInside) {
    shape mirrored = scaled(unit_sphere(4), 100);
    mirrored.xc *= -1;
    cut(mirrored);
    ASSERT_EQ(shell->orientation, -1);
    for (std::size_t i = 0; i < shell->inner_surface_points.size(); ++i) {
        const mesh_point& a = shell->inner_surface_points[i];
        const mesh_point& b = shell->outer_surface_points[i];
        EXPECT_LT(a[0] * a[0] + a[1] * a[1] + a[2] * a[2], b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    }
}

}  // namespace
