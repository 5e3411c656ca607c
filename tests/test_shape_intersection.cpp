// The shell's intersection test against a plain all-pairs loop over the
// project's own triangle test, and VTK's pair test with the verdicts of
// its older versions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <random>

#include "geometry/numeric_toolbox.h"
#include "geometry/triangle_intersection.h"
#include "optimization/shape_intersection.h"
#include "allocation_counter.h"
#include "test_shell_support.h"

using namespace shell_test;

namespace {

using point_set = std::vector<mesh_point>;

int pair_hits(const point_set& P, int i, const point_set& Q, int j, const spherical_mesh& m) {
    const int a[3] = {m.face_a[i] - 1, m.face_b[i] - 1, m.face_c[i] - 1};
    const int b[3] = {m.face_a[j] - 1, m.face_b[j] - 1, m.face_c[j] - 1};
    return triangles_intersect(P[a[0]].data(), P[a[1]].data(), P[a[2]].data(), Q[b[0]].data(),
                               Q[b[1]].data(), Q[b[2]].data());
}

bool shares_corner(const spherical_mesh& m, int i, int j) {
    return count_shared_vertices(m.face_a[i] - 1, m.face_b[i] - 1, m.face_c[i] - 1, m.face_a[j] - 1,
                                 m.face_b[j] - 1, m.face_c[j] - 1) != 0;
}

int reference_test(const shell_object& shell, const intersection_tests& t) {
    const spherical_mesh& m = *shell.midplane_surface->mesh;
    const int n = m.n_faces;
    if (t.constraint)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                if (pair_hits(shell.outer_surface_points, i, shell.constraint_surface_points, j, m))
                    return 1;
    for (const point_set* P : {t.inner ? &shell.inner_surface_points : nullptr,
                               t.outer ? &shell.outer_surface_points : nullptr}) {
        if (!P) continue;
        for (int k = 0; k < n; ++k)
            for (int l = k + 1; l < n; ++l)
                if (!shares_corner(m, k, l) && pair_hits(*P, k, *P, l, m)) return 1;
    }
    return 0;
}

// Seeded random shapes of growing roughness on the run mesh, against a sphere
// of radius 10 as reference; all eight flag combinations.
TEST(ShapeIntersects, AgreesWithAPlainAllPairsLoop) {
    int hits = 0, clean = 0;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        auto shell = make_shell(6, 20, 2, 4);
        set_shape(*shell->undeformed_surface, scaled(unit_sphere(6), 10));
        set_shape(*shell->midplane_surface,
                  scaled(random_shape(6, 6, seed, 0.03 * seed), 10 * (0.9 + 0.04 * seed)));
        shell->midplane_surface->set_mesh(1);
        shell->orientation_set = false;
        shell->energy(1);
        for (int flags = 0; flags < 8; ++flags) {
            intersection_tests t;
            t.constraint = flags & 1;
            t.inner = flags & 2;
            t.outer = flags & 4;
            const int expected = reference_test(*shell, t);
            EXPECT_EQ(shape_intersects(*shell, t), expected)
                << "seed " << seed << " flags " << flags;
            (expected ? hits : clean)++;
        }
    }
    EXPECT_GT(hits, 4);
    EXPECT_GT(clean, 12);
}

intersection_tests flags_of(int flags) {
    intersection_tests t;
    t.constraint = flags & 1;
    t.inner = flags & 2;
    t.outer = flags & 4;
    return t;
}

// The boxes decide nothing on their own: on seeded random shapes, on point
// sets that touch or all but touch the constraint surface, and with one
// workspace kept across all of them (so its constraint boxes must follow
// every change), the answer is that of every pair.
TEST(ShapeIntersects, BoxesGiveTheAllPairsAnswer) {
    auto shell = make_shell(6, 20, 2, 4);
    set_shape(*shell->undeformed_surface, scaled(unit_sphere(6), 10));
    intersection_workspace work;
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> u(-1, 1);
    int cases = 0, hits = 0;
    // Moves of the constraint surface alone change only the first test.
    auto check = [&](const std::string& what, bool constraint_only = false) {
        for (int flags = 1; flags < 8; flags += constraint_only ? 8 : 1) {
            const intersection_tests t = flags_of(flags);
            const int expected = shape_intersects_all_pairs(*shell, t);
            ASSERT_EQ(shape_intersects(*shell, t, work), expected) << what << " flags " << flags;
            ++cases;
            hits += expected;
        }
    };
    for (unsigned seed = 1; seed <= 12; ++seed) {
        set_shape(*shell->midplane_surface,
                  scaled(random_shape(6, 6, seed, 0.024 * seed), 10 * (0.85 + 0.02 * seed)));
        shell->midplane_surface->set_mesh(1);
        shell->orientation_set = false;
        shell->energy(1);
        check("seed " + std::to_string(seed));

        // The constraint surface on the outer one, then a hair off it along
        // the normals, inwards and outwards, down to rounding.
        const std::vector<mesh_point> outer = shell->outer_surface_points;
        const spherical_mesh& mesh = *shell->midplane_surface->mesh;
        for (double shift : {0.0, 1e-14, -1e-14, 1e-11, -1e-11, 1e-8, -1e-8, 1e-5, -1e-5}) {
            for (std::size_t i = 0; i < outer.size(); ++i)
                for (int c = 0; c < 3; ++c)
                    shell->constraint_surface_points[i][c] =
                        outer[i][c] + shift * 10 * mesh.vertex_normals[i][c];
            check("seed " + std::to_string(seed) + " shift " + std::to_string(shift), true);
        }
        // The constraint surface the mirror image of the outer one in a
        // plane through its extreme vertex along each axis, then moved a
        // hair across or away: the surfaces touch at that vertex alone, where
        // only the faces around it have boxes that meet, just.
        for (int axis = 0; axis < 3; ++axis)
            for (double gap : {0.0, 1e-15, -1e-15, 1e-12, -1e-12, 1e-9, -1e-9}) {
                double top = outer[0][axis];
                for (const mesh_point& p : outer) top = std::max(top, p[axis]);
                const double plane = top + gap * 10;
                for (std::size_t i = 0; i < outer.size(); ++i) {
                    shell->constraint_surface_points[i] = outer[i];
                    shell->constraint_surface_points[i][axis] = 2 * plane - outer[i][axis];
                }
                check("seed " + std::to_string(seed) + " mirror " + std::to_string(axis) + " gap " +
                          std::to_string(gap),
                      true);
            }
        // Corners of the outer set jittered by a few rounding steps.
        for (std::size_t i = 0; i < outer.size(); ++i)
            for (int c = 0; c < 3; ++c)
                shell->outer_surface_points[i][c] = outer[i][c] * (1 + 4e-16 * u(gen));
        check("seed " + std::to_string(seed) + " jittered");
    }
    EXPECT_GT(hits, cases / 4);
    EXPECT_LT(hits, cases);
}

// A point that is not a number leaves the boxes out of the decision.
TEST(ShapeIntersects, NonFinitePointsGiveTheAllPairsAnswer) {
    auto shell = make_shell(4, 20, 2, 4);
    set_shape(*shell->undeformed_surface, scaled(unit_sphere(4), 10));
    set_shape(*shell->midplane_surface, scaled(unit_sphere(4), 10));
    shell->midplane_surface->set_mesh(1);
    shell->energy(1);
    intersection_workspace work;
    for (double bad : {std::nan(""), HUGE_VAL}) {
        shell->outer_surface_points[5][1] = bad;
        shell->constraint_surface_points[7][2] = bad;
        for (int flags = 1; flags < 8; ++flags)
            EXPECT_EQ(shape_intersects(*shell, flags_of(flags), work),
                      shape_intersects_all_pairs(*shell, flags_of(flags)))
                << bad << " flags " << flags;
    }
}

// Once the workspace has its sizes, a test of a moved shape allocates
// nothing.
TEST(ShapeIntersects, AllocatesNothingOnceSized) {
    auto shell = make_shell(6, 20, 2, 4);
    set_shape(*shell->undeformed_surface, scaled(unit_sphere(6), 10));
    set_shape(*shell->midplane_surface, scaled(random_shape(6, 6, 3, 0.02), 9.5));
    shell->midplane_surface->set_mesh(1);
    shell->energy(1);
    intersection_workspace work;
    const intersection_tests all = flags_of(7);
    ASSERT_EQ(shape_intersects(*shell, all, work), 0);
    // Mirrored and stretched, so that the kept order of the boxes is
    // reversed and sorted afresh, and squeezed.
    for (mesh_point& p : shell->outer_surface_points) p[0] *= -1.6;
    for (mesh_point& p : shell->inner_surface_points) p[1] *= 0.5;
    int hit = -1;
    const auto counts =
        allocation_counter::during([&] { hit = shape_intersects(*shell, all, work); });
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(hit, shape_intersects_all_pairs(*shell, all));
}

TEST(ShapeIntersects, NoFlagNoHitAndShortPointSetsAreSkipped) {
    auto shell = make_shell(4, 20, 2, 4);
    set_shape(*shell->midplane_surface, ellipsoid(4, 18, 8, 10));
    set_shape(*shell->undeformed_surface, scaled(unit_sphere(4), 10));
    shell->midplane_surface->set_mesh(1);
    shell->energy(1);
    intersection_tests constraint;
    constraint.constraint = true;
    ASSERT_EQ(shape_intersects(*shell, constraint), 1);
    EXPECT_EQ(shape_intersects(*shell, intersection_tests{}), 0);
    shell->constraint_surface_points.resize(3);
    EXPECT_EQ(shape_intersects(*shell, constraint), 0);
}

// VTK's test with tolerance 0 decides as VTK 5 did: a corner just above the
// other plane is no hit; touching and crossing pairs are; a coplanar pair is
// whatever VTK returns (0).
TEST(VtkTrianglePair, VerdictsOfTheOlderVersions) {
    struct pair_case {
        const char* name;
        double c[18];
        int expected;
    } cases[] = {
        {"crossing", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.2, 0.2, -1, 0.2, 0.2, 1, 2, 2, 0.5}, 1},
        {"corner on the face",
         {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.2, 0.2, 0, 0.2, 0.5, 1, 0.6, 0.2, 1},
         1},
        {"corner 1e-9 above",
         {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.2, 0.2, 1e-9, 0.2, 0.5, 1, 0.6, 0.2, 1},
         0},
        {"corner 1e-9 through",
         {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.2, 0.2, -1e-9, 0.2, 0.5, 1, 0.6, 0.2, 1},
         1},
        {"shared edge", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.5, 0, 1}, 1},
        {"parallel planes", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1e-4, 1, 0, 1e-4, 0, 1, 1e-4}, 0},
        {"coplanar overlap", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.1, 0.1, 0, 1, 0.1, 0, 0.1, 1, 0}, 0},
        {"apart", {0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 2, -1, 2, 2, 1, 3, 3, 0.5}, 0},
    };
    for (const auto& p : cases) {
        const double* c = p.c;
        EXPECT_EQ(vtk_triangles_intersect(c, c + 3, c + 6, c + 9, c + 12, c + 15), p.expected)
            << p.name;
    }
}

// On pairs in general position VTK and the project's test agree, and the
// corners are left as they were.
TEST(VtkTrianglePair, AgreesOnRandomPairsAndKeepsTheCorners) {
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(-0.5, 0.5);
    double corners[18];
    int hits = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        for (int i = 0; i < 18; ++i) corners[i] = u(gen) + (i >= 9 ? 0.3 : 0.0);
        double copy[18];
        std::memcpy(copy, corners, sizeof copy);
        const double* c = corners;
        const int vtk = vtk_triangles_intersect(c, c + 3, c + 6, c + 9, c + 12, c + 15);
        ASSERT_EQ(vtk, triangles_intersect(c, c + 3, c + 6, c + 9, c + 12, c + 15)) << trial;
        hits += vtk;
        ASSERT_EQ(std::memcmp(copy, corners, sizeof copy), 0);
    }
    EXPECT_GT(hits, 1000);
}

}  // namespace
