#include "shell/shell_object.h"

#include <algorithm>

#include "geometry/numeric_toolbox.h"
#include "geometry/spherical_mesh.h"
#include "geometry/triangle_intersection.h"

namespace {

using Eigen::Index;
using Eigen::MatrixXd;

// Offsets of one vertex: the product is formed as (o·n)·t, then halved.
inline void offset_vertex(const mesh_point& X, const mesh_point& n, double t, int o,
                          mesh_point& outer, mesh_point& inner) {
    for (int c = 0; c < 3; ++c) {
        // With orientation 1, thickness 0.2, normal (0, 0, 1) and z = 1, s is 0.2: outer lands at
        // 0.9 and inner at 1.1. Orientation -1 exchanges the two.
        const double s = (o * n[c]) * t;
        outer[c] = X[c] - s / 2;
        inner[c] = X[c] + s / 2;
    }
}

// Vertex count over which the mesh's per-vertex arrays are all defined.
std::size_t usable_vertices(const spherical_mesh& mesh) {
    // A negative count becomes 0 before the cast, which would otherwise wrap to a huge size.
    std::size_t n = static_cast<std::size_t>(std::max(mesh.n_vertices, 0));
    n = std::min(n, mesh.points.size());
    n = std::min(n, mesh.vertex_normals.size());
    n = std::min(n, mesh.vertex_field.size());
    return n;
}

}  // namespace

void shell_object::evaluate_thickness_on(spherical_mesh& mesh) const {
    const Index B = static_cast<Index>(mesh.L_max + 1) * (mesh.L_max + 1);
    if (thickness_field.rows() == B && thickness_field.cols() == 1) {
        mesh.evaluate_scalar_field(thickness_field);
        return;
    }
    // A mesh of another degree than the thickness field: pad or cut a copy
    // rather than read past either.
    MatrixXd t = MatrixXd::Zero(B, 1);
    // With B = 16 and 9 stored rows, rows 9 to 15 stay zero; with 25 stored rows, the last 9 are
    // dropped.
    const Index common = std::min<Index>(B, thickness_field.rows());
    if (common > 0 && thickness_field.cols() > 0) t.topRows(common) = thickness_field.col(0).head(common);
    mesh.evaluate_scalar_field(t);
}

// Takes vertex_field as the thickness, so evaluate_thickness_on must be the last field evaluation
// on the mesh before this call.
void shell_object::build_offsets(const spherical_mesh& mesh) {
    const std::size_t n = usable_vertices(mesh);
    outer_surface_points.resize(n);
    inner_surface_points.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        offset_vertex(mesh.points[i], mesh.vertex_normals[i], mesh.vertex_field[i], orientation,
                      outer_surface_points[i], inner_surface_points[i]);
}

void shell_object::fix_orientation(spherical_mesh& mesh) {
    mesh.area_volume_of(outer_surface_points, outer_area, outer_volume);
    mesh.area_volume_of(inner_surface_points, inner_area, inner_volume);
    // The outer set must enclose the larger volume. With 3.9 outside and 4.3 inside the sign was
    // wrong, so it is flipped and both lists are rebuilt.
    if (inner_volume > outer_volume) {
        orientation = -1;
        build_offsets(mesh);
        // The stored measures describe the sets as they now stand.
        mesh.area_volume_of(outer_surface_points, outer_area, outer_volume);
        mesh.area_volume_of(inner_surface_points, inner_area, inner_volume);
    }
}

void shell_object::place_on_mesh(sh_surface& surface, bool positions_only) {
    if (positions_only) {
        surface.compute_geometry_and_mesh_positions();
    } else {
        surface.compute_geometry();
        surface.update_mesh();
    }
    surface.mesh->curvature_ready = true;
    surface.compute_mesh_geometry();
    evaluate_thickness_on(*surface.mesh);
}

void shell_object::update_offset_surfaces() { update_working_offsets(false); }

void shell_object::update_run_offsets() { update_working_offsets(true); }

void shell_object::update_working_offsets(bool positions_only) {
    inner_surface_points.clear();
    outer_surface_points.clear();
    sh_surface& working = *midplane_surface;
    place_on_mesh(working, positions_only);
    build_offsets(*working.mesh);
    // Decided on the first pass and then kept, so that inner and outer do not trade places between
    // updates.
    if (!orientation_set) fix_orientation(*working.mesh);
    orientation_set = true;
}

void shell_object::update_reference_state() {
    update_active_region();

    inner_surface_points.clear();
    outer_surface_points.clear();
    sh_surface& reference = *undeformed_surface;
    place_on_mesh(reference);
    spherical_mesh& mesh = *reference.mesh;
    build_offsets(mesh);
    if (!orientation_set) {
        fix_orientation(mesh);
        orientation_set = true;
    }

    const std::size_t n = outer_surface_points.size();
    constraint_surface_points.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const mesh_point& X = mesh.points[i];
        const mesh_point& nv = mesh.vertex_normals[i];
        // constraint_spacing is a distance added to the half thickness, not a multiplier:
        // thickness 0.2 and spacing 0.05 put the barrier 0.15 from the mid-surface, 0.05 beyond
        // the outer side.
        const double reach = mesh.vertex_field[i] / 2 + constraint_spacing;
        for (int c = 0; c < 3; ++c)
            constraint_surface_points[i][c] = X[c] - (orientation * nv[c]) * reach;
    }

    // The inner and outer lists held the undeformed shape until here; this refills them from the
    // midplane, while the barrier stays on the undeformed shape.
    update_offset_surfaces();

    // Row by row, the first vector is perpendicular to X_phi and the normal, the second to the
    // normal and X_theta. place_on_mesh must have computed the reference geometry first.
    rows_cross(reference.X_phi, reference.normal, dual_basis_1);
    rows_cross(reference.normal, reference.X_theta, dual_basis_2);
    dual_basis_1.array().colwise() /= reference.area_element.col(0).array();
    dual_basis_2.array().colwise() /= reference.area_element.col(0).array();

    const Index N = midplane_surface->X_theta.rows();
    // Nine columns hold one 3 by 3 tensor per grid point. resize sets no values, so these are work
    // arrays to be written before they are read.
    gradient_dyad_1.resize(N, 9);
    gradient_dyad_2.resize(N, 9);
    deformation_gradient.resize(N, 9);
    deformation_gradient_transpose.resize(N, 9);
    right_cauchy_green.resize(N, 9);
    principal_stretches.resize(N, 2);
    area_ratio.resize(N, 1);
    point_tensor.resize(3, 3);
    strain_eigenvalues.resize(3, 1);
    eigenvalue_order.resize(3, 1);
}

// Leaves the grid geometry and the orientation alone, so a full update has to settle the
// orientation first.
void shell_object::update_offset_points() {
    sh_surface& working = *midplane_surface;
    spherical_mesh& mesh = *working.mesh;
    // Positions only: the test reads no derivative at the vertices.
    mesh.evaluate_positions(working.xc, working.yc, working.zc);
    mesh.curvature_ready = false;
    working.compute_mesh_geometry();
    evaluate_thickness_on(mesh);

    // Written into the existing rows; sets left by a full update on another
    // mesh are resized to this one rather than written past their end.
    build_offsets(mesh);
}

// Tests face pairs until the first hit. Both lists are indexed through the midplane mesh's 1-based
// faces, so the barrier must come from a mesh with the same vertex numbering; an empty barrier
// gives 0.
int shell_object::outer_hits_constraint_surface() {
    const spherical_mesh& mesh = *midplane_surface->mesh;
    const int n_outer = static_cast<int>(outer_surface_points.size());
    const int n_constraint = static_cast<int>(constraint_surface_points.size());
    auto in_range = [](int a, int b, int c, int n) {
        return a >= 0 && b >= 0 && c >= 0 && a < n && b < n && c < n;
    };
    for (int i = 0; i < mesh.n_faces; ++i) {
        const int ai = mesh.face_a[i] - 1, bi = mesh.face_b[i] - 1, ci = mesh.face_c[i] - 1;
        if (!in_range(ai, bi, ci, n_outer)) continue;
        for (int j = 0; j < mesh.n_faces; ++j) {
            const int aj = mesh.face_a[j] - 1, bj = mesh.face_b[j] - 1, cj = mesh.face_c[j] - 1;
            if (!in_range(aj, bj, cj, n_constraint)) continue;
            // Barrier vertex i stands over outer vertex i, so pairs with a common index are
            // neighbours and do not count: (0, 1, 2) against (2, 3, 4) is passed over, against (5,
            // 6, 7) it can be a hit.
            if (triangles_intersect(outer_surface_points[ai].data(), outer_surface_points[bi].data(),
                                    outer_surface_points[ci].data(),
                                    constraint_surface_points[aj].data(),
                                    constraint_surface_points[bj].data(),
                                    constraint_surface_points[cj].data()) &&
                count_shared_vertices(ai, bi, ci, aj, bj, cj) == 0)
                return 1;
        }
    }
    return 0;
}
