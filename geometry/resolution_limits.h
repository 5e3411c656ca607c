#ifndef KORVEL_GEOMETRY_RESOLUTION_LIMITS_H
#define KORVEL_GEOMETRY_RESOLUTION_LIMITS_H

// The largest resolutions a file or a field may ask for, shared by the shape
// file, the session blocks and the window's resolution fields, and the 64-bit
// size arithmetic that checks them before anything is allocated.
//
// The basis tables dominate memory: a basis holds 6·gdim²·(L+1)² doubles and a
// mesh 6·n_vertices·(L+1)².  The editions use degree 70 on a 60×60 grid
// (871 MB) with surfaces on mesh 2 (155 MB at degree 70) and display meshes 4
// and 5 (2.4 GB for mesh 5 at degree 70).

#include <cstdint>
#include <string>

// The normalisation factors N_lm stay exact up to this degree.
constexpr int max_sh_degree = 120;
// Gauss-Legendre nodes come from a dense eigenproblem of this order, and a
// basis on the largest grid within the table budget builds in about 3 s.
constexpr int max_grid_dimension = 128;
// Scalar-field columns of one surface.
constexpr int max_scalar_fields = 1000;
// Basis tables plus those of the surface's own mesh.
constexpr std::int64_t max_surface_table_bytes = std::int64_t(2) << 30;
// Tables of one mesh on its own (the display meshes).
constexpr std::int64_t max_mesh_table_bytes = std::int64_t(3) << 30;

// a·b for a, b >= 0; false when either is negative or the product does not
// fit in 64 bits.
bool checked_multiply(std::int64_t a, std::int64_t b, std::int64_t& product);

// (L+1)² basis functions; -1 for a negative degree.
std::int64_t sh_coefficient_count(std::int64_t L_max);

// Bytes of the six basis tables on `rows` points; -1 when a size is negative
// or the count overflows.
std::int64_t sh_table_bytes(std::int64_t rows, std::int64_t L_max);
std::int64_t basis_table_bytes(int L_max, int gdim);
// -1 also for a mesh id outside 1..6.
std::int64_t mesh_table_bytes(int L_max, int mesh_id);

// Empty when the resolution may be built; otherwise why not.  Degrees run
// from 1 (the θ-derivative tables need it) to max_sh_degree, grids from 1 to
// max_grid_dimension.
std::string basis_resolution_refusal(int L_max, int gdim);
std::string mesh_resolution_refusal(int L_max, int mesh_id);
// A surface: its basis and its own mesh at one degree, within
// max_surface_table_bytes together.
std::string surface_resolution_refusal(int L_max, int gdim, int mesh_id);

// What the tables take once built, as opposed to the caps above, which count
// all six tables everywhere: a basis keeps only its value table and the
// separable synthesis tables (the grid geometry reads nothing else), a
// surface's own mesh all six tables, a display mesh only its value table.
// -1 when a size is out of range or the count overflows.
std::int64_t surface_held_bytes(int L_max, int gdim, int mesh_id);
std::int64_t display_mesh_held_bytes(int L_max, int mesh_id);

// One budget for all that a session brings: the three surfaces and the two
// display meshes together may hold what one surface and one display mesh at
// the caps the resolution fields apply may.
constexpr std::int64_t max_session_bytes = max_surface_table_bytes + max_mesh_table_bytes;
// Empty when bytes (-1: too many to count) fit in max_session_bytes.
std::string session_budget_refusal(std::int64_t bytes);

#endif
