/*
 * Prepares a triangulated unit sphere for one harmonic degree, places a surface or scalar field on
 * its vertices from coefficient columns, and measures the result. Set-up must succeed first: it
 * loads the angles and faces, builds the value basis, sizes the arrays and reads the ring records.
 * An evaluation then multiplies the basis by the coefficients and refreshes the shared vertex
 * positions, which the discrete geometry and the intersection test read, so both describe the last
 * surface placed. The vertex part of the geometry also needs ring records that passed the checks
 * against the mesh's own faces.
 */
#include "geometry/spherical_mesh.h"

#include <omp.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>

#include <unistd.h>

#include "geometry/basis_product.h"
#include "geometry/numeric_toolbox.h"
#include "geometry/platform_io.h"
#include "geometry/sphere_tables.h"
#include "geometry/spherical_harmonics.h"
#include "geometry/surface_forms.h"
#include "geometry/triangle_intersection.h"

// The five lists are sized from the parameter and start at zero; the parser overwrites every entry
// before it keeps the ring.
vertex_ring::vertex_ring(int count)
    : count(count),
      ring_faces(count),
      edge_end(count),
      edge_face_a(count),
      edge_face_b(count),
      test_vertex(count)
{
}

spherical_mesh::spherical_mesh(int L_max, int mesh_id)
{
    // After a refusal only the degree is stored. The in-class defaults leave n_vertices at 0,
    // which makes the evaluate calls return without touching a matrix.
    if (!set_up(L_max, mesh_id)) this->L_max = L_max;
}

spherical_mesh::~spherical_mesh() = default;
spherical_mesh& spherical_mesh::operator=(spherical_mesh&& other) noexcept = default;
// Declaring this copy constructor means no move constructor is generated, so building a mesh from
// a temporary copies it; only assignment moves.
spherical_mesh::spherical_mesh(const spherical_mesh&) = default;
spherical_mesh& spherical_mesh::operator=(const spherical_mesh&) = default;

// Both refusals come before the first write to a member, so a false result leaves an existing mesh
// as it was. A missing neighbour file is no refusal: the result is still true and only
// curvature_ready tells.
bool spherical_mesh::set_up(int L_max, int mesh_id)
{
    const sphere_table* table = find_sphere_table(mesh_id);
    if (!table) {
        std::cout << "Refused sphere mesh id " << mesh_id << ": the built-in meshes are 1 to 6"
                  << std::endl;
        return false;
    }
    // The θ-derivative tables need degree 1 at least.
    if (L_max < 1) {
        std::cout << "Refused sphere mesh degree " << L_max << ": the degree must be at least 1"
                  << std::endl;
        return false;
    }

    this->L_max = L_max;
    curvature_ready = true;
    this->mesh_id = mesh_id;
    tri_file_name = table->name;
    n_vertices = table->n_vertices;
    n_faces = table->n_faces;
    phi.resize(n_vertices, 1);
    theta.resize(n_vertices, 1);
    copy_array_to_vector(table->phi, phi);
    copy_array_to_vector(table->theta, theta);
    face_a = table->face_a;
    face_b = table->face_b;
    face_c = table->face_c;

    sh_basis_values(L_max, phi, theta, Y);
    // The cached field belongs to the old basis. Another mesh could match it in size and
    // coefficients, so the flag has to be dropped here.
    field_cache_valid = false;
    // build_derivative_matrices compares shapes only, so matrices left from a mesh of equal size
    // would pass as current. Emptying them forces a rebuild at the new angles.
    for (Eigen::MatrixXd* m : {&Y_phi, &Y_theta, &Y_thetatheta, &Y_phiphi, &Y_thetaphi}) m->resize(0, 0);

    // Comes last because it needs the counts, the face tables and the file name set above.
    init_curvature();
    return true;
}

// ---- evaluation at the vertices ----------------------------------------------

namespace {

// A wrong row count would write past the scratch matrix.
bool coefficient_rows_match(const Eigen::MatrixXd& c, int L_max, const char* what)
{
    // The cast comes before the product, so the multiplication is done in Eigen's wider index
    // type. Degree 3 expects 4 · 4 = 16 rows.
    const Eigen::Index rows = static_cast<Eigen::Index>(L_max + 1) * (L_max + 1);
    if (c.rows() == rows && c.cols() == 1) return true;
    std::cout << what << ": coefficient column of " << c.rows() << "x" << c.cols()
              << " for a mesh of degree " << L_max << " (" << rows << " rows expected); ignored"
              << std::endl;
    return false;
}

// out = basis · [xc yc zc], sized here so a rebuilt mesh needs no other step.
// Large products (the run mesh at the fitting degrees streams megabytes of
// basis) are cut into two row ranges for Eigen's thread count (the program's
// team of two); each row sums in the same order either way.
void multiply_basis(const Eigen::MatrixXd& basis, const Eigen::MatrixXd& xc,
                    const Eigen::MatrixXd& yc, const Eigen::MatrixXd& zc, Eigen::MatrixXd& out)
{
    const Eigen::Index n = basis.rows();
    out.resize(n, 3);
    // With 10000 vertices, degree 13 has 196 columns and 1.96e6 entries, which stays on one
    // thread; degree 14 has 225 columns and 2.25e6 entries and is split.
    const bool large = static_cast<double>(n) * static_cast<double>(basis.cols()) >= 2e6;
    // Inside a region that already shares the two threads, one is ours.
    const int threads = large && !omp_in_parallel() ? std::clamp(Eigen::nbThreads(), 1, 2) : 1;
    if (threads < 2) {
        basis_times_coefficients(basis, xc, yc, zc, out, 0, n);
        return;
    }
    // Cut on a multiple of 8 rows so that neither half shares a cache line.
    const Eigen::Index cut = std::min(n, ((n / 2) + 7) / 8 * 8);
#pragma omp parallel for num_threads(2) schedule(static, 1)
    // The halves write the separate row ranges [0, cut) and [cut, n), so they need no locking. For
    // n = 2562, n / 2 = 1281 rounds up to a cut at 1288, leaving 1274 rows for the second half.
    for (int half = 0; half < 2; ++half)
        basis_times_coefficients(basis, xc, yc, zc, out, half == 0 ? 0 : cut, half == 0 ? cut : n);
}

}  // namespace

bool spherical_mesh::place_vertices(const Eigen::MatrixXd& xc, const Eigen::MatrixXd& yc,
                                    const Eigen::MatrixXd& zc, const char* caller)
{
    if (n_vertices == 0) return false;
    // All three columns are checked before anything is written, so a bad z column can't leave a
    // half-updated surface.
    if (!coefficient_rows_match(xc, L_max, caller) || !coefficient_rows_match(yc, L_max, caller) ||
        !coefficient_rows_match(zc, L_max, caller))
        return false;
    multiply_basis(Y, xc, yc, zc, X);
    // X stores its columns one after another, so a vertex's three coordinates are not adjacent
    // there. This copy keeps them together, as the face pass and the pointer-based triangle test
    // need; the two must be updated together.
    for (int i = 0; i < n_vertices; ++i) points[i] = {X(i, 0), X(i, 1), X(i, 2)};
    return true;
}

void spherical_mesh::evaluate_positions(const Eigen::MatrixXd& xc, const Eigen::MatrixXd& yc,
                                        const Eigen::MatrixXd& zc)
{
    place_vertices(xc, yc, zc, "evaluate_positions");
}

void spherical_mesh::evaluate_surface(const Eigen::MatrixXd& xc, const Eigen::MatrixXd& yc,
                                      const Eigen::MatrixXd& zc)
{
    if (!place_vertices(xc, yc, zc, "evaluate_surface")) return;
    // Runs after the column check, so a rejected call doesn't pay for the derivative matrices.
    build_derivative_matrices();
    multiply_basis(Y_theta, xc, yc, zc, X_theta);
    multiply_basis(Y_phi, xc, yc, zc, X_phi);
    multiply_basis(Y_phiphi, xc, yc, zc, X_phiphi);
    multiply_basis(Y_thetatheta, xc, yc, zc, X_thetatheta);
    multiply_basis(Y_thetaphi, xc, yc, zc, X_thetaphi);

    // The order matters: the second form projects onto the normal made by the first call, and the
    // Gaussian curvature reads the coefficients of both forms.
    first_form_and_normal(*this);
    second_form_and_mean_curvature(*this);
    gaussian_curvature(*this);
}

void spherical_mesh::build_derivative_matrices()
{
    // Testing two of the five matrices is enough because they are emptied together in set_up and
    // filled together below.
    if (Y_phi.rows() == Y.rows() && Y_phi.cols() == Y.cols() && Y_thetaphi.cols() == Y.cols()) return;
    sh_basis_derivatives(L_max, phi, theta, Y_phi, Y_phiphi, Y_theta, Y_thetaphi, Y_thetatheta);
}

void spherical_mesh::evaluate_scalar_field(const Eigen::MatrixXd& c)
{
    if (n_vertices == 0) return;
    if (!coefficient_rows_match(c, L_max, "evaluate_scalar_field")) return;
    Eigen::Map<Eigen::VectorXd> field(vertex_field.data(), n_vertices);
    // The size tests come first because Eigen requires equal sizes when it compares two vectors. A
    // NaN coefficient never equals itself, so such a column is recomputed on each call.
    const bool same = field_cache_valid && field_cache_coefficients.size() == c.rows() &&
                      field_cache_values.size() == static_cast<std::size_t>(n_vertices) &&
                      field_cache_coefficients == c.col(0);
    if (same) {
        // The values are copied back even on a hit, since vertex_field is public and may have been
        // overwritten since the last call.
        field = Eigen::Map<const Eigen::VectorXd>(field_cache_values.data(), n_vertices);
        return;
    }
    field.noalias() = Y * c.col(0);
    field_cache_coefficients = c.col(0);
    field_cache_values.assign(vertex_field.begin(), vertex_field.begin() + n_vertices);
    field_cache_valid = true;
}

// ---- neighbour file ---------------------------------------------------------------

namespace {

// The most a neighbour file of a mesh with these counts can need: one count
// per vertex, and per face corner a ring face and a four-number edge record,
// each number with room for its digits and a generous run of blanks.
std::int64_t neighbour_file_limit(int n_vertices, int n_faces)
{
    // Each of a face's three corners accounts for 1 + 4 numbers, hence 15 per face. A mesh of 12
    // vertices and 20 faces gives 12 + 300 = 312 numbers and a limit of 32 · 312 + 4096 = 14080
    // bytes.
    const std::int64_t numbers = n_vertices + 15 * static_cast<std::int64_t>(n_faces);
    return 32 * numbers + 4096;
}

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Reads decimal integers separated by white space.  A token is the whole run
// of other bytes, so a NUL or any other stray byte makes it invalid.
class integer_reader {
public:
    explicit integer_reader(const std::string& text)
        : p_(text.data()), end_(text.data() + text.size())
    {
    }

    // Leaves value untouched on failure, but the reader may already have moved past the bad token,
    // so callers stop at the first false.
    bool next(long& value)
    {
        if (at_end()) return false;
        const char* start = p_;
        while (p_ < end_ && !is_separator(*p_)) ++p_;
        // Caps the token length before a string is built from it, so a long run of digits is
        // refused without being copied. Leading zeros count towards the 20.
        if (p_ - start > 20) return false;
        int v = 0;
        if (!parse_int_c(std::string(start, p_), v)) return false;
        value = v;
        return true;
    }

    // Not a pure query: it moves past separators. next relies on this to stand at the start of a
    // token, and the final check relies on it to accept trailing blanks.
    bool at_end()
    {
        while (p_ < end_ && is_separator(*p_)) ++p_;
        return p_ == end_;
    }

private:
    const char* p_;
    const char* end_;
};

// Wraps the 1-based corner tables for 0-based callers. has does no range check, so a face number
// from the file must be checked before it is passed in.
struct face_view {
    const int* a;
    const int* b;
    const int* c;
    bool has(int face, int vertex) const  // both 0-based
    {
        return a[face] - 1 == vertex || b[face] - 1 == vertex || c[face] - 1 == vertex;
    }
};

// Parses the records and checks each against the mesh's own faces; on
// failure reason says why.
bool parse_neighbour_records(const std::string& text, int n_vertices, int n_faces,
                             const face_view& faces, std::vector<vertex_ring>& rings,
                             std::string& reason)
{
    // Counts the faces around each vertex from the mesh itself, giving the parser an expected ring
    // size that doesn't depend on the file.
    std::vector<int> incident(n_vertices, 0);
    for (int f = 0; f < n_faces; ++f) {
        ++incident[faces.a[f] - 1];
        ++incident[faces.b[f] - 1];
        ++incident[faces.c[f] - 1];
    }

    integer_reader in(text);
    rings.assign(n_vertices, vertex_ring());
    auto fail = [&](int vertex, const char* why) {
        reason = "vertex " + std::to_string(vertex + 1) + ": " + why;
        return false;
    };
    for (int i = 0; i < n_vertices; ++i) {
        long m;
        if (!in.next(m)) return fail(i, "file ends early or holds a non-number");
        // This match also bounds the ring's allocation and loops. Together with the tests below
        // for membership and repeats, it means an accepted ring holds exactly the faces around the
        // vertex.
        if (m != incident[i]) return fail(i, "face count differs from the mesh");
        vertex_ring ring(static_cast<int>(m));
        for (int j = 0; j < m; ++j) {
            long f;
            if (!in.next(f)) return fail(i, "file ends early or holds a non-number");
            if (f < 1 || f > n_faces) return fail(i, "face number out of range");
            const int face = static_cast<int>(f - 1);
            if (!faces.has(face, i)) return fail(i, "ring face does not contain the vertex");
            for (int k = 0; k < j; ++k)
                if (ring.ring_faces[k] == face) return fail(i, "ring face listed twice");
            ring.ring_faces[j] = face;
        }
        // The edge list has the same length as the face list, as around a vertex of a closed
        // surface: six faces meet along six edges.
        for (int j = 0; j < m; ++j) {
            long v[4];
            for (long& x : v)
                if (!in.next(x)) return fail(i, "file ends early or holds a non-number");
            // Range checks on all four numbers come before the has calls, which use the face
            // numbers as array indices.
            if (v[0] < 1 || v[0] > n_vertices || v[3] < 1 || v[3] > n_vertices)
                return fail(i, "vertex number out of range");
            if (v[1] < 1 || v[1] > n_faces || v[2] < 1 || v[2] > n_faces)
                return fail(i, "face number out of range");
            const int end = static_cast<int>(v[0] - 1);
            const int fa = static_cast<int>(v[1] - 1);
            const int fb = static_cast<int>(v[2] - 1);
            const int test = static_cast<int>(v[3] - 1);
            if (end == i) return fail(i, "edge ends at the vertex itself");
            for (int k = 0; k < j; ++k)
                if (ring.edge_end[k] == end) return fail(i, "edge listed twice");
            // Two different faces that both hold both ends must be the two sides of this edge,
            // which is what the angle between their normals is measured across.
            if (fa == fb || !faces.has(fa, i) || !faces.has(fa, end) || !faces.has(fb, i) ||
                !faces.has(fb, end))
                return fail(i, "edge faces do not both contain the edge");
            if (test == i || test == end || !faces.has(fb, test))
                return fail(i, "test vertex is not the far corner of face B");
            ring.edge_end[j] = end;
            ring.edge_face_a[j] = fa;
            ring.edge_face_b[j] = fb;
            ring.test_vertex[j] = test;
        }
        // Stored only after all its records pass. A later failure still leaves earlier rings
        // filled, so the caller parses into a local list and keeps it only on success.
        rings[i] = std::move(ring);
    }
    if (!in.at_end()) {
        reason = "data after the last vertex";
        return false;
    }
    return true;
}

}  // namespace

void spherical_mesh::init_curvature()
{
    const int n = n_vertices;
    const int f = n_faces;
    for (Eigen::MatrixXd* m : {&X, &X_theta, &X_phi, &X_thetatheta, &X_phiphi, &X_thetaphi, &normal})
        m->setZero(n, 3);
    for (Eigen::MatrixXd* m : {&E, &F, &G, &L, &M, &N, &area_element, &H, &K}) m->setZero(n, 1);

    vertex_field.assign(n, 0.0);
    points.assign(n, mesh_point{0.0, 0.0, 0.0});
    vertex_normals.assign(n, mesh_point{0.0, 0.0, 0.0});
    for (std::vector<double>* a : {&corner_ax, &corner_ay, &corner_az, &corner_bx, &corner_by,
                                   &corner_bz, &corner_cx, &corner_cy, &corner_cz,
                                   &face_cross_length})
        a->assign(f, 0.0);
    for (std::vector<mesh_point>* a : {&face_edge1, &face_edge2, &face_cross, &face_normal})
        a->assign(f, mesh_point{0.0, 0.0, 0.0});
    vertex_mean_curvature.assign(n, 0.0);
    vertex_area.assign(n, 0.0);
    vertex_rings.assign(n, vertex_ring());

    // Stays false unless a candidate file passes every check, so an empty mesh or a failed search
    // also ends with the vertex pass switched off.
    curvature_ready = false;
    if (n == 0) return;

    // The working directory first, then data/ beside the executable.
    const std::string name(tri_file_name);
    std::vector<std::string> candidates = {"./" + name};
    const std::string exe_dir = executable_directory();
    if (!exe_dir.empty()) candidates.push_back(exe_dir + "/data/" + name);

    const face_view faces{face_a, face_b, face_c};
    std::vector<std::string> rejected;
    // The first file that parses wins. A file that exists but fails is noted with its reason and
    // the search goes on, so a bad copy in the working directory doesn't hide a good one in data/.
    for (const std::string& path : candidates) {
        std::string text, reason;
        std::vector<vertex_ring> rings;
        bool parsed = false;
        try {
            if (!read_regular_file(path.c_str(), neighbour_file_limit(n, f), text, reason)) {
                // An absent file is looked for in the next place without comment.
                if (access(path.c_str(), F_OK) != 0) continue;
            } else {
                parsed = parse_neighbour_records(text, n, f, faces, rings, reason);
            }
        } catch (const std::bad_alloc&) {
            reason = "not enough memory to read it";
        }
        if (parsed) {
            // Earlier rejects are reported even on success, so the user learns that the file in
            // the working directory was passed over.
            for (const std::string& r : rejected)
                std::cout << "Ignored neighbour file " << r << std::endl;
            vertex_rings = std::move(rings);
            curvature_ready = true;
            return;
        }
        rejected.push_back(path + " (" + reason + ")");
    }

    std::cout << "Could not initialize curvature information for curvature calculation from "
                 "triangular mesh"
              << std::endl;
    for (const std::string& r : rejected) std::cout << "  rejected " << r << std::endl;
    // An empty list here means that each candidate was absent, as a file that was present but
    // unusable would have been recorded.
    if (rejected.empty()) {
        std::cout << "  " << name << " found neither in the working directory nor in "
                  << (exe_dir.empty() ? std::string("data/") : exe_dir + "/data") << std::endl;
    }
}

// ---- discrete geometry --------------------------------------------------------------

namespace {

constexpr double pi = 3.14159265358979323846;

struct face_totals {
    double area = 0.0;
    double volume = 0.0;
};

}  // namespace

// Face pass shared by compute_geometry and area_volume_of.
template <class Points>
static face_totals face_pass(spherical_mesh& m, const Points& p)
{
    // The per-face arrays are overwritten as the sums build up, so afterwards they describe the
    // points given here, which need not be the mesh's own.
    face_totals t;
    for (int k = 0; k < m.n_faces; ++k) {
        const mesh_point& a = p[m.face_a[k] - 1];
        const mesh_point& b = p[m.face_b[k] - 1];
        const mesh_point& c = p[m.face_c[k] - 1];
        m.corner_ax[k] = a[0];
        m.corner_ay[k] = a[1];
        m.corner_az[k] = a[2];
        m.corner_bx[k] = b[0];
        m.corner_by[k] = b[1];
        m.corner_bz[k] = b[2];
        m.corner_cx[k] = c[0];
        m.corner_cy[k] = c[1];
        m.corner_cz[k] = c[2];
        const mesh_point e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const mesh_point e2{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        m.face_edge1[k] = e1;
        m.face_edge2[k] = e2;
        const mesh_point cr{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
        m.face_cross[k] = cr;
        const double len = std::sqrt(cr[0] * cr[0] + cr[1] * cr[1] + cr[2] * cr[2]);
        m.face_cross_length[k] = len;
        t.area += len / 2.0;
        // A zero-area face has no direction; give it a zero normal, not NaN.
        const mesh_point nrm = len > 0.0 ? mesh_point{cr[0] / len, cr[1] / len, cr[2] / len}
                                         : mesh_point{0.0, 0.0, 0.0};
        m.face_normal[k] = nrm;
        // Adds the signed volume of the tetrahedron from the origin to the face; the minus sign
        // offsets the inward normal. For a = (1,0,0), b = (0,0,1), c = (0,1,0) the cross product
        // is (-1,-1,-1), so the term is 1/3 · 1/√3 · √3/2 = 1/6.
        t.volume += -0.3333333333333333 * (nrm[0] * a[0] + nrm[1] * a[1] + nrm[2] * a[2]) *
                    len / 2.0;
    }
    return t;
}

void spherical_mesh::compute_geometry()
{
    // Must precede the vertex loop, which reads the face normals and cross lengths this call
    // fills.
    const face_totals t = face_pass(*this, points);
    area = std::fabs(t.area);
    volume = std::fabs(t.volume);
    // s is the squared radius of the sphere with this area, and cube_root is that radius cubed.
    // Dividing the volume by 4π/3 times it gives 1 for a perfect sphere and less for other closed
    // shapes; zero area gives 0 instead of a division by zero.
    const double s = area / 4.0 / pi;
    const double cube_root = std::sqrt(s * s * s);
    reduced_volume = cube_root > 0.0 ? std::fabs(volume / (4.1887902047863905 * cube_root)) : 0.0;

    // Cleared before the early return, so a mesh without ring records reports zero rather than
    // totals from an earlier call.
    reduced_bending_energy = 0.0;
    mean_curvature = 0.0;
    if (!curvature_ready) return;

    for (int i = 0; i < n_vertices; ++i) {
        const mesh_point& x = points[i];
        const vertex_ring& ring = vertex_rings[i];
        const int m = ring.count;
        double h = 0.0;
        double share = 0.0;
        mesh_point vn{0.0, 0.0, 0.0};
        // One index walks two separate lists: the ring faces feed the normal and the area share,
        // the edge records feed the curvature. Face j and edge j need not belong together.
        for (int j = 0; j < m; ++j) {
            const mesh_point& fn = face_normal[ring.ring_faces[j]];
            vn[0] += fn[0] / m;
            vn[1] += fn[1] / m;
            vn[2] += fn[2] / m;

            const mesh_point& y_end = points[ring.edge_end[j]];
            const double dx = x[0] - y_end[0], dy = x[1] - y_end[1], dz = x[2] - y_end[2];
            const double D = std::sqrt(dx * dx + dy * dy + dz * dz);

            const mesh_point& nA = face_normal[ring.edge_face_a[j]];
            const mesh_point& nB = face_normal[ring.edge_face_b[j]];
            // Coplanar neighbours can round a hair above 1.
            const double cosine = std::clamp(nA[0] * nB[0] + nA[1] * nB[1] + nA[2] * nB[2], -1.0, 1.0);
            const double angle = std::acos(cosine);

            const mesh_point& y = points[ring.test_vertex[j]];
            // Tells on which side of face A's plane the far corner of face B lies. With inward
            // normals a convex edge gives a positive value and so a negative contribution. Each
            // edge is met from both its ends, so a quarter of length times angle per end adds up
            // to the usual half.
            const double side = (nA[0] * y[0] + nA[1] * y[1] + nA[2] * y[2]) -
                                (nA[0] * x[0] + nA[1] * x[1] + nA[2] * x[2]);
            if (side >= 0.0)
                h += -D * angle / 4.0;
            else
                h += D * angle / 4.0;

            // A third of each ring face's area goes to this vertex, so the shares of all vertices
            // add up to the total area.
            share += face_cross_length[ring.ring_faces[j]] / 2.0 / 3.0;
        }
        vertex_normals[i] = vn;
        vertex_area[i] = share;
        if (area > 0.0) mean_curvature += h / area;
        if (share > 0.0) {
            // Sums 2H² times area over 8π. On a unit sphere H is about -1 and the area about 4π,
            // so the total is about 2 · 4π / 8π = 1.
            reduced_bending_energy += 2.0 * h * h / share / 8.0 / pi;
            vertex_mean_curvature[i] = h / share;
        } else {
            vertex_mean_curvature[i] = 0.0;
        }
    }
}

// The parameters area and volume hide the members of the same name, so the mesh's own totals stay
// as compute_geometry left them. The face arrays do change; call compute_geometry again before
// reading them for the mesh's own points.
void spherical_mesh::area_volume_of(const std::vector<mesh_point>& point_list, double& area,
                                    double& volume)
{
    // Zeroed before the length check, so a refused list gives 0 for both results. A longer list is
    // accepted and its extra points are not read.
    area = 0.0;
    volume = 0.0;
    // Too short a list would be read past its end.
    if (point_list.size() < static_cast<std::size_t>(n_vertices)) {
        std::cout << "area_volume_of: " << point_list.size() << " points for a mesh of "
                  << n_vertices << " vertices; ignored" << std::endl;
        return;
    }
    const face_totals t = face_pass(*this, point_list);
    area = std::fabs(t.area);
    volume = std::fabs(t.volume);
}

// ---- self-intersection ----------------------------------------------------------------

int spherical_mesh::self_intersects() const
{
    // Visits each unordered pair once and stops at the first hit. The work grows with the square
    // of the face count: 1280 faces make 1280 · 1279 / 2 = 818560 pairs when nothing intersects.
    for (int i = 0; i + 1 < n_faces; ++i) {
        const int a0 = face_a[i] - 1, b0 = face_b[i] - 1, c0 = face_c[i] - 1;
        const double* V0 = points[a0].data();
        const double* V1 = points[b0].data();
        const double* V2 = points[c0].data();
        for (int j = i + 1; j < n_faces; ++j) {
            const int a1 = face_a[j] - 1, b1 = face_b[j] - 1, c1 = face_c[j] - 1;
            // Neighbouring faces touch at their common corners, which the triangle test can report
            // as a hit, so a hit counts only when no vertex is shared. The sharing test runs only
            // after a hit.
            if (triangles_intersect(V0, V1, V2, points[a1].data(), points[b1].data(),
                                    points[c1].data()) == 1 &&
                count_shared_vertices(a0, b0, c0, a1, b1, c1) == 0)
                return 1;
        }
    }
    return 0;
}
