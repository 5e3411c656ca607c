// Built-in sphere tables and their neighbour files.

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/platform_io.h"
#include "geometry/sphere_tables.h"

namespace {

// Checks the built-in sphere tables by rederiving what they hold: closed topology, winding,
// rounding, the neighbour files on disk and the construction rules of the icosahedral and ring
// meshes. The parameterised tests run once per row of all_meshes and fetch their table by id,
// while the plain tests at the end pick the ids of one mesh family. Vertex numbers inside faces
// and neighbour files count from 1, but phi and theta are indexed from 0, hence the many "- 1" and
// "+ 1" shifts. Stored angles are rounded to five significant digits, so computed angles go
// through five_digits before an exact comparison.
const double pi = 3.14159265358979323846;

// Expected size and vertex degrees of one table. The degree counts must add up to the vertex
// count, and degree5 - degree7 must be 12 on a closed triangulated sphere: for "uni900.tri", 84 +
// 744 + 72 = 900 and 84 - 72 = 12.
struct mesh_facts {
    int id;
    const char* name;
    int vertices;
    int faces;
    int degree5, degree6, degree7;
};

const mesh_facts all_meshes[] = {
    {1, "ico2.tri", 162, 320, 12, 150, 0},       {2, "ico3.tri", 642, 1280, 12, 630, 0},
    {3, "uni900.tri", 900, 1796, 84, 744, 72},   {4, "ico4.tri", 2562, 5120, 12, 2550, 0},
    {5, "uni10k.tri", 10000, 19996, 316, 9380, 304}, {6, "ico5.tri", 10242, 20480, 12, 10230, 0},
};

// Uses the same axes as the shell's unit sphere, so θ = 0 lies at (0, -1, 0). These axes are a
// pure rotation of the usual (sinθ cosφ, sinθ sinφ, cosθ), so the winding of a face is the same in
// both frames.
Eigen::Vector3d position(const sphere_table& t, int vertex)  // 0-based
{
    const double p = t.phi[vertex], th = t.theta[vertex];
    return {-std::sin(th) * std::sin(p), -std::cos(th), std::sin(th) * std::cos(p)};
}

// Rounds by printing and parsing back, which yields the same double as a five-digit decimal
// literal and so allows exact comparison. For example π prints as 3.1416e+00 and comes back as
// 3.1416, slightly more than π.
double five_digits(double x)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4e", x);
    return std::strtod(buf, nullptr);
}

// Returns false and leaves text alone when the file can't be opened, which callers use to skip
// optional copies. Binary mode keeps the bytes as they are, as the comparison with the generator's
// output needs. An empty file counts as read and gives an empty string.
bool read_file(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// Carries no state of its own; GetParam() supplies the mesh_facts row for the current run.
class sphere_table_test : public ::testing::TestWithParam<mesh_facts> {};

// ---- the tables themselves ---------------------------------------------------

TEST_P(sphere_table_test, CountsAndFaceIndicesInRange)
{
    const mesh_facts& m = GetParam();
    const sphere_table* t = find_sphere_table(m.id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->mesh_id, m.id);
    EXPECT_STREQ(t->name, m.name);
    EXPECT_EQ(t->n_vertices, m.vertices);
    EXPECT_EQ(t->n_faces, m.faces);
    // Follows from Euler's formula when every face is a triangle and each edge has two faces: 2 *
    // 162 - 4 = 320.
    EXPECT_EQ(t->n_faces, 2 * t->n_vertices - 4);
    // Counts how often each vertex is a face corner, so that a vertex left out of the
    // triangulation shows up as a zero at the end. The range check must come first because v - 1
    // indexes this vector.
    std::vector<int> used(t->n_vertices, 0);
    for (int f = 0; f < t->n_faces; ++f) {
        for (int v : {t->face_a[f], t->face_b[f], t->face_c[f]}) {
            ASSERT_GE(v, 1);
            ASSERT_LE(v, t->n_vertices);
            ++used[v - 1];
        }
        EXPECT_TRUE(t->face_a[f] != t->face_b[f] && t->face_b[f] != t->face_c[f] &&
                    t->face_c[f] != t->face_a[f]);
    }
    EXPECT_EQ(std::count(used.begin(), used.end(), 0), 0);
}

TEST_P(sphere_table_test, ClosedSurfaceWithEulerCharacteristicTwo)
{
    const mesh_facts& m = GetParam();
    const sphere_table& t = *find_sphere_table(m.id);
    // Keyed by (from, to) in the winding order of the face. On a closed surface with consistent
    // winding, the two faces at an edge run along it in opposite directions, so each key occurs
    // once and its reverse exists too. A hole lacks the reverse, and a flipped face repeats a key.
    std::map<std::pair<int, int>, int> directed;
    for (int f = 0; f < t.n_faces; ++f) {
        const int c[3] = {t.face_a[f], t.face_b[f], t.face_c[f]};
        for (int k = 0; k < 3; ++k) ++directed[{c[k], c[(k + 1) % 3]}];
    }
    for (const auto& e : directed) {
        EXPECT_EQ(e.second, 1) << "edge " << e.first.first << "-" << e.first.second;
        auto rev = directed.find({e.first.second, e.first.first});
        ASSERT_NE(rev, directed.end()) << "edge " << e.first.first << "-" << e.first.second;
        EXPECT_EQ(rev->second, 1);
    }
    // Each edge was entered once per direction. For "ico2.tri", 320 faces give 960 directed edges,
    // so E = 480 and 162 - 480 + 320 = 2.
    const int E = static_cast<int>(directed.size()) / 2;
    EXPECT_EQ(2 * E, 3 * t.n_faces);
    EXPECT_EQ(t.n_vertices - E + t.n_faces, 2);

    std::vector<std::set<int>> neighbours(t.n_vertices);
    // Adding only the end point is enough, since the reverse edge adds the start point to the
    // other vertex's set.
    for (const auto& e : directed) neighbours[e.first.first - 1].insert(e.first.second);
    std::map<int, int> histogram;
    int defect = 0;
    for (const auto& n : neighbours) {
        ++histogram[static_cast<int>(n.size())];
        defect += 6 - static_cast<int>(n.size());
    }
    // The sum of 6 - degree is 6V - 2E, and with 2E = 3F and F = 2V - 4 that is 12 for any mesh
    // size.
    EXPECT_EQ(defect, 12);
    // Indexing the map yields 0 for a degree that never occurs, as with degree 7 in the
    // icosahedral meshes.
    EXPECT_EQ(histogram[5], m.degree5);
    EXPECT_EQ(histogram[6], m.degree6);
    EXPECT_EQ(histogram[7], m.degree7);
    // Rules out any degree other than 5, 6 or 7.
    EXPECT_EQ(histogram[5] + histogram[6] + histogram[7], t.n_vertices);
}

TEST_P(sphere_table_test, FacesWindInwardAndAreHullFacets)
{
    const sphere_table& t = *find_sphere_table(GetParam().id);
    std::vector<Eigen::Vector3d> p(t.n_vertices);
    for (int i = 0; i < t.n_vertices; ++i) p[i] = position(t, i);
    // Largest distance by which a vertex sticks out beyond a face plane. A face's own corners give
    // about zero, so the bound below only has to absorb floating-point error. Each face is tested
    // against every vertex, about 210 million dot products for "ico5.tri".
    double worst = -1.0;
    for (int f = 0; f < t.n_faces; ++f) {
        const Eigen::Vector3d& a = p[t.face_a[f] - 1];
        const Eigen::Vector3d& b = p[t.face_b[f] - 1];
        const Eigen::Vector3d& c = p[t.face_c[f] - 1];
        const Eigen::Vector3d n = (b - a).cross(c - a);
        // a + b + c points from the centre of the sphere towards the face, so a negative product
        // means the normal points inward. Reversing two corners would flip the sign.
        ASSERT_LT(n.dot(a + b + c), 0.0) << "face " << f + 1;
        // Every other vertex lies on the inner side of the face's plane.
        const Eigen::Vector3d outward = -n.normalized();
        const double offset = outward.dot(a);
        for (const Eigen::Vector3d& q : p) worst = std::max(worst, outward.dot(q) - offset);
    }
    EXPECT_LT(worst, 1e-12);
}

TEST_P(sphere_table_test, AnglesCarryFiveDigitsInRange)
{
    const sphere_table& t = *find_sphere_table(GetParam().id);
    for (int i = 0; i < t.n_vertices; ++i) {
        // Rounding a value that already has five digits changes nothing, so equality shows that no
        // extra digits are stored.
        EXPECT_EQ(t.phi[i], five_digits(t.phi[i])) << i + 1;
        EXPECT_EQ(t.theta[i], five_digits(t.theta[i])) << i + 1;
        EXPECT_GE(t.phi[i], -3.1416);  // in (-π, π] before rounding
        // The limit is 3.1416 and not pi because a stored π is rounded up and would exceed pi.
        EXPECT_LE(t.phi[i], 3.1416);
        EXPECT_GE(t.theta[i], 0.0);
        EXPECT_LE(t.theta[i], 3.1416);
    }
}

// ---- neighbour files ------------------------------------------------------------

// Every record must match the table: ring faces = faces at the vertex, one
// record per edge with both faces of that edge and B's far corner.
void expect_records_match(const sphere_table& t, const std::string& text, const std::string& path)
{
    // Holds 1-based face numbers, as the neighbour file does, under a 0-based vertex index. A
    // fatal assertion in this helper leaves only the helper, so the caller goes on to its next
    // file while the test still counts as failed.
    std::vector<std::set<int>> faces_at(t.n_vertices);
    for (int f = 0; f < t.n_faces; ++f)
        for (int v : {t.face_a[f], t.face_b[f], t.face_c[f]}) faces_at[v - 1].insert(f + 1);
    auto corners = [&](int f) {
        return std::set<int>{t.face_a[f - 1], t.face_b[f - 1], t.face_c[f - 1]};
    };
    // For each vertex in order, the text holds a count m, then m face numbers, then m groups of
    // four: the edge's other end, its two faces and the far corner of the second face. Only
    // whitespace separates them, so one missing number shifts everything after it.
    std::istringstream in(text);
    for (int i = 1; i <= t.n_vertices; ++i) {
        int m = 0;
        ASSERT_TRUE(in >> m) << path << " vertex " << i;
        std::set<int> ring;
        for (int j = 0; j < m; ++j) {
            int f;
            ASSERT_TRUE(in >> f) << path;
            ring.insert(f);
        }
        ASSERT_EQ(ring, faces_at[i - 1]) << path << " vertex " << i;
        // The expected far ends of the edges at vertex i are the other corners of its faces.
        std::set<int> ends, expected_ends;
        for (int f : faces_at[i - 1])
            for (int c : corners(f))
                if (c != i) expected_ends.insert(c);
        for (int j = 0; j < m; ++j) {
            int e, fa, fb, tv;
            ASSERT_TRUE(in >> e >> fa >> fb >> tv) << path;
            ends.insert(e);
            // Faces at i that also contain e, which are the two faces sharing that edge. The set
            // comparison ignores the order of fa and fb; that order is pinned by the far corner
            // checked next.
            std::set<int> both;
            for (int f : faces_at[i - 1])
                if (corners(f).count(e)) both.insert(f);
            ASSERT_EQ(both, (std::set<int>{fa, fb})) << path << " vertex " << i << " edge " << e;
            // Taking both edge ends out of the triangle fb leaves one corner, which must be tv. If
            // fb has corners 4, 9 and 12 and the edge is 4-9, tv must be 12.
            std::set<int> far = corners(fb);
            far.erase(i);
            far.erase(e);
            ASSERT_EQ(far, std::set<int>{tv}) << path << " vertex " << i << " edge " << e;
        }
        ASSERT_EQ(ends, expected_ends) << path << " vertex " << i;
    }
    std::string rest;
    EXPECT_FALSE(in >> rest) << path << " has data after the last vertex";
}

TEST_P(sphere_table_test, NeighbourFileAgreesWithTable)
{
    const sphere_table& t = *find_sphere_table(GetParam().id);
    // A copy may lie beside the executable, in the source tree or in both. Each one found is
    // checked in full and a missing one is skipped, but at least one must exist.
    const std::vector<std::string> places = {executable_directory() + "/data/" + t.name,
                                             std::string(KORVEL_SOURCE_DIR) + "/data/" + t.name};
    int checked = 0;
    for (const std::string& path : places) {
        std::string text;
        if (!read_file(path, text)) continue;
        expect_records_match(t, text, path);
        ++checked;
    }
    EXPECT_GE(checked, 1) << "no neighbour file for " << t.name;
}

INSTANTIATE_TEST_SUITE_P(all, sphere_table_test, ::testing::ValuesIn(all_meshes),
                         [](const ::testing::TestParamInfo<mesh_facts>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the part from the dot on is cut off: "ico2.tri" becomes
                             // "ico2".
                             std::string n = info.param.name;
                             return n.substr(0, n.find('.'));
                         });

TEST(sphere_tables, UnknownIdsSelectNoTable)
{
    // Covers both sides of the valid range 1 to 6, with 7 the first id past its end.
    for (int id : {0, -1, 7, 100}) EXPECT_EQ(find_sphere_table(id), nullptr) << id;
}

// The committed neighbour files are exactly what the generator writes.
TEST(sphere_tables, GeneratorReproducesCommittedNeighbourFiles)
{
    const std::string generator = executable_directory() + "/generate_sphere_meshes";
    ASSERT_EQ(access(generator.c_str(), X_OK), 0) << generator;
    // Must be a writable array, since mkdtemp replaces the X characters in place with the name it
    // creates.
    char dir_template[] = "/tmp/korvel_tri_XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const std::string dir = dir_template;
    const std::string command = generator + " tri " + dir;
    ASSERT_EQ(std::system(command.c_str()), 0);
    int compared = 0;
    for (const mesh_facts& m : all_meshes) {
        std::string fresh, kept;
        ASSERT_TRUE(read_file(dir + "/" + m.name, fresh)) << m.name;
        // A copy absent from the source tree is passed over here, and the final count demands that
        // at least four were compared.
        if (read_file(std::string(KORVEL_SOURCE_DIR) + "/data/" + m.name, kept)) {
            // Comparing inside EXPECT_TRUE keeps a failure message short; EXPECT_EQ would print
            // the contents of both files.
            EXPECT_TRUE(fresh == kept) << m.name << " differs from the generator's output";
            ++compared;
        }
        if (read_file(executable_directory() + "/data/" + m.name, kept)) {
            EXPECT_TRUE(fresh == kept) << "data/" << m.name << " beside the executable differs";
        }
        // rmdir removes only an empty directory, so each generated file has to go first.
        std::remove((dir + "/" + m.name).c_str());
    }
    rmdir(dir.c_str());
    EXPECT_GE(compared, 4);
}

// ---- icosahedral meshes ---------------------------------------------------------

TEST(sphere_tables, IcosahedralVertexListsNest)
{
    // The icosahedral meshes, coarse to fine. Each subdivision appends its new vertices, so a
    // coarse list is the beginning of every finer one: the 162 vertices of "ico2.tri" are the
    // first 162 of "ico3.tri".
    const int ids[] = {1, 2, 4, 6};
    for (int k = 0; k + 1 < 4; ++k) {
        const sphere_table& coarse = *find_sphere_table(ids[k]);
        for (int finer = k + 1; finer < 4; ++finer) {
            const sphere_table& fine = *find_sphere_table(ids[finer]);
            for (int i = 0; i < coarse.n_vertices; ++i) {
                ASSERT_EQ(fine.phi[i], coarse.phi[i]) << fine.name << " vertex " << i + 1;
                ASSERT_EQ(fine.theta[i], coarse.theta[i]) << fine.name << " vertex " << i + 1;
            }
        }
    }
}

TEST(sphere_tables, IcosahedralTellingRows)
{
    struct row {
        int vertex;
        double phi, theta;
    };
    // Vertices 1, 5 and 7 are corners of the base icosahedron, while 13 and 14 are the first
    // midpoints made. Vertex 13 halves the edge 5-8, between (1, 0, g) and (-1, 0, g), and so
    // lands on the pole θ = 0. Vertex 14 halves 8-9, in direction (-1, g, g + 1), which gives φ =
    // 2.1244 and θ = 0.62832.
    const row rows[] = {{1, 0.55357, 1.5708}, {5, 0.0, 0.55357}, {7, 3.1416, 2.588},
                        {13, 0.0, 0.0},       {14, 2.1244, 0.62832}};
    for (int id : {1, 2, 4, 6}) {
        const sphere_table& t = *find_sphere_table(id);
        for (const row& r : rows) {
            EXPECT_EQ(t.phi[r.vertex - 1], r.phi) << t.name << " vertex " << r.vertex;
            EXPECT_EQ(t.theta[r.vertex - 1], r.theta) << t.name << " vertex " << r.vertex;
        }
    }
    // (55, 17, 58) is a face of "ico2.tri" with that winding.
    const sphere_table& t = *find_sphere_table(1);
    bool found = false;
    for (int f = 0; f < t.n_faces; ++f) {
        const int c[3] = {t.face_a[f], t.face_b[f], t.face_c[f]};
        // Tries the three starting corners but not the reversed order, so a face with the opposite
        // winding doesn't match.
        for (int s = 0; s < 3; ++s)
            found = found || (c[s] == 55 && c[(s + 1) % 3] == 17 && c[(s + 2) % 3] == 58);
    }
    EXPECT_TRUE(found);
}

// Subdividing the base icosahedron by the midpoint rule reproduces the stored
// vertex lists exactly after rounding.
TEST(sphere_tables, IcosahedralVerticesFollowTheSubdivisionRule)
{
    // The golden ratio; the twelve corners below are the cyclic permutations of (±g, ±1, 0),
    // scaled to unit length.
    const double g = (1.0 + std::sqrt(5.0)) / 2.0;
    std::vector<Eigen::Vector3d> v = {{g, 1, 0},  {-g, 1, 0}, {-g, -1, 0}, {g, -1, 0},
                                      {1, 0, g},  {1, 0, -g}, {-1, 0, -g}, {-1, 0, g},
                                      {0, g, 1},  {0, -g, 1}, {0, -g, -1}, {0, g, -1}};
    for (auto& x : v) x.normalize();
    std::vector<Eigen::Vector3i> faces = {
        {5, 8, 9},   {5, 10, 8}, {6, 12, 7}, {6, 7, 11}, {1, 4, 5},   {1, 6, 4},  {3, 2, 8},
        {3, 7, 2},   {9, 12, 1}, {9, 2, 12}, {10, 4, 11}, {10, 11, 3}, {9, 1, 5}, {12, 6, 1},
        {5, 4, 10},  {6, 11, 4}, {8, 2, 9},  {7, 12, 2}, {8, 10, 3},  {7, 3, 11}};
    for (auto& f : faces) f -= Eigen::Vector3i::Ones();
    const int ids[] = {1, 2, 4, 6};
    // Vertices, faces and step carry over from one id to the next, so the ids must stay in order
    // of rising subdivision.
    int step = 0;
    for (int id : ids) {
        // After n steps there are 10 * 4^n + 2 vertices: 162, 642, 2562 and 10242 for n = 2 to 5.
        const int wanted_steps = id == 1 ? 2 : id == 2 ? 3 : id == 4 ? 4 : 5;
        while (step < wanted_steps) {
            std::map<std::pair<int, int>, int> mid;
            // Returns the index of the vertex halfway along an edge, creating it on first use. The
            // key ignores direction, so the two faces at an edge share one vertex instead of each
            // adding its own.
            auto midpoint = [&](int a, int b) {
                const auto key = std::make_pair(std::min(a, b), std::max(a, b));
                auto it = mid.find(key);
                if (it != mid.end()) return it->second;
                v.push_back((v[a] + v[b]).normalized());
                return mid[key] = static_cast<int>(v.size()) - 1;
            };
            std::vector<Eigen::Vector3i> next;
            for (const auto& f : faces) {
                // The order of these calls sets the numbers of the new vertices: face by face,
                // edges ab, bc, ca, skipping those already made. The stored lists are compared
                // index by index, so another order would fail even with the same points.
                midpoint(f[0], f[1]);
                midpoint(f[1], f[2]);
                midpoint(f[2], f[0]);
            }
            for (const auto& f : faces) {
                const int ab = midpoint(f[0], f[1]), bc = midpoint(f[1], f[2]),
                          ca = midpoint(f[2], f[0]);
                // Splits the face into three corner triangles and a central one, each keeping the
                // parent's winding. The order of the four matters as well, because the next step
                // numbers its midpoints by walking this list.
                next.push_back({f[0], ab, ca});
                next.push_back({ab, bc, ca});
                next.push_back({ab, f[1], bc});
                next.push_back({ca, bc, f[2]});
            }
            faces.swap(next);
            ++step;
        }
        const sphere_table& t = *find_sphere_table(id);
        ASSERT_EQ(static_cast<int>(v.size()), t.n_vertices);
        for (int i = 0; i < t.n_vertices; ++i) {
            // These are the plain spherical angles about the z axis, not the rotated axes of
            // position().
            ASSERT_EQ(t.phi[i], five_digits(std::atan2(v[i][1], v[i][0]))) << t.name << " " << i + 1;
            ASSERT_EQ(t.theta[i], five_digits(std::acos(v[i][2]))) << t.name << " " << i + 1;
        }
        // Same set of triangles with the same winding, in whatever order.
        std::set<std::array<int, 3>> expected, stored;
        // Rotates the triple until its smallest index comes first, which keeps the winding. (7, 2,
        // 5) becomes (2, 5, 7), while its mirror image (7, 5, 2) becomes (2, 7, 5) and stays
        // distinct.
        auto canonical = [](int a, int b, int c) {
            std::array<int, 3> r = {a, b, c};
            while (r[0] != std::min({a, b, c})) r = {r[1], r[2], r[0]};
            return r;
        };
        for (const auto& f : faces) expected.insert(canonical(f[0], f[1], f[2]));
        for (int f = 0; f < t.n_faces; ++f)
            stored.insert(canonical(t.face_a[f] - 1, t.face_b[f] - 1, t.face_c[f] - 1));
        EXPECT_TRUE(expected == stored) << t.name;
    }
}

// ---- ring meshes -------------------------------------------------------------------

struct ring_facts {
    int id;
    // Vertex count including both poles, so the rings hold N - 2 vertices between them.
    int N;
    std::vector<int> counts;  // empty: check the formula with its exceptions
    std::vector<double> first_thetas;
    std::vector<double> starts;  // leading start angles
};

// Rings of a ring mesh, from its vertex list: vertex 1 and N are the poles,
// each ring shares one θ.
std::vector<std::vector<int>> rings_of(const sphere_table& t)
{
    // Returns 0-based indices in vertex order. Exact comparison of θ works because all vertices of
    // a ring store the same rounded value; a new value starts the next ring.
    std::vector<std::vector<int>> rings;
    for (int i = 1; i + 1 < t.n_vertices; ++i) {
        if (rings.empty() || t.theta[i] != t.theta[rings.back().front()]) rings.emplace_back();
        rings.back().push_back(i);
    }
    return rings;
}

TEST(sphere_tables, RingMeshesFollowTheZoneRule)
{
    const ring_facts meshes[] = {
        {3,
         900,
         {6, 12, 18, 24, 29, 34, 38, 42, 45, 48, 50, 51, 52, 52, 51, 50, 48, 45, 42, 38, 34, 29, 24,
          18, 12, 6},
         {0.12165, 0.23412, 0.34999},
         {0.5236,  1.8326,  -2.7925, -1.3526, -0.30092, 0.56891, 1.313,   1.9783, 2.5817,
          -3.1386, -2.6124, -2.1085, -1.6145, -1.0708,  -0.5863, -0.09227, 0.413, 0.94096,
          1.5045,  2.1068,  2.773,   -2.7678, -1.8966,  -0.80577, 0.67776, 2.5104}},
        {5, 10000, {}, {0.038288, 0.07413, 0.10913}, {0.4488, 1.3809}},
    };
    for (const ring_facts& r : meshes) {
        const sphere_table& t = *find_sphere_table(r.id);
        SCOPED_TRACE(t.name);
        ASSERT_EQ(t.n_vertices, r.N);
        EXPECT_EQ(t.phi[0], 0.0);
        EXPECT_EQ(t.theta[0], 0.0);
        EXPECT_EQ(t.phi[r.N - 1], 0.0);
        EXPECT_EQ(t.theta[r.N - 1], 3.1416);

        // The rule gives each vertex an equal share 4π/N of the sphere. A polar cap of that area
        // has cos(cap) = 1 - 2/N, about 0.06668 for N = 900. The band between the caps is cut into
        // steps close to the side of a square of that area: 3.00824 / 0.11816 = 25.46, rounded up
        // to K = 26 rings.
        const double cap = std::acos(1.0 - 2.0 / r.N);
        const int K = static_cast<int>(std::ceil((pi - 2.0 * cap) / std::sqrt(4.0 * pi / r.N)));
        const double alpha = (pi - 2.0 * cap) / K;
        std::vector<int> counts = r.counts;
        if (counts.empty()) {
            for (int k = 1; k <= K; ++k)
                counts.push_back(static_cast<int>(std::lround(
                    r.N / 2.0 * (std::cos(cap + (k - 1) * alpha) - std::cos(cap + k * alpha)))));
            // The table departs from plain rounding in four rings. The rounded values are checked
            // first, then replaced; the changes +1, -1, -1 and +1 cancel, so the total is
            // unaffected.
            EXPECT_EQ(counts[7], 49);
            EXPECT_EQ(counts[21], 124);
            EXPECT_EQ(counts[70], 105);
            EXPECT_EQ(counts[82], 37);
            counts[7] = 50;
            counts[21] = 123;
            counts[70] = 104;
            counts[82] = 38;
        }
        const auto rings = rings_of(t);
        ASSERT_EQ(static_cast<int>(rings.size()), K);
        // c counts the vertices from the first pole down to the current ring and starts at 1 for
        // the pole itself.
        int total = 0, c = 1;
        double b_prev = cap;
        for (int k = 0; k < K; ++k) {
            ASSERT_EQ(static_cast<int>(rings[k].size()), counts[k]) << "ring " << k + 1;
            total += counts[k];
            c += counts[k];
            // Angle of the circle that encloses c equal shares. A ring sits midway between two
            // such circles: for N = 900 the first ring brings c to 7, b is 0.17661, and the mean
            // with the cap's 0.06668 is 0.12165.
            const double b = std::acos(1.0 - 2.0 * c / r.N);
            EXPECT_EQ(t.theta[rings[k][0]], five_digits((b_prev + b) / 2.0)) << "ring " << k + 1;
            b_prev = b;
            if (k < static_cast<int>(r.first_thetas.size())) {
                EXPECT_EQ(t.theta[rings[k][0]], r.first_thetas[k]);
            }
            if (k < static_cast<int>(r.starts.size())) {
                EXPECT_EQ(t.phi[rings[k][0]], r.starts[k]) << "ring " << k + 1;
            }
            // Equal spacing from the start angle, in vertex order.
            const int n = counts[k];
            for (int j = 0; j < n; ++j) {
                // remainder folds the difference into [-π, π], so the jump of φ at ±π does no
                // harm. In a six-vertex ring starting at 0.5236, the fourth vertex belongs at
                // 3.6652 and is stored as -2.618; the raw difference of -6.2832 folds to about
                // zero.
                double d = std::remainder(t.phi[rings[k][j]] - t.phi[rings[k][0]] - 2.0 * pi * j / n,
                                          2.0 * pi);
                // Each stored angle can be off by up to 5e-5 from rounding, so a difference of two
                // can be off by 1e-4.
                EXPECT_LT(std::fabs(d), 2e-4) << "ring " << k + 1 << " vertex " << j;
            }
        }
        EXPECT_EQ(total, r.N - 2);
        // The first ring starts half a spacing from φ = 0: π / 6 gives 0.5236 for six vertices.
        EXPECT_EQ(t.phi[rings[0][0]], five_digits(pi / counts[0]));
    }
}

// Every face joins two consecutive rings (the poles counting as rings).
TEST(sphere_tables, RingMeshFacesJoinConsecutiveRings)
{
    for (int id : {3, 5}) {
        const sphere_table& t = *find_sphere_table(id);
        // The first pole keeps the initial 0, the rings are numbered from 1, and the last vertex
        // gets one more than the last ring, so both poles fit the same consecutive numbering.
        std::vector<int> ring_of(t.n_vertices, 0);
        const auto rings = rings_of(t);
        for (std::size_t k = 0; k < rings.size(); ++k)
            for (int v : rings[k]) ring_of[v] = static_cast<int>(k) + 1;
        ring_of[t.n_vertices - 1] = static_cast<int>(rings.size()) + 1;
        for (int f = 0; f < t.n_faces; ++f) {
            const int r[3] = {ring_of[t.face_a[f] - 1], ring_of[t.face_b[f] - 1],
                              ring_of[t.face_c[f] - 1]};
            EXPECT_LE(*std::max_element(r, r + 3) - *std::min_element(r, r + 3), 1)
                << t.name << " face " << f + 1;
        }
    }
}

}  // namespace
