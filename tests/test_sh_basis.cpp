/*
 * Checks the one-dimensional Gauss–Legendre rule and the product grid of spherical harmonics that
 * is built on it. The rule is compared with tabulated nodes, with hand-derived small cases and
 * with exact polynomial integrals; the basis is then judged by its sums, its matrix shapes, its
 * point order and its orthogonality. Grid point (i, j) lives in row i + gdim·j throughout, so θ
 * runs fastest, and several tests fail if that order changes. Derivative matrices stay empty until
 * build_derivative_matrices is called, which is why tests that read them make that call first.
 * Some assertions are lower bounds on an error: they pin down where the φ rule stops being
 * accurate.
 */
#include "geometry/gauss_legendre.h"
#include "geometry/sh_basis.h"
#include "geometry/spherical_harmonics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Eigen::MatrixXd;
using Eigen::VectorXd;

constexpr double kPi = 3.141592653589793;

// nodes[i] and weights[i] belong together, so both vectors must grow in step.
struct Rule {
    std::vector<double> nodes, weights;
};

// scipy's roots_legendre on [-1, 1], by number of nodes.
std::map<int, Rule> read_reference_rules()
{
    // If the file cannot be opened, the first getline fails and the map comes back empty; the size
    // assertion in MatchesReferenceRules then reports it.
    std::ifstream in(std::string(KORVEL_TEST_DATA_DIR) + "/legendre_gauss_nodes.txt");
    std::map<int, Rule> rules;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        int n = 0, i = 0;
        double x = 0, w = 0;
        // The index i is read to step past its column. Nodes are stored in file order, and the
        // comparison goes index by index, so the table must list each rule in ascending order.
        fields >> n >> i >> x >> w;
        rules[n].nodes.push_back(x);
        rules[n].weights.push_back(w);
    }
    return rules;
}

// gauss_legendre takes the number of nodes from the matrices it is given, so they are sized to n×1
// before the call and copied out afterwards.
Rule rule_on(double a, double b, int n)
{
    MatrixXd nodes(n, 1), weights(n, 1);
    gauss_legendre(a, b, nodes, weights);
    Rule r;
    for (int i = 0; i < n; ++i) {
        r.nodes.push_back(nodes(i));
        r.weights.push_back(weights(i));
    }
    return r;
}

// Σ_g w_g sin θ_g Y_k Y_k' - 4π δ_kk', largest entry.
double gram_error(const sh_basis& b)
{
    // The grid weights cover dθ dφ without the sphere's sin θ, so it is multiplied in here.
    // Mapping theta_grid as a vector reads it column by column, which gives the same i + gdim·j
    // order as the weights and the rows of Y.
    const VectorXd area = b.weights.array() * Eigen::Map<const VectorXd>(b.theta_grid.data(), b.theta_grid.size()).array().sin();
    MatrixXd G = b.Y.transpose() * area.asDiagonal() * b.Y;
    // The harmonics are scaled so that Y_00 = 1 and the integral of each square over the sphere is
    // 4π, hence 4π on the diagonal rather than 1.
    G -= 4 * kPi * MatrixXd::Identity(G.rows(), G.cols());
    return G.cwiseAbs().maxCoeff();
}

} // namespace

// ---- Gauss–Legendre ----------------------------------------------------------

TEST(GaussLegendre, MatchesReferenceRules)
{
    const auto rules = read_reference_rules();
    // Stops here if the table was not read; with an empty map the loop below would pass without
    // checking anything.
    ASSERT_GE(rules.size(), 8u);
    for (const auto& [n, ref] : rules) {
        ASSERT_EQ(static_cast<int>(ref.nodes.size()), n);
        const Rule got = rule_on(-1.0, 1.0, n);
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(got.nodes[i], ref.nodes[i], 4e-15) << n << " " << i;
            // Weights come from squared eigenvector entries: their error is
            // absolute (a few ulps of the total 2), not relative to each weight.
            EXPECT_NEAR(got.weights[i], ref.weights[i], 1.5e-14) << n << " " << i;
        }
    }
}

// A rule on [0, π] is the one on [-1, 1] moved to π/2 and stretched by π/2. Two nodes at ±1/√3
// become 1.5708 ∓ 0.9069, that is 0.6639 and 2.4777. Three nodes have weights 5/9, 8/9, 5/9, which
// become 5π/18, 4π/9, 5π/18.
TEST(GaussLegendre, SmallRulesOnZeroToPi)
{
    const Rule one = rule_on(0, kPi, 1);
    EXPECT_NEAR(one.nodes[0], kPi / 2, 1e-15);
    EXPECT_NEAR(one.weights[0], kPi, 1e-15);

    const Rule two = rule_on(0, kPi, 2);
    EXPECT_NEAR(two.nodes[0], kPi / 2 - kPi / (2 * std::sqrt(3.0)), 1e-15);
    EXPECT_NEAR(two.nodes[1], kPi / 2 + kPi / (2 * std::sqrt(3.0)), 1e-15);
    EXPECT_NEAR(two.nodes[0], 0.66390, 1e-5);
    EXPECT_NEAR(two.nodes[1], 2.47770, 1e-5);
    EXPECT_NEAR(two.weights[0], kPi / 2, 1e-15);
    EXPECT_NEAR(two.weights[1], kPi / 2, 1e-15);

    const Rule three = rule_on(0, kPi, 3);
    EXPECT_NEAR(three.nodes[1], kPi / 2, 1e-15);
    EXPECT_NEAR(three.weights[1], 4 * kPi / 9, 4e-15);
    EXPECT_NEAR(three.weights[0], 5 * kPi / 18, 4e-15);
    EXPECT_NEAR(three.weights[2], 5 * kPi / 18, 4e-15);
}

TEST(GaussLegendre, RulePropertiesOnAnInterval)
{
    // The interval is deliberately not centred on zero, so odd powers do not cancel and an error
    // in the shift would show.
    const double a = -0.5, b = 2.0;
    for (int n : {1, 2, 5, 12, 31, 60}) {
        const Rule r = rule_on(a, b, n);
        double sum = 0;
        for (int i = 0; i < n; ++i) {
            EXPECT_GT(r.nodes[i], a);
            EXPECT_LT(r.nodes[i], b);
            EXPECT_GT(r.weights[i], 0.0);
            if (i > 0) {
                EXPECT_LT(r.nodes[i - 1], r.nodes[i]);
            }
            EXPECT_NEAR(r.nodes[i] - a, b - r.nodes[n - 1 - i], 1e-14) << n; // symmetric
            sum += r.weights[i];
        }
        EXPECT_NEAR(sum, b - a, 1e-14) << n;
        // Exact for polynomials up to degree 2n - 1.
        for (int k = 0; k <= 2 * n - 1; ++k) {
            double q = 0;
            for (int i = 0; i < n; ++i)
                q += r.weights[i] * std::pow(r.nodes[i], k);
            const double exact = (std::pow(b, k + 1) - std::pow(a, k + 1)) / (k + 1);
            // The bound grows with 2^(k+1) because the terms of the sum grow like b^k with b = 2;
            // at n = 60 the powers go up to k = 119, where a fixed absolute bound would be
            // meaningless.
            EXPECT_NEAR(q, exact, 1e-13 * (std::abs(exact) + std::pow(2.0, k + 1))) << n << " " << k;
        }
    }
}

// The sentinels 7 and 5 show that a call with mismatched sizes writes to neither matrix, not even
// to the one that was large enough.
TEST(GaussLegendre, NoNodesLeavesEverythingAlone)
{
    MatrixXd nodes(0, 1), weights(0, 1);
    gauss_legendre(0, 1, nodes, weights);
    EXPECT_EQ(nodes.size(), 0);
    MatrixXd short_weights = MatrixXd::Constant(1, 1, 7.0), three(3, 1);
    three.setConstant(5.0);
    gauss_legendre(0, 1, three, short_weights); // weights too small: nothing written
    EXPECT_EQ(short_weights(0), 7.0);
    EXPECT_TRUE((three.array() == 5.0).all());
}

// ---- the grid basis ---------------------------------------------------------------

TEST(ShBasis, GridOfSixtyNodes)
{
    const sh_basis b(2, 60);
    EXPECT_EQ(b.gdim, 60);
    EXPECT_EQ(b.L_max, 2);
    EXPECT_NEAR(b.theta_nodes(0), 0.0012407, 1e-7);
    EXPECT_NEAR(b.theta_nodes(59), 3.1403519, 1e-7);
    EXPECT_NEAR(b.phi_nodes(0), 0.0024815, 1e-7);
    EXPECT_NEAR(b.theta_weights.sum(), kPi, 1e-13);
    EXPECT_NEAR(b.phi_weights.sum(), 2 * kPi, 1e-13);
    // The plain weights sum to the area of the parameter rectangle, π·2π = 2π². With sin θ
    // included they give 2 for the θ integral and 4π for the sphere.
    EXPECT_NEAR(b.weights.sum(), 2 * kPi * kPi, 1e-12);
    EXPECT_NEAR((b.theta_weights.array() * b.theta_nodes.array().sin()).sum(), 2.0, 1e-14);
    const VectorXd theta_g = Eigen::Map<const VectorXd>(b.theta_grid.data(), 3600);
    EXPECT_NEAR((b.weights.array() * theta_g.array().sin()).sum(), 4 * kPi, 1e-13);
}

TEST(ShBasis, ShapesOfTheMembers)
{
    // With L = 3 and g = 7 there are 49 points and 16 columns, so a swap of rows and columns
    // cannot go unnoticed.
    const int L = 3, g = 7, points = g * g, columns = (L + 1) * (L + 1);
    sh_basis b(L, g);
    // The derivatives are built when something first asks for them.
    for (const MatrixXd* m : {&b.Y_phi, &b.Y_theta, &b.Y_thetatheta, &b.Y_phiphi, &b.Y_thetaphi})
        EXPECT_EQ(m->size(), 0);
    b.build_derivative_matrices();
    EXPECT_EQ(b.phi_nodes.rows(), 1);
    EXPECT_EQ(b.phi_nodes.cols(), g);
    EXPECT_EQ(b.phi_weights.rows(), 1);
    EXPECT_EQ(b.phi_weights.cols(), g);
    EXPECT_EQ(b.theta_nodes.rows(), g);
    EXPECT_EQ(b.theta_nodes.cols(), 1);
    EXPECT_EQ(b.theta_weights.rows(), g);
    EXPECT_EQ(b.theta_weights.cols(), 1);
    EXPECT_EQ(b.weights.rows(), points);
    EXPECT_EQ(b.weights.cols(), 1);
    for (const MatrixXd* m : {&b.phi_grid, &b.theta_grid}) {
        EXPECT_EQ(m->rows(), g);
        EXPECT_EQ(m->cols(), g);
    }
    for (const MatrixXd* m : {&b.Y, &b.Y_phi, &b.Y_theta, &b.Y_thetatheta, &b.Y_phiphi, &b.Y_thetaphi}) {
        EXPECT_EQ(m->rows(), points);
        EXPECT_EQ(m->cols(), columns);
    }
    for (int i = 0; i < g; ++i)
        for (int j = 0; j < g; ++j) {
            EXPECT_EQ(b.phi_grid(i, j), b.phi_nodes(j));
            EXPECT_EQ(b.theta_grid(i, j), b.theta_nodes(i));
            // Exact equality holds because each weight is one product of the same two numbers. It
            // also fixes the order: θ index i runs fastest.
            EXPECT_EQ(b.weights(i + g * j), b.theta_weights(i) * b.phi_weights(j));
        }
}

TEST(ShBasis, RowsFollowThePointOrder)
{
    const int L = 5, g = 9;
    sh_basis b(L, g);
    b.build_derivative_matrices();
    // Rounding allowance that grows with the size of the harmonics and their second derivatives.
    // For L = 5 it is 1e-15·√22·36, about 1.7e-13.
    const double scale = 1e-15 * std::sqrt(2.0 * (2 * L + 1)) * (L + 1) * (L + 1);
    for (int i = 0; i < g; ++i)
        for (int j = 0; j < g; ++j) {
            const MatrixXd phi = MatrixXd::Constant(1, 1, b.phi_nodes(j));
            const MatrixXd theta = MatrixXd::Constant(1, 1, b.theta_nodes(i));
            // The order of calls matters: sh_basis_matrix fills Pbar, which the φ and first θ
            // derivatives read, and sh_basis_dtheta fills D, which the mixed and second θ
            // derivatives read.
            MatrixXd Y, Pbar, Yp, Ypp, Yt, D, Ytp, Ytt;
            sh_basis_matrix(L, phi, theta, Y, Pbar);
            sh_basis_dphi(L, phi, theta, Pbar, Yp);
            sh_basis_dphi2(L, phi, theta, Pbar, Ypp);
            sh_basis_dtheta(L, phi, theta, Pbar, Yt, D);
            sh_basis_dtheta_dphi(L, phi, theta, Pbar, D, Ytp);
            sh_basis_dtheta2(L, phi, theta, D, Ytt);
            const int row = i + g * j;
            EXPECT_LE((b.Y.row(row) - Y).cwiseAbs().maxCoeff(), scale) << i << " " << j;
            EXPECT_LE((b.Y_phi.row(row) - Yp).cwiseAbs().maxCoeff(), scale);
            EXPECT_LE((b.Y_phiphi.row(row) - Ypp).cwiseAbs().maxCoeff(), scale);
            EXPECT_LE((b.Y_theta.row(row) - Yt).cwiseAbs().maxCoeff(), scale);
            EXPECT_LE((b.Y_thetaphi.row(row) - Ytp).cwiseAbs().maxCoeff(), scale);
            EXPECT_LE((b.Y_thetatheta.row(row) - Ytt).cwiseAbs().maxCoeff(), scale);
        }
    // Row 1 is (θ_1, φ_0) and row gdim is (θ_0, φ_1): spot-check with Y_10 = sqrt3 cos θ.
    EXPECT_NEAR(b.Y(1, 2), std::sqrt(3.0) * std::cos(b.theta_nodes(1)), 1e-15);
    // Column l² + l + m holds Y_lm, so columns 2 and 3 are (1, 0) and (1, 1); the latter is -√3
    // sin θ cos φ.
    EXPECT_NEAR(b.Y(g, 2), std::sqrt(3.0) * std::cos(b.theta_nodes(0)), 1e-15);
    // sin θ comes from sqrt(1 - cos²θ), a few ulps off this close to the pole.
    EXPECT_NEAR(b.Y(g, 3), -std::sqrt(3.0) * std::sin(b.theta_nodes(0)) * std::cos(b.phi_nodes(1)), 1e-14);
}

TEST(ShBasis, PhiRuleIsGaussLegendreWithItsKnownError)
{
    const sh_basis b(1, 60);
    // Since cos²(mφ) = (1 + cos 2mφ)/2, the exact integral is π, or 2π for m = 0. Over the
    // interval scaled to [-1, 1], cos 2mφ needs polynomials up to a degree of about 2πm, while 60
    // nodes are exact to degree 119. That is 75 for m = 12, 101 for m = 16 and 126 for m = 20,
    // where the rule breaks down.
    auto error_of_cos2 = [&](int m) {
        double q = 0;
        for (int j = 0; j < 60; ++j)
            q += b.phi_weights(j) * std::pow(std::cos(m * b.phi_nodes(j)), 2);
        return std::abs(q - (m == 0 ? 2 * kPi : kPi));
    };
    for (int m = 0; m <= 12; ++m)
        EXPECT_LT(error_of_cos2(m), 5e-14) << m;
    EXPECT_GT(error_of_cos2(16), 3e-5);
    EXPECT_LT(error_of_cos2(16), 3e-4);
    for (int m : {20, 24, 30, 40})
        EXPECT_GT(error_of_cos2(m), 0.2) << m;
    for (int m = 20; m <= 40; ++m) {
        EXPECT_GT(error_of_cos2(m), 0.01) << m;
        EXPECT_LT(error_of_cos2(m), 1.35) << m;
    }
    // Not the periodic rule: no node at 0 and uneven spacing.
    EXPECT_GT(b.phi_nodes(0), 0.0);
    // A periodic rule would have equal gaps, making this difference zero; Gauss–Legendre nodes
    // crowd towards both ends.
    EXPECT_GT(std::abs((b.phi_nodes(30) - b.phi_nodes(29)) - (b.phi_nodes(1) - b.phi_nodes(0))), 1e-2);
}

TEST(ShBasis, OrthonormalWhereTheGridIsExact)
{
    // Thirty nodes per angle: exact to degree 4, then falling off quickly.
    EXPECT_LT(gram_error(sh_basis(4, 30)), 1e-13);
    // The lower bounds keep the limits honest: if the φ rule were exchanged for a more accurate
    // one, these two would fail and tell the reader that the stated limits have moved.
    EXPECT_GT(gram_error(sh_basis(8, 30)), 1e-3);
    // Sixty nodes: exact to degree 12; the φ rule fails from about m = 16 on.
    EXPECT_LT(gram_error(sh_basis(12, 60)), 1e-12);
    EXPECT_GT(gram_error(sh_basis(16, 60)), 1e-5);
}

// The first derivative call happens while L_max and gdim are already new but the grid still has
// 5×5 points. The build that follows must leave no trace of that state, so the result has to equal
// a fresh 8×8 basis bit for bit.
TEST(ShBasis, RebuildInPlaceEqualsANewBasis)
{
    sh_basis b(2, 5);
    b.L_max = 4;
    b.gdim = 8;
    b.build_derivative_matrices();
    b.build();
    b.build_derivative_matrices();
    sh_basis fresh(4, 8);
    fresh.build_derivative_matrices();
    EXPECT_EQ(b.theta_nodes, fresh.theta_nodes);
    EXPECT_EQ(b.phi_nodes, fresh.phi_nodes);
    EXPECT_EQ(b.weights, fresh.weights);
    EXPECT_EQ(b.Y, fresh.Y);
    EXPECT_EQ(b.Y_thetatheta, fresh.Y_thetatheta);
    EXPECT_EQ(b.Y_thetaphi, fresh.Y_thetaphi);
}

TEST(ShBasis, SizesBelowOneStayInsideTheMatrices)
{
    struct Case {
        int L, gdim, stored_L, stored_gdim;
    };
    // Negative sizes are stored as 0. Degree 0 still has one column, the constant Y_00, whereas
    // gdim 0 gives matrices with no rows but the full number of columns: {3, 0} yields 0×16.
    const Case cases[] = {{0, 4, 0, 4}, {-3, 4, 0, 4}, {3, 0, 3, 0}, {3, -2, 3, 0}, {-1, -1, 0, 0}};
    for (const Case& c : cases) {
        sh_basis b(c.L, c.gdim);
        b.build_derivative_matrices();
        EXPECT_EQ(b.L_max, c.stored_L);
        EXPECT_EQ(b.gdim, c.stored_gdim);
        const int points = b.gdim * b.gdim, columns = (b.L_max + 1) * (b.L_max + 1);
        EXPECT_EQ(b.weights.rows(), points);
        for (const MatrixXd* m : {&b.Y, &b.Y_phi, &b.Y_theta, &b.Y_thetatheta, &b.Y_phiphi, &b.Y_thetaphi}) {
            EXPECT_EQ(m->rows(), points) << c.L << " " << c.gdim;
            EXPECT_EQ(m->cols(), columns) << c.L << " " << c.gdim;
        }
        // Cases that have points here all have degree 0, so Y is the single column of ones and its
        // θ derivative vanishes.
        if (points > 0) {
            EXPECT_TRUE((b.Y.array() == 1.0).all());
            EXPECT_TRUE((b.Y_theta.array() == 0.0).all() || b.L_max > 0);
        }
    }
}
