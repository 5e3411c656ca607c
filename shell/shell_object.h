#ifndef KORVEL_SHELL_SHELL_OBJECT_H
#define KORVEL_SHELL_SHELL_OBJECT_H

// The thick elastic shell: the working mid-plane, the undeformed reference and
// the expression-field surface, the material and its moduli, the two folds,
// the offset point sets, the section lists and the energy's work matrices.
//
// Units: lengths and thickness in micron, curvature in 1/micron, moduli in Pa.
// Per-point 3×3 tensors are rows of an N×9 matrix, column 3c + r holding T(r, c).

#include <Eigen/Dense>

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "geometry/sh_surface.h"
#include "geometry/spherical_mesh.h"
#include "shell/section_cut.h"

class shell_object {
public:
    std::unique_ptr<sh_surface> midplane_surface;          // working shape
    std::unique_ptr<sh_surface> undeformed_surface;        // reference shape
    std::unique_ptr<sh_surface> expression_field_surface;  // carries the scalar fields

    // Selected scalar field at the vertices of the window's field display mesh.
    std::vector<double> fold1_sf1_at_vertices;
    std::vector<double> fold1_sf2_at_vertices;
    std::vector<double> fold1_sf3_at_vertices;
    std::vector<double> fold2_sf1_at_vertices;
    std::vector<double> fold2_sf2_at_vertices;
    std::vector<double> fold2_sf3_at_vertices;

    std::vector<mesh_point> inner_surface_points;  // one per mesh vertex
    std::vector<mesh_point> outer_surface_points;  // one per mesh vertex
    std::vector<section_triangle> section_triangles;  // 0-based corners
    std::vector<mesh_point> section_rim_points;       // four per rim quad
    std::vector<section_quad> section_rim_quads;      // indices into section_rim_points

    Eigen::MatrixXd dual_basis_1;              // N × 3, A¹ of the undeformed surface
    Eigen::MatrixXd dual_basis_2;              // N × 3, A²
    Eigen::MatrixXd preferred_mean_curvature;  // N × 1, H0
    Eigen::MatrixXd fold1_vertex_mask;         // n_v × 1, 0/1
    Eigen::MatrixXd fold2_vertex_mask;         // n_v × 1, 0/1
    Eigen::MatrixXd thickness_field;           // (L+1)² × 1 SH coefficients

    Eigen::MatrixXd gradient_dyad_1;                 // N × 9, X_θ ⊗ A¹
    Eigen::MatrixXd gradient_dyad_2;                 // N × 9, X_φ ⊗ A²
    Eigen::MatrixXd deformation_gradient;            // N × 9, F
    Eigen::MatrixXd deformation_gradient_transpose;  // N × 9, Fᵀ
    Eigen::MatrixXd right_cauchy_green;              // N × 9, C = FᵀF
    Eigen::MatrixXd area_ratio;                      // N × 1, J
    Eigen::MatrixXd strain_eigenvalues;              // 3 × 1, ascending
    Eigen::MatrixXd principal_stretches;             // N × 2
    Eigen::MatrixXd point_tensor;                    // 3 × 3
    Eigen::MatrixXi eigenvalue_order;                // 3 × 1

    std::vector<mesh_point> constraint_surface_points;  // one per undeformed mesh vertex

    Eigen::MatrixXd fold2_sf1_field;  // N × 1, normalised to [0, 1]
    Eigen::MatrixXd fold2_sf2_field;
    Eigen::MatrixXd fold2_sf3_field;
    Eigen::MatrixXd fold2_mask;       // N × 1, 0/1

    Eigen::MatrixXd shear_modulus_field;    // N × 1, μ per point
    Eigen::MatrixXd bulk_modulus_field;     // N × 1, K per point
    Eigen::MatrixXd bending_modulus_field;  // N × 1, D per point

    double fold1_area_fraction;
    double fold1_area_fraction_vis;
    double fold2_area_fraction;
    double fold2_area_fraction_vis;
    double fold1_vertex_count;
    double fold2_vertex_count;
    double fold1_total_count;
    double bending_energy;
    double stretch_energy;

    // Columns of the expression-field surface's field_coefficients; -1 = none.
    std::int32_t fold1_sf1_index;
    std::int32_t fold1_sf2_index;
    std::int32_t fold1_sf3_index;
    std::int32_t fold2_sf1_index;
    std::int32_t fold2_sf2_index;
    std::int32_t fold2_sf3_index;

    double outer_volume;
    double inner_volume;
    double outer_area;
    double inner_area;
    bool orientation_set;
    std::int32_t orientation;  // +1 or -1, sign on the mesh vertex normals
    std::int32_t version;      // written in the session block

    Eigen::MatrixXd fold1_sf1_field;  // N × 1, normalised to [0, 1]
    Eigen::MatrixXd fold1_sf2_field;
    Eigen::MatrixXd fold1_sf3_field;
    Eigen::MatrixXd fold1_mask;       // N × 1, 0/1

    double young_modulus;
    double fold1_young_modulus;
    double fold2_young_modulus;
    double poisson_ratio;
    double fold1_poisson_ratio;
    double fold2_poisson_ratio;
    double bulk_modulus;
    double fold1_bulk_modulus;
    double fold2_bulk_modulus;
    double bending_modulus;
    double fold1_bending_modulus;
    double fold2_bending_modulus;
    double lame_lambda;
    double fold1_lame_lambda;
    double fold2_lame_lambda;
    double shear_modulus;
    double fold1_shear_modulus;
    double fold2_shear_modulus;
    double fold1_stiffness_factor;
    double fold2_stiffness_factor;
    double fold1_target_curvature;
    double fold2_target_curvature;
    double fold1_threshold;
    double fold2_threshold;
    double fold1_sf1_exponent;
    double fold1_sf2_exponent;
    double fold1_sf3_exponent;
    double fold2_sf1_exponent;
    double fold2_sf2_exponent;
    double fold2_sf3_exponent;
    double constraint_spacing;  // added distance beyond the outer surface, micron
    std::int32_t expression_lmax;
    std::int32_t use_undeformed_c0;  // 1: H0 starts from the undeformed H

    // Three unit spheres and the default material; computes no geometry.
    shell_object(int L_max, int gdim, int mesh_id, int expression_lmax);
    ~shell_object();
    shell_object(const shell_object&) = delete;
    shell_object& operator=(const shell_object&) = delete;

    // ---- parameters ---------------------------------------------------------
    void set_young_modulus(double E);
    void set_poisson_ratio(double nu);
    void set_thickness(double h);
    void set_fold1_stiffness_factor(double s);
    void set_fold2_stiffness_factor(double s);
    void set_fold1_target_curvature(double c);
    void set_fold2_target_curvature(double c);
    void set_fold1_threshold(double t);
    void set_fold2_threshold(double t);
    void set_fold1_sf1_exponent(double e);
    void set_fold1_sf2_exponent(double e);
    void set_fold1_sf3_exponent(double e);
    void set_fold2_sf1_exponent(double e);
    void set_fold2_sf2_exponent(double e);
    void set_fold2_sf3_exponent(double e);
    void set_constraint_spacing(double d);
    void set_use_undeformed_c0(int flag);
    void set_lmax(int L);
    void set_expression_lmax(int L);
    void set_gdim(int g);
    void copy_midplane_to_undeformed();

    double get_young_modulus() const;
    double get_poisson_ratio() const;
    double get_thickness() const;
    double get_fold1_target_curvature() const;
    double get_fold2_target_curvature() const;
    double get_fold1_stiffness_factor() const;
    double get_fold2_stiffness_factor() const;
    double get_fold1_threshold() const;
    double get_fold2_threshold() const;
    double get_constraint_spacing() const;
    double get_fold1_sf1_exponent() const;
    double get_fold1_sf2_exponent() const;
    double get_fold1_sf3_exponent() const;
    double get_fold2_sf1_exponent() const;
    double get_fold2_sf2_exponent() const;
    double get_fold2_sf3_exponent() const;
    int get_expression_lmax() const;

    // ---- active region ------------------------------------------------------
    // Needs the undeformed H and the working area element to be current.
    void update_active_region();

    // ---- offset surfaces ----------------------------------------------------
    // Working surface: grid geometry, mesh, vertex normals, inner and outer
    // sets; fixes the orientation if it is not yet set.
    void update_offset_surfaces();
    // Active region, undeformed offsets (orientation if not yet set),
    // constraint surface, working offsets, dual basis, work-matrix sizes.
    void update_reference_state();
    // Light update for intersection tests: no grid geometry, stale normals.
    void update_offset_points();
    // update_offset_surfaces for a run's evaluations: the same grid geometry,
    // positions, normals, thickness and sets, but no derivatives or
    // continuous curvature at the mesh vertices, which nothing reads there.
    void update_run_offsets();
    // 1 if a face of the outer set meets a face of the constraint surface
    // that shares no vertex with it, else 0.
    int outer_hits_constraint_surface();

    // ---- energy -------------------------------------------------------------
    // full == 1 runs the full update of the reference state first.
    double energy(int full);
    // Stretch + bending of the current state; NaN when the reference state
    // does not belong to the current grid (a full update is then needed).
    double stretch_and_bending_energy();

    // ---- report -------------------------------------------------------------
    // 21 lines: material, fold-1 parameters, mid-plane geometry; changes nothing.
    std::ostream& print_report(std::ostream& os, shell_object& shell);

    // ---- section ------------------------------------------------------------
    // Cut by y = 0 into section_triangles and section_rim_*; the inner and
    // outer lists hold the two sides of the cut wall until the next offset update.
    void compute_section();

private:
    void derive_moduli();
    // Thickness at the mesh vertices, into the mesh's vertex_field.
    void evaluate_thickness_on(spherical_mesh& mesh) const;
    // Grid geometry, mesh positions (with their derivatives and curvature
    // unless positions_only), vertex normals and thickness of one surface.
    void place_on_mesh(sh_surface& surface, bool positions_only = false);
    void update_working_offsets(bool positions_only);
    // Inner and outer sets from the mesh's points, normals and thickness.
    void build_offsets(const spherical_mesh& mesh);
    // Measures both sets; flips the orientation when the inner one is larger.
    void fix_orientation(spherical_mesh& mesh);
};

// The moduli the setters derive from the tissue's E, the fold Young's moduli
// E1 and E2, ν, the mean thickness h and the two stiffness factors.
struct material_moduli {
    double lame_lambda, shear_modulus, bulk_modulus, bending_modulus;
    double fold1_lame_lambda, fold1_shear_modulus, fold1_bulk_modulus, fold1_bending_modulus;
    double fold2_lame_lambda, fold2_shear_modulus, fold2_bulk_modulus, fold2_bending_modulus;
};
material_moduli derive_material_moduli(double E, double E1, double E2, double nu, double h,
                                       double s1, double s2);

// Eigenvalues of C = FᵀF for a map of a surface whose undeformed tangent plane
// is spanned by a1 and a2 (the undeformed normal is C's null direction),
// ascending, with order[k] the source of the k-th: 0 normal, 1 and 2 the
// smaller and larger in-plane value.  Agrees with a general eigen solver on C
// to rounding and stays accurate when the in-plane pair is nearly equal.
void surface_strain_eigenvalues(const Eigen::Matrix3d& C, const double a1[3], const double a2[3],
                                double eigenvalues[3], int order[3]);

#endif
