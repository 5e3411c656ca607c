#include "shell/section_cut.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/triangle_intersection.h"
#include "shell/shell_object.h"

int round_to_int(double x) {
    const double r = std::floor(x + 0.5);
    if (std::isnan(r)) return 0;
    if (r >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

int contains_index(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end() ? 1 : 0;
}

void find_section_triangles(std::vector<mesh_point> points,
                            std::vector<section_triangle> triangles, double y0,
                            std::vector<int>& crossed) {
    // The plane triangle (-s, y0, -s), (0, y0, s), (s, y0, -s) covers
    // |x| <= (s - z)/2 for |z| <= s; s = 1000 at least, and large enough for
    // every point of the list whatever the shape's size.
    double extent = 0;
    for (const mesh_point& p : points) {
        if (std::isfinite(p[0])) extent = std::max(extent, std::fabs(p[0]));
        if (std::isfinite(p[2])) extent = std::max(extent, std::fabs(p[2]));
    }
    const double s = std::max(1000.0, 4 * extent);
    const double P0[3] = {-s, y0, -s};
    const double P1[3] = {0, y0, s};
    const double P2[3] = {s, y0, -s};
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        const section_triangle& tri = triangles[t];
        if (triangles_intersect(points[tri[0]].data(), points[tri[1]].data(),
                                points[tri[2]].data(), P0, P1, P2))
            crossed.push_back(static_cast<int>(t));
    }
}

namespace {

// To 0.01, halves rounded up; the same as round_to_int(c·100)/100 wherever
// that fits an int, and still exact for larger shapes.
double round_to_hundredth(double c) { return std::floor(c * 100 + 0.5) / 100; }

}  // namespace

void build_thick_section(const std::vector<mesh_point>& positions, int n_vertices,
                         const int* face_a, const int* face_b, const int* face_c, int n_faces,
                         const std::vector<double>& thickness,
                         const std::vector<mesh_point>& normals, double y0,
                         std::vector<mesh_point>& inner_points,
                         std::vector<mesh_point>& outer_points,
                         std::vector<mesh_point>& rim_points,
                         std::vector<section_triangle>& triangles,
                         std::vector<section_quad>& rim_quads) {
    const std::size_t n = std::min({static_cast<std::size_t>(std::max(n_vertices, 0)),
                                    positions.size(), thickness.size(), normals.size()});
    inner_points.clear();
    outer_points.clear();
    rim_points.clear();
    triangles.clear();
    rim_quads.clear();

    // 1. Rounded positions.
    std::vector<mesh_point> X(n);
    for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) X[i][c] = round_to_hundredth(positions[i][c]);

    // 2. Triangles, 0-based; faces that name a missing vertex are left out.
    triangles.reserve(static_cast<std::size_t>(std::max(n_faces, 0)));
    for (int f = 0; f < n_faces; ++f) {
        const section_triangle t = {face_a[f] - 1, face_b[f] - 1, face_c[f] - 1};
        bool valid = true;
        for (int k = 0; k < 3; ++k)
            if (t[k] < 0 || static_cast<std::size_t>(t[k]) >= n) valid = false;
        if (valid) triangles.push_back(t);
    }

    // 3. Triangles crossed by the plane.
    std::vector<int> crossed;
    find_section_triangles(X, triangles, y0, crossed);

    // 4. Snap the nearest corner of each crossed triangle onto the plane.
    for (int t : crossed) {
        const section_triangle& tri = triangles[t];
        double nearest = std::numeric_limits<double>::infinity();
        int k_near = 0;
        for (int k = 0; k < 3; ++k) {
            const double d = std::fabs(X[tri[k]][1] - y0);
            if (d < nearest) {
                nearest = d;
                k_near = k;
            }
        }
        X[tri[k_near]][1] = y0;
    }

    // 5. Two or three corners above: remove; exactly one: snap that corner.
    std::vector<char> remove(triangles.size(), 0);
    std::vector<char> snap(n, 0);
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        int above = 0;
        int last_above = -1;
        for (int k = 0; k < 3; ++k)
            if (X[triangles[t][k]][1] > y0) {
                ++above;
                last_above = triangles[t][k];
            }
        if (above >= 2)
            remove[t] = 1;
        else if (above == 1)
            snap[last_above] = 1;
    }

    // 6. and 7.
    for (std::size_t i = 0; i < n; ++i)
        if (snap[i]) X[i][1] = y0;
    std::vector<section_triangle> kept;
    kept.reserve(triangles.size());
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        if (remove[t]) continue;
        const section_triangle& tri = triangles[t];
        if (X[tri[0]][1] == y0 && X[tri[1]][1] == y0 && X[tri[2]][1] == y0) continue;
        kept.push_back(tri);
    }
    triangles.swap(kept);

    // 8. Rim vertices, ascending.
    std::vector<int> rim;
    for (std::size_t i = 0; i < n; ++i)
        if (X[i][1] == y0) rim.push_back(static_cast<int>(i));

    // 9. The two sides of the wall; the rim lies exactly in the plane on both.
    inner_points.resize(n);
    outer_points.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) {
            const double s = normals[i][c] * thickness[i];
            outer_points[i][c] = X[i][c] - s / 2;
            inner_points[i][c] = X[i][c] + s / 2;
        }
    for (int v : rim) {
        inner_points[v][1] = y0;
        outer_points[v][1] = y0;
    }

    // 10. Neighbours over the kept triangles (one pass gives each vertex its
    // neighbours in triangle order).
    std::vector<std::vector<int>> neighbours(n);
    auto add = [&](int v, int m) {
        if (!contains_index(neighbours[v], m)) neighbours[v].push_back(m);
    };
    for (const section_triangle& t : triangles) {
        add(t[0], t[1]);
        add(t[0], t[2]);
        add(t[1], t[0]);
        add(t[1], t[2]);
        add(t[2], t[1]);
        add(t[2], t[0]);
    }

    // 11. Rim quads inner_c → outer_c → outer_m → inner_m; every rim edge is
    // met from both ends.
    rim_quads.reserve(rim.size() * 7);
    rim_points.reserve(rim.size() * 28);
    int k = 0;
    for (int c : rim) {
        for (int m : neighbours[c]) {
            if (inner_points[m][1] != y0) continue;
            rim_points.push_back(inner_points[c]);
            rim_points.push_back(outer_points[c]);
            rim_points.push_back(inner_points[m]);
            rim_points.push_back(outer_points[m]);
            rim_quads.push_back({4 * k, 4 * k + 1, 4 * k + 3, 4 * k + 2});
            ++k;
        }
    }
}

void shell_object::compute_section() {
    inner_surface_points.clear();
    outer_surface_points.clear();
    section_triangles.clear();
    section_rim_quads.clear();
    section_rim_points.clear();

    sh_surface& working = *midplane_surface;
    place_on_mesh(working);
    const spherical_mesh& mesh = *working.mesh;
    build_thick_section(mesh.points, mesh.n_vertices, mesh.face_a, mesh.face_b, mesh.face_c,
                        mesh.n_faces, mesh.vertex_field, mesh.vertex_normals, 0.0,
                        inner_surface_points, outer_surface_points, section_rim_points,
                        section_triangles, section_rim_quads);
    if (orientation == -1) std::swap(inner_surface_points, outer_surface_points);
}
