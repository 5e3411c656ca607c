// The separable grid synthesis against the dense basis products: every grid
// quantity within 1e-12 of its largest magnitude on the grid, for random
// shapes of several degrees and grids (odd grids, poles and top orders
// included).

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "geometry/basis_product.h"
#include "geometry/grid_synthesis.h"
#include "geometry/sh_surface.h"
#include "geometry/surface_forms.h"

namespace {

using Eigen::MatrixXd;

// The grid members of a surface computed the dense way: the six basis
// matrices times the coefficients, then the same point-wise forms.  The
// products either as the program made them or (general_product) by Eigen's
// product, which sums in another order.
struct dense_geometry {
    MatrixXd X, X_theta, X_phi, X_thetatheta, X_phiphi, X_thetaphi;
    MatrixXd E, F, G, L, M, N, normal, area_element, X_dot_n, H, K;

    explicit dense_geometry(sh_surface& s, bool general_product = false)
    {
        s.basis->build_derivative_matrices();
        const sh_basis& b = *s.basis;
        const Eigen::Index p = b.Y.rows();
        const std::pair<const MatrixXd*, MatrixXd*> products[] = {
            {&b.Y, &X},           {&b.Y_theta, &X_theta},   {&b.Y_phi, &X_phi},
            {&b.Y_thetatheta, &X_thetatheta}, {&b.Y_phiphi, &X_phiphi}, {&b.Y_thetaphi, &X_thetaphi}};
        MatrixXd C(s.xc.rows(), 3);
        C << s.xc, s.yc, s.zc;
        for (const auto& [basis, out] : products) {
            out->resize(p, 3);
            if (general_product)
                *out = *basis * C;
            else
                basis_times_coefficients(*basis, s.xc, s.yc, s.zc, *out, 0, p);
        }
        for (MatrixXd* m : {&E, &F, &G, &L, &M, &N, &area_element, &X_dot_n, &H, &K}) m->resize(p, 1);
        normal.resize(p, 3);
        first_form_and_normal(*this);
        second_form_and_mean_curvature(*this);
        X_dot_n.array() = rows_dot(X, normal);
        gaussian_curvature(*this);
    }
};

// Unit sphere plus random terms of every degree and order, decaying as
// amplitude / l^decay (decay 1: the top orders carry real weight).
void set_random_shape(sh_surface& s, unsigned seed, double amplitude, double decay = 1.0)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    s.set_unit_sphere();
    const int L = s.basis->L_max;
    for (int l = 1; l <= L; ++l)
        for (int m = -l; m <= l; ++m) {
            const int k = l * l + l + m;
            const double size = amplitude / std::pow(l, decay);
            s.xc(k) += size * uniform(generator);
            s.yc(k) += size * uniform(generator);
            s.zc(k) += size * uniform(generator);
        }
    s.xc(0) = uniform(generator);  // off-centre too
}

double worst_relative_gap(const MatrixXd& fast, const MatrixXd& dense)
{
    const double scale = dense.cwiseAbs().maxCoeff();
    return (fast - dense).cwiseAbs().maxCoeff() / scale;
}

struct grid_case {
    int L;
    int gdim;
};

class synthesis_matches_dense : public ::testing::TestWithParam<grid_case> {};

// The derivatives are linear in the coefficients and always compared.  The
// quantities formed from them (normal, curvatures) are compared on shapes
// where they are well-conditioned, which the test confirms: there the dense
// products summed in two orders agree to a quarter of the bound.  On a rough shape (every
// order at weight 1/l) a near-fold point can make H and K so sensitive that
// two dense orders already differ by 1e-11; no summation order can promise
// 1e-12 there.
TEST_P(synthesis_matches_dense, on_random_shapes)
{
    const grid_case c = GetParam();
    sh_surface s(c.L, c.gdim, 1);
    struct shape {
        unsigned seed;
        double amplitude, decay;
        bool well_conditioned;
    };
    const shape shapes[] = {{1, 0.05, 1.5, true}, {2, 0.05, 1.5, true}, {3, 0.15, 3.0, true},
                            {4, 0.05, 1.0, false}};
    for (const shape& sh : shapes) {
        set_random_shape(s, sh.seed, sh.amplitude, sh.decay);
        s.compute_geometry();
        const dense_geometry d(s);
        const std::pair<const char*, std::pair<const MatrixXd*, const MatrixXd*>> derivatives[] = {
            {"X", {&s.X, &d.X}},
            {"X_theta", {&s.X_theta, &d.X_theta}},
            {"X_phi", {&s.X_phi, &d.X_phi}},
            {"X_thetatheta", {&s.X_thetatheta, &d.X_thetatheta}},
            {"X_phiphi", {&s.X_phiphi, &d.X_phiphi}},
            {"X_thetaphi", {&s.X_thetaphi, &d.X_thetaphi}},
        };
        for (const auto& [name, pair] : derivatives)
            EXPECT_LE(worst_relative_gap(*pair.first, *pair.second), 1e-12)
                << name << " L " << c.L << " gdim " << c.gdim << " seed " << sh.seed;
        if (!sh.well_conditioned) continue;

        const dense_geometry other_order(s, true);
        const std::pair<const char*, std::pair<const MatrixXd*, const MatrixXd*>> derived[] = {
            {"E", {&s.E, &d.E}},
            {"F", {&s.F, &d.F}},
            {"G", {&s.G, &d.G}},
            {"L", {&s.L, &d.L}},
            {"M", {&s.M, &d.M}},
            {"N", {&s.N, &d.N}},
            {"normal", {&s.normal, &d.normal}},
            {"area_element", {&s.area_element, &d.area_element}},
            {"X_dot_n", {&s.X_dot_n, &d.X_dot_n}},
            {"H", {&s.H, &d.H}},
            {"K", {&s.K, &d.K}},
        };
        ASSERT_LE(worst_relative_gap(other_order.H, d.H), 2.5e-13) << "seed " << sh.seed;
        ASSERT_LE(worst_relative_gap(other_order.K, d.K), 2.5e-13) << "seed " << sh.seed;
        for (const auto& [name, pair] : derived) {
            // Degree 1 shapes are affine images of the sphere, where M is
            // zero but for rounding.
            if (c.L == 1 && std::string(name) == "M") continue;
            EXPECT_LE(worst_relative_gap(*pair.first, *pair.second), 1e-12)
                << name << " L " << c.L << " gdim " << c.gdim << " seed " << sh.seed;
        }

        // The partial computations give the same grid values.
        const MatrixXd H = s.H, normal = s.normal;
        const double volume = s.volume;
        s.compute_mean_curvature();
        EXPECT_EQ(s.H, H);
        s.compute_volume();
        EXPECT_EQ(s.normal, normal);
        EXPECT_EQ(s.volume, volume);
    }
}

INSTANTIATE_TEST_SUITE_P(grids, synthesis_matches_dense,
                         ::testing::Values(grid_case{1, 2}, grid_case{3, 1}, grid_case{4, 7},
                                           grid_case{22, 30}, grid_case{36, 60}, grid_case{36, 61},
                                           grid_case{70, 60}, grid_case{40, 20}),
                         [](const ::testing::TestParamInfo<grid_case>& info) {
                             return "L" + std::to_string(info.param.L) + "_gdim" +
                                    std::to_string(info.param.gdim);
                         });

// A single top-order term lives near the equator, a single m = 0 term of high
// degree has its largest θ-derivatives next to the poles.  Each is sized
// 1/l² so that it changes the second derivatives by about as much as the
// sphere has, without folding the surface.
TEST(grid_synthesis, single_terms_at_the_top_order_and_near_the_poles)
{
    const int L = 70, gdim = 60;
    sh_surface s(L, gdim, 1);
    for (int k : {L * L + 2 * L, L * L, L * L + L, L * L + L + 1, 5 * 5 + 5 + 3}) {
        s.set_unit_sphere();
        const int l = static_cast<int>(std::sqrt(static_cast<double>(k)));
        const double size = 0.5 / (l * l);
        s.xc(k) += size;
        s.yc(k) -= 0.7 * size;
        s.zc(k) += 0.3 * size;
        s.compute_geometry();
        const dense_geometry d(s);
        for (const auto& [fast, dense] :
             {std::pair{&s.X, &d.X}, {&s.X_theta, &d.X_theta}, {&s.X_phi, &d.X_phi},
              {&s.X_thetatheta, &d.X_thetatheta}, {&s.X_phiphi, &d.X_phiphi},
              {&s.X_thetaphi, &d.X_thetaphi}, {&s.H, &d.H}})
            EXPECT_LE(worst_relative_gap(*fast, *dense), 1e-12) << "k " << k;
    }
}

// The grid geometry reads no dense derivative matrix, so a surface never
// builds them.
TEST(grid_synthesis, surfaces_hold_no_dense_derivative_matrices)
{
    sh_surface s(8, 20, 1);
    set_random_shape(s, 4, 0.05);
    s.compute_geometry();
    s.compute_mean_curvature();
    s.compute_volume();
    EXPECT_EQ(s.basis->Y.rows(), 400);
    for (const MatrixXd* d : {&s.basis->Y_phi, &s.basis->Y_theta, &s.basis->Y_thetatheta,
                              &s.basis->Y_phiphi, &s.basis->Y_thetaphi})
        EXPECT_EQ(d->size(), 0);
}

// The portable kernels give what the AVX2 ones give, up to the rounding of
// fused multiply-adds.
TEST(grid_synthesis, portable_kernels_agree_with_the_vector_ones)
{
    for (const auto& [L, gdim] : {std::pair{36, 60}, std::pair{9, 13}}) {
        sh_surface s(L, gdim, 1);
        set_random_shape(s, 9, 0.05, 1.5);
        s.compute_geometry();
        const MatrixXd X = s.X, X_phiphi = s.X_phiphi, X_thetatheta = s.X_thetatheta;
        const bool vector = grid_synthesis::vector_kernels;
        grid_synthesis::vector_kernels = false;
        s.compute_geometry();
        grid_synthesis::vector_kernels = vector;
        EXPECT_LE(worst_relative_gap(s.X, X), 1e-14);
        EXPECT_LE(worst_relative_gap(s.X_phiphi, X_phiphi), 1e-14);
        EXPECT_LE(worst_relative_gap(s.X_thetatheta, X_thetatheta), 1e-14);
    }
}

// Every grid value is summed in one fixed order, so sharing the work over a
// second thread changes nothing.
TEST(grid_synthesis, two_threads_give_the_one_thread_result)
{
    sh_surface s(36, 60, 1);
    set_random_shape(s, 7, 0.1);
    MatrixXd one[6], two[6];
    MatrixXd* out_one[6];
    MatrixXd* out_two[6];
    for (int q = 0; q < 6; ++q) {
        one[q].resize(3600, 3);
        two[q].resize(3600, 3);
        out_one[q] = &one[q];
        out_two[q] = &two[q];
    }
    s.basis->synthesis->synthesize(s.xc, s.yc, s.zc, true, out_one, 1);
    s.basis->synthesis->synthesize(s.xc, s.yc, s.zc, true, out_two, 2);
    for (int q = 0; q < 6; ++q) EXPECT_EQ(one[q], two[q]) << q;
}

}  // namespace
