// Objective and constraint bodies of the fitting runs on shapes with known
// answers: the reference shape, a uniformly scaled sphere, a doubled volume
// and a shape pushed through the constraint surface.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "allocation_counter.h"
#include "optimization/objectives.h"
#include "test_shell_support.h"

using namespace shell_test;

namespace {

constexpr double R = 10;  // micron; the default shell is 0.5 thick

// Undeformed shape on its own mesh (2), working shape on the run mesh (1),
// then the start slot's full update.
std::unique_ptr<shell_object> run_state(const shape& undeformed, const shape& working) {
    auto shell = make_shell(4, 24, 2, 4);
    set_shape(*shell->undeformed_surface, undeformed);
    set_shape(*shell->midplane_surface, working);
    shell->midplane_surface->set_mesh(1);
    shell->orientation_set = false;
    shell->energy(1);
    return shell;
}

// One workspace across the calls, as a run keeps it.
intersection_workspace work;

intersection_tests all_tests() {
    intersection_tests t;
    t.constraint = t.inner = t.outer = true;
    return t;
}

TEST(FittingObjectives, ReferenceShapeCostsNothing) {
    const shape sphere = scaled(unit_sphere(4), R);
    auto shell = run_state(sphere, sphere);
    const penalized_evaluation e =
        evaluate_penalized_energy(*shell, all_tests(), penalty_weights{}, work);
    const double scale = shell->shear_modulus * shell->get_thickness() * R * R;
    EXPECT_NEAR(e.energy, 0, 1e-10 * scale);
    EXPECT_EQ(e.volume_penalty, 0);
    EXPECT_EQ(e.intersection, 0);
    EXPECT_NEAR(e.total_curvature, 1, 1e-6);
    EXPECT_TRUE(e.finite);
    EXPECT_NEAR(e.value, 0, 1e-10 * scale + 1000 * 1e-10);
    EXPECT_NEAR(evaluate_shape_energy(*shell), 0, 1e-10 * scale);
    EXPECT_EQ(evaluate_volume_constraint(*shell, shell->undeformed_surface->volume), 0.0);
    EXPECT_EQ(evaluate_intersection_constraint(*shell, all_tests(), work), 0.0);
}

// λ1 = λ2 = s at every point: ψ = μ/2·((2s² + 1)/s^(4/3) − 3) + K/2·(s² − 1)²
// over the thickness and the undeformed area, bending D·(2/(sR) − 2/R)²·s²A0.
TEST(FittingObjectives, UniformlyScaledSphereHasTheClosedFormEnergy) {
    const double s = 1.05;
    auto shell = run_state(scaled(unit_sphere(4), R), scaled(unit_sphere(4), s * R));
    const double mu = shell->shear_modulus, K = shell->bulk_modulus;
    const double h = shell->get_thickness(), D = shell->bending_modulus;
    const double A0 = (shell->undeformed_surface->basis->weights.array() *
                       shell->undeformed_surface->area_element.array())
                          .sum();
    const double psi =
        mu / 2 * ((2 * s * s + 1) / std::pow(s, 4.0 / 3.0) - 3) + K / 2 * (s * s - 1) * (s * s - 1);
    const double dH = 2 / (s * R) - 2 / R;
    const double expected = h * psi * A0 + D * dH * dH * s * s * A0;
    EXPECT_NEAR(evaluate_shape_energy(*shell), expected, 1e-9 * expected);
    const penalized_evaluation e =
        evaluate_penalized_energy(*shell, all_tests(), penalty_weights{}, work);
    EXPECT_NEAR(e.energy, expected, 1e-9 * expected);
    const double V0 = shell->undeformed_surface->volume;
    EXPECT_NEAR(e.volume_penalty, 1e10 * std::pow((s * s * s - 1) * V0, 2),
                1e-6 * e.volume_penalty);
}

TEST(FittingObjectives, DoubledVolumeGivesMinusOne) {
    auto shell = run_state(scaled(unit_sphere(4), R), scaled(unit_sphere(4), std::cbrt(2.0) * R));
    EXPECT_NEAR(evaluate_volume_constraint(*shell, shell->undeformed_surface->volume), -1.0, 1e-12);
}

// Stretched along x and squeezed along y: the outer surface crosses the
// constraint surface, which lies 5 beyond the undeformed outer surface.
TEST(FittingObjectives, ShapePushedThroughTheConstraintSurface) {
    auto shell = run_state(scaled(unit_sphere(4), R), ellipsoid(4, 1.8 * R, 0.8 * R, R));
    intersection_tests only_constraint;
    only_constraint.constraint = true;
    penalty_weights sbplx;  // the SBPLX tab's defaults
    sbplx.volume = 5e-2;
    sbplx.intersection = 1e24;
    const penalized_evaluation e = evaluate_penalized_energy(*shell, only_constraint, sbplx, work);
    EXPECT_EQ(e.intersection, 1);
    const double without = e.energy + e.volume_penalty + topology_penalty(1000, e.total_curvature);
    EXPECT_NEAR(e.value - without, 1e24, 1e24 * 1e-12);
    EXPECT_EQ(evaluate_intersection_constraint(*shell, only_constraint, work), 1e20);
    EXPECT_EQ(evaluate_intersection_constraint(*shell, intersection_tests{}, work), 0.0);
}

// Once a run's first evaluation has sized everything, the next ones
// allocate nothing.
TEST(FittingObjectives, PenalizedEvaluationAllocatesNothingOnceSized) {
    auto shell = run_state(scaled(unit_sphere(4), R), scaled(random_shape(4, 4, 2, 0.02), R));
    evaluate_penalized_energy(*shell, all_tests(), penalty_weights{}, work);
    shell->midplane_surface->xc(5) += 0.01;
    const auto counts = allocation_counter::during(
        [&] { evaluate_penalized_energy(*shell, all_tests(), penalty_weights{}, work); });
    EXPECT_EQ(counts.allocations, 0);
}

TEST(FittingObjectives, NonFiniteEnergyBecomesAHugeFiniteValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double E : {nan, inf, -inf}) EXPECT_EQ(finite_objective(E), non_finite_objective_value);
    EXPECT_EQ(finite_objective(-2.5), -2.5);
    EXPECT_TRUE(std::isfinite(non_finite_objective_value));

    // A grid changed under the reference state makes the energy NaN.
    auto shell = run_state(scaled(unit_sphere(4), R), scaled(unit_sphere(4), 1.1 * R));
    shell->midplane_surface->set_gdim(20);
    const penalized_evaluation e =
        evaluate_penalized_energy(*shell, intersection_tests{}, penalty_weights{}, work);
    EXPECT_FALSE(e.finite);
    EXPECT_EQ(e.value, non_finite_objective_value);
}

TEST(FittingObjectives, PenaltiesAndVolumeRatio) {
    EXPECT_EQ(volume_penalty(1e10, 3.0, 1.0), 4e10);
    EXPECT_EQ(intersection_penalty(1e15, 1), 1e15);
    EXPECT_EQ(intersection_penalty(1e15, 0), 0);
    EXPECT_EQ(topology_penalty(1000, 3.0), 4000);
    EXPECT_EQ(volume_ratio_constraint(5.0, 5.0), 0.0);
    EXPECT_EQ(volume_ratio_constraint(10.0, 5.0), -1.0);
    // A zero reference volume: no division, zero only at zero volume.
    EXPECT_EQ(volume_ratio_constraint(0.0, 0.0), 0.0);
    EXPECT_TRUE(std::isfinite(volume_ratio_constraint(2.0, 0.0)));
    EXPECT_LT(volume_ratio_constraint(2.0, 0.0), 0.0);
}

// Calls counted from 0: call 0 always redraws, then every step-th; a step
// below 1 redraws at every call.
TEST(FittingObjectives, RedrawSchedule) {
    auto due_calls = [](int step) {
        std::vector<int> due;
        for (int count = 0; count < 42; ++count)
            if (redraw_due(count, step)) due.push_back(count);
        return due;
    };
    std::vector<int> every(42);
    for (int k = 0; k < 42; ++k) every[k] = k;
    EXPECT_EQ(due_calls(1), every);
    EXPECT_EQ(due_calls(3), (std::vector<int>{0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39}));
    EXPECT_EQ(due_calls(20), (std::vector<int>{0, 20, 40}));
    EXPECT_EQ(due_calls(0), every);
    EXPECT_EQ(due_calls(-4), every);
}

}  // namespace
