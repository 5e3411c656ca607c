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

// A face's plane is used only when the face is no thinner than this share of
// its longest edge squared (|cross| / edge²) and its longest edge no shorter
// than plane_edge_share of the largest coordinate.  Its direction is then
// known to about 1e-8 of the coordinates, far inside the margin, so a face
// whose corners all lie beyond the margin on one side of another's plane
// also lies strictly on one side in the pair test's own arithmetic, which
// then rejects the pair at its first step.
constexpr double plane_thinness_share = 1e-3;
constexpr double plane_edge_share = 1e-4;

void set_plane(face_box& b, const mesh_point& A, const mesh_point& B, const mesh_point& C) {
    const double e1[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    const double e2[3] = {C[0] - A[0], C[1] - A[1], C[2] - A[2]};
    const double e3[3] = {C[0] - B[0], C[1] - B[1], C[2] - B[2]};
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                         e1[0] * e2[1] - e1[1] * e2[0]};
    auto sq = [](const double* v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; };
    const double edge2 = std::max({sq(e1), sq(e2), sq(e3)});
    const double len = std::sqrt(sq(n));
    b.longest_edge = std::sqrt(edge2);
    b.has_plane = len > 0.0 && len >= plane_thinness_share * edge2;
    if (!b.has_plane) return;
    for (int c = 0; c < 3; ++c) b.normal[c] = n[c] / len;
    b.offset = -(b.normal[0] * A[0] + b.normal[1] * A[1] + b.normal[2] * A[2]);
}

// The three corners (nine doubles) all beyond the margin on one side of the
// face's plane.
bool beyond_plane(const face_box& f, const double* corners, double margin) {
    // margin / box_margin_share is the largest coordinate of both sets.
    if (!f.has_plane || margin < 1e-100 ||
        f.longest_edge * box_margin_share < plane_edge_share * margin)
        return false;
    int above = 0, below = 0;
    for (int k = 0; k < 3; ++k) {
        const double* q = corners + 3 * k;
        const double d = f.normal[0] * q[0] + f.normal[1] * q[1] + f.normal[2] * q[2] + f.offset;
        above += d > margin;
        below += d < -margin;
    }
    return above == 3 || below == 3;
}

// A pair whose boxes meet goes to the pair test unless one face lies
// beyond the other's plane.
bool worth_testing(const face_box& a, const double* a_corners, const face_box& b,
                   const double* b_corners, double margin) {
    return !beyond_plane(b, a_corners, margin) && !beyond_plane(a, b_corners, margin);
}

// Cell index along one axis; clamped, so that every coordinate has a cell and
// the index never decreases with the coordinate.
inline int cell_of(const face_boxes& f, int axis, double x) {
    const double u = (x - f.grid_origin[axis]) / f.cell_size[axis];
    if (!(u > 0.0)) return 0;
    return std::min(static_cast<int>(u), f.cells[axis] - 1);
}

// Calls visit(t) once for every usable face t whose cells meet those of
// the box lo .. hi.
template <class Visit>
void for_faces_near(face_boxes& f, const std::array<double, 3>& lo,
                    const std::array<double, 3>& hi, Visit visit) {
    if (++f.visit_round == 0) {  // wrapped: no mark may look recent
        std::fill(f.visit_mark.begin(), f.visit_mark.end(), 0);
        f.visit_round = 1;
    }
    int from[3], to[3];
    for (int c = 0; c < 3; ++c) {
        from[c] = cell_of(f, c, lo[c]);
        to[c] = cell_of(f, c, hi[c]);
    }
    for (int k = from[2]; k <= to[2]; ++k)
        for (int j = from[1]; j <= to[1]; ++j)
            for (int i = from[0]; i <= to[0]; ++i) {
                const int cell = i + f.cells[0] * (j + f.cells[1] * k);
                for (int e = f.cell_start[cell]; e < f.cell_start[cell + 1]; ++e) {
                    const int t = f.cell_faces[e];
                    if (f.visit_mark[t] == f.visit_round) continue;
                    f.visit_mark[t] = f.visit_round;
                    visit(t);
                }
            }
}

constexpr int max_cells_per_axis = 32;
constexpr int cell_entries_per_face = 16;

// About one face box per cell along each axis, at most max_cells_per_axis;
// coarser where the faces would take more than cell_entries_per_face cells
// each on average, so that the lists keep the room the first call gave them.
void build_grid(face_boxes& f) {
    const int n = static_cast<int>(f.boxes.size());
    std::array<double, 3> lo{0, 0, 0}, hi{0, 0, 0};
    double extent_sum = 0.0;
    int used = 0;
    for (const face_box& b : f.boxes) {
        if (!b.usable) continue;
        for (int c = 0; c < 3; ++c) {
            lo[c] = used ? std::min(lo[c], b.lo[c]) : b.lo[c];
            hi[c] = used ? std::max(hi[c], b.hi[c]) : b.hi[c];
        }
        extent_sum += std::max({b.hi[0] - b.lo[0], b.hi[1] - b.lo[1], b.hi[2] - b.lo[2]});
        ++used;
    }
    const double typical = used ? extent_sum / used : 0.0;
    for (int c = 0; c < 3; ++c)
        f.cells[c] = typical > 0.0 ? std::clamp(static_cast<int>((hi[c] - lo[c]) / typical), 1,
                                                max_cells_per_axis)
                                   : 1;
    const std::size_t room = static_cast<std::size_t>(cell_entries_per_face) * n;
    f.cell_start.reserve(max_cells_per_axis * max_cells_per_axis * max_cells_per_axis + 1);
    f.cell_faces.reserve(room);

    auto each_cell = [&f](const face_box& b, auto act) {
        int from[3], to[3];
        for (int c = 0; c < 3; ++c) {
            from[c] = cell_of(f, c, b.lo[c]);
            to[c] = cell_of(f, c, b.hi[c]);
        }
        for (int k = from[2]; k <= to[2]; ++k)
            for (int j = from[1]; j <= to[1]; ++j)
                for (int i = from[0]; i <= to[0]; ++i) act(i + f.cells[0] * (j + f.cells[1] * k));
    };
    int n_cells = 0;
    for (;;) {
        for (int c = 0; c < 3; ++c) {
            const double span = hi[c] - lo[c];
            f.grid_origin[c] = lo[c];
            f.cell_size[c] = span > 0.0 ? span / f.cells[c] : 1.0;
        }
        n_cells = f.cells[0] * f.cells[1] * f.cells[2];
        // Two passes: count the faces of each cell, then place them.
        f.cell_start.assign(n_cells + 1, 0);
        for (const face_box& b : f.boxes)
            if (b.usable) each_cell(b, [&f](int cell) { ++f.cell_start[cell + 1]; });
        for (int c = 0; c < n_cells; ++c) f.cell_start[c + 1] += f.cell_start[c];
        if (static_cast<std::size_t>(f.cell_start[n_cells]) <= room || n_cells == 1) break;
        for (int c = 0; c < 3; ++c) f.cells[c] = std::max(1, f.cells[c] / 2);
    }
    f.cell_faces.resize(f.cell_start[n_cells]);
    // cell_start[c] runs up to its final value while it serves as a cursor,
    // then the cursors are moved back by one cell.
    for (int t = 0; t < n; ++t)
        if (f.boxes[t].usable)
            each_cell(f.boxes[t], [&f, t](int cell) { f.cell_faces[f.cell_start[cell]++] = t; });
    for (int c = n_cells; c > 0; --c) f.cell_start[c] = f.cell_start[c - 1];
    f.cell_start[0] = 0;
    f.visit_mark.resize(n);
    std::fill(f.visit_mark.begin(), f.visit_mark.end(), 0);
    f.visit_round = 0;
}

void build_boxes(const spherical_mesh& mesh, const point_set& points, face_boxes& f) {
    const int n = std::max(mesh.n_faces, 0);
    f.boxes.resize(n);
    f.magnitude = 0.0;
    f.finite = true;
    for (int t = 0; t < n; ++t) {
        face_box& b = f.boxes[t];
        b.usable = corners_in(mesh, t, points.size());
        b.has_plane = false;
        b.corner = {mesh.face_a[t] - 1, mesh.face_b[t] - 1, mesh.face_c[t] - 1};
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
    }
    if (!f.finite) return;  // the caller tries every pair instead
    for (int t = 0; t < n; ++t)
        if (f.boxes[t].usable)
            set_plane(f.boxes[t], points[mesh.face_a[t] - 1], points[mesh.face_b[t] - 1],
                      points[mesh.face_c[t] - 1]);
    build_grid(f);
}

// count_shared_vertices of the two faces is not 0.
inline bool boxes_share_corner(const face_box& a, const face_box& b) {
    for (int v : a.corner)
        if (v == b.corner[0] || v == b.corner[1] || v == b.corner[2]) return true;
    return false;
}

void widened(const face_box& a, double margin, std::array<double, 3>& lo,
             std::array<double, 3>& hi) {
    for (int c = 0; c < 3; ++c) {
        lo[c] = a.lo[c] - margin;
        hi[c] = a.hi[c] + margin;
    }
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
    const face_boxes& o = w.outer;
    face_boxes& k = w.constraint;
    if (!o.finite || !k.finite) return constraint_test_all_pairs(mesh, outer, constraint);
    const double margin = box_margin_share * std::max(o.magnitude, k.magnitude);
    double corners[18];
    for (int i = 0; i < mesh.n_faces; ++i) {
        const face_box& a = o.boxes[i];
        if (!a.usable) continue;
        copy_triangle(mesh, outer, i, corners);
        std::array<double, 3> lo, hi;
        widened(a, margin, lo, hi);
        bool hit = false;
        for_faces_near(k, lo, hi, [&](int j) {
            if (hit) return;
            const face_box& b = k.boxes[j];
            if (!boxes_meet(a, b, margin)) return;
            copy_triangle(mesh, constraint, j, corners + 9);
            if (!worth_testing(a, corners, b, corners + 9, margin)) return;
            hit = guarded_vtk_call(corners) != 0;
        });
        if (hit) return 1;
    }
    return 0;
}

int self_test(const spherical_mesh& mesh, const point_set& points, face_boxes& f) {
    if (!f.finite) return self_test_all_pairs(mesh, points);
    const double margin = box_margin_share * f.magnitude;
    double corners[18];
    for (int k = 0; k < mesh.n_faces; ++k) {
        const face_box& a = f.boxes[k];
        if (!a.usable) continue;
        std::array<double, 3> lo, hi;
        widened(a, margin, lo, hi);
        bool hit = false;
        copy_triangle(mesh, points, k, corners);
        for_faces_near(f, lo, hi, [&](int l) {
            if (hit || l <= k) return;
            const face_box& b = f.boxes[l];
            if (!boxes_meet(a, b, margin) || boxes_share_corner(a, b)) return;
            copy_triangle(mesh, points, l, corners + 9);
            if (!worth_testing(a, corners, b, corners + 9, margin)) return;
            hit = guarded_vtk_call(corners) != 0;
        });
        if (hit) return 1;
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
    // The answer is whether any of the three meets, so the inner set's test
    // (its own boxes) can run on the program's second thread beside the two
    // on the outer set; each side touches only its own boxes.
    if (tests.inner && (tests.constraint || tests.outer) && Eigen::nbThreads() >= 2) {
        int hit[2] = {0, 0};
#pragma omp parallel for num_threads(2) schedule(static, 1)
        for (int side = 0; side < 2; ++side) {
            if (side == 1) {
                build_boxes(mesh, shell.inner_surface_points, work.inner);
                hit[1] = self_test(mesh, shell.inner_surface_points, work.inner);
                continue;
            }
            build_boxes(mesh, shell.outer_surface_points, work.outer);
            hit[0] = (tests.constraint && constraint_test(mesh, shell.outer_surface_points,
                                                          shell.constraint_surface_points, work)) ||
                     (tests.outer && self_test(mesh, shell.outer_surface_points, work.outer));
        }
        return hit[0] || hit[1] ? 1 : 0;
    }
    // The outer set's boxes serve the first and the last test.
    if (tests.constraint || tests.outer) build_boxes(mesh, shell.outer_surface_points, work.outer);
    if (tests.constraint && constraint_test(mesh, shell.outer_surface_points,
                                            shell.constraint_surface_points, work))
        return 1;
    if (tests.inner) {
        build_boxes(mesh, shell.inner_surface_points, work.inner);
        if (self_test(mesh, shell.inner_surface_points, work.inner)) return 1;
    }
    if (tests.outer && self_test(mesh, shell.outer_surface_points, work.outer)) return 1;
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
