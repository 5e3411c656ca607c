#ifndef KORVEL_APP_DISPLAY_VALUES_H
#define KORVEL_APP_DISPLAY_VALUES_H

// What the window shows that needs no widget: the axes' reference length,
// the symmetry masks' reset, and the colour values of the views.

#include <vector>

class sh_surface;

// Largest |c| among the l = 1 coefficients of x, y and z (0 for none).
double max_degree_one_coefficient(const sh_surface& s);

// n flags, all true: every coefficient free to change in a fit.
void set_all_free(std::vector<bool>& mask, int n);

// RGB colours (three doubles per vertex, 0..255, into rgb) of n_vertices
// vertices from box_count scalar-field boxes; fields[b] is the box's
// per-vertex values, or null when the box selects nothing.  With six boxes
// (Fold 1 sf1..sf3, then Fold 2 sf1..sf3) each channel averages its Fold 1
// and Fold 2 box; with three each box is its channel.  The range [lo, hi]
// holds 0 and every selected value and is shared by all boxes.  An all-zero
// selection paints every vertex one colour; values missing at the end of a
// short vector count as 0.  False, with the range untouched and every vertex
// white, when no box selects a field.
bool field_colours(const std::vector<double>* const* fields, int box_count, int n_vertices,
                   double range[2], std::vector<double>& rgb);

// [min(0, min h), max(0, max h)] over the finite values of h.
void curvature_range(const std::vector<double>& h, double range[2]);

// h as the views colour it: a value the mesh could not compute shows as 0.
double displayed_curvature(double h);

#endif
