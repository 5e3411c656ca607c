// The basis product of the meshes against Eigen's own product, for both
// kernels, on sizes that leave every kind of row and column remainder and on
// row ranges that start and end anywhere.

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cstdlib>

#include "geometry/basis_product.h"

namespace {

using Eigen::Index;
using Eigen::MatrixXd;

struct product_case {
    Index rows, columns, first, last;
};

double largest(const MatrixXd& m) { return m.cwiseAbs().maxCoeff(); }

TEST(basis_times_coefficients, matches_a_plain_product_on_any_row_range)
{
    const product_case cases[] = {
        {1, 1, 0, 1},      {3, 2, 0, 3},       {17, 9, 0, 17},    {16, 16, 0, 16},
        {162, 1369, 0, 162}, {642, 1369, 0, 642}, {642, 1369, 5, 321}, {642, 1369, 321, 642},
        {100, 37, 13, 14}, {100, 37, 30, 30},   {37, 5041, 1, 36},  {64, 7, 3, 61},
    };
    const bool vector = basis_product_vector_kernel;
    for (const product_case& c : cases) {
        std::srand(static_cast<unsigned>(c.rows * 31 + c.columns));
        const MatrixXd Y = MatrixXd::Random(c.rows, c.columns);
        const MatrixXd xc = MatrixXd::Random(c.columns, 1), yc = MatrixXd::Random(c.columns, 1),
                       zc = MatrixXd::Random(c.columns, 1);
        MatrixXd coefficients(c.columns, 3);
        coefficients << xc, yc, zc;
        const MatrixXd plain = Y * coefficients;
        // Each row's sum is at most the sum of |Y||c|; the rounding scales with it.
        const double scale = (Y.cwiseAbs() * coefficients.cwiseAbs()).maxCoeff();
        MatrixXd fused;
        for (bool use_vector : {true, false}) {
            basis_product_vector_kernel = use_vector;
            MatrixXd out = MatrixXd::Constant(c.rows, 3, -7.0);
            basis_times_coefficients(Y, xc, yc, zc, out, c.first, c.last);
            const Index n = c.last - c.first;
            if (n > 0) {
                const double gap = largest(out.middleRows(c.first, n) - plain.middleRows(c.first, n));
                EXPECT_LE(gap, 1e-15 * c.columns * scale)
                    << c.rows << "x" << c.columns << " rows " << c.first << ".." << c.last
                    << (use_vector ? " vector" : " portable");
            }
            // Rows outside the range are left as they were.
            for (Index i = 0; i < c.rows; ++i)
                if (i < c.first || i >= c.last)
                    EXPECT_EQ(out.row(i), MatrixXd::Constant(1, 3, -7.0)) << "row " << i;
            if (use_vector) fused = out;
        }
        // The result of a row does not depend on the range it was computed in.
        basis_product_vector_kernel = true;
        MatrixXd whole = MatrixXd::Zero(c.rows, 3);
        basis_times_coefficients(Y, xc, yc, zc, whole, 0, c.rows);
        for (Index i = c.first; i < c.last; ++i)
            EXPECT_EQ(whole.row(i), fused.row(i)) << c.rows << "x" << c.columns << " row " << i;
    }
    basis_product_vector_kernel = vector;
}

}  // namespace
