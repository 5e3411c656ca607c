#ifndef KORVEL_SHELL_SECTION_CUT_H
#define KORVEL_SHELL_SECTION_CUT_H

// The thick shell cut open by the plane y = y0: the mesh faces at or below the
// plane (snapped onto it along the rim), the two sides of the wall as offset
// point lists over those faces, and the rim band as quads.

#include <array>
#include <vector>

#include "geometry/spherical_mesh.h"

using section_triangle = std::array<int, 3>;  // 0-based vertex indices
using section_quad = std::array<int, 4>;      // indices into the rim points

// floor(x + 0.5), saturated to the int range (NaN gives 0).
int round_to_int(double x);

// 1 if list holds value, else 0.
int contains_index(const std::vector<int>& list, int value);

// Appends, in triangle order, every triangle that meets the plane y = y0.
// The plane is one triangle large enough to cover every point of the list.
void find_section_triangles(std::vector<mesh_point> points,
                            std::vector<section_triangle> triangles, double y0,
                            std::vector<int>& crossed);

// positions, thickness and normals have one entry per vertex; face_a/b/c are
// 1-based.  The five outputs are replaced.
void build_thick_section(const std::vector<mesh_point>& positions, int n_vertices,
                         const int* face_a, const int* face_b, const int* face_c, int n_faces,
                         const std::vector<double>& thickness,
                         const std::vector<mesh_point>& normals, double y0,
                         std::vector<mesh_point>& inner_points,
                         std::vector<mesh_point>& outer_points,
                         std::vector<mesh_point>& rim_points,
                         std::vector<section_triangle>& triangles,
                         std::vector<section_quad>& rim_quads);

#endif
