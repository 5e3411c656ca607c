#include "shell/shell_object.h"

#include <cmath>

#include "geometry/spherical_mesh.h"

namespace {

using Eigen::Index;
using Eigen::MatrixXd;

struct fold_slot {
    int index;         // column of the expression surface's fields, -1 = none
    double exponent;
    MatrixXd* grid_field;                      // normalised field on the grid
    const std::vector<double>* vertex_values;  // raw field at the display vertices
};

// An index acts as -1 unless it names an existing field column of the right
// degree.
int checked_index(int index, const sh_surface& expression) {
    const MatrixXd& fc = expression.field_coefficients;
    if (index < 0 || index >= fc.cols()) return -1;
    if (fc.rows() != expression.basis->Y.cols()) return -1;
    return index;
}

bool takes_part(const fold_slot& s) {
    return s.index >= 0 && s.exponent != 0;  // a NaN exponent is not 0
}

void zero_non_finite(MatrixXd& v) {
    for (Index i = 0; i < v.size(); ++i)
        if (!std::isfinite(v(i))) v(i) = 0;
}

// Y·c shifted to start at 0 and scaled to end at 1.  A constant field has
// nothing to scale and stays all zeros.
void normalised_grid_field(const MatrixXd& Y, const MatrixXd& coefficients, int column,
                           MatrixXd& field) {
    field.noalias() = Y * coefficients.col(column);
    double lowest = INFINITY;
    for (Index g = 0; g < field.size(); ++g)
        if (std::isfinite(field(g)) && field(g) < lowest) lowest = field(g);
    if (!std::isfinite(lowest)) {
        field.setZero();
        return;
    }
    field.array() -= lowest;
    zero_non_finite(field);
    const double highest = field.maxCoeff();
    if (highest > 0 && std::isfinite(highest))
        field *= 1 / highest;
    else
        field.setZero();
}

// Scale to unit Euclidean norm; a zero activation stays zero.
void normalise(MatrixXd& a) {
    zero_non_finite(a);
    const double norm = a.norm();
    if (norm > 0 && std::isfinite(norm)) a *= 1 / norm;
}

void grid_activation(bool has_field, const fold_slot slots[3], Index N, MatrixXd& a) {
    if (!has_field) {
        a = MatrixXd::Zero(N, 1);
        return;
    }
    a = MatrixXd::Ones(N, 1);
    for (int k = 0; k < 3; ++k) {
        if (!takes_part(slots[k])) continue;
        const MatrixXd& f = *slots[k].grid_field;
        const double e = slots[k].exponent;
        if (e < 0)
            // Kept as the model has it: the constant exp(e) cancels in the
            // normalisation, so a negative exponent acts as 1 on the grid.
            a.array() *= f.array() * std::exp(e * 1);
        else
            a.array() *= f.array().pow(e);
    }
    normalise(a);
}

void vertex_activation(bool has_field, const fold_slot slots[3], Index n_v, MatrixXd& l) {
    if (!has_field) {
        l = MatrixXd::Zero(n_v, 1);
        return;
    }
    l = MatrixXd::Ones(n_v, 1);
    for (int k = 0; k < 3; ++k) {
        if (!takes_part(slots[k])) continue;
        const std::vector<double>& v = *slots[k].vertex_values;
        if (static_cast<Index>(v.size()) != n_v) continue;
        const double e = slots[k].exponent;
        for (Index j = 0; j < n_v; ++j) l(j) *= std::pow(v[j], e);
    }
    // A negative value to a fractional power has no real value: such a
    // vertex is left out of the fold rather than poisoning the norm.
    normalise(l);
}

double max_or_zero(const MatrixXd& a) { return a.size() > 0 ? a.maxCoeff() : 0.0; }

// Vertex mask, count and fraction of one fold; a NaN threshold selects nothing.
void vertex_mask(const MatrixXd& l, double threshold, MatrixXd& mask, double& count,
                 double& fraction) {
    const Index n_v = l.rows();
    const double thr = threshold * max_or_zero(l);
    mask = MatrixXd::Zero(n_v, 1);
    count = 0;
    for (Index j = 0; j < n_v; ++j) {
        if (l(j) > thr) {
            mask(j) = 1;
            count += 1;
        }
    }
    fraction = n_v > 0 ? count / n_v : 0.0;
}

}  // namespace

void shell_object::update_active_region() {
    const sh_surface& expression = *expression_field_surface;
    const MatrixXd& Y = expression.basis->Y;
    const Index N = Y.rows();

    fold1_sf1_field = MatrixXd::Zero(N, 1);
    fold1_sf2_field = MatrixXd::Zero(N, 1);
    fold1_sf3_field = MatrixXd::Zero(N, 1);
    fold2_sf1_field = MatrixXd::Zero(N, 1);
    fold2_sf2_field = MatrixXd::Zero(N, 1);
    fold2_sf3_field = MatrixXd::Zero(N, 1);

    const fold_slot fold1[3] = {
        {checked_index(fold1_sf1_index, expression), fold1_sf1_exponent, &fold1_sf1_field,
         &fold1_sf1_at_vertices},
        {checked_index(fold1_sf2_index, expression), fold1_sf2_exponent, &fold1_sf2_field,
         &fold1_sf2_at_vertices},
        {checked_index(fold1_sf3_index, expression), fold1_sf3_exponent, &fold1_sf3_field,
         &fold1_sf3_at_vertices}};
    const fold_slot fold2[3] = {
        {checked_index(fold2_sf1_index, expression), fold2_sf1_exponent, &fold2_sf1_field,
         &fold2_sf1_at_vertices},
        {checked_index(fold2_sf2_index, expression), fold2_sf2_exponent, &fold2_sf2_field,
         &fold2_sf2_at_vertices},
        {checked_index(fold2_sf3_index, expression), fold2_sf3_exponent, &fold2_sf3_field,
         &fold2_sf3_at_vertices}};
    const bool fold1_has_field = fold1[0].index >= 0 || fold1[1].index >= 0 || fold1[2].index >= 0;
    const bool fold2_has_field = fold2[0].index >= 0 || fold2[1].index >= 0 || fold2[2].index >= 0;

    // Base preferred curvature and tissue moduli, whether or not a fold exists,
    // so that the energy never reads an empty or stale field.
    const MatrixXd& H_undeformed = undeformed_surface->H;
    if (use_undeformed_c0 == 0 || H_undeformed.rows() != N)
        preferred_mean_curvature = MatrixXd::Zero(N, 1);
    else
        preferred_mean_curvature = H_undeformed;
    fold1_mask = MatrixXd::Zero(N, 1);
    fold2_mask = MatrixXd::Zero(N, 1);
    shear_modulus_field = MatrixXd::Constant(N, 1, shear_modulus);
    bulk_modulus_field = MatrixXd::Constant(N, 1, bulk_modulus);
    bending_modulus_field = MatrixXd::Constant(N, 1, bending_modulus);

    const Index n_v1 = static_cast<Index>(fold1_sf1_at_vertices.size());
    const Index n_v2 = static_cast<Index>(fold2_sf1_at_vertices.size());

    if (!fold1_has_field && !fold2_has_field) {
        fold1_area_fraction = 0;
        fold2_area_fraction = 0;
        fold1_vertex_mask = MatrixXd::Zero(n_v1, 1);
        fold2_vertex_mask = MatrixXd::Zero(n_v2, 1);
        fold1_vertex_count = 0;
        fold2_vertex_count = 0;
        fold1_total_count = static_cast<double>(n_v1);
        fold1_area_fraction_vis = 0;
        fold2_area_fraction_vis = 0;
        return;
    }

    const fold_slot* all_slots[6] = {&fold1[0], &fold1[1], &fold1[2],
                                     &fold2[0], &fold2[1], &fold2[2]};
    for (const fold_slot* s : all_slots) {
        if (s->index < 0) continue;
        normalised_grid_field(Y, expression.field_coefficients, s->index, *s->grid_field);
    }

    MatrixXd a, c;
    grid_activation(fold1_has_field, fold1, N, a);
    grid_activation(fold2_has_field, fold2, N, c);

    // A NaN threshold makes every comparison false: nothing is inside.
    const double thr1 = fold1_threshold * max_or_zero(a);
    const double thr2 = fold2_threshold * max_or_zero(c);
    const double C1 = fold1_target_curvature;
    const double C2 = fold2_target_curvature;

    for (Index g = 0; g < N; ++g) {
        const bool in1 = a(g) > thr1;
        const bool in2 = c(g) > thr2;
        fold1_mask(g) = in1 ? 1 : 0;
        fold2_mask(g) = in2 ? 1 : 0;
        if (in1 && in2) {
            // Kept as the model has it: with C1 <= C2 the base value stays.
            if (C1 > C2) preferred_mean_curvature(g) += C1 * a(g) + C2 * c(g);
            shear_modulus_field(g) = (fold1_shear_modulus + fold2_shear_modulus) / 2;
            bulk_modulus_field(g) = (fold1_bulk_modulus + fold2_bulk_modulus) / 2;
            bending_modulus_field(g) = (fold1_bending_modulus + fold2_bending_modulus) / 2;
        } else if (in1) {
            preferred_mean_curvature(g) += C1 * a(g);
            shear_modulus_field(g) = fold1_shear_modulus;
            bulk_modulus_field(g) = fold1_bulk_modulus;
            bending_modulus_field(g) = fold1_bending_modulus;
        } else if (in2) {
            preferred_mean_curvature(g) += C2 * c(g);
            shear_modulus_field(g) = fold2_shear_modulus;
            bulk_modulus_field(g) = fold2_bulk_modulus;
            bending_modulus_field(g) = fold2_bending_modulus;
        }
    }

    // Fractions of the area summed here, never of a stored area that may be stale.
    const sh_surface& working = *midplane_surface;
    const MatrixXd& w = working.basis->weights;
    const MatrixXd& W = working.area_element;
    fold1_area_fraction = 0;
    fold2_area_fraction = 0;
    if (w.rows() == N && W.rows() == N) {
        double area = 0, area1 = 0, area2 = 0;
        for (Index g = 0; g < N; ++g) {
            const double dA = w(g) * W(g);
            area += dA;
            area1 += dA * fold1_mask(g);
            area2 += dA * fold2_mask(g);
        }
        if (area > 0) {
            fold1_area_fraction = area1 / area;
            fold2_area_fraction = area2 / area;
        }
    }

    MatrixXd l1, l2;
    vertex_activation(fold1_has_field, fold1, n_v1, l1);
    vertex_mask(l1, fold1_threshold, fold1_vertex_mask, fold1_vertex_count,
                fold1_area_fraction_vis);
    fold1_total_count = static_cast<double>(n_v1);
    vertex_activation(fold2_has_field, fold2, n_v2, l2);
    vertex_mask(l2, fold2_threshold, fold2_vertex_mask, fold2_vertex_count,
                fold2_area_fraction_vis);
}
