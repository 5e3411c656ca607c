// Shell record: constructor defaults, moduli, setters, degree changes and the
// parameter report.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "test_shell_support.h"

using shell_test::make_shell;

namespace {

// Builds shells and checks the values they hold after construction, after setters, after changes
// of degree or grid, and in the printed report. The moduli are derived from Young's modulus,
// Poisson's ratio and thickness, and the setters recompute them; tests that write the thickness
// coefficient directly therefore do so before calling a setter. A bare shell_object is enough for
// checks of stored numbers, while make_shell supplies the shell where geometry is read. Exact
// comparison is used for stored or bit-for-bit results, near comparison where rounding may differ.
TEST(ShellModel, ConstructorDefaults) {
    // The arguments are the surface degree, the grid size, the mesh id and the degree of the
    // expression fields, as the checks on the surfaces below confirm.
    shell_object shell(4, 10, 2, 3);
    EXPECT_EQ(shell.version, 2000);
    EXPECT_EQ(shell.young_modulus, 100);
    EXPECT_EQ(shell.fold1_young_modulus, 2000);
    EXPECT_EQ(shell.fold2_young_modulus, 1000);
    EXPECT_EQ(shell.poisson_ratio, 0.45);
    EXPECT_EQ(shell.fold1_poisson_ratio, 0.45);
    EXPECT_EQ(shell.fold2_poisson_ratio, 0.45);
    EXPECT_EQ(shell.fold1_stiffness_factor, 20);
    EXPECT_EQ(shell.fold2_stiffness_factor, 10);
    EXPECT_EQ(shell.fold1_target_curvature, 20);
    EXPECT_EQ(shell.fold2_target_curvature, 10);
    EXPECT_EQ(shell.fold1_threshold, 0.5);
    EXPECT_EQ(shell.fold2_threshold, 0.8);
    EXPECT_EQ(shell.constraint_spacing, 5);
    EXPECT_EQ(shell.expression_lmax, 3);
    EXPECT_EQ(shell.use_undeformed_c0, 1);
    EXPECT_FALSE(shell.orientation_set);
    EXPECT_EQ(shell.orientation, 1);
    for (int index : {shell.fold1_sf1_index, shell.fold1_sf2_index, shell.fold1_sf3_index,
                      shell.fold2_sf1_index, shell.fold2_sf2_index, shell.fold2_sf3_index})
        EXPECT_EQ(index, -1);
    for (double e : {shell.fold1_sf1_exponent, shell.fold1_sf2_exponent, shell.fold1_sf3_exponent,
                     shell.fold2_sf1_exponent, shell.fold2_sf2_exponent, shell.fold2_sf3_exponent})
        EXPECT_EQ(e, 0);
    // Degree 4 gives (4 + 1)² = 25 coefficients. Coefficient 0 holds the uniform thickness and the
    // other 24 are zero. The size must be right before the coefficients are read.
    ASSERT_EQ(shell.thickness_field.rows(), 25);
    EXPECT_EQ(shell.thickness_field(0), 0.5);
    EXPECT_EQ(shell.thickness_field.bottomRows(24).cwiseAbs().maxCoeff(), 0);
    EXPECT_EQ(shell.expression_field_surface->basis->L_max, 3);
    EXPECT_EQ(shell.midplane_surface->basis->L_max, 4);
    EXPECT_EQ(shell.undeformed_surface->basis->gdim, 10);
    EXPECT_EQ(shell.midplane_surface->mesh->mesh_id, 2);
    // The work matrices and offset surfaces have no size yet; a constructed shell has not been
    // evaluated.
    EXPECT_TRUE(shell.dual_basis_1.size() == 0 && shell.shear_modulus_field.size() == 0);
    EXPECT_TRUE(shell.inner_surface_points.empty() && shell.constraint_surface_points.empty());
    EXPECT_EQ(shell.stretch_energy, 0);
    EXPECT_EQ(shell.bending_energy, 0);

    // The derived moduli of E = 100, ν = 0.45, h = 0.5.
    EXPECT_DOUBLE_EQ(shell.shear_modulus, 100.0 / 2 / 1.45);
    // The denominator 1 − 2ν is 0.1 here, so the bulk modulus is 333.33, about ten times the shear
    // modulus 34.48.
    EXPECT_DOUBLE_EQ(shell.bulk_modulus, 100.0 / 3 / (1 - 0.9));
    EXPECT_DOUBLE_EQ(shell.lame_lambda, 45.0 / (1 - 0.9) / 1.45);
    // With h³ = 0.125 this is 12.5/12/0.7975 = 1.30617.
    const double D = 0.5 * 0.5 * 0.5 * 100 / 12 / (1 - 0.45 * 0.45);
    EXPECT_DOUBLE_EQ(shell.bending_modulus, D);
    EXPECT_DOUBLE_EQ(shell.fold1_shear_modulus, 2000.0 / 2 / 1.45);
    EXPECT_DOUBLE_EQ(shell.fold2_bulk_modulus, 1000.0 / 3 / (1 - 0.9));
    EXPECT_DOUBLE_EQ(shell.fold1_bending_modulus, 20 * D);
    EXPECT_DOUBLE_EQ(shell.fold2_bending_modulus, 10 * D);
}

// Each modulus is evaluated with its quotients left to right, as stored
// sessions and reports of the model carry them.
TEST(ShellModel, ModuliInTheirWrittenOrder) {
    shell_object shell(2, 6, 1, 2);
    // Writing the coefficient does not update the bending modulus by itself; the setters that
    // follow bring it in line, so this has to come first.
    shell.thickness_field(0) = 0.7;
    shell.set_young_modulus(777.7);
    shell.set_poisson_ratio(0.33);
    // Values at which a regrouped quotient changes the last bits.
    const double E = 777.7, nu = 0.33, h = 0.7;
    // The fold moduli start from these products, 15554 and 7777, with the default stiffness
    // factors 20 and 10.
    const double E1 = 20 * E, E2 = 10 * E;
    // Exact comparison on purpose. Dividing twice rounds after each quotient, while dividing by
    // the product of both denominators rounds in other places, so the form of the expression is
    // part of what is tested.
    EXPECT_EQ(shell.lame_lambda, nu * E / (1 - 2 * nu) / (1 + nu));
    EXPECT_EQ(shell.shear_modulus, E / 2 / (1 + nu));
    EXPECT_EQ(shell.bulk_modulus, E / 3 / (1 - 2 * nu));
    const double D = h * h * h * E / 12 / (1 - nu * nu);
    EXPECT_EQ(shell.bending_modulus, D);
    EXPECT_EQ(shell.fold1_lame_lambda, nu * E1 / (1 - 2 * nu) / (1 + nu));
    EXPECT_EQ(shell.fold2_lame_lambda, nu * E2 / (1 - 2 * nu) / (1 + nu));
    EXPECT_EQ(shell.fold1_shear_modulus, E1 / 2 / (1 + nu));
    EXPECT_EQ(shell.fold1_bulk_modulus, E1 / 3 / (1 - 2 * nu));
    // The fold's bending modulus is the stiffness factor times the finished D. Building it from E1
    // is equal on paper but may differ in the last bits.
    EXPECT_EQ(shell.fold1_bending_modulus, 20 * D);
    EXPECT_EQ(shell.fold2_shear_modulus, E2 / 2 / (1 + nu));
    EXPECT_EQ(shell.fold2_bulk_modulus, E2 / 3 / (1 - 2 * nu));
    EXPECT_EQ(shell.fold2_bending_modulus, 10 * D);
}

// One material of the parameterized test: the first two values go to the Young's modulus and
// Poisson's ratio setters, the third into thickness coefficient 0.
struct material_case {
    double E, nu, h;
};

class ShellModuli : public ::testing::TestWithParam<material_case> {};

// The moduli obey the elastic identities for every material.
TEST_P(ShellModuli, ElasticIdentities) {
    const material_case m = GetParam();
    shell_object shell(2, 6, 1, 2);
    shell.thickness_field(0) = m.h;
    shell.set_young_modulus(m.E);
    shell.set_poisson_ratio(m.nu);
    const double lambda = shell.lame_lambda, mu = shell.shear_modulus;
    // The tolerance is relative because the bulk modulus varies widely: it is 0.5 for the softest
    // material and about 8333 for ν = 0.499.
    EXPECT_NEAR(shell.bulk_modulus, lambda + 2 * mu / 3, 1e-12 * std::fabs(shell.bulk_modulus));
    // Absolute tolerance, since one of the materials has ν = 0 and a relative one would vanish
    // there.
    EXPECT_NEAR(m.nu, lambda / (2 * (lambda + mu)), 1e-13);
    EXPECT_NEAR(m.E, mu * (3 * lambda + 2 * mu) / (lambda + mu), 1e-12 * m.E);
    // Divides the bending modulus by its own formula, so the result is 1 whatever the size of E
    // and h.
    EXPECT_NEAR(shell.bending_modulus * 12 * (1 - m.nu * m.nu) / (m.E * m.h * m.h * m.h), 1.0,
                1e-13);
    // Fold copies follow the stiffness factors.
    EXPECT_DOUBLE_EQ(shell.fold1_young_modulus, 20 * m.E);
    EXPECT_NEAR(shell.fold1_shear_modulus, 20 * mu, 1e-12 * 20 * mu);
    // The absolute value is needed because lambda is negative for negative ν: E = 2e5 and ν = -0.5
    // give -1e5/2/0.5 = -1e5.
    EXPECT_NEAR(shell.fold2_lame_lambda, 10 * lambda, 1e-12 * std::fabs(10 * lambda));
    EXPECT_DOUBLE_EQ(shell.fold1_bending_modulus, 20 * shell.bending_modulus);
    EXPECT_EQ(shell.fold1_poisson_ratio, m.nu);
    EXPECT_EQ(shell.fold2_poisson_ratio, m.nu);
}

// Poisson's ratio runs from -0.5 through 0 to 0.499, where 1 − 2ν has shrunk to 0.002 and rounding
// in lambda and the bulk modulus is amplified.
INSTANTIATE_TEST_SUITE_P(Materials, ShellModuli,
                         ::testing::Values(material_case{100, 0.45, 0.5},
                                           material_case{1000, 0.3, 2.0},
                                           material_case{1.5, 0.0, 10.0},
                                           material_case{2e5, -0.5, 0.1},
                                           material_case{50, 0.499, 3.0}));

TEST(ShellModel, SettersKeepTheInvariants) {
    shell_object shell(2, 6, 1, 2);
    shell.set_poisson_ratio(0.3);
    EXPECT_EQ(shell.fold1_young_modulus, 2000);  // ν leaves E1 and E2 alone
    EXPECT_EQ(shell.fold2_young_modulus, 1000);

    // Saved after ν has changed, so it is the right base for the fold factors 7 and 3.
    const double D = shell.bending_modulus;
    // The fold's Young's modulus is rebuilt as the factor times the current tissue value, 7·100 =
    // 700.
    shell.set_fold1_stiffness_factor(7);
    EXPECT_EQ(shell.fold1_young_modulus, 700);
    EXPECT_DOUBLE_EQ(shell.fold1_bending_modulus, 7 * D);
    shell.set_fold2_stiffness_factor(3);
    EXPECT_EQ(shell.fold2_young_modulus, 300);
    EXPECT_DOUBLE_EQ(shell.fold2_bending_modulus, 3 * D);

    // The factors set above stay in force and are applied to the new value: 7·10 = 70 and 3·10 =
    // 30.
    shell.set_young_modulus(10);
    EXPECT_EQ(shell.fold1_young_modulus, 70);
    EXPECT_EQ(shell.fold2_young_modulus, 30);

    // Zero denominators give infinite moduli and no failure.
    shell.set_poisson_ratio(0.5);
    EXPECT_TRUE(std::isinf(shell.lame_lambda));
    EXPECT_TRUE(std::isinf(shell.bulk_modulus));
    EXPECT_TRUE(std::isfinite(shell.shear_modulus));
}

TEST(ShellModel, ThicknessChangesBendingOnlyAndMovesTheOffsets) {
    auto shell = make_shell(3, 12, 1, 3);
    const double lambda = shell->lame_lambda, mu = shell->shear_modulus, K = shell->bulk_modulus;
    const double D = shell->bending_modulus;
    // Doubles the default thickness of 0.5.
    shell->set_thickness(1.0);
    EXPECT_EQ(shell->get_thickness(), 1.0);
    // The bending modulus contains h³, so doubling h multiplies it by 8, and the fold copies keep
    // their factors 20 and 10 on top.
    EXPECT_DOUBLE_EQ(shell->bending_modulus, 8 * D);
    EXPECT_DOUBLE_EQ(shell->fold1_bending_modulus, 8 * 20 * D);
    EXPECT_DOUBLE_EQ(shell->fold2_bending_modulus, 8 * 10 * D);
    // Exact equality is right here: thickness does not enter these three moduli.
    EXPECT_EQ(shell->lame_lambda, lambda);
    EXPECT_EQ(shell->shear_modulus, mu);
    EXPECT_EQ(shell->bulk_modulus, K);
    // The offsets were rebuilt for the new thickness.
    ASSERT_EQ(static_cast<int>(shell->outer_surface_points.size()),
              shell->midplane_surface->mesh->n_vertices);
    // Vertex 0 stands for the rest; its outer partner has the same index.
    const mesh_point& X = shell->midplane_surface->mesh->points[0];
    const mesh_point& o = shell->outer_surface_points[0];
    const double gap = std::sqrt((o[0] - X[0]) * (o[0] - X[0]) + (o[1] - X[1]) * (o[1] - X[1]) +
                                 (o[2] - X[2]) * (o[2] - X[2]));
    // Offsets left over from the old thickness would give a gap near 0.25, well outside the
    // tolerance.
    EXPECT_NEAR(gap, 0.5, 0.02);  // half the thickness times a near-unit normal
}

TEST(ShellModel, DegreeChangeKeepsThicknessCoefficients) {
    shell_object shell(3, 8, 1, 2);
    // Distinct values let the checks below notice a coefficient that was moved, not just one that
    // was lost.
    for (int k = 0; k < 16; ++k) shell.thickness_field(k) = 0.5 + k;
    // Raising the degree from 3 to 5 grows the vector from 16 to 36. Existing coefficients keep
    // their index and the new ones are zero, so the thickness itself does not change.
    shell.set_lmax(5);
    ASSERT_EQ(shell.thickness_field.rows(), 36);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(shell.thickness_field(k), 0.5 + k);
    for (int k = 16; k < 36; ++k) EXPECT_EQ(shell.thickness_field(k), 0);
    EXPECT_EQ(shell.midplane_surface->basis->L_max, 5);
    EXPECT_EQ(shell.undeformed_surface->basis->L_max, 5);

    // Lowering the degree cuts the vector to (2 + 1)² = 9 and drops the coefficients behind.
    shell.set_lmax(2);
    ASSERT_EQ(shell.thickness_field.rows(), 9);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(shell.thickness_field(k), 0.5 + k);

    shell.set_lmax(2);  // unchanged
    EXPECT_EQ(shell.thickness_field.rows(), 9);

    // The expression fields have a degree of their own, separate from that of the two shape
    // surfaces.
    shell.set_expression_lmax(4);
    EXPECT_EQ(shell.expression_lmax, 4);
    EXPECT_EQ(shell.get_expression_lmax(), 4);
    EXPECT_EQ(shell.expression_field_surface->basis->L_max, 4);

    // The grid size, unlike the degree, is shared: one call changes it on the three surfaces.
    shell.set_gdim(10);
    EXPECT_EQ(shell.midplane_surface->basis->gdim, 10);
    EXPECT_EQ(shell.undeformed_surface->basis->gdim, 10);
    EXPECT_EQ(shell.expression_field_surface->basis->gdim, 10);
}

TEST(ShellModel, CopyMidplaneAdoptsItsDegree) {
    auto shell = make_shell(3, 10, 1, 2);
    // Acts on the midplane surface directly and not through the shell, so the undeformed surface
    // still has degree 3 when the copy starts.
    shell->midplane_surface->set_lmax(5);
    shell->midplane_surface->scale(2);
    // Brings area and other derived values in line with the scaled coefficients before the copy.
    shell->midplane_surface->compute_geometry();
    shell->copy_midplane_to_undeformed();
    EXPECT_EQ(shell->undeformed_surface->basis->L_max, 5);
    EXPECT_EQ(shell->undeformed_surface->xc, shell->midplane_surface->xc);
    // Scaling the unit sphere by 2 gives 4π·2² = 16π. The area is already current after the copy,
    // without a separate call on the undeformed surface.
    EXPECT_NEAR(shell->undeformed_surface->area, 16 * M_PI, 1e-6);
}

TEST(ShellModel, GettersReturnTheStoredValues) {
    shell_object shell(2, 6, 1, 2);
    // The values set here differ from one another, apart from the final flag, so a getter that
    // reads a neighbouring field would fail.
    shell.set_fold1_target_curvature(0.1);
    shell.set_fold2_target_curvature(0.2);
    shell.set_fold1_threshold(0.3);
    shell.set_fold2_threshold(0.4);
    shell.set_fold1_sf1_exponent(1);
    shell.set_fold1_sf2_exponent(2);
    shell.set_fold1_sf3_exponent(3);
    shell.set_fold2_sf1_exponent(4);
    shell.set_fold2_sf2_exponent(5);
    shell.set_fold2_sf3_exponent(6);
    shell.set_constraint_spacing(7);
    shell.set_use_undeformed_c0(0);
    EXPECT_EQ(shell.get_fold1_target_curvature(), 0.1);
    EXPECT_EQ(shell.get_fold2_target_curvature(), 0.2);
    EXPECT_EQ(shell.get_fold1_threshold(), 0.3);
    EXPECT_EQ(shell.get_fold2_threshold(), 0.4);
    EXPECT_EQ(shell.get_fold1_sf1_exponent(), 1);
    EXPECT_EQ(shell.get_fold1_sf2_exponent(), 2);
    EXPECT_EQ(shell.get_fold1_sf3_exponent(), 3);
    EXPECT_EQ(shell.get_fold2_sf1_exponent(), 4);
    EXPECT_EQ(shell.get_fold2_sf2_exponent(), 5);
    EXPECT_EQ(shell.get_fold2_sf3_exponent(), 6);
    EXPECT_EQ(shell.get_constraint_spacing(), 7);
    EXPECT_EQ(shell.use_undeformed_c0, 0);
    // These four were not set in this test and still hold the constructor's defaults.
    EXPECT_EQ(shell.get_young_modulus(), 100);
    EXPECT_EQ(shell.get_poisson_ratio(), 0.45);
    EXPECT_EQ(shell.get_fold1_stiffness_factor(), 20);
    EXPECT_EQ(shell.get_fold2_stiffness_factor(), 10);
}

TEST(ShellReport, FreshShellWordForWord) {
    auto shell = make_shell(4, 20, 1, 2);
    std::ostringstream os;
    // The returned stream must be the one passed in, so that calls can be chained.
    std::ostream& back = shell->print_report(os, *shell);
    EXPECT_EQ(&back, &os);
    // Numbers appear with the stream's default six significant digits: 310.3448… prints as
    // 310.345. The geometry lines are those of the unit sphere, with area 4π, volume 4π/3 and
    // total curvature 1 after division by 4π.
    const std::string expected =
        " ------------------------------------------\n"
        " ------------- SHP SHELL OBJECT -----------\n"
        "Physical Parameters:------------------\n"
        "\tYoung's modulus: 100\n"
        "\tPoisson's ratio: 0.45\n"
        "\tlambda (Lame's first parameter): 310.345\n"
        "\tmiu (shear modulus, Lame's second parameter): 34.4828\n"
        "\tbulk modulus: 333.333\n"
        "\tbending modulus: 1.30617\n"
        "\tAverage thickness: 0.5\n"
        "Other Parameters:------------------\n"
        "\tSF1 exponent: 0\n"
        "\tSF2 exponent: 0\n"
        "\tSF3 exponent: 0\n"
        "\tActive region threshold: 0.5\n"
        "\tActive region stiffness factor: 20\n"
        "\tSpacing factor for outer constraint on shell (>1.0): 5\n"
        "Geometric properties:----------------------\n"
        "\tmid-plane Area: 12.5664\n"
        "\tmid-plane enclosed volume: 4.18879\n"
        "\tTotal Gaussian curvature /(4*pi): 1\n";
    // The whole text is compared, so a changed space, tab or line end fails too.
    EXPECT_EQ(os.str(), expected);

    // Fold 2 does not appear in the report.
    shell->set_fold2_threshold(0.1);
    shell->set_fold2_stiffness_factor(3);
    shell->set_fold2_target_curvature(1);
    shell->set_fold2_sf1_exponent(2);
    // A new stream keeps the first report out of the second comparison.
    std::ostringstream again;
    shell->print_report(again, *shell);
    EXPECT_EQ(again.str(), expected);
}

}  // namespace
