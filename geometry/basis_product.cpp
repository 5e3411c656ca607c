/*
 * Accumulates the basis columns, weighted by their coefficients, into three output columns: blocks
 * of eight first, then the leftover columns singly. Only the requested rows of the output are
 * written, so threads can fill disjoint ranges of one matrix at the same time.
 */
#include "geometry/basis_product.h"

void basis_times_coefficients(const Eigen::MatrixXd& basis_matrix, const Eigen::MatrixXd& xc,
                              const Eigen::MatrixXd& yc, const Eigen::MatrixXd& zc,
                              Eigen::MatrixXd& out, Eigen::Index first, Eigen::Index last)
{
    const Eigen::Index n = basis_matrix.rows();
    const Eigen::Index b = basis_matrix.cols();
    // The restrict promise means that out must not share storage with the inputs.
    double* __restrict x0 = out.col(0).data();
    double* __restrict x1 = out.col(1).data();
    double* __restrict x2 = out.col(2).data();
    // The loops below only add, so old contents would otherwise leak into the result.
    for (Eigen::Index i = first; i < last; ++i) x0[i] = x1[i] = x2[i] = 0.0;
    const double* y = basis_matrix.data();
    const double* cx = xc.data();
    const double* cy = yc.data();
    const double* cz = zc.data();

    constexpr int block = 8;
    Eigen::Index k = 0;
    // With b = 1369, 171 blocks cover 1368 columns and the last loop takes the one left.
    for (; k + block <= b; k += block) {
        const double* col[block];
        double c[block][3];
        for (int u = 0; u < block; ++u) {
            col[u] = y + (k + u) * n;
            c[u][0] = cx[k + u];
            c[u][1] = cy[k + u];
            c[u][2] = cz[k + u];
        }
        for (Eigen::Index i = first; i < last; ++i) {
            // Local sums let each output element be loaded and stored once per eight columns.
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
        for (Eigen::Index i = first; i < last; ++i) {
            const double v = col[i];
            x0[i] += v * c0;
            x1[i] += v * c1;
            x2[i] += v * c2;
        }
    }
}
