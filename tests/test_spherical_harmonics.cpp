/*
 * Checks Legendre tables, their normalisation and the real spherical harmonic basis built on them
 * against closed forms, stored reference tables, finite differences and one another. Basis tables
 * hold one row per point, and evaluate() runs the separate basis calls in sequence: the value call
 * yields Pbar, the θ call yields D, and later calls consume both. Two index helpers address the
 * columns, one for orders m >= 0 and one for signed orders. Many tolerances grow with the degree,
 * as the functions and their rounding do; where two routes must do the same arithmetic, the
 * comparison is exact.
 */
#include "geometry/numeric_toolbox.h"
#include "geometry/spherical_harmonics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Eigen::MatrixXd;

// The double nearest to π lies slightly below it: sin(kPi) is about 1.2e-16 and not 0, while
// cos(kPi) rounds to exactly -1. It serves as the south pole in the tests.
constexpr double kPi = 3.141592653589793;

// Column of (l, m) in the triangular tables, which hold orders 0 <= m <= l degree after degree.
// (2, 1) gives 3 + 1 = 4, and degrees up to L fill (L + 1)(L + 2) / 2 columns, 21 for L = 5.
int tcol(int l, int m) { return l * (l + 1) / 2 + m; }
// Column of (l, m) for signed orders: degree l takes 2l + 1 columns starting at l², so (2, -2)
// gives 4 and (2, 2) gives 8.
int kcol(int l, int m) { return l * l + l + m; }

MatrixXd single(double v) { return MatrixXd::Constant(1, 1, v); }

// Lines of a reference table, comments skipped.
std::vector<std::vector<double>> read_table(const std::string& name)
{
    // A file that cannot be opened yields no rows and no error here, so callers assert a minimum
    // row count; otherwise their loops would pass without checking anything.
    std::ifstream in(std::string(KORVEL_TEST_DATA_DIR) + "/" + name);
    std::vector<std::vector<double>> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::vector<double> row;
        std::string token;
        while (fields >> token)
            row.push_back(std::strtod(token.c_str(), nullptr));
        rows.push_back(row);
    }
    return rows;
}

struct Basis {
    MatrixXd Y, Pbar, Y_phi, Y_phiphi, Y_theta, D, Y_thetaphi, Y_thetatheta;
};

// The six operations in the order the callers use.
Basis evaluate(int L, const MatrixXd& phi, const MatrixXd& theta)
{
    Basis b;
    // The order is fixed by the data: this call fills Pbar, which the next four read, and
    // sh_basis_dtheta fills D, which the last two read.
    sh_basis_matrix(L, phi, theta, b.Y, b.Pbar);
    sh_basis_dphi(L, phi, theta, b.Pbar, b.Y_phi);
    sh_basis_dphi2(L, phi, theta, b.Pbar, b.Y_phiphi);
    sh_basis_dtheta(L, phi, theta, b.Pbar, b.Y_theta, b.D);
    sh_basis_dtheta_dphi(L, phi, theta, b.Pbar, b.D, b.Y_thetaphi);
    sh_basis_dtheta2(L, phi, theta, b.D, b.Y_thetatheta);
    return b;
}

void random_points(int n, unsigned seed, MatrixXd& phi, MatrixXd& theta)
{
    std::srand(seed);
    phi.resize(n, 1);
    theta.resize(n, 1);
    for (int i = 0; i < n; ++i) {
        phi(i) = random_uniform_range(0.0, 2 * kPi);
        // Staying 0.05 away from both poles keeps 1/sin²θ below about 401, so callers may divide
        // by sin θ without rounding swamping the result.
        theta(i) = random_uniform_range(0.05, kPi - 0.05);
    }
}

} // namespace

// ---- Legendre functions ------------------------------------------------------

TEST(LegendreRecurrence, ClosedFormsAndLayout)
{
    const double x[] = {-1.0, -0.3, 0.0, 0.8, 1.0};
    const int n = 5;
    const std::vector<double> p1 = legendre_recurrence(n, 3, 1, x);
    const std::vector<double> p2 = legendre_recurrence(n, 3, 2, x);
    // The result is one block of n values per degree from 0 to 3, so degree l at point j sits at l
    // * n + j. Degrees below m are present and hold zeros.
    ASSERT_EQ(p1.size(), 4u * n);
    for (int j = 0; j < n; ++j) {
        const double s2 = 1.0 - x[j] * x[j];
        EXPECT_EQ(p1[0 * n + j], 0.0); // l < m
        // Odd orders carry a minus sign. At x = 0.8, s2 is 0.36 and the four expected values are
        // -0.6, -1.44, 1.08 and 4.32.
        EXPECT_NEAR(p1[1 * n + j], -std::sqrt(s2), 1e-15);
        EXPECT_NEAR(p1[2 * n + j], -3.0 * x[j] * std::sqrt(s2), 1e-15);
        EXPECT_NEAR(p2[2 * n + j], 3.0 * s2, 1e-15);
        EXPECT_NEAR(p2[3 * n + j], 15.0 * x[j] * s2, 1e-14);
    }
    const std::vector<double> p0 = legendre_recurrence(n, 4, 0, x);
    for (int j = 0; j < n; ++j) {
        const double t = x[j];
        EXPECT_NEAR(p0[4 * n + j], (35 * t * t * t * t - 30 * t * t + 3) / 8.0, 1e-15);
    }
    for (double v : legendre_recurrence(n, 2, 3, x))
        EXPECT_EQ(v, 0.0);
}

TEST(LegendreDegree, RowsOfOneDegreeAndReshapedInput)
{
    MatrixXd x(2, 3);
    x << 0.1, -0.4, 0.9, 0.5, -1.0, 0.0;
    // legendre_degree reshapes its argument in place to one row, so the input is kept here first.
    // The matrix was filled row by row, but flattening follows storage: 0.1, 0.5, -0.4, -1.0, 0.9,
    // 0.0.
    const MatrixXd original = x;
    MatrixXd out;
    legendre_degree(4, x, out);
    ASSERT_EQ(x.rows(), 1);
    ASSERT_EQ(x.cols(), 6);
    ASSERT_EQ(out.rows(), 5);
    ASSERT_EQ(out.cols(), 6);
    for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(x(0, j), original.data()[j]); // column-major flattening
        for (int m = 0; m <= 4; ++m) {
            const std::vector<double> p = legendre_recurrence(1, 4, m, &original.data()[j]);
            EXPECT_EQ(out(m, j), p[4]) << m << " " << j;
        }
    }
    MatrixXd column(3, 1);
    column << 0.2, 0.3, 0.4;
    legendre_degree(2, column, out);
    EXPECT_EQ(column.rows(), 1);
    EXPECT_EQ(column.cols(), 3);
    EXPECT_NEAR(out(2, 1), 3.0 * (1 - 0.09), 1e-15);
}

TEST(LegendreTables, MatchReferenceValuesUpToDegree70)
{
    const auto rows = read_table("legendre_values.txt");
    ASSERT_GT(rows.size(), 1000u);
    // Grouping by angle builds the tables once per angle instead of once per row. The pointers
    // refer into rows, which must not grow or be reordered from here on.
    std::map<double, std::vector<const std::vector<double>*>> by_theta;
    for (const auto& r : rows)
        by_theta[r[2]].push_back(&r);
    ASSERT_EQ(by_theta.size(), 8u);
    const int L = 70;
    double worst = 0; // largest error as a fraction of its tolerance
    for (const auto& [theta, entries] : by_theta) {
        MatrixXd Y, Pbar, D, D2;
        sh_basis_matrix(L, single(0.0), single(theta), Y, Pbar);
        legendre_theta_derivative(L, Pbar, D);
        legendre_theta_derivative(L, D, D2);
        // Largest reference magnitude of each degree at this point.
        std::map<int, double> degree_size;
        for (const auto* e : entries) {
            double& size = degree_size[static_cast<int>((*e)[0])];
            size = std::max(size, std::abs((*e)[3]));
        }
        // The floor keeps the division below finite where sin θ is 0. The pole term then becomes
        // huge and is dropped from the tolerance.
        const double sin2 = std::max(std::sin(theta) * std::sin(theta), 1e-300);
        for (const auto* e : entries) {
            const int l = static_cast<int>((*e)[0]), m = static_cast<int>((*e)[1]);
            // Natural sizes: |P̄| <= sqrt(2(2l+1)), each θ-derivative about l more.
            // Rounding of cos θ moves P by up to ~l²/2 ulps near the poles, and
            // sqrt(1 - x²) from a rounded x = cos θ carries a relative error of
            // about ulp/sin²θ into every order m >= 1.
            const double scale = std::sqrt(2.0 * (2 * l + 1));
            const double near_pole = degree_size[l] / scale * (l + 1) * 2e-17 / sin2;
            // The base part runs from 4e-16 at l = 0 to about 5e-13 at l = 70. A pole term of 1 or
            // more would accept nearly anything, so it is left out and the base part alone
            // applies.
            const double tol = 1e-16 * (l + 1) * (l + 1) + 3e-16 + (near_pole < 1.0 ? near_pole : 0.0);
            // Dividing by scale and by powers of l + 1 makes the errors relative to the natural
            // sizes, so one tolerance serves P, D and D2.
            const double ep = std::abs(Pbar(0, tcol(l, m)) - (*e)[3]) / scale;
            const double ed = std::abs(D(0, tcol(l, m)) - (*e)[4]) / (scale * (l + 1));
            const double ed2 = std::abs(D2(0, tcol(l, m)) - (*e)[5]) / (scale * (l + 1) * (l + 1));
            EXPECT_LT(ep, tol) << "P l=" << l << " m=" << m << " theta=" << theta;
            EXPECT_LT(ed, tol) << "D l=" << l << " m=" << m << " theta=" << theta;
            EXPECT_LT(ed2, tol) << "D2 l=" << l << " m=" << m << " theta=" << theta;
            worst = std::max({worst, ep / tol, ed / tol, ed2 / tol});
        }
    }
    std::printf("largest error / tolerance: %.3g\n", worst);
}

TEST(LegendreTables, PolesAreExactZerosAndDerivativesFinite)
{
    const int L = 30;
    for (double pole : {0.0, kPi}) {
        Basis at = evaluate(L, single(0.4), single(pole));
        const double off = pole == 0.0 ? 1e-7 : kPi - 1e-7;
        Basis near = evaluate(L, single(0.4), single(off));
        for (int l = 0; l <= L; ++l)
            for (int m = 1; m <= l; ++m)
                EXPECT_EQ(at.Pbar(0, tcol(l, m)), 0.0) << l << " " << m;
        struct Named {
            const char* name;
            const MatrixXd& a;
            const MatrixXd& b;
            double order;
        };
        const Named tables[] = {{"D", at.D, near.D, 1},
                                {"Y_theta", at.Y_theta, near.Y_theta, 1},
                                {"Y_thetaphi", at.Y_thetaphi, near.Y_thetaphi, 1},
                                {"Y_thetatheta", at.Y_thetatheta, near.Y_thetatheta, 2}};
        for (const Named& t : tables)
            for (Eigen::Index c = 0; c < t.a.cols(); ++c) {
                ASSERT_TRUE(std::isfinite(t.a(0, c))) << t.name << " " << c;
                // Continuous: the value 1e-7 off the pole differs by O(l^(order+2)·1e-7).
                EXPECT_NEAR(t.a(0, c), t.b(0, c), 1e-7 * std::pow(L + 1, t.order + 2)) << t.name << " " << c;
            }
    }
}

TEST(LegendreTables, NorthPoleRowsAtDegreeOne)
{
    Basis b = evaluate(1, single(0.0), single(0.0));
    const double r3 = std::sqrt(3.0);
    ASSERT_EQ(b.Y.cols(), 4);
    EXPECT_EQ(b.Y(0, 0), 1.0);
    EXPECT_EQ(b.Y(0, 1), 0.0);
    // -0.0 == 0.0 holds, so the equality above cannot see the sign; signbit pins the negative zero
    // that the sign of order 1 leaves at the pole.
    EXPECT_TRUE(std::signbit(b.Y(0, 1)));
    EXPECT_NEAR(b.Y(0, 2), r3, 1e-15);
    EXPECT_EQ(b.Y(0, 3), 0.0);
    EXPECT_TRUE(std::signbit(b.Y(0, 3)));
    EXPECT_EQ(b.Y_theta(0, 0), 0.0);
    EXPECT_EQ(b.Y_theta(0, 1), 0.0);
    EXPECT_EQ(b.Y_theta(0, 2), 0.0);
    // The m = 1 function is -√3 sin θ cos φ, with slope -√3 at this point. The table stores the
    // negated slope, hence +√3.
    EXPECT_NEAR(b.Y_theta(0, 3), r3, 1e-15);
    EXPECT_EQ(b.D(0, tcol(1, 1)), b.Pbar(0, tcol(1, 0)));
    EXPECT_EQ(b.D(0, 0), 0.0);
}

// ---- normalisation -------------------------------------------------------------

TEST(Normalization, EdgeCases)
{
    // The value is sqrt(c (2l + 1) (l - |m|)! / (l + |m|)!) with c = 1 for m = 0 and 2 otherwise.
    // (1, ±1) gives sqrt(2 * 3 / 2) and (1, 0) gives sqrt(3), so the three coincide.
    EXPECT_NEAR(sh_normalization(1, 1), std::sqrt(3.0), 1e-15);
    EXPECT_NEAR(sh_normalization(1, -1), std::sqrt(3.0), 1e-15);
    EXPECT_NEAR(sh_normalization(1, 0), std::sqrt(3.0), 1e-15);
    EXPECT_EQ(sh_normalization(0, 0), 1.0);
    EXPECT_EQ(sh_normalization(2, 3), 0.0);
    EXPECT_EQ(sh_normalization(2, -3), 0.0);
    EXPECT_EQ(sh_normalization(-1, 0), 0.0);
}

TEST(Normalization, MatchesReferenceToDegree120)
{
    const auto rows = read_table("legendre_normalization.txt");
    ASSERT_GT(rows.size(), 20u);
    for (const auto& r : rows) {
        const int l = static_cast<int>(r[0]), m = static_cast<int>(r[1]);
        const double n = sh_normalization(l, m);
        EXPECT_GT(n, 0.0) << l << " " << m;
        EXPECT_NEAR(n / r[2], 1.0, 4e-16) << l << " " << m;
        EXPECT_EQ(sh_normalization(l, -m), n);
    }
}

TEST(Normalization, AgreesWithFactorialFormWhereThatIsFiniteAndStaysFiniteBeyond)
{
    // l + m reaches 170 at l = 85, and 170! is the largest factorial a double can hold. From l =
    // 86 on the direct form overflows, so the second loop checks ratios of neighbouring orders
    // instead.
    for (int l = 0; l <= 85; ++l)
        for (int m = 0; m <= l; ++m) {
            const double direct =
                std::sqrt(((m == 0 ? 1.0 : 2.0) * (2 * l + 1)) * factorial(l - m) / factorial(l + m));
            EXPECT_NEAR(sh_normalization(l, m) / direct, 1.0, 2e-14) << l << " " << m;
        }
    for (int l = 86; l <= 150; ++l)
        for (int m = 0; m <= l; ++m) {
            const double n = sh_normalization(l, m);
            ASSERT_TRUE(std::isfinite(n)) << l << " " << m;
            ASSERT_GT(n, 0.0) << l << " " << m;
            // N_l,m+1 / N_l,m = 1/sqrt((l-m)(l+m+1)) (times 1/sqrt2 leaving m = 0).
            if (m < l) {
                const double ratio = sh_normalization(l, m + 1) / n;
                // For l = 2, m = 0 this is sqrt(2) / sqrt(6) = 0.577, which matches N(2,1) /
                // N(2,0) = 1.291 / 2.236.
                const double want = (m == 0 ? std::sqrt(2.0) : 1.0) / std::sqrt(double(l - m) * (l + m + 1));
                EXPECT_NEAR(ratio / want, 1.0, 1e-15) << l << " " << m;
            }
        }
}

TEST(Normalization, VectorsInCoefficientOrder)
{
    const int L = 6;
    std::vector<double> v((L + 1) * (L + 1)), w((L + 1) * (L + 1));
    sh_normalizations(L, v);
    sh_inverse_normalizations(L, w);
    for (int l = 0; l <= L; ++l)
        for (int m = -l; m <= l; ++m) {
            EXPECT_EQ(v[kcol(l, m)], sh_normalization(l, m));
            EXPECT_EQ(w[kcol(l, m)], 1.0 / sh_normalization(l, m));
        }
    std::vector<double> short_vector(5, -1.0); // too short: filled as far as it goes
    sh_normalizations(L, short_vector);
    // Index 4 is (2, -2), the last of the five slots. Had the fill stopped at the last whole
    // degree, the -1.0 would still be there.
    EXPECT_EQ(short_vector[4], sh_normalization(2, -2));
}

// ---- the real basis ---------------------------------------------------------------

TEST(RealBasis, MatchesReferenceValues)
{
    const auto rows = read_table("legendre_basis_values.txt");
    ASSERT_GT(rows.size(), 500u);
    std::map<std::array<double, 3>, MatrixXd> evaluated; // (l, θ, φ) -> Y row
    for (const auto& r : rows) {
        const int l = static_cast<int>(r[0]), m = static_cast<int>(r[1]);
        // operator[] inserts an empty matrix for a new key, and its zero size marks it as not yet
        // evaluated. l belongs to the key because the basis is built just up to that degree.
        MatrixXd& Y = evaluated[{r[0], r[2], r[3]}];
        if (Y.size() == 0) {
            MatrixXd Pbar;
            sh_basis_matrix(l, single(r[3]), single(r[2]), Y, Pbar);
        }
        EXPECT_NEAR(Y(0, kcol(l, m)), r[4], 2e-14 * std::sqrt(2.0 * (2 * l + 1)))
            << l << " " << m << " theta=" << r[2] << " phi=" << r[3];
    }
}

TEST(RealBasis, ClosedFormSumsAtRandomPoints)
{
    const int L = 40, n = 25;
    MatrixXd phi, theta;
    random_points(n, 9, phi, theta);
    Basis b = evaluate(L, phi, theta);
    for (int g = 0; g < n; ++g) {
        const double st = std::sin(theta(g)), ct = std::cos(theta(g));
        for (int l = 0; l <= L; ++l) {
            double s_value = 0, s_gradient = 0, laplace_error = 0, laplace_scale = 0;
            for (int m = -l; m <= l; ++m) {
                const int k = kcol(l, m);
                // Summed over m, the squares give 2l + 1 at any point and the squared surface
                // gradients give l(l + 1)(2l + 1): 5 and 30 for l = 2.
                s_value += b.Y(g, k) * b.Y(g, k);
                s_gradient += b.Y_theta(g, k) * b.Y_theta(g, k) + b.Y_phi(g, k) * b.Y_phi(g, k) / (st * st);
                // Y_theta holds -∂Y/∂θ.
                const double lhs = b.Y_thetatheta(g, k) - ct / st * b.Y_theta(g, k) + b.Y_phiphi(g, k) / (st * st);
                // A harmonic of degree l satisfies Y_θθ + cot θ Y_θ + Y_φφ / sin²θ = -l(l + 1) Y,
                // so this sum should vanish. The cotangent term is subtracted above because of the
                // stored sign.
                laplace_error = std::max(laplace_error, std::abs(lhs + l * (l + 1.0) * b.Y(g, k)));
                laplace_scale = std::max(laplace_scale, l * (l + 1.0) / (st * st));
            }
            EXPECT_NEAR(s_value, 2 * l + 1.0, 1e-12 * (2 * l + 1)) << g << " " << l;
            const double want = l * (l + 1.0) * (2 * l + 1);
            // The + 1 keeps the tolerance above zero at l = 0, where the expected sum is 0.
            EXPECT_NEAR(s_gradient, want, 1e-12 * (want + 1)) << g << " " << l;
            EXPECT_LT(laplace_error, 1e-12 * (laplace_scale + 1) * std::sqrt(2.0 * (2 * l + 1))) << g << " " << l;
        }
    }
}

TEST(RealBasis, DerivativeSignsAgainstFiniteDifferences)
{
    const int L = 8, n = 12;
    // The first central difference has a truncation error near h² = 1e-10, while the second
    // divides rounding of about 1e-16 by h², giving about 1e-6. Hence the bounds of 1e-8 for first
    // and 1e-4 for second derivatives.
    const double h = 1e-5;
    MatrixXd phi, theta;
    random_points(n, 4, phi, theta);
    const MatrixXd tp = theta.array() + h, tm = theta.array() - h;
    const MatrixXd pp = phi.array() + h, pm = phi.array() - h;
    Basis c = evaluate(L, phi, theta);
    Basis up = evaluate(L, phi, tp), down = evaluate(L, phi, tm);
    Basis right = evaluate(L, pp, theta), left = evaluate(L, pm, theta);
    const double scale = std::sqrt(2.0 * (2 * L + 1)) * (L + 1) * (L + 1);
    // Added, not subtracted, because Y_theta is the negated derivative. Y_thetaphi below is
    // compared with differences of Y_theta and so carries the same minus sign.
    EXPECT_LT((c.Y_theta + (up.Y - down.Y) / (2 * h)).cwiseAbs().maxCoeff(), 1e-8 * scale);
    EXPECT_LT((c.Y_thetatheta - (up.Y - 2 * c.Y + down.Y) / (h * h)).cwiseAbs().maxCoeff(), 1e-4 * scale);
    EXPECT_LT((c.Y_phi - (right.Y - left.Y) / (2 * h)).cwiseAbs().maxCoeff(), 1e-8 * scale);
    EXPECT_LT((c.Y_phiphi - (right.Y - 2 * c.Y + left.Y) / (h * h)).cwiseAbs().maxCoeff(), 1e-4 * scale);
    EXPECT_LT((c.Y_thetaphi - (right.Y_theta - left.Y_theta) / (2 * h)).cwiseAbs().maxCoeff(), 1e-8 * scale);
}

TEST(RealBasis, OrderZeroColumnsOfPhiDerivativesAreZero)
{
    MatrixXd phi, theta;
    random_points(10, 12, phi, theta);
    Basis b = evaluate(9, phi, theta);
    for (int l = 0; l <= 9; ++l) {
        EXPECT_TRUE((b.Y_phi.col(kcol(l, 0)).array() == 0.0).all()) << l;
        EXPECT_TRUE((b.Y_phiphi.col(kcol(l, 0)).array() == 0.0).all()) << l;
        EXPECT_TRUE((b.Y_thetaphi.col(kcol(l, 0)).array() == 0.0).all()) << l;
    }
}

TEST(RealBasis, PointsInAnyShapeAndInputsUntouched)
{
    // Points are taken in storage order, column by column, so output row g belongs to data()[g].
    // The row comparisons are exact: a point's values may not depend on which others are evaluated
    // with it.
    MatrixXd phi(3, 4), theta(3, 4);
    std::srand(2);
    for (int i = 0; i < 12; ++i) {
        phi.data()[i] = random_uniform_range(0, 2 * kPi);
        theta.data()[i] = random_uniform_range(0, kPi);
    }
    const MatrixXd phi0 = phi, theta0 = theta;
    Basis grid = evaluate(5, phi, theta);
    EXPECT_EQ(phi, phi0);
    EXPECT_EQ(theta, theta0);
    ASSERT_EQ(grid.Y.rows(), 12);
    ASSERT_EQ(grid.Y.cols(), 36);
    ASSERT_EQ(grid.Pbar.cols(), 21);
    for (int g = 0; g < 12; ++g) {
        Basis one = evaluate(5, single(phi.data()[g]), single(theta.data()[g]));
        EXPECT_EQ(grid.Y.row(g), one.Y.row(0));
        EXPECT_EQ(grid.Y_thetatheta.row(g), one.Y_thetatheta.row(0));
    }
}

TEST(RealBasis, OnePassEqualsTheSixOperations)
{
    // Each P_l^m depends only on lower degrees, so the one-pass build must
    // give the very same values, not merely close ones.
    for (int L : {0, 1, 2, 7, 36}) {
        MatrixXd phi, theta;
        random_points(40, 100 + L, phi, theta);
        // The random points avoid the poles, so two are overwritten to compare both builds there
        // as well.
        theta(0) = 0.0;
        theta(1) = kPi;
        Basis six = evaluate(L, phi, theta);
        MatrixXd Y, Yp, Ypp, Yt, Ytp, Ytt;
        sh_basis_matrices(L, phi, theta, Y, Yp, Ypp, Yt, Ytp, Ytt);
        EXPECT_EQ(Y, six.Y) << L;
        EXPECT_EQ(Yp, six.Y_phi) << L;
        EXPECT_EQ(Ypp, six.Y_phiphi) << L;
        EXPECT_EQ(Yt, six.Y_theta) << L;
        EXPECT_EQ(Ytp, six.Y_thetaphi) << L;
        EXPECT_EQ(Ytt, six.Y_thetatheta) << L;

        // Values alone and derivatives alone are the same numbers.
        MatrixXd Y_alone, Yp2, Ypp2, Yt2, Ytp2, Ytt2;
        sh_basis_values(L, phi, theta, Y_alone);
        sh_basis_derivatives(L, phi, theta, Yp2, Ypp2, Yt2, Ytp2, Ytt2);
        EXPECT_EQ(Y_alone, Y) << L;
        EXPECT_EQ(Yp2, Yp) << L;
        EXPECT_EQ(Ypp2, Ypp) << L;
        EXPECT_EQ(Yt2, Yt) << L;
        EXPECT_EQ(Ytp2, Ytp) << L;
        EXPECT_EQ(Ytt2, Ytt) << L;
    }
}

TEST(RealBasis, DegreeBelowOneNeverWritesOutsideItsTables)
{
    MatrixXd phi, theta;
    random_points(6, 1, phi, theta);
    Basis zero = evaluate(0, phi, theta);
    ASSERT_EQ(zero.Y.cols(), 1);
    ASSERT_EQ(zero.Pbar.cols(), 1);
    ASSERT_EQ(zero.D.cols(), 1);
    EXPECT_TRUE((zero.Y.array() == 1.0).all());
    for (const MatrixXd* m : {&zero.Y_phi, &zero.Y_phiphi, &zero.Y_theta, &zero.Y_thetaphi, &zero.Y_thetatheta}) {
        ASSERT_EQ(m->rows(), 6);
        ASSERT_EQ(m->cols(), 1);
        EXPECT_TRUE((m->array() == 0.0).all());
    }
    Basis negative = evaluate(-3, phi, theta);
    EXPECT_EQ(negative.Y.cols(), 0);
    EXPECT_EQ(negative.Y_thetatheta.cols(), 0);
    MatrixXd Y, Yp, Ypp, Yt, Ytp, Ytt;
    sh_basis_matrices(-1, phi, theta, Y, Yp, Ypp, Yt, Ytp, Ytt);
    EXPECT_EQ(Ytt.cols(), 0);

    // A table too small for the degree asked: no reads past its columns.
    MatrixXd D;
    // Degree 5 needs 21 columns, but this table has 2. The result takes the 3 by 2 shape of its
    // input and holds zeros.
    legendre_theta_derivative(5, MatrixXd::Ones(3, 2), D);
    EXPECT_EQ(D.rows(), 3);
    EXPECT_EQ(D.cols(), 2);
    EXPECT_TRUE((D.array() == 0.0).all());
}
