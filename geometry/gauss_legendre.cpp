/*
 * Takes the nodes on [-1, 1] as eigenvalues of a symmetric tridiagonal matrix and the weights from
 * the first components of its eigenvectors, then sorts and maps both to [a, b].
 */
#include "geometry/gauss_legendre.h"

#include "geometry/numeric_toolbox.h"

#include <cmath>

void gauss_legendre(double a, double b, Eigen::MatrixXd& nodes, Eigen::MatrixXd& weights)
{
    const Eigen::Index n = nodes.rows();
    // Returns with the outputs untouched.
    if (n < 1 || weights.size() < n)
        return;

    // Jacobi matrix of the Legendre three-term recurrence.
    Eigen::MatrixXd J = Eigen::MatrixXd::Zero(n, n);
    for (Eigen::Index k = 1; k < n; ++k) {
        // For n = 2 the single beta is 1/√3, giving nodes ±0.577.
        const double beta = k / std::sqrt(static_cast<double>(4 * k * k - 1));
        J(k, k - 1) = beta;
        J(k - 1, k) = beta;
    }

    Eigen::EigenSolver<Eigen::MatrixXd> solver(J, true);
    const Eigen::MatrixXd values = solver.pseudoEigenvalueMatrix();
    const Eigen::MatrixXd V = solver.pseudoEigenvectors();

    Eigen::MatrixXd x(n, 1);
    for (Eigen::Index k = 0; k < n; ++k)
        x(k, 0) = values(k, k);
    Eigen::MatrixXi perm(n, 1);
    sort_with_permutation(x, perm);

    Eigen::MatrixXd w(n, 1);
    for (Eigen::Index k = 0; k < n; ++k) {
        // The permutation leads from a sorted node back to its eigenvector column. For n = 2 both
        // v0² are 1/2, so each weight is 1.
        const double v0 = V(0, perm(k, 0));
        w(k, 0) = (2.0 * v0) * v0;
    }

    const double half = (b - a) / 2.0;
    const double mid = (a + b) / 2.0;
    for (Eigen::Index k = 0; k < n; ++k) {
        nodes(k) = half * x(k, 0) + mid;
        weights(k) = half * w(k, 0);
    }
}
