#include "geometry/spherical_harmonics.h"

std::vector<double> legendre_recurrence(int n, int L, int, const double*)
{
    return std::vector<double>(static_cast<std::size_t>(n > 0 ? n : 0) * (L >= 0 ? L + 1 : 0), 0.0);
}
void legendre_degree(int, Eigen::MatrixXd&, Eigen::MatrixXd& out) { out.resize(0, 0); }
void legendre_theta_derivative(int, const Eigen::MatrixXd& Pbar, Eigen::MatrixXd& D) { D = Eigen::MatrixXd::Zero(Pbar.rows(), Pbar.cols()); }
double sh_normalization(int, int) { return 0.0; }
void sh_normalizations(int, std::vector<double>&) {}
void sh_inverse_normalizations(int, std::vector<double>&) {}
void sh_basis_matrix(int, const Eigen::MatrixXd&, const Eigen::MatrixXd&, Eigen::MatrixXd& Y, Eigen::MatrixXd& Pbar) { Y.resize(0, 0); Pbar.resize(0, 0); }
void sh_basis_dphi(int, const Eigen::MatrixXd&, const Eigen::MatrixXd&, const Eigen::MatrixXd&, Eigen::MatrixXd& Y) { Y.resize(0, 0); }
void sh_basis_dphi2(int, const Eigen::MatrixXd&, const Eigen::MatrixXd&, const Eigen::MatrixXd&, Eigen::MatrixXd& Y) { Y.resize(0, 0); }
void sh_basis_dtheta(int, const Eigen::MatrixXd&, const Eigen::MatrixXd&, const Eigen::MatrixXd&, Eigen::MatrixXd& Y, Eigen::MatrixXd& D) { Y.resize(0, 0); D.resize(0, 0); }
void sh_basis_dtheta_dphi(int, const Eigen::MatrixXd&, const Eigen::MatrixXd&, const Eigen::MatrixXd&, const Eigen::MatrixXd&, Eigen::MatrixXd& Y) { Y.resize(0, 0); }
void sh_basis_dtheta2(int, const Eigen::MatrixXd&, const Eigen::MatrixXd&, const Eigen::MatrixXd&, Eigen::MatrixXd& Y) { Y.resize(0, 0); }
