/*
 * Turns a requested degree, grid and mesh into byte counts, and those into a refusal text that is
 * empty when the request is acceptable. The counts are built up through checked_multiply, and a
 * factor it rejects comes back as -1, which budget_refusal reports as too much. Ranges are tested
 * before sizes, so a message names the bad input rather than a size derived from it.
 */
#include "geometry/resolution_limits.h"

#include <limits>

#include "geometry/sphere_tables.h"

bool checked_multiply(std::int64_t a, std::int64_t b, std::int64_t& product)
{
    if (a < 0 || b < 0) return false;
    // Dividing the limit tests the product without forming it, since signed overflow is undefined.
    // With a = 2 the quotient is 2^62 - 1, so b = 2^62 is rejected. The zero test guards the
    // division.
    if (a != 0 && b > std::numeric_limits<std::int64_t>::max() / a) return false;
    product = a * b;
    return true;
}

std::int64_t sh_coefficient_count(std::int64_t L_max)
{
    std::int64_t n = 0;
    // The largest 64-bit degree is excluded first because L_max + 1 would overflow before
    // checked_multiply sees it.
    if (L_max < 0 || L_max == std::numeric_limits<std::int64_t>::max() ||
        !checked_multiply(L_max + 1, L_max + 1, n))
        return -1;
    return n;
}

std::int64_t sh_table_bytes(std::int64_t rows, std::int64_t L_max)
{
    const std::int64_t functions = sh_coefficient_count(L_max);
    std::int64_t elements = 0, bytes = 0;
    if (functions < 0 || !checked_multiply(rows, functions, elements) ||
        !checked_multiply(elements, 6 * static_cast<std::int64_t>(sizeof(double)), bytes))
        return -1;
    return bytes;
}

std::int64_t basis_table_bytes(int L_max, int gdim)
{
    std::int64_t points = 0;
    if (!checked_multiply(gdim, gdim, points)) return -1;
    return sh_table_bytes(points, L_max);
}

std::int64_t mesh_table_bytes(int L_max, int mesh_id)
{
    const sphere_table* table = find_sphere_table(mesh_id);
    if (!table) return -1;
    return sh_table_bytes(table->n_vertices, L_max);
}

namespace {

std::string megabytes(std::int64_t bytes)
{
    // Rounds up to whole units of 2^20 bytes, so a size one byte over a 2048 MB budget prints as
    // 2049 MB and not as the budget itself. Degree 70 on a 60×60 grid takes 871084800 bytes and
    // prints as 831 MB.
    return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB";
}

std::string degree_refusal(int L_max)
{
    if (L_max < 1 || L_max > max_sh_degree)
        return "degree " + std::to_string(L_max) + " is outside 1 to " +
               std::to_string(max_sh_degree);
    return std::string();
}

std::string grid_refusal(int gdim)
{
    if (gdim < 1 || gdim > max_grid_dimension)
        return "grid dimension " + std::to_string(gdim) + " is outside 1 to " +
               std::to_string(max_grid_dimension);
    return std::string();
}

std::string mesh_id_refusal(int mesh_id)
{
    if (!find_sphere_table(mesh_id))
        return "mesh id " + std::to_string(mesh_id) + " is outside 1 to 6";
    return std::string();
}

std::string budget_refusal(const char* what, std::int64_t bytes, std::int64_t budget)
{
    // A size equal to the budget passes. The -1 of a failed count has no size to print, hence the
    // wording.
    if (bytes < 0 || bytes > budget)
        return std::string(what) + " would need " + (bytes < 0 ? "too much" : megabytes(bytes)) +
               " (at most " + megabytes(budget) + ")";
    return std::string();
}

}  // namespace

std::string basis_resolution_refusal(int L_max, int gdim)
{
    std::string why = degree_refusal(L_max);
    if (why.empty()) why = grid_refusal(gdim);
    if (why.empty())
        why = budget_refusal("the basis tables", basis_table_bytes(L_max, gdim),
                             max_surface_table_bytes);
    return why;
}

std::string mesh_resolution_refusal(int L_max, int mesh_id)
{
    std::string why = mesh_id_refusal(mesh_id);
    if (why.empty()) why = degree_refusal(L_max);
    if (why.empty())
        why = budget_refusal("the mesh tables", mesh_table_bytes(L_max, mesh_id),
                             max_mesh_table_bytes);
    return why;
}

std::string surface_resolution_refusal(int L_max, int gdim, int mesh_id)
{
    // The id must be settled before the sum below: an unknown mesh counts as -1, which added to
    // the basis bytes would pass for a real size.
    std::string why = mesh_id_refusal(mesh_id);
    if (why.empty()) why = degree_refusal(L_max);
    if (why.empty()) why = grid_refusal(gdim);
    if (why.empty()) {
        // Both terms are below 2^50 once degree and grid are capped.
        const std::int64_t bytes =
            basis_table_bytes(L_max, gdim) + mesh_table_bytes(L_max, mesh_id);
        why = budget_refusal("the surface's tables", bytes, max_surface_table_bytes);
    }
    return why;
}

std::int64_t surface_held_bytes(int L_max, int gdim, int mesh_id)
{
    const std::int64_t functions = sh_coefficient_count(L_max);
    const sphere_table* table = find_sphere_table(mesh_id);
    std::int64_t points = 0, values = 0;
    if (functions < 0 || !table || gdim < 0 || !checked_multiply(gdim, gdim, points) ||
        !checked_multiply(points, functions, values))
        return -1;
    // Value, -d/dθ and d²/dθ² per order on the θ nodes: about three (L+1)²/2 gdim.
    std::int64_t synthesis = 0;
    // (functions + L_max + 1) / 2 is exactly (L+1)(L+2)/2, the pairs with 0 <= m <= l: 2556 at
    // degree 70.
    if (!checked_multiply(3 * static_cast<std::int64_t>(gdim), (functions + L_max + 1) / 2,
                          synthesis))
        return -1;
    // The grid geometry: about 32 doubles per point.
    const std::int64_t grid = 32 * points;
    const std::int64_t mesh = mesh_table_bytes(L_max, mesh_id);
    const std::int64_t doubles = values + synthesis + grid;
    // doubles counts elements but mesh is already in bytes. Subtracting mesh undivided is stricter
    // than needed and keeps the final sum in range.
    if (mesh < 0 || doubles > std::numeric_limits<std::int64_t>::max() / 8 - mesh) return -1;
    return 8 * doubles + mesh;
}

std::int64_t display_mesh_held_bytes(int L_max, int mesh_id)
{
    const sphere_table* table = find_sphere_table(mesh_id);
    const std::int64_t functions = sh_coefficient_count(L_max);
    std::int64_t bytes = 0;
    // bytes first holds the element count, then the byte count; reusing it is fine because the
    // factors are passed by value.
    if (!table || functions < 0 || !checked_multiply(table->n_vertices, functions, bytes) ||
        !checked_multiply(bytes, static_cast<std::int64_t>(sizeof(double)), bytes))
        return -1;
    return bytes;
}

std::string session_budget_refusal(std::int64_t bytes)
{
    // A total of -1 is refused too, so callers can pass on a failed count unchanged.
    return budget_refusal("the session's tables", bytes, max_session_bytes);
}
