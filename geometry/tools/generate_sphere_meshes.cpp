// Builds the six built-in unit-sphere meshes and writes them out as
//   sources <dir>          C++ table sources sphere_table_<name>.cpp
//   tri <dir> [name ...]   neighbour files (<name>.tri), all six by default
// Output is deterministic: the same program always writes the same bytes.
//
// Icosahedral meshes: base icosahedron in a fixed vertex and face order,
// midpoint subdivision (each vertex list nests the coarser one).  Ring meshes:
// two poles and latitude rings of near-equal area per vertex; the faces are the
// convex hull, built strip by strip between consecutive rings.
//
// Angles are stored with five significant digits, faces 1-based and wound
// inward.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

const double pi = 3.14159265358979323846;

using vec3 = std::array<double, 3>;
using face = std::array<int, 3>;  // 0-based while building

vec3 add(const vec3& a, const vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
vec3 sub(const vec3& a, const vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const vec3& a, const vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
vec3 cross(const vec3& a, const vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
vec3 normalized(const vec3& a)
{
    const double l = std::sqrt(dot(a, a));
    return {a[0] / l, a[1] / l, a[2] / l};
}

// Nearest double to the five-significant-digit decimal of x.
double round5(double x)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4e", x);
    return std::strtod(buf, nullptr);
}

// Point of the construction frame for stored angles.
vec3 unit_vector(double phi, double theta)
{
    return {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
}

struct mesh {
    int id = 0;
    std::string name;
    std::vector<double> phi, theta;  // stored (rounded) angles
    std::vector<face> faces;         // 0-based, inward
};

// Turns every face inward: ((b-a) × (c-a)) · (a+b+c) < 0 at the stored angles.
void wind_inward(mesh& m)
{
    std::vector<vec3> p(m.phi.size());
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = unit_vector(m.phi[i], m.theta[i]);
    for (face& f : m.faces) {
        const vec3& a = p[f[0]];
        const vec3& b = p[f[1]];
        const vec3& c = p[f[2]];
        if (dot(cross(sub(b, a), sub(c, a)), add(add(a, b), c)) > 0.0) std::swap(f[1], f[2]);
    }
}

// ---- icosahedral meshes -----------------------------------------------------

mesh icosahedral(int id, const char* name, int steps)
{
    const double g = (1.0 + std::sqrt(5.0)) / 2.0;
    std::vector<vec3> v = {{g, 1, 0},  {-g, 1, 0}, {-g, -1, 0}, {g, -1, 0},
                           {1, 0, g},  {1, 0, -g}, {-1, 0, -g}, {-1, 0, g},
                           {0, g, 1},  {0, -g, 1}, {0, -g, -1}, {0, g, -1}};
    for (vec3& x : v) x = normalized(x);
    const int base[20][3] = {{5, 8, 9},   {5, 10, 8},  {6, 12, 7},  {6, 7, 11},  {1, 4, 5},
                             {1, 6, 4},   {3, 2, 8},   {3, 7, 2},   {9, 12, 1},  {9, 2, 12},
                             {10, 4, 11}, {10, 11, 3}, {9, 1, 5},   {12, 6, 1},  {5, 4, 10},
                             {6, 11, 4},  {8, 2, 9},   {7, 12, 2},  {8, 10, 3},  {7, 3, 11}};
    std::vector<face> faces;
    for (const auto& f : base) faces.push_back({f[0] - 1, f[1] - 1, f[2] - 1});

    for (int s = 0; s < steps; ++s) {
        std::map<std::pair<int, int>, int> midpoint;
        auto mid = [&](int a, int b) {
            const std::pair<int, int> key(std::min(a, b), std::max(a, b));
            auto it = midpoint.find(key);
            if (it != midpoint.end()) return it->second;
            v.push_back(normalized(add(v[a], v[b])));
            const int k = static_cast<int>(v.size()) - 1;
            midpoint[key] = k;
            return k;
        };
        // Midpoints are numbered in face order, edges (a,b), (b,c), (c,a).
        for (const face& f : faces) {
            mid(f[0], f[1]);
            mid(f[1], f[2]);
            mid(f[2], f[0]);
        }
        std::vector<face> next;
        next.reserve(faces.size() * 4);
        for (const face& f : faces) {
            const int a = f[0], b = f[1], c = f[2];
            const int ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
            next.push_back({a, ab, ca});
            next.push_back({ab, bc, ca});
            next.push_back({ab, b, bc});
            next.push_back({ca, bc, c});
        }
        faces.swap(next);
    }

    mesh m;
    m.id = id;
    m.name = name;
    for (const vec3& x : v) {
        m.phi.push_back(round5(std::atan2(x[1], x[0])));
        m.theta.push_back(round5(std::acos(x[2])));
    }
    m.faces = faces;
    return m;
}

// ---- ring meshes ----------------------------------------------------------------

double wrap_angle(double a)
{
    while (a > pi) a -= 2.0 * pi;
    while (a <= -pi) a += 2.0 * pi;
    return a;
}

// Strip between ring A (upper) and ring B (lower), each listed by increasing
// azimuth.  The two rings are coaxial circles, so the hull facet on an edge of
// one ring takes the vertex of the other ring nearest in azimuth to the edge's
// midpoint: walking both rings' edge midpoints in azimuth order gives the
// strip.  Equal midpoints (a symmetric trapezoid, whose two faces are coplanar)
// alternate between the two diagonals in the order met over the whole mesh
// (counted in ties), the first one taking the edge of ring B first.
void ring_strip(const std::vector<int>& A, const std::vector<int>& B,
                const std::vector<double>& phi, int& ties, std::vector<face>& out)
{
    const int n = static_cast<int>(A.size());
    const int m = static_cast<int>(B.size());
    auto forward = [](double from, double to) {
        double d = std::fmod(to - from, 2.0 * pi);
        if (d < 0.0) d += 2.0 * pi;
        return d;
    };
    auto midpoint = [&](const std::vector<int>& R, int i) {
        const int s = static_cast<int>(R.size());
        return phi[R[i]] + forward(phi[R[i]], phi[R[(i + 1) % s]]) / 2.0;
    };
    // Azimuths measured forward from the first edge midpoint of ring A.
    const double origin = midpoint(A, 0);
    std::vector<double> du(n), dl(m);
    for (int i = 0; i < n; ++i) du[i] = i == 0 ? 0.0 : forward(origin, midpoint(A, i));
    for (int j = 0; j < m; ++j) {
        dl[j] = forward(origin, midpoint(B, j));
        if (dl[j] > 2.0 * pi - 1e-9) dl[j] = 0.0;  // same midpoint as A's first edge
    }
    int j0 = 0;
    for (int j = 1; j < m; ++j)
        if (dl[j] < dl[j0]) j0 = j;

    int ia = 0, jb = 0;
    while (ia < n || jb < m) {
        const int j = (j0 + jb) % m;
        bool upper;
        if (jb == m) {
            upper = true;
        } else if (ia == n) {
            upper = false;
        } else if (std::fabs(du[ia] - dl[j]) <= 1e-9) {
            upper = ties++ % 2 == 1;
        } else {
            upper = du[ia] < dl[j];
        }
        if (upper) {
            out.push_back({A[ia], A[(ia + 1) % n], B[j]});
            ++ia;
        } else {
            out.push_back({A[ia % n], B[(j + 1) % m], B[j]});
            ++jb;
        }
    }
}

// Number of vertices of each ring and its colatitude.
void ring_layout(int N, const std::vector<std::pair<int, int>>& overrides,
                 std::vector<int>& counts, std::vector<double>& thetas)
{
    const double theta_cap = std::acos(1.0 - 2.0 / N);
    const int K = static_cast<int>(std::ceil((pi - 2.0 * theta_cap) / std::sqrt(4.0 * pi / N)));
    const double alpha = (pi - 2.0 * theta_cap) / K;
    counts.assign(K, 0);
    for (int k = 1; k <= K; ++k) {
        const double zone = N / 2.0 * (std::cos(theta_cap + (k - 1) * alpha) -
                                       std::cos(theta_cap + k * alpha));
        counts[k - 1] = static_cast<int>(std::lround(zone));
    }
    for (const auto& o : overrides) counts[o.first - 1] = o.second;
    thetas.assign(K, 0.0);
    double b_prev = theta_cap;
    int c = 1;
    for (int k = 0; k < K; ++k) {
        c += counts[k];
        const double b = std::acos(1.0 - 2.0 * c / N);
        thetas[k] = (b_prev + b) / 2.0;
        b_prev = b;
    }
}

mesh ring_mesh(int id, const char* name, int N, const std::vector<std::pair<int, int>>& overrides,
               const std::vector<double>& starts)
{
    std::vector<int> counts;
    std::vector<double> thetas;
    ring_layout(N, overrides, counts, thetas);
    const int K = static_cast<int>(counts.size());

    mesh m;
    m.id = id;
    m.name = name;
    std::vector<std::vector<int>> rings;
    m.phi.push_back(0.0);
    m.theta.push_back(0.0);
    rings.push_back({0});
    for (int k = 0; k < K; ++k) {
        // Ring 1 starts half a step off zero; the others at their table constant.
        const double phi0 = k == 0 ? pi / counts[0] : starts[k];
        std::vector<int> ring;
        for (int j = 0; j < counts[k]; ++j) {
            ring.push_back(static_cast<int>(m.phi.size()));
            m.phi.push_back(round5(wrap_angle(phi0 + 2.0 * pi * j / counts[k])));
            m.theta.push_back(round5(thetas[k]));
        }
        // Listed by increasing azimuth for the strip zipper.
        std::vector<int> sorted = ring;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](int a, int b) { return m.phi[a] < m.phi[b]; });
        rings.push_back(sorted);
    }
    m.phi.push_back(0.0);
    m.theta.push_back(round5(pi));
    rings.push_back({N - 1});

    const std::vector<int>& first = rings[1];
    for (std::size_t j = 0; j < first.size(); ++j)
        m.faces.push_back({0, first[j], first[(j + 1) % first.size()]});
    int ties = 0;
    for (int k = 1; k < K; ++k) ring_strip(rings[k], rings[k + 1], m.phi, ties, m.faces);
    const std::vector<int>& last = rings[K];
    for (std::size_t j = 0; j < last.size(); ++j)
        m.faces.push_back({last[j], last[(j + 1) % last.size()], N - 1});
    wind_inward(m);
    return m;
}

// Start angles of every ring of "uni900.tri" (ring 1 follows its rule).
const std::vector<double> uni900_starts = {
    0.5236,  1.8326,   -2.7925, -1.3526, -0.30092, 0.56891, 1.313,   1.9783, 2.5817,
    -3.1386, -2.6124,  -2.1085, -1.6145, -1.0708,  -0.5863, -0.09227, 0.413, 0.94096,
    1.5045,  2.1068,   2.773,   -2.7678, -1.8966,  -0.80577, 0.67776, 2.5104};

// Start angles of every ring of "uni10k.tri" (ring 1 follows its rule).  Rings
// 3.. were chosen once, each a small shift against the ring before, so that the
// vertex degrees come out as 316 of 5, 9380 of 6 and 304 of 7; keep them fixed.
const std::vector<double> uni10k_starts = {
    0.4488, 1.3809, 1.5989, 1.3863, 1.4186, 1.3999, 1.4049, 1.4123,
    1.4134, 1.4247, 1.4153, 1.4161, 1.4168, 1.4175, 1.4182, 1.4188,
    1.4194, 1.4229, 1.4205, 1.421, 1.4215, 1.422, 1.4225, 1.4229,
    1.4245, 1.4249, 1.4264, 1.4268, 1.4282, 1.4296, 1.43, 1.4314,
    1.4318, 1.4331, 1.4335, 1.4348, 1.4351, 1.4364, 1.4367, 1.4379,
    1.4382, 1.4385, 1.4388, 1.4391, 1.4394, 1.4397, 1.44, 1.4403,
    1.4406, 1.4409, 1.4422, 1.4425, 1.4438, 1.4442, 1.4455, 1.4459,
    1.4473, 1.4477, 1.4491, 1.4495, 1.451, 1.4514, 1.4529, 1.4533,
    1.4549, 1.4554, 1.4571, 1.4576, 1.4595, 1.46, 1.4621, 1.4627,
    1.465, 1.4657, 1.4683, 1.469, 1.4719, 1.4728, 1.4841, 1.4852,
    1.4992, 1.5006, 1.5104, 1.5224, 1.5499, 1.677, 1.6815, 1.6898};

std::vector<mesh> build_all()
{
    std::vector<mesh> all;
    all.push_back(icosahedral(1, "ico2.tri", 2));
    all.push_back(icosahedral(2, "ico3.tri", 3));
    all.push_back(ring_mesh(3, "uni900.tri", 900, {}, uni900_starts));
    all.push_back(icosahedral(4, "ico4.tri", 4));
    all.push_back(ring_mesh(5, "uni10k.tri", 10000, {{8, 50}, {22, 123}, {71, 104}, {83, 38}},
                            uni10k_starts));
    all.push_back(icosahedral(6, "ico5.tri", 5));
    return all;
}

// ---- output -------------------------------------------------------------------

// Writes to a temporary name first so that readers never see half a file.
bool write_file(const std::string& path, const std::string& text)
{
    const std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", tmp.c_str());
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0 || !ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

std::string base_name(const std::string& name) { return name.substr(0, name.find('.')); }

template <class T, class Fmt>
void append_list(std::string& s, const char* type, const char* var, const std::vector<T>& values,
                 Fmt fmt)
{
    s += "const ";
    s += type;
    s += " ";
    s += var;
    s += "[] = {\n";
    char buf[64];
    for (std::size_t i = 0; i < values.size(); ++i) {
        fmt(buf, sizeof buf, values[i]);
        s += buf;
        s += (i + 1 == values.size()) ? "\n" : ((i + 1) % 12 == 0 ? ",\n" : ", ");
    }
    s += "};\n";
}

std::string table_source(const mesh& m)
{
    const std::string b = base_name(m.name);
    std::string s;
    s += "// Generated by geometry/tools/generate_sphere_meshes.cpp; do not edit.\n";
    s += "#include \"geometry/sphere_tables.h\"\n\nnamespace {\n\n";
    auto real = [](char* buf, std::size_t n, double x) { std::snprintf(buf, n, "%.5g", x); };
    auto integer = [](char* buf, std::size_t n, int x) { std::snprintf(buf, n, "%d", x); };
    append_list(s, "double", "phi", m.phi, real);
    append_list(s, "double", "theta", m.theta, real);
    std::vector<int> fa, fb, fc;
    for (const face& f : m.faces) {
        fa.push_back(f[0] + 1);
        fb.push_back(f[1] + 1);
        fc.push_back(f[2] + 1);
    }
    append_list(s, "int", "face_a", fa, integer);
    append_list(s, "int", "face_b", fb, integer);
    append_list(s, "int", "face_c", fc, integer);
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "\n}  // namespace\n\nextern const sphere_table sphere_table_%s = {%d, \"%s\", "
                  "%d, %d, phi, theta, face_a, face_b, face_c};\n",
                  b.c_str(), m.id, m.name.c_str(), static_cast<int>(m.phi.size()),
                  static_cast<int>(m.faces.size()));
    s += buf;
    return s;
}

// Per vertex: the count, the ring faces in fan order, then one record per
// edge: other end, the two faces of the edge, the far corner of the second.
// Fan order: starting at the first face (in table order) around the vertex,
// each next face shares the previous face's last edge at the vertex.
bool neighbour_text(const mesh& m, std::string& s)
{
    const int n = static_cast<int>(m.phi.size());
    std::vector<std::vector<int>> around(n);
    for (int f = 0; f < static_cast<int>(m.faces.size()); ++f)
        for (int c : m.faces[f]) around[c].push_back(f);
    char buf[96];
    for (int i = 0; i < n; ++i) {
        const std::vector<int>& fs = around[i];
        // Corners after i in the face's own order: (i, u, w).
        auto after = [&](int f, int& u, int& w) {
            const face& t = m.faces[f];
            const int k = t[0] == i ? 0 : (t[1] == i ? 1 : 2);
            u = t[(k + 1) % 3];
            w = t[(k + 2) % 3];
        };
        std::vector<int> fan = {fs.front()};
        while (fan.size() < fs.size()) {
            int u, w;
            after(fan.back(), u, w);
            int next = -1;
            for (int f : fs) {
                int u2, w2;
                after(f, u2, w2);
                if (u2 == w) next = f;
            }
            if (next < 0 || next == fan.front()) {
                std::fprintf(stderr, "%s: vertex %d has no closed fan\n", m.name.c_str(), i + 1);
                return false;
            }
            fan.push_back(next);
        }
        const int count = static_cast<int>(fan.size());
        std::snprintf(buf, sizeof buf, "%d\n", count);
        s += buf;
        for (int j = 0; j < count; ++j) {
            std::snprintf(buf, sizeof buf, j + 1 < count ? "%d\t" : "%d\n", fan[j] + 1);
            s += buf;
        }
        for (int j = 0; j < count; ++j) {
            int u, w, x, y;
            after(fan[j], u, w);
            const int other = fan[(j + 1) % count];
            after(other, x, y);
            std::snprintf(buf, sizeof buf, "%d\t%d\t%d\t%d\n", w + 1, fan[j] + 1, other + 1, y + 1);
            s += buf;
        }
    }
    return true;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: generate_sphere_meshes sources <dir>\n"
                 "       generate_sphere_meshes tri <dir> [name.tri ...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return usage();
    const std::string mode = argv[1];
    const std::string dir = argv[2];
    const std::vector<mesh> all = build_all();
    if (mode == "sources") {
        for (const mesh& m : all)
            if (!write_file(dir + "/sphere_table_" + base_name(m.name) + ".cpp", table_source(m)))
                return 1;
        return 0;
    }
    if (mode == "tri") {
        for (const mesh& m : all) {
            bool wanted = argc == 3;
            for (int a = 3; a < argc; ++a) wanted = wanted || m.name == argv[a];
            if (!wanted) continue;
            std::string text;
            if (!neighbour_text(m, text) || !write_file(dir + "/" + m.name, text)) return 1;
        }
        return 0;
    }
    return usage();
}
