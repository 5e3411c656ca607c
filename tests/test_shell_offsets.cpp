// Offset surfaces, orientation, constraint surface, dual basis and the
// outer/constraint intersection test.

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "test_shell_support.h"

using namespace shell_test;

namespace {

double norm3(const mesh_point& p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); }

double distance(const mesh_point& a, const mesh_point& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

class ShellOffsets : public ::testing::Test {
protected:
    void SetUp() override {
        shell = make_shell(4, 16, 2, 2);
        ASSERT_TRUE(shell->midplane_surface->mesh->curvature_ready)
            << "neighbour file of the test mesh not found";
    }
    std::unique_ptr<shell_object> shell;
};

// Built-in faces wind inward, so the outer set lies outside with orientation +1.
TEST_F(ShellOffsets, OuterOutsideInnerInside) {
    shell->update_offset_surfaces();
    EXPECT_TRUE(shell->orientation_set);
    EXPECT_EQ(shell->orientation, 1);
    const spherical_mesh& mesh = *shell->midplane_surface->mesh;
    ASSERT_EQ(static_cast<int>(shell->outer_surface_points.size()), mesh.n_vertices);
    ASSERT_EQ(static_cast<int>(shell->inner_surface_points.size()), mesh.n_vertices);
    for (int i = 0; i < mesh.n_vertices; ++i) {
        const double r = norm3(mesh.points[i]);
        const double n = norm3(mesh.vertex_normals[i]);
        EXPECT_NEAR(norm3(shell->outer_surface_points[i]), r + 0.25 * n, 1e-3);
        EXPECT_NEAR(norm3(shell->inner_surface_points[i]), r - 0.25 * n, 1e-3);
    }
    EXPECT_GT(shell->outer_volume, shell->inner_volume);
    EXPECT_NEAR(shell->outer_volume, 4 * M_PI / 3 * std::pow(1.25, 3), 0.1);
    EXPECT_NEAR(shell->inner_volume, 4 * M_PI / 3 * std::pow(0.75, 3), 0.05);
    EXPECT_NEAR(shell->outer_area, 4 * M_PI * 1.25 * 1.25, 0.2);
}

// A mirror image turns the normals outward: the orientation flips, the sets
// keep their sides and the stored measures are those of the rebuilt sets.
TEST_F(ShellOffsets, MirroredShapeFlipsOrientation) {
    shape mirrored = unit_sphere(4);
    mirrored.xc *= -1;
    set_shape(*shell->midplane_surface, mirrored);
    shell->update_offset_surfaces();
    EXPECT_EQ(shell->orientation, -1);
    const spherical_mesh& mesh = *shell->midplane_surface->mesh;
    for (int i = 0; i < mesh.n_vertices; ++i)
        EXPECT_GT(norm3(shell->outer_surface_points[i]), norm3(shell->inner_surface_points[i]));
    EXPECT_GT(shell->outer_volume, shell->inner_volume);
    double area = 0, volume = 0;
    shell->midplane_surface->mesh->area_volume_of(shell->outer_surface_points, area, volume);
    EXPECT_DOUBLE_EQ(shell->outer_volume, volume);
    EXPECT_DOUBLE_EQ(shell->outer_area, area);

    // Once fixed, a shape change does not flip it back.
    set_shape(*shell->midplane_surface, unit_sphere(4));
    shell->update_offset_surfaces();
    EXPECT_EQ(shell->orientation, -1);
    EXPECT_LT(norm3(shell->outer_surface_points[0]), norm3(shell->inner_surface_points[0]));
}

// The reference update fixes the orientation from the undeformed shape: a
// mirrored one flips it, and the constraint surface still lies outside.
TEST_F(ShellOffsets, MirroredReferenceFlipsOrientationInTheReferenceUpdate) {
    shape mirrored = unit_sphere(4);
    mirrored.zc *= -1;
    set_shape(*shell->undeformed_surface, mirrored);
    set_shape(*shell->midplane_surface, mirrored);
    shell->update_reference_state();
    EXPECT_TRUE(shell->orientation_set);
    EXPECT_EQ(shell->orientation, -1);
    const spherical_mesh& ref = *shell->undeformed_surface->mesh;
    for (int i = 0; i < ref.n_vertices; ++i) {
        const double n = norm3(ref.vertex_normals[i]);
        EXPECT_NEAR(norm3(shell->constraint_surface_points[i]), 1 + 5.25 * n, 1e-3);
        EXPECT_GT(norm3(shell->outer_surface_points[i]), norm3(shell->inner_surface_points[i]));
    }
    EXPECT_NEAR(shell->outer_volume, 4 * M_PI / 3 * std::pow(1.25, 3), 0.1);
    EXPECT_NEAR(shell->inner_volume, 4 * M_PI / 3 * std::pow(0.75, 3), 0.05);
    EXPECT_NEAR(shell->inner_area, 4 * M_PI * 0.75 * 0.75, 0.1);
}

TEST_F(ShellOffsets, ZeroThicknessSetsCoincideWithTheMesh) {
    shell->set_thickness(0);
    const spherical_mesh& mesh = *shell->midplane_surface->mesh;
    for (int i = 0; i < mesh.n_vertices; ++i) {
        EXPECT_EQ(distance(shell->outer_surface_points[i], mesh.points[i]), 0);
        EXPECT_EQ(distance(shell->inner_surface_points[i], mesh.points[i]), 0);
    }
    shell->update_reference_state();
    const spherical_mesh& ref = *shell->undeformed_surface->mesh;
    for (int i = 0; i < ref.n_vertices; ++i)
        EXPECT_NEAR(distance(shell->constraint_surface_points[i], ref.points[i]),
                    5 * norm3(ref.vertex_normals[i]), 1e-12);
}

// The constraint surface lies the spacing beyond the undeformed outer surface;
// the sets hold the working offsets afterwards.
TEST_F(ShellOffsets, ReferenceStateBuildsConstraintAndKeepsWorkingOffsets) {
    set_shape(*shell->midplane_surface, scaled(unit_sphere(4), 2));
    shell->update_reference_state();
    const spherical_mesh& ref = *shell->undeformed_surface->mesh;
    ASSERT_EQ(static_cast<int>(shell->constraint_surface_points.size()), ref.n_vertices);
    for (int i = 0; i < ref.n_vertices; ++i) {
        const double n = norm3(ref.vertex_normals[i]);
        EXPECT_NEAR(distance(shell->constraint_surface_points[i], ref.points[i]), (0.25 + 5) * n,
                    1e-12);
        EXPECT_NEAR(norm3(shell->constraint_surface_points[i]), 1 + 5.25 * n, 1e-3);
        EXPECT_NEAR(norm3(shell->outer_surface_points[i]), 2 + 0.25 * n, 2e-3);
    }
    // The stored volumes are those of the undeformed offsets.
    EXPECT_NEAR(shell->outer_volume, 4 * M_PI / 3 * std::pow(1.25, 3), 0.1);
    EXPECT_EQ(shell->dual_basis_1.rows(), 256);
    EXPECT_EQ(shell->right_cauchy_green.rows(), 256);
    EXPECT_EQ(shell->principal_stretches.cols(), 2);
}

TEST_F(ShellOffsets, LightUpdateFollowsTheShapeWithStaleNormals) {
    shell->update_offset_surfaces();
    const spherical_mesh& mesh = *shell->midplane_surface->mesh;
    const std::vector<mesh_point> normals = mesh.vertex_normals;
    const std::vector<mesh_point> before = mesh.points;
    shell->midplane_surface->xc(0) += 3;  // translate by 3 in x
    shell->update_offset_points();
    EXPECT_FALSE(mesh.curvature_ready);
    for (int i = 0; i < mesh.n_vertices; ++i) {
        EXPECT_EQ(mesh.vertex_normals[i], normals[i]);
        mesh_point expected = mesh.points[i];
        for (int c = 0; c < 3; ++c) expected[c] -= normals[i][c] * 0.5 / 2;
        EXPECT_NEAR(distance(shell->outer_surface_points[i], expected), 0, 1e-12);
        EXPECT_NEAR(mesh.points[i][0], before[i][0] + 3, 1e-12);
    }

    // Sets from another mesh are resized, never written past.
    shell->midplane_surface->set_mesh(1);
    shell->update_offset_points();
    EXPECT_EQ(static_cast<int>(shell->outer_surface_points.size()), 162);
}

// Without the derivatives at the vertices, everything the offsets, the
// orientation and the displays read comes out bit for bit as from the full
// update: random shapes, the orientation still to fix or
// fixed, a mirrored shape that flips it.
TEST_F(ShellOffsets, RunUpdateMatchesTheFullUpdate) {
    for (unsigned seed = 1; seed <= 4; ++seed)
        for (bool mirrored : {false, true})
            for (bool orientation_set : {false, true}) {
                shape c = scaled(random_shape(4, 4, seed, 0.04), 10);
                if (mirrored) c.xc = -c.xc;
                set_shape(*shell->midplane_surface, c);
                const spherical_mesh& mesh = *shell->midplane_surface->mesh;
                auto run = [&](bool full) {
                    shell->orientation_set = orientation_set;
                    shell->orientation = 1;
                    if (full)
                        shell->update_offset_surfaces();
                    else
                        shell->update_run_offsets();
                    return std::make_tuple(shell->outer_surface_points, shell->inner_surface_points,
                                           shell->orientation, shell->orientation_set, mesh.points,
                                           mesh.vertex_normals, mesh.vertex_field,
                                           mesh.vertex_mean_curvature, mesh.volume,
                                           shell->outer_volume, shell->inner_volume);
                };
                const auto full = run(true);
                EXPECT_EQ(run(false), full) << "seed " << seed << " mirrored " << mirrored
                                            << " orientation set " << orientation_set;
            }
}

TEST_F(ShellOffsets, OuterAgainstConstraintSurface) {
    shell->update_reference_state();
    EXPECT_EQ(shell->outer_hits_constraint_surface(), 0);  // the undeformed shell itself

    // A working sphere of the constraint's radius, shifted: the two cross.
    shape crossing = scaled(unit_sphere(4), 6.0);
    crossing.xc(0) = 2;
    set_shape(*shell->midplane_surface, crossing);
    shell->update_offset_surfaces();
    EXPECT_EQ(shell->outer_hits_constraint_surface(), 1);

    // Far beyond the constraint surface: nested, no crossing.
    set_shape(*shell->midplane_surface, scaled(unit_sphere(4), 20.0));
    shell->update_offset_surfaces();
    EXPECT_EQ(shell->outer_hits_constraint_surface(), 0);
}

// A constraint surface from a coarser undeformed mesh than the working one:
// faces that reach past it are skipped, nothing is read outside the sets.
TEST_F(ShellOffsets, MismatchedMeshesStayInBounds) {
    shell->undeformed_surface->set_mesh(1);
    shell->update_reference_state();
    ASSERT_EQ(shell->constraint_surface_points.size(), 162u);
    ASSERT_EQ(shell->outer_surface_points.size(), 642u);
    EXPECT_EQ(shell->outer_hits_constraint_surface(), 0);
}

class DualBasis : public ::testing::TestWithParam<int> {};

TEST_P(DualBasis, Identities) {
    auto shell = make_shell(6, 20, 1, 2);
    shape s = GetParam() == 0 ? ellipsoid(6, 1, 2, 3) : random_shape(6, 5, 41u, 0.08);
    set_shape(*shell->undeformed_surface, s);
    shell->update_reference_state();
    const sh_surface& u = *shell->undeformed_surface;
    const Eigen::MatrixXd& A1 = shell->dual_basis_1;
    const Eigen::MatrixXd& A2 = shell->dual_basis_2;
    ASSERT_EQ(A1.rows(), u.X_theta.rows());
    for (Eigen::Index g = 0; g < A1.rows(); ++g) {
        const double scale = A1.row(g).norm() * u.X_theta.row(g).norm() +
                             A2.row(g).norm() * u.X_phi.row(g).norm();
        EXPECT_NEAR(A1.row(g).dot(u.X_theta.row(g)), 1, 1e-13 * scale);
        EXPECT_NEAR(A2.row(g).dot(u.X_phi.row(g)), 1, 1e-13 * scale);
        EXPECT_NEAR(A1.row(g).dot(u.X_phi.row(g)), 0, 1e-13 * scale);
        EXPECT_NEAR(A2.row(g).dot(u.X_theta.row(g)), 0, 1e-13 * scale);
        EXPECT_NEAR(A1.row(g).dot(u.normal.row(g)), 0, 1e-13 * A1.row(g).norm());
        EXPECT_NEAR(A2.row(g).dot(u.normal.row(g)), 0, 1e-13 * A2.row(g).norm());
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, DualBasis, ::testing::Values(0, 1));

}  // namespace
