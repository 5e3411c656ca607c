// The *.shp3 shape file: exact text, round trips at every degree relation,
// refusal of malformed files with the surface untouched, and writes that
// never leave a half-written file.

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "geometry/platform_io.h"
#include "geometry/sh_surface.h"
#include "hostile_file_support.h"
#include "shape_file_fixture.h"

namespace {

// Surfaces in these tests are built as (degree, grid, surface_mesh). The one exception is the
// ellipsoid test, which asks for 40 in place of grid because it goes on to compare a computed
// volume. A degree L surface holds (L + 1)² coefficients per coordinate, so degree 1 means 4 rows
// and degree 2 means 9.
constexpr int surface_mesh = 2;
constexpr int grid = 12;

using shape_fixture::read_text;
using shape_fixture::scratch_dir;
using shape_fixture::write_text;

// What a value becomes after "%e" and a single-precision read.
double through_file(double v)
{
    // "%e" keeps seven significant digits and strtof then rounds to the nearest float, so
    // 12345.678 becomes "1.234568e+04" and comes back as the float nearest 12345.68. Widening that
    // float to double is exact, which lets the round-trip tests compare with EXPECT_EQ and no
    // tolerance. Both calls follow the current C locale, so they agree with each other about the
    // decimal character.
    char text[64];
    std::snprintf(text, sizeof text, "%e", v);
    return static_cast<double>(std::strtof(text, nullptr));
}

// Same size and the same bits (NaN included).
bool same_bits(const Eigen::MatrixXd& a, const Eigen::MatrixXd& b)
{
    // The sizes are compared first, so memcmp cannot run past the smaller matrix, and an empty
    // matrix skips memcmp because its data pointer may be null. Comparing bytes also tells 0.0
    // from -0.0, which == would not.
    return a.rows() == b.rows() && a.cols() == b.cols() &&
           (a.size() == 0 || std::memcmp(a.data(), b.data(), sizeof(double) * a.size()) == 0);
}

// With == a NaN would differ from itself and an untouched surface would look changed. The byte
// comparison accepts an identical NaN.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every member of the surface, which a failed read must leave as it was.
struct surface_state {
    // The name, flags, numbers and matrices are held as copies, so they stay as they were whatever
    // happens to the surface afterwards.
    std::string name;
    bool dirty;
    // Filled by the constructor and compared with the array `now` in same_as by position alone.
    // Both lists must keep the order area, volume, reduced volume, reduced bending energy, mean
    // curvature, total Gaussian curvature.
    double scalars[6];
    std::vector<Eigen::MatrixXd> matrices;
    std::vector<std::string> names;
    // Kept for identity only: same_as compares the address and does not read through this copy.
    // The degree and grid size are stored beside it so that a change made inside the same object
    // is noticed too. The mesh pointer and its two numbers work the same way.
    const sh_basis* basis;
    int basis_lmax, basis_gdim;
    const spherical_mesh* mesh;
    int mesh_id, mesh_lmax;

    // The first four entries must stay the coefficients and field columns, since same_as skips
    // exactly those indices when read_members is false. Put a new derived matrix after them. The
    // pointers lead into s and are good only while s lives, which is why the constructor copies
    // what they point to.
    static std::vector<const Eigen::MatrixXd*> matrices_of(const sh_surface& s)
    {
        return {&s.xc,           &s.yc,      &s.zc,         &s.field_coefficients,
                &s.X,            &s.X_theta, &s.X_phi,      &s.X_thetatheta,
                &s.X_phiphi,     &s.X_thetaphi, &s.E,       &s.F,
                &s.G,            &s.L,       &s.M,          &s.N,
                &s.normal,       &s.area_element, &s.X_dot_n, &s.H,
                &s.K};
    }

    // Reads through s.basis and s.mesh, so both must be set. Take the snapshot after
    // compute_geometry where the test calls it, because that changes the derived matrices and
    // clears dirty.
    explicit surface_state(const sh_surface& s)
        : name(s.name), dirty(s.dirty),
          scalars{s.area, s.volume, s.reduced_volume, s.reduced_bending_energy,
                  s.mean_curvature, s.total_gaussian_curvature},
          names(s.component_names), basis(s.basis.get()), basis_lmax(s.basis->L_max),
          basis_gdim(s.basis->gdim), mesh(s.mesh.get()), mesh_id(s.mesh->mesh_id),
          mesh_lmax(s.mesh->L_max)
    {
        // Pushed in the order of matrices_of, so that matrices[i] is the saved twin of the i-th
        // pointer in same_as.
        for (const Eigen::MatrixXd* m : matrices_of(s)) matrices.push_back(*m);
    }
    // With read_members false, only what a successful read must keep too:
    // everything but the coefficients, field columns, names and dirty.
    bool same_as(const sh_surface& s, bool read_members = true) const
    {
        // Listed in the same order as the constructor's initializer for scalars.
        const double now[6] = {s.area,           s.volume,
                               s.reduced_volume, s.reduced_bending_energy,
                               s.mean_curvature, s.total_gaussian_curvature};
        // These derived numbers must survive even a successful read. A read marks the surface
        // dirty and leaves them alone until geometry is computed again.
        for (int i = 0; i < 6; ++i)
            if (!same_bits(now[i], scalars[i])) return false;
        const std::vector<const Eigen::MatrixXd*> current = matrices_of(s);
        // Starting at 4 steps over xc, yc, zc and field_coefficients, which a successful read
        // replaces. The matrices from X onward are compared in both modes.
        for (std::size_t i = read_members ? 0 : 4; i < current.size(); ++i)
            if (!same_bits(*current[i], matrices[i])) return false;
        if (read_members && (s.dirty != dirty || s.component_names != names)) return false;
        // Equal addresses alone would miss a basis or mesh altered in place, and equal numbers
        // alone would miss one swapped for a new object, so both are asked for.
        return s.name == name && s.basis.get() == basis && s.basis->L_max == basis_lmax &&
               s.basis->gdim == basis_gdim && s.mesh.get() == mesh &&
               s.mesh->mesh_id == mesh_id && s.mesh->L_max == mesh_lmax;
    }
};

// A degree-2 surface with two scalar fields and distinctive values.
void fill_with_fields(sh_surface& s)
{
    // The row count comes from the surface, so this also serves degree 1, where it fills 4 rows
    // instead of 9. The tests of refused files rely on that to give the surface values a partial
    // read would visibly overwrite.
    const Eigen::Index n = s.xc.rows();
    for (Eigen::Index k = 0; k < n; ++k) {
        // The values are picked to lose digits on the way through the file. At degree 2, for
        // example, zc runs from 12345.678 to 12345.67864 and prints as 1.234568e+04 throughout, so
        // a comparison with the source has to go through through_file.
        s.xc(k) = 0.1 * (k + 1) - 0.37;
        s.yc(k) = -1.0 / (k + 3.0);
        s.zc(k) = 1e-5 * (k * k) + 12345.678;
    }
    // resize leaves the new entries uninitialized, and the loop below sets both columns in full.
    s.field_coefficients.resize(n, 2);
    for (Eigen::Index k = 0; k < n; ++k) {
        s.field_coefficients(k, 0) = std::sin(1.0 + k);
        s.field_coefficients(k, 1) = -3e-12 * (k + 1);
    }
    // The last name has no line feed here. After a save and a read it comes back as "gene_b\n",
    // because the reader keeps the line end on the last name.
    s.component_names = {"x", "y", "z", "gene_a", "gene_b"};
}

// Also the message for equal degrees, where there is nothing to pad: the round-trip test expects
// it when a degree 2 file is read into a degree 2 surface.
const char* const padding_message =
    "L_max in file smaller than current L_max -- padding with zero amplitudes\n";
const char* const truncating_message =
    "L_max in file larger than current L_max -- truncating (possible loss of shape data)\n";

// ---- writing -----------------------------------------------------------------------

TEST(shape_file_write, unit_sphere_of_degree_1_has_the_exact_text)
{
    // The error string starts as "stale" to show that a successful write clears it. The rows
    // follow (l, m) = (0, 0), (1, -1), (1, 0), (1, 1), and 5.773503e-01 is 1/√3 at seven digits.
    // The file listing at the end shows that no temporary file stays behind.
    scratch_dir dir;
    sh_surface s(1, grid, surface_mesh);
    std::string error = "stale";
    ASSERT_TRUE(s.write_shp3(dir.file("sphere.shp3").c_str(), &error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(read_text(dir.file("sphere.shp3")),
              "n_shapes = 1\n"
              "L_max = 1\n"
              "n_components = 3\n"
              "x\ty\tz\n"
              "0.000000e+00\t0.000000e+00\t0.000000e+00\n"
              "5.773503e-01\t0.000000e+00\t0.000000e+00\n"
              "0.000000e+00\t-5.773503e-01\t0.000000e+00\n"
              "0.000000e+00\t0.000000e+00\t-5.773503e-01\n");
    EXPECT_EQ(dir.files(), std::vector<std::string>{"sphere.shp3"});
}

TEST(shape_file_write, first_three_names_are_always_x_y_z)
{
    // The names a, b and c must be ignored in favour of x, y and z, while the fourth goes out as
    // given, blank included. The first "0.0" in the text opens the first coefficient, so cutting
    // there leaves just the four header lines.
    scratch_dir dir;
    sh_surface s(1, grid, surface_mesh);
    s.component_names = {"a", "b", "c", "field one"};
    s.field_coefficients = Eigen::MatrixXd::Constant(4, 1, 2.5);
    ASSERT_TRUE(s.write_shp3(dir.file("f.shp3").c_str()));
    const std::string text = read_text(dir.file("f.shp3"));
    EXPECT_EQ(text.substr(0, text.find("0.0")),
              "n_shapes = 1\nL_max = 1\nn_components = 4\nx\ty\tz\tfield one\n");
    EXPECT_NE(text.find("\t2.500000e+00\n"), std::string::npos);
}

TEST(shape_file_write, never_reads_field_columns_or_rows_that_do_not_exist)
{
    // The number of fields written is the smaller of the names beyond the third and the columns
    // present. Here that is min(3, 1) = 1, so b and c are dropped. The rows the column lacks are
    // written as zeros.
    scratch_dir dir;
    sh_surface s(2, grid, surface_mesh);
    // Three names beyond x, y, z but only one column, of fewer rows than xc.
    s.component_names = {"x", "y", "z", "a", "b", "c"};
    // Four rows against the nine of a degree 2 surface: rows 0 to 3 carry 1.5, and rows 4 to 8
    // must come back as 0.
    s.field_coefficients = Eigen::MatrixXd::Constant(4, 1, 1.5);
    ASSERT_TRUE(s.write_shp3(dir.file("f.shp3").c_str()));

    sh_surface r(2, grid, surface_mesh);
    ASSERT_TRUE(r.read_shp3(dir.file("f.shp3").c_str()));
    ASSERT_EQ(r.component_names, (std::vector<std::string>{"x", "y", "z", "a\n"}));
    ASSERT_EQ(r.field_coefficients.rows(), 9);
    ASSERT_EQ(r.field_coefficients.cols(), 1);
    EXPECT_TRUE(r.field_coefficients.topRows(4).isConstant(1.5));
    EXPECT_TRUE(r.field_coefficients.bottomRows(5).isZero(0));

    // Fewer than three names: the coordinates only.
    s.component_names = {"x"};
    // The field column is still there but has no name, so it is left out. The trailing 0 in the
    // searched text is the first digit of the first coefficient, which shows that nothing follows
    // z on the names line.
    ASSERT_TRUE(s.write_shp3(dir.file("g.shp3").c_str()));
    EXPECT_NE(read_text(dir.file("g.shp3")).find("n_components = 3\nx\ty\tz\n0"),
              std::string::npos);
}

// ---- round trips ---------------------------------------------------------------------

TEST(shape_file_round_trip, equal_lower_and_higher_degree)
{
    // One degree 2 file of 9 rows is read into surfaces of degree 2, 4 and 1. The reading surface
    // keeps its own degree: missing rows become zeros and surplus rows are dropped.
    scratch_dir dir;
    sh_surface source(2, grid, surface_mesh);
    fill_with_fields(source);
    const std::string path = dir.file("shape.shp3");
    ASSERT_TRUE(source.write_shp3(path.c_str()));

    struct degree_case {
        int L;
        const char* message;
    } cases[] = {{2, padding_message}, {4, padding_message}, {1, truncating_message}};
    for (const degree_case& c : cases) {
        SCOPED_TRACE("reading degree 2 into degree " + std::to_string(c.L));
        sh_surface s(c.L, grid, surface_mesh);
        // Computing the geometry clears dirty, so finding it set afterwards can only come from the
        // read.
        s.compute_geometry();
        ASSERT_FALSE(s.dirty);
        // The captured output is collected before the first assertion on the result. An ASSERT
        // that returned while the capture was open would leave it running for the tests that
        // follow.
        testing::internal::CaptureStdout();
        std::string error;
        const bool ok = s.read_shp3(path.c_str(), &error);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok) << error;
        EXPECT_EQ(out, std::string("Found shape with L_max = 2\n") + c.message);
        EXPECT_TRUE(s.dirty);
        EXPECT_EQ(s.basis->L_max, c.L);

        // For degrees 2, 4 and 1 this gives n = 9, 25 and 4, with 9, 9 and 4 rows in common with
        // the file.
        const Eigen::Index n = (c.L + 1) * (c.L + 1);
        const Eigen::Index common = std::min<Eigen::Index>(n, 9);
        ASSERT_EQ(s.xc.rows(), n);
        ASSERT_EQ(s.field_coefficients.rows(), n);
        ASSERT_EQ(s.field_coefficients.cols(), 2);
        EXPECT_EQ(s.component_names,
                  (std::vector<std::string>{"x", "y", "z", "gene_a", "gene_b\n"}));
        // Exact equality holds because through_file applies the same two roundings, to seven
        // digits and then to float, that the file applied.
        for (Eigen::Index k = 0; k < common; ++k) {
            EXPECT_EQ(s.xc(k), through_file(source.xc(k))) << k;
            EXPECT_EQ(s.yc(k), through_file(source.yc(k))) << k;
            EXPECT_EQ(s.zc(k), through_file(source.zc(k))) << k;
            EXPECT_EQ(s.field_coefficients(k, 0), through_file(source.field_coefficients(k, 0)));
            EXPECT_EQ(s.field_coefficients(k, 1), through_file(source.field_coefficients(k, 1)));
        }
        // Only degree 4 enters this loop, for rows 9 to 24. At degrees 2 and 1 the common rows are
        // the whole matrix.
        for (Eigen::Index k = common; k < n; ++k) {
            EXPECT_EQ(s.xc(k), 0.0);
            EXPECT_EQ(s.field_coefficients(k, 1), 0.0);
        }
    }
}

TEST(shape_file_round_trip, last_name_keeps_its_line_feed_and_survives_a_second_trip)
{
    // The first trip adds the line feed to the last name. The second must add nothing more, so
    // that repeated saves do not make the name grow.
    scratch_dir dir;
    sh_surface s(2, grid, surface_mesh);
    fill_with_fields(s);
    ASSERT_TRUE(s.write_shp3(dir.file("a.shp3").c_str()));
    sh_surface r(2, grid, surface_mesh);
    ASSERT_TRUE(r.read_shp3(dir.file("a.shp3").c_str()));
    ASSERT_EQ(r.component_names.back(), "gene_b\n");

    // Written again, the stored line feed gives an empty line after the names,
    // which the next read skips.
    ASSERT_TRUE(r.write_shp3(dir.file("b.shp3").c_str()));
    const std::string text = read_text(dir.file("b.shp3"));
    EXPECT_NE(text.find("x\ty\tz\tgene_a\tgene_b\n\n"), std::string::npos);
    sh_surface again(2, grid, surface_mesh);
    ASSERT_TRUE(again.read_shp3(dir.file("b.shp3").c_str()));
    EXPECT_EQ(again.component_names, r.component_names);
    EXPECT_EQ(again.xc, r.xc);
    EXPECT_EQ(again.yc, r.yc);
    EXPECT_EQ(again.zc, r.zc);
    EXPECT_EQ(again.field_coefficients, r.field_coefficients);
}

TEST(shape_file_read, values_are_parsed_in_single_precision)
{
    // Four columns and degree 1 need 16 values, and value i, counted from 0, lands in row i / 4
    // and column i % 4. The lone 5, 6, 7 and 8 on their own lines therefore fill row 2 from x to
    // the field.
    scratch_dir dir;
    write_text(dir.file("p.shp3"),
               "n_shapes = 1\nL_max = 1\nn_components = 4\nx\ty\tz\tf\n"
               "0.1\t0.2\t-0.3\t1e-3\n"
               "1 2 3 4\n5\n6\n7\n8\n"
               "   13\t\t14  15\t16.0000001\n");
    sh_surface s(1, grid, surface_mesh);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(s.read_shp3(dir.file("p.shp3").c_str()));
    testing::internal::GetCapturedStdout();
    // This is the float nearest 0.1 written out as a double. A reader that parsed straight to
    // double would give 0.1 and fail here.
    EXPECT_EQ(s.xc(0), 0.10000000149011612);
    EXPECT_EQ(s.yc(0), static_cast<double>(0.2f));
    EXPECT_EQ(s.zc(0), static_cast<double>(-0.3f));
    EXPECT_EQ(s.field_coefficients(0, 0), static_cast<double>(1e-3f));
    // Only the count of values places them: any white space separates.
    EXPECT_EQ(s.xc(1), 1.0);
    EXPECT_EQ(s.field_coefficients(1, 0), 4.0);
    EXPECT_EQ(s.xc(2), 5.0);
    EXPECT_EQ(s.field_coefficients(2, 0), 8.0);
    EXPECT_EQ(s.yc(3), 14.0);
    // Floats near 16 are about 2e-6 apart, so 16.0000001 rounds to exactly 16.
    EXPECT_EQ(s.field_coefficients(3, 0), 16.0);
}

TEST(shape_file_read, names_are_split_at_tabs_only)
{
    // The expected names spell out the splitting rule. Runs of tabs count as one separator and
    // leading tabs are dropped; the line feed stays on the last name, or forms a name by itself
    // after a closing tab; a CR just before it goes.
    struct names_case {
        const char* label;
        const char* names_line;
        std::vector<std::string> names;
    } cases[] = {
        {"plain, no fields", "x\ty\tz\n", {"x", "y", "z\n"}},
        {"tab before the line end", "x\ty\tz\tg\t\n", {"x", "y", "z", "g", "\n"}},
        {"leading tabs and runs", "\t\tx\t\t\ty\tz\t\tg\n", {"x", "y", "z", "g\n"}},
        {"blank inside a name", "x\ty\tz\tgene one\n", {"x", "y", "z", "gene one\n"}},
        {"CR LF line end", "x\ty\tz\tg\r\n", {"x", "y", "z", "g\n"}},
    };
    scratch_dir dir;
    for (const names_case& c : cases) {
        SCOPED_TRACE(c.label);
        // The count in the header is taken from the expected names, so the reader has no cause to
        // pad or cut them and the test sees the split alone.
        const int n_c = static_cast<int>(c.names.size());
        std::string text = "n_shapes = 1\nL_max = 1\nn_components = " + std::to_string(n_c) +
                           "\n" + c.names_line;
        // Row k, column j holds k + j. The first field in the last row is then 3 + 3 = 6 and z
        // there is 3 + 2 = 5, which would expose swapped rows or columns.
        for (int k = 0; k < 4; ++k) {
            for (int j = 0; j < n_c; ++j) text += (j ? "\t" : "") + std::to_string(k + j);
            text += "\n";
        }
        write_text(dir.file("n.shp3"), text);
        sh_surface s(1, grid, surface_mesh);
        testing::internal::CaptureStdout();
        std::string error;
        const bool ok = s.read_shp3(dir.file("n.shp3").c_str(), &error);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok) << error;
        EXPECT_EQ(s.component_names, c.names);
        // Without fields the matrix must be 0 by 0, not 4 rows by 0 columns.
        if (n_c == 3) {
            EXPECT_EQ(s.field_coefficients.rows(), 0);
            EXPECT_EQ(s.field_coefficients.cols(), 0);
        } else {
            EXPECT_EQ(s.field_coefficients.cols(), n_c - 3);
            EXPECT_EQ(s.field_coefficients(3, 0), 6.0);
        }
        EXPECT_EQ(s.zc(3), 5.0);
    }
}

TEST(shape_file_read, blank_lines_after_the_header_are_skipped)
{
    // One file covers the looseness allowed in the header: empty lines between entries, blanks
    // before a key, an equals sign with or without blanks around it, blanks or a CR at the line
    // end, and blanks ahead of the first name.
    scratch_dir dir;
    write_text(dir.file("b.shp3"),
               "n_shapes = 1\n\nL_max=1\r\n  n_components =3  \n\n   x\ty\tz\n"
               "0 0 0\n1 0 0\n0 1 0\n0 0 1\n");
    sh_surface s(1, grid, surface_mesh);
    testing::internal::CaptureStdout();
    std::string error;
    EXPECT_TRUE(s.read_shp3(dir.file("b.shp3").c_str(), &error)) << error;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(s.component_names, (std::vector<std::string>{"x", "y", "z\n"}));
    EXPECT_EQ(s.zc(3), 1.0);
}

TEST(shape_file_read, windows_file_with_three_digit_exponents)
{
    // CR LF line ends and "%e" exponents of three digits, as older Windows C
    // libraries print them.
    const std::string path = std::string(KORVEL_TEST_DATA_DIR) + "/shp3_ellipsoid_crlf.shp3";
    // Degree 3 has 16 rows while the file has 4, so the padding message is expected and the rows
    // after the fourth are filled up.
    sh_surface s(3, 40, surface_mesh);
    testing::internal::CaptureStdout();
    std::string error;
    ASSERT_TRUE(s.read_shp3(path.c_str(), &error)) << error;
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("Found shape with L_max = 1\n") + padding_message);
    EXPECT_EQ(s.component_names, (std::vector<std::string>{"x", "y", "z", "gene1\n"}));
    ASSERT_EQ(s.field_coefficients.rows(), 16);
    EXPECT_EQ(s.field_coefficients(0, 0), 1.0);
    EXPECT_EQ(s.field_coefficients(3, 0), 0.25);
    EXPECT_EQ(s.zc(3), static_cast<double>(-5.773503e-1f));
    // Reading does not refresh derived values, so the geometry has to be computed before volume
    // means anything. The expected volume is 4/3 · π · 3 · 2 · 1 = 8π, and the ratio to it is held
    // within 2e-6.
    s.compute_geometry();
    // Semi-axes 3, 2, 1 to the seven digits of the file and single precision.
    EXPECT_NEAR(s.volume / (8.0 * 3.141592653589793), 1.0, 2e-6);
}

// ---- malformed files -------------------------------------------------------------------

std::string long_names_line()
{
    // One field name of 120,000 characters, 120,007 with the coordinates, tabs and line feed. It
    // checks that a long but permitted line is read whole and not cut at some buffer size.
    std::string line = "x\ty\tz\t";
    line += std::string(120000, 'g');
    return line + "\n";
}

// The test reads reason_part only for a refused file and names only for an accepted one, so the
// other is left empty in the table.
struct malformed_case {
    const char* label;
    std::string text;
    bool accepted;                   // the file is read, names padded or cut as needed
    const char* reason_part;         // refused: a piece of the reason
    std::vector<std::string> names;  // accepted: the names read
};

std::string four_rows(int n_c)
{
    // Makes the four rows a degree 1 file needs, with k + 1.5 in each of the n_c columns of row k.
    // The first value is 1.5 and the last 4.5, which is what the accepted cases check. With three
    // columns a row takes 12 characters.
    std::string out;
    for (int k = 0; k < 4; ++k) {
        for (int j = 0; j < n_c; ++j) out += (j ? "\t" : "") + std::to_string(k + 1) + ".5";
        out += "\n";
    }
    return out;
}

TEST(shape_file_read, malformed_files_are_refused_or_read_as_ruled)
{
    const std::string header = "n_shapes = 1\nL_max = 1\n";
    // Some cases are cut from this valid text. substr(13) drops "n_shapes = 1" and its line feed,
    // and taking 5 characters off the end removes a tab, "4.5" and the line feed, leaving 11 of
    // the 12 values. The first 40 characters of four_rows(3) are three full rows and one value.
    const std::string good = header + "n_components = 3\nx\ty\tz\n" + four_rows(3);
    // The accepted cases fix how names are matched to columns. Missing ones become field_1,
    // field_2 and so on by field number, and the line feed moves to the new last name. Surplus
    // ones are cut, taking the line feed with them; a CR then left at the end is removed, and a
    // name left empty by that gets the padded form. Among the refusals, 1e39 is a valid double but
    // exceeds the largest float, about 3.4e38.
    const std::vector<malformed_case> cases = {
        {"empty file", "", false, "empty", {}},
        {"only blanks", "  \n\n", false, "line 1", {}},
        {"line 1 missing", "L_max = 1\nn_components = 3\nx\ty\tz\n" + four_rows(3), false,
         "line 1", {}},
        {"line 1 garbled", "n_shapes: 1\n" + good.substr(13), false, "line 1", {}},
        {"line 2 garbled", "n_shapes = 1\nLmax = 1\nn_components = 3\nx\ty\tz\n" + four_rows(3),
         false, "line 2", {}},
        {"L_max not a number", "n_shapes = 1\nL_max = one\nn_components = 3\nx\ty\tz\n", false,
         "line 2", {}},
        {"L_max with junk", "n_shapes = 1\nL_max = 1x\nn_components = 3\nx\ty\tz\n", false,
         "line 2", {}},
        {"negative L_max", "n_shapes = 1\nL_max = -1\nn_components = 3\nx\ty\tz\n", false,
         "out of range", {}},
        {"huge L_max", "n_shapes = 1\nL_max = 2000000\nn_components = 3\nx\ty\tz\n", false,
         "out of range", {}},
        {"L_max beyond int", "n_shapes = 1\nL_max = 99999999999999999999\nn_components = 3\n",
         false, "out of range", {}},
        {"line 3 missing", header + "x\ty\tz\n" + four_rows(3), false, "line 3", {}},
        {"n_components below 3", header + "n_components = 2\nx\ty\n" + four_rows(2), false,
         "out of range", {}},
        {"huge n_components", header + "n_components = 100000000\nx\ty\tz\n" + four_rows(3),
         false, "out of range", {}},
        {"header only", header + "n_components = 3\n", false, "names line", {}},
        {"no rows", header + "n_components = 3\nx\ty\tz\n", false, "ends", {}},
        {"truncated row", header + "n_components = 3\nx\ty\tz\n" + four_rows(3).substr(0, 40),
         false, "ends", {}},
        {"one value short", good.substr(0, good.size() - 5), false, "ends", {}},
        {"non-numeric value",
         header + "n_components = 3\nx\ty\tz\n1 2 3\n4 five 6\n7 8 9\n1 2 3\n", false,
         "\"five\" is not a number", {}},
        {"number with junk", header + "n_components = 3\nx\ty\tz\n1 2 3\n4 5.0e+00x 6\n7 8 9\n1 2 3\n",
         false, "not a number", {}},
        {"decimal comma", header + "n_components = 3\nx\ty\tz\n1 2 3\n4 5,5 6\n7 8 9\n1 2 3\n",
         false, "not a number", {}},
        {"overflowing value", header + "n_components = 3\nx\ty\tz\n1 2 3\n4 1e39 6\n7 8 9\n1 2 3\n",
         false, "not a number", {}},
        {"nan", header + "n_components = 3\nx\ty\tz\n1 2 3\n4 nan 6\n7 8 9\n1 2 3\n", false,
         "not a number", {}},
        {"infinity", header + "n_components = 3\nx\ty\tz\n1 2 3\n4 5 -inf\n7 8 9\n1 2 3\n",
         false, "not a number", {}},
        {"fewer names than n_components", header + "n_components = 5\nx\ty\tz\tg\n" + four_rows(5),
         true, "", {"x", "y", "z", "g", "field_2\n"}},
        {"fewer names, the last one the line feed alone",
         header + "n_components = 5\nx\ty\tz\t\n" + four_rows(5), true, "",
         {"x", "y", "z", "field_1", "field_2\n"}},
        {"fewer names than the coordinates", header + "n_components = 3\nx\ty\n" + four_rows(3),
         true, "", {"x", "y", "z\n"}},
        {"more names than n_components", header + "n_components = 4\nx\ty\tz\tg\th\n" + four_rows(4),
         true, "", {"x", "y", "z", "g"}},
        {"the cut leaves a CR ending the last name",
         header + "n_components = 4\nx\ty\tz\tg\r\th\n" + four_rows(4), true, "",
         {"x", "y", "z", "g"}},
        {"the cut leaves a last name of CRs alone",
         header + "n_components = 4\nx\ty\tz\t\r\r\th\n" + four_rows(4), true, "",
         {"x", "y", "z", "field_1"}},
        {"names but n_components = 3", header + "n_components = 3\nx\ty\tz\tg\n" + four_rows(3),
         true, "", {"x", "y", "z"}},
        {"ignored count beyond int, then a blank line",
         "n_shapes = 99999999999\n\nL_max = 1\nn_components = 3\nx\ty\tz\n" + four_rows(3), true, "",
         {"x", "y", "z\n"}},
        {"degree with many leading zeros",
         "n_shapes = 1\nL_max = " + std::string(40, '0') + "1\nn_components = 3\nx\ty\tz\n" +
             four_rows(3),
         true, "", {"x", "y", "z\n"}},
        {"CR LF everywhere",
         "n_shapes = 1\r\nL_max = 1\r\nn_components = 3\r\nx\ty\tz\r\n1.5\t1.5\t1.5\r\n"
         "2.5\t2.5\t2.5\r\n3.5\t3.5\t3.5\r\n4.5\t4.5\t4.5\r\n",
         true, "", {"x", "y", "z\n"}},
        {"very long names line", header + "n_components = 4\n" + long_names_line() + four_rows(4),
         true, "", {"x", "y", "z", std::string(120000, 'g') + "\n"}},
    };

    scratch_dir dir;
    const std::string path = dir.file("m.shp3");
    for (const malformed_case& c : cases) {
        SCOPED_TRACE(c.label);
        write_text(path, c.text);
        sh_surface s(1, grid, surface_mesh);
        // The surface gets distinctive coefficients and two fields first, so a refusal that had
        // already stored part of the file would show up against the snapshot.
        fill_with_fields(s);
        s.name = "kept";
        s.compute_geometry();
        // Taken after the name is set and the geometry computed, so the saved state has dirty
        // cleared and real derived values to compare.
        const surface_state before(s);
        std::string error;
        testing::internal::CaptureStdout();
        const bool ok = s.read_shp3(path.c_str(), &error);
        testing::internal::GetCapturedStdout();
        if (c.accepted) {
            ASSERT_TRUE(ok) << error;
            EXPECT_EQ(s.component_names, c.names);
            // Names and columns correspond one to one after a read, with x, y and z in front. Five
            // names, for instance, mean 2 field columns.
            const Eigen::Index fields = static_cast<Eigen::Index>(c.names.size()) - 3;
            EXPECT_EQ(s.field_coefficients.cols(), fields);
            EXPECT_EQ(s.xc(0), 1.5);
            EXPECT_EQ(s.zc(3), 4.5);
            // The last field column in the last row is the final number of the file, so 4.5 here
            // shows that padding or cutting names did not shift the values.
            if (fields > 0) {
                EXPECT_EQ(s.field_coefficients(3, fields - 1), 4.5);
            }
            EXPECT_TRUE(s.dirty);
            EXPECT_TRUE(before.same_as(s, false));  // degree, basis, mesh and grid kept
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(error.find(c.reason_part), std::string::npos) << "reason: " << error;
            // The reason must stay short whatever the file holds, so a long token cannot be quoted
            // in full.
            EXPECT_LT(error.size(), 120u);
            EXPECT_TRUE(before.same_as(s));
        }
    }
}

TEST(shape_file_read, missing_file_is_refused_with_the_surface_unchanged)
{
    // Four failing reads share one snapshot, which is compared at the end. They also show that a
    // null path is an ordinary failure and that the error argument may be left out.
    scratch_dir dir;
    sh_surface s(1, grid, surface_mesh);
    fill_with_fields(s);
    s.compute_geometry();
    const surface_state before(s);
    std::string error;
    EXPECT_FALSE(s.read_shp3(dir.file("absent.shp3").c_str(), &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
    EXPECT_FALSE(s.read_shp3(dir.path().c_str(), &error));  // a directory
    EXPECT_FALSE(s.read_shp3(nullptr, &error));
    EXPECT_FALSE(s.read_shp3(dir.file("absent.shp3").c_str()));  // no reason wanted
    EXPECT_TRUE(before.same_as(s));
}

TEST(shape_file_read, higher_degree_file_is_read_only_as_far_as_needed)
{
    // The header announces degree 2, which would need 27 values, but a degree 1 surface takes 12.
    // The reader stops there and reports truncation instead of a bad number.
    scratch_dir dir;
    // Degree 2 in the file, read at degree 1: rows beyond the fourth are never
    // parsed, so their content does not matter.
    std::string text = "n_shapes = 1\nL_max = 2\nn_components = 3\nx\ty\tz\n" + four_rows(3) +
                       "not numbers at all\n";
    write_text(dir.file("t.shp3"), text);
    sh_surface s(1, grid, surface_mesh);
    testing::internal::CaptureStdout();
    std::string error;
    ASSERT_TRUE(s.read_shp3(dir.file("t.shp3").c_str(), &error)) << error;
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("Found shape with L_max = 2\n") + truncating_message);
    EXPECT_EQ(s.xc(3), 4.5);
}

// Files made to be hostile: each is refused at once with its reason, never
// blocks or reads without bound, and leaves the surface as it was.
TEST(shape_file_read, hostile_files_are_refused_at_once)
{
    scratch_dir dir;
    const std::string header = "n_shapes = 1\nL_max = 1\n";
    const std::string fifo = dir.file("pipe.shp3");
    // The pipe has a double use: it is one of the files to read, and it is handed to the helper
    // that tells whether a read blocked. A plain open of a FIFO for reading waits until somebody
    // opens it for writing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", dir.file("zero.shp3").c_str()), 0);
    ASSERT_EQ(mkdir(dir.file("folder.shp3").c_str(), 0755), 0);
    // The NUL is joined on as a one-character std::string, because a NUL inside a plain literal
    // would end the text when it is converted. The reason is expected to show that byte as "?".
    const std::string nul_value = header + "n_components = 3\nx\ty\tz\n1.5" + std::string(1, '\0') +
                                  "zz 2 3\n" + four_rows(3);
    struct hostile_case {
        const char* label;
        std::string path;
        std::string text;  // written to path when not empty
        const char* reason_part;
    };
    // The limits seen here are degree 120 and 1003 components, which is 3 coordinates and 1000
    // fields. For L_max = 2147483647 even L_max + 1 overflows an int, so the range has to be
    // checked before a row count is worked out. The long runs of blanks, digits or name characters
    // ask for a bound on each kind of token.
    const std::vector<hostile_case> cases = {
        {"the zero device", "/dev/zero", "", "device"},
        {"a link to the zero device", dir.file("zero.shp3"), "", "device"},
        {"a directory", dir.file("folder.shp3"), "", "directory"},
        {"a FIFO", fifo, "", "pipe"},
        {"NUL inside a number", dir.file("nul.shp3"), nul_value, "\"1.5?zz\" is not a number"},
        {"NUL after a header number", dir.file("nul_header.shp3"),
         "n_shapes = 1\nL_max = 1" + std::string(1, '\0') + "\nn_components = 3\n", "line 2"},
        {"degree at the int limit", dir.file("int_max.shp3"),
         "n_shapes = 1\nL_max = 2147483647\nn_components = 3\nx\ty\tz\n",
         "out of range (0 to 120)"},
        {"degree beyond the cap", dir.file("deg121.shp3"),
         "n_shapes = 1\nL_max = 121\nn_components = 3\nx\ty\tz\n", "out of range"},
        {"fields beyond the cap", dir.file("fields.shp3"),
         header + "n_components = 1004\nx\ty\tz\n", "out of range (3 to 1003)"},
        {"names line without end", dir.file("names.shp3"),
         header + "n_components = 4\nx\ty\tz\t" + std::string((1 << 20) + 10, 'g'), "longer than"},
        {"endless blank lines", dir.file("blank.shp3"),
         header + "n_components = 3\nx\ty\tz\n1 2" + std::string(1 << 17, '\n') + "3\n",
         "blank characters in a row"},
        {"endless header digits", dir.file("digits.shp3"),
         "n_shapes = 1\nL_max = " + std::string(1 << 20, '0') + "\n", "out of range"},
        {"endless number", dir.file("number.shp3"),
         header + "n_components = 3\nx\ty\tz\n" + std::string(1 << 20, '1'), "not a number"},
    };
    for (const hostile_case& c : cases) {
        SCOPED_TRACE(c.label);
        // The devices, the directory and the pipe have empty text and are left as they are.
        // Opening the pipe for writing here would itself wait for a reader.
        if (!c.text.empty()) write_text(c.path, c.text);
        sh_surface s(1, grid, surface_mesh);
        fill_with_fields(s);
        s.compute_geometry();
        const surface_state before(s);
        std::string error;
        // Starts as true so that a read which never came to set it fails the check below.
        bool ok = true;
        testing::internal::CaptureStdout();
        const bool blocked = hostile_files::read_blocked_on_fifo(
            fifo, [&] { ok = s.read_shp3(c.path.c_str(), &error); });
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(blocked);
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find(c.reason_part), std::string::npos) << "reason: " << error;
        // A NUL in the reason would cut it short wherever it is handled as a C string.
        EXPECT_EQ(error.find('\0'), std::string::npos);
        EXPECT_TRUE(before.same_as(s));
    }
}

// Names padded up to n_components: what a save writes reads back the same.
TEST(shape_file_round_trip, short_names_line_survives_save_and_read)
{
    // Five columns but four names, so the reader supplies "field_2\n". Saved again, that stored
    // line feed and the writer's own make an empty line before the first row, and the second read
    // must skip it without altering the names.
    scratch_dir dir;
    write_text(dir.file("short.shp3"),
               "n_shapes = 1\nL_max = 1\nn_components = 5\nx\ty\tz\tg\n" + four_rows(5));
    sh_surface first(1, grid, surface_mesh);
    testing::internal::CaptureStdout();
    std::string error;
    ASSERT_TRUE(first.read_shp3(dir.file("short.shp3").c_str(), &error)) << error;
    ASSERT_TRUE(first.write_shp3(dir.file("saved.shp3").c_str(), &error)) << error;
    sh_surface second(1, grid, surface_mesh);
    ASSERT_TRUE(second.read_shp3(dir.file("saved.shp3").c_str(), &error)) << error;
    testing::internal::GetCapturedStdout();
    EXPECT_NE(read_text(dir.file("saved.shp3")).find("x\ty\tz\tg\tfield_2\n\n1.5"),
              std::string::npos);
    EXPECT_EQ(second.component_names, first.component_names);
    EXPECT_TRUE(same_bits(second.xc, first.xc));
    EXPECT_TRUE(same_bits(second.zc, first.zc));
    EXPECT_TRUE(same_bits(second.field_coefficients, first.field_coefficients));
    EXPECT_EQ(second.field_coefficients(3, 1), 4.5);
}

// The names line at the reader's limit: a file that fills it with one name
// fewer than its columns is read (a name is padded), and the save that would
// go beyond it is refused; one that fills it with all its names is saved and
// read back.
TEST(shape_file_write, names_line_is_held_to_the_readers_limit)
{
    // The name is sized so that the whole line, with its line feed, has exactly 1,048,576
    // characters. With five columns the reader adds a tab and "field_2", 8 more, which gives the
    // 1,048,584 in the expected reason. With four columns the line fits exactly.
    const std::size_t limit = std::size_t(1) << 20;
    const std::string long_name(limit - 7, 'g');  // "x\ty\tz\t", the name, LF
    scratch_dir dir;
    struct limit_case {
        int n_components;
        const char* reason_part;  // empty: saved and read back
    } cases[] = {
        {5, "the names line would be 1048584 characters long, more than the 1048576"},
        {4, ""},
    };
    for (const limit_case& c : cases) {
        SCOPED_TRACE(c.n_components);
        write_text(dir.file("full.shp3"), "n_shapes = 1\nL_max = 1\nn_components = " +
                                              std::to_string(c.n_components) + "\nx\ty\tz\t" +
                                              long_name + "\n" + four_rows(c.n_components));
        // Old content is put at the target in each round, so the refused save can be shown to have
        // left it alone.
        write_text(dir.file("saved.shp3"), "old content\n");
        sh_surface s(1, grid, surface_mesh);
        std::string error;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(s.read_shp3(dir.file("full.shp3").c_str(), &error)) << error;
        const bool saved = s.write_shp3(dir.file("saved.shp3").c_str(), &error);
        sh_surface again(1, grid, surface_mesh);
        // The second read is tried only after a successful save; otherwise it would be reading the
        // old content.
        const bool read_back = saved && again.read_shp3(dir.file("saved.shp3").c_str(), &error);
        testing::internal::GetCapturedStdout();
        // full.shp3 and saved.shp3, and no temporary file, whether the save went through or not.
        EXPECT_EQ(dir.files().size(), 2u);
        if (*c.reason_part) {
            EXPECT_FALSE(saved);
            EXPECT_NE(error.find(c.reason_part), std::string::npos) << error;
            EXPECT_EQ(read_text(dir.file("saved.shp3")), "old content\n");
        } else {
            ASSERT_TRUE(read_back) << error;
            EXPECT_EQ(again.component_names, s.component_names);
            EXPECT_EQ(again.field_coefficients, s.field_coefficients);
        }
    }
}

// ---- locale ----------------------------------------------------------------------------------

// Builds a locale with a decimal comma into a scratch directory (none is
// installed on a bare system); empty when that is not possible.
std::string make_comma_locale(const scratch_dir& dir)
{
    // The directory carries the locale's own name because the C library looks for that name below
    // LOCPATH. The function therefore returns the parent directory, not the locale itself. A
    // failing localedef, or none installed, gives the empty string and the caller skips.
    const std::string target = dir.file("de_DE.UTF-8");
    const std::string command = "localedef -i de_DE -f UTF-8 " + target + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return "";
    return dir.path();
}

TEST(shape_file_locale, decimal_point_whatever_the_locale)
{
    scratch_dir dir;
    // An installed locale is preferred. Only when setlocale returns null is one built, and LOCPATH
    // must be set before the second attempt for it to be found.
    const char* existing = std::setlocale(LC_ALL, "de_DE.UTF-8");
    std::string locpath;
    if (!existing) {
        locpath = make_comma_locale(dir);
        if (locpath.empty()) GTEST_SKIP() << "no locale with a decimal comma can be built here";
        setenv("LOCPATH", locpath.c_str(), 1);
        existing = std::setlocale(LC_ALL, "de_DE.UTF-8");
    }
    if (!existing) {
        // The variable is taken back before the skip returns, so later tests run with the
        // environment they expect.
        unsetenv("LOCPATH");
        GTEST_SKIP() << "the decimal-comma locale cannot be selected";
    }
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    EXPECT_STREQ(probe, "0,5");  // the locale is really in force

    sh_surface s(1, grid, surface_mesh);
    s.xc(0) = 0.25;
    // The results of the write and the read are stored and asserted later. An ASSERT returning at
    // this point would leave the comma locale in force for the rest of the program.
    const bool wrote = s.write_shp3(dir.file("l.shp3").c_str());
    sh_surface r(1, grid, surface_mesh);
    testing::internal::CaptureStdout();
    std::string error;
    const bool read = r.read_shp3(dir.file("l.shp3").c_str(), &error);
    testing::internal::GetCapturedStdout();

    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    // The temporary locale files go with the directory.
    if (!locpath.empty()) std::system(("rm -rf " + dir.file("de_DE.UTF-8")).c_str());

    ASSERT_TRUE(wrote);
    ASSERT_TRUE(read) << error;
    const std::string text = read_text(dir.file("l.shp3"));
    EXPECT_NE(text.find("2.500000e-01\t0.000000e+00\t0.000000e+00\n"), std::string::npos);
    EXPECT_EQ(text.find(','), std::string::npos);
    EXPECT_EQ(r.xc(0), 0.25);
    // The first degree 1 coefficient of x on the unit sphere is 1/√3, a value with a real
    // fraction, so its digits after the point must have survived too.
    EXPECT_EQ(r.xc(1), through_file(1.0 / std::sqrt(3.0)));
}

// With a decimal comma and digit grouping in force for C and C++ alike, the
// writer's bytes are those it writes in the C locale.
TEST(shape_file_locale, bytes_equal_those_of_the_c_locale)
{
    scratch_dir dir;
    sh_surface s(2, grid, surface_mesh);
    fill_with_fields(s);
    // The reference file is written before the comma locale is set up. The inner block then limits
    // the life of that locale to the second write.
    ASSERT_TRUE(s.write_shp3(dir.file("c.shp3").c_str()));
    {
        hostile_files::comma_locale comma(dir.path());
        if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma can be had here";
        ASSERT_TRUE(s.write_shp3(dir.file("de.shp3").c_str()));
    }
    std::system(("rm -rf " + dir.file("de_DE.UTF-8")).c_str());
    EXPECT_EQ(read_text(dir.file("de.shp3")), read_text(dir.file("c.shp3")));
}

// ---- failed writes ------------------------------------------------------------------------

TEST(shape_file_write, failure_leaves_an_existing_file_byte_for_byte)
{
    scratch_dir dir;
    const std::string path = dir.file("keep.shp3");
    const std::string original = "n_shapes = 1\nold content that must survive\n";
    write_text(path, original);
    chmod(path.c_str(), 0640);

    // 49 rows of three values take more than 1,900 characters, so the 512 byte limit is passed
    // well inside the coefficients.
    sh_surface s(6, grid, surface_mesh);  // 49 rows: far above the limit below
    // A file size limit makes the writes fail part-way, like a full disk.
    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct rlimit small = old_limit;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
    // without special rights.
    small.rlim_cur = 512;
    // By default SIGXFSZ ends the process. When it is ignored, the write returns an error (EFBIG)
    // that the code under test can handle.
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool ok = s.write_shp3(path.c_str(), &error);
    // Limit and handler are put back before anything is asserted, because the limit holds for the
    // whole process and would also hit test output sent to a file.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(read_text(path), original);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(dir.files(), std::vector<std::string>{"keep.shp3"});  // no temporary left

    // The same write without the limit replaces it and keeps its permissions.
    ASSERT_TRUE(s.write_shp3(path.c_str(), &error)) << error;
    EXPECT_NE(read_text(path), original);
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(shape_file_write, missing_directory_is_refused)
{
    // Three targets that cannot be written: one below a missing directory, one that is itself a
    // directory, and an empty path. The listing must still be empty, so no attempt may leave a
    // temporary file behind.
    scratch_dir dir;
    sh_surface s(1, grid, surface_mesh);
    std::string error;
    EXPECT_FALSE(s.write_shp3(dir.file("no/such/dir/x.shp3").c_str(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(s.write_shp3(dir.path().c_str(), &error));  // the target is a directory
    EXPECT_FALSE(s.write_shp3("", &error));
    EXPECT_TRUE(dir.files().empty());
}

// Writes s to path in a child process without root rights (root may write
// anywhere).  Exit code 0: refused with a reason; 1: written; 2: refused
// without a reason.
int exit_code_of_write_without_root(const sh_surface& s, const std::string& path)
{
    // Empties the stdio buffers first. Otherwise the child would start with a copy of pending
    // output and could print it a second time.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        alarm(60);  // a write that never returns ends the child, not the test
        // Root passes permission checks, so the child gives up its effective user id before
        // writing. If that fails it exits with 3, which the callers see as a failure since they
        // expect 0.
        if (geteuid() == 0 && seteuid(65534) != 0) _exit(3);
        std::string error;
        const bool ok = s.write_shp3(path.c_str(), &error);
        // _exit ends the child without exit handlers or static destructors, which belong to the
        // test program in the parent.
        _exit(ok ? 1 : (error.empty() ? 2 : 0));
    }
    int status = 0;
    // A child ended by a signal, such as the one from alarm, did not exit normally and is reported
    // as -1. The calling test then fails instead of hanging.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(shape_file_write, read_only_directory_leaves_the_file_intact)
{
    scratch_dir dir;
    const std::string path = dir.file("keep.shp3");
    write_text(path, "old\n");
    chmod(path.c_str(), 0666);  // the file itself could be written
    // Mode 0555 lets another user enter and list the directory but not create or rename anything
    // in it, and a save through a temporary file needs both.
    chmod(dir.path().c_str(), 0555);
    sh_surface s(1, grid, surface_mesh);
    EXPECT_EQ(exit_code_of_write_without_root(s, path), 0)
        << "1: the write went through; 2: no reason given";
    // Write permission comes back before the checks, so that the directory can be emptied again
    // afterwards.
    chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(read_text(path), "old\n");
    EXPECT_EQ(dir.files(), std::vector<std::string>{"keep.shp3"});
}

// Writing through a temporary file and a rename must not get round the
// protection of a file the user may not write: it stays as it was.
TEST(shape_file_write, write_protected_file_is_refused)
{
    // The reverse of the read-only directory: here the directory allows a temporary file and a
    // rename, and only the mode 0444 of the target speaks against the save. The writer has to look
    // at that itself, since a rename does not.
    scratch_dir dir;
    const std::string path = dir.file("protected.shp3");
    write_text(path, "old\n");
    chmod(path.c_str(), 0444);
    chmod(dir.path().c_str(), 0777);  // the directory itself stays writable
    sh_surface s(1, grid, surface_mesh);
    EXPECT_EQ(exit_code_of_write_without_root(s, path), 0)
        << "1: the write went through; 2: no reason given";
    EXPECT_EQ(read_text(path), "old\n");
    EXPECT_EQ(dir.files(), std::vector<std::string>{"protected.shp3"});
}

// A rename would put a plain file in place of a pipe or device node.
TEST(shape_file_write, special_file_is_not_replaced)
{
    scratch_dir dir;
    const std::string path = dir.file("pipe.shp3");
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    sh_surface s(1, grid, surface_mesh);
    std::string error;
    EXPECT_FALSE(s.write_shp3(path.c_str(), &error));
    EXPECT_FALSE(error.empty());
    struct stat info;
    // lstat describes the entry under this very name, so it shows that the pipe is still there and
    // was not exchanged for a regular file.
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(dir.files(), std::vector<std::string>{"pipe.shp3"});
}

TEST(shape_file_write, a_link_stays_a_link)
{
    scratch_dir dir;
    const std::string real = dir.file("real.shp3"), link = dir.file("link.shp3");
    write_text(real, "old\n");
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    sh_surface s(1, grid, surface_mesh);
    // The save must put its result in place of the file the link leads to. A rename onto the
    // link's own name would turn it into a regular file and leave real.shp3 with its old content.
    ASSERT_TRUE(s.write_shp3(link.c_str()));
    struct stat info;
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    // 13 characters are the first line, "n_shapes = 1" with its line feed.
    EXPECT_EQ(read_text(real).substr(0, 13), "n_shapes = 1\n");
}

// ---- what the reader would refuse is never written --------------------------------------

// Values the reader refuses, and names a names line cannot carry (they would
// be cut, split or dropped, and the names after them would label the wrong
// columns): refused, naming the coefficient or field, with the target kept.
TEST(shape_file_write, what_the_reader_would_not_read_back_is_refused)
{
    // Coefficients are counted from 1 in the reasons, and index k stands for l² + l + m. Index 4
    // is therefore coefficient 5 with l = 2, m = -2. The value 3.40282356e38 still rounds to the
    // largest float, but it prints as 3.402824e+38, which overflows when read; 3.4028234e38 prints
    // as 3.402823e+38 and fits. Names with a NUL are built with an explicit length so that they
    // are not cut.
    struct refusal_case {
        const char* label;
        // A plain function pointer is enough because the lambdas capture nothing. Each one changes
        // a freshly filled degree 2 surface, so the cases do not build on one another.
        void (*spoil)(sh_surface&);
        const char* reason_part;  // empty: written and read back
    } cases[] = {
        {"not a number", [](sh_surface& s) { s.xc(0) = std::nan(""); },
         "coefficient 1 (l = 0, m = 0) of x is nan"},
        {"infinite", [](sh_surface& s) { s.yc(2) = HUGE_VAL; },
         "coefficient 3 (l = 1, m = 0) of y is inf"},
        {"beyond single precision", [](sh_surface& s) { s.zc(4) = 5e38; },
         "coefficient 5 (l = 2, m = -2) of z is 5.000000e+38"},
        {"a float that prints beyond the largest",
         [](sh_surface& s) { s.field_coefficients(8, 1) = 3.40282356e38; },
         "coefficient 9 (l = 2, m = 2) of scalar field \"gene_b\" is 3.402824e+38"},
        {"negative, beyond", [](sh_surface& s) { s.field_coefficients(1, 1) = -4e38; },
         "of scalar field \"gene_b\" is -4.000000e+38"},
        {"largest that prints within", [](sh_surface& s) { s.zc(4) = 3.4028234e38; }, ""},
        {"denormal", [](sh_surface& s) { s.xc(3) = 1e-45; }, ""},
        {"empty name", [](sh_surface& s) { s.component_names[3] = ""; }, "scalar field 1"},
        {"NUL opening a name",
         [](sh_surface& s) { s.component_names[3] = std::string("\0a", 2); }, "scalar field 1"},
        {"NUL inside a name",
         [](sh_surface& s) { s.component_names[4] = std::string("a\0b", 3); }, "scalar field 2"},
        {"tab inside a name", [](sh_surface& s) { s.component_names[4] = "a\tb"; },
         "scalar field 2"},
        {"line feed inside a name", [](sh_surface& s) { s.component_names[4] = "a\nb"; },
         "scalar field 2"},
        {"line feed ending a name that is not the last",
         [](sh_surface& s) { s.component_names[3] = "a\n"; }, "scalar field 1"},
        // The reader drops CRs before the line end, and only there.
        {"CR ending the last name", [](sh_surface& s) { s.component_names[4] = "b\r"; },
         "the name of scalar field 2 (\"b?\") ends in a carriage return"},
        {"CR before the last name's line feed",
         [](sh_surface& s) { s.component_names[4] = "b\r\n"; }, "ends in a carriage return"},
        {"CR ending a name that is not the last",
         [](sh_surface& s) { s.component_names[3] = "a\r"; }, ""},
        {"more fields than the reader takes",
         [](sh_surface& s) {
             // setZero resizes the matrix as well. Names and columns must grow together, 1001
             // columns with 3 + 1001 = 1004 names, because the writer takes the smaller of the two
             // numbers.
             s.field_coefficients.setZero(9, 1001);
             s.component_names.resize(1004, "g");
         },
         "1001 scalar fields are more than the 1000 a shape file's reader takes"},
        {"as many fields as the reader takes",
         [](sh_surface& s) {
             // 1000 fields and 3 coordinates give 1003 components, the largest count the reader
             // accepts, so this one must be written.
             s.field_coefficients.setZero(9, 1000);
             s.component_names.resize(1003, "g");
         },
         ""},
        // The session's limit on one name is the shape file's on the line.
        {"two names of 600,000 characters",
         [](sh_surface& s) {
             // Either name alone would fit. Together the line is 6 + 600,000 + 1 + 600,000 + 1 =
             // 1,200,008 characters, counting the coordinates with their tabs, the tab between the
             // names and the line feed.
             s.component_names[3] = std::string(600000, 'a');
             s.component_names[4] = std::string(600000, 'b');
         },
         "the names line would be 1200008 characters long, more than the 1048576 a shape "
         "file's reader takes"},
    };
    scratch_dir dir;
    const std::string path = dir.file("kept.shp3");
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.label);
        // Written anew for each case, since an accepted case replaces the file.
        write_text(path, "old content\n");
        sh_surface s(2, grid, surface_mesh);
        fill_with_fields(s);
        c.spoil(s);
        std::string error;
        const bool ok = s.write_shp3(path.c_str(), &error);
        EXPECT_EQ(dir.files(), std::vector<std::string>{"kept.shp3"});
        if (*c.reason_part) {
            EXPECT_FALSE(ok);
            EXPECT_NE(error.find(c.reason_part), std::string::npos) << error;
            EXPECT_EQ(read_text(path), "old content\n");
        } else {
            ASSERT_TRUE(ok) << error;
            // Accepting is only right if the reader agrees, so each file that was written is also
            // read back.
            sh_surface r(2, grid, surface_mesh);
            testing::internal::CaptureStdout();
            EXPECT_TRUE(r.read_shp3(path.c_str(), &error)) << error;
            testing::internal::GetCapturedStdout();
        }
    }
}

// A file read and saved again gives the same names in the same columns, and
// they settle after the first save.
TEST(shape_file_round_trip, names_settle_after_one_save)
{
    // The two lines with a NUL are given as 11 characters by count, because the literal would
    // otherwise end at the NUL. An empty list of names marks a refusal, in which the surface must
    // keep the names it had.
    struct names_case {
        const char* label;
        std::string names_line;
        std::vector<std::string> names;  // as read; empty: refused
    } cases[] = {
        {"NUL opening a name", std::string("x\ty\tz\t\0a\tb\n", 11), {}},
        {"NUL inside the last name", std::string("x\ty\tz\ta\tb\0\n", 11), {}},
        {"CRs ending the last name", "x\ty\tz\ta\tf\r\r\n", {"x", "y", "z", "a", "f\n"}},
        {"CR inside a name", "x\ty\tz\ta\rb\tf\n", {"x", "y", "z", "a\rb", "f\n"}},
        {"CR ending a middle name", "x\ty\tz\ta\r\tf\r\n", {"x", "y", "z", "a\r", "f\n"}},
    };
    scratch_dir dir;
    for (const names_case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string text = "n_shapes = 1\nL_max = 1\nn_components = 5\n" + c.names_line;
        // The second field holds 10 + k in row k, so row 2 must show 12 after each trip. A name
        // that was lost or split would move the columns and change that number.
        for (int k = 0; k < 4; ++k) text += std::to_string(k) + " 1 2 3 " + std::to_string(10 + k) + "\n";
        write_text(dir.file("in.shp3"), text);
        sh_surface s(1, grid, surface_mesh);
        const std::vector<std::string> before = s.component_names;
        std::string error;
        testing::internal::CaptureStdout();
        const bool read = s.read_shp3(dir.file("in.shp3").c_str(), &error);
        if (c.names.empty()) {
            // The capture is closed here as well, before continue skips the lines at the end of
            // the loop that would have closed it.
            testing::internal::GetCapturedStdout();
            EXPECT_FALSE(read);
            EXPECT_NE(error.find("NUL"), std::string::npos) << error;
            EXPECT_EQ(s.component_names, before);
            continue;
        }
        ASSERT_TRUE(read) << error;
        EXPECT_EQ(s.component_names, c.names);
        // Two saves and reopens: the names and their columns stay.
        for (int trip = 0; trip < 2; ++trip) {
            ASSERT_TRUE(s.write_shp3(dir.file("out.shp3").c_str(), &error)) << error;
            sh_surface again(1, grid, surface_mesh);
            ASSERT_TRUE(again.read_shp3(dir.file("out.shp3").c_str(), &error)) << error;
            EXPECT_EQ(again.component_names, c.names);
            EXPECT_EQ(again.field_coefficients(2, 1), 12.0);
            // The names just read are stored back into s, so the second trip saves what the first
            // one produced, including the line feed on the last name.
            s.component_names = again.component_names;
        }
        testing::internal::GetCapturedStdout();
    }
}

// ---- faults in the middle of a save -------------------------------------------------------

// A degree-30 surface fills several buffers, so that writes 1 and 3 are
// different points of the file.
TEST(shape_file_write, each_fault_point_leaves_the_old_file_and_nothing_else)
{
    // The two complete texts are recorded first. old_text is what must survive each fault, and
    // new_text, which differs by one coefficient, is what the final undisturbed save must produce.
    scratch_dir dir;
    const std::string path = dir.file("shape.shp3");
    sh_surface s(30, grid, surface_mesh);
    ASSERT_TRUE(s.write_shp3(path.c_str()));
    const std::string old_text = read_text(path);
    s.xc(5) = 0.75;
    ASSERT_TRUE(s.write_shp3(dir.file("new.shp3").c_str()));
    const std::string new_text = read_text(dir.file("new.shp3"));
    // Removed so that shape.shp3 is the only entry and the listings below can be compared exactly.
    std::remove(dir.file("new.shp3").c_str());
    // 961 rows come to more than 37,000 characters, above the 24,576 asked for here.
    ASSERT_GT(new_text.size(), 3u * 8192u);

    for (const hostile_files::fault_point& p : hostile_files::replace_fault_points) {
        SCOPED_TRACE(p.label);
        // Failing: said, and the old file stays.
        inject_io_fault(p.step, p.n);
        std::string error;
        EXPECT_FALSE(s.write_shp3(path.c_str(), &error));
        // Cleared before the checks, so that a fault still waiting cannot hit a later save.
        clear_io_faults();
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(read_text(path), old_text);
        EXPECT_EQ(dir.files(), std::vector<std::string>{"shape.shp3"});

        // Killed there: the old file stays; the next save leaves nothing else.
        EXPECT_TRUE(hostile_files::killed_in_child([&] {
            // Armed inside the child, whose memory is its own, so the parent has no fault pending
            // when it goes on to the next save.
            inject_io_fault(p.step, p.n, io_fault::kill);
            s.write_shp3(path.c_str());
        }));
        EXPECT_EQ(read_text(path), old_text);
        // A killed save cannot tidy up after itself. The save of another file in the same folder
        // must do it, which is why the listing is taken only after other.shp3 has been written and
        // removed.
        sh_surface other(1, grid, surface_mesh);
        ASSERT_TRUE(other.write_shp3(dir.file("other.shp3").c_str()));
        std::remove(dir.file("other.shp3").c_str());
        EXPECT_EQ(dir.files(), std::vector<std::string>{"shape.shp3"});
    }
    // After all those failures the same surface must still save in full, so a failed write must
    // not have altered it.
    ASSERT_TRUE(s.write_shp3(path.c_str()));
    EXPECT_EQ(read_text(path), new_text);
}

// Leftovers are recognised by their exact name, their owner's being gone and
// their being unlocked; anything else in the folder stays, also names of
// another program's scratch files.
TEST(shape_file_write, a_save_removes_only_leftovers_of_killed_saves)
{
    scratch_dir dir;
    const hostile_files::process_ids ids;
    const std::string &gone = ids.gone, &alive = ids.alive;
    // A removable leftover is named target, ".korvel-new-" or ".korvel-old-", process id, "-",
    // number. The refusals each break one part of that: a leading zero in the id, a missing or
    // trailing part of the number, no target, another tag, or an id that is still in use.
    const hostile_files::leftover_case cases[] = {
        {"a.shp3.korvel-new-" + gone + "-1", true},
        {"session.pcs.korvel-new-" + gone + "-17", true},
        {"c.obj.korvel-old-" + gone + "-3", true},  // kept of a save that was done
        {"thesis.tex.tmp-" + gone + "-2", false},   // another program's
        {"notes.korvel-new-" + alive + "-1", false},   // its process still runs
        {"b.shp3.korvel-new-0" + gone + "-1", false},  // not a number the program writes
        {"b.shp3.korvel-new-" + gone + "-", false},
        {"b.shp3.korvel-new-" + gone + "-1x", false},
        {".korvel-new-" + gone + "-1", false},         // no target name
        {"b.shp3.korvel-new-" + gone, false},
        {"b.shp3.korvel-new-" + gone + "-2.bak", false},
        {"b.shp3.korvel-tmp-" + gone + "-2", false},
        {"plain.shp3", false},
        {".korvel-export-" + gone + "-aB3x9Z", false},  // a file, not an export's directory
    };
    for (const hostile_files::leftover_case& c : cases) write_text(dir.file(c.name), "x");
    // A directory of the pattern, and a leftover some process holds locked.
    const std::string folder = "d.shp3.korvel-new-" + gone + "-1";
    // The name fits the pattern exactly, but it belongs to a directory, so it has to stay.
    ASSERT_EQ(mkdir(dir.file(folder).c_str(), 0755), 0);
    const std::string locked = "locked.shp3.korvel-new-" + gone + "-1";
    write_text(dir.file(locked), "x");
    // flock locks belong to the open file, not to the process. A lock held through this descriptor
    // therefore also stops a save in this same process that opens the file by itself. It must stay
    // open until the save is over, since closing it releases the lock.
    const int lock_fd = open(dir.file(locked).c_str(), O_RDONLY);
    ASSERT_GE(lock_fd, 0);
    ASSERT_EQ(flock(lock_fd, LOCK_EX), 0);
    // A killed OBJ export's directory goes with the next save of any kind.
    const std::string export_dir = ".korvel-export-" + gone + "-Qw3rt7";
    // Unlike the plain file with a similar name in the table above, this is a real directory with
    // an export's contents, so the save must remove it together with the two files inside.
    ASSERT_EQ(mkdir(dir.file(export_dir).c_str(), 0755), 0);
    write_text(dir.file(export_dir + "/scene.obj"), "v 0 0 0\n");
    write_text(dir.file(export_dir + "/export-name"), "scene\n");

    sh_surface s(1, grid, surface_mesh);
    ASSERT_TRUE(s.write_shp3(dir.file("saved.shp3").c_str()));
    // Closed only now; the checks below look at the result of the save and no longer need the
    // lock.
    close(lock_fd);
    struct stat info;
    // stat fails once a name is gone, so a nonzero result stands for removed and is compared with
    // what the table expects.
    for (const hostile_files::leftover_case& c : cases)
        EXPECT_EQ(stat(dir.file(c.name).c_str(), &info) != 0, c.removed) << c.name;
    EXPECT_EQ(stat(dir.file(folder).c_str(), &info), 0);
    EXPECT_EQ(stat(dir.file(locked).c_str(), &info), 0);
    EXPECT_NE(stat(dir.file(export_dir).c_str(), &info), 0);
    rmdir(dir.file(folder).c_str());
}

}  // namespace
