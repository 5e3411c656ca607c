#ifndef KORVEL_GEOMETRY_BASIS_PRODUCT_H
#define KORVEL_GEOMETRY_BASIS_PRODUCT_H

#include <Eigen/Dense>

// Rows [first, last) of out = basis_matrix · [xc yc zc] for a P×B
// column-major basis matrix.  The basis matrix is streamed once while the
// three output columns stay in cache: several times faster than a general
// product with only three right-hand columns, and free of allocation.  Each
// row sums in the same order whatever the row range, so the result does not
// depend on how rows are shared out.
// out must already be P×3; nothing is allocated.
void basis_times_coefficients(const Eigen::MatrixXd& basis_matrix, const Eigen::MatrixXd& xc,
                              const Eigen::MatrixXd& yc, const Eigen::MatrixXd& zc,
                              Eigen::MatrixXd& out, Eigen::Index first, Eigen::Index last);


// AVX2/FMA kernel where the processor has it (the default); clearing it
// selects the portable one, which rounds without fused multiply-adds.
extern bool basis_product_vector_kernel;

#endif
