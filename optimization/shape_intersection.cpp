#include "optimization/shape_intersection.h"

#include <vtkIntersectionPolyDataFilter.h>

#include <array>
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

int constraint_test(const spherical_mesh& mesh, const point_set& outer, const point_set& constraint) {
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

int self_test(const spherical_mesh& mesh, const point_set& points) {
    double corners[18];
    for (int k = 0; k < mesh.n_faces; ++k) {
        if (!corners_in(mesh, k, points.size())) continue;
        copy_triangle(mesh, points, k, corners);
        const int ak = mesh.face_a[k] - 1, bk = mesh.face_b[k] - 1, ck = mesh.face_c[k] - 1;
        for (int l = k + 1; l < mesh.n_faces; ++l) {
            if (!corners_in(mesh, l, points.size())) continue;
            if (count_shared_vertices(ak, bk, ck, mesh.face_a[l] - 1, mesh.face_b[l] - 1,
                                      mesh.face_c[l] - 1) != 0)
                continue;
            copy_triangle(mesh, points, l, corners + 9);
            if (guarded_vtk_call(corners) != 0) return 1;
        }
    }
    return 0;
}

}  // namespace

int vtk_triangles_intersect(const double* p1, const double* q1, const double* r1,
                            const double* p2, const double* q2, const double* r2) {
    double corners[18];
    const double* from[6] = {p1, q1, r1, p2, q2, r2};
    for (int v = 0; v < 6; ++v) std::memcpy(corners + 3 * v, from[v], 3 * sizeof(double));
    return guarded_vtk_call(corners) != 0 ? 1 : 0;
}

int shape_intersects(const shell_object& shell, const intersection_tests& tests) {
    if (!tests.constraint && !tests.inner && !tests.outer) return 0;
    const spherical_mesh& mesh = *shell.midplane_surface->mesh;
    if (tests.constraint &&
        constraint_test(mesh, shell.outer_surface_points, shell.constraint_surface_points))
        return 1;
    if (tests.inner && self_test(mesh, shell.inner_surface_points)) return 1;
    if (tests.outer && self_test(mesh, shell.outer_surface_points)) return 1;
    return 0;
}
