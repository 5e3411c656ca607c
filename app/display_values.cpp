/*
 * Derives plain numbers for the views from surface coefficients and per-vertex fields, touching no
 * widget. Both range functions start from 0 and widen outwards, so 0 stays inside the range even
 * when the values share one sign.
 */
#include "display_values.h"

#include <cmath>
#include <cstdlib>

#include "geometry/sh_surface.h"

double max_degree_one_coefficient(const sh_surface& s)
{
    double largest = 0.0;
    // Rows 1 to 3 of column 0 hold the l = 1 terms; the row check lets a degree 0 surface yield 0.
    for (const Eigen::MatrixXd* c : {&s.xc, &s.yc, &s.zc})
        for (int k = 1; k <= 3 && k < c->rows(); ++k)
            if (std::fabs((*c)(k, 0)) > largest) largest = std::fabs((*c)(k, 0));
    return largest;
}

void set_all_free(std::vector<bool>& mask, int n) { mask.assign(n, true); }

bool field_colours(const std::vector<double>* const* fields, int box_count, int n_vertices,
                   double range[2], std::vector<double>& rgb)
{
    rgb.assign(3 * static_cast<std::size_t>(n_vertices), 255.0);
    bool any = false;
    double lo = 0.0, hi = 0.0;
    for (int b = 0; b < box_count; ++b) {
        if (!fields[b]) continue;
        any = true;
        for (double v : *fields[b]) {
            if (v > hi) hi = v;
            if (v < lo) lo = v;
        }
    }
    if (!any) return false;
    range[0] = lo;
    range[1] = hi;

    // With every selected value 0 the span is empty: one colour, no 0/0.
    const double s = hi > lo ? 255.0 / (hi - lo) : 0.0;
    const int channels = box_count > 3 ? 3 : box_count;
    const double share = box_count > 3 ? 0.5 : 1.0;
    for (int i = 0; i < n_vertices; ++i) {
        for (int k = 0; k < 3; ++k) {
            double c = 0.0;
            // Box b feeds channel b % 3, so with six boxes channel 0 sums boxes 0 and 3 and share
            // halves the sum. With lo = -1 and hi = 3, s is 63.75 and a value of 1 adds 127.5. A
            // null box adds nothing.
            for (int b = k; b < box_count && k < channels; b += 3) {
                const std::vector<double>* f = fields[b];
                if (!f) continue;
                const double v = i < static_cast<int>(f->size()) ? (*f)[i] : 0.0;
                c += (v - lo) * s;
            }
            rgb[3 * i + k] = c * share;
        }
    }
    return true;
}

double displayed_curvature(double h) { return std::isfinite(h) ? h : 0.0; }

void curvature_range(const std::vector<double>& h, double range[2])
{
    range[0] = 0.0;
    range[1] = 0.0;
    for (double v : h) {
        // A non-finite value becomes 0, which cannot move a range that already holds 0.
        const double x = displayed_curvature(v);
        if (x > range[1]) range[1] = x;
        if (x < range[0]) range[0] = x;
    }
}
