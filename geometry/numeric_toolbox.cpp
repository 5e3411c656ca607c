/*
 * Supplies random numbers, rotations, text splitting, index sorts and per-row algebra on 3-vectors
 * and 3×3 tensors as free functions. All random values come from random_draw, so one srand seed
 * drives them, but the two Gaussian functions also keep a spare deviate in file-level state; their
 * results depend on the order of calls, and they must not run on two threads at once. argsort
 * serves sort_with_permutation for long columns. The _sized functions shape the output and pass on
 * to their plain counterparts, which need it already shaped.
 */
#include "geometry/numeric_toolbox.h"

#include "geometry/platform_io.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace {

// Process-wide caches of the two Gaussian generators; never shared.
bool polar_cache_full = false;
// Stored in single precision before mean and sd are applied; meaningful only while
// polar_cache_full is true.
float polar_cache_value = 0.0f;
bool basic_cache_full = false;
float basic_cache_value = 0.0f;

constexpr unsigned long long kRandRange = static_cast<unsigned long long>(RAND_MAX) + 1ull;

constexpr bool is_power_of_two(unsigned long long v) { return v != 0 && (v & (v - 1)) == 0; }

constexpr int bit_count(unsigned long long v)
{
    int bits = 0;
    while (v > 1) {
        v >>= 1;
        ++bits;
    }
    return bits;
}

} // namespace

// The branch is chosen at compile time from the range of rand(). Where that is 2^31, the shift is
// 31 - 15 = 16, which leaves the top 15 bits as a value of 0..32767.
int random_draw()
{
    if constexpr (kRandRange == 32768ull) {
        return std::rand();
    } else if constexpr (is_power_of_two(kRandRange) && kRandRange > 32768ull) {
        // The high bits of an LCG-style generator are the better ones.
        constexpr int shift = bit_count(kRandRange) - 15;
        return static_cast<int>(static_cast<unsigned long long>(std::rand()) >> shift);
    } else {
        // Any other range: combine draws into a value of at least 15 bits and
        // reject the incomplete top part, so every k stays equally likely.
        constexpr unsigned long long want = 32768ull;
        for (;;) {
            unsigned long long value = 0;
            unsigned long long span = 1;
            while (span < want) {
                value = value * kRandRange + static_cast<unsigned long long>(std::rand());
                span *= kRandRange;
            }
            // With a range of 100, three draws give a span of 1000000 and a limit of 30 · 32768 =
            // 983040. Keeping values from there up would favour the small remainders.
            const unsigned long long limit = span - span % want;
            if (value < limit)
                return static_cast<int>(value % want);
        }
    }
}

double random_uniform()
{
    return static_cast<double>(random_draw()) / 32767.0;
}

double random_uniform_range(double a, double b)
{
    return (b - a) * random_uniform() + a;
}

int random_index(int n)
{
    n = std::abs(n);
    if (n == 0)
        return 0;
    const double u = random_uniform();
    // In 64 bits: u = 1 gives n + 1, which overflows an int for n = INT_MAX.
    const long long k = static_cast<long long>(u * n) + 1;
    // For n = 6 a draw of 16384 gives 4, and one of 32767 gives 7, which the minimum brings back
    // to 6.
    return static_cast<int>(std::min<long long>(n, k));
}

double random_gaussian(double mean, double sd)
{
    // A waiting deviate is used up without any draw, so such a call leaves the rand() sequence
    // where it was.
    if (polar_cache_full) {
        polar_cache_full = false;
        return mean + sd * static_cast<double>(polar_cache_value);
    }
    double w1 = 0.0, w2 = 0.0, s = 0.0;
    // Points of the square [-1, 1]² are drawn until one falls inside the unit circle. The centre
    // is refused too, because s = 0 would put log(0) and a division by zero into f.
    do {
        const double u1 = random_uniform();
        const double u2 = random_uniform();
        w1 = 2.0 * u1 - 1.0;
        w2 = 2.0 * u2 - 1.0;
        s = w1 * w1 + w2 * w2;
    } while (s >= 1.0 || s == 0.0);
    const double f = std::sqrt(-2.0 * std::log(s) / s);
    polar_cache_value = static_cast<float>(w1 * f);
    polar_cache_full = true;
    return w2 * f * sd + mean;
}

double random_gaussian_basic(double mean, double sd)
{
    if (basic_cache_full) {
        basic_cache_full = false;
        return mean + sd * static_cast<double>(basic_cache_value);
    }
    // log(0) would give an infinite deviate: draw the first uniform again.
    double u1 = random_uniform();
    while (u1 == 0.0)
        u1 = random_uniform();
    const double u2 = random_uniform();
    const double r = std::sqrt(-2.0 * std::log(u1));
    const double angle = 6.283185307179586 * u2;
    basic_cache_value = static_cast<float>(r * std::cos(angle));
    basic_cache_full = true;
    return r * std::sin(angle) * sd + mean;
}

void rotation_matrix(double angle, int type, Eigen::MatrixXd& R)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    R.resize(3, 3);
    switch (type) {
    case 1:
        R << c, -s, 0, s, c, 0, 0, 0, 1;
        break;
    case 2:
        R << c, 0, s, 0, 1, 0, -s, 0, c;
        break;
    case 3:
        R << 1, 0, 0, 0, c, -s, 0, s, c;
        break;
    default:
        // Unknown axis: leave the shape unrotated rather than R undefined.
        R.setIdentity();
        break;
    }
}

void split_string(const std::string& text, std::vector<std::string>& tokens,
                  const std::string& delimiters)
{
    // For ",a,,b" with the delimiter "," the first token spans 1 to 2 and the search resumes at 2,
    // skipping the run of delimiters to reach "b".
    std::string::size_type p = 0;
    for (;;) {
        const std::string::size_type start = text.find_first_not_of(delimiters, p);
        if (start == std::string::npos)
            return;
        std::string::size_type end = text.find_first_of(delimiters, start);
        if (end == std::string::npos)
            end = text.size();
        tokens.push_back(text.substr(start, end - start));
        p = end;
    }
}

// Exact up to 22!, rounded above that, and infinite from 171! on, where the product leaves the
// range of double.
double factorial(int n)
{
    double result = 1.0;
    for (int i = 1; i <= n; ++i)
        result *= i;
    return result;
}

int count_shared_vertices(int a, int b, int c, int d, int e, int f)
{
    auto shared = [&](int v) { return (v == d || v == e || v == f) ? 1 : 0; };
    return shared(a) + shared(b) + shared(c);
}

void print_vector(const std::vector<double>& v)
{
    for (double x : v)
        std::cout << x << std::endl;
    std::cout << std::endl;
}

void print_index_vector(const std::vector<std::uint64_t>& v)
{
    for (std::uint64_t x : v)
        std::cout << x << std::endl;
    std::cout << std::endl;
}

void copy_array_to_vector(const double* values, Eigen::MatrixXd& out)
{
    for (Eigen::Index i = 0; i < out.rows(); ++i)
        out(i) = values[i];
}

void copy_int_array_to_matrix(const int* values, Eigen::MatrixXi& out)
{
    for (Eigen::Index i = 0; i < out.rows(); ++i)
        out(i, 0) = values[i];
}

void write_value_to_file(const Eigen::MatrixXd& M, const char* path)
{
    if (path == nullptr)
        return;
    // Formatted first, then written by way of a replaced file, so a failed
    // write never leaves a truncated file in place of the old one.
    std::ostringstream text;
    text << M << '\n';
    const std::string content = text.str();
    replacing_file out(path);
    // A short write is recorded through fail, which makes commit drop the temporary file and keep
    // the old target. The result of commit is not passed on to the caller.
    if (FILE* f = out.stream())
        if (std::fwrite(content.data(), 1, content.size(), f) != content.size())
            out.fail("writing failed");
    out.commit();
}

void flatten_matrix(Eigen::MatrixXd& M, unsigned rows, unsigned cols)
{
    // resize does not keep the elements when their number changes, hence the copy. Going from 2×2
    // to 1×6 yields the four old elements, then two zeros; a smaller target drops the tail.
    const Eigen::MatrixXd copy = M;
    M.resize(rows, cols);
    const Eigen::Index count = std::min<Eigen::Index>(copy.size(), M.size());
    // Column-major element order on both sides.
    for (Eigen::Index k = 0; k < count; ++k)
        M.data()[k] = copy.data()[k];
    for (Eigen::Index k = count; k < M.size(); ++k)
        M.data()[k] = 0.0;
}

void gather_by_index(const std::vector<double>& values,
                     const std::vector<std::uint64_t>& indices,
                     std::vector<double>& out)
{
    // Without the copy, an out that is values itself would lose entries still to be read. Every
    // index must be below values.size(); nothing checks it here.
    const std::vector<double> copy = values;
    out.resize(indices.size());
    for (std::size_t k = 0; k < indices.size(); ++k)
        out[k] = copy[indices[k]];
}

void argsort(const std::vector<double>& values, std::vector<double>& sorted,
             std::vector<std::uint64_t>& indices)
{
    indices.resize(values.size());
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = i;
    // Values 3, 1, 2 give the indices 1, 2, 0. NaN must not occur, since it breaks the strict
    // ordering std::sort relies on.
    const index_value_less less(values);
    // By reference, so the sort does not copy the value vector again and again.
    std::sort(indices.begin(), indices.end(), std::cref(less));
    gather_by_index(values, indices, sorted);
}

void sort_with_permutation(Eigen::MatrixXd& values, Eigen::MatrixXi& perm)
{
    const Eigen::Index n = values.size();
    const Eigen::Index rows = std::min<Eigen::Index>(n, perm.rows());
    if (n <= 16) {
        // Small columns (strain eigenvalues per point) sort without allocating.
        std::array<double, 16> v{};
        std::array<int, 16> idx{};
        for (Eigen::Index i = 0; i < n; ++i) {
            v[i] = values(i);
            idx[i] = static_cast<int>(i);
        }
        // The indices are sorted against the copy v, so sorting values itself afterwards cannot
        // disturb them. Values 5, 2, 9 become 2, 5, 9 with perm 1, 0, 2.
        std::sort(idx.begin(), idx.begin() + n, [&v](int i, int j) { return v[i] < v[j]; });
        std::sort(values.data(), values.data() + n);
        for (Eigen::Index j = 0; j < rows; ++j)
            perm(j, 0) = idx[j];
        return;
    }
    std::vector<double> column(values.data(), values.data() + n);
    std::vector<double> sorted;
    std::vector<std::uint64_t> indices;
    argsort(column, sorted, indices);
    std::sort(values.data(), values.data() + n);
    for (Eigen::Index j = 0; j < rows; ++j)
        perm(j, 0) = static_cast<int>(indices[j]);
}

void meshgrid(Eigen::MatrixXd& a, Eigen::MatrixXd& b, Eigen::MatrixXd& A, Eigen::MatrixXd& B)
{
    if (a.cols() == 1)
        a.transposeInPlace();
    if (b.rows() == 1)
        b.transposeInPlace();
    const Eigen::Index na = a.size();
    const Eigen::Index nb = b.size();
    A.resize(nb, na);
    B.resize(nb, na);
    // With a = (1, 2, 3) and b = (10, 20), each row of A is 1 2 3, and the two rows of B are
    // filled with 10 and with 20.
    for (Eigen::Index i = 0; i < nb; ++i)
        for (Eigen::Index j = 0; j < na; ++j) {
            A(i, j) = a(j);
            B(i, j) = b(i);
        }
}

void rows_cross(const Eigen::MatrixXd& a, const Eigen::MatrixXd& b, Eigen::MatrixXd& out)
{
    out.resize(a.rows(), 3);
    // Column 0 is written before the next two lines read column 0 of both inputs, which is why out
    // must be a separate matrix.
    out.col(0) = a.col(1).cwiseProduct(b.col(2)) - a.col(2).cwiseProduct(b.col(1));
    out.col(1) = a.col(2).cwiseProduct(b.col(0)) - a.col(0).cwiseProduct(b.col(2));
    out.col(2) = a.col(0).cwiseProduct(b.col(1)) - a.col(1).cwiseProduct(b.col(0));
}

void rows_outer(const Eigen::MatrixXd& a, const Eigen::MatrixXd& b, Eigen::MatrixXd& out)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out.col(3 * c + r) = a.col(r).cwiseProduct(b.col(c));
}

void rows_outer_sized(const Eigen::MatrixXd& a, const Eigen::MatrixXd& b, Eigen::MatrixXd& out)
{
    out.resize(a.rows(), 9);
    rows_outer(a, b, out);
}

void rows_transpose(const Eigen::MatrixXd& in, Eigen::MatrixXd& out)
{
    // Reading column 3r + c swaps the indices: column 1, T(1, 0), comes from column 3, T(0, 1).
    // Done in place, column 3 would later read what was just written to column 1.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out.col(3 * c + r) = in.col(3 * r + c);
}

void rows_transpose_sized(const Eigen::MatrixXd& in, Eigen::MatrixXd& out)
{
    out.resize(in.rows(), in.cols());
    rows_transpose(in, out);
}

void rows_multiply(const Eigen::MatrixXd& A, const Eigen::MatrixXd& B, Eigen::MatrixXd& C)
{
    // Entry (r, c) sums A(r, k)·B(k, c) over k, taking A's column 3k + r and B's column 3c + k.
    // Column 5 is thus A2·B3 + A5·B4 + A8·B5.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            C.col(3 * c + r) = A.col(r).cwiseProduct(B.col(3 * c))
                             + A.col(3 + r).cwiseProduct(B.col(3 * c + 1))
                             + A.col(6 + r).cwiseProduct(B.col(3 * c + 2));
}

void rows_multiply_sized(const Eigen::MatrixXd& A, const Eigen::MatrixXd& B, Eigen::MatrixXd& C)
{
    C.resize(A.rows(), A.cols());
    rows_multiply(A, B, C);
}
