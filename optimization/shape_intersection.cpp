#include "optimization/shape_intersection.h"

#include <vtkIntersectionPolyDataFilter.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/numeric_toolbox.h"
#include "geometry/spherical_mesh.h"
#include "shell/shell_object.h"

namespace {

// For some pairs VTK 9.1's test stores a double about 190 bytes above its
// own frame, into its caller's.  This frame of its own, padded beyond that
// reach, takes the store: nothing in it is read after the call, and the
// saved registers sit above the pad.  The corners are copied too, because
// VTK takes them as non-const.
__attribute__((noinline)) int guarded_vtk_call(const double* corners) {
    double pad[96];
    __asm__ __volatile__("" : : "r"(pad) : "memory");  // keeps the pad in the frame
    double c[18];
    std::memcpy(c, corners, sizeof c);
    int coplanar = 0;
    double pt1[3], pt2[3], surface_id[2];
    // Tolerance 0: the early same-side exits then compare the products of
    // plane distances with 0, as VTK 5 did; any positive tolerance turns
    // triangles just above another's plane into hits.
    const int hit = vtkIntersectionPolyDataFilter::TriangleTriangleIntersection(
        c, c + 3, c + 6, c + 9, c + 12, c + 15, coplanar, pt1, pt2, surface_id, 0.0);
    return hit;
}

using point_set = std::vector<mesh_point>;

bool corners_in(const spherical_mesh& mesh, int face, std::size_t n_points) {
    const int a = mesh.face_a[face] - 1, b = mesh.face_b[face] - 1, c = mesh.face_c[face] - 1;
    const int n = static_cast<int>(n_points);
    return a >= 0 && b >= 0 && c >= 0 && a < n && b < n && c < n;
}

void copy_triangle(const spherical_mesh& mesh, const point_set& points, int face, double* out) {
    std::memcpy(out, points[mesh.face_a[face] - 1].data(), 3 * sizeof(double));
    std::memcpy(out + 3, points[mesh.face_b[face] - 1].data(), 3 * sizeof(double));
    std::memcpy(out + 6, points[mesh.face_c[face] - 1].data(), 3 * sizeof(double));
}

// Every ordered (outer, constraint) pair.
int constraint_test_all_pairs(const spherical_mesh& mesh, const point_set& outer,
                              const point_set& constraint) {
    double corners[18];
    for (int i = 0; i < mesh.n_faces; ++i) {
        if (!corners_in(mesh, i, outer.size())) continue;
        copy_triangle(mesh, outer, i, corners);
        for (int j = 0; j < mesh.n_faces; ++j) {
            if (!corners_in(mesh, j, constraint.size())) continue;
            copy_triangle(mesh, constraint, j, corners + 9);
            if (guarded_vtk_call(corners) != 0) return 1;
        }
    }
    return 0;
}

bool share_corner(const spherical_mesh& mesh, int k, int l) {
    return count_shared_vertices(mesh.face_a[k] - 1, mesh.face_b[k] - 1, mesh.face_c[k] - 1,
                                 mesh.face_a[l] - 1, mesh.face_b[l] - 1, mesh.face_c[l] - 1) != 0;
}

// Unordered pairs k < l that share no corner, triangle k first.
int self_test_pair(const spherical_mesh& mesh, const point_set& points, int k, int l) {
    if (share_corner(mesh, k, l)) return 0;
    double corners[18];
    copy_triangle(mesh, points, k, corners);
    copy_triangle(mesh, points, l, corners + 9);
    return guarded_vtk_call(corners) != 0;
}

int self_test_all_pairs(const spherical_mesh& mesh, const point_set& points) {
    double corners[18];
    for (int k = 0; k < mesh.n_faces; ++k) {
        if (!corners_in(mesh, k, points.size())) continue;
        copy_triangle(mesh, points, k, corners);
        for (int l = k + 1; l < mesh.n_faces; ++l) {
            if (!corners_in(mesh, l, points.size()) || share_corner(mesh, k, l)) continue;
            copy_triangle(mesh, points, l, corners + 9);
            if (guarded_vtk_call(corners) != 0) return 1;
        }
    }
    return 0;
}

// Boxes that lie apart by more than this share of the largest coordinate are
// taken as apart: the pair test rounds at about 1e-16 of the coordinates,
// and at most a few 1e-7 for planes within its own coplanarity cut of
// parallel, so no pair it would call a hit is left out.
constexpr double box_margin_share = 1e-5;

void build_boxes(const spherical_mesh& mesh, const point_set& points, face_boxes& f) {
    const int n = std::max(mesh.n_faces, 0);
    f.boxes.resize(n);
    f.widest_x = 0.0;
    f.magnitude = 0.0;
    f.finite = true;
    for (int t = 0; t < n; ++t) {
        face_box& b = f.boxes[t];
        b.usable = corners_in(mesh, t, points.size());
        if (!b.usable) continue;
        const mesh_point& A = points[mesh.face_a[t] - 1];
        const mesh_point& B = points[mesh.face_b[t] - 1];
        const mesh_point& C = points[mesh.face_c[t] - 1];
        for (int c = 0; c < 3; ++c) {
            b.lo[c] = std::min({A[c], B[c], C[c]});
            b.hi[c] = std::max({A[c], B[c], C[c]});
            const double m = std::max(std::fabs(b.lo[c]), std::fabs(b.hi[c]));
            if (!std::isfinite(m)) f.finite = false;
            f.magnitude = std::max(f.magnitude, m);
        }
        f.widest_x = std::max(f.widest_x, b.hi[0] - b.lo[0]);
    }
    // The order of the last call is kept: shapes move little between calls,
    // so an insertion sort finishes in about one pass.
    if (f.by_lower_x.size() != static_cast<std::size_t>(n)) {
        f.by_lower_x.resize(n);
        for (int t = 0; t < n; ++t) f.by_lower_x[t] = t;
    }
    auto lower = [&f](int t) { return f.boxes[t].usable ? f.boxes[t].lo[0] : 0.0; };
    for (int i = 1; i < n; ++i) {
        const int t = f.by_lower_x[i];
        const double key = lower(t);
        int j = i - 1;
        while (j >= 0 && lower(f.by_lower_x[j]) > key) {
            f.by_lower_x[j + 1] = f.by_lower_x[j];
            --j;
        }
        f.by_lower_x[j + 1] = t;
    }
    f.lower_x.resize(n);
    for (int i = 0; i < n; ++i) f.lower_x[i] = lower(f.by_lower_x[i]);
}

bool boxes_meet(const face_box& a, const face_box& b, double margin) {
    for (int c = 1; c < 3; ++c)
        if (a.lo[c] > b.hi[c] + margin || b.lo[c] > a.hi[c] + margin) return false;
    return a.lo[0] <= b.hi[0] + margin && b.lo[0] <= a.hi[0] + margin;
}

bool same_constraint(const spherical_mesh& mesh, const point_set& constraint,
                     const intersection_workspace& w) {
    if (!w.constraint_valid || w.constraint_points.size() != constraint.size() ||
        w.constraint_faces.size() != 3 * static_cast<std::size_t>(std::max(mesh.n_faces, 0)))
        return false;
    for (int t = 0; t < mesh.n_faces; ++t)
        if (w.constraint_faces[3 * t] != mesh.face_a[t] ||
            w.constraint_faces[3 * t + 1] != mesh.face_b[t] ||
            w.constraint_faces[3 * t + 2] != mesh.face_c[t])
            return false;
    return constraint.empty() || std::memcmp(constraint.data(), w.constraint_points.data(),
                                             constraint.size() * sizeof(mesh_point)) == 0;
}

void keep_constraint(const spherical_mesh& mesh, const point_set& constraint,
                     intersection_workspace& w) {
    if (same_constraint(mesh, constraint, w)) return;
    build_boxes(mesh, constraint, w.constraint);
    w.constraint_points.assign(constraint.begin(), constraint.end());
    w.constraint_faces.resize(3 * static_cast<std::size_t>(std::max(mesh.n_faces, 0)));
    for (int t = 0; t < mesh.n_faces; ++t) {
        w.constraint_faces[3 * t] = mesh.face_a[t];
        w.constraint_faces[3 * t + 1] = mesh.face_b[t];
        w.constraint_faces[3 * t + 2] = mesh.face_c[t];
    }
    w.constraint_valid = true;
}

int constraint_test(const spherical_mesh& mesh, const point_set& outer,
                    const point_set& constraint, intersection_workspace& w) {
    keep_constraint(mesh, constraint, w);
    face_boxes& o = w.moving;
    build_boxes(mesh, outer, o);
    const face_boxes& k = w.constraint;
    if (!o.finite || !k.finite) return constraint_test_all_pairs(mesh, outer, constraint);
    const double margin = box_margin_share * std::max(o.magnitude, k.magnitude);
    double corners[18];
    const auto first = k.lower_x.begin();
    for (int i = 0; i < mesh.n_faces; ++i) {
        const face_box& a = o.boxes[i];
        if (!a.usable) continue;
        copy_triangle(mesh, outer, i, corners);
        // Constraint faces whose lower x can lie within reach of this face.
        auto it = std::lower_bound(first, k.lower_x.end(), a.lo[0] - margin - k.widest_x);
        for (; it != k.lower_x.end() && *it <= a.hi[0] + margin; ++it) {
            const int j = k.by_lower_x[it - first];
            const face_box& b = k.boxes[j];
            if (!b.usable || !boxes_meet(a, b, margin)) continue;
            copy_triangle(mesh, constraint, j, corners + 9);
            if (guarded_vtk_call(corners) != 0) return 1;
        }
    }
    return 0;
}

int self_test(const spherical_mesh& mesh, const point_set& points, face_boxes& f) {
    build_boxes(mesh, points, f);
    if (!f.finite) return self_test_all_pairs(mesh, points);
    const double margin = box_margin_share * f.magnitude;
    const int n = static_cast<int>(f.boxes.size());
    for (int p = 0; p < n; ++p) {
        const int k = f.by_lower_x[p];
        const face_box& a = f.boxes[k];
        if (!a.usable) continue;
        for (int q = p + 1; q < n && f.lower_x[q] <= a.hi[0] + margin; ++q) {
            const int l = f.by_lower_x[q];
            const face_box& b = f.boxes[l];
            if (!b.usable || !boxes_meet(a, b, margin)) continue;
            if (self_test_pair(mesh, points, std::min(k, l), std::max(k, l))) return 1;
        }
    }
    return 0;
}

}  // namespace

int vtk_triangles_intersect(const double* p1, const double* q1, const double* r1, const double* p2,
                            const double* q2, const double* r2) {
    double corners[18];
    const double* from[6] = {p1, q1, r1, p2, q2, r2};
    for (int v = 0; v < 6; ++v) std::memcpy(corners + 3 * v, from[v], 3 * sizeof(double));
    return guarded_vtk_call(corners) != 0 ? 1 : 0;
}

int shape_intersects(const shell_object& shell, const intersection_tests& tests,
                     intersection_workspace& work) {
    if (!tests.constraint && !tests.inner && !tests.outer) return 0;
    const spherical_mesh& mesh = *shell.midplane_surface->mesh;
    if (tests.constraint && constraint_test(mesh, shell.outer_surface_points,
                                            shell.constraint_surface_points, work))
        return 1;
    if (tests.inner && self_test(mesh, shell.inner_surface_points, work.moving)) return 1;
    if (tests.outer && self_test(mesh, shell.outer_surface_points, work.moving)) return 1;
    return 0;
}

int shape_intersects(const shell_object& shell, const intersection_tests& tests) {
    intersection_workspace work;
    return shape_intersects(shell, tests, work);
}

int shape_intersects_all_pairs(const shell_object& shell, const intersection_tests& tests) {
    if (!tests.constraint && !tests.inner && !tests.outer) return 0;
    const spherical_mesh& mesh = *shell.midplane_surface->mesh;
    if (tests.constraint && constraint_test_all_pairs(mesh, shell.outer_surface_points,
                                                      shell.constraint_surface_points))
        return 1;
    if (tests.inner && self_test_all_pairs(mesh, shell.inner_surface_points)) return 1;
    if (tests.outer && self_test_all_pairs(mesh, shell.outer_surface_points)) return 1;
    return 0;
}
