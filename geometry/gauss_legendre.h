#ifndef KORVEL_GEOMETRY_GAUSS_LEGENDRE_H
#define KORVEL_GEOMETRY_GAUSS_LEGENDRE_H

#include <Eigen/Dense>

// n-point Gauss–Legendre rule on [a, b] (Golub–Welsch), nodes ascending.
// n is the row count of nodes; nodes and weights must already be n×1.
void gauss_legendre(double a, double b, Eigen::MatrixXd& nodes, Eigen::MatrixXd& weights);

#endif
