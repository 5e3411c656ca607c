#ifndef KORVEL_GEOMETRY_SH_SURFACE_H
#define KORVEL_GEOMETRY_SH_SURFACE_H

// One closed surface given by real SH expansions of x, y and z up to the
// basis' degree, with optional scalar-field coefficient columns, and its
// differential geometry on the basis' Gauss grid.
//
// Coefficient rows: k = l² + l + m.  Grid rows: g = i + gdim·j (θ fastest).
// With the basis' derivative signs X_theta × X_phi points inward, so H is
// negative on convex shapes (-1/R on a sphere) and K = 1/R².

#include <Eigen/Dense>

#include <memory>
#include <string>
#include <vector>

#include "geometry/sh_basis.h"
#include "geometry/spherical_mesh.h"

class sh_surface {
public:
    std::string name;                 // "untitled"
    bool dirty;                       // coefficients changed since the last compute_geometry
    double area;
    double volume;                    // always >= 0
    double reduced_volume;            // volume / volume of the sphere of equal area
    double reduced_bending_energy;    // ∫(2H)² dA / 16π
    double mean_curvature;            // area-weighted mean of H
    double total_gaussian_curvature;  // ∫K dA / 4π
    Eigen::MatrixXd xc, yc, zc;       // (L+1)² × 1 each
    Eigen::MatrixXd field_coefficients;  // (L+1)² × f, or 0×0 without scalar fields
    std::vector<std::string> component_names;  // "x", "y", "z", then one per field column
    Eigen::MatrixXd X;                // P × 3 positions
    Eigen::MatrixXd X_theta;          // -∂X/∂θ
    Eigen::MatrixXd X_phi;            // ∂X/∂φ
    Eigen::MatrixXd X_thetatheta;     // ∂²X/∂θ²
    Eigen::MatrixXd X_phiphi;         // ∂²X/∂φ²
    Eigen::MatrixXd X_thetaphi;       // -∂²X/∂θ∂φ
    Eigen::MatrixXd E, F, G;          // first fundamental form, P × 1
    Eigen::MatrixXd L, M, N;          // second fundamental form, P × 1
    Eigen::MatrixXd normal;           // P × 3 inward unit normal
    Eigen::MatrixXd area_element;     // W = sqrt(EG - F²)
    Eigen::MatrixXd X_dot_n;
    Eigen::MatrixXd H;                // mean curvature per grid point
    Eigen::MatrixXd K;                // Gaussian curvature per grid point
    std::unique_ptr<sh_basis> basis;
    std::unique_ptr<spherical_mesh> mesh;

    // A unit sphere of degree L_max on a gdim×gdim grid drawn on mesh_id.
    // The grid geometry is not computed (dirty stays true).
    sh_surface(int L_max, int gdim, int mesh_id);
    ~sh_surface();
    sh_surface(const sh_surface&) = delete;
    sh_surface& operator=(const sh_surface&) = delete;

    // ---- coefficients and geometry -----------------------------------------

    void set_unit_sphere();
    // Sizes the 17 grid matrices to gdim² rows (values undefined).
    void allocate_grid();
    // Places the surface on its own mesh (positions, derivatives, curvature).
    void update_mesh();
    // Face geometry, mesh area/volume and discrete curvature of the own mesh.
    void compute_mesh_geometry();
    // Every grid member from X to K and the six summary values; dirty := false.
    void compute_geometry();
    // compute_geometry, and the own mesh's vertex positions alone (no
    // derivatives or curvature), the two side by side where the synthesis
    // would take one of the two threads.
    void compute_geometry_and_mesh_positions();
    // Grid geometry up to H (no X_dot_n, K or integrals); dirty untouched.
    void compute_mean_curvature();
    // X, X_theta, X_phi, E, F, G, W, normal, X_dot_n and volume; dirty untouched.
    void compute_volume();

    // ---- operations ------------------------------------------------------------

    // New degree: new basis and mesh (same id), coefficients and field columns
    // padded with zeros or cut, grid geometry recomputed.  A degree below 1 is
    // refused (returns false, nothing changes).
    bool set_lmax(int L_new);
    // New Gauss grid; refused (false) below 1.
    bool set_gdim(int gdim_new);
    // New mesh of the current degree, even for the current id; no positions
    // until update_mesh.  Ids outside 1..6 are refused (false).
    bool set_mesh(int mesh_id);
    // New x, y, z columns; the degree follows their row count.  Refused (false,
    // nothing changes) unless the three have equal rows, one column and a
    // square row count of at least 4.
    bool set_coefficients(Eigen::MatrixXd new_xc, Eigen::MatrixXd new_yc, Eigen::MatrixXd new_zc);
    // Scales about the centre: every coefficient but the l = 0 ones times s.
    void scale(double s);
    // xc[0] = yc[0] = zc[0] = 0.
    void center_at_origin();
    // C := C·R, R = Ry(a0)·Rz(a1)·Ry(a2), the l = 0 row kept.
    void rotate(double a0, double a1, double a2);
    // Zeroes x, y, z coefficients of every degree above L_cut; the degree and
    // row count stay.  An L_cut below 1 is refused (nothing changes).
    void truncate_degree(int L_cut);
    // Projects onto shapes symmetric about the plane x = 0.
    void mirror_symmetrize();
    // The same, and marks the coefficients left free (true).
    void mirror_symmetrize_masks(std::vector<bool>& mask_x, std::vector<bool>& mask_y,
                                 std::vector<bool>& mask_z);
    // 1 if two faces of the own mesh that share no vertex intersect, else 0.
    int self_intersects();

    // ---- shape file (*.shp3) ---------------------------------------------------

    // Reads coefficients, field columns and names at the surface's own degree
    // (padding or cutting).  On any failure the surface is left exactly as it
    // was, false is returned and *error (if given) holds a short reason.
    bool read_shp3(const char* path, std::string* error = nullptr);
    // Writes the surface at its own degree, one field column per name beyond
    // the third as far as such columns exist.  The file is replaced only when
    // every write succeeded; otherwise an existing file is left intact, false
    // is returned and *error (if given) holds a short reason.  A surface the
    // reader would not read back as it is (a value that does not print as a
    // finite float, a field name that is empty, holds a NUL, tab or line
    // break or, last, ends in a CR, a names line beyond the reader's length,
    // a degree or field count beyond its caps) is refused so, the reason
    // naming the coefficient, field or limit.
    bool write_shp3(const char* path, std::string* error = nullptr) const;
};

// The name a reader gives a column its file leaves unnamed: "x", "y", "z",
// then "field_1", "field_2", ... for scalar-field columns 3, 4, ...
std::string default_component_name(std::size_t index);

#endif
