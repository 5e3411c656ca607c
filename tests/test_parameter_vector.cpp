// Parameter vector: free counts and positions for degrees and masks, and
// the scatter of gathered parameters restoring every coefficient bit for bit.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "optimization/parameter_vector.h"
#include "test_shell_support.h"

using namespace shell_test;

namespace {

// One flag per coefficient row and axis; true means that the fit may move the coefficient.
struct mask_set {
    std::vector<bool> x, y, z;
};

enum class pattern { all_free, none_free, mirror, random_half };

mask_set masks_for(int L, pattern p) {
    // A surface of degree L has (L + 1)² coefficients per axis, so L = 2 gives 9.
    const int n = (L + 1) * (L + 1);
    mask_set m{std::vector<bool>(n, p != pattern::none_free), std::vector<bool>(n, p != pattern::none_free),
               std::vector<bool>(n, p != pattern::none_free)};
    if (p == pattern::mirror) {
        // The window's mirror masks: the projection's pattern, the centre fixed.
        sh_surface s(L, 8, 1);
        s.mirror_symmetrize_masks(m.x, m.y, m.z);
        m.x[0] = m.y[0] = m.z[0] = false;
    } else if (p == pattern::random_half) {
        // Seeding with the degree gives the same masks on every run, and each axis gets its own
        // pattern.
        std::mt19937 gen(L);
        for (auto* v : {&m.x, &m.y, &m.z})
            for (int k = 0; k < n; ++k) (*v)[k] = gen() % 2 == 0;
    }
    return m;
}

// Compares the stored bytes, which tells -0.0 from 0.0 where == would not. The size test comes
// first so that memcmp stays within both matrices.
bool bits_equal(const Eigen::MatrixXd& a, const Eigen::MatrixXd& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

struct gather_case {
    int L;
    pattern p;
    int expected_free;  // -1: count the masks
};

class GatherScatter : public ::testing::TestWithParam<gather_case> {};

TEST_P(GatherScatter, CountsPositionsAndRoundTrip) {
    const gather_case c = GetParam();
    const int n_rows = (c.L + 1) * (c.L + 1);
    sh_surface s(c.L, 8, 1);
    set_shape(s, random_shape(c.L, c.L, 7u + c.L, 0.3));
    const shape before = shape_of(s);
    const mask_set m = masks_for(c.L, c.p);

    // With a scale of one neither gathering nor scattering can round, so the bitwise comparison at
    // the end is fair.
    const std::vector<double> ones(n_rows, 1.0);
    std::vector<double> full;
    fill_full_parameters(s, n_rows, ones, full);
    std::vector<std::int32_t> index;
    std::vector<double> x0;
    // Packs the free entries of the full vector into x0 and notes in index where each came from;
    // the return value is their number.
    const int n_free = gather_free_parameters(full, n_rows, m.x, m.y, m.z, index, x0);

    int counted = 0;
    for (const auto* v : {&m.x, &m.y, &m.z})
        for (bool b : *v) counted += b;
    EXPECT_EQ(n_free, c.expected_free >= 0 ? c.expected_free : counted);
    ASSERT_EQ(index.size(), static_cast<std::size_t>(n_free));
    ASSERT_EQ(x0.size(), static_cast<std::size_t>(n_free));
    for (int i = 0; i < n_free; ++i) {
        const int p = index[i];
        if (i > 0) {
            EXPECT_LT(index[i - 1], p);  // the order of the full vector
        }
        // The full vector holds all x rows, then all y rows, then all z rows. For n_rows = 9,
        // position 10 is row 1 of y.
        const std::vector<bool>& mask = p < n_rows ? m.x : (p < 2 * n_rows ? m.y : m.z);
        EXPECT_TRUE(mask[p % n_rows]) << "position " << p;
        EXPECT_EQ(x0[i], full[p]);
    }

    // Scramble the surface, then scatter the gathered vector: every
    // coefficient is back, the fixed ones from the full vector.
    s.xc.setConstant(-3.0);
    s.yc.setConstant(-3.0);
    s.zc.setConstant(-3.0);
    // Free positions are filled from x0 and fixed ones from full, so both are needed to restore
    // the scrambled surface.
    scatter_parameters(n_free, x0.data(), index, full, ones, s);
    EXPECT_TRUE(bits_equal(s.xc, before.xc));
    EXPECT_TRUE(bits_equal(s.yc, before.yc));
    EXPECT_TRUE(bits_equal(s.zc, before.zc));
}

// With everything free the count is three times the coefficients per axis: 12, 27 and 243 for
// degrees 1, 2 and 8. The stated numbers do not depend on the masks' own count, unlike the cases
// with -1.
INSTANTIATE_TEST_SUITE_P(
    DegreesAndMasks, GatherScatter,
    ::testing::Values(gather_case{1, pattern::all_free, 12}, gather_case{2, pattern::all_free, 27},
                      gather_case{8, pattern::all_free, 243}, gather_case{2, pattern::none_free, 0},
                      gather_case{2, pattern::mirror, 13}, gather_case{4, pattern::mirror, -1},
                      gather_case{8, pattern::mirror, -1}, gather_case{3, pattern::random_half, -1},
                      gather_case{6, pattern::random_half, -1}));

// A parameter moves exactly its coefficient; the scale applies per row; rows
// beyond the vector's degree are left alone.
TEST(ParameterVector, ScatterWritesFreeEntriesScaledAndLeavesHigherRows) {
    // The surface has degree 4 and so 25 rows, while the vector covers only the first 9; rows 9 to
    // 24 must keep their values.
    const int L_fit = 2, n_rows = 9;
    sh_surface s(4, 8, 1);
    set_shape(s, random_shape(4, 4, 3u, 0.2));
    const shape before = shape_of(s);
    std::vector<double> full;
    fill_full_parameters(s, n_rows, std::vector<double>(n_rows, 1.0), full);
    ASSERT_EQ(full.size(), 27u);
    for (int k = 0; k < n_rows; ++k) {
        EXPECT_EQ(full[k], before.xc(k));
        EXPECT_EQ(full[n_rows + k], before.yc(k));
        EXPECT_EQ(full[2 * n_rows + k], before.zc(k));
    }
    // The positions have to match the block layout of the full vector, with offsets 0, 9 and 18
    // for the three axes.
    std::vector<std::int32_t> index = {4, 9 + 1, 18 + 8};  // x4, y1, z8
    const double x[3] = {0.5, -0.25, 2.0};
    std::vector<double> scale(n_rows, 1.0);
    scale[1] = 4.0;
    scatter_parameters(3, x, index, full, scale, s);
    EXPECT_EQ(s.xc(4), 0.5);
    // Row 1 has the scale 4, so the parameter -0.25 arrives as -1.
    EXPECT_EQ(s.yc(1), -1.0);
    EXPECT_EQ(s.zc(8), 2.0);
    // A fixed coefficient is scaled as well: x1 is not among the free positions, yet its value
    // from the full vector is multiplied by 4.
    EXPECT_EQ(s.xc(1), before.xc(1) * 4.0);
    for (int k = (L_fit + 1) * (L_fit + 1); k < s.xc.rows(); ++k) {
        EXPECT_EQ(s.xc(k), before.xc(k));
        EXPECT_EQ(s.zc(k), before.zc(k));
    }
}

TEST(ParameterVector, BoundsAreOffsetsFromEachStartingValue) {
    sh_surface s(2, 8, 1);
    set_shape(s, random_shape(2, 2, 11u, 0.2));
    std::vector<double> full, x0, lower, upper;
    std::vector<std::int32_t> index;
    fill_full_parameters(s, 9, std::vector<double>(9, 1.0), full);
    const mask_set m = masks_for(2, pattern::mirror);
    // The last two arguments are distances from each starting value and not absolute limits, so a
    // coefficient starting at 5 would be bounded by 4.9 and 5.1.
    const int n = gather_free_parameters(full, 9, m.x, m.y, m.z, index, x0, &lower, &upper, -0.1, 0.1);
    // There is one bound for each free parameter, in the order of x0; fixed coefficients have
    // none.
    ASSERT_EQ(lower.size(), static_cast<std::size_t>(n));
    ASSERT_EQ(upper.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(lower[i], x0[i] - 0.1);
        EXPECT_EQ(upper[i], x0[i] + 0.1);
    }
}

}  // namespace
