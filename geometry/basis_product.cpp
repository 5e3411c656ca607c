/*
 * Multiplies a column-major basis matrix by three coefficient vectors in one pass and writes a row
 * range of the three result columns. basis_times_coefficients takes raw pointers from the Eigen
 * matrices and hands them to one of two kernels, chosen on each call from the global switch and
 * the processor check. Both kernels overwrite rows first to last - 1 and write no others, so
 * threads can fill disjoint ranges of one output.
 */
#include "geometry/basis_product.h"

#include <cmath>

#include <immintrin.h>

#include "geometry/cpu_features.h"

namespace {

using Eigen::Index;

// Portable kernel: eight basis columns at a time, the three sums of a row
// kept in registers.
void portable_product(const double* y, Index n, Index b, const double* cx, const double* cy,
                      const double* cz, double* __restrict x0, double* __restrict x1,
                      double* __restrict x2, Index first, Index last)
{
    // The passes below add to the output, so the range must start from zero; with b = 0 it stays
    // zero.
    for (Index i = first; i < last; ++i) x0[i] = x1[i] = x2[i] = 0.0;
    constexpr int block = 8;
    Index k = 0;
    // With b = 20 the blocks start at columns 0 and 8, and the loop after them takes columns 16 to
    // 19.
    for (; k + block <= b; k += block) {
        const double* col[block];
        double c[block][3];
        for (int u = 0; u < block; ++u) {
            // The stride is n, the full row count, even when the range covers fewer rows.
            col[u] = y + (k + u) * n;
            c[u][0] = cx[k + u];
            c[u][1] = cy[k + u];
            c[u][2] = cz[k + u];
        }
        for (Index i = first; i < last; ++i) {
            // Each block is summed from zero before it joins the output, so the rounding depends
            // on b and not on the row range.
            double s0 = 0.0, s1 = 0.0, s2 = 0.0;
            for (int u = 0; u < block; ++u) {
                const double v = col[u][i];
                s0 += v * c[u][0];
                s1 += v * c[u][1];
                s2 += v * c[u][2];
            }
            x0[i] += s0;
            x1[i] += s1;
            x2[i] += s2;
        }
    }
    for (; k < b; ++k) {
        const double* col = y + k * n;
        const double c0 = cx[k], c1 = cy[k], c2 = cz[k];
        for (Index i = first; i < last; ++i) {
            const double v = col[i];
            x0[i] += v * c0;
            x1[i] += v * c1;
            x2[i] += v * c2;
        }
    }
}

// AVX2 kernel: strips of 16 rows (4 registers) run down all the columns
// with 12 independent fused sums, so the loop is bound by streaming the
// basis, not by the latency of one sum.  Every row sums its columns in
// order from 0 with fused multiply-adds, whether it falls in a strip of
// 16, of 4 or in the scalar tail, so the result does not depend on where
// a row range starts.
__attribute__((target("avx2,fma"))) void strip_product_avx2(
    const double* y, Index n, Index b, const double* cx, const double* cy, const double* cz,
    double* __restrict x0, double* __restrict x1, double* __restrict x2, Index first, Index last)
{
    Index i = first;
    // A range of 23 rows takes one strip of 16, one of 4 and three scalar rows.
    for (; i + 16 <= last; i += 16) {
        __m256d s0[4], s1[4], s2[4];
        for (int q = 0; q < 4; ++q) s0[q] = s1[q] = s2[q] = _mm256_setzero_pd();
        const double* col = y + i;
        for (Index k = 0; k < b; ++k, col += n) {
            const __m256d c0 = _mm256_broadcast_sd(cx + k);
            const __m256d c1 = _mm256_broadcast_sd(cy + k);
            const __m256d c2 = _mm256_broadcast_sd(cz + k);
            for (int q = 0; q < 4; ++q) {
                // Unaligned loads, because first may be any row.
                const __m256d v = _mm256_loadu_pd(col + 4 * q);
                s0[q] = _mm256_fmadd_pd(v, c0, s0[q]);
                s1[q] = _mm256_fmadd_pd(v, c1, s1[q]);
                s2[q] = _mm256_fmadd_pd(v, c2, s2[q]);
            }
        }
        for (int q = 0; q < 4; ++q) {
            _mm256_storeu_pd(x0 + i + 4 * q, s0[q]);
            _mm256_storeu_pd(x1 + i + 4 * q, s1[q]);
            _mm256_storeu_pd(x2 + i + 4 * q, s2[q]);
        }
    }
    for (; i + 4 <= last; i += 4) {
        __m256d s0 = _mm256_setzero_pd(), s1 = s0, s2 = s0;
        const double* col = y + i;
        for (Index k = 0; k < b; ++k, col += n) {
            const __m256d v = _mm256_loadu_pd(col);
            s0 = _mm256_fmadd_pd(v, _mm256_broadcast_sd(cx + k), s0);
            s1 = _mm256_fmadd_pd(v, _mm256_broadcast_sd(cy + k), s1);
            s2 = _mm256_fmadd_pd(v, _mm256_broadcast_sd(cz + k), s2);
        }
        _mm256_storeu_pd(x0 + i, s0);
        _mm256_storeu_pd(x1 + i, s1);
        _mm256_storeu_pd(x2 + i, s2);
    }
    for (; i < last; ++i) {
        double s0 = 0.0, s1 = 0.0, s2 = 0.0;
        const double* col = y + i;
        for (Index k = 0; k < b; ++k, col += n) {
            // std::fma rounds once, as the vector instruction does; a separate multiply and add
            // could give a row different last bits here than in a strip.
            s0 = std::fma(*col, cx[k], s0);
            s1 = std::fma(*col, cy[k], s1);
            s2 = std::fma(*col, cz[k], s2);
        }
        x0[i] = s0;
        x1[i] = s1;
        x2[i] = s2;
    }
}

}  // namespace

// Set during dynamic initialisation; until then it reads false and selects the portable kernel.
bool basis_product_vector_kernel = has_avx2_fma();

void basis_times_coefficients(const Eigen::MatrixXd& basis_matrix, const Eigen::MatrixXd& xc,
                              const Eigen::MatrixXd& yc, const Eigen::MatrixXd& zc,
                              Eigen::MatrixXd& out, Eigen::Index first, Eigen::Index last)
{
    const Index n = basis_matrix.rows();
    const Index b = basis_matrix.cols();
    // The kernels write through restrict pointers, so out must not share storage with the basis or
    // the coefficients.
    double* x0 = out.col(0).data();
    double* x1 = out.col(1).data();
    double* x2 = out.col(2).data();
    // The processor is checked again because the switch is writable: setting it to true must not
    // lead to unsupported instructions.
    if (basis_product_vector_kernel && has_avx2_fma())
        strip_product_avx2(basis_matrix.data(), n, b, xc.data(), yc.data(), zc.data(), x0, x1, x2, first,
                           last);
    else
        portable_product(basis_matrix.data(), n, b, xc.data(), yc.data(), zc.data(), x0, x1, x2, first,
                         last);
}
