#ifndef KORVEL_GEOMETRY_SPHERICAL_HARMONICS_H
#define KORVEL_GEOMETRY_SPHERICAL_HARMONICS_H

// Associated Legendre functions (Condon–Shortley phase), the normalisation
// N_lm and the real spherical-harmonic basis with its derivatives at any list
// of points (φ, θ).
//
// Coefficient / column order: k = l² + l + m, m = -l..l.
// Legendre tables: column c(l, m) = l(l+1)/2 + m, 0 <= m <= l.
// Stored derivative signs: Y_theta = -∂Y/∂θ, Y_thetaphi = -∂²Y/∂θ∂φ;
// Y_thetatheta, Y_phi and Y_phiphi are the plain derivatives.
// Points are the elements of φ and θ in column-major order; the callers'
// matrices keep their shape.

#include <Eigen/Dense>

#include <vector>

// P_l^m(x_j) for l = 0..L at element l·n + j; zero for l < m (all zero if m > L).
std::vector<double> legendre_recurrence(int n, int L, int m, const double* x);

// out(m, j) = P_L^m(x_j) for m = 0..L.  x is turned into a 1×n row.
void legendre_degree(int L, Eigen::MatrixXd& x, Eigen::MatrixXd& out);

// D(l, m) = -∂P̄(l, m)/∂θ from the normalised table alone (finite at the poles).
// Applied to D it gives +∂²P̄/∂θ².
void legendre_theta_derivative(int L, const Eigen::MatrixXd& Pbar, Eigen::MatrixXd& D);

// sqrt((2 - δ_m0)(2l + 1)(l - |m|)!/(l + |m|)!); 0 when |m| > l.
double sh_normalization(int l, int m);
// v[k] = N_lm, v already holding (L+1)² entries.
void sh_normalizations(int L, std::vector<double>& v);
// v[k] = 1 / N_lm.
void sh_inverse_normalizations(int L, std::vector<double>& v);

// Y (n × (L+1)²) and the normalised table P̄ (n × (L+1)(L+2)/2).
void sh_basis_matrix(int L, const Eigen::MatrixXd& phi, const Eigen::MatrixXd& theta,
                     Eigen::MatrixXd& Y, Eigen::MatrixXd& Pbar);
// ∂Y/∂φ from P̄.
void sh_basis_dphi(int L, const Eigen::MatrixXd& phi, const Eigen::MatrixXd& theta,
                   const Eigen::MatrixXd& Pbar, Eigen::MatrixXd& Y_phi);
// ∂²Y/∂φ² from P̄.
void sh_basis_dphi2(int L, const Eigen::MatrixXd& phi, const Eigen::MatrixXd& theta,
                    const Eigen::MatrixXd& Pbar, Eigen::MatrixXd& Y_phiphi);
// -∂Y/∂θ, and the θ-derivative table D for the two calls below.
void sh_basis_dtheta(int L, const Eigen::MatrixXd& phi, const Eigen::MatrixXd& theta,
                     const Eigen::MatrixXd& Pbar, Eigen::MatrixXd& Y_theta, Eigen::MatrixXd& D);
// -∂²Y/∂θ∂φ from D; the fourth argument is not read (all six share one shape).
void sh_basis_dtheta_dphi(int L, const Eigen::MatrixXd& phi, const Eigen::MatrixXd& theta,
                          const Eigen::MatrixXd& unused, const Eigen::MatrixXd& D,
                          Eigen::MatrixXd& Y_thetaphi);
// +∂²Y/∂θ² from D.
void sh_basis_dtheta2(int L, const Eigen::MatrixXd& phi, const Eigen::MatrixXd& theta,
                      const Eigen::MatrixXd& D, Eigen::MatrixXd& Y_thetatheta);

// All six basis matrices at once, equal to the six calls above in turn but
// without their n × (L+1)(L+2)/2 tables; the fast path for building bases.
void sh_basis_matrices(int L, const Eigen::MatrixXd& phi, const Eigen::MatrixXd& theta,
                       Eigen::MatrixXd& Y, Eigen::MatrixXd& Y_phi, Eigen::MatrixXd& Y_phiphi,
                       Eigen::MatrixXd& Y_theta, Eigen::MatrixXd& Y_thetaphi,
                       Eigen::MatrixXd& Y_thetatheta);
// The same one pass for Y alone, and for the five derivative matrices alone:
// for holders that build the derivatives only once something reads them.
void sh_basis_values(int L, const Eigen::MatrixXd& phi, const Eigen::MatrixXd& theta, Eigen::MatrixXd& Y);
void sh_basis_derivatives(int L, const Eigen::MatrixXd& phi, const Eigen::MatrixXd& theta,
                          Eigen::MatrixXd& Y_phi, Eigen::MatrixXd& Y_phiphi, Eigen::MatrixXd& Y_theta,
                          Eigen::MatrixXd& Y_thetaphi, Eigen::MatrixXd& Y_thetatheta);

#endif
