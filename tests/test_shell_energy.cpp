// Shell energy: zero at the reference shape, closed forms for uniform
// scaling, invariance under rigid motion, scaling laws, and the closed-form
// strain eigenvalues against Eigen's general solver.

#include <gtest/gtest.h>

#include <Eigen/Eigenvalues>

#include <algorithm>
#include <cmath>
#include <random>

#include "test_shell_support.h"

using namespace shell_test;

namespace {

// Puts an undeformed and a working shape on a shell, runs the energy evaluation, and compares the
// energies and per-point fields left on the shell with closed forms or with a slower general
// route. Most tests go through energy_of, which writes both shapes and then runs the full update.
// Results are read from the shell afterwards, so a later call overwrites them and values to be
// compared must be saved first. Areas are summed with the grid's own quadrature weights, which
// lets tolerances sit near rounding level. The strain part checks the closed-form eigenvalues on
// random tensors first, then inside a whole evaluation.
double grid_area(const sh_surface& s) {
    return (s.basis->weights.array() * s.area_element.array()).sum();
}

// Undeformed and working surface set to the given shapes, then a full update.
double energy_of(shell_object& shell, const shape& undeformed, const shape& working) {
    set_shape(*shell.undeformed_surface, undeformed);
    set_shape(*shell.midplane_surface, working);
    // Puts the orientation back to the constructor's state (false, 1), so repeated calls on one
    // shell with different shapes start alike and do not inherit an orientation from the shape
    // before.
    shell.orientation_set = false;
    shell.orientation = 1;
    // The argument must be 1 here: other values skip the update and would evaluate with the state
    // of the previous shapes.
    return shell.energy(1);
}

// The parameter picks one of five shapes in the switch of the test, with value 4 falling to the
// default branch.
class ReferenceShape : public ::testing::TestWithParam<int> {};

// The working shape equal to the undeformed one costs nothing.
TEST_P(ReferenceShape, EnergyVanishes) {
    auto shell = make_shell(6, 24, 1, 4);
    shape s;
    switch (GetParam()) {
        case 0: s = unit_sphere(6); break;
        case 1: s = scaled(unit_sphere(6), 50); break;
        case 2: s = ellipsoid(6, 1.0, 2.0, 0.7); break;
        case 3: s = ellipsoid(6, 30, 45, 60); break;
        default: s = random_shape(6, 4, 7u, 0.08); break;
    }
    const double E = energy_of(*shell, s, s);
    // Shear modulus times thickness times area has the unit of an energy, so the tolerance grows
    // with the shape. With the default shell the unit sphere gives about 217, hence a margin near
    // 2e-9; at radius 50 the area and the margin are 2500 times larger.
    const double scale = shell->shear_modulus * shell->get_thickness() *
                         grid_area(*shell->undeformed_surface);
    EXPECT_NEAR(shell->stretch_energy, 0, 1e-11 * scale);
    EXPECT_NEAR(shell->bending_energy, 0, 1e-11 * scale);
    EXPECT_NEAR(E, 0, 1e-11 * scale);
    // Minimum and maximum together pin each stored stretch to 1, where an average could hide
    // deviations that cancel.
    EXPECT_NEAR(shell->principal_stretches.minCoeff(), 1, 1e-9);
    EXPECT_NEAR(shell->principal_stretches.maxCoeff(), 1, 1e-9);
    EXPECT_NEAR(shell->area_ratio.minCoeff(), 1, 1e-9);
}

// Range leaves out its end, so this runs 0 to 4. A further shape needs both its own case and a
// larger end value.
INSTANTIATE_TEST_SUITE_P(Shapes, ReferenceShape, ::testing::Range(0, 5));

// Without the undeformed curvature as base, a sphere of radius R pays
// D·(2/R)²·4πR² = 16πD whatever R.
TEST(ShellEnergy, BendingAgainstZeroPreferredCurvature) {
    auto shell = make_shell(4, 24, 1, 4);
    // Makes the preferred curvature zero, so the sphere costs bending energy although it equals
    // its undeformed shape.
    shell->set_use_undeformed_c0(0);
    for (double R : {1.0, 3.0, 100.0}) {
        energy_of(*shell, scaled(unit_sphere(4), R), scaled(unit_sphere(4), R));
        const double A = grid_area(*shell->midplane_surface);
        // Uses the area summed on the grid rather than 4πR², so quadrature error is on both sides
        // and drops out. The next check compares with the exact value, about 65.65 for the default
        // bending modulus 1.30617, at each radius.
        EXPECT_NEAR(shell->bending_energy, shell->bending_modulus * 4 / (R * R) * A,
                    1e-10 * shell->bending_energy);
        EXPECT_NEAR(shell->bending_energy, 16 * M_PI * shell->bending_modulus, 1e-6);
        EXPECT_NEAR(shell->stretch_energy, 0, 1e-9);
    }
}

// The parameter is the factor s by which the unit sphere is scaled.
class UniformScaling : public ::testing::TestWithParam<double> {};

// λ1 = λ2 = s, J = s², Ī1 = (2s² + 1)/s^(4/3) at every point.
TEST_P(UniformScaling, ClosedForm) {
    const double s = GetParam();
    auto shell = make_shell(4, 20, 1, 4);
    energy_of(*shell, unit_sphere(4), scaled(unit_sphere(4), s));
    const double mu = shell->shear_modulus, K = shell->bulk_modulus;
    const double h = shell->get_thickness(), D = shell->bending_modulus;
    // For s = 2, Ī1 is 9/2.5198 = 3.5717, so the shear part is 17.24·0.5717 = 9.86 and the
    // volumetric part is 166.67·9 = 1500, together about 1509.9 per unit of undeformed volume.
    const double psi = mu / 2 * ((2 * s * s + 1) / std::pow(s, 4.0 / 3.0) - 3) +
                       K / 2 * (s * s - 1) * (s * s - 1);
    const double A0 = grid_area(*shell->undeformed_surface);
    // Stretching is integrated over the undeformed area A0, not the deformed one. The added 1e-12
    // keeps some margin when the expected energy, and with it the relative tolerance, gets close
    // to zero.
    EXPECT_NEAR(shell->stretch_energy, h * psi * A0, 1e-10 * std::fabs(h * psi * A0) + 1e-12);
    // H = -1/s against H0 = -1 over the area s²·A0.
    const double dH = 2 * (-1 / s) - 2 * (-1);
    // Bending is integrated over the deformed area, hence the factor s². For s = 2, dH is -1 + 2 =
    // 1 and the energy is 4·D·A0; for s = 0.5, dH is -2 on a quarter of the area, which gives
    // D·A0.
    EXPECT_NEAR(shell->bending_energy, D * dH * dH * s * s * A0,
                1e-9 * D * dH * dH * s * s * A0 + 1e-12);
    EXPECT_NEAR(shell->principal_stretches.minCoeff(), s, 1e-9 * s);
    EXPECT_NEAR(shell->principal_stretches.maxCoeff(), s, 1e-9 * s);
    EXPECT_NEAR(shell->area_ratio.maxCoeff(), s * s, 1e-9 * s * s);
}

// The factors lie on both sides of 1, so the area term is tested in compression and in extension.
INSTANTIATE_TEST_SUITE_P(Factors, UniformScaling,
                         ::testing::Values(0.5, 0.9, 1.1, 2.0, 10.0, 100.0));

// Scaling any undeformed shape by s stretches every point by s in both
// directions, and the bending term becomes (1 − s)²·4D·∫H² dA of the reference.
TEST(ShellEnergy, UniformScalingOfAnyShape) {
    auto shell = make_shell(6, 24, 1, 4);
    const shape reference = random_shape(6, 4, 17u, 0.08);
    for (double s : {0.6, 1.7}) {
        energy_of(*shell, reference, scaled(reference, s));
        // The area element and reduced bending energy of ref are read after energy_of, whose full
        // update brings them in line with the reference shape.
        const sh_surface& ref = *shell->undeformed_surface;
        const double mu = shell->shear_modulus, K = shell->bulk_modulus;
        const double h = shell->get_thickness(), D = shell->bending_modulus;
        const double psi = mu / 2 * ((2 * s * s + 1) / std::pow(s, 4.0 / 3.0) - 3) +
                           K / 2 * (s * s - 1) * (s * s - 1);
        const double stretch = h * psi * grid_area(ref);
        EXPECT_NEAR(shell->stretch_energy, stretch, 1e-9 * std::fabs(stretch));
        // reduced_bending_energy = ∫(2H)² dA / 16π.
        const double bending = 16 * M_PI * D * (1 - s) * (1 - s) * ref.reduced_bending_energy;
        // Scaling divides H by s and multiplies area by s², so (2H/s − 2H)²·s² = 4H²·(1 − s)². The
        // factor is 0.16 for s = 0.6 and 0.49 for s = 1.7.
        EXPECT_NEAR(shell->bending_energy, bending, 1e-9 * bending);
        EXPECT_NEAR(shell->principal_stretches.minCoeff(), s, 1e-9 * s);
        EXPECT_NEAR(shell->principal_stretches.maxCoeff(), s, 1e-9 * s);
    }
}

// A fold covering the whole shell (selected field, exponent 0) carries the
// fold's moduli at every point, and its target curvature adds C1/√N to H0.
TEST(ShellEnergy, FoldModuliAndTargetCurvatureEnterTheEnergy) {
    auto shell = make_shell(4, 20, 1, 4);
    sh_surface& e = *shell->expression_field_surface;
    // Degree 4 has (4 + 1)² = 25 coefficients; the single column is one field.
    e.field_coefficients = Eigen::MatrixXd::Zero(25, 1);
    e.field_coefficients(2, 0) = 1;
    e.component_names = {"x", "y", "z", "cos"};

    const shape reference = unit_sphere(4);
    const shape working = scaled(random_shape(4, 3, 5u, 0.05), 1.2);
    // The baseline is taken before a fold is selected, so it carries the tissue moduli.
    const double tissue = energy_of(*shell, reference, working);
    const double tissue_stretch = shell->stretch_energy, tissue_bending = shell->bending_energy;

    // The activation of 1 lies above the default threshold 0.5, which is why the shape of the
    // field does not matter here.
    shell->fold1_sf1_index = 0;  // exponent 0: constant activation, every point inside
    // The constructor's target curvatures, 20 and 10, are not zero. Left in place they would shift
    // H0 inside the fold, and the bending ratio would no longer be the plain stiffness factor.
    shell->set_fold1_target_curvature(0);
    shell->set_fold2_target_curvature(0);
    const double folded = energy_of(*shell, reference, working);
    // The factor 20 below holds only if the fold covers the whole area; partial cover would give a
    // mixture of tissue and fold energy.
    ASSERT_DOUBLE_EQ(shell->fold1_area_fraction, 1.0);
    // The fold has 20 times the Young's modulus at the same Poisson's ratio, so shear and bulk
    // modulus both grow 20-fold and the energy, linear in them, follows.
    EXPECT_NEAR(shell->stretch_energy, 20 * tissue_stretch, 1e-10 * 20 * tissue_stretch);
    EXPECT_NEAR(shell->bending_energy, 20 * tissue_bending, 1e-10 * 20 * tissue_bending);
    EXPECT_NEAR(folded, 20 * tissue, 1e-10 * 20 * tissue);

    // Working = undeformed: only the target curvature is left to bend against.
    const double C1 = 3;
    shell->set_fold1_target_curvature(C1);
    energy_of(*shell, reference, reference);
    // The shift depends on the number of grid points, so N is taken from the surface. With 400
    // points it is 3/20 = 0.15, dH is 0.3, and the expected energy is about 26.12·0.09·12.57 =
    // 29.5.
    const double N = static_cast<double>(shell->midplane_surface->X_theta.rows());
    const double dH = 2 * C1 / std::sqrt(N);
    const double expected = shell->fold1_bending_modulus * dH * dH *
                            grid_area(*shell->midplane_surface);
    EXPECT_NEAR(shell->stretch_energy, 0, 1e-10);
    EXPECT_NEAR(shell->bending_energy, expected, 1e-10 * expected);
}

TEST(ShellEnergy, InvariantUnderRigidMotion) {
    auto shell = make_shell(6, 24, 1, 4);
    const shape reference = random_shape(6, 3, 11u, 0.06);
    const shape working = random_shape(6, 5, 12u, 0.1);
    const double E1 = energy_of(*shell, reference, working);
    const double stretch1 = shell->stretch_energy, bending1 = shell->bending_energy;
    // Both energies must be positive, or the comparison after the motion would hold trivially.
    ASSERT_GT(stretch1, 0);
    ASSERT_GT(bending1, 0);

    sh_surface& mid = *shell->midplane_surface;
    // Rotates the surface in place; shape_of then reads the rotated coefficients so that energy_of
    // can write them back through the usual path. The undeformed shape stays put, so the two
    // surfaces move relative to each other.
    mid.rotate(0.7, -1.3, 2.1);
    shape moved = shape_of(mid);
    // Coefficient 0 belongs to the constant function, so changing it shifts the surface and leaves
    // its derivatives, and thus strain and curvature, unchanged.
    moved.xc(0) += 12.5;
    moved.yc(0) -= 3;
    moved.zc(0) += 40;
    const double E2 = energy_of(*shell, reference, moved);
    EXPECT_NEAR(shell->stretch_energy, stretch1, 1e-9 * stretch1);
    EXPECT_NEAR(shell->bending_energy, bending1, 1e-9 * bending1);
    EXPECT_NEAR(E2, E1, 1e-9 * E1);
}

TEST(ShellEnergy, ScalesWithYoungModulusAndThickness) {
    auto shell = make_shell(6, 24, 1, 4);
    const shape reference = random_shape(6, 3, 21u, 0.05);
    const shape working = scaled(random_shape(6, 4, 22u, 0.08), 1.3);
    energy_of(*shell, reference, working);
    const double stretch = shell->stretch_energy, bending = shell->bending_energy;

    shell->set_young_modulus(3 * shell->get_young_modulus());
    // The setter alone does not refresh the per-point moduli; the full update does.
    shell->energy(1);
    EXPECT_NEAR(shell->stretch_energy, 3 * stretch, 1e-10 * stretch);
    EXPECT_NEAR(shell->bending_energy, 3 * bending, 1e-10 * bending);

    // Young's modulus goes back first, so that the next comparison sees the thickness change
    // alone.
    shell->set_young_modulus(shell->get_young_modulus() / 3);
    shell->set_thickness(2 * shell->get_thickness());
    shell->energy(1);
    EXPECT_NEAR(shell->stretch_energy, 2 * stretch, 1e-10 * stretch);
    // The bending modulus contains h³, hence 2³ = 8, while the stretching energy is linear in h.
    EXPECT_NEAR(shell->bending_energy, 8 * bending, 1e-10 * bending);
}

TEST(ShellEnergy, OnlyFullEqualToOneUpdates) {
    auto shell = make_shell(4, 16, 1, 4);
    const double E_start = energy_of(*shell, unit_sphere(4), scaled(unit_sphere(4), 1.5));
    // The per-point moduli come from the last active-region update.
    shell->set_young_modulus(2 * shell->get_young_modulus());
    EXPECT_DOUBLE_EQ(shell->energy(0), E_start);
    // The argument is a value, not a truth flag: 2 gives the light evaluation just as 0 does.
    EXPECT_DOUBLE_EQ(shell->energy(2), E_start);
    EXPECT_DOUBLE_EQ(shell->stretch_and_bending_energy(), E_start);
    EXPECT_NEAR(shell->energy(1), 2 * E_start, 1e-10 * E_start);
}

// After a grid change the reference state belongs to the old grid: the light
// evaluation reads nothing and says so with NaN; the full update recovers.
TEST(ShellEnergy, StaleGridGivesNaNUntilFullUpdate) {
    auto shell = make_shell(4, 16, 1, 4);
    const double E = energy_of(*shell, unit_sphere(4), scaled(unit_sphere(4), 1.5));
    shell->set_gdim(20);
    EXPECT_TRUE(std::isnan(shell->energy(0)));
    // The tolerance is looser than elsewhere because the two energies are sums over different
    // grids, 16² and 20² points.
    EXPECT_NEAR(shell->energy(1), E, 1e-8 * E);
    EXPECT_EQ(shell->right_cauchy_green.rows(), 400);
}

// An evaluation with no fold selected still reads filled fields (base values).
TEST(ShellEnergy, NoFoldUsesTissueValues) {
    auto shell = make_shell(4, 16, 1, 4);
    shell->energy(1);
    const Eigen::Index N = shell->midplane_surface->X_theta.rows();
    // Stops the test on a wrong size, since the coefficient reductions below need a filled field.
    ASSERT_EQ(shell->shear_modulus_field.rows(), N);
    EXPECT_EQ(shell->shear_modulus_field.maxCoeff(), shell->shear_modulus);
    EXPECT_EQ(shell->bending_modulus_field.minCoeff(), shell->bending_modulus);
    EXPECT_TRUE(std::isfinite(shell->energy(0)));
}

// ---- strain eigenvalues ------------------------------------------------------------

void general_sorted_eigenvalues(const Eigen::Matrix3d& C, double ev[3]) {
    Eigen::EigenSolver<Eigen::Matrix3d> solver(C, true);
    // This matrix is real and block diagonal. Should rounding turn two close eigenvalues of the
    // symmetric C into a complex pair, the diagonal of their block still holds the real part.
    const Eigen::Matrix3d D = solver.pseudoEigenvalueMatrix();
    for (int k = 0; k < 3; ++k) ev[k] = D(k, k);
    std::sort(ev, ev + 3);
}

// C = FᵀF with F = x_θ ⊗ A¹ + x_φ ⊗ A² for a random undeformed frame.
Eigen::Matrix3d strain_tensor(std::mt19937& gen, double stretch_scale, double a1[3],
                              double a2[3], bool equal_stretches) {
    std::normal_distribution<double> n(0, 1);
    Eigen::Vector3d T1(n(gen), n(gen), n(gen)), T2(n(gen), n(gen), n(gen));
    const Eigen::Vector3d normal = T1.cross(T2) / T1.cross(T2).norm();
    const double W = T1.cross(T2).norm();
    // Dual vectors of the tangents: A1·T1 = 1 and A1·T2 = 0, and the reverse for A2. For T1 =
    // (2,0,0) and T2 = (0,1,0), W is 2, A1 is (0.5,0,0) and A2 is (0,1,0).
    const Eigen::Vector3d A1 = T2.cross(normal) / W, A2 = normal.cross(T1) / W;
    // The rotation drops out of FᵀF up to rounding, so the eigenvalues must not depend on it.
    Eigen::Matrix3d R = Eigen::Quaterniond::UnitRandom().toRotationMatrix();
    Eigen::Matrix3d S = Eigen::Matrix3d::Identity();
    if (!equal_stretches) {
        // The 0.2 keeps the diagonal entries away from zero, so the map does not flatten a
        // direction completely.
        S(0, 0) = stretch_scale * (0.2 + std::fabs(n(gen)));
        S(1, 1) = stretch_scale * (0.2 + std::fabs(n(gen)));
        S(0, 1) = 0.3 * n(gen);
    } else {
        // A multiple of the identity makes both surface stretches equal, so C gets a double
        // eigenvalue, the case where a closed form is most delicate.
        S *= stretch_scale;
    }
    const Eigen::Vector3d t1 = R * S * T1, t2 = R * S * T2;
    // F maps the undeformed normal to zero, so one eigenvalue of C is zero up to rounding.
    const Eigen::Matrix3d F = t1 * A1.transpose() + t2 * A2.transpose();
    for (int k = 0; k < 3; ++k) {
        a1[k] = A1(k);
        a2[k] = A2(k);
    }
    return F.transpose() * F;
}

TEST(StrainEigenvalues, ClosedFormAgreesWithGeneralSolver) {
    std::mt19937 gen(5);
    for (int trial = 0; trial < 2000; ++trial) {
        // Every fourth trial has equal stretches while the scale cycles with period 3, so each
        // pairing of the two occurs within 12 trials.
        const bool equal = trial % 4 == 0;
        const double scale = trial % 3 == 0 ? 100.0 : (trial % 3 == 1 ? 1.0 : 0.05);
        double a1[3], a2[3];
        const Eigen::Matrix3d C = strain_tensor(gen, scale, a1, a2, equal);
        double fast[3], general[3];
        int order[3];
        surface_strain_eigenvalues(C, a1, a2, fast, order);
        general_sorted_eigenvalues(C, general);
        const double norm = C.norm();
        // The error is measured against the size of C, not of the single eigenvalue. With equal
        // stretches of 100 the norm is about 14142, which allows 1.4e-8 even for the zero
        // eigenvalue.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(fast[k], general[k], 1e-12 * norm) << trial;
        EXPECT_TRUE(fast[0] <= fast[1] && fast[1] <= fast[2]);
        // order is a permutation
        EXPECT_EQ(order[0] + order[1] + order[2], 3);
        EXPECT_NE(order[0], order[1]);
    }
}

// The stored energy agrees with one recomputed from the stored C through the
// general solver, as the model describes it.
TEST(StrainEigenvalues, EnergyAgreesWithGeneralSolverPath) {
    auto shell = make_shell(6, 24, 1, 4);
    energy_of(*shell, random_shape(6, 3, 31u, 0.05), scaled(random_shape(6, 5, 32u, 0.1), 1.2));
    const sh_surface& ref = *shell->undeformed_surface;
    const Eigen::Index N = ref.area_element.rows();
    double stretch = 0;
    for (Eigen::Index g = 0; g < N; ++g) {
        Eigen::Matrix3d C;
        // Each row stores a 3×3 matrix column by column: entry (1, 2) is at 3·2 + 1 = 7.
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) C(r, c) = shell->right_cauchy_green(g, 3 * c + r);
        double ev[3];
        general_sorted_eigenvalues(C, ev);
        // ev[0] is the near-zero eigenvalue of the normal direction and is left out. The clamp
        // keeps a slightly negative rounding result from giving NaN in the root.
        const double l1 = std::sqrt(std::max(ev[1], 0.0)), l2 = std::sqrt(std::max(ev[2], 0.0));
        const double J = l1 * l2;
        // The 1 stands for the squared stretch across the thickness. With l1 = l2 = s the formula
        // gives the Ī1 of the uniform scaling test.
        const double I1 = (l1 * l1 + l2 * l2 + 1) / std::pow(J, 2.0 / 3.0);
        const double psi = shell->shear_modulus_field(g) / 2 * (I1 - 3) +
                           shell->bulk_modulus_field(g) / 2 * (J - 1) * (J - 1);
        stretch += shell->get_thickness() * psi * ref.area_element(g) * ref.basis->weights(g);
        EXPECT_NEAR(shell->principal_stretches(g, 0), l1, 1e-9);
        EXPECT_NEAR(shell->principal_stretches(g, 1), l2, 1e-9);
    }
    EXPECT_NEAR(shell->stretch_energy, stretch, 1e-11 * stretch);

    // The work matrices hold F = X_θ ⊗ A¹ + X_φ ⊗ A² and C = FᵀF.
    const sh_surface& mid = *shell->midplane_surface;
    // Samples 16 of the 576 grid points; the step shares no factor with 24, so the samples spread
    // over both grid directions.
    for (Eigen::Index g = 0; g < N; g += 37) {
        Eigen::Matrix3d F = mid.X_theta.row(g).transpose() * shell->dual_basis_1.row(g) +
                            mid.X_phi.row(g).transpose() * shell->dual_basis_2.row(g);
        const Eigen::Matrix3d C = F.transpose() * F;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) {
                EXPECT_NEAR(shell->deformation_gradient(g, 3 * c + r), F(r, c), 1e-12);
                EXPECT_NEAR(shell->deformation_gradient_transpose(g, 3 * c + r), F(c, r), 1e-12);
                EXPECT_NEAR(shell->right_cauchy_green(g, 3 * c + r), C(r, c), 1e-11);
            }
    }
}

}  // namespace
