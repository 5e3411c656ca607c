#include "geometry/grid_synthesis.h"

#include <algorithm>
#include <cmath>

#include <immintrin.h>
#include <omp.h>

#include "geometry/cpu_features.h"
#include "geometry/spherical_harmonics.h"

namespace {

using Eigen::Index;
using Eigen::MatrixXd;

constexpr int row_block = 12;  // amplitude rows per step-2 tile (three AVX2 vectors)
constexpr int node_block = 4;  // φ nodes per step-2 tile

// The amplitudes are stored tile by tile, so that a step-2 tile reads its
// rows in order: row r, column k at
//   (r / row_block)·depth·row_block + k·row_block + r % row_block.
// Each group of rows is padded to whole tiles, so row i of a group lies at
// the group's start (for column k) plus run_offset(i, depth·row_block).
inline Index packed_at(Index r, Index k, Index depth)
{
    return (r / row_block) * depth * row_block + k * row_block + r % row_block;
}
inline Index run_offset(Index i, Index run_stride) { return (i / row_block) * run_stride + i % row_block; }

inline Index basis_column(int l, int m) { return static_cast<Index>(l) * l + l + m; }

// Where step 2 writes the 18 outputs: output q's column c is a gdim × gdim
// matrix (θ index fastest), the column-major flattening of the grid order.
struct output_columns {
    double* column[18];
    Index gdim;
    Index padded;
};

// One step-2 tile's sums t[u][v] (node node_of[u], amplitude row r0 + v)
// into the outputs.
inline void store_tile(const double (&t)[node_block][row_block], Index r0, Index rows, const int* node_of,
                       int nodes, const output_columns& out)
{
    for (int v = 0; v < row_block && r0 + v < rows; ++v) {
        const Index group = (r0 + v) / out.padded;
        const Index i = r0 + v - group * out.padded;
        if (i >= out.gdim) continue;
        double* col = out.column[group] + i;
        for (int u = 0; u < nodes; ++u) col[out.gdim * node_of[u]] = t[u][v];
    }
}

// A tile's cosine sums c and sine sums s at the nodes j0 .. j0 + nodes - 1
// give those nodes c + s and, on a mirrored grid, their mirror images
// (φ → 2π - φ: the cosines stay, the sines change sign) c - s.
inline void store_tile_pair(const double (&c)[node_block][row_block], const double (&s)[node_block][row_block],
                            Index r0, Index rows, int j0, int nodes, int nodes_total, bool mirrored,
                            const output_columns& out)
{
    double t[node_block][row_block];
    int node_of[node_block];
    for (int u = 0; u < nodes; ++u) {
        node_of[u] = j0 + u;
        for (int v = 0; v < row_block; ++v) t[u][v] = c[u][v] + s[u][v];
    }
    store_tile(t, r0, rows, node_of, nodes, out);
    if (!mirrored) return;
    int images = 0;
    for (int u = 0; u < nodes; ++u) {
        const int image = nodes_total - 1 - (j0 + u);
        if (image == j0 + u) continue;  // the node at π is its own image
        node_of[images] = image;
        for (int v = 0; v < row_block; ++v) t[images][v] = c[u][v] - s[u][v];
        ++images;
    }
    store_tile(t, r0, rows, node_of, images, out);
}

// Nodes whose sums step 2 forms: on a mirrored grid the first half (and
// the middle one), the rest by symmetry.
inline int summed_nodes(int nodes_total, bool mirrored) { return mirrored ? (nodes_total + 1) / 2 : nodes_total; }

// Step 2 for the row tiles [first, last): the amplitudes (rows × depth,
// packed: the cosine amplitudes of m = 0..L, then the sine ones) times the
// trig table (depth × gdim, node j in column j), the cosine and the sine
// halves summed apart.  Rows outside, nodes inside, so a row tile's
// amplitudes stay in cache.
void node_sums_plain(const double* a, Index rows, const double* trig, int depth, int nodes_total, bool mirrored,
                     Index first, Index last, const output_columns& out)
{
    const int half = depth / 2;
    const int summed = summed_nodes(nodes_total, mirrored);
    for (Index r0 = first * row_block; r0 < std::min(rows, last * row_block); r0 += row_block) {
        for (int j0 = 0; j0 < summed; j0 += node_block) {
            const int nodes = std::min(node_block, summed - j0);
            double c[node_block][row_block] = {}, s[node_block][row_block] = {};
            for (int u = 0; u < nodes; ++u)
                for (int v = 0; v < row_block && r0 + v < rows; ++v) {
                    const double* w = trig + (j0 + u) * static_cast<Index>(depth);
                    double sum_c = 0.0, sum_s = 0.0;
                    for (int k = 0; k < half; ++k) sum_c += a[packed_at(r0 + v, k, depth)] * w[k];
                    for (int k = half; k < depth; ++k) sum_s += a[packed_at(r0 + v, k, depth)] * w[k];
                    c[u][v] = sum_c;
                    s[u][v] = sum_s;
                }
            store_tile_pair(c, s, r0, rows, j0, nodes, nodes_total, mirrored, out);
        }
    }
}

// One half (cosine or sine terms, columns [k0, k1)) of a 12-row by 4-node
// register tile.
__attribute__((target("avx2,fma"))) inline void tile_sums_avx2(const double* column, const double* const b[node_block],
                                                                int k0, int k1, double (&t)[node_block][row_block])
{
    __m256d acc[node_block][3];
    for (int u = 0; u < node_block; ++u) acc[u][0] = acc[u][1] = acc[u][2] = _mm256_setzero_pd();
    column += static_cast<Index>(k0) * row_block;
    for (int k = k0; k < k1; ++k, column += row_block) {
        const __m256d a0 = _mm256_loadu_pd(column);
        const __m256d a1 = _mm256_loadu_pd(column + 4);
        const __m256d a2 = _mm256_loadu_pd(column + 8);
#pragma GCC unroll 4
        for (int u = 0; u < node_block; ++u) {
            const __m256d w = _mm256_broadcast_sd(b[u] + k);
            acc[u][0] = _mm256_fmadd_pd(a0, w, acc[u][0]);
            acc[u][1] = _mm256_fmadd_pd(a1, w, acc[u][1]);
            acc[u][2] = _mm256_fmadd_pd(a2, w, acc[u][2]);
        }
    }
    for (int u = 0; u < node_block; ++u) {
        _mm256_storeu_pd(t[u], acc[u][0]);
        _mm256_storeu_pd(t[u] + 4, acc[u][1]);
        _mm256_storeu_pd(t[u] + 8, acc[u][2]);
    }
}

// The same with register tiles.  Rows come in whole tiles: 9 or 18 groups
// of padded rows, padded a multiple of 12.
__attribute__((target("avx2,fma"))) void node_sums_avx2(const double* a, Index rows, const double* trig, int depth,
                                                         int nodes_total, bool mirrored, Index first, Index last,
                                                         const output_columns& out)
{
    const int summed = summed_nodes(nodes_total, mirrored);
    for (Index r0 = first * row_block; r0 + row_block <= std::min(rows, last * row_block); r0 += row_block) {
        const double* column = a + r0 * depth;  // the tile's packed amplitudes
        for (int j0 = 0; j0 < summed; j0 += node_block) {
            const int nodes = std::min(node_block, summed - j0);
            const double* b[node_block];
            for (int u = 0; u < node_block; ++u)
                b[u] = trig + std::min(j0 + u, summed - 1) * static_cast<Index>(depth);
            double c[node_block][row_block], s[node_block][row_block];
            tile_sums_avx2(column, b, 0, depth / 2, c);
            tile_sums_avx2(column, b, depth / 2, depth, s);
            store_tile_pair(c, s, r0, rows, j0, nodes, nodes_total, mirrored, out);
        }
    }
}

// Step 1 for one order and one table: row i of out[c] = Σ_l table(i, l)·k(l, c)
// for the six coefficient columns k (cosine x, y, z, then sine x, y, z), k
// packed row by row.  The table is n × count, column l - m, n a multiple of
// 4; out[c] is a group's start in the packed amplitudes.
void order_amplitudes_plain(const double* table, Index n, int count, const double* k, double* const out[6],
                            Index run_stride)
{
    for (Index i = 0; i < n; ++i) {
        double acc[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
        for (int l = 0; l < count; ++l) {
            const double p = table[l * n + i];
            for (int c = 0; c < 6; ++c) acc[c] += p * k[6 * l + c];
        }
        for (int c = 0; c < 6; ++c) out[c][run_offset(i, run_stride)] = acc[c];
    }
}

__attribute__((target("avx2,fma"))) void order_amplitudes_avx2(const double* table, Index n, int count,
                                                                const double* k, double* const out[6],
                                                                Index run_stride)
{
    Index i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256d lo[6], hi[6];
        for (int c = 0; c < 6; ++c) lo[c] = hi[c] = _mm256_setzero_pd();
        const double* p = table + i;
        for (int l = 0; l < count; ++l, p += n) {
            const __m256d p0 = _mm256_loadu_pd(p), p1 = _mm256_loadu_pd(p + 4);
            for (int c = 0; c < 6; ++c) {
                const __m256d kc = _mm256_broadcast_sd(k + 6 * l + c);
                lo[c] = _mm256_fmadd_pd(p0, kc, lo[c]);
                hi[c] = _mm256_fmadd_pd(p1, kc, hi[c]);
            }
        }
        // Runs of four never straddle a tile.
        for (int c = 0; c < 6; ++c) {
            _mm256_storeu_pd(out[c] + run_offset(i, run_stride), lo[c]);
            _mm256_storeu_pd(out[c] + run_offset(i + 4, run_stride), hi[c]);
        }
    }
    if (i + 4 <= n) {
        __m256d acc[6];
        for (int c = 0; c < 6; ++c) acc[c] = _mm256_setzero_pd();
        const double* p = table + i;
        for (int l = 0; l < count; ++l, p += n) {
            const __m256d p0 = _mm256_loadu_pd(p);
            for (int c = 0; c < 6; ++c) acc[c] = _mm256_fmadd_pd(p0, _mm256_broadcast_sd(k + 6 * l + c), acc[c]);
        }
        for (int c = 0; c < 6; ++c) _mm256_storeu_pd(out[c] + run_offset(i, run_stride), acc[c]);
    }
}

// Row i of a packed group: to = factor·from for i < n (n whole tiles); the
// two never overlap.
inline void scaled_copy(const double* __restrict from, double factor, double* __restrict to, Index n,
                        Index run_stride)
{
    for (Index run = 0; run < n; run += row_block, from += run_stride, to += run_stride)
        for (int v = 0; v < row_block; ++v) to[v] = factor * from[v];
}

}  // namespace

bool grid_synthesis::vector_kernels = has_avx2_fma();

grid_synthesis::grid_synthesis(int L, int n, const MatrixXd& theta_nodes, const MatrixXd& phi_nodes)
    : L_max(std::max(L, 0)), gdim(std::max(n, 0)), orders(L_max + 1),
      padded((static_cast<Index>(gdim) + row_block - 1) / row_block * row_block)
{
    // The Legendre factors from the dense basis' own recurrence at (θ_i, φ = 0),
    // where the order-m columns hold the factor times cos 0 = 1 exactly.
    MatrixXd theta(gdim, 1), zero = MatrixXd::Zero(gdim, 1);
    for (int i = 0; i < gdim; ++i) theta(i) = theta_nodes(i);
    MatrixXd Y, Y_phi, Y_phiphi, Y_theta, Y_thetaphi, Y_thetatheta;
    sh_basis_matrices(L_max, zero, theta, Y, Y_phi, Y_phiphi, Y_theta, Y_thetaphi, Y_thetatheta);

    table_start.resize(orders + 1);
    Index size = 0;
    for (int m = 0; m <= L_max; ++m) {
        table_start[m] = size;
        size += 3 * padded * (L_max + 1 - m);
    }
    table_start[orders] = size;
    // Rows padded like the amplitudes' groups; the padding rows stay zero.
    tables.assign(size, 0.0);
    for (int m = 0; m <= L_max; ++m) {
        const Index width = padded * (L_max + 1 - m);
        double* value = tables.data() + table_start[m];
        double* first = value + width;
        double* second = first + width;
        for (int l = m; l <= L_max; ++l)
            for (int i = 0; i < gdim; ++i) {
                const Index at = (l - m) * padded + i;
                value[at] = Y(i, basis_column(l, m));
                first[at] = Y_theta(i, basis_column(l, m));
                second[at] = Y_thetatheta(i, basis_column(l, m));
            }
    }

    // The dense basis' own cos mφ and sin mφ, argument m·φ rounded alike:
    // column j holds cos for m = 0..L, then sin.
    trig.resize(2 * orders, gdim);
    for (int j = 0; j < gdim; ++j)
        for (int m = 0; m <= L_max; ++m) {
            const double angle = m * phi_nodes(j);
            trig(m, j) = std::cos(angle);
            trig(orders + m, j) = std::sin(angle);
        }
    // Gauss nodes on [0, 2π] pair up as φ and 2π - φ; the test allows for
    // the rounding of the nodes themselves.
    mirrored = gdim > 1;
    for (int j = 0; j < gdim; ++j)
        if (std::abs(phi_nodes(j) + phi_nodes(gdim - 1 - j) - 2 * 3.141592653589793) > 1e-13) mirrored = false;
    // Padding rows stay zero for good.
    amplitudes.setZero(18 * padded, 2 * orders);
    order_coefficients.resize(static_cast<std::size_t>(max_threads) * 6 * orders);
}

void grid_synthesis::synthesize(const MatrixXd& xc, const MatrixXd& yc, const MatrixXd& zc,
                                bool second_derivatives, MatrixXd* const out[6], int threads) const
{
    const int quantities = second_derivatives ? 6 : 3;
    const Index depth = 2 * orders;
    const Index run_stride = depth * row_block;
    const Index rows = quantities * 3 * padded;
    const Index n = gdim;
    const double* coefficient[3] = {xc.data(), yc.data(), zc.data()};
    double* a = amplitudes.data();
    // Start of group g's column k (the cosine terms of order m at k = m, the
    // sine terms at k = L + 1 + m).
    const auto group_start = [&](Index g, Index k) { return a + packed_at(g * padded, k, depth); };
    output_columns columns;
    columns.gdim = n;
    columns.padded = padded;
    for (int q = 0; q < quantities; ++q)
        for (int c = 0; c < 3; ++c) columns.column[3 * q + c] = out[q]->col(c).data();
    const Index row_tiles = rows / row_block;
    const bool avx2 = vector_kernels && has_avx2_fma();

    threads = std::clamp(threads, 1, max_threads);
#pragma omp parallel num_threads(threads) if (threads > 1)
    {
        const int team = omp_get_num_threads();
        const int me = omp_get_thread_num();

        // Step 1: each thread a contiguous range of orders (neighbouring
        // orders share cache lines in the packed amplitudes), the ranges cut
        // where the work, L + 1 - m per order, halves.
        int first_order = 0, last_order = L_max + 1;
        if (team == 2) {
            const double cut = orders * (1.0 - std::sqrt(0.5));
            const int split = std::clamp(static_cast<int>(std::lround(cut)), 0, orders);
            if (me == 0) last_order = split;
            else first_order = split;
        }
        for (int m = first_order; m < last_order; ++m) {
            const Index width = padded * (L_max + 1 - m);
            const double* table[3] = {tables.data() + table_start[m], tables.data() + table_start[m] + width,
                                      tables.data() + table_start[m] + 2 * width};
            // Cosine and sine amplitudes of X (from the values), X_theta (the
            // first θ-derivatives) and X_thetatheta (the second): groups 0, 1, 3.
            const int count = L_max + 1 - m;
            double* k = order_coefficients.data() + static_cast<Index>(me) * 6 * orders;
            for (int l = m; l <= L_max; ++l)
                for (int c = 0; c < 3; ++c) {
                    k[6 * (l - m) + c] = coefficient[c][basis_column(l, m)];
                    k[6 * (l - m) + 3 + c] = m > 0 ? coefficient[c][basis_column(l, -m)] : 0.0;
                }
            const int groups[3] = {0, 1, 3};
            for (int t = 0; t < (second_derivatives ? 3 : 2); ++t) {
                const Index g = 3 * groups[t];
                double* const out_amplitudes[6] = {group_start(g, m),          group_start(g + 1, m),
                                                   group_start(g + 2, m),      group_start(g, orders + m),
                                                   group_start(g + 1, orders + m), group_start(g + 2, orders + m)};
                if (avx2)
                    order_amplitudes_avx2(table[t], padded, count, k, out_amplitudes, run_stride);
                else
                    order_amplitudes_plain(table[t], padded, count, k, out_amplitudes, run_stride);
            }
            // φ-derivatives by the factors m and -m²:
            // X_phi from X (group 2), X_phiphi from X (4), X_thetaphi from X_theta (5).
            const double mm = static_cast<double>(m);
            const auto cos_of = [&](Index g) { return group_start(g, m); };
            const auto sin_of = [&](Index g) { return group_start(g, orders + m); };
            for (int c = 0; c < 3; ++c) {
                scaled_copy(sin_of(c), mm, cos_of(6 + c), padded, run_stride);
                scaled_copy(cos_of(c), -mm, sin_of(6 + c), padded, run_stride);
                if (!second_derivatives) continue;
                scaled_copy(cos_of(c), -mm * mm, cos_of(12 + c), padded, run_stride);
                scaled_copy(sin_of(c), -mm * mm, sin_of(12 + c), padded, run_stride);
                scaled_copy(sin_of(3 + c), mm, cos_of(15 + c), padded, run_stride);
                scaled_copy(cos_of(3 + c), -mm, sin_of(15 + c), padded, run_stride);
            }
        }
#pragma omp barrier

        // Step 2: row tiles shared out in contiguous ranges.
        const Index first = row_tiles * me / team, last = row_tiles * (me + 1) / team;
        if (avx2)
            node_sums_avx2(a, rows, trig.data(), 2 * orders, gdim, mirrored, first, last, columns);
        else
            node_sums_plain(a, rows, trig.data(), 2 * orders, gdim, mirrored, first, last, columns);
    }
}
