#ifndef KORVEL_TESTS_TEST_SHELL_SUPPORT_H
#define KORVEL_TESTS_TEST_SHELL_SUPPORT_H

// Small shells and shapes shared by the shell tests.

#include <Eigen/Dense>

#include <memory>
#include <random>

#include "geometry/sh_surface.h"
#include "geometry/spherical_mesh.h"
#include "shell/shell_object.h"

namespace shell_test {

// Geometry of all three surfaces, as the window computes it after creating the shell.
inline void compute_all(shell_object& shell) {
    for (sh_surface* s : {shell.midplane_surface.get(), shell.undeformed_surface.get(),
                          shell.expression_field_surface.get()}) {
        s->compute_geometry();
        s->update_mesh();
        s->compute_mesh_geometry();
    }
}

inline std::unique_ptr<shell_object> make_shell(int L = 6, int gdim = 24, int mesh_id = 2,
                                                int expression_lmax = 6) {
    auto shell = std::make_unique<shell_object>(L, gdim, mesh_id, expression_lmax);
    compute_all(*shell);
    return shell;
}

struct shape {
    Eigen::MatrixXd xc, yc, zc;
};

inline shape shape_of(const sh_surface& s) { return {s.xc, s.yc, s.zc}; }

inline void set_shape(sh_surface& s, const shape& c) { s.set_coefficients(c.xc, c.yc, c.zc); }

// Unit sphere of degree L: x = -sinθ sinφ, y = -cosθ, z = sinθ cosφ.
inline shape unit_sphere(int L) {
    const int n = (L + 1) * (L + 1);
    shape c{Eigen::MatrixXd::Zero(n, 1), Eigen::MatrixXd::Zero(n, 1), Eigen::MatrixXd::Zero(n, 1)};
    const double r3 = 1 / std::sqrt(3.0);
    c.xc(1) = r3;
    c.yc(2) = -r3;
    c.zc(3) = -r3;
    return c;
}

inline shape ellipsoid(int L, double a, double b, double cz) {
    shape c = unit_sphere(L);
    c.xc *= a;
    c.yc *= b;
    c.zc *= cz;
    return c;
}

inline shape scaled(shape c, double s) {
    c.xc *= s;
    c.yc *= s;
    c.zc *= s;
    return c;
}

// Unit sphere with small random coefficients of degree 2 to L_random.
inline shape random_shape(int L, int L_random, unsigned seed, double amplitude = 0.05) {
    shape c = unit_sphere(L);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-amplitude, amplitude);
    for (int k = 4; k < (L_random + 1) * (L_random + 1); ++k) {
        c.xc(k) += u(gen);
        c.yc(k) += u(gen);
        c.zc(k) += u(gen);
    }
    return c;
}

}  // namespace shell_test

#endif
