#ifndef KORVEL_TESTS_TEST_SHELL_SUPPORT_H
#define KORVEL_TESTS_TEST_SHELL_SUPPORT_H

// Small shells and shapes shared by the shell tests.

#include <Eigen/Dense>

#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "geometry/sh_surface.h"
#include "geometry/spherical_mesh.h"
#include "shell/session_blocks.h"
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

// The reference shape of a run: a sphere of radius 100 with two bumps, made
// the undeformed surface too.
inline void set_bumped_reference(shell_object& shell) {
    sh_surface& mid = *shell.midplane_surface;
    mid.scale(100);
    mid.xc(5) += 3;
    mid.zc(8) -= 2;
    mid.compute_geometry();
    shell.copy_midplane_to_undeformed();
}

// A degree-3 shell with the scalar fields "twist" and "eve" and a randomly
// shaped working surface.
inline std::unique_ptr<shell_object> shell_with_two_fields(int gdim, unsigned seed) {
    auto shell = make_shell(3, gdim, 1, 2);
    sh_surface& e = *shell->expression_field_surface;
    e.field_coefficients = Eigen::MatrixXd::Zero(9, 2);
    e.field_coefficients(2, 0) = 1;
    e.field_coefficients(4, 1) = -0.25;
    e.component_names = {"x", "y", "z", "twist", "eve"};
    set_shape(*shell->midplane_surface, random_shape(3, 3, seed, 0.1));
    return shell;
}

inline std::string shell_block_text(const shell_object& shell) {
    std::ostringstream os;
    write_shell_object_block(os, shell);
    return os.str();
}

}  // namespace shell_test

#endif
