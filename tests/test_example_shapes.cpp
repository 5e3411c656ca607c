// The example shape in data/examples/ opens with the program's reader at the
// editions' degrees and holds the body and the two fields of its closed forms
// (scripts/make_examples.py): checked point by point on the Gauss grid, and by
// its volume and Gauss-Bonnet.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/sh_surface.h"

namespace {

// The closed forms the example was fitted to.
constexpr double R = 90, H = 250, egg = 0.08;
constexpr double band_at = -0.3, band_width = 0.2, cap_sharpness = 8;

// Radius about the long (y) axis at y = H·u: (r/R)² + u⁴ = 1, egg-shaped.
double radius_at(double u) { return R * std::sqrt(1 - u * u * u * u) * (1 - egg * u); }
double band(double u) { return std::exp(-(u - band_at) * (u - band_at) / (2 * band_width * band_width)); }
double cap(double u) { return std::exp(-cap_sharpness * (1 - u)); }

const std::string example = std::string(KORVEL_SOURCE_DIR) + "/data/examples/embryo.shp3";

// The file's degree and the editions' working degrees above it.
class example_shape : public ::testing::TestWithParam<int> {};

TEST_P(example_shape, reads_body_and_fields_of_the_closed_forms)
{
    const int L = GetParam();
    sh_surface s(L, 48, 2);
    std::string error;
    ASSERT_TRUE(s.read_shp3(example.c_str(), &error)) << error;
    s.compute_geometry();

    ASSERT_EQ(s.component_names.size(), 5u);
    EXPECT_EQ(s.component_names[0], "x");
    EXPECT_EQ(s.component_names[1], "y");
    EXPECT_EQ(s.component_names[2], "z");
    EXPECT_EQ(s.component_names[3], "band");
    EXPECT_EQ(s.component_names[4], "cap\n");  // the reader keeps the line end
    ASSERT_EQ(s.field_coefficients.cols(), 2);
    ASSERT_EQ(s.field_coefficients.rows(), (L + 1) * (L + 1));

    // Both fields are rings about the long axis: only m = 0 terms.
    for (int l = 0; l <= L; ++l)
        for (int m = -l; m <= l; ++m)
            for (int f = 0; m != 0 && f < 2; ++f)
                ASSERT_EQ(s.field_coefficients(l * l + l + m, f), 0.0) << l << " " << m;

    // The unit sphere at each grid point from the degree-1 basis columns:
    // u = (-sin θ sin φ, -cos θ, sin θ cos φ) = (Y₁₋₁, -Y₁₀, -Y₁₁)/√3.
    const Eigen::MatrixXd& Y = s.basis->Y;
    const double r3 = std::sqrt(3.0);
    const Eigen::MatrixXd fields = Y * s.field_coefficients;
    double worst_position = 0, worst_band = 0, worst_cap = 0;
    for (Eigen::Index g = 0; g < s.X.rows(); ++g) {
        const double ux = Y(g, 1) / r3, uy = -Y(g, 2) / r3, uz = -Y(g, 3) / r3;
        const double across = std::sqrt(1 + uy * uy) * (1 - egg * uy);
        const Eigen::Vector3d expected(R * ux * across, H * uy, R * uz * across);
        worst_position = std::max(worst_position, (s.X.row(g).transpose() - expected).norm());
        worst_band = std::max(worst_band, std::abs(fields(g, 0) - band(uy)));
        worst_cap = std::max(worst_cap, std::abs(fields(g, 1) - cap(uy)));
    }
    EXPECT_LT(worst_position, 1e-3);  // micron, on a body 500 long
    // The fit at degree 16 strays most near the poles.
    EXPECT_LT(worst_band, 5e-3);
    EXPECT_LT(worst_cap, 1e-4);

    // Volume of the body of revolution: πR²H ∫(1 − u⁴)(1 − εu)² du.
    const double pi = std::acos(-1.0);
    const double volume = pi * R * R * H * (8.0 / 5 + egg * egg * 8.0 / 21);
    EXPECT_NEAR(s.volume, volume, 1e-5 * volume);
    EXPECT_NEAR(s.total_gaussian_curvature, 1.0, 1e-4);
    // Elongated: the half length along y, the widest radius across it.
    double widest = 0;
    for (int i = 0; i <= 1000; ++i) widest = std::max(widest, radius_at(-1 + i / 500.0));
    EXPECT_NEAR(s.X.col(1).maxCoeff(), H, 0.5);
    EXPECT_NEAR(s.X.col(0).maxCoeff(), widest, 0.5);
}

INSTANTIATE_TEST_SUITE_P(degrees, example_shape, ::testing::Values(16, 22, 36));

}  // namespace
