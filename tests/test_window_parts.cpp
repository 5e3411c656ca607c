// The window's widget-free parts: the checked shape record, the refused
// parameter values, the report texts of the folds and the OBJ export's files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "app/obj_export_files.h"
#include "app/parameter_limits.h"
#include "app/parameter_reports.h"
#include "app/shape_record.h"
#include "geometry/platform_io.h"
#include "geometry/resolution_limits.h"
#include "geometry/sh_surface.h"
#include "shell/shell_object.h"
#include "hostile_file_support.h"
#include "shape_file_fixture.h"

using namespace shape_fixture;

namespace {

// ---- shape record ---------------------------------------------------------------------

struct surface_state {
    // The matrices are held by value, so a snapshot stays as it was however the surface changes
    // afterwards.
    Eigen::MatrixXd xc, yc, zc, fields;
    std::vector<std::string> names;
    bool dirty;
};

// Aggregate initialisation goes by position. The first four members share one type, so reordering
// them in surface_state without doing the same here would still compile and mix up the
// coordinates.
surface_state state_of(const sh_surface& s)
{
    return {s.xc, s.yc, s.zc, s.field_coefficients, s.component_names, s.dirty};
}

// Matrices are compared exactly, with no tolerance: a value that was rewritten with even a
// rounding difference counts as a change.
void expect_same(const surface_state& a, const sh_surface& s)
{
    EXPECT_EQ(a.xc, s.xc);
    EXPECT_EQ(a.yc, s.yc);
    EXPECT_EQ(a.zc, s.zc);
    EXPECT_EQ(a.fields, s.field_coefficients);
    EXPECT_EQ(a.names, s.component_names);
    EXPECT_EQ(a.dirty, s.dirty);
}

TEST(shape_record, read_once_and_applied_at_each_degree)
{
    scratch_dir dir;
    write_text(dir.file("e.shp3"), banded_ellipsoid_text());
    sh_surface carrier(4, 8, 1);
    carrier.xc(5) = 0.25;  // something to be kept
    // Cleared so that a read which marks the carrier as changed would show up in expect_same().
    carrier.dirty = false;
    const surface_state before = state_of(carrier);

    shape_record record;
    std::string error;
    // Keeps whatever the reader prints out of the test log. gtest allows one stdout capture at a
    // time, so each one has to be ended by GetCapturedStdout() before the next begins.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(read_shape_record(carrier, dir.file("e.shp3").c_str(), record, &error)) << error;
    testing::internal::GetCapturedStdout();
    expect_same(before, carrier);

    // Read at the carrier's degree 4: padded from the file's 2.
    ASSERT_EQ(record.xc.rows(), 25);
    // Degree 4 means (4 + 1)² = 25 coefficients per column. The two columns belong to the names
    // after x, y and z, that is, band and cap.
    ASSERT_EQ(record.field_coefficients.rows(), 25);
    ASSERT_EQ(record.field_coefficients.cols(), 2);
    // The reader keeps the names line's line feed on the last name.
    EXPECT_EQ(record.component_names,
              (std::vector<std::string>{"x", "y", "z", "band", "cap\n"}));
    // EXPECT_FLOAT_EQ compares as float within 4 units in the last place, so only about seven
    // digits have to survive the way through the text file.
    EXPECT_FLOAT_EQ(record.xc(1), axis_x / std::sqrt(3.0));
    // Row 24 is the last of degree 4. The file's degree 2 fills rows 0 to 8 only, so this one
    // comes from the padding and must be exactly zero.
    EXPECT_EQ(record.xc(24), 0.0);

    // Cut to degree 1 and padded to degree 6, names and fields alike.
    for (int L : {1, 6}) {
        SCOPED_TRACE(L);
        sh_surface target(L, 8, 1);
        // Starts out false so that the check for true further down can only pass if
        // apply_shape_record() set the flag.
        target.dirty = false;
        apply_shape_record(record, target);
        // 4 rows for degree 1 and 49 for degree 6. The row counts are asserted before the block
        // comparisons below, since topRows() and bottomRows() need that many rows to exist.
        const Eigen::Index n = (L + 1) * (L + 1);
        ASSERT_EQ(target.xc.rows(), n);
        ASSERT_EQ(target.field_coefficients.rows(), n);
        EXPECT_EQ(target.field_coefficients.cols(), 2);
        EXPECT_EQ(target.component_names, record.component_names);
        EXPECT_TRUE(target.dirty);
        // Rows present in both record and target: 4 when cutting to degree 1, 25 when padding to
        // degree 6.
        const Eigen::Index common = std::min<Eigen::Index>(n, 25);
        EXPECT_EQ(target.yc.topRows(common), record.yc.topRows(common));
        EXPECT_EQ(target.field_coefficients.topRows(common),
                  record.field_coefficients.topRows(common));
        // Only the padded case has rows beyond the record's. For degree 1, n - 25 would be -21,
        // which is no valid row count. For degree 6 the last 24 rows must be zero, and the
        // precision 0 given to isZero() admits no small remainder.
        if (n > 25) {
            EXPECT_TRUE(target.zc.bottomRows(n - 25).isZero(0));
        }
    }
}

TEST(shape_record, the_ellipsoid_has_its_closed_form_volume)
{
    scratch_dir dir;
    write_text(dir.file("e.shp3"), banded_ellipsoid_text());
    // The same surface serves as carrier for the read and as target of the apply, so the record is
    // already at its degree and nothing is cut or padded.
    sh_surface s(4, 24, 2);
    shape_record record;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(read_shape_record(s, dir.file("e.shp3").c_str(), record, nullptr));
    testing::internal::GetCapturedStdout();
    // The coefficients have to be in place before compute_geometry(), because the volume checked
    // below is the one found from them.
    apply_shape_record(record, s);
    s.compute_geometry();
    // The closed form is 4/3·π·abc. The tolerance is a thousandth of the computed volume, so a
    // zero or negative volume fails as well: it leaves no room or a negative one.
    EXPECT_NEAR(s.volume, 4.0 / 3.0 * M_PI * axis_x * axis_y * axis_z, 1e-3 * s.volume);
}

TEST(shape_record, refused_files_change_nothing)
{
    scratch_dir dir;
    for (const malformed_file& m : malformed_files()) {
        SCOPED_TRACE(m.name);
        // Each malformed text overwrites the same file, while carrier and record are made anew, so
        // no case can inherit the state of the one before.
        write_text(dir.file("bad.shp3"), m.text);
        sh_surface carrier(4, 8, 1);
        carrier.dirty = false;
        const surface_state before = state_of(carrier);
        shape_record record;
        // A marker in the output record. It must still be there after the refusal, which shows
        // that a failed read leaves the caller's record alone as well as the carrier.
        record.component_names = {"kept"};
        std::string error;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(read_shape_record(carrier, dir.file("bad.shp3").c_str(), record, &error));
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(error.empty());
        expect_same(before, carrier);
        EXPECT_EQ(record.component_names, std::vector<std::string>{"kept"});
    }
}

TEST(shape_record, shape_without_fields_leaves_no_field_matrix)
{
    sh_surface source(2, 8, 1);
    // Gives the surface an old 9 x 2 field matrix, so that finding none afterwards proves it was
    // dropped and not merely absent from the start.
    source.field_coefficients.setOnes(9, 2);
    // The record's empty matrix means a shape without fields. Applying it must not leave the
    // previous shape's fields behind, as they would then belong to the wrong surface.
    shape_record record{source.xc, source.yc, source.zc, Eigen::MatrixXd(), {"x", "y", "z"}};
    apply_shape_record(record, source);
    EXPECT_EQ(source.field_coefficients.size(), 0);
}

// ---- parameter limits -----------------------------------------------------------------

TEST(parameter_limits, refused_and_accepted_values)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct row {
        parameter_rule rule;
        double value;
        bool accepted;
    };
    // The rows sit on both sides of each limit. Poisson's ratio excludes both its ends, positive
    // excludes 0 while non_negative takes it, and degree and grid include their maxima. Those two
    // rules use the constants themselves, so the table follows when a limit is changed. Infinity
    // and NaN need rows of their own, since a plain range comparison can let them through or not
    // depending on how it is written.
    const row rows[] = {
        {parameter_rule::any_number, -1e300, true},
        {parameter_rule::any_number, inf, false},
        {parameter_rule::any_number, nan, false},
        {parameter_rule::poisson_ratio, -1, false},
        {parameter_rule::poisson_ratio, -0.999, true},
        {parameter_rule::poisson_ratio, 0.499999, true},
        {parameter_rule::poisson_ratio, 0.5, false},
        {parameter_rule::positive, 0, false},
        {parameter_rule::positive, 1e-12, true},
        {parameter_rule::positive, inf, false},
        {parameter_rule::non_negative, 0, true},
        {parameter_rule::non_negative, -1e-12, false},
        {parameter_rule::degree, 0, false},
        {parameter_rule::degree, 1, true},
        {parameter_rule::degree, 70, true},
        {parameter_rule::degree, max_sh_degree, true},
        {parameter_rule::degree, max_sh_degree + 1, false},
        {parameter_rule::grid, 1, false},
        {parameter_rule::grid, 2, true},
        {parameter_rule::grid, 60, true},
        {parameter_rule::grid, max_grid_dimension, true},
        {parameter_rule::grid, max_grid_dimension + 1, false},
        {parameter_rule::at_least_one, 0, false},
        {parameter_rule::at_least_one, 1, true},
    };
    for (const row& r : rows)
        EXPECT_EQ(parameter_accepted(r.rule, r.value), r.accepted)
            << static_cast<int>(r.rule) << " " << r.value;
}

// The default material derives finite moduli; values that pass their own
// rule can still overflow E·factor, h³·E and factor·D.
TEST(parameter_limits, values_whose_derived_moduli_overflow)
{
    struct row {
        const char* what;
        // Positional, in the order the labels below show: Young's modulus, Poisson's ratio,
        // thickness, fold 1 factor, fold 2 factor.
        material_inputs inputs;
        bool finite;
    };
    // The largest double is about 1.8e308. E = 1e306 times 20 is 2e307 and fits; 1e308 times 20
    // does not. A thickness of 1e103 overflows when cubed. At 1e102, h³·E is still 1e308 and D =
    // h³·E / (12(1 - ν²)) about 1.04e307, but 20·D is about 2.1e308. For the last two rows, 1 - 2ν
    // is about 1.1e-16: dividing 1e300 by it overflows, dividing 100 by it gives roughly 1e18.
    const row rows[] = {
        {"defaults", {100, 0.45, 0.5, 20, 10}, true},
        {"E 1e308", {1e308, 0.45, 0.5, 20, 10}, false},
        {"E 1e306", {1e306, 0.45, 0.5, 20, 10}, true},
        {"fold 1 factor 1e307", {100, 0.45, 0.5, 1e307, 10}, false},
        {"fold 2 factor -1e307", {100, 0.45, 0.5, 20, -1e307}, false},
        {"thickness 1e103", {100, 0.45, 1e103, 20, 10}, false},
        {"thickness 1e102 (20 D overflows)", {100, 0.45, 1e102, 20, 10}, false},
        {"thickness 1e101", {100, 0.45, 1e101, 20, 10}, true},
        {"nu next to 0.5 with a large E", {1e300, 0.49999999999999994, 0.5, 1, 1}, false},
        {"nu next to 0.5", {100, 0.49999999999999994, 0.5, 20, 10}, true},
    };
    for (const row& r : rows)
        EXPECT_EQ(derived_moduli_finite(r.inputs), r.finite) << r.what;
    // The value is passed as text and quoted as it was entered. This reason speaks of the derived
    // moduli and not of a range, because 1e308 on its own is a finite number.
    EXPECT_EQ(refusal_text("Young's modulus", "1e308", derived_moduli_reason()),
              "Young's modulus: \"1e308\" refused; the moduli derived from it would not be finite.");
}

TEST(parameter_limits, refusal_names_field_and_range)
{
    // The wording has to match the rule's ends: "above" and "below" for the excluded -1 and 0.5,
    // "from ... to" for the degree, whose two ends are accepted.
    EXPECT_EQ(refusal_text("Poisson's ratio", "0.7", rule_reason(parameter_rule::poisson_ratio)),
              "Poisson's ratio: \"0.7\" refused; enter a number above -1 and below 0.5.");
    EXPECT_EQ(refusal_text("L max", "abc", rule_reason(parameter_rule::degree)),
              "L max: \"abc\" refused; enter a whole number from 1 to " +
                  std::to_string(max_sh_degree) + ".");
}

// ---- fold report texts ----------------------------------------------------------------

TEST(parameter_reports, texts_of_the_fold_fractions)
{
    // The report functions read these members as they stand, so the numbers are set by hand and no
    // geometry is computed. Each fraction differs from the others, which makes a swapped pair
    // visible in the text.
    shell_object shell(2, 8, 1, 2);
    shell.fold1_area_fraction_vis = 0.25;
    shell.fold1_area_fraction = 0.2;
    shell.fold1_vertex_count = 40;
    shell.fold1_total_count = 160;
    shell.fold2_area_fraction_vis = 0.125;
    // Has no short decimal form, so it pins the six significant digits of the output: 0.333333.
    shell.fold2_area_fraction = 1.0 / 3.0;
    EXPECT_EQ(fold1_block_text(shell),
              "\nFold 1: \n\tArea fraction vis0.25\n\tArea fraction GQ:0.2\n\tMP count vis:40"
              "\n\tTotal vis:160");
    // The long text gives the vis fraction first and the other one in brackets, and ends with a
    // line feed. The short text below gives only the second fraction and has no line feed at its
    // end.
    EXPECT_EQ(fold_fractions_long_text(shell),
              "\nActive region area fraction (Fold 1):0.25\t(0.2)\n"
              "\nActive region area fraction (Fold 2):0.125\t(0.333333)\n");
    EXPECT_EQ(fold_fractions_short_text(shell),
              "\nActive region area fraction (Fold 1):0.2\n"
              "\nActive region area fraction (Fold 2):0.333333");
}

// ---- OBJ export files -----------------------------------------------------------------

TEST(obj_export_files, prefix_from_the_chosen_name)
{
    // One trailing .obj is taken off, in lower or upper case, and only one: scene.obj.obj keeps
    // its first. Another ending counts as part of the name, so scene.mtl leads to scene.mtl.obj.
    EXPECT_EQ(obj_export_files("/d/scene").prefix(), "/d/scene");
    EXPECT_EQ(obj_export_files("/d/scene.obj").prefix(), "/d/scene");
    EXPECT_EQ(obj_export_files("/d/scene.OBJ").prefix(), "/d/scene");
    EXPECT_EQ(obj_export_files("/d/scene.obj.obj").prefix(), "/d/scene.obj");
    EXPECT_EQ(obj_export_files("scene.mtl").obj_path(), "scene.mtl.obj");
}

// An exporter's output for a scene of `triangles` triangles in one actor.
struct fake_export {
    // The counts travel with the texts because commit() is given them to compare with what the
    // files hold.
    std::string obj, mtl;
    obj_scene_counts counts;
};

// Triangles share no corners, so n triangles give 3n vertices and n faces. OBJ indices start at 1:
// triangle 0 is "f 1 2 3", triangle 1 is "f 4 5 6". The tag goes into both files, so an old and a
// new pair differ in the mtl too.
fake_export scene_of(int triangles, const std::string& tag)
{
    fake_export e;
    e.obj = "# " + tag + "\nmtllib s.mtl\n\n";
    // The triangle's number leads each vertex line, as in "v 1.125 0.5 -0.25". The truncation test
    // searches for "v 1.125" to cut right after the three vertices of triangle 0.
    for (int t = 0; t < triangles; ++t)
        for (int k = 0; k < 3; ++k)
            e.obj += "v " + std::to_string(t) + ".125 " + std::to_string(k) + ".5 -0.25\n";
    e.obj += "\ng grp0\nusemtl mtl0\n";
    for (int t = 0; t < triangles; ++t)
        e.obj += "f " + std::to_string(3 * t + 1) + " " + std::to_string(3 * t + 2) + " " +
                 std::to_string(3 * t + 3) + "\n";
    e.mtl = "newmtl mtl0\nKa 0 0 0\nKd 1 1 1 # " + tag + "\n";
    e.counts.vertices = 3 * triangles;
    e.counts.faces = triangles;
    e.counts.materials = 1;
    return e;
}

// Plays the exporter's part by writing both files under the scratch prefix. Both callers do this
// after ready() has succeeded and before commit().
void put_scratch(const obj_export_files& files, const fake_export& e)
{
    write_text(files.scratch_prefix() + ".obj", e.obj);
    write_text(files.scratch_prefix() + ".mtl", e.mtl);
}

TEST(obj_export_files, both_files_replace_the_old_ones_only_when_complete)
{
    scratch_dir dir;
    write_text(dir.file("s.obj"), "old obj");
    write_text(dir.file("s.mtl"), "old mtl");
    // Four triangles make 12 vertices and 4 faces, the totals that the expected reasons below are
    // worded with.
    const fake_export good = scene_of(4, "new");
    // The two flags tell a file that was never written from one that is empty. Cutting before the
    // last "f " leaves whole lines but 3 of 4 faces, so only counting can notice it. Taking off
    // three characters turns the last line into "f 10 11 " without a line feed.
    struct output_case {
        const char* label;
        std::string obj, mtl;
        bool write_obj, write_mtl;
        const char* reason_part;
    } cases[] = {
        {"only the mtl written", "", good.mtl, false, true, "s.obj"},
        {"only the obj written", good.obj, "", true, false, "s.mtl"},
        {"obj cut within a line", good.obj.substr(0, good.obj.size() - 3), good.mtl, true, true,
         "s.obj"},
        {"obj cut after a line", good.obj.substr(0, good.obj.rfind("f ")), good.mtl, true, true,
         "3 of 4 faces"},
        {"obj cut in the vertices", good.obj.substr(0, good.obj.find("v 1.125")), good.mtl, true,
         true, "3 of 12 vertices"},
        {"empty mtl", good.obj, "", true, true, "0 of 1 materials"},
    };
    for (const output_case& c : cases) {
        SCOPED_TRACE(c.label);
        {
            // The inner block ends the object's life before the folder is looked at, so finding
            // just two files below also shows that its scratch output is gone.
            obj_export_files files(dir.file("s.obj"));
            std::string error;
            ASSERT_TRUE(files.ready(&error)) << error;
            if (c.write_obj) write_text(files.scratch_prefix() + ".obj", c.obj);
            if (c.write_mtl) write_text(files.scratch_prefix() + ".mtl", c.mtl);
            // The counts are those of the complete scene whatever was written, which is what
            // exposes a shortened file.
            EXPECT_FALSE(files.commit(good.counts, &error));
            EXPECT_NE(error.find(c.reason_part), std::string::npos) << error;
        }
        EXPECT_EQ(read_text(dir.file("s.obj")), "old obj");
        EXPECT_EQ(read_text(dir.file("s.mtl")), "old mtl");
        EXPECT_EQ(dir.files().size(), 2u);
    }
    {
        // Given without an ending this time; it leads to the same s.obj and s.mtl.
        obj_export_files files(dir.file("s"));
        std::string error;
        ASSERT_TRUE(files.ready(&error)) << error;
        put_scratch(files, good);
        EXPECT_TRUE(files.commit(good.counts, &error)) << error;
    }
    EXPECT_EQ(read_text(dir.file("s.obj")), good.obj);
    EXPECT_EQ(read_text(dir.file("s.mtl")), good.mtl);
    EXPECT_EQ(dir.files().size(), 2u);
}

using hostile_files::fault_point;

// The obj copy fills many buffers; the mtl copy is one write, its flush and
// sync the second; rename 2 is the mtl's, after the obj is in place.
const fault_point export_fault_points[] = {
    {"first write of the obj", io_step::write, 1},
    {"a middle write of the obj", io_step::write, 4},
    {"flush of the mtl", io_step::flush, 2},
    {"sync of the obj", io_step::sync, 1},
    {"sync of the mtl", io_step::sync, 2},
    {"rename of the obj", io_step::rename, 1},
};

// Runs a whole export in the order it needs: ready(), scratch files, commit(). The object is
// destroyed on return, so callers see the folder after its cleanup. error may be null, as in the
// killed exports below.
bool export_pair(const std::string& prefix, const fake_export& e, std::string* error)
{
    obj_export_files files(prefix);
    if (!files.ready(error)) return false;
    put_scratch(files, e);
    return files.commit(e.counts, error);
}

// After a failed or killed export the old pair is there unchanged, and after
// the next save into the folder nothing else is.
TEST(obj_export_files, each_fault_point_leaves_the_old_pair_and_nothing_else)
{
    scratch_dir dir;
    const fake_export old_pair = scene_of(3, "old"), new_pair = scene_of(2000, "new");
    // The fault at the fourth write is meant to hit the middle of the obj copy. With a small obj
    // that write would belong to another file or never come, and the case would test something
    // else.
    ASSERT_GT(new_pair.obj.size(), 5u * 8192u);
    std::string error;
    ASSERT_TRUE(export_pair(dir.file("s"), old_pair, &error)) << error;
    const std::vector<std::string> pair = {"s.mtl", "s.obj"};
    // Lists the folder afresh at each call. Sorting is needed because directory order is not
    // fixed, while the expected lists are in alphabetical order.
    const auto entries = [&] {
        std::vector<std::string> names = dir.files();
        std::sort(names.begin(), names.end());
        return names;
    };
    // The mtl's rename failing puts the obj back too.
    std::vector<fault_point> failing(std::begin(export_fault_points), std::end(export_fault_points));
    // Kept apart from the shared points because the obj has already been replaced when this rename
    // fails, so the old pair returns only if that replacement is undone.
    failing.push_back({"rename of the mtl", io_step::rename, 2});
    for (const fault_point& p : failing) {
        SCOPED_TRACE(p.label);
        inject_io_fault(p.step, p.n);
        EXPECT_FALSE(export_pair(dir.file("s"), new_pair, &error));
        // Cleared straight after the export, so that a fault which is still armed cannot hit a
        // later step.
        clear_io_faults();
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(read_text(dir.file("s.obj")), old_pair.obj);
        EXPECT_EQ(read_text(dir.file("s.mtl")), old_pair.mtl);
        EXPECT_EQ(entries(), pair);
    }
    // Killed between the two renames, the obj is new and the mtl old until the
    // next save into the folder puts the earlier obj back.
    std::vector<fault_point> killing(std::begin(export_fault_points), std::end(export_fault_points));
    killing.push_back({"rename of the mtl", io_step::rename, 2});
    for (const fault_point& p : killing) {
        SCOPED_TRACE(std::string("killed at ") + p.label);
        // The fault is armed inside the callable and so takes effect in the child. The calling
        // process goes on to save without it and has nothing to clear.
        EXPECT_TRUE(hostile_files::killed_in_child([&] {
            inject_io_fault(p.step, p.n, io_fault::kill);
            export_pair(dir.file("s"), new_pair, nullptr);
        }));
        // True for one point only. There the first rename is done and the second is not, and a
        // killed process cannot undo anything itself, so the mixed pair stays until the next save.
        const bool between_renames = p.step == io_step::rename && p.n == 2;
        EXPECT_EQ(read_text(dir.file("s.obj")), between_renames ? new_pair.obj : old_pair.obj);
        EXPECT_EQ(read_text(dir.file("s.mtl")), old_pair.mtl);
        // Another save into the folder clears what the killed export left.
        sh_surface other(1, 6, 1);
        // Saving a shape is enough to trigger the recovery; it need not be another export. The
        // saved file is removed again so that the listing can be compared with the bare pair.
        ASSERT_TRUE(other.write_shp3(dir.file("other.shp3").c_str(), &error)) << error;
        std::remove(dir.file("other.shp3").c_str());
        EXPECT_EQ(read_text(dir.file("s.obj")), old_pair.obj);
        EXPECT_EQ(read_text(dir.file("s.mtl")), old_pair.mtl);
        EXPECT_EQ(entries(), pair);
        // An export under a second name must also work in the recovered folder and leave just its
        // own two files. They are deleted afterwards so that the next fault point starts from the
        // s pair alone.
        ASSERT_TRUE(export_pair(dir.file("t"), old_pair, &error)) << error;
        EXPECT_EQ(entries(), (std::vector<std::string>{"s.mtl", "s.obj", "t.mtl", "t.obj"}));
        std::remove(dir.file("t.obj").c_str());
        std::remove(dir.file("t.mtl").c_str());
    }
    // A first export killed there: the next save leaves no half pair either.
    EXPECT_TRUE(hostile_files::killed_in_child([&] {
        // No u.obj existed before, so there is nothing to put back: recovery has to remove the new
        // u.obj instead, and the listing below holds only the s pair.
        inject_io_fault(io_step::rename, 2, io_fault::kill);
        export_pair(dir.file("u"), new_pair, nullptr);
    }));
    sh_surface other(1, 6, 1);
    ASSERT_TRUE(other.write_shp3(dir.file("other.shp3").c_str(), &error)) << error;
    std::remove(dir.file("other.shp3").c_str());
    EXPECT_EQ(entries(), pair);

    // The same export without a fault goes through, so the failures above came from the injected
    // faults and not from the scene or the folder.
    ASSERT_TRUE(export_pair(dir.file("s"), new_pair, &error)) << error;
    EXPECT_EQ(read_text(dir.file("s.obj")), new_pair.obj);
    EXPECT_EQ(read_text(dir.file("s.mtl")), new_pair.mtl);
    EXPECT_EQ(entries(), pair);
}

// Only the export directories of the program's own pattern whose process is
// gone are removed; the user's look-alikes stay.
TEST(obj_export_files, an_export_removes_only_leftovers_of_killed_exports)
{
    scratch_dir dir;
    const hostile_files::process_ids ids;
    const std::string &gone = ids.gone, &alive = ids.alive;
    // A name matches only with the leading dot, a process number without leading zero, and exactly
    // six characters at the end. Each refused row breaks one of these, except the second, which
    // matches but names a process that is still running.
    const hostile_files::leftover_case cases[] = {
        {".korvel-export-" + gone + "-aB3x9Z", true},
        {".korvel-export-" + alive + "-aB3x9Z", false},
        {".korvel-export-aB3x9Z", false},  // no process named
        {".korvel-export-" + gone + "-aB3x9", false},
        {".korvel-export-" + gone + "-aB3x9Z1", false},
        {".korvel-export-0" + gone + "-aB3x9Z", false},
        {"korvel-export-" + gone + "-aB3x9Z", false},
    };
    // All the directories get the same contents, so the name alone decides which of them go.
    for (const hostile_files::leftover_case& c : cases) {
        ASSERT_EQ(mkdir(dir.file(c.name).c_str(), 0755), 0) << c.name;
        write_text(dir.file(c.name) + "/s.obj", "v 0 0 0\n");
        write_text(dir.file(c.name) + "/s.mtl", "newmtl m\n");
        write_text(dir.file(c.name) + "/export-name", "s\n");
    }
    // A directory of the pattern that someone put more into keeps that, and
    // only the export's own files go from it.
    const std::string crowded = ".korvel-export-" + gone + "-Crowd1";
    ASSERT_EQ(mkdir(dir.file(crowded).c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir.file(crowded) + "/inner").c_str(), 0755), 0);
    write_text(dir.file(crowded) + "/thesis.tex", "mine");
    write_text(dir.file(crowded) + "/thesis.obj", "mine");
    write_text(dir.file(crowded) + "/s.obj", "v 0 0 0\n");
    write_text(dir.file(crowded) + "/export-name", "s\n");
    // Without the note of the export's name, nothing in it is taken for the
    // export's.
    const std::string unnamed = ".korvel-export-" + gone + "-NoNam3";
    ASSERT_EQ(mkdir(dir.file(unnamed).c_str(), 0755), 0);
    write_text(dir.file(unnamed) + "/s.obj", "mine");
    // An export of a name holding a line feed goes whole.
    const std::string two_lines = ".korvel-export-" + gone + "-TwoLn1";
    ASSERT_EQ(mkdir(dir.file(two_lines).c_str(), 0755), 0);
    write_text(dir.file(two_lines) + "/s\nt.obj", "v 0 0 0\n");
    write_text(dir.file(two_lines) + "/s\nt.mtl", "newmtl m\n");
    write_text(dir.file(two_lines) + "/export-name", "s\nt\n");

    std::string error;
    // An ordinary export into the folder is what sets off the removal; nothing here asks for it
    // separately.
    ASSERT_TRUE(export_pair(dir.file("s"), scene_of(1, "a"), &error)) << error;
    struct stat info;
    // stat() returns non-zero when the path cannot be found, so the comparison reads as "is gone"
    // and must equal the expected value in both directions.
    for (const hostile_files::leftover_case& c : cases)
        EXPECT_EQ(stat(dir.file(c.name).c_str(), &info) != 0, c.removed) << c.name;
    EXPECT_EQ(stat((dir.file(crowded) + "/inner").c_str(), &info), 0);
    EXPECT_EQ(read_text(dir.file(crowded) + "/thesis.tex"), "mine");
    EXPECT_EQ(read_text(dir.file(crowded) + "/thesis.obj"), "mine");
    EXPECT_NE(stat((dir.file(crowded) + "/s.obj").c_str(), &info), 0);
    EXPECT_NE(stat((dir.file(crowded) + "/export-name").c_str(), &info), 0);
    EXPECT_EQ(read_text(dir.file(unnamed) + "/s.obj"), "mine");
    EXPECT_NE(stat(dir.file(two_lines).c_str(), &info), 0);
    rmdir((dir.file(crowded) + "/inner").c_str());
}

// The failure has to come from ready(), before any output is produced, and the message must name
// the directory so that the user can tell which place was refused.
TEST(obj_export_files, unwritable_directory_is_said)
{
    obj_export_files files("/nonexistent-dir/scene");
    std::string error;
    EXPECT_FALSE(files.ready(&error));
    EXPECT_NE(error.find("/nonexistent-dir"), std::string::npos);
}

}  // namespace
