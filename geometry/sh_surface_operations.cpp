/*
 * Changes a surface's spherical-harmonic coefficients and the resolution they are evaluated at.
 * Row k of xc, yc and zc holds one (l, m) term, so degree L needs (L + 1)² rows, and the basis,
 * grid, field columns and mesh have to follow when L changes. The setters check their arguments
 * first and return false with nothing altered; a change of degree or gdim replaces the basis,
 * allocates the grid and then calls compute_geometry. scale, center_at_origin, rotate and
 * truncate_degree edit coefficients only.
 */
#include "geometry/sh_surface.h"

#include <cmath>

#include "geometry/numeric_toolbox.h"

namespace {

Eigen::Index coefficient_count(int L)
{
    // The cast comes first, so the product is formed in Eigen::Index rather than int; L = 2 gives
    // 9.
    return static_cast<Eigen::Index>(L + 1) * (L + 1);
}

// Keeps rows 0 .. min(old, new) - 1 of every column; the rest is zero.
void resize_keeping_rows(Eigen::MatrixXd& m, Eigen::Index rows)
{
    const Eigen::Index kept = std::min(rows, m.rows());
    Eigen::MatrixXd resized = Eigen::MatrixXd::Zero(rows, m.cols());
    resized.topRows(kept) = m.topRows(kept);
    m.swap(resized);
}

}  // namespace

bool sh_surface::set_lmax(int L_new)
{
    if (L_new < 1) return false;
    if (L_new == basis->L_max) return true;
    const Eigen::Index n = coefficient_count(L_new);

    // gdim is read from the old basis before the assignment destroys it.
    basis = std::make_unique<sh_basis>(L_new, basis->gdim);

    resize_keeping_rows(xc, n);
    resize_keeping_rows(yc, n);
    resize_keeping_rows(zc, n);
    // The field columns may have been lent by another surface with a different
    // row count, so they are copied by their own rows.
    if (field_coefficients.cols() > 0)
        resize_keeping_rows(field_coefficients, n);
    else
        field_coefficients.resize(0, 0);

    allocate_grid();
    dirty = true;
    compute_geometry();

    const int mesh_id = mesh->mesh_id;
    mesh = std::make_unique<spherical_mesh>(L_new, mesh_id);
    return true;
}

bool sh_surface::set_gdim(int gdim_new)
{
    if (gdim_new < 1) return false;
    if (gdim_new == basis->gdim) return true;
    basis = std::make_unique<sh_basis>(basis->L_max, gdim_new);
    allocate_grid();
    compute_geometry();
    return true;
}

bool sh_surface::set_mesh(int mesh_id)
{
    if (mesh_id < 1 || mesh_id > 6) return false;
    mesh = std::make_unique<spherical_mesh>(basis->L_max, mesh_id);
    return true;
}

bool sh_surface::set_coefficients(Eigen::MatrixXd new_xc, Eigen::MatrixXd new_yc,
                                  Eigen::MatrixXd new_zc)
{
    const Eigen::Index rows = new_xc.rows();
    if (new_xc.cols() != 1 || new_yc.cols() != 1 || new_zc.cols() != 1) return false;
    if (new_yc.rows() != rows || new_zc.rows() != rows) return false;
    const int L_new = static_cast<int>(std::sqrt(static_cast<double>(rows))) - 1;
    // Truncating the root yields a degree for any count, so the square is checked back: 10 rows
    // give L_new = 2, which needs 9, and are refused; 16 give 3 and pass.
    if (L_new < 1 || coefficient_count(L_new) != rows) return false;

    // The field columns and mesh follow the new degree here; the coordinates resized along with
    // them are overwritten by the moves below.
    if (rows != xc.rows()) set_lmax(L_new);
    xc = std::move(new_xc);
    yc = std::move(new_yc);
    zc = std::move(new_zc);
    dirty = true;
    compute_geometry();
    return true;
}

void sh_surface::scale(double s)
{
    const double x0 = xc(0), y0 = yc(0), z0 = zc(0);
    xc *= s;
    yc *= s;
    zc *= s;
    // Row 0 is the constant l = 0 term, the surface's position, so putting it back scales the
    // shape about that point.
    xc(0) = x0;
    yc(0) = y0;
    zc(0) = z0;
}

void sh_surface::center_at_origin()
{
    xc(0) = 0.0;
    yc(0) = 0.0;
    zc(0) = 0.0;
}

void sh_surface::rotate(double a0, double a1, double a2)
{
    Eigen::MatrixXd Ry0, Rz1, Ry2;
    rotation_matrix(a0, 2, Ry0);
    rotation_matrix(a1, 1, Rz1);
    rotation_matrix(a2, 2, Ry2);
    // Each row of C is an (x, y, z) row vector multiplied by R from the right, so Ry0 acts first
    // and Ry2 last.
    const Eigen::MatrixXd R = (Ry0 * Rz1) * Ry2;

    const double x0 = xc(0), y0 = yc(0), z0 = zc(0);
    xc(0) = 0.0;
    yc(0) = 0.0;
    zc(0) = 0.0;
    Eigen::MatrixXd C(xc.rows(), 3);
    C.col(0) = xc;
    C.col(1) = yc;
    C.col(2) = zc;
    const Eigen::MatrixXd rotated = C * R;
    xc = rotated.col(0);
    yc = rotated.col(1);
    zc = rotated.col(2);
    xc(0) = x0;
    yc(0) = y0;
    zc(0) = z0;
}

void sh_surface::truncate_degree(int L_cut)
{
    // Degree 0 would leave a point, on which no geometry is defined.
    if (L_cut < 1 || L_cut >= basis->L_max) return;
    // With L_cut = 2, rows 0 to 8 stay and row 9 onwards becomes zero; the row count and L_max are
    // unchanged.
    const Eigen::Index first = coefficient_count(L_cut);
    for (Eigen::MatrixXd* c : {&xc, &yc, &zc})
        if (c->rows() > first) c->bottomRows(c->rows() - first).setZero();
}

namespace {

// Calls f(k, m) for every coefficient k = l² + l + m present in rows.
template <typename Visit>
void for_each_coefficient(int L, Eigen::Index rows, Visit f)
{
    for (int l = 0; l <= L; ++l)
        for (int m = -l; m <= l; ++m) {
            const Eigen::Index k = static_cast<Eigen::Index>(l) * l + l + m;
            if (k < rows) f(k, m);
        }
}

}  // namespace

void sh_surface::mirror_symmetrize()
{
    std::vector<bool> mask_x, mask_y, mask_z;
    mirror_symmetrize_masks(mask_x, mask_y, mask_z);
}

void sh_surface::mirror_symmetrize_masks(std::vector<bool>& mask_x, std::vector<bool>& mask_y,
                                         std::vector<bool>& mask_z)
{
    // cos(mφ) terms (m >= 0) are even in φ, sin(|m|φ) terms odd: x keeps only
    // the odd part, y and z only the even part.
    const std::size_t n = static_cast<std::size_t>(xc.rows());
    mask_x.assign(n, true);
    mask_y.assign(n, true);
    mask_z.assign(n, true);
    for_each_coefficient(basis->L_max, xc.rows(), [&](Eigen::Index k, int m) {
        if (m >= 0) {
            xc(k) = 0.0;
            mask_x[k] = false;
        } else {
            // The masks are sized by xc, while yc and zc may be shorter, hence the separate bounds
            // checks.
            if (k < yc.rows()) yc(k) = 0.0;
            if (k < zc.rows()) zc(k) = 0.0;
            mask_y[k] = false;
            mask_z[k] = false;
        }
    });
    compute_geometry();
}

int sh_surface::self_intersects()
{
    return mesh->self_intersects();
}
