// Active region: fold masks, preferred curvature, moduli fields and area
// fractions from thresholded scalar fields.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "test_shell_support.h"

using namespace shell_test;

namespace {

// Expression surface carrying two fields: √3·cosθ (the l = 1, m = 0 basis
// function) and a constant.
std::unique_ptr<shell_object> shell_with_fields(int gdim = 40) {
    // The default grid of 40 keeps the area fractions close to their continuum values; tests that
    // check rules rather than accuracy pass 16, which gives 16 · 16 = 256 grid points.
    auto shell = make_shell(4, gdim, 1, 4);
    sh_surface& e = *shell->expression_field_surface;
    // Degree 4 needs (4 + 1)² = 25 coefficient rows. With rows ordered as l² + l + m, the constant
    // sits in row 0 and l = 1, m = 0 in row 2.
    e.field_coefficients = Eigen::MatrixXd::Zero(25, 2);
    e.field_coefficients(2, 0) = 1;    // cos θ
    e.field_coefficients(0, 1) = 2.5;  // constant
    // The names cover x, y and z before the fields, but the fold indices count columns of
    // field_coefficients alone: index 0 selects cos and index 1 selects flat.
    e.component_names = {"x", "y", "z", "cos", "flat"};
    return shell;
}

// isFinite rejects infinities as well as NaN, so a division by a zero range or norm would show up
// either way.
bool all_finite(const Eigen::MatrixXd& m) { return m.array().isFinite().all(); }

struct fraction_case {
    double threshold, exponent;
};

class CosineFold : public ::testing::TestWithParam<fraction_case> {};

// The grid fraction equals its quadrature (computed from the θ nodes here)
// and approaches the continuum value 1 − t^(1/e).
TEST_P(CosineFold, AreaFractionAgainstContinuum) {
    const fraction_case p = GetParam();
    auto shell = shell_with_fields();
    shell->fold1_sf1_index = 0;
    shell->set_fold1_sf1_exponent(p.exponent);
    shell->set_fold1_threshold(p.threshold);
    shell->midplane_surface->area = 1e6;  // stale on purpose: the fraction must not use it
    shell->update_active_region();

    const sh_basis& b = *shell->midplane_surface->basis;
    const int gdim = b.gdim;
    // The first and last nodes give the extremes of cos θ on the grid, not ±1. Rescaling by them
    // takes the activation exactly from 1 down to 0, and the factor √3 of the basis function
    // cancels.
    const double c_first = std::cos(b.theta_nodes(0)), c_last = std::cos(b.theta_nodes(gdim - 1));
    // For a positive exponent e, f^e > t is the same as f > t^(1/e), so the fold can be found from
    // f alone. Threshold 0.3 with exponent 2 gives tau ≈ 0.548.
    const double tau = std::pow(p.threshold, 1 / p.exponent);
    double inside = 0, total = 0;
    for (int i = 0; i < gdim; ++i) {
        const double f = (std::cos(b.theta_nodes(i)) - c_last) / (c_first - c_last);
        // The azimuthal factor is the same for each ring and is left out, since it cancels in
        // inside / total.
        const double dA = b.theta_weights(i) * std::sin(b.theta_nodes(i));
        total += dA;
        if (f > tau) inside += dA;
    }
    EXPECT_NEAR(shell->fold1_area_fraction, inside / total, 1e-12);
    // In the continuum f = (1 + cos θ) / 2, so f > tau is a cap holding 1 − tau of the sphere:
    // threshold 0.8 with exponent 0.5 gives tau = 0.64 and a fraction of 0.36. The loose tolerance
    // is needed because a ring counts wholly as inside or outside.
    EXPECT_NEAR(shell->fold1_area_fraction, 1 - tau, 0.04);
    EXPECT_EQ(shell->fold2_area_fraction, 0);

    // Inside the fold the moduli are the fold's, elsewhere the tissue's.
    const Eigen::MatrixXd& mask = shell->fold1_mask;
    for (Eigen::Index g = 0; g < mask.rows(); ++g) {
        // Exact equality is meant: a grid point takes one modulus or the other, with no blending
        // at the edge of the fold.
        EXPECT_EQ(shell->shear_modulus_field(g),
                  mask(g) ? shell->fold1_shear_modulus : shell->shear_modulus);
        EXPECT_EQ(shell->bending_modulus_field(g),
                  mask(g) ? shell->fold1_bending_modulus : shell->bending_modulus);
    }

    // A positive factor on the field changes nothing.
    const Eigen::MatrixXd before = mask;
    // mask is a reference to the live member, so the comparison needs the copy taken before the
    // update. The factor 3.7 scales the field's range and its offsets alike and drops out of the
    // rescaling.
    shell->expression_field_surface->field_coefficients *= 3.7;
    shell->update_active_region();
    EXPECT_EQ(shell->fold1_mask, before);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, CosineFold,
                         ::testing::Values(fraction_case{0.5, 1}, fraction_case{0.3, 2},
                                           fraction_case{0.8, 0.5}, fraction_case{0.61, 3},
                                           fraction_case{0.15, 1}));

TEST(ActiveRegion, NoFieldFillsBaseValues) {
    auto shell = make_shell(4, 16, 1, 4);
    // Vertex values are supplied without selecting a field. They still set the length of the
    // vertex mask, 30, but none of them counts as inside.
    shell->fold1_sf1_at_vertices.assign(30, 1.0);
    shell->fold2_sf1_at_vertices.assign(30, 1.0);
    shell->update_active_region();
    const Eigen::Index N = 256;
    for (const Eigen::MatrixXd* f : {&shell->fold1_sf1_field, &shell->fold1_sf2_field,
                                     &shell->fold1_sf3_field, &shell->fold2_sf1_field,
                                     &shell->fold2_sf2_field, &shell->fold2_sf3_field}) {
        ASSERT_EQ(f->rows(), N);
        EXPECT_EQ(f->cwiseAbs().maxCoeff(), 0);
    }
    ASSERT_EQ(shell->shear_modulus_field.rows(), N);
    EXPECT_EQ(shell->shear_modulus_field.minCoeff(), shell->shear_modulus);
    EXPECT_EQ(shell->bulk_modulus_field.maxCoeff(), shell->bulk_modulus);
    EXPECT_EQ(shell->bending_modulus_field.maxCoeff(), shell->bending_modulus);
    EXPECT_EQ(shell->preferred_mean_curvature, shell->undeformed_surface->H);
    EXPECT_EQ(shell->fold1_mask.rows(), N);
    EXPECT_EQ(shell->fold1_mask.cwiseAbs().maxCoeff(), 0);
    EXPECT_EQ(shell->fold1_area_fraction, 0);
    EXPECT_EQ(shell->fold1_vertex_mask.rows(), 30);
    EXPECT_EQ(shell->fold1_vertex_count, 0);

    // The base curvature changes from the undeformed surface's H to zero, and the result is read
    // only after another update_active_region.
    shell->set_use_undeformed_c0(0);
    shell->update_active_region();
    EXPECT_EQ(shell->preferred_mean_curvature.cwiseAbs().maxCoeff(), 0);
}

TEST(ActiveRegion, ExponentZeroGivesConstantActivation) {
    auto shell = shell_with_fields(16);
    shell->fold1_sf1_index = 0;  // selected, exponent 0: takes no part
    // With exponent 0 the value 0.3 has no influence: the activation is the same at each vertex
    // and grid point and lies above the default threshold, so everything is inside.
    shell->fold1_sf1_at_vertices.assign(20, 0.3);
    shell->update_active_region();
    EXPECT_DOUBLE_EQ(shell->fold1_area_fraction, 1.0);
    EXPECT_EQ(shell->fold1_vertex_count, 20);
    EXPECT_EQ(shell->fold1_total_count, 20);
    EXPECT_DOUBLE_EQ(shell->fold1_area_fraction_vis, 1.0);
    // The constant activation is 1, and 1 > 1 is false, so the whole surface leaves the fold at
    // once.
    shell->set_fold1_threshold(1.0);
    shell->update_active_region();
    EXPECT_EQ(shell->fold1_area_fraction, 0);
    EXPECT_EQ(shell->fold1_vertex_count, 0);
}

TEST(ActiveRegion, OverlapRule) {
    auto shell = shell_with_fields(16);
    // A zero base leaves only what the folds add, so the curvatures below can be compared with the
    // fold terms directly.
    shell->set_use_undeformed_c0(0);
    shell->fold1_sf1_index = 0;
    // Both folds use the same field, exponent and threshold, so their masks coincide and each
    // point inside one fold is an overlap point.
    shell->fold2_sf1_index = 0;
    shell->set_fold1_sf1_exponent(1);
    shell->set_fold2_sf1_exponent(1);
    shell->set_fold1_threshold(0.5);
    shell->set_fold2_threshold(0.5);

    shell->set_fold1_target_curvature(10);
    shell->set_fold2_target_curvature(10);
    shell->update_active_region();
    // Without a non-empty fold the overlap checks in the loop would pass without being run.
    ASSERT_GT(shell->fold1_area_fraction, 0);
    for (Eigen::Index g = 0; g < shell->fold1_mask.rows(); ++g) {
        ASSERT_EQ(shell->fold1_mask(g), shell->fold2_mask(g));
        if (shell->fold1_mask(g)) {
            EXPECT_EQ(shell->preferred_mean_curvature(g), 0);  // C1 <= C2 keeps the base
            // In an overlap neither fold wins: shear and bending moduli are the plain mean of the
            // two folds' values, whatever the target curvatures are.
            EXPECT_EQ(shell->shear_modulus_field(g),
                      (shell->fold1_shear_modulus + shell->fold2_shear_modulus) / 2);
            EXPECT_EQ(shell->bending_modulus_field(g),
                      (shell->fold1_bending_modulus + shell->fold2_bending_modulus) / 2);
        } else {
            EXPECT_EQ(shell->preferred_mean_curvature(g), 0);
            EXPECT_EQ(shell->shear_modulus_field(g), shell->shear_modulus);
        }
    }

    // C1 > C2: both activations are added, the L2-normalised values.
    shell->set_fold1_target_curvature(20);
    shell->update_active_region();
    const Eigen::MatrixXd& f = shell->fold1_sf1_field;
    // The norm runs over all grid points, not just those in the fold. Fold 2 has the same
    // activation, so the two terms 20 · f / norm and 10 · f / norm combine; where f / norm is 0.05
    // the curvature is 1.5.
    const double norm = f.norm();
    for (Eigen::Index g = 0; g < f.rows(); ++g) {
        if (shell->fold1_mask(g)) {
            EXPECT_NEAR(shell->preferred_mean_curvature(g), (20 + 10) * f(g) / norm, 1e-12);
        }
    }

    // Fold 1 alone.
    shell->fold2_sf1_index = -1;
    // f refers to the live field, which this update recomputes. The earlier norm stays valid
    // because none of fold 1's inputs have changed.
    shell->update_active_region();
    for (Eigen::Index g = 0; g < f.rows(); ++g)
        if (shell->fold1_mask(g)) {
            EXPECT_NEAR(shell->preferred_mean_curvature(g), 20 * f(g) / norm, 1e-12);
            EXPECT_EQ(shell->shear_modulus_field(g), shell->fold1_shear_modulus);
        }
    EXPECT_EQ(shell->fold2_area_fraction, 0);
}

TEST(ActiveRegion, ThresholdIsStrict) {
    auto shell = shell_with_fields(16);
    shell->fold1_sf1_index = 0;
    shell->set_fold1_sf1_exponent(1);
    shell->set_fold1_threshold(1.0);  // the maximum itself is not above it
    // The largest value occurs twice, and neither copy passes a threshold of 1. At threshold 0
    // only the 0.0 entry stays out, which gives the count of 3 below.
    shell->fold1_sf1_at_vertices = {0.0, 0.5, 1.0, 1.0};
    shell->update_active_region();
    EXPECT_EQ(shell->fold1_area_fraction, 0);
    EXPECT_EQ(shell->fold1_vertex_count, 0);
    shell->set_fold1_threshold(0.0);  // everything positive is inside
    shell->update_active_region();
    EXPECT_EQ(shell->fold1_vertex_count, 3);
    EXPECT_LT(shell->fold1_area_fraction, 1.0);  // the lowest grid ring has activation 0
    EXPECT_GT(shell->fold1_area_fraction, 0.9);
}

TEST(ActiveRegion, VertexMaskUsesRawValues) {
    auto shell = shell_with_fields(16);
    shell->fold1_sf1_index = 0;
    shell->set_fold1_sf1_exponent(2);
    shell->set_fold1_threshold(0.25);
    std::vector<double> ramp(101);
    for (int j = 0; j <= 100; ++j) ramp[j] = j / 100.0;
    // The ramp has 101 values and the one at j = 50 lies exactly on the limit, 0.5² = 0.25, so it
    // is excluded; j = 51 to 100 leaves 50 vertices.
    shell->fold1_sf1_at_vertices = ramp;
    shell->update_active_region();
    EXPECT_EQ(shell->fold1_vertex_count, 50);  // v² > 0.25 ⇔ v > 0.5
    EXPECT_EQ(shell->fold1_total_count, 101);
    EXPECT_DOUBLE_EQ(shell->fold1_area_fraction_vis, 50.0 / 101);
    for (int j = 0; j <= 100; ++j) EXPECT_EQ(shell->fold1_vertex_mask(j), j > 50 ? 1 : 0);

    // The vertex threshold is relative to the largest activation, so a common positive factor
    // leaves the count alone: the limit grows by 3.7² together with the squared values.
    for (double& v : shell->fold1_sf1_at_vertices) v *= 3.7;
    shell->update_active_region();
    EXPECT_EQ(shell->fold1_vertex_count, 50);

    // Fold 2 counts on its own vectors.
    shell->fold2_sf1_index = 0;
    shell->set_fold2_sf1_exponent(1);
    // The limit is 0.8 · 5 = 4, and the value 4 does not exceed it, so one vertex in five remains.
    shell->fold2_sf1_at_vertices = {1, 2, 3, 4, 5};
    shell->update_active_region();
    EXPECT_EQ(shell->fold2_vertex_count, 1);  // 5 > 0.8·5 only
    EXPECT_DOUBLE_EQ(shell->fold2_area_fraction_vis, 0.2);
}

TEST(ActiveRegion, NegativeExponentActsAsOneOnTheGrid) {
    auto shell = shell_with_fields(16);
    shell->fold1_sf1_index = 0;
    shell->set_fold1_sf1_exponent(1);
    shell->update_active_region();
    // A copy is needed here, as the next update overwrites fold1_mask. The threshold stays the
    // same, so only the exponent could change the mask.
    const Eigen::MatrixXd mask_one = shell->fold1_mask;
    shell->set_fold1_sf1_exponent(-2);
    shell->update_active_region();
    EXPECT_EQ(shell->fold1_mask, mask_one);
}

// Inputs that have no sensible activation leave no NaN behind, and a NaN is
// never inside a fold.
TEST(ActiveRegion, DegenerateInputsGiveNoNaN) {
    auto shell = shell_with_fields(16);
    auto check_finite = [&]() {
        EXPECT_TRUE(all_finite(shell->fold1_sf1_field));
        EXPECT_TRUE(all_finite(shell->preferred_mean_curvature));
        EXPECT_TRUE(all_finite(shell->shear_modulus_field));
        EXPECT_TRUE(all_finite(shell->bending_modulus_field));
        EXPECT_TRUE(std::isfinite(shell->fold1_area_fraction));
        EXPECT_TRUE(std::isfinite(shell->fold1_area_fraction_vis));
    };

    // A constant field: nothing to normalise, nothing inside.
    shell->fold1_sf1_index = 1;
    // The field's maximum equals its minimum up to rounding, so rescaling by the range has nothing
    // to divide by.
    shell->set_fold1_sf1_exponent(1);
    shell->fold1_sf1_at_vertices.assign(10, 0.0);  // zero-norm vertex activation
    shell->update_active_region();
    check_finite();
    EXPECT_EQ(shell->fold1_area_fraction, 0);
    EXPECT_EQ(shell->fold1_vertex_count, 0);

    // A negative vertex value to a fractional power.
    shell->fold1_sf1_index = 0;
    shell->set_fold1_sf1_exponent(0.5);
    // A negative base to the power 0.5 is NaN. Those two vertices must stay outside without
    // spoiling the maximum: 1.0 still passes the default limit of 0.8, while 0.25 gives only 0.5.
    shell->fold1_sf1_at_vertices = {-1.0, 0.25, 1.0, -4.0};
    shell->update_active_region();
    check_finite();
    EXPECT_EQ(shell->fold1_vertex_mask(0), 0);
    EXPECT_EQ(shell->fold1_vertex_mask(3), 0);
    EXPECT_EQ(shell->fold1_vertex_mask(2), 1);

    // A NaN exponent and a NaN threshold.
    shell->set_fold1_sf1_exponent(std::nan(""));
    // For a NaN exponent only finite results are required; which points end up inside is left
    // open.
    shell->update_active_region();
    check_finite();
    shell->set_fold1_sf1_exponent(1);
    // Any comparison with NaN is false, so no grid point or vertex can be above this threshold and
    // both counts fall to zero.
    shell->set_fold1_threshold(std::nan(""));
    shell->update_active_region();
    check_finite();
    EXPECT_EQ(shell->fold1_area_fraction, 0);
    EXPECT_EQ(shell->fold1_vertex_count, 0);
}

// An index past the expression surface's columns acts as no field.
TEST(ActiveRegion, InvalidIndexActsAsNone) {
    auto shell = shell_with_fields(16);
    // The surface has two field columns, so 0 and 1 are the valid indices. The exponent is set to
    // 1 so that the index alone keeps the field out.
    shell->fold1_sf1_index = 5;
    shell->set_fold1_sf1_exponent(1);
    shell->update_active_region();
    EXPECT_EQ(shell->fold1_area_fraction, 0);
    EXPECT_EQ(shell->fold1_sf1_field.cwiseAbs().maxCoeff(), 0);
    EXPECT_EQ(shell->shear_modulus_field.maxCoeff(), shell->shear_modulus);
}

}  // namespace
