#include "geometry/spherical_harmonics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using Eigen::Index;
using Eigen::MatrixXd;
using Eigen::VectorXd;

// Column of (l, m) in a Legendre table.
inline Index table_column(int l, int m) { return static_cast<Index>(l) * (l + 1) / 2 + m; }
// Column of (l, m) in a basis matrix.
inline Index basis_column(int l, int m) { return static_cast<Index>(l) * l + l + m; }

inline Index basis_size(int L) { return L < 0 ? 0 : static_cast<Index>(L + 1) * (L + 1); }
inline Index table_size(int L) { return L < 0 ? 0 : static_cast<Index>(L + 1) * (L + 2) / 2; }

// Highest degree whose columns all fit into a table of the given width.
int degree_fitting_table(int L, Index columns)
{
    while (L >= 0 && table_size(L) > columns)
        --L;
    return L;
}

VectorXd flattened(const MatrixXd& M)
{
    return Eigen::Map<const VectorXd>(M.data(), M.size());
}

// The three steps of the Legendre recurrence, shared by every evaluation so
// that all of them give the same values.
inline double sectoral_step(double previous, int d, double s) { return (-previous) * static_cast<double>(d) * s; }
inline double first_off_sectoral(double x, int m, double pmm) { return x * static_cast<double>(2 * m + 1) * pmm; }
inline double three_term_step(int l, int m, double x, double q1, double q2)
{
    return (static_cast<double>(2 * l - 1) * x * q1 + static_cast<double>(1 - l - m) * q2) / static_cast<double>(l - m);
}

// P_l^m for l = m..L at n points, row l written through row(l) (n contiguous
// doubles).  Rows below m are left to the caller.
template <class RowOf>
void legendre_order_rows(Index n, int L, int m, const double* x, RowOf row)
{
    if (m < 0 || m > L)
        return;
    double* pmm = row(m);
    for (Index j = 0; j < n; ++j) {
        const double s = std::sqrt(1.0 - x[j] * x[j]);
        double value = 1.0;
        for (int i = 0; i < m; ++i)
            value = sectoral_step(value, 2 * i + 1, s);
        pmm[j] = value;
    }
    if (L >= m + 1) {
        double* p1 = row(m + 1);
        for (Index j = 0; j < n; ++j)
            p1[j] = first_off_sectoral(x[j], m, pmm[j]);
    }
    for (int l = m + 2; l <= L; ++l) {
        double* p = row(l);
        const double* q1 = row(l - 1);
        const double* q2 = row(l - 2);
        for (Index j = 0; j < n; ++j)
            p[j] = three_term_step(l, m, x[j], q1[j], q2[j]);
    }
}

// cos(mφ) and sin(mφ) for m = 0..L, one column per order.
void angle_tables(int L, const VectorXd& phi, MatrixXd& C, MatrixXd& S)
{
    const Index n = phi.size();
    C.resize(n, L + 1);
    S.resize(n, L + 1);
    for (int m = 0; m <= L; ++m)
        for (Index j = 0; j < n; ++j) {
            const double angle = m * phi(j);
            C(j, m) = std::cos(angle);
            S(j, m) = std::sin(angle);
        }
}

// The six basis kinds, each a column written from one table column T(l, |m|).
enum class basis_kind { value, dphi, dphi2 };

// Column (l, m) of a Y-like matrix from t = T(l, |m|) and the order's angle
// columns c = cos(|m|φ), s = sin(|m|φ).
//   value: t·cos(mφ) for m >= 0, t·sin(|m|φ) for m < 0
//   dphi:  its φ-derivative, dphi2: its second φ-derivative (zero for m = 0)
template <class In, class Out>
void write_basis_column(basis_kind kind, int m, const In& t, const Eigen::Ref<const VectorXd>& c,
                        const Eigen::Ref<const VectorXd>& s, Out&& y)
{
    const int am = std::abs(m);
    switch (kind) {
    case basis_kind::value:
        if (m >= 0)
            y = t.cwiseProduct(c);
        else
            y = t.cwiseProduct(s);
        break;
    case basis_kind::dphi:
        if (m == 0)
            y.setZero();
        else if (m > 0)
            y = (static_cast<double>(-m) * t).cwiseProduct(s);
        else
            y = (static_cast<double>(am) * t).cwiseProduct(c);
        break;
    case basis_kind::dphi2: {
        const double mm = -static_cast<double>(m) * m;
        if (m == 0)
            y.setZero();
        else if (m > 0)
            y = (mm * t).cwiseProduct(c);
        else
            y = (mm * t).cwiseProduct(s);
        break;
    }
    }
}

// Y-like matrix of the given kind from a whole table T.
void basis_from_table(int L, const VectorXd& phi, const MatrixXd& T, basis_kind kind, MatrixXd& out)
{
    const Index n = phi.size();
    const int Lt = degree_fitting_table(L, T.cols());
    out.resize(n, basis_size(L));
    // Every column is written below unless the table is too small for L.
    if (Lt < L || T.rows() != n)
        out.setZero();
    if (Lt < 0 || T.rows() != n)
        return;
    MatrixXd C, S;
    angle_tables(Lt, phi, C, S);
    for (int l = 0; l <= Lt; ++l)
        for (int m = -l; m <= l; ++m) {
            const int am = std::abs(m);
            write_basis_column(kind, m, T.col(table_column(l, am)), C.col(am), S.col(am),
                               out.col(basis_column(l, m)));
        }
}

// -∂/∂θ of the degree-l columns P(0..l) into D(0..l), by the recurrence of the
// phase-free normalised functions (no division by sin θ).
template <class In, class Out>
void theta_derivative_of_degree(int l, In P, Out D)
{
    if (l < 1) {
        D(0).setZero();
        return;
    }
    D(0) = -std::sqrt(static_cast<double>(l * (l + 1) / 2)) * P(1);
    double a = std::sqrt(static_cast<double>(2 * l * (l + 1)));
    for (int m = 1; m <= l - 1; ++m) {
        const double b = std::sqrt(static_cast<double>((l - m) * (l + m + 1)));
        D(m) = 0.5 * (a * P(m - 1) - b * P(m + 1));
        a = b;
    }
    if (l == 1)
        D(1) = P(0); // the m = 0 normalisation differs by sqrt(2)
    else
        D(l) = std::sqrt(l / 2.0) * P(l - 1);
}

} // namespace

std::vector<double> legendre_recurrence(int n, int L, int m, const double* x)
{
    if (n <= 0 || L < 0)
        return {};
    std::vector<double> out(static_cast<std::size_t>(n) * (L + 1), 0.0);
    legendre_order_rows(n, L, m, x,
                        [&](int l) { return out.data() + static_cast<std::size_t>(l) * n; });
    return out;
}

void legendre_degree(int L, MatrixXd& x, MatrixXd& out)
{
    if (x.rows() > 1 && x.cols() > 1) {
        const MatrixXd copy = x;
        x.resize(1, copy.size());
        x = Eigen::Map<const MatrixXd>(copy.data(), 1, copy.size());
    } else if (x.cols() == 1) {
        x.transposeInPlace();
    }
    const Index n = x.size();
    out.setZero(L < 0 ? 0 : L + 1, n);
    for (int m = L; m >= 0; --m) {
        const std::vector<double> p = legendre_recurrence(static_cast<int>(n), L, m, x.data());
        for (Index j = 0; j < n; ++j)
            out(m, j) = p[static_cast<std::size_t>(L) * n + j];
    }
}

void legendre_theta_derivative(int L, const MatrixXd& Pbar, MatrixXd& D)
{
    D.setZero(Pbar.rows(), Pbar.cols());
    // Degree 1 is read and written; a smaller table has no derivative.
    const int Lt = degree_fitting_table(L, Pbar.cols());
    for (int l = 1; l <= Lt; ++l)
        theta_derivative_of_degree(
            l, [&](int m) { return Pbar.col(table_column(l, m)); },
            [&](int m) { return D.col(table_column(l, m)); });
}

double sh_normalization(int l, int m)
{
    m = std::abs(m);
    if (l < m)
        return 0.0;
    // (l+m)!/(l-m)! overflows double past degree 85; keep it as an extended
    // mantissa and a separate power of two instead.
    long double mantissa = 1.0L;
    long exponent = 0;
    for (int k = l - m + 1; k <= l + m; ++k) {
        int e = 0;
        mantissa = std::frexp(mantissa * k, &e);
        exponent += e;
    }
    long double q = static_cast<long double>((m == 0 ? 1 : 2) * (2 * l + 1)) / mantissa;
    if (exponent % 2 != 0) {
        q *= 2.0L;
        exponent += 1;
    }
    return static_cast<double>(std::ldexp(std::sqrt(q), static_cast<int>(-exponent / 2)));
}

void sh_normalizations(int L, std::vector<double>& v)
{
    for (int l = 0; l <= L; ++l)
        for (int m = -l; m <= l; ++m) {
            const std::size_t k = static_cast<std::size_t>(basis_column(l, m));
            if (k < v.size())
                v[k] = sh_normalization(l, m);
        }
}

void sh_inverse_normalizations(int L, std::vector<double>& v)
{
    for (int l = 0; l <= L; ++l)
        for (int m = -l; m <= l; ++m) {
            const std::size_t k = static_cast<std::size_t>(basis_column(l, m));
            if (k < v.size())
                v[k] = 1.0 / sh_normalization(l, m);
        }
}

void sh_basis_matrix(int L, const MatrixXd& phi, const MatrixXd& theta, MatrixXd& Y, MatrixXd& Pbar)
{
    const Index n = phi.size();
    const VectorXd ph = flattened(phi);
    // Mismatched inputs are the caller's fault; still never read past theta.
    VectorXd x = VectorXd::Ones(n);
    const Index common = std::min<Index>(n, theta.size());
    x.head(common) = Eigen::Map<const VectorXd>(theta.data(), common).array().cos().matrix();
    Pbar.resize(n, table_size(L));
    // All degrees of one order in one pass; each degree's value is the same as
    // from a recurrence that stops there.
    for (int m = 0; m <= L; ++m) {
        legendre_order_rows(n, L, m, x.data(), [&](int l) { return Pbar.col(table_column(l, m)).data(); });
        for (int l = m; l <= L; ++l)
            Pbar.col(table_column(l, m)) *= sh_normalization(l, m);
    }
    basis_from_table(L, ph, Pbar, basis_kind::value, Y);
}

void sh_basis_dphi(int L, const MatrixXd& phi, const MatrixXd&, const MatrixXd& Pbar, MatrixXd& Y_phi)
{
    basis_from_table(L, flattened(phi), Pbar, basis_kind::dphi, Y_phi);
}

void sh_basis_dphi2(int L, const MatrixXd& phi, const MatrixXd&, const MatrixXd& Pbar, MatrixXd& Y_phiphi)
{
    basis_from_table(L, flattened(phi), Pbar, basis_kind::dphi2, Y_phiphi);
}

void sh_basis_dtheta(int L, const MatrixXd& phi, const MatrixXd&, const MatrixXd& Pbar, MatrixXd& Y_theta,
                     MatrixXd& D)
{
    legendre_theta_derivative(L, Pbar, D);
    basis_from_table(L, flattened(phi), D, basis_kind::value, Y_theta);
}

void sh_basis_dtheta_dphi(int L, const MatrixXd& phi, const MatrixXd&, const MatrixXd&, const MatrixXd& D,
                          MatrixXd& Y_thetaphi)
{
    basis_from_table(L, flattened(phi), D, basis_kind::dphi, Y_thetaphi);
}

void sh_basis_dtheta2(int L, const MatrixXd& phi, const MatrixXd&, const MatrixXd& D, MatrixXd& Y_thetatheta)
{
    MatrixXd D2;
    legendre_theta_derivative(L, D, D2);
    basis_from_table(L, flattened(phi), D2, basis_kind::value, Y_thetatheta);
}

namespace {

// The one-pass build of any subset of the six basis matrices (a null output
// is skipped); each written one equals what the table-based operations give.
void build_basis_matrices(int L, const MatrixXd& phi, const MatrixXd& theta, MatrixXd* Y, MatrixXd* Y_phi,
                          MatrixXd* Y_phiphi, MatrixXd* Y_theta, MatrixXd* Y_thetaphi, MatrixXd* Y_thetatheta)
{
    const Index n = phi.size();
    const Index K = basis_size(L);
    for (MatrixXd* out : {Y, Y_phi, Y_phiphi, Y_theta, Y_thetaphi, Y_thetatheta})
        if (out)
            out->resize(n, K);
    if (L < 0 || n == 0)
        return;
    const bool theta_derivatives = Y_theta || Y_thetaphi || Y_thetatheta;

    const VectorXd ph = flattened(phi);
    VectorXd x = VectorXd::Ones(n);
    const Index common = std::min<Index>(n, theta.size());
    x.head(common) = Eigen::Map<const VectorXd>(theta.data(), common).array().cos().matrix();
    const VectorXd s = (1.0 - x.array() * x.array()).sqrt().matrix();

    MatrixXd C, S;
    angle_tables(L, ph, C, S);

    // Degree by degree, all orders at once: only the two previous degrees of
    // the recurrence and the current degree's tables are kept, so the build
    // touches little memory besides its six results.
    MatrixXd prev2(n, L + 1), prev1(n, L + 1), cur(n, L + 1);
    MatrixXd Pl(n, L + 1), Dl(n, L + 1), D2l(n, L + 1);
    for (int l = 0; l <= L; ++l) {
        for (int m = 0; m <= l; ++m) {
            double* p = cur.col(m).data();
            if (m == l) {
                if (l == 0) {
                    for (Index j = 0; j < n; ++j)
                        p[j] = 1.0;
                } else {
                    const double* q = prev1.col(l - 1).data();
                    for (Index j = 0; j < n; ++j)
                        p[j] = sectoral_step(q[j], 2 * l - 1, s(j));
                }
            } else if (m == l - 1) {
                const double* q = prev1.col(m).data();
                for (Index j = 0; j < n; ++j)
                    p[j] = first_off_sectoral(x(j), m, q[j]);
            } else {
                const double* q1 = prev1.col(m).data();
                const double* q2 = prev2.col(m).data();
                for (Index j = 0; j < n; ++j)
                    p[j] = three_term_step(l, m, x(j), q1[j], q2[j]);
            }
            Pl.col(m) = cur.col(m) * sh_normalization(l, m);
        }
        if (theta_derivatives) {
            theta_derivative_of_degree(
                l, [&](int m) { return Pl.col(m); }, [&](int m) { return Dl.col(m); });
            if (Y_thetatheta)
                theta_derivative_of_degree(
                    l, [&](int m) { return Dl.col(m); }, [&](int m) { return D2l.col(m); });
        }

        for (int m = -l; m <= l; ++m) {
            const int am = std::abs(m);
            const Index k = basis_column(l, m);
            const auto c = C.col(am);
            const auto sn = S.col(am);
            if (Y)
                write_basis_column(basis_kind::value, m, Pl.col(am), c, sn, Y->col(k));
            if (Y_phi)
                write_basis_column(basis_kind::dphi, m, Pl.col(am), c, sn, Y_phi->col(k));
            if (Y_phiphi)
                write_basis_column(basis_kind::dphi2, m, Pl.col(am), c, sn, Y_phiphi->col(k));
            if (Y_theta)
                write_basis_column(basis_kind::value, m, Dl.col(am), c, sn, Y_theta->col(k));
            if (Y_thetaphi)
                write_basis_column(basis_kind::dphi, m, Dl.col(am), c, sn, Y_thetaphi->col(k));
            if (Y_thetatheta)
                write_basis_column(basis_kind::value, m, D2l.col(am), c, sn, Y_thetatheta->col(k));
        }
        prev2.swap(prev1);
        prev1.swap(cur);
    }
}

} // namespace

void sh_basis_matrices(int L, const MatrixXd& phi, const MatrixXd& theta, MatrixXd& Y, MatrixXd& Y_phi,
                       MatrixXd& Y_phiphi, MatrixXd& Y_theta, MatrixXd& Y_thetaphi, MatrixXd& Y_thetatheta)
{
    build_basis_matrices(L, phi, theta, &Y, &Y_phi, &Y_phiphi, &Y_theta, &Y_thetaphi, &Y_thetatheta);
}

void sh_basis_values(int L, const MatrixXd& phi, const MatrixXd& theta, MatrixXd& Y)
{
    build_basis_matrices(L, phi, theta, &Y, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void sh_basis_derivatives(int L, const MatrixXd& phi, const MatrixXd& theta, MatrixXd& Y_phi,
                          MatrixXd& Y_phiphi, MatrixXd& Y_theta, MatrixXd& Y_thetaphi, MatrixXd& Y_thetatheta)
{
    build_basis_matrices(L, phi, theta, nullptr, &Y_phi, &Y_phiphi, &Y_theta, &Y_thetaphi, &Y_thetatheta);
}
