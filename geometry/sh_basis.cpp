#include "geometry/sh_basis.h"

#include "geometry/gauss_legendre.h"
#include "geometry/grid_synthesis.h"
#include "geometry/numeric_toolbox.h"
#include "geometry/spherical_harmonics.h"

#include <algorithm>

sh_basis::sh_basis(int L_max_, int gdim_)
    : gdim(gdim_), L_max(L_max_)
{
    build();
}

sh_basis::~sh_basis()
{
    for (Eigen::MatrixXd* m : {&phi_nodes, &theta_nodes, &theta_weights, &phi_weights, &phi_grid, &theta_grid,
                               &weights, &Y, &Y_phi, &Y_theta, &Y_thetatheta, &Y_phiphi, &Y_thetaphi})
        m->resize(0, 0);
    synthesis.reset();
}

sh_basis& sh_basis::operator=(sh_basis&& other) noexcept = default;

void sh_basis::build()
{
    // Sizes that cannot be built become the nearest ones that can (an empty
    // grid, degree 0), so the record never claims more than its matrices hold.
    gdim = std::max(gdim, 0);
    L_max = std::max(L_max, 0);

    theta_nodes.resize(gdim, 1);
    theta_weights.resize(gdim, 1);
    phi_nodes.resize(gdim, 1);
    phi_weights.resize(gdim, 1);
    gauss_legendre(0.0, 3.141592653589793, theta_nodes, theta_weights);
    gauss_legendre(0.0, 6.283185307179586, phi_nodes, phi_weights);

    meshgrid(phi_nodes, theta_nodes, phi_grid, theta_grid);

    {
        Eigen::MatrixXd wphi, wtheta;
        meshgrid(phi_weights, theta_weights, wphi, wtheta);
        const unsigned points = static_cast<unsigned>(gdim) * static_cast<unsigned>(gdim);
        flatten_matrix(wphi, points, 1);
        flatten_matrix(wtheta, points, 1);
        weights = wtheta.cwiseProduct(wphi);
    }

    // Y now, the derivatives when first read; each equal to what the six
    // table-based operations give.
    sh_basis_values(L_max, phi_grid, theta_grid, Y);
    for (Eigen::MatrixXd* m : {&Y_phi, &Y_theta, &Y_thetatheta, &Y_phiphi, &Y_thetaphi}) m->resize(0, 0);
    synthesis = std::make_unique<grid_synthesis>(L_max, gdim, theta_nodes, phi_nodes);
}

void sh_basis::build_derivative_matrices()
{
    if (Y_phi.rows() == Y.rows() && Y_phi.cols() == Y.cols() && Y_thetaphi.cols() == Y.cols()) return;
    sh_basis_derivatives(L_max, phi_grid, theta_grid, Y_phi, Y_phiphi, Y_theta, Y_thetaphi, Y_thetatheta);
}
