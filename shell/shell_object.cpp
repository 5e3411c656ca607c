/*
 * Builds a shell from three surfaces, a thickness field and a set of material parameters, and
 * keeps the derived elastic moduli in step with them. Changes to stiffness, Poisson ratio or
 * thickness run through derive_moduli, which passes the current members to the free function
 * derive_material_moduli and stores its results. Degree and grid changes are handed to the
 * surfaces, with the thickness coefficients resized to match the mid-plane. The remaining setters
 * just store a value, so whatever depends on it has to be recomputed separately.
 */
#include "shell/shell_object.h"

#include "geometry/spherical_mesh.h"

shell_object::shell_object(int L_max, int gdim, int mesh_id, int expression_lmax_)
    : fold1_area_fraction(0), fold1_area_fraction_vis(0), fold2_area_fraction(0),
      fold2_area_fraction_vis(0), fold1_vertex_count(0), fold2_vertex_count(0),
      fold1_total_count(0), bending_energy(0), stretch_energy(0), fold1_sf1_index(-1),
      fold1_sf2_index(-1), fold1_sf3_index(-1), fold2_sf1_index(-1), fold2_sf2_index(-1),
      fold2_sf3_index(-1), outer_volume(0), inner_volume(0), outer_area(0), inner_area(0),
      orientation_set(false), orientation(1), version(2000), young_modulus(0),
      fold1_young_modulus(0), fold2_young_modulus(0), poisson_ratio(0), fold1_poisson_ratio(0),
      fold2_poisson_ratio(0), bulk_modulus(0), fold1_bulk_modulus(0), fold2_bulk_modulus(0),
      bending_modulus(0), fold1_bending_modulus(0), fold2_bending_modulus(0), lame_lambda(0),
      fold1_lame_lambda(0), fold2_lame_lambda(0), shear_modulus(0), fold1_shear_modulus(0),
      fold2_shear_modulus(0), fold1_stiffness_factor(0), fold2_stiffness_factor(0),
      fold1_target_curvature(0), fold2_target_curvature(0), fold1_threshold(0),
      fold2_threshold(0), fold1_sf1_exponent(0), fold1_sf2_exponent(0), fold1_sf3_exponent(0),
      fold2_sf1_exponent(0), fold2_sf2_exponent(0), fold2_sf3_exponent(0),
      constraint_spacing(0), expression_lmax(0), use_undeformed_c0(1) {
    midplane_surface = std::make_unique<sh_surface>(L_max, gdim, mesh_id);
    undeformed_surface = std::make_unique<sh_surface>(L_max, gdim, mesh_id);

    expression_lmax = expression_lmax_;
    expression_field_surface = std::make_unique<sh_surface>(expression_lmax, gdim, mesh_id);

    // Same relation as set_young_modulus keeps: each fold modulus is its stiffness factor times
    // the base, here 2000 and 1000.
    young_modulus = 100;
    fold1_stiffness_factor = 20;
    fold2_stiffness_factor = 10;
    fold1_young_modulus = 20 * 100.0;
    fold2_young_modulus = 10 * 100.0;

    // One coefficient per row, (L_max + 1)² in all, so degree 2 gives 9. The moduli and the energy
    // read only coefficient 0 and use it as the thickness of the whole shell.
    thickness_field = Eigen::MatrixXd::Zero((L_max + 1) * (L_max + 1), 1);
    thickness_field(0) = 0.5;

    // Has to follow the thickness, Young's moduli and stiffness factors, because it derives every
    // modulus from them. With E = 100, nu = 0.45 and h = 0.5 the shear modulus is about 34.5, the
    // bulk modulus 333.3 and the bending modulus 1.31.
    set_poisson_ratio(0.45);

    fold1_sf1_exponent = fold1_sf2_exponent = fold1_sf3_exponent = 0;
    fold2_sf1_exponent = fold2_sf2_exponent = fold2_sf3_exponent = 0;
    constraint_spacing = 5;
    fold1_sf1_index = fold1_sf2_index = fold1_sf3_index = -1;
    fold2_sf1_index = fold2_sf2_index = fold2_sf3_index = -1;
    fold1_target_curvature = 20;
    fold2_target_curvature = 10;
    fold1_threshold = 0.5;
    fold2_threshold = 0.8;
}

shell_object::~shell_object() = default;

// ---- moduli ------------------------------------------------------------------

material_moduli derive_material_moduli(double E, double E1, double E2, double nu, double h,
                                       double s1, double s2) {
    // Works on its arguments alone and touches no shell. nu must stay strictly between -1 and 0.5,
    // since 1 + nu and 1 - 2·nu are divisors; near 0.5 the bulk modulus and Lamé lambda grow
    // without bound.
    material_moduli m;
    m.lame_lambda = nu * E / (1 - 2 * nu) / (1 + nu);
    m.shear_modulus = E / 2 / (1 + nu);
    m.bulk_modulus = E / 3 / (1 - 2 * nu);
    m.bending_modulus = h * h * h * E / 12 / (1 - nu * nu);

    m.fold1_lame_lambda = nu * E1 / (1 - 2 * nu) / (1 + nu);
    m.fold2_lame_lambda = nu * E2 / (1 - 2 * nu) / (1 + nu);

    m.fold1_shear_modulus = E1 / 2 / (1 + nu);
    m.fold1_bulk_modulus = E1 / 3 / (1 - 2 * nu);
    // Scaled from the base bending modulus, not computed from E1. The two agree as long as E1 =
    // s1·E, which set_young_modulus maintains.
    m.fold1_bending_modulus = s1 * m.bending_modulus;

    m.fold2_shear_modulus = E2 / 2 / (1 + nu);
    m.fold2_bulk_modulus = E2 / 3 / (1 - 2 * nu);
    m.fold2_bending_modulus = s2 * m.bending_modulus;
    return m;
}

// An empty thickness field counts as h = 0, which makes all three bending moduli zero and leaves
// the others unaffected. Only the scalar moduli are written; the energy sums over the per-point
// modulus fields, which this does not refill.
void shell_object::derive_moduli() {
    const double nu = poisson_ratio;
    const double h = thickness_field.size() > 0 ? thickness_field(0) : 0.0;
    const material_moduli m =
        derive_material_moduli(young_modulus, fold1_young_modulus, fold2_young_modulus, nu, h,
                               fold1_stiffness_factor, fold2_stiffness_factor);
    lame_lambda = m.lame_lambda;
    shear_modulus = m.shear_modulus;
    bulk_modulus = m.bulk_modulus;
    bending_modulus = m.bending_modulus;
    fold1_poisson_ratio = nu;
    fold2_poisson_ratio = nu;
    fold1_lame_lambda = m.fold1_lame_lambda;
    fold2_lame_lambda = m.fold2_lame_lambda;
    fold1_shear_modulus = m.fold1_shear_modulus;
    fold1_bulk_modulus = m.fold1_bulk_modulus;
    fold1_bending_modulus = m.fold1_bending_modulus;
    fold2_shear_modulus = m.fold2_shear_modulus;
    fold2_bulk_modulus = m.fold2_bulk_modulus;
    fold2_bending_modulus = m.fold2_bending_modulus;
}

// The fold moduli are set before the derivation because it reads them. With factors 20 and 10, E =
// 200 gives 4000 and 2000.
void shell_object::set_young_modulus(double E) {
    young_modulus = E;
    fold1_young_modulus = fold1_stiffness_factor * E;
    fold2_young_modulus = fold2_stiffness_factor * E;
    derive_moduli();
}

void shell_object::set_poisson_ratio(double nu) {
    poisson_ratio = nu;
    derive_moduli();
}

// Replaces coefficient 0 and keeps the rest, so the field must not be empty. Bending moduli go
// with h³: doubling h makes them eight times larger, while shear and bulk stay put. The offset
// surfaces are updated last, once the new thickness is stored.
void shell_object::set_thickness(double h) {
    thickness_field(0) = h;
    set_poisson_ratio(poisson_ratio);
    update_offset_surfaces();
}

// Passing the current Young's modulus back in rescales the fold moduli with the factor just
// stored.
void shell_object::set_fold1_stiffness_factor(double s) {
    fold1_stiffness_factor = s;
    set_young_modulus(young_modulus);
    set_poisson_ratio(poisson_ratio);
}

void shell_object::set_fold2_stiffness_factor(double s) {
    fold2_stiffness_factor = s;
    set_young_modulus(young_modulus);
    set_poisson_ratio(poisson_ratio);
}

void shell_object::set_fold1_target_curvature(double c) { fold1_target_curvature = c; }
void shell_object::set_fold2_target_curvature(double c) { fold2_target_curvature = c; }
void shell_object::set_fold1_threshold(double t) { fold1_threshold = t; }
void shell_object::set_fold2_threshold(double t) { fold2_threshold = t; }
void shell_object::set_fold1_sf1_exponent(double e) { fold1_sf1_exponent = e; }
void shell_object::set_fold1_sf2_exponent(double e) { fold1_sf2_exponent = e; }
void shell_object::set_fold1_sf3_exponent(double e) { fold1_sf3_exponent = e; }
void shell_object::set_fold2_sf1_exponent(double e) { fold2_sf1_exponent = e; }
void shell_object::set_fold2_sf2_exponent(double e) { fold2_sf2_exponent = e; }
void shell_object::set_fold2_sf3_exponent(double e) { fold2_sf3_exponent = e; }
void shell_object::set_constraint_spacing(double d) { constraint_spacing = d; }
void shell_object::set_use_undeformed_c0(int flag) { use_undeformed_c0 = flag; }

// The row count is taken from the mid-plane after its change, not from L, so thickness follows the
// degree the surface really has. Going from degree 2 to 3 appends 7 zeros to 9 coefficients; going
// back drops them. Coefficient 0 survives either way, so the moduli remain valid.
void shell_object::set_lmax(int L) {
    midplane_surface->set_lmax(L);
    undeformed_surface->set_lmax(L);

    const Eigen::Index n = midplane_surface->xc.rows();
    const Eigen::Index m = thickness_field.rows();
    if (m < n) {
        Eigen::MatrixXd grown = Eigen::MatrixXd::Zero(n, 1);
        grown.topRows(m) = thickness_field;
        thickness_field = grown;
    } else if (m > n) {
        // The copy is needed: assigning a block of a matrix to that same matrix would resize the
        // storage while the block still refers to it.
        Eigen::MatrixXd kept = thickness_field.topRows(n);
        thickness_field = kept;
    }
}

void shell_object::set_expression_lmax(int L) {
    expression_field_surface->set_lmax(L);
    // The surface refuses a degree below 1; keep the member equal to its degree.
    expression_lmax = expression_field_surface->basis->L_max;
}

// The energy pairs mid-plane and undeformed points row by row and returns NaN when their counts
// differ, so the surfaces change grid together.
void shell_object::set_gdim(int g) {
    midplane_surface->set_gdim(g);
    undeformed_surface->set_gdim(g);
    expression_field_surface->set_gdim(g);
}

// Makes the present shape the reference for strain. Calling energy(1) afterwards refreshes the
// reference state before summing.
void shell_object::copy_midplane_to_undeformed() {
    undeformed_surface->set_coefficients(midplane_surface->xc, midplane_surface->yc,
                                         midplane_surface->zc);
}

double shell_object::get_young_modulus() const { return young_modulus; }
double shell_object::get_poisson_ratio() const { return poisson_ratio; }
double shell_object::get_thickness() const { return thickness_field(0); }
double shell_object::get_fold1_target_curvature() const { return fold1_target_curvature; }
double shell_object::get_fold2_target_curvature() const { return fold2_target_curvature; }
double shell_object::get_fold1_stiffness_factor() const { return fold1_stiffness_factor; }
double shell_object::get_fold2_stiffness_factor() const { return fold2_stiffness_factor; }
double shell_object::get_fold1_threshold() const { return fold1_threshold; }
double shell_object::get_fold2_threshold() const { return fold2_threshold; }
double shell_object::get_constraint_spacing() const { return constraint_spacing; }
double shell_object::get_fold1_sf1_exponent() const { return fold1_sf1_exponent; }
double shell_object::get_fold1_sf2_exponent() const { return fold1_sf2_exponent; }
double shell_object::get_fold1_sf3_exponent() const { return fold1_sf3_exponent; }
double shell_object::get_fold2_sf1_exponent() const { return fold2_sf1_exponent; }
double shell_object::get_fold2_sf2_exponent() const { return fold2_sf2_exponent; }
double shell_object::get_fold2_sf3_exponent() const { return fold2_sf3_exponent; }
// After set_expression_lmax this is the degree the surface holds, which can differ from the one
// requested.
int shell_object::get_expression_lmax() const { return expression_lmax; }
