// The shell's intersection test against a plain all-pairs loop over the
// project's own triangle test, and VTK's pair test with the verdicts of
// its older versions.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "geometry/numeric_toolbox.h"
#include "geometry/triangle_intersection.h"
#include "optimization/shape_intersection.h"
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
    return count_shared_vertices(m.face_a[i] - 1, m.face_b[i] - 1, m.face_c[i] - 1,
                                 m.face_a[j] - 1, m.face_b[j] - 1, m.face_c[j] - 1) != 0;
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
            EXPECT_EQ(shape_intersects(*shell, t), expected) << "seed " << seed << " flags " << flags;
            (expected ? hits : clean)++;
        }
    }
    EXPECT_GT(hits, 4);
    EXPECT_GT(clean, 12);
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
        {"corner on the face", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.2, 0.2, 0, 0.2, 0.5, 1, 0.6, 0.2, 1}, 1},
        {"corner 1e-9 above", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.2, 0.2, 1e-9, 0.2, 0.5, 1, 0.6, 0.2, 1}, 0},
        {"corner 1e-9 through", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.2, 0.2, -1e-9, 0.2, 0.5, 1, 0.6, 0.2, 1}, 1},
        {"shared edge", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.5, 0, 1}, 1},
        {"parallel planes", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1e-4, 1, 0, 1e-4, 0, 1, 1e-4}, 0},
        {"coplanar overlap", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.1, 0.1, 0, 1, 0.1, 0, 0.1, 1, 0}, 0},
        {"apart", {0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 2, -1, 2, 2, 1, 3, 3, 0.5}, 0},
    };
    for (const auto& p : cases) {
        const double* c = p.c;
        EXPECT_EQ(vtk_triangles_intersect(c, c + 3, c + 6, c + 9, c + 12, c + 15), p.expected) << p.name;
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
