#include "geometry/gauss_legendre.h"

void gauss_legendre(double, double, Eigen::MatrixXd&, Eigen::MatrixXd&) {}
