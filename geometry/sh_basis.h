#ifndef KORVEL_GEOMETRY_SH_BASIS_H
#define KORVEL_GEOMETRY_SH_BASIS_H

// The Gauss grid (gdim Gauss–Legendre nodes in θ on [0, π] and in φ on
// [0, 2π]) with product weights and the real SH basis sampled on it.
// Grid point g = i + gdim·j, i the θ index, j the φ index.  The weights carry
// no sin θ factor.

#include <Eigen/Dense>

#include <memory>

class grid_synthesis;

class sh_basis {
public:
    int gdim;
    int L_max;
    Eigen::MatrixXd phi_nodes;     // 1 × gdim after the build
    Eigen::MatrixXd theta_nodes;   // gdim × 1
    Eigen::MatrixXd theta_weights; // gdim × 1, sum π
    Eigen::MatrixXd phi_weights;   // 1 × gdim after the build, sum 2π
    Eigen::MatrixXd phi_grid;      // (i, j) = φ_j
    Eigen::MatrixXd theta_grid;    // (i, j) = θ_i
    Eigen::MatrixXd weights;       // gdim² × 1, wθ_i · wφ_j
    Eigen::MatrixXd Y;             // gdim² × (L+1)²
    // The five derivative matrices stay empty until build_derivative_matrices:
    // the grid geometry does not read them (see synthesis below).
    Eigen::MatrixXd Y_phi;         // ∂Y/∂φ
    Eigen::MatrixXd Y_theta;       // -∂Y/∂θ
    Eigen::MatrixXd Y_thetatheta;  // +∂²Y/∂θ²
    Eigen::MatrixXd Y_phiphi;      // ∂²Y/∂φ²
    Eigen::MatrixXd Y_thetaphi;    // -∂²Y/∂θ∂φ
    // Per-order Legendre tables and φ tables of the same grid: the separable
    // synthesis that the surfaces' grid geometry uses instead of the six
    // products with the matrices above.
    std::unique_ptr<grid_synthesis> synthesis;

    // Degree first, then grid.
    sh_basis(int L_max, int gdim);
    ~sh_basis();

    // Rebuilds everything from the stored gdim and L_max (used when a reader
    // has set the two sizes of an existing record).
    void build();

    // Fills Y_phi … Y_thetaphi (once; a later call keeps them).  Whatever
    // reads them calls this first.
    void build_derivative_matrices();

    sh_basis(const sh_basis&) = delete;
    sh_basis& operator=(const sh_basis&) = delete;
    // Takes other's tables whole: a reader builds the new basis beside the
    // old one and moves it in only once every table exists.
    sh_basis& operator=(sh_basis&& other) noexcept;
};

#endif
