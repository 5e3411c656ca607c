// spherical_mesh: evaluation at the vertices, neighbour files, discrete geometry.

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "geometry/basis_product.h"
#include "geometry/platform_io.h"
#include "geometry/spherical_mesh.h"
#include "geometry/spherical_harmonics.h"
#include "hostile_file_support.h"

namespace {

const double pi = 3.14159265358979323846;

// One column of (L + 1)² basis coefficients per Cartesian coordinate, with (l, m) at index l * l +
// l + m.
struct coefficients {
    Eigen::MatrixXd x, y, z;
};

int basis_size(int L) { return (L + 1) * (L + 1); }

// x = -a sin θ sin φ, y = -b cos θ, z = c sin θ cos φ.
coefficients ellipsoid(int L, double a, double b, double c)
{
    coefficients k{Eigen::MatrixXd::Zero(basis_size(L), 1), Eigen::MatrixXd::Zero(basis_size(L), 1),
                   Eigen::MatrixXd::Zero(basis_size(L), 1)};
    // The degree 1 basis functions at indices 1, 2 and 3 are -√3 sin θ sin φ, √3 cos θ and -√3 sin
    // θ cos φ, so dividing by √3 with these signs gives the surface above. Index 3 must exist, so
    // L has to be at least 1.
    k.x(1) = a / std::sqrt(3.0);
    k.y(2) = -b / std::sqrt(3.0);
    k.z(3) = -c / std::sqrt(3.0);
    return k;
}

coefficients unit_sphere(int L) { return ellipsoid(L, 1.0, 1.0, 1.0); }

void place(spherical_mesh& m, const coefficients& k) { m.evaluate_surface(k.x, k.y, k.z); }

std::string read_text(const std::string& path)
{
    // A missing file gives an empty string, so callers assert that the text is not empty before
    // they build cases from it.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs each test in a fresh empty working directory.
class in_temp_dir : public ::testing::Test {
protected:
    void SetUp() override
    {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        old_dir_ = buf;
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char dir_template[] = "/tmp/korvel_mesh_XXXXXX";
        ASSERT_NE(mkdtemp(dir_template), nullptr);
        dir_ = dir_template;
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override
    {
        // rmdir removes empty directories only, so each file a test leaves behind must be listed
        // in written_. The process also moves back to the old directory before the temporary one
        // is deleted.
        for (const std::string& f : written_) std::remove((dir_ + "/" + f).c_str());
        EXPECT_EQ(chdir(old_dir_.c_str()), 0);
        rmdir(dir_.c_str());
    }
    void write(const std::string& name, const std::string& text)
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the code under test opens it.
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
        written_.push_back(name);
    }
    std::string dir_, old_dir_;
    std::vector<std::string> written_;
};

// ---- evaluation at the vertices --------------------------------------------------------

class mesh_by_id : public ::testing::TestWithParam<int> {};

TEST_P(mesh_by_id, UnitSphereGivesItsClosedForms)
{
    spherical_mesh m(3, GetParam());
    ASSERT_GT(m.n_vertices, 0);
    place(m, unit_sphere(3));
    int poles = 0;
    for (int i = 0; i < m.n_vertices; ++i) {
        const double p = m.phi(i), t = m.theta(i);
        // The basis sees θ only through cos θ and sqrt(1 - cos²θ): the south
        // pole, stored as 3.1416 > π, acts as a point just short of the pole.
        const double st = std::sqrt(1.0 - std::cos(t) * std::cos(t));
        const Eigen::RowVector3d x(-st * std::sin(p), -std::cos(t), st * std::cos(p));
        ASSERT_LT((m.X.row(i) - x).norm(), 1e-13) << i;
        EXPECT_EQ(m.points[i][0], m.X(i, 0));
        EXPECT_EQ(m.points[i][1], m.X(i, 1));
        EXPECT_EQ(m.points[i][2], m.X(i, 2));
        // On the unit sphere X_θ has length 1, X_φ has length sin θ and the two are perpendicular,
        // which gives E, F and G. The area element sqrt(EG - F²) is then sin θ.
        EXPECT_NEAR(m.E(i), 1.0, 1e-13);
        EXPECT_NEAR(m.F(i), 0.0, 1e-13);
        EXPECT_NEAR(m.G(i), st * st, 1e-13);
        EXPECT_NEAR(m.area_element(i), st, 1e-12);
        if (t == 0.0) {
            // X_φ vanishes where θ is stored as exactly 0: no tangent plane.
            ++poles;
            EXPECT_EQ(m.area_element(i), 0.0);
            // A zero area element leaves the curvature undefined, and the mesh reports that as
            // NaN. The comparisons below would fail on it, so the loop moves on to the next
            // vertex.
            EXPECT_TRUE(std::isnan(m.H(i)));
            continue;
        }
        ASSERT_LT((m.normal.row(i) + x).norm(), 1e-9) << i;  // inward
        EXPECT_NEAR(m.L(i), 1.0, 1e-9);
        EXPECT_NEAR(m.M(i), 0.0, 1e-9);
        EXPECT_NEAR(m.N(i), st * st, 1e-9);
        // L and N are positive for the inward normal, yet the mesh counts a sphere's mean
        // curvature as negative; K does not depend on that sign. The tolerance is wider because
        // near the stored south pole sin²θ is only about 5.4e-11, and dividing by it magnifies
        // rounding.
        EXPECT_NEAR(m.H(i), -1.0, 1e-6) << i;
        EXPECT_NEAR(m.K(i), 1.0, 1e-6) << i;
    }
    // Exactly one vertex is stored at θ = 0, so no more than one may have skipped the normal and
    // curvature checks.
    EXPECT_EQ(poles, 1);
}

TEST_P(mesh_by_id, EllipsoidGivesClosedFormCurvatures)
{
    const double a = 1.5, b = 0.8, c = 1.2;
    spherical_mesh m(2, GetParam());
    place(m, ellipsoid(2, a, b, c));
    int checked = 0;
    for (int i = 0; i < m.n_vertices; ++i) {
        if (std::sin(m.theta(i)) < 1e-3) continue;  // the poles of the parametrisation
        const double x = m.X(i, 0), y = m.X(i, 1), z = m.X(i, 2);
        ASSERT_NEAR(x * x / (a * a) + y * y / (b * b) + z * z / (c * c), 1.0, 1e-12);
        // h is the length of (x/a², y/b², z/c²), and both closed forms follow from it. For a = b =
        // c = 1 it is 1, which gives K = 1 and H = -|1 - 3| / 2 = -1.
        const double h = std::sqrt(x * x / std::pow(a, 4) + y * y / std::pow(b, 4) +
                                   z * z / std::pow(c, 4));
        const double abc2 = a * a * b * b * c * c;
        const double K = 1.0 / (abc2 * std::pow(h, 4));
        const double H = -std::fabs(x * x + y * y + z * z - a * a - b * b - c * c) /
                         (2.0 * abc2 * std::pow(h, 3));
        EXPECT_NEAR(m.K(i), K, 1e-9 * K) << i;
        EXPECT_NEAR(m.H(i), H, 1e-9 * std::fabs(H)) << i;
        ++checked;
    }
    // At most the two poles may be skipped. Without this bound the test would pass even if the
    // filter above dropped every vertex.
    EXPECT_GE(checked, m.n_vertices - 2);
}

INSTANTIATE_TEST_SUITE_P(all, mesh_by_id, ::testing::Values(1, 2, 3, 4, 5, 6));

TEST(spherical_mesh, EvaluatePositionsTouchesOnlyPositions)
{
    spherical_mesh m(2, 1);
    place(m, unit_sphere(2));
    // These are copies taken from the sphere. The next call moves the positions to a different
    // ellipsoid, so a derivative or normal that was recomputed as well would no longer match them.
    const Eigen::MatrixXd X_theta = m.X_theta, H = m.H, normal = m.normal;
    const coefficients big = ellipsoid(2, 3.0, 2.0, 5.0);
    m.evaluate_positions(big.x, big.y, big.z);
    for (int i = 0; i < m.n_vertices; ++i) {
        EXPECT_NEAR(m.points[i][0], 3.0 * -std::sin(m.theta(i)) * std::sin(m.phi(i)), 1e-12);
        EXPECT_EQ(m.points[i][1], m.X(i, 1));
    }
    EXPECT_TRUE(m.X_theta == X_theta);
    // NaN compares unequal to itself, so a plain == would fail at the pole even for untouched
    // data. Equal entries and NaN entries together must account for every element instead.
    EXPECT_TRUE(m.normal.cwiseEqual(normal).count() + m.normal.array().isNaN().count() ==
                normal.size());
    EXPECT_EQ(m.H.array().isNaN().count(), H.array().isNaN().count());
}

// A display mesh that only places points and fields never holds the five
// derivative matrices; the first full evaluation builds them, equal to the
// one-pass build of all six.
TEST(spherical_mesh, DerivativeMatricesAreBuiltByTheFirstFullEvaluation)
{
    spherical_mesh m(6, 2);
    const coefficients c = ellipsoid(6, 1.0, 2.0, 0.5);
    m.evaluate_positions(c.x, c.y, c.z);
    m.evaluate_scalar_field(c.x);
    for (const Eigen::MatrixXd* d : {&m.Y_phi, &m.Y_theta, &m.Y_thetatheta, &m.Y_phiphi, &m.Y_thetaphi})
        EXPECT_EQ(d->size(), 0);
    m.evaluate_surface(c.x, c.y, c.z);
    Eigen::MatrixXd Y, Yp, Ypp, Yt, Ytp, Ytt;
    sh_basis_matrices(6, m.phi, m.theta, Y, Yp, Ypp, Yt, Ytp, Ytt);
    EXPECT_EQ(m.Y, Y);
    EXPECT_EQ(m.Y_phi, Yp);
    EXPECT_EQ(m.Y_phiphi, Ypp);
    EXPECT_EQ(m.Y_theta, Yt);
    EXPECT_EQ(m.Y_thetaphi, Ytp);
    EXPECT_EQ(m.Y_thetatheta, Ytt);
    // A rebuild for another degree drops them again.
    m.set_up(3, 2);
    EXPECT_EQ(m.Y.cols(), 16);
    EXPECT_EQ(m.Y_theta.size(), 0);
}

TEST(spherical_mesh, ScalarFieldAtTheVertices)
{
    spherical_mesh m(3, 2);
    Eigen::MatrixXd c = Eigen::MatrixXd::Zero(16, 1);
    // The first basis function is the constant 1, so this coefficient alone gives 2.5 at every
    // vertex.
    c(0) = 2.5;
    m.evaluate_scalar_field(c);
    for (double v : m.vertex_field) EXPECT_NEAR(v, 2.5, 1e-14);
    c.setZero();
    c(2) = 1.0;  // l = 1, m = 0: sqrt(3) cos θ
    m.evaluate_scalar_field(c);
    for (int i = 0; i < m.n_vertices; ++i)
        EXPECT_NEAR(m.vertex_field[i], std::sqrt(3.0) * std::cos(m.theta(i)), 1e-13);
}

// A field evaluated again (the thickness at every run step) comes from the
// kept values: equal to the product bit for bit, also after the caller wrote
// over vertex_field, another field came between, or the mesh was rebuilt.
TEST(spherical_mesh, RepeatedScalarFieldEqualsTheProduct)
{
    spherical_mesh m(8, 2);
    std::srand(7);
    const Eigen::MatrixXd a = Eigen::MatrixXd::Random(81, 1), b = Eigen::MatrixXd::Random(81, 1);
    // Computes the product afresh from m.Y. The mesh is captured by reference, so the lambda
    // follows it through set_up to the new vertices. A failing ASSERT here leaves the lambda but
    // not the test.
    const auto expect_product = [&](const Eigen::MatrixXd& c, const char* when) {
        const Eigen::VectorXd want = m.Y * c.col(0);
        ASSERT_EQ(m.vertex_field.size(), static_cast<std::size_t>(m.n_vertices)) << when;
        for (int i = 0; i < m.n_vertices; ++i) ASSERT_EQ(m.vertex_field[i], want(i)) << when << " " << i;
    };
    m.evaluate_scalar_field(a);
    expect_product(a, "first");
    // If the next call recognised the same coefficients and returned without writing the field,
    // these -1.0 values would remain and be caught.
    std::fill(m.vertex_field.begin(), m.vertex_field.end(), -1.0);
    m.evaluate_scalar_field(a);
    expect_product(a, "after an overwrite");
    m.evaluate_scalar_field(b);
    expect_product(b, "another field");
    m.evaluate_scalar_field(a);
    expect_product(a, "the first again");
    // Degree and coefficients stay the same while the vertices change, so values kept from the old
    // mesh would be wrong if they were reused here.
    m.set_up(8, 3);
    m.evaluate_scalar_field(a);
    expect_product(a, "on the rebuilt mesh");
}

// The product at the vertices, cut over two threads on large meshes, gives
// every row as the one-range product does.
TEST(spherical_mesh, PositionsOnTwoThreadsEqualOneRange)
{
    // The thread count is global to Eigen, so it is saved here and restored at the end for the
    // tests that follow.
    const int nb = Eigen::nbThreads();
    Eigen::setNbThreads(2);
    spherical_mesh m(36, 1);
    std::srand(11);
    const Eigen::Index B = 37 * 37;
    const Eigen::MatrixXd x = Eigen::MatrixXd::Random(B, 1), y = Eigen::MatrixXd::Random(B, 1),
                          z = Eigen::MatrixXd::Random(B, 1);
    m.evaluate_positions(x, y, z);
    Eigen::MatrixXd one(m.n_vertices, 3);
    // The explicit range 0 to n_vertices computes all rows in one piece as the reference. The
    // comparison is exact, so where the rows are cut between threads may not change the arithmetic
    // of a row.
    basis_times_coefficients(m.Y, x, y, z, one, 0, m.n_vertices);
    EXPECT_EQ(m.X, one);
    for (int i = 0; i < m.n_vertices; ++i) EXPECT_EQ(m.points[i][2], one(i, 2));
    Eigen::setNbThreads(nb);
}

TEST(spherical_mesh, WrongCoefficientSizeLeavesTheMeshAlone)
{
    spherical_mesh m(2, 1);
    place(m, unit_sphere(2));
    const std::vector<mesh_point> before = m.points;
    // Degree 5 has 36 coefficients where this mesh of degree 2 expects 9, so the three calls below
    // must report the mismatch and leave the points as they were.
    const coefficients wrong = unit_sphere(5);
    ::testing::internal::CaptureStdout();
    m.evaluate_surface(wrong.x, wrong.y, wrong.z);
    m.evaluate_positions(wrong.x, wrong.y, wrong.z);
    m.evaluate_scalar_field(wrong.x);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ignored"), std::string::npos);
    EXPECT_TRUE(m.points == before);
}

// ---- construction, refusal, rebuild, copy ----------------------------------------------

TEST(spherical_mesh, IdsOutsideOneToSixAreRefused)
{
    for (int id : {0, 7, -1, 1000}) {
        ::testing::internal::CaptureStdout();
        spherical_mesh m(2, id);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Refused sphere mesh id"), std::string::npos) << id;
        // 0 marks the empty mesh. It is itself a refused id, so it cannot be confused with a mesh
        // that was built.
        EXPECT_EQ(m.mesh_id, 0);
        EXPECT_EQ(m.n_vertices, 0);
        EXPECT_EQ(m.n_faces, 0);
        EXPECT_FALSE(m.curvature_ready);
        // Every operation is harmless on the empty mesh.
        const coefficients k = unit_sphere(2);
        m.evaluate_surface(k.x, k.y, k.z);
        m.evaluate_scalar_field(k.x);
        m.compute_geometry();
        EXPECT_EQ(m.self_intersects(), 0);
        EXPECT_EQ(m.area, 0.0);
    }
}

TEST(spherical_mesh, SetUpRebuildsInPlaceAndRefusesBadInput)
{
    spherical_mesh m(2, 1);
    place(m, unit_sphere(2));
    ::testing::internal::CaptureStdout();
    // A refused set_up returns false and keeps the previous mesh whole, evaluated points included,
    // as the checks after it show.
    EXPECT_FALSE(m.set_up(3, 9));
    EXPECT_FALSE(m.set_up(0, 2));  // the θ-derivative tables need degree 1
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(m.mesh_id, 1);
    EXPECT_EQ(m.L_max, 2);
    EXPECT_EQ(m.n_vertices, 162);
    // A tolerance of 0.0 makes this an exact comparison.
    EXPECT_NEAR(m.points[0][0], m.X(0, 0), 0.0);

    ASSERT_TRUE(m.set_up(3, 2));
    EXPECT_EQ(m.mesh_id, 2);
    EXPECT_EQ(m.L_max, 3);
    // An icosahedron whose faces are split in four k times has 10 * 4^k + 2 vertices: 162 for k =
    // 2 and 642 for k = 3.
    EXPECT_EQ(m.n_vertices, 642);
    EXPECT_EQ(m.Y.rows(), 642);
    EXPECT_EQ(m.Y.cols(), 16);
    EXPECT_STREQ(m.tri_file_name, "ico3.tri");
    EXPECT_TRUE(m.curvature_ready);
    EXPECT_EQ(static_cast<int>(m.points.size()), 642);
    // A rebuild discards the old surface, so the points stay at the origin until the next
    // evaluation.
    for (const mesh_point& p : m.points) EXPECT_TRUE(p == (mesh_point{0.0, 0.0, 0.0}));
    place(m, unit_sphere(3));
    m.compute_geometry();
    EXPECT_NEAR(m.area, 12.5065, 1e-4);
}

TEST(spherical_mesh, CopiesAreIndependent)
{
    spherical_mesh m(2, 1);
    place(m, unit_sphere(2));
    m.compute_geometry();
    spherical_mesh copy(m);
    const coefficients big = ellipsoid(2, 2.0, 2.0, 2.0);
    copy.evaluate_surface(big.x, big.y, big.z);
    copy.compute_geometry();
    // The copy is now a sphere of radius 2 with four times the area, while the original must still
    // report the area for radius 1.
    EXPECT_NEAR(copy.area, 4.0 * 12.3298, 1e-3);
    EXPECT_NEAR(m.area, 12.3298, 1e-4);
    EXPECT_NEAR(m.points[0][0] * 2.0, copy.points[0][0], 1e-14);
    EXPECT_EQ(m.face_a, copy.face_a);  // shared constant table
    // Starts with another degree and another mesh id, so the assignment has to replace arrays of
    // different sizes.
    spherical_mesh assigned(1, 3);
    assigned = copy;
    EXPECT_EQ(assigned.n_vertices, 162);
    EXPECT_EQ(assigned.area, copy.area);
}

// ---- discrete geometry ------------------------------------------------------------------

struct discrete_reference {
    int id;
    double area, volume, reduced_volume;
    double mean_curvature, reduced_bending_energy;  // NaN: not compared
    double lowest, highest;                         // vertex curvature range; NaN: not compared
};

const double none = std::numeric_limits<double>::quiet_NaN();

// Compares relative to the size of the reference. A NaN reference returns early because
// EXPECT_NEAR would fail on it, and an expected value of 0 would leave no tolerance at all.
void expect_close(double value, double expected, double rel, const char* what)
{
    if (std::isnan(expected)) return;
    EXPECT_NEAR(value, expected, rel * std::fabs(expected)) << what;
}

TEST(spherical_mesh, DiscreteGeometryOfTheUnitSphere)
{
    // The fields follow discrete_reference. The icosahedral meshes 1, 2, 4 and 6 stand in order of
    // refinement, and the rising area check in the loop depends on that order.
    const discrete_reference refs[] = {
        {1, 12.3298, 4.04704, 0.994094, -1.01276, 1.00749, -1.14736, -1.00214},
        {2, 12.5065, 4.15274, 0.998522, -1.00319, 1.00190, -1.14624, -0.998499},
        {4, 12.5514, 4.17974, 0.999630, -1.00080, 1.00048, -1.14598, -0.997638},
        {6, 12.5626, 4.18652, 0.999908, -1.00020, 1.00012, -1.14592, -0.997302},
        {3, 12.5233, 4.16211, 0.998757, none, none, -1.21617, -0.850587},
        // Its later ring start angles are our own: only the area is fixed.
        {5, 12.5625, 4.1864, 0.99989, none, none, none, none},
    };
    double previous_area = 0.0;
    for (const discrete_reference& r : refs) {
        spherical_mesh m(1, r.id);
        SCOPED_TRACE(m.tri_file_name);
        ASSERT_TRUE(m.curvature_ready);
        place(m, unit_sphere(1));
        m.compute_geometry();
        // The vertices lie on the sphere and the faces are flat, so the polyhedron stays inside it
        // and its area and volume fall short of 4π and 4π/3.
        EXPECT_LT(m.area, 4.0 * pi);
        EXPECT_LT(m.volume, 4.0 * pi / 3.0);
        if (r.id != 3 && r.id != 5) {
            EXPECT_GT(m.area, previous_area);  // icosahedral meshes converge from below
            previous_area = m.area;
        }
        // The volume references for id 5 have fewer digits. 4.1864 may be off by 5e-5 from
        // rounding alone, which 6e-6 relative, about 2.5e-5, would not cover.
        const double rel = r.id == 5 ? 2e-5 : 6e-6;
        expect_close(m.area, r.area, rel, "area");
        expect_close(m.volume, r.volume, rel, "volume");
        expect_close(m.reduced_volume, r.reduced_volume, rel, "reduced volume");
        expect_close(m.mean_curvature, r.mean_curvature, 6e-6, "mean curvature");
        expect_close(m.reduced_bending_energy, r.reduced_bending_energy, 6e-6, "bending energy");

        // Nearly coplanar neighbours must not turn the curvature into NaN.
        ASSERT_TRUE(std::isfinite(m.mean_curvature));
        ASSERT_TRUE(std::isfinite(m.reduced_bending_energy));
        EXPECT_NEAR(m.mean_curvature, -1.0, 0.015);
        EXPECT_NEAR(m.reduced_bending_energy, 1.0, 0.01);
        // Curvatures on the unit sphere are near -1, so with starting values of 0 and -10 the
        // first vertex replaces both limits.
        double lo = 0.0, hi = -10.0;
        for (double v : m.vertex_mean_curvature) {
            ASSERT_TRUE(std::isfinite(v));
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        expect_close(lo, r.lowest, 6e-6, "lowest vertex curvature");
        expect_close(hi, r.highest, 6e-6, "highest vertex curvature");
        EXPECT_GT(lo, -1.25);
        EXPECT_LT(hi, -0.84);

        // Vertex normals: mean of the inward face normals, a little shorter than 1.
        for (int i = 0; i < m.n_vertices; ++i) {
            const Eigen::Vector3d n(m.vertex_normals[i].data());
            const Eigen::Vector3d x(m.points[i].data());
            EXPECT_LT(n.norm(), 1.0);
            EXPECT_GT(n.norm(), 0.98);
            // A dot product below -0.999 means the normal points to the centre to within about 2.6
            // degrees.
            EXPECT_LT(n.normalized().dot(x), -0.999);
        }
        // vertex_area shares the face areas out among the vertices, so its sum must give the mesh
        // area back.
        double total = 0.0;
        for (double a : m.vertex_area) total += a;
        EXPECT_NEAR(total, m.area, 1e-10);
    }
}

TEST(spherical_mesh, ScalingScalesTheDiscreteGeometry)
{
    for (int id : {1, 3}) {
        spherical_mesh unit(1, id), big(1, id);
        place(unit, unit_sphere(1));
        // A radius of 100 multiplies the area by 1e4 and the volume by 1e6 and divides curvatures
        // by 100. The reduced volume and reduced bending energy have no dimension and must stay
        // the same.
        place(big, ellipsoid(1, 100.0, 100.0, 100.0));
        unit.compute_geometry();
        big.compute_geometry();
        EXPECT_NEAR(big.area, unit.area * 1e4, 1e-9 * big.area);
        EXPECT_NEAR(big.volume, unit.volume * 1e6, 1e-9 * big.volume);
        EXPECT_NEAR(big.reduced_volume, unit.reduced_volume, 1e-12);
        EXPECT_NEAR(big.reduced_bending_energy, unit.reduced_bending_energy, 1e-9);
        EXPECT_NEAR(big.mean_curvature, unit.mean_curvature / 100.0, 1e-9);
        for (int i = 0; i < unit.n_vertices; ++i)
            EXPECT_NEAR(big.vertex_mean_curvature[i], unit.vertex_mean_curvature[i] / 100.0, 1e-9);
    }
}

TEST(spherical_mesh, AreaVolumeOfMatchesComputeGeometryAndTouchesNoTotals)
{
    spherical_mesh m(2, 2);
    place(m, ellipsoid(2, 1.3, 0.7, 1.1));
    m.compute_geometry();
    const double area = m.area, volume = m.volume;
    const double h0 = m.vertex_mean_curvature[0];
    double a = 0.0, v = 0.0;
    m.area_volume_of(m.points, a, v);
    EXPECT_NEAR(a, area, 1e-13);
    EXPECT_NEAR(v, volume, 1e-13);
    // 1.3 * 0.7 * 1.1 is 1.001, so the exact volume is about 4.193.
    const double exact = 4.0 / 3.0 * pi * 1.3 * 0.7 * 1.1;
    EXPECT_NEAR(v, exact, 0.01 * exact);  // ico3 misses about 0.9 % of a sphere's volume

    std::vector<mesh_point> doubled = m.points;
    for (mesh_point& p : doubled)
        for (double& x : p) x *= 2.0;
    // Doubling every coordinate gives four times the area and eight times the volume in a and v,
    // while the stored totals and curvatures must still be those of m.points.
    m.area_volume_of(doubled, a, v);
    EXPECT_NEAR(a, 4.0 * area, 1e-12);
    EXPECT_NEAR(v, 8.0 * volume, 1e-12);
    EXPECT_EQ(m.area, area);
    EXPECT_EQ(m.volume, volume);
    EXPECT_EQ(m.vertex_mean_curvature[0], h0);
    EXPECT_NEAR(m.corner_ax[0], 2.0 * m.points[m.face_a[0] - 1][0], 1e-15);  // per-face arrays follow the list

    ::testing::internal::CaptureStdout();
    // Ten points cannot cover the 642 vertices that the faces refer to. The call sets both outputs
    // to 0 instead of leaving the results of the previous call in them.
    m.area_volume_of(std::vector<mesh_point>(10), a, v);  // too short: refused
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(v, 0.0);
}

TEST(spherical_mesh, FreshMeshWithAllPointsAtTheOriginGivesNoNaN)
{
    spherical_mesh m(2, 3);
    // Nothing has been evaluated, so all corners coincide and every face has zero area. Unit
    // normals, reduced volume and curvature are quotients that would become 0/0 here if computed
    // without a check.
    m.compute_geometry();
    EXPECT_EQ(m.area, 0.0);
    EXPECT_EQ(m.volume, 0.0);
    EXPECT_EQ(m.reduced_volume, 0.0);
    EXPECT_TRUE(std::isfinite(m.mean_curvature));
    EXPECT_TRUE(std::isfinite(m.reduced_bending_energy));
    for (const mesh_point& n : m.face_normal) EXPECT_TRUE(n == (mesh_point{0.0, 0.0, 0.0}));
    for (double h : m.vertex_mean_curvature) EXPECT_TRUE(std::isfinite(h));
}

TEST(spherical_mesh, ClearedCurvatureFlagSkipsTheVertexPass)
{
    spherical_mesh m(2, 1);
    place(m, unit_sphere(2));
    m.compute_geometry();
    const std::vector<mesh_point> normals = m.vertex_normals;
    const std::vector<double> h = m.vertex_mean_curvature;
    const coefficients big = ellipsoid(2, 2.0, 2.0, 2.0);
    m.evaluate_surface(big.x, big.y, big.z);
    // Clearing the flag puts the mesh in the state of one without neighbour data. The face totals
    // follow the new surface, mean curvature and bending energy become 0, and the vertex arrays
    // keep the values of the unit sphere.
    m.curvature_ready = false;
    m.compute_geometry();
    EXPECT_NEAR(m.area, 4.0 * 12.3298, 1e-3);
    EXPECT_EQ(m.mean_curvature, 0.0);
    EXPECT_EQ(m.reduced_bending_energy, 0.0);
    EXPECT_TRUE(m.vertex_normals == normals);
    EXPECT_TRUE(m.vertex_mean_curvature == h);
}

// Which face of an edge is A and which B does not matter beyond rounding.  In
// the ring meshes edges between coplanar faces are affected: acos of a dot
// product one rounding step below 1 is already about 1e-8.
TEST(spherical_mesh, SwappingEdgeFacesKeepsTheCurvature)
{
    struct swap_case {
        int id;
        double a, b, c, rel;
    };
    for (const swap_case& s : {swap_case{1, 1.2, 0.9, 1.0, 1e-12}, swap_case{2, 1.2, 0.9, 1.0, 1e-12},
                               swap_case{3, 1.0, 1.0, 1.0, 1e-6}, swap_case{5, 1.0, 1.0, 1.0, 1e-6}}) {
        const int id = s.id;
        spherical_mesh m(2, id);
        place(m, ellipsoid(2, s.a, s.b, s.c));
        m.compute_geometry();
        const std::vector<double> h = m.vertex_mean_curvature;
        for (int i = 0; i < m.n_vertices; ++i) {
            vertex_ring& r = m.vertex_rings[i];
            for (int j = 0; j < r.count; ++j) {
                // Swapping the two faces alone would leave an inconsistent record, because the
                // test vertex has to be the corner of face B that lies off the edge. It is looked
                // up again for the new face B.
                std::swap(r.edge_face_a[j], r.edge_face_b[j]);
                const int f = r.edge_face_b[j];
                // Face corners count from 1 and ring entries from 0, hence the - 1. Of the three
                // corners, the one that is neither vertex i nor the end of the edge becomes the
                // test vertex.
                for (int c : {m.face_a[f] - 1, m.face_b[f] - 1, m.face_c[f] - 1})
                    if (c != i && c != r.edge_end[j]) r.test_vertex[j] = c;
            }
        }
        m.compute_geometry();
        for (int i = 0; i < m.n_vertices; ++i)
            EXPECT_NEAR(m.vertex_mean_curvature[i], h[i], s.rel * std::fabs(h[i])) << id << " " << i;
    }
}

// ---- neighbour files --------------------------------------------------------------------

using neighbour_file_test = in_temp_dir;

TEST_F(neighbour_file_test, MissingFileDisablesOnlyTheCurvature)
{
    spherical_mesh m(2, 1);
    place(m, unit_sphere(2));
    m.compute_geometry();
    const std::vector<double> h = m.vertex_mean_curvature;
    // The curvature was ready and in use until now. Calling init_curvature again under this name
    // must replace the loaded neighbour data with a failure, not keep the old data.
    m.tri_file_name = "korvel_no_such_mesh.tri";
    ::testing::internal::CaptureStdout();
    m.init_curvature();
    const std::string out = ::testing::internal::GetCapturedStdout();
    // Position 0 means that this message opens the output; the file name has to appear in it as
    // well.
    EXPECT_EQ(out.find("Could not initialize curvature information for curvature calculation "
                       "from triangular mesh\n"),
              0u);
    EXPECT_NE(out.find("korvel_no_such_mesh.tri"), std::string::npos);
    EXPECT_FALSE(m.curvature_ready);
    place(m, unit_sphere(2));
    m.compute_geometry();
    EXPECT_NEAR(m.area, 12.3298, 1e-4);
    EXPECT_NEAR(m.volume, 4.04704, 1e-5);
    EXPECT_EQ(m.mean_curvature, 0.0);
    EXPECT_EQ(m.reduced_bending_energy, 0.0);
    for (double v : m.vertex_mean_curvature) EXPECT_EQ(v, 0.0);  // as init_curvature left them
}

// Each damaged copy of the good "ico2.tri" is refused like a missing file.
TEST_F(neighbour_file_test, MalformedOrMismatchedFilesAreRefused)
{
    const std::string good = read_text(executable_directory() + "/data/ico2.tri");
    const std::string other = read_text(executable_directory() + "/data/ico3.tri");
    ASSERT_FALSE(good.empty());
    ASSERT_FALSE(other.empty());
    // The good file as plain integers, so that a case can change one entry by its index and join
    // can write the text again.
    std::vector<long> numbers;
    {
        std::istringstream in(good);
        long x;
        while (in >> x) numbers.push_back(x);
    }
    auto join = [](const std::vector<long>& v) {
        std::string s;
        for (long x : v) s += std::to_string(x) + " ";
        return s;
    };
    // First record: count m, m ring faces, then m records (end, A, B, test).
    const int m0 = static_cast<int>(numbers[0]);
    // Works on a copy of the numbers, so each case differs from the good file in just the one
    // entry it names.
    auto with = [&](int index, long value) {
        std::vector<long> v = numbers;
        v[index] = value;
        return join(v);
    };
    // Index 0 holds the count and indices 1 to m0 the ring faces. The first edge record therefore
    // starts at 1 + m0, with its end, face A, face B and test vertex at offsets 0 to 3.
    const int first_edge = 1 + m0;
    struct damaged {
        const char* what;
        std::string text;
    };
    std::vector<long> swapped_ring = numbers;
    std::vector<long> dropped = numbers;
    dropped.pop_back();
    // The mesh has 162 vertices and 2 * 162 - 4 = 320 faces, so 163 and 321 are the first numbers
    // out of range. Vertex 162 is within range but does not belong to the first record, so the
    // cases using it show that connectivity is checked and not just limits.
    const damaged cases[] = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"last number missing", join(dropped)},
        {"records of another mesh", other},
        {"trailing data", good + "\n7\n"},
        {"not a number", with(3, 0).replace(with(3, 0).find(" 0 "), 3, " x ")},
        {"count too large", with(0, m0 + 1)},
        {"face number zero", with(1, 0)},
        {"face number past the end", with(1, 321)},
        {"huge number", with(2, 99999999999L)},
        {"negative vertex", with(first_edge, -4)},
        {"edge end past the end", with(first_edge, 163)},
        {"ring face off the vertex", with(1, numbers[1] == 1 ? 2 : 1)},
        {"edge end not a neighbour", with(first_edge, 162)},
        {"edge face off the edge", with(first_edge + 1, numbers[1] == 1 ? 2 : 1)},
        {"both edge faces equal", with(first_edge + 2, numbers[first_edge + 1])},
        {"test vertex on the edge", with(first_edge + 3, numbers[first_edge])},
        {"test vertex off face B", with(first_edge + 3, 162)},
    };
    for (const damaged& d : cases) {
        SCOPED_TRACE(d.what);
        const std::string name = "korvel_damaged_ico2.tri";
        write(name, d.text);
        spherical_mesh m(2, 1);
        // tri_file_name is a plain character pointer, so name has to outlive m. It is declared
        // first and therefore destroyed last.
        m.tri_file_name = name.c_str();
        ::testing::internal::CaptureStdout();
        m.init_curvature();
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_FALSE(m.curvature_ready);
        EXPECT_NE(out.find("Could not initialize curvature information"), std::string::npos);
        EXPECT_NE(out.find("./" + name), std::string::npos) << out;
        // The constructor had filled the rings, and a damaged file may fail halfway through. All
        // rings must end up empty, so that no record from either source is left for a later
        // curvature pass.
        for (const vertex_ring& r : m.vertex_rings) EXPECT_EQ(r.count, 0);
        // Still usable for evaluation and face geometry.
        place(m, unit_sphere(2));
        m.compute_geometry();
        EXPECT_NEAR(m.area, 12.3298, 1e-4);
        EXPECT_EQ(m.mean_curvature, 0.0);
    }
    // The undamaged text under the same name is accepted.
    write("korvel_damaged_ico2.tri", join(numbers));
    // The same numbers joined with single blanks load without complaint, so the refusals above
    // come from the changed entries and not from the rewritten layout.
    spherical_mesh m(2, 1);
    m.tri_file_name = "korvel_damaged_ico2.tri";
    m.init_curvature();
    EXPECT_TRUE(m.curvature_ready);
}

// Files made to be hostile are refused like missing ones, without blocking
// and without reading past what the mesh's faces can need.
TEST_F(neighbour_file_test, HostileFilesAreRefusedAtOnce)
{
    const std::string good = read_text(executable_directory() + "/data/ico2.tri");
    ASSERT_FALSE(good.empty());
    // Built from a count and a character, because a literal holding just a NUL would convert to an
    // empty string.
    const std::string nul(1, '\0');
    // Position just after the first number. The NUL goes in there, so the digits before it still
    // look like a valid count.
    const std::size_t first_blank = good.find_first_of(" \t\n");
    struct hostile {
        const char* what;
        const char* name;
        std::string text;  // written when not empty; the special files are made below
        const char* reason_part;
    };
    const hostile cases[] = {
        {"a link to the zero device", "korvel_zero.tri", "", "device"},
        {"a FIFO", "korvel_pipe.tri", "", "pipe"},
        {"a directory", "korvel_folder.tri", "", "directory"},
        {"NUL inside a number", "korvel_nul.tri",
         good.substr(0, first_blank) + nul + "7" + good.substr(first_blank), "non-number"},
        {"NUL and data after the last vertex", "korvel_tail.tri", good + nul + "garbage",
         "data after the last vertex"},
        {"blank runs past the bound", "korvel_padded.tri", good + std::string(1 << 20, ' '),
         "larger than"},
    };
    // Reading the zero device never reaches an end, and opening a FIFO for reading normally waits
    // for a writer, so the loader must recognise both before it reads.
    ASSERT_EQ(symlink("/dev/zero", "korvel_zero.tri"), 0);
    ASSERT_EQ(mkfifo("korvel_pipe.tri", 0644), 0);
    ASSERT_EQ(mkdir("korvel_folder.tri", 0755), 0);
    // These two did not go through write(), so TearDown has to be told about them. The directory
    // is removed at the end of the test instead.
    written_.insert(written_.end(), {"korvel_zero.tri", "korvel_pipe.tri"});
    for (const hostile& h : cases) {
        SCOPED_TRACE(h.what);
        // Cases without text use the special files made above. Writing to those names would follow
        // the link to the device or wait for a reader on the FIFO.
        if (!h.text.empty()) write(h.name, h.text);
        spherical_mesh m(2, 1);
        m.tri_file_name = h.name;
        ::testing::internal::CaptureStdout();
        // The same FIFO is passed in every case, and the result must be false each time:
        // init_curvature has to return without waiting on it.
        const bool blocked = hostile_files::read_blocked_on_fifo(dir_ + "/korvel_pipe.tri",
                                                                 [&] { m.init_curvature(); });
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_FALSE(blocked);
        EXPECT_FALSE(m.curvature_ready);
        EXPECT_NE(out.find("Could not initialize curvature information"), std::string::npos);
        EXPECT_NE(out.find(h.reason_part), std::string::npos) << out;
        for (const vertex_ring& r : m.vertex_rings) EXPECT_EQ(r.count, 0);
    }
    rmdir("korvel_folder.tri");
}

// The working directory comes first; a bad file there gives way to data/
// beside the executable.
TEST_F(neighbour_file_test, WorkingDirectoryFirstThenDataBesideTheExecutable)
{
    // Announces five ring faces but ends after three numbers, so this copy has to be rejected as
    // truncated.
    write("ico2.tri", "5\n1 2 3\n");
    ::testing::internal::CaptureStdout();
    spherical_mesh m(2, 1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The curvature is ready in spite of the bad file because the loader went on to the next
    // place, while the output still names the file it passed over.
    EXPECT_TRUE(m.curvature_ready);
    EXPECT_NE(out.find("Ignored neighbour file ./ico2.tri"), std::string::npos) << out;

    // A good file in the working directory is taken silently.
    const std::string good = read_text(executable_directory() + "/data/ico2.tri");
    // Replaces the bad file and lists the same name a second time. TearDown then tries to remove
    // it twice, and the second attempt fails without consequence.
    write("ico2.tri", good);
    ::testing::internal::CaptureStdout();
    spherical_mesh n(2, 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(n.curvature_ready);
}

}  // namespace
