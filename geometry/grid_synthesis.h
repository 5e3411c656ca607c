#ifndef KORVEL_GEOMETRY_GRID_SYNTHESIS_H
#define KORVEL_GEOMETRY_GRID_SYNTHESIS_H

// x, y, z expansions and their first and second derivatives on the Gauss
// grid without the dense basis matrices.  The grid is a tensor product, so
// each basis function is a Legendre factor of θ times cos mφ or sin |m|φ:
//   1. per order m and θ node, the Legendre tables (value, -∂/∂θ, ∂²/∂θ²)
//      times the coefficients of that order give cosine and sine amplitudes;
//   2. per θ node and φ node, a sum over m of the amplitudes times cos mφ
//      and sin mφ.
// Step 2 sums the cosine and the sine terms apart: the φ nodes are
// mirror-symmetric about π, so a node's mirror image has the same cosine
// sums and the sine sums negated, and only half the nodes are summed.  The
// image takes cos mφ and sin mφ from its partner rather than from its own
// rounded m·φ, which moves the second φ-derivatives by a few 1e-14 of their
// largest value.
// O(gdim·L² + gdim²·L) instead of O(gdim²·L²).
//
// The Legendre tables are the very values the dense basis holds (the same
// recurrence at the same θ), and so are the trigonometric factors, so the
// results differ from the dense products by the order of summation and the
// mirror's rounding above.

#include <Eigen/Dense>

#include <vector>

class grid_synthesis {
public:
    int L_max;
    int gdim;
    // AVX2 kernels where the processor has them; clearing it selects the
    // portable ones (which the tests compare against).
    static bool vector_kernels;

    // theta_nodes and phi_nodes as the basis holds them (gdim entries each).
    grid_synthesis(int L_max, int gdim, const Eigen::MatrixXd& theta_nodes,
                   const Eigen::MatrixXd& phi_nodes);

    // out[0..2] = X, X_theta, X_phi and, with second derivatives,
    // out[3..5] = X_thetatheta, X_phiphi, X_thetaphi; each gdim² × 3 in grid
    // order, already sized.  The coefficient columns have (L+1)² rows.
    // Allocates nothing; shares the work over `threads` threads (at most two:
    // the step is light enough that more would mostly wait).
    void synthesize(const Eigen::MatrixXd& xc, const Eigen::MatrixXd& yc, const Eigen::MatrixXd& zc,
                    bool second_derivatives, Eigen::MatrixXd* const out[6], int threads) const;

private:
    int orders;           // L + 1
    Eigen::Index padded;  // gdim rounded up to whole step-2 tiles
    // Per order m: value, -∂/∂θ and ∂²/∂θ² tables, each padded × (L + 1 - m)
    // (rows past gdim zero), column l - m, starting at table_start[m].
    std::vector<double> tables;
    std::vector<Eigen::Index> table_start;
    // Column j: cos mφ_j for m = 0..L, then sin mφ_j.
    Eigen::MatrixXd trig;
    bool mirrored = false;  // φ nodes pair up as φ and 2π - φ
    // Work: amplitudes of the 18 outputs (6 quantities × 3 coordinates),
    // rows (quantity·3 + coordinate)·padded + θ index; columns m = 0..L of
    // the cosine terms, then of the sine terms; stored tile by tile (see
    // the step-2 kernel), not in the matrix's own order.
    mutable Eigen::MatrixXd amplitudes;
    // Each thread's coefficients of one order, (L + 1) × 6 packed by rows.
    static constexpr int max_threads = 2;
    mutable std::vector<double> order_coefficients;
};

#endif
