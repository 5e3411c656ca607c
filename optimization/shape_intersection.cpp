#include "optimization/shape_intersection.h"

#include <vtkIntersectionPolyDataFilter.h>

#include <immintrin.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/cpu_features.h"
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

// Usable faces in ascending order of lo x.  The previous order is sorted
// by insertion while that stays cheap, as it does for the small moves of a
// run; past a budget of moves the rest is sorted afresh.
void sort_sweep(face_boxes& f) {
    const int n = static_cast<int>(f.boxes.size());
    int used = 0;
    for (const face_box& b : f.boxes) used += b.usable;
    bool same_faces = static_cast<int>(f.order.size()) == used;
    for (std::size_t p = 0; same_faces && p < f.order.size(); ++p)
        same_faces = f.order[p] >= 0 && f.order[p] < n && f.boxes[f.order[p]].usable;
    if (!same_faces) {
        f.order.reserve(n);
        f.order.clear();
        for (int t = 0; t < n; ++t)
            if (f.boxes[t].usable) f.order.push_back(t);
    }
    auto key = [&f](int t) { return f.boxes[t].lo[0]; };
    long budget = 16L * used + 64;
    int p = 1;
    for (; p < used && budget > 0; ++p) {
        const int t = f.order[p];
        const double k = key(t);
        int q = p;
        for (; q > 0 && key(f.order[q - 1]) > k; --q) f.order[q] = f.order[q - 1];
        f.order[q] = t;
        budget -= p - q;
    }
    if (p < used)
        std::sort(f.order.begin(), f.order.end(), [&key](int s, int t) { return key(s) < key(t); });

    const std::size_t length = used + face_boxes::sweep_padding;
    for (int c = 0; c < 3; ++c) {
        f.sweep_lo[c].resize(length);
        f.sweep_hi[c].resize(length);
    }
    f.widest_x = 0.0;
    for (int q = 0; q < used; ++q) {
        const face_box& b = f.boxes[f.order[q]];
        for (int c = 0; c < 3; ++c) {
            f.sweep_lo[c][q] = b.lo[c];
            f.sweep_hi[c][q] = b.hi[c];
        }
        f.widest_x = std::max(f.widest_x, b.hi[0] - b.lo[0]);
    }
    for (std::size_t q = used; q < length; ++q)
        for (int c = 0; c < 3; ++c) {
            f.sweep_lo[c][q] = c == 0 ? HUGE_VAL : 0.0;
            f.sweep_hi[c][q] = 0.0;
        }
    f.candidates.resize(used);
}

// The sweep positions q from begin on whose boxes meet the query box lo .. hi
// within the margin (the tests of every pair, in the same arithmetic), in
// ascending order; the scan ends at the first box starting above hi x plus
// the margin.  Returns their number, written to out.
int scan_candidates(const face_boxes& f, int begin, const std::array<double, 3>& lo,
                    const std::array<double, 3>& hi, double margin, int* out) {
    const double x_end = hi[0] + margin, y_end = hi[1] + margin, z_end = hi[2] + margin;
    const double *lx = f.sweep_lo[0].data(), *hx = f.sweep_hi[0].data();
    const double *ly = f.sweep_lo[1].data(), *hy = f.sweep_hi[1].data();
    const double *lz = f.sweep_lo[2].data(), *hz = f.sweep_hi[2].data();
    int count = 0;
    for (int q = begin; lx[q] <= x_end; ++q)
        if (lo[0] <= hx[q] + margin && lo[1] <= hy[q] + margin && ly[q] <= y_end &&
            lo[2] <= hz[q] + margin && lz[q] <= z_end)
            out[count++] = q;
    return count;
}

__attribute__((target("avx2"))) int scan_candidates_avx2(const face_boxes& f, int begin,
                                                         const std::array<double, 3>& lo,
                                                         const std::array<double, 3>& hi,
                                                         double margin, int* out) {
    const __m256d m = _mm256_set1_pd(margin);
    const __m256d x_end = _mm256_set1_pd(hi[0] + margin), y_end = _mm256_set1_pd(hi[1] + margin),
                  z_end = _mm256_set1_pd(hi[2] + margin);
    const __m256d x_lo = _mm256_set1_pd(lo[0]), y_lo = _mm256_set1_pd(lo[1]),
                  z_lo = _mm256_set1_pd(lo[2]);
    const double *lx = f.sweep_lo[0].data(), *hx = f.sweep_hi[0].data();
    const double *ly = f.sweep_lo[1].data(), *hy = f.sweep_hi[1].data();
    const double *lz = f.sweep_lo[2].data(), *hz = f.sweep_hi[2].data();
    int count = 0;
    for (int q = begin;; q += 4) {
        const __m256d in = _mm256_cmp_pd(_mm256_loadu_pd(lx + q), x_end, _CMP_LE_OQ);
        __m256d meet = _mm256_and_pd(
            in, _mm256_cmp_pd(x_lo, _mm256_add_pd(_mm256_loadu_pd(hx + q), m), _CMP_LE_OQ));
        meet = _mm256_and_pd(
            meet, _mm256_cmp_pd(y_lo, _mm256_add_pd(_mm256_loadu_pd(hy + q), m), _CMP_LE_OQ));
        meet = _mm256_and_pd(meet, _mm256_cmp_pd(_mm256_loadu_pd(ly + q), y_end, _CMP_LE_OQ));
        meet = _mm256_and_pd(
            meet, _mm256_cmp_pd(z_lo, _mm256_add_pd(_mm256_loadu_pd(hz + q), m), _CMP_LE_OQ));
        meet = _mm256_and_pd(meet, _mm256_cmp_pd(_mm256_loadu_pd(lz + q), z_end, _CMP_LE_OQ));
        for (int bits = _mm256_movemask_pd(meet); bits != 0; bits &= bits - 1)
            out[count++] = q + __builtin_ctz(bits);
        // Sorted by lo x: once a lane lies beyond, so do all later boxes.
        if (_mm256_movemask_pd(in) != 0xF) return count;
    }
}

int candidates_of(const face_boxes& f, int begin, const std::array<double, 3>& lo,
                  const std::array<double, 3>& hi, double margin, int* out) {
    return has_avx2_fma() ? scan_candidates_avx2(f, begin, lo, hi, margin, out)
                      : scan_candidates(f, begin, lo, hi, margin, out);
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
    sort_sweep(f);
}

// count_shared_vertices of the two faces is not 0.
inline bool boxes_share_corner(const face_box& a, const face_box& b) {
    for (int v : a.corner)
        if (v == b.corner[0] || v == b.corner[1] || v == b.corner[2]) return true;
    return false;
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
    // A constraint box whose lo x lies this far below an outer box's lies
    // apart from it by more than the margin, rounding included (the margin
    // dwarfs the rounding of the coordinates).
    const double reach = 2 * margin + k.widest_x * (1 + 1e-12);
    const int n_k = static_cast<int>(k.order.size());
    double corners[18];
    int first = 0;
    for (const int i : o.order) {
        const face_box& a = o.boxes[i];
        if (margin > 0.0)
            while (first < n_k && k.sweep_lo[0][first] < a.lo[0] - reach) ++first;
        const int n = candidates_of(k, first, a.lo, a.hi, margin, k.candidates.data());
        if (n == 0) continue;
        copy_triangle(mesh, outer, i, corners);
        for (int e = 0; e < n; ++e) {
            const int j = k.order[k.candidates[e]];
            copy_triangle(mesh, constraint, j, corners + 9);
            if (worth_testing(a, corners, k.boxes[j], corners + 9, margin) &&
                guarded_vtk_call(corners) != 0)
                return 1;
        }
    }
    return 0;
}

int self_test(const spherical_mesh& mesh, const point_set& points, face_boxes& f) {
    if (!f.finite) return self_test_all_pairs(mesh, points);
    const double margin = box_margin_share * f.magnitude;
    const int n_used = static_cast<int>(f.order.size());
    double corners[18];
    for (int p = 0; p < n_used; ++p) {
        const int s = f.order[p];
        // Later boxes start at or above this one's lo x.
        const int n = candidates_of(f, p + 1, f.boxes[s].lo, f.boxes[s].hi, margin,
                                    f.candidates.data());
        for (int e = 0; e < n; ++e) {
            const int r = f.order[f.candidates[e]];
            // The lower face number first, as every pair is tried.
            const int first = std::min(s, r), second = std::max(s, r);
            const face_box& a = f.boxes[first];
            const face_box& b = f.boxes[second];
            if (boxes_share_corner(a, b)) continue;
            copy_triangle(mesh, points, first, corners);
            copy_triangle(mesh, points, second, corners + 9);
            if (worth_testing(a, corners, b, corners + 9, margin) && guarded_vtk_call(corners) != 0)
                return 1;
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
    // The answer is whether any of the three meets, so the tests can share
    // the program's two threads.  Each thread first builds the boxes of one
    // set; then the first runs the constraint test and the second the two
    // self tests, which only read the boxes.
    if (tests.inner && (tests.constraint || tests.outer) && Eigen::nbThreads() >= 2) {
        const bool outer_boxes = tests.constraint || tests.outer;
        int hit[2] = {0, 0};
#pragma omp parallel num_threads(2)
        {
            const int me = omp_get_thread_num();
            const int team = omp_get_num_threads();
            if (me == 0) {
                if (outer_boxes) build_boxes(mesh, shell.outer_surface_points, work.outer);
                if (team < 2) build_boxes(mesh, shell.inner_surface_points, work.inner);
            } else {
                build_boxes(mesh, shell.inner_surface_points, work.inner);
            }
#pragma omp barrier
            if (me == 0 && tests.constraint)
                hit[0] = constraint_test(mesh, shell.outer_surface_points,
                                         shell.constraint_surface_points, work);
            if (me == 1 || team < 2)
                hit[1] = self_test(mesh, shell.inner_surface_points, work.inner) ||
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
