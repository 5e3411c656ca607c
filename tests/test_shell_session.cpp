// The shell's session block with its surface, basis and mesh blocks.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "allocation_counter.h"
#include "app/session_record.h"
#include "geometry/platform_io.h"
#include "geometry/resolution_limits.h"
#include "hostile_file_support.h"
#include "shell/session_blocks.h"
#include "test_shell_support.h"

using namespace shell_test;

namespace {

// Returns just the byte figure of the allocation counter, so that a test can put a ceiling on what
// a read requests, including a read that ends in a refusal.
template <typename F>
long long bytes_allocated_during(F f) {
    return allocation_counter::during(f).bytes;
}

// Empty lines are kept as empty strings, so positions in the result match line positions in the
// block. A final line break adds no extra item, which makes join() the inverse for text that ends
// in one.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream is(text);
    std::string line;
    while (std::getline(is, line)) lines.push_back(line);
    return lines;
}

// A shell with scalar fields, fold selections and a shaped working surface.
std::unique_ptr<shell_object> populated_shell() {
    // The settings below differ from those of a fresh shell, so a dropped or swapped item shows up
    // when the block is compared. Indices 0 and 1 are the two valid field columns.
    auto shell = shell_with_two_fields(12, 3u);
    shell->fold1_sf1_index = 0;
    shell->fold1_sf2_index = 1;
    shell->fold2_sf3_index = 1;
    shell->set_fold1_sf1_exponent(2);
    shell->set_fold2_sf3_exponent(0.5);
    shell->set_fold2_threshold(0.3);
    shell->set_young_modulus(250);
    // 0.125 survives six significant digits and is exact in binary, so the value read back can be
    // compared with plain equality.
    shell->thickness_field(3) = 0.125;
    return shell;
}

// Checks positions counted from the front for the first surface and from the back for the
// parameters, because the stretch between them holds two more surface blocks.
TEST(SessionBlock, LayoutOfAFreshShell) {
    shell_object shell(1, 4, 1, 1);
    shell.midplane_surface->compute_geometry();
    const std::vector<std::string> lines = lines_of(shell_block_text(shell));
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(lines[0], "version");
    EXPECT_EQ(lines[1], "2000");
    EXPECT_EQ(lines[2], "midplane_surface>>>>>>>>>>>>>>>>>>>");
    EXPECT_EQ(lines[3], "4");  // gdim
    EXPECT_EQ(lines[4], "1");  // L_max
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], "1");  // mesh id
    EXPECT_EQ(lines[7], "1");  // mesh L_max
    EXPECT_EQ(lines[8], "");
    EXPECT_EQ(lines[9], "4");  // xc rows
    EXPECT_EQ(lines[10], "1");
    EXPECT_EQ(lines[11], "0");
    EXPECT_EQ(lines[12], "0.57735");
    // yc, zc, then the empty field matrix and three names.
    const std::size_t fields = 9 + 6 * 3;
    EXPECT_EQ(lines[fields], "0");
    EXPECT_EQ(lines[fields + 1], "0");
    EXPECT_EQ(lines[fields + 2], "3");
    EXPECT_EQ(lines[fields + 3], "x");
    EXPECT_EQ(lines[fields + 5], "z");
    EXPECT_EQ(lines[fields + 6], "");
    EXPECT_EQ(lines[fields + 7], "undeformed_surface>>>>>>>>>>>>>>>>>>>");

    // After the three surfaces: 19 doubles, 4 ints, 12 doubles, 3 ints, the
    // thickness label and its 4 × 1 matrix (38 items before the label).
    const std::size_t end = lines.size();
    // The label, two size lines and four values make up the last seven lines of the block.
    EXPECT_EQ(lines[end - 7], "Thickness_field_>>>>>>>>>>>>>>>>>>>");
    EXPECT_EQ(lines[end - 6], "4");
    EXPECT_EQ(lines[end - 5], "1");
    EXPECT_EQ(lines[end - 4], "0.5");
    const std::size_t params = end - 7 - 38;
    // The 38 parameters start right after the empty line that closes the third surface. Counted
    // from there, 0 to 18 are the first doubles, 19 to 22 the first integers, 23 to 34 the fold 2
    // doubles and 35 to 37 the fold 2 indices.
    EXPECT_EQ(lines[params - 1], "");
    EXPECT_EQ(lines[params], "100");       // young_modulus
    EXPECT_EQ(lines[params + 1], "2000");  // fold1_young_modulus
    EXPECT_EQ(lines[params + 2], "0.45");
    EXPECT_EQ(lines[params + 18], "5");    // constraint_spacing
    EXPECT_EQ(lines[params + 19], "1");    // expression_lmax
    EXPECT_EQ(lines[params + 20], "-1");
    EXPECT_EQ(lines[params + 23], "1000");  // fold2_young_modulus
    EXPECT_EQ(lines[params + 37], "-1");
}

// The whole block of a new shell of degree 1 on a 4 × 4 grid and mesh 1, line
// by line: labels, item order, the empty lines after the basis, mesh and
// surface blocks, matrices row by row and six significant digits.
TEST(SessionBlock, FreshShellWordForWord) {
    shell_object shell(1, 4, 1, 1);
    // All three surfaces of a fresh shell hold the same coefficients, so a single text serves for
    // each of them.
    const std::string sphere_surface =
        "4\n1\n\n"                        // basis: gdim, L_max; empty line
        "1\n1\n\n"                        // mesh: id, L_max; empty line
        "4\n1\n0\n0.57735\n0\n0\n"         // xc
        "4\n1\n0\n0\n-0.57735\n0\n"        // yc
        "4\n1\n0\n0\n0\n-0.57735\n"        // zc
        "0\n0\n"                          // no scalar fields
        "3\nx\ny\nz\n";
    // The moduli are those of isotropic elasticity at thickness 0.5. For E = 100 and nu = 0.45, K
    // = 100 / (3 × 0.1) = 333.333, mu = 100 / 2.9 = 34.4828 and D = 100 × 0.125 / (12 × 0.7975) =
    // 1.30617. E1 is 20 times E, and so are K1, D1, lambda1 and mu1 relative to theirs.
    const std::string expected =
        "version\n2000\n"
        "midplane_surface>>>>>>>>>>>>>>>>>>>\n" + sphere_surface + "\n"
        "undeformed_surface>>>>>>>>>>>>>>>>>>>\n" + sphere_surface + "\n"
        "expression_field_surface>>>>>>>>>>>>>>>>>>>\n" + sphere_surface + "\n"
        // E, E1, nu, nu1, K, K1, D, D1, lambda, lambda1, mu, mu1
        "100\n2000\n0.45\n0.45\n333.333\n6666.67\n1.30617\n26.1233\n310.345\n6206.9\n"
        "34.4828\n689.655\n"
        // stiffness, target curvature, threshold, three exponents, spacing
        "20\n20\n0.5\n0\n0\n0\n5\n"
        "1\n-1\n-1\n-1\n"  // expression_lmax, fold-1 indices
        // fold 2: E2, nu2, K2, D2, lambda2, mu2, stiffness, curvature, threshold, exponents
        "1000\n0.45\n3333.33\n13.0617\n3103.45\n344.828\n10\n10\n0.8\n0\n0\n0\n"
        "-1\n-1\n-1\n"
        "Thickness_field_>>>>>>>>>>>>>>>>>>>\n"
        "4\n1\n0.5\n0\n0\n0\n";
    EXPECT_EQ(shell_block_text(shell), expected);

    // The scalar-field matrix goes row by row: (0,0) (0,1) (1,0) ...
    sh_surface& e = *shell.expression_field_surface;
    // Eigen stores this matrix column by column by default. A writer that followed memory order
    // would print 0 8 0 0 7 0 0 0 instead of the expected 0 7 8 0 0 0 0 0, which is why the two
    // marked entries sit off the diagonal.
    e.field_coefficients = Eigen::MatrixXd::Zero(4, 2);
    e.field_coefficients(0, 1) = 7;
    e.field_coefficients(1, 0) = 8;
    // The name list has one entry for each coordinate and one for each field column, here 3 + 2 =
    // 5.
    e.component_names = {"x", "y", "z", "a", "b"};
    std::ostringstream os;
    write_sh_surface_block(os, e);
    EXPECT_NE(os.str().find("4\n2\n0\n7\n8\n0\n0\n0\n0\n0\n5\nx\ny\nz\na\nb\n"),
              std::string::npos);
}

// Precision is lost once, in the first write. The values read back are already the six-digit ones,
// so a second write has to give identical text.
TEST(SessionBlock, WriteReadWriteGivesTheSameBytes) {
    auto source = populated_shell();
    const std::string first = shell_block_text(*source);

    auto target = make_shell(2, 8, 2, 3);  // other degrees, grid and mesh
    std::istringstream in(first);
    std::string error;
    ASSERT_TRUE(read_shell_object_block(in, *target, &error)) << error;
    EXPECT_EQ(shell_block_text(*target), first);

    EXPECT_EQ(target->midplane_surface->basis->gdim, 12);
    EXPECT_EQ(target->midplane_surface->basis->L_max, 3);
    // The expression surface keeps its own degree of 2 while the working surface has degree 3, so
    // the reader must not force one degree on both.
    EXPECT_EQ(target->expression_field_surface->basis->L_max, 2);
    EXPECT_EQ(target->midplane_surface->mesh->mesh_id, 1);
    EXPECT_EQ(target->expression_field_surface->component_names[4], "eve");
    EXPECT_EQ(target->fold2_sf3_index, 1);
    EXPECT_EQ(target->fold2_threshold, 0.3);
    EXPECT_EQ(target->thickness_field(3), 0.125);
    EXPECT_EQ(target->version, 2000);
    // The reader's updates ran: offsets on the working mesh, folds from the fields.
    EXPECT_EQ(static_cast<int>(target->outer_surface_points.size()),
              target->midplane_surface->mesh->n_vertices);
    // The block carries no area fraction. A positive value shows that the fold masks were
    // recomputed from the fields that were read.
    EXPECT_GT(target->fold1_area_fraction, 0);
    // The area is compared with a relative tolerance because the target's coefficients were
    // rounded to six digits, while the source still holds the full ones.
    EXPECT_NEAR(target->midplane_surface->area, source->midplane_surface->area,
                1e-4 * source->midplane_surface->area);
}

TEST(SessionBlock, ValuesKeepSixDigitsAndModuliAreTakenAsRead) {
    auto shell = make_shell(2, 8, 1, 2);
    shell->midplane_surface->xc(1) = 0.123456789;
    // Assigning the member directly goes around set_young_modulus(), so the other moduli no longer
    // match E. The reader has to keep that mismatch.
    shell->young_modulus = 42;  // not followed by the derivation
    std::istringstream in(shell_block_text(*shell));
    // The block is read into the shell that produced it, so the checks below see the rounded text
    // values replacing the full ones in memory.
    ASSERT_TRUE(read_shell_object_block(in, *shell));
    EXPECT_EQ(shell->midplane_surface->xc(1), 0.123457);
    EXPECT_EQ(shell->young_modulus, 42);
    // This stays at the 2000 that was written: the reader does not derive it again from the 42.
    EXPECT_EQ(shell->fold1_young_modulus, 2000);
}

// What the writer puts down for a double, read back as the reader does.
double as_written(double v) {
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os << v;
    double back = 0;
    EXPECT_TRUE(parse_double_c(os.str(), back)) << os.str();
    return back;
}

// Random valid shells, with values over the whole range of magnitudes and
// names of any bytes: whatever the writer writes, the reader reads back, with
// every double as written and as many names; a second trip gives the same
// bytes.
TEST(SessionBlock, RandomValidShellsReadBack) {
    std::mt19937 gen(20270101u);
    std::uniform_real_distribution<double> mantissa(1, 10);
    std::uniform_int_distribution<int> exponent(-300, 300), coin(0, 1), byte(1, 255);
    const auto value = [&] {
        return (coin(gen) ? -1 : 1) * mantissa(gen) * std::pow(10.0, exponent(gen) / (coin(gen) ? 1 : 30));
    };
    const auto name = [&] {
        std::string n(static_cast<std::size_t>(byte(gen) % 9), ' ');
        for (char& c : n) c = static_cast<char>(coin(gen) ? byte(gen) : " \t\r\n\v\f\0a"[byte(gen) % 8]);
        return n;
    };
    for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const int L = 1 + trial % 3, fields = trial % 4;
        auto shell = make_shell(L, 6 + trial % 3, 1 + trial % 2, L + trial % 2);
        shell->version = trial % 5 == 4 ? 1000 : 2000;
        sh_surface* surfaces[3] = {shell->midplane_surface.get(), shell->undeformed_surface.get(),
                                   shell->expression_field_surface.get()};
        for (sh_surface* s : surfaces) {
            for (Eigen::MatrixXd* m : {&s->xc, &s->yc, &s->zc})
                for (Eigen::Index k = 0; k < m->rows(); ++k) (*m)(k) = value();
            const Eigen::Index n = s->xc.rows();
            s->field_coefficients.resize(fields ? n : 0, fields);
            for (Eigen::Index k = 0; k < s->field_coefficients.size(); ++k)
                s->field_coefficients.data()[k] = value();
            s->component_names = {"x", "y", "z"};
            for (int f = 0; f < fields; ++f) s->component_names.push_back(name());
        }
        for (double* v : {&shell->young_modulus, &shell->poisson_ratio, &shell->lame_lambda,
                          &shell->fold1_threshold, &shell->fold1_sf2_exponent,
                          &shell->constraint_spacing, &shell->fold2_shear_modulus,
                          &shell->fold2_target_curvature})
            *v = value();
        for (std::int32_t* index : {&shell->fold1_sf1_index, &shell->fold1_sf3_index,
                                    &shell->fold2_sf2_index})
            *index = fields ? byte(gen) % (fields + 1) - 1 : -1;
        for (Eigen::Index k = 0; k < shell->thickness_field.rows(); ++k)
            shell->thickness_field(k) = value();

        ASSERT_EQ(shell_block_refusal(*shell), "");
        const std::string first = shell_block_text(*shell);
        auto target = make_shell(2, 8, 2, 2);
        std::istringstream in(first);
        std::string error;
        ASSERT_TRUE(read_shell_object_block(in, *target, &error)) << error;
        for (int k = 0; k < 3; ++k) {
            const sh_surface* source_surface[3] = {shell->midplane_surface.get(),
                                                   shell->undeformed_surface.get(),
                                                   shell->expression_field_surface.get()};
            const sh_surface* read_surface[3] = {target->midplane_surface.get(),
                                                 target->undeformed_surface.get(),
                                                 target->expression_field_surface.get()};
            const sh_surface& a = *source_surface[k];
            const sh_surface& b = *read_surface[k];
            ASSERT_EQ(b.xc.rows(), a.xc.rows());
            for (Eigen::Index i = 0; i < a.xc.rows(); ++i) EXPECT_EQ(b.yc(i), as_written(a.yc(i)));
            ASSERT_EQ(b.field_coefficients.cols(), a.field_coefficients.cols());
            for (Eigen::Index i = 0; i < a.field_coefficients.size(); ++i)
                EXPECT_EQ(b.field_coefficients.data()[i], as_written(a.field_coefficients.data()[i]));
            EXPECT_EQ(b.component_names.size(), a.component_names.size());
        }
        EXPECT_EQ(target->lame_lambda, as_written(shell->lame_lambda));
        EXPECT_EQ(target->thickness_field(0), as_written(shell->thickness_field(0)));
        EXPECT_EQ(target->fold1_sf3_index, shell->fold1_sf3_index);
        // Names lose trailing blanks on the first trip; then the block settles.
        std::istringstream again(shell_block_text(*target));
        auto third = make_shell(1, 6, 1, 1);
        ASSERT_TRUE(read_shell_object_block(again, *third, &error)) << error;
        EXPECT_EQ(shell_block_text(*third), shell_block_text(*target));
    }
}

// A value the writer would put down as "inf" or "nan" (ν = 0.5 makes the
// derived moduli infinite) refuses the whole block, naming the value.
TEST(SessionBlock, NonFiniteValuesAreRefusedAtTheWrite) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    struct value_case {
        const char* label;
        void (*spoil)(shell_object&, double);
        double value;
        const char* reason_part;
    } cases[] = {
        {"working coefficient", [](shell_object& s, double v) { s.midplane_surface->zc(3) = v; }, nan,
         "midplane_surface: zc holds nan in row 4"},
        {"scalar field", [](shell_object& s, double v) {
             s.expression_field_surface->field_coefficients(2, 1) = v;
         }, -inf, "expression_field_surface: the scalar-field coefficients holds -inf in row 3, column 2"},
        {"derived modulus", [](shell_object& s, double) { s.set_poisson_ratio(0.5); }, 0,
         "the bulk modulus is inf"},
        {"fold 2 threshold", [](shell_object& s, double v) { s.fold2_threshold = v; }, nan,
         "the threshold of fold 2 is nan"},
        {"thickness", [](shell_object& s, double v) { s.thickness_field(5) = v; }, inf,
         "the thickness field holds inf in row 6"},
    };
    for (const value_case& c : cases) {
        SCOPED_TRACE(c.label);
        auto shell = shell_with_two_fields(8, 5u);
        c.spoil(*shell, c.value);
        EXPECT_NE(shell_block_refusal(*shell).find(c.reason_part), std::string::npos)
            << shell_block_refusal(*shell);
        std::ostringstream os;
        write_shell_object_block(os, *shell);
        EXPECT_TRUE(os.fail());
        EXPECT_EQ(os.str(), "");
    }
    // A legacy block holds no fold 2 values, so those do not matter there.
    auto legacy = shell_with_two_fields(8, 5u);
    legacy->version = 1000;
    legacy->fold2_threshold = nan;
    EXPECT_EQ(shell_block_refusal(*legacy), "");
}

// Given a check, the writer judges each value as printed: of many values
// that six digits change, only the one the check would refuse in six digits
// gets more, in either layout, and the block reads back under the same check.
TEST(SessionBlock, ACheckGivesMoreDigitsToTheValueItWouldRefuse) {
    const shell_block_check below_0_3 = [](const shell_block_view& b) {
        return (*b.thickness)(7) < 0.3 ? std::string() : std::string("row 7 is not below 0.3");
    };
    for (const int version : {2000, 1000}) {
        SCOPED_TRACE(version);
        auto shell = populated_shell();
        shell->version = version;
        std::mt19937 gen(7u);
        std::uniform_real_distribution<double> u(0, 0.2);
        for (Eigen::Index r = 0; r < shell->thickness_field.rows(); ++r)
            shell->thickness_field(r) = u(gen);  // six digits change them all
        shell->thickness_field(7) = 0.29999999;
        shell->set_fold2_threshold(0.123456789);

        std::ostringstream os;
        write_shell_object_block(os, *shell, below_0_3);
        ASSERT_FALSE(os.fail());
        EXPECT_EQ(shell_block_refusal(*shell, below_0_3), "");
        std::string six = shell_block_text(*shell);
        const std::string row7 = "\n0.3\n";
        std::size_t at = six.find("Thickness_field_");
        for (int k = 0; k < 10; ++k) at = six.find('\n', at + 1);  // past the label, sizes, rows 0-6
        ASSERT_EQ(six.compare(at, row7.size(), row7), 0);
        six.replace(at, row7.size(), "\n0.29999999\n");
        EXPECT_EQ(os.str(), six);

        auto target = make_shell(2, 8, 2, 2);
        std::istringstream in(os.str());
        std::string error;
        ASSERT_TRUE(read_shell_object_block(in, *target, &error, below_0_3)) << error;
        EXPECT_EQ(target->thickness_field(7), 0.29999999);
        EXPECT_EQ(target->thickness_field(6), as_written(shell->thickness_field(6)));

        // What the check refuses even exactly is not written, with its reason.
        shell->thickness_field(7) = 0.3;
        EXPECT_EQ(shell_block_refusal(*shell, below_0_3), "row 7 is not below 0.3");
        std::ostringstream refused;
        write_shell_object_block(refused, *shell, below_0_3);
        EXPECT_TRUE(refused.fail());
        EXPECT_EQ(refused.str(), "");
    }
}

// Version 1000 or less: no fold 2 items, whose members keep their values.
TEST(SessionBlock, LegacyLayout) {
    auto source = make_shell(2, 8, 1, 2);
    // The writer picks its layout from this member, so setting it is enough to get the short
    // block.
    source->version = 1000;
    const std::string legacy = shell_block_text(*source);
    // The difference is the fold 2 group, 12 doubles and 3 indices with one line each. The version
    // takes one line in both layouts.
    EXPECT_EQ(lines_of(legacy).size() + 15, lines_of(shell_block_text(*make_shell(2, 8, 1, 2))).size());

    auto target = make_shell(2, 8, 1, 2);
    // Values that a fresh shell does not have, so that fold 2 members reset to defaults would be
    // told apart from members left alone.
    target->fold2_threshold = 0.123;
    target->fold2_young_modulus = 7;
    std::istringstream in(legacy);
    std::string error;
    ASSERT_TRUE(read_shell_object_block(in, *target, &error)) << error;
    EXPECT_EQ(target->fold2_threshold, 0.123);
    EXPECT_EQ(target->fold2_young_modulus, 7);
    EXPECT_EQ(target->version, 2000);  // the member is not changed by reading
    // The thickness matrix comes after the place where fold 2 would stand. Its (2 + 1)² = 9 rows
    // show that the reader moved straight on to the label.
    EXPECT_EQ(target->thickness_field.rows(), 9);
    std::string rest;
    // Extraction skips white space and then fails at the end of the text, which proves that no
    // token is left over.
    EXPECT_FALSE(in >> rest);  // the whole block and nothing more was read
}

// Names are carried as single tokens; a trailing line break is written as it
// stands (one empty line) and comes back without it.
TEST(SessionBlock, ComponentNames) {
    auto shell = make_shell(2, 8, 1, 2);
    sh_surface& e = *shell->expression_field_surface;
    // Three field columns need 3 + 3 = 6 names, so each entry below must come back as exactly one
    // token or the count would no longer fit.
    e.field_coefficients = Eigen::MatrixXd::Zero(9, 3);
    // The cases are a blank inside a name, which would split it into two tokens, a name that is
    // nothing but a line break, and a name that ends in one.
    e.component_names = {"x", "y", "z", "gene one", "\n", "last\n"};
    const std::string text = shell_block_text(*shell);
    EXPECT_NE(text.find("\ngene_one\n_\nlast\n\n"), std::string::npos);
    std::istringstream in(text);
    std::string error;
    ASSERT_TRUE(read_shell_object_block(in, *shell, &error)) << error;
    const std::vector<std::string> expected = {"x", "y", "z", "gene_one", "_", "last"};
    EXPECT_EQ(shell->expression_field_surface->component_names, expected);
}

// Any name count from x, y, z up to the cap reads: a shape save leaves the
// working surface with no field columns and its 3 + f names, and a surface
// may have fewer names than columns, which are then named as a shape file's
// are.  Names beyond the columns are labels.
TEST(SessionBlock, NameCountsNeedNotMatchTheColumns) {
    struct row {
        const char* what;
        int columns;
        std::vector<std::string> names;
        std::vector<std::string> read;  // empty: the names
    };
    std::vector<std::string> at_cap = {"x", "y", "z"};
    for (int k = 0; k < max_scalar_fields; ++k) at_cap.push_back("f" + std::to_string(k));
    const row rows[] = {
        {"after a shape save", 0, {"x", "y", "z", "geneA", "geneB"}, {}},
        {"more names than columns", 1, {"x", "y", "z", "geneA", "geneB"}, {}},
        {"fewer names than columns", 2, {"x", "y", "z", "geneA"}, {"x", "y", "z", "geneA", "field_2"}},
        {"the cap", 0, at_cap, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        auto source = make_shell(2, 8, 1, 2);
        sh_surface& m = *source->midplane_surface;
        m.component_names = r.names;
        if (r.columns > 0) m.field_coefficients = Eigen::MatrixXd::Constant(9, r.columns, 0.25);
        const std::string text = shell_block_text(*source);
        auto target = make_shell(2, 8, 1, 2);
        std::istringstream in(text);
        std::string error;
        ASSERT_TRUE(read_shell_object_block(in, *target, &error)) << error;
        EXPECT_EQ(target->midplane_surface->component_names, r.read.empty() ? r.names : r.read);
        EXPECT_EQ(target->midplane_surface->field_coefficients.cols(), r.columns);
        if (r.read.empty()) {
            EXPECT_EQ(shell_block_text(*target), text);
        }
    }
}

// One way to damage a good block: apply takes its lines and returns the complete bad text. It is a
// plain function pointer, so the lambdas in the table cannot capture anything.
struct corruption {
    const char* what;
    std::string (*apply)(const std::vector<std::string>&);
};

// Puts a line break after each line, the last one included, so undamaged lines give back the
// original block byte for byte.
std::string join(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

// Works on its own copy, so calls can be nested to change several lines. at() throws for a
// position past the end, which is what index_of() returns when it finds nothing.
std::vector<std::string> replaced(std::vector<std::string> lines, std::size_t i,
                                  const std::string& value) {
    lines.at(i) = value;
    return lines;
}

// Compares whole lines and returns the first match at or after from, or lines.size() if there is
// none. The start position matters for text that may occur earlier in the block.
std::size_t index_of(const std::vector<std::string>& lines, const std::string& value,
                     std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i] == value) return i;
    return lines.size();
}

// Positions in the block of populated_shell(): degree 3 (16 coefficients),
// gdim 12, mesh 1; the expression surface has degree 2 and two fields.
const corruption corruptions[] = {
    {"truncated", [](const std::vector<std::string>& l) {
         return join(std::vector<std::string>(l.begin(), l.begin() + l.size() / 2));
     }},
    {"missing last value", [](const std::vector<std::string>& l) {
         return join(std::vector<std::string>(l.begin(), l.end() - 1));
     }},
    {"xc rows off the degree", [](const std::vector<std::string>& l) {
         return join(replaced(l, 9, "15"));
     }},
    {"unknown mesh id", [](const std::vector<std::string>& l) { return join(replaced(l, 6, "9")); }},
    {"mesh degree differs", [](const std::vector<std::string>& l) {
         return join(replaced(l, 7, "4"));
     }},
    {"grid of zero", [](const std::vector<std::string>& l) { return join(replaced(l, 3, "0")); }},
    {"huge basis", [](const std::vector<std::string>& l) {
         return join(replaced(replaced(l, 3, "100000"), 4, "100000"));
     }},
    {"letters for a coefficient", [](const std::vector<std::string>& l) {
         return join(replaced(l, 12, "abc"));
     }},
    {"thickness of the wrong size", [](const std::vector<std::string>& l) {
         const std::size_t t = index_of(l, "Thickness_field_>>>>>>>>>>>>>>>>>>>");
         return join(replaced(l, t + 1, "9"));
     }},
    {"field index out of range", [](const std::vector<std::string>& l) {
         const std::size_t t = index_of(l, "Thickness_field_>>>>>>>>>>>>>>>>>>>");
         return join(replaced(l, t - 15 - 3, "2"));  // fold1_sf1_index, two fields exist
     }},
    {"fold 2 index below -1", [](const std::vector<std::string>& l) {
         const std::size_t t = index_of(l, "Thickness_field_>>>>>>>>>>>>>>>>>>>");
         return join(replaced(l, t - 1, "-2"));
     }},
    {"name count beyond the cap", [](const std::vector<std::string>& l) {
         const std::size_t e = index_of(l, "expression_field_surface>>>>>>>>>>>>>>>>>>>");
         const std::size_t names = index_of(l, "twist", e) - 4;
         return join(replaced(l, names, std::to_string(3 + max_scalar_fields + 1)));
     }},
    {"fewer names than x, y and z", [](const std::vector<std::string>& l) {
         const std::size_t names = index_of(l, "midplane_surface>>>>>>>>>>>>>>>>>>>");
         const std::size_t count = index_of(l, "x", names) - 1;
         std::vector<std::string> out = replaced(l, count, "2");
         out.erase(out.begin() + static_cast<std::ptrdiff_t>(count) + 3);  // the "z"
         return join(out);
     }},
    {"one name more than the block holds", [](const std::vector<std::string>& l) {
         const std::size_t e = index_of(l, "expression_field_surface>>>>>>>>>>>>>>>>>>>");
         const std::size_t names = index_of(l, "twist", e) - 4;
         return join(replaced(l, names, "6"));
     }},
    {"expression degree differs", [](const std::vector<std::string>& l) {
         const std::size_t t = index_of(l, "Thickness_field_>>>>>>>>>>>>>>>>>>>");
         return join(replaced(l, t - 15 - 4, "5"));
     }},
    {"grids differ", [](const std::vector<std::string>& l) {
         const std::size_t u = index_of(l, "undeformed_surface>>>>>>>>>>>>>>>>>>>");
         return join(replaced(l, u + 1, "10"));
     }},
    {"empty", [](const std::vector<std::string>&) { return std::string(); }},
    {"labels only", [](const std::vector<std::string>&) {
         return std::string("version\n2000\nmidplane_surface>>>>>>>>>>>>>>>>>>>\n");
     }},
    {"negative rows", [](const std::vector<std::string>& l) { return join(replaced(l, 9, "-16")); }},
    {"rows beyond int", [](const std::vector<std::string>& l) {
         return join(replaced(l, 9, "4294967312"));  // 2^32 + 16
     }},
    {"gdim not a number", [](const std::vector<std::string>& l) {
         return join(replaced(l, 3, "nan"));
     }},
    {"mesh id 0", [](const std::vector<std::string>& l) { return join(replaced(l, 6, "0")); }},
    {"xc two columns", [](const std::vector<std::string>& l) { return join(replaced(l, 10, "2")); }},
    {"undeformed degree differs", [](const std::vector<std::string>& l) {
         // Basis and mesh of the undeformed block at degree 2, with 9 rows per
         // matrix: a block that reads as a whole but breaks the shared degree.
         const std::size_t u = index_of(l, "undeformed_surface>>>>>>>>>>>>>>>>>>>");
         std::vector<std::string> out(l.begin(), l.begin() + u + 1);
         const std::vector<std::string> head = {"12", "2", "", "1", "2", ""};
         out.insert(out.end(), head.begin(), head.end());
         for (int m = 0; m < 3; ++m) {
             out.push_back("9");
             out.push_back("1");
             for (int k = 0; k < 9; ++k) out.push_back("0");
         }
         const std::vector<std::string> tail = {"0", "0", "3", "x", "y", "z", ""};
         out.insert(out.end(), tail.begin(), tail.end());
         const std::size_t e = index_of(l, "expression_field_surface>>>>>>>>>>>>>>>>>>>");
         out.insert(out.end(), l.begin() + e, l.end());
         return join(out);
     }},
    {"fold 1 parameter not a number", [](const std::vector<std::string>& l) {
         const std::size_t t = index_of(l, "Thickness_field_>>>>>>>>>>>>>>>>>>>");
         return join(replaced(l, t - 15 - 4 - 19, "E"));  // young_modulus
     }},
    {"fold 2 parameter not a number", [](const std::vector<std::string>& l) {
         const std::size_t t = index_of(l, "Thickness_field_>>>>>>>>>>>>>>>>>>>");
         return join(replaced(l, t - 15, "1,5"));
     }},
    {"fold index not an integer", [](const std::vector<std::string>& l) {
         const std::size_t t = index_of(l, "Thickness_field_>>>>>>>>>>>>>>>>>>>");
         return join(replaced(l, t - 2, "0.5"));
     }},
    {"thickness two columns", [](const std::vector<std::string>& l) {
         const std::size_t t = index_of(l, "Thickness_field_>>>>>>>>>>>>>>>>>>>");
         return join(replaced(l, t + 2, "2"));
     }},
    {"name count negative", [](const std::vector<std::string>& l) {
         const std::size_t e = index_of(l, "expression_field_surface>>>>>>>>>>>>>>>>>>>");
         return join(replaced(l, index_of(l, "twist", e) - 4, "-1"));
     }},
    {"names cut short", [](const std::vector<std::string>& l) {
         const std::size_t e = index_of(l, "expression_field_surface>>>>>>>>>>>>>>>>>>>");
         return join(std::vector<std::string>(l.begin(), l.begin() + index_of(l, "twist", e)));
     }},
    {"field columns far beyond the data", [](const std::vector<std::string>& l) {
         const std::size_t e = index_of(l, "expression_field_surface>>>>>>>>>>>>>>>>>>>");
         return join(replaced(l, index_of(l, "twist", e) - 5 - 9 * 2, "99999"));
     }},
};

// What a reader rebuilds or a read updates but the block does not carry.
struct state_snapshot {
    // The tables, samples and measures of one surface, copied by value. They are kept beside the
    // block text because a read that failed halfway could rebuild them and still leave the
    // coefficients alone.
    struct surface_state {
        Eigen::MatrixXd Y, mesh_Y, X, H;
        std::vector<mesh_point> mesh_points, vertex_normals;
        int n_vertices;
        bool dirty;
        double area, volume;
    };
    surface_state surfaces[3];
    std::vector<mesh_point> inner, outer;
    Eigen::MatrixXd fold1_mask, preferred_mean_curvature, shear_modulus_field;
    double fold1_area_fraction;
    int orientation;
    bool orientation_set;

    // Everything is copied, nothing refers back to the shell, so the snapshot still describes the
    // earlier state after the shell has been read into.
    explicit state_snapshot(const shell_object& s) {
        const sh_surface* all[3] = {s.midplane_surface.get(), s.undeformed_surface.get(),
                                    s.expression_field_surface.get()};
        for (int i = 0; i < 3; ++i)
            surfaces[i] = {all[i]->basis->Y,           all[i]->mesh->Y,
                           all[i]->X,                  all[i]->H,
                           all[i]->mesh->points,       all[i]->mesh->vertex_normals,
                           all[i]->mesh->n_vertices,   all[i]->dirty,
                           all[i]->area,               all[i]->volume};
        inner = s.inner_surface_points;
        outer = s.outer_surface_points;
        fold1_mask = s.fold1_mask;
        preferred_mean_curvature = s.preferred_mean_curvature;
        shear_modulus_field = s.shear_modulus_field;
        fold1_area_fraction = s.fold1_area_fraction;
        orientation = s.orientation;
        orientation_set = s.orientation_set;
    }

    // Takes a second snapshot and compares without tolerance, since an untouched shell must be
    // identical and not just close. A NaN in the state would count as a change, as it is unequal
    // to itself.
    bool matches(const shell_object& s) const {
        const state_snapshot now(s);
        for (int i = 0; i < 3; ++i) {
            const surface_state& a = surfaces[i];
            const surface_state& b = now.surfaces[i];
            if (a.Y != b.Y || a.mesh_Y != b.mesh_Y || a.X != b.X || a.H != b.H ||
                a.mesh_points != b.mesh_points || a.vertex_normals != b.vertex_normals ||
                a.n_vertices != b.n_vertices || a.dirty != b.dirty || a.area != b.area ||
                a.volume != b.volume)
                return false;
        }
        return inner == now.inner && outer == now.outer && fold1_mask == now.fold1_mask &&
               preferred_mean_curvature == now.preferred_mean_curvature &&
               shear_modulus_field == now.shear_modulus_field &&
               fold1_area_fraction == now.fold1_area_fraction &&
               orientation == now.orientation && orientation_set == now.orientation_set;
    }
};

// Adds nothing to the parameter itself: each entry of the corruption table becomes one test that
// builds its own shells.
class BadSessionBlock : public ::testing::TestWithParam<corruption> {};

// A bad block changes nothing and says why.
TEST_P(BadSessionBlock, LeavesTheShellAsItWas) {
    auto source = populated_shell();
    const std::vector<std::string> lines = lines_of(shell_block_text(*source));
    const std::string bad = GetParam().apply(lines);

    // Degree, grid and mesh all differ from those of the source, so applying even part of the bad
    // block would change something that is compared below.
    auto target = make_shell(2, 8, 2, 2);
    target->set_fold1_threshold(0.77);
    // Offsets and fold masks are filled before the snapshot, so that it has computed values to
    // compare and a stray update cannot hide behind empty ones.
    target->update_offset_surfaces();
    target->update_active_region();
    const std::string before = shell_block_text(*target);
    const state_snapshot snapshot(*target);

    std::istringstream in(bad);
    std::string error;
    EXPECT_FALSE(read_shell_object_block(in, *target, &error));
    // The stream is left failed too, so a caller that tests just the stream notices the refusal as
    // well.
    EXPECT_TRUE(in.fail());
    EXPECT_FALSE(error.empty());
    // The text covers the values a block carries and the snapshot covers the derived ones. Both
    // are needed to say that nothing moved.
    EXPECT_EQ(shell_block_text(*target), before) << GetParam().what << ": " << error;
    EXPECT_TRUE(snapshot.matches(*target)) << GetParam().what << ": " << error;
}

INSTANTIATE_TEST_SUITE_P(Corruptions, BadSessionBlock, ::testing::ValuesIn(corruptions));

TEST(SessionSubBlocks, BasisAndMeshRebuildInPlace) {
    sh_basis basis(2, 4);
    // A block names the grid before the degree, so this means gdim 6 and degree 3: 6 × 6 = 36 rows
    // and (3 + 1)² = 16 columns in the rebuilt table.
    std::istringstream in("6\n3\n");
    ASSERT_TRUE(read_sh_basis_block(in, basis));
    EXPECT_EQ(basis.gdim, 6);
    EXPECT_EQ(basis.L_max, 3);
    EXPECT_EQ(basis.Y.rows(), 36);
    EXPECT_EQ(basis.Y.cols(), 16);
    std::ostringstream out;
    write_sh_basis_block(out, basis);
    EXPECT_EQ(out.str(), "6\n3\n");

    // The grid is valid and the degree is not. Both have to be checked before either is stored, or
    // the basis would end up half changed.
    std::istringstream bad("6\n0\n");
    std::string error;
    EXPECT_FALSE(read_sh_basis_block(bad, basis, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(basis.L_max, 3);

    spherical_mesh mesh(2, 1);
    std::istringstream mesh_in("2\n3\n");
    ASSERT_TRUE(read_spherical_mesh_block(mesh_in, mesh));
    EXPECT_EQ(mesh.mesh_id, 2);
    EXPECT_EQ(mesh.n_vertices, 642);
    EXPECT_EQ(mesh.Y.cols(), 16);
    std::ostringstream mesh_out;
    write_spherical_mesh_block(mesh_out, mesh);
    EXPECT_EQ(mesh_out.str(), "2\n3\n");
    std::istringstream mesh_bad("7\n3\n");
    // No error string is passed here: the argument is optional, and the refusal still shows in the
    // return value.
    EXPECT_FALSE(read_spherical_mesh_block(mesh_bad, mesh));
    EXPECT_EQ(mesh.mesh_id, 2);
}

// A column count far beyond the values present, on the largest degree and
// field count the caps let through: the reader must fail on the missing
// values, not allocate the claimed matrix (117 MB here).
TEST(SessionSubBlocks, ClaimedFieldSizeIsNotAllocatedUpFront) {
    const int L = max_sh_degree;
    const int n = (L + 1) * (L + 1);
    std::string text = "1\n" + std::to_string(L) + "\n\n1\n" + std::to_string(L) + "\n\n";
    // Each value takes two characters, and the size lines "14641" and "1" with their breaks take
    // eight, which gives 2n + 8 per matrix.
    text.reserve(text.size() + 3 * (2 * n + 8));
    for (int m = 0; m < 3; ++m) {
        text += std::to_string(n) + "\n1\n";
        for (int k = 0; k < n; ++k) text += "0\n";
    }
    // The size line claims n rows by the largest field count, but just two values follow before
    // the text ends.
    text += std::to_string(n) + "\n" + std::to_string(max_scalar_fields) + "\n1\n2\n";
    sh_surface surface(2, 6, 1);
    std::istringstream in(text);
    std::string error;
    // The result of the read is dropped inside the lambda. The stream state and the message
    // checked below stand in for it.
    EXPECT_LT(bytes_allocated_during([&] { read_sh_surface_block(in, surface, &error); }),
              16 << 20);
    EXPECT_TRUE(in.fail());
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(surface.basis->L_max, 2);
    EXPECT_EQ(surface.xc.rows(), 9);
}

TEST(SessionSubBlocks, SurfaceBlockRoundTrip) {
    // The arguments are degree, grid and mesh, in that order. All three differ between a and b, so
    // the read has to rebuild each of b's tables.
    sh_surface a(3, 10, 1), b(2, 6, 2);
    a.scale(4);
    a.compute_geometry();
    std::ostringstream os;
    write_sh_surface_block(os, a);
    std::istringstream in(os.str());
    std::string error;
    ASSERT_TRUE(read_sh_surface_block(in, b, &error)) << error;
    EXPECT_EQ(b.basis->L_max, 3);
    EXPECT_EQ(b.mesh->mesh_id, 1);
    // A successful read leaves the geometry computed, so the area can be used without a call to
    // compute_geometry().
    EXPECT_FALSE(b.dirty);
    // Scaling by 4 gives a sphere of radius 4, whose area is 4π × 16.
    EXPECT_NEAR(b.area, 16 * 4 * M_PI, 1e-3);
    std::ostringstream again;
    write_sh_surface_block(again, b);
    EXPECT_EQ(again.str(), os.str());
}

// A surface block of degree L on grid gdim and mesh mesh_id, all coefficients
// given by value.
std::string surface_block_text(int gdim, int L, int mesh_id, const std::string& value = "0") {
    // A degree L surface has (L + 1)² coefficients per coordinate. The text is well formed
    // whatever the sizes are, so a refusal can be put down to the limits and not to the layout.
    const int n = (L + 1) * (L + 1);
    std::string text = std::to_string(gdim) + "\n" + std::to_string(L) + "\n\n" +
                       std::to_string(mesh_id) + "\n" + std::to_string(L) + "\n\n";
    for (int m = 0; m < 3; ++m) {
        text += std::to_string(n) + "\n1\n";
        for (int k = 0; k < n; ++k) text += value + "\n";
    }
    return text + "0\n0\n3\nx\ny\nz\n";
}

enum class block_kind { basis, mesh, surface };

// A text, the reader it is meant for and a part of the message it must produce. The text is a
// std::string because a C string would end at the first NUL.
struct hostile_block {
    const char* what;
    block_kind kind;
    std::string text;
    const char* reason_part;
};

// Blocks a few bytes long that ask for overflowing sizes, minutes or
// gigabytes, or hide a NUL in a number: each is refused before anything is
// built, says why and leaves its target as it was.
TEST(SessionSubBlocks, HostileBlocksAreRefusedBeforeAnythingIsBuilt) {
    const std::string nul(1, '\0');
    std::string nul_coefficient = surface_block_text(4, 1, 1);
    nul_coefficient.replace(nul_coefficient.find("4\n1\n0\n") + 4, 1, "0.5" + nul + "abc");
    const hostile_block cases[] = {
        {"basis degree at the int limit", block_kind::basis, "6\n2147483647\n",
         "degree 2147483647 is outside 1 to 120"},
        {"basis grid at the int limit", block_kind::basis, "2147483647\n6\n",
         "grid dimension 2147483647 is outside 1 to 128"},
        {"mesh degree at the int limit", block_kind::mesh, "6\n2147483647\n", "degree"},
        {"surface degree at the int limit", block_kind::surface,
         "6\n2147483647\n\n1\n2147483647\n\n", "degree"},
        {"mesh degree of 784", block_kind::mesh, "1\n784\n", "degree 784"},
        {"mesh 6 at degree 97", block_kind::mesh, "6\n97\n", "mesh tables would need"},
        {"basis degree of 889", block_kind::basis, "9\n889\n", "degree 889"},
        {"basis grid of 2000", block_kind::basis, "2000\n1\n", "grid dimension 2000"},
        {"surface on a grid of 1000", block_kind::surface, surface_block_text(1000, 3, 1),
         "grid dimension 1000"},
        {"surface beyond the table budget", block_kind::surface, surface_block_text(60, 70, 5),
         "the surface's tables would need"},
        {"NUL inside the grid", block_kind::basis, "9" + nul + "zz\n3\n", "not an integer"},
        {"NUL inside a coefficient", block_kind::surface, nul_coefficient,
         "surface: not a number for xc value 1 of 4: \"0.5?abc\""},
        {"endless token", block_kind::mesh, std::string(1 << 20, '7'), "longer than"},
        {"endless blanks", block_kind::basis, "6" + std::string(1 << 17, ' ') + "3\n",
         "basis: more than 65536 blank characters before L_max"},
    };
    for (const hostile_block& c : cases) {
        SCOPED_TRACE(c.what);
        sh_surface surface(2, 6, 2);
        surface.compute_geometry();
        const Eigen::MatrixXd basis_Y = surface.basis->Y, mesh_Y = surface.mesh->Y, X = surface.X;
        const std::vector<mesh_point> points = surface.mesh->points;
        std::istringstream in(c.text);
        std::string error;
        const long long bytes = bytes_allocated_during([&] {
            if (c.kind == block_kind::basis) read_sh_basis_block(in, *surface.basis, &error);
            if (c.kind == block_kind::mesh) read_spherical_mesh_block(in, *surface.mesh, &error);
            if (c.kind == block_kind::surface) read_sh_surface_block(in, surface, &error);
        });
        EXPECT_TRUE(in.fail());
        EXPECT_NE(error.find(c.reason_part), std::string::npos) << error;
        EXPECT_EQ(error.find(nul), std::string::npos);
        EXPECT_LT(bytes, 4 << 20);
        EXPECT_EQ(surface.basis->gdim, 6);
        EXPECT_EQ(surface.basis->L_max, 2);
        EXPECT_EQ(surface.basis->Y, basis_Y);
        EXPECT_EQ(surface.mesh->mesh_id, 2);
        EXPECT_EQ(surface.mesh->Y, mesh_Y);
        EXPECT_EQ(surface.mesh->points, points);
        EXPECT_EQ(surface.X, X);
        EXPECT_EQ(surface.xc.rows(), 9);
    }
}

// The editions' own resolutions stay well inside the caps.
TEST(SessionSubBlocks, EditionResolutionsAreAllowed) {
    for (int L : {16, 22, 36, 70}) {
        // An empty string means the resolution is allowed; otherwise the returned text gives the
        // reason.
        EXPECT_EQ(surface_resolution_refusal(L, 60, 2), "") << L;
        EXPECT_EQ(surface_resolution_refusal(L, 60, 1), "") << L;
        for (int display : {4, 5}) EXPECT_EQ(mesh_resolution_refusal(L, display), "") << L;
    }
    // Room to spare: a higher degree, a finer grid, the largest display mesh.
    EXPECT_EQ(surface_resolution_refusal(80, 60, 2), "");
    EXPECT_EQ(surface_resolution_refusal(70, 80, 2), "");
    // Degree 79 fits on mesh 6, while degree 97 on the same mesh is refused in the hostile cases,
    // so the table budget lies between the two.
    EXPECT_EQ(mesh_resolution_refusal(79, 6), "");
    EXPECT_EQ(sh_coefficient_count(max_sh_degree), 14641);
    // 2^40 × 2^20 entries of 8 bytes make 2^63 bytes, one more than the largest 64-bit signed
    // value. The function reports this as -1 instead of wrapping around.
    EXPECT_EQ(sh_table_bytes(std::int64_t(1) << 40, std::int64_t(1) << 20), -1);  // overflows
}

// Out of memory while the new tables are built: a refusal, and the target
// exactly as it was and still usable, for the surface block and for the
// basis and mesh blocks read on their own.
TEST(SessionSubBlocks, OutOfMemoryIsARefusal) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit an address-space limit";
#endif
    // A shape of the blocks' size is synthesised once beforehand, so that the
    // thread team of the large synthesis exists already.
    sh_surface warm_up(40, 60, 1);
    warm_up.compute_geometry();
    warm_up.update_mesh();
    struct row {
        const char* what;
        block_kind kind;
        std::string text;
    };
    // Each needs far more than the 16 MB left: a 48 MB basis table, a 134 MB
    // mesh table.
    const row rows[] = {{"surface block", block_kind::surface, surface_block_text(60, 40, 1)},
                        {"basis block", block_kind::basis, "60\n40\n"},
                        {"mesh block", block_kind::mesh, "5\n40\n"}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        sh_surface surface(2, 6, 2);
        surface.xc(1) = 0.5;  // not a sphere: a lost table would show in X
        surface.compute_geometry();
        surface.update_mesh();
        const Eigen::MatrixXd basis_Y = surface.basis->Y, mesh_Y = surface.mesh->Y, X = surface.X;
        const double area = surface.area, mesh_area = surface.mesh->area;
        std::istringstream in(r.text);
        long pages = 0;
        {
            std::ifstream statm("/proc/self/statm");
            statm >> pages;
        }
        ASSERT_GT(pages, 0);
        struct rlimit old_limit;
        ASSERT_EQ(getrlimit(RLIMIT_AS, &old_limit), 0);
        struct rlimit tight = old_limit;
        tight.rlim_cur = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (16 << 20);
        ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
        std::string error;
        EXPECT_NO_THROW({
            if (r.kind == block_kind::basis) read_sh_basis_block(in, *surface.basis, &error);
            if (r.kind == block_kind::mesh) read_spherical_mesh_block(in, *surface.mesh, &error);
            if (r.kind == block_kind::surface) read_sh_surface_block(in, surface, &error);
        });
        setrlimit(RLIMIT_AS, &old_limit);
        EXPECT_TRUE(in.fail());
        EXPECT_NE(error.find("not enough memory"), std::string::npos) << error;
        EXPECT_EQ(surface.basis->gdim, 6);
        EXPECT_EQ(surface.basis->L_max, 2);
        EXPECT_EQ(surface.basis->Y, basis_Y);
        EXPECT_EQ(surface.mesh->mesh_id, 2);
        EXPECT_EQ(surface.mesh->L_max, 2);
        EXPECT_EQ(surface.mesh->Y, mesh_Y);
        EXPECT_EQ(surface.X, X);
        // The next geometry passes run on the old tables and give the old values.
        surface.compute_geometry();
        surface.update_mesh();
        EXPECT_EQ(surface.X, X);
        EXPECT_EQ(surface.area, area);
        EXPECT_EQ(surface.mesh->area, mesh_area);
    }
}

// A session is read only from a regular file: pipes, devices and directories
// are refused at once, and a regular file reads as a stream.
// A session save killed at any step leaves the old file; the next save into
// the folder leaves nothing else beside it.
TEST(SessionFile, SaveKilledAtEachStepLeavesTheOldFileAndNothingElse) {
    char name[] = "/tmp/korvel_session_kill_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string dir = name, target = dir + "/s.pcs";
    const auto entries = [&] {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir.c_str())) {
            while (const dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    };
    auto shell = make_shell(20, 22, 1, 12);
    for (sh_surface* s : {shell->midplane_surface.get(), shell->undeformed_surface.get()})
        for (Eigen::MatrixXd* m : {&s->xc, &s->yc, &s->zc}) m->setRandom();
    std::ostringstream text;
    text.imbue(std::locale::classic());
    write_session(text, 2000, *shell, session_settings());
    ASSERT_GT(text.str().size(), 3u * 8192u);
    bool opened = false;
    std::string error;
    std::ofstream(target) << "the old session\n";
    for (const hostile_files::fault_point& p : hostile_files::replace_fault_points) {
        SCOPED_TRACE(p.label);
        EXPECT_TRUE(hostile_files::killed_in_child([&] {
            inject_io_fault(p.step, p.n, io_fault::kill);
            write_session_text(target.c_str(), text.str(), opened, error);
        }));
        std::ifstream in(target);
        std::string first_line;
        std::getline(in, first_line);
        EXPECT_EQ(first_line, "the old session");
        ASSERT_TRUE(write_session_text((dir + "/other.pcs").c_str(), "x\n", opened, error)) << error;
        std::remove((dir + "/other.pcs").c_str());
        EXPECT_EQ(entries(), std::vector<std::string>{"s.pcs"});
    }
    ASSERT_TRUE(write_session_text(target.c_str(), text.str(), opened, error)) << error;
    std::remove(target.c_str());
    rmdir(dir.c_str());
}

// A session is read only from a regular file: pipes, devices and directories
// are refused at once, and a regular file reads as a stream.
TEST(SessionFile, OpensOnlyRegularFiles) {
    // mkdtemp() writes the chosen name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char name[] = "/tmp/korvel_session_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string dir = name;
    const std::string fifo = dir + "/pipe.pcs";
    // Opening a pipe for reading normally waits until some process opens it for writing, and
    // nothing does so here. A reader that simply opened the path would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // The link has an ordinary session name but leads to a device, so the refusal must depend on
    // what the path resolves to.
    ASSERT_EQ(symlink("/dev/zero", (dir + "/zero.pcs").c_str()), 0);
    const struct {
        std::string path;
        const char* reason_part;
    } refused[] = {{fifo, "pipe"}, {dir + "/zero.pcs", "device"}, {"/dev/zero", "device"},
                   {dir, "directory"}, {dir + "/absent.pcs", "cannot open"}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.path);
        // Starts as true, so the check below fails unless the lambda really ran and reported a
        // closed file.
        bool open = true;
        std::string error;
        EXPECT_FALSE(hostile_files::read_blocked_on_fifo(fifo, [&] {
            regular_input_file file(r.path.c_str());
            open = file.is_open();
            error = file.error();
            int value = 0;
            // stream() can be called on a refused file too, and it has to fail on extraction
            // instead of yielding a value.
            EXPECT_FALSE(file.stream() >> value);
        }));
        EXPECT_FALSE(open);
        EXPECT_NE(error.find(r.reason_part), std::string::npos) << error;
    }

    auto shell = populated_shell();
    const std::string path = dir + "/good.pcs";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is opened for reading.
    std::ofstream(path) << shell_block_text(*shell);
    auto target = make_shell(2, 8, 2, 2);
    {
        regular_input_file file(path.c_str());
        ASSERT_TRUE(file.is_open()) << file.error();
        std::string error;
        EXPECT_TRUE(read_shell_object_block(file.stream(), *target, &error)) << error;
    }
    EXPECT_EQ(shell_block_text(*target), shell_block_text(*shell));
    // rmdir() works on an empty directory alone, so the entries go first. Removing zero.pcs
    // deletes the link and not the device behind it.
    for (const std::string& f : {fifo, dir + "/zero.pcs", path}) std::remove(f.c_str());
    rmdir(dir.c_str());
}

// With a decimal comma and digit grouping in force for C and C++ alike (a
// stream made now takes the global locale), the block's bytes are those
// written in the C locale, and they read back.
TEST(SessionBlock, WriterBytesIgnoreTheLocale) {
    auto shell = populated_shell();
    // 2000.5 has both a thousands group and a fraction, so either locale rule would change its
    // text: "2.000,5" instead of "2000.5".
    shell->set_young_modulus(2000.5);
    const std::string plain = shell_block_text(*shell);
    char name[] = "/tmp/korvel_locale_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    std::string written;
    bool read_back = false;
    {
        // The locale object lives in this inner block, so its lifetime ends before the directory
        // it was given is deleted below.
        hostile_files::comma_locale comma(name);
        if (comma.active()) {
            std::ostringstream probe;
            probe << 2000.5;
            EXPECT_EQ(probe.str(), "2.000,5");  // the locale is really in force
            written = shell_block_text(*shell);
            std::istringstream in(written);
            // The temporary shell lives until the end of the full expression, which is long enough
            // for the read. Just the outcome is kept, since the bytes are compared separately.
            read_back = static_cast<bool>(read_shell_object_block(in, *make_shell(2, 8, 2, 2)));
        }
    }
    // This runs before the skip below, because GTEST_SKIP() returns from the test and would leave
    // the directory behind.
    std::system((std::string("rm -rf ") + name).c_str());
    // written stays empty when the comma locale could not be activated, and a test without that
    // locale would prove nothing.
    if (written.empty()) GTEST_SKIP() << "no locale with a decimal comma can be had here";
    EXPECT_EQ(written, plain);
    EXPECT_TRUE(read_back);
}

}  // namespace
