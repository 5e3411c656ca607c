// The window's widget-free parts: the checked shape record, the refused
// parameter values, the report texts of the folds and the OBJ export's files.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/obj_export_files.h"
#include "app/parameter_limits.h"
#include "app/parameter_reports.h"
#include "app/shape_record.h"
#include "geometry/resolution_limits.h"
#include "geometry/sh_surface.h"
#include "shell/shell_object.h"
#include "shape_file_fixture.h"

using namespace shape_fixture;

namespace {

// ---- shape record ---------------------------------------------------------------------

struct surface_state {
    Eigen::MatrixXd xc, yc, zc, fields;
    std::vector<std::string> names;
    bool dirty;
};

surface_state state_of(const sh_surface& s)
{
    return {s.xc, s.yc, s.zc, s.field_coefficients, s.component_names, s.dirty};
}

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
    carrier.dirty = false;
    const surface_state before = state_of(carrier);

    shape_record record;
    std::string error;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(read_shape_record(carrier, dir.file("e.shp3").c_str(), record, &error)) << error;
    testing::internal::GetCapturedStdout();
    expect_same(before, carrier);

    // Read at the carrier's degree 4: padded from the file's 2.
    ASSERT_EQ(record.xc.rows(), 25);
    ASSERT_EQ(record.field_coefficients.rows(), 25);
    ASSERT_EQ(record.field_coefficients.cols(), 2);
    // The reader keeps the names line's line feed on the last name.
    EXPECT_EQ(record.component_names,
              (std::vector<std::string>{"x", "y", "z", "band", "cap\n"}));
    EXPECT_FLOAT_EQ(record.xc(1), axis_x / std::sqrt(3.0));
    EXPECT_EQ(record.xc(24), 0.0);

    // Cut to degree 1 and padded to degree 6, names and fields alike.
    for (int L : {1, 6}) {
        SCOPED_TRACE(L);
        sh_surface target(L, 8, 1);
        target.dirty = false;
        apply_shape_record(record, target);
        const Eigen::Index n = (L + 1) * (L + 1);
        ASSERT_EQ(target.xc.rows(), n);
        ASSERT_EQ(target.field_coefficients.rows(), n);
        EXPECT_EQ(target.field_coefficients.cols(), 2);
        EXPECT_EQ(target.component_names, record.component_names);
        EXPECT_TRUE(target.dirty);
        const Eigen::Index common = std::min<Eigen::Index>(n, 25);
        EXPECT_EQ(target.yc.topRows(common), record.yc.topRows(common));
        EXPECT_EQ(target.field_coefficients.topRows(common),
                  record.field_coefficients.topRows(common));
        if (n > 25) {
            EXPECT_TRUE(target.zc.bottomRows(n - 25).isZero(0));
        }
    }
}

TEST(shape_record, the_ellipsoid_has_its_closed_form_volume)
{
    scratch_dir dir;
    write_text(dir.file("e.shp3"), banded_ellipsoid_text());
    sh_surface s(4, 24, 2);
    shape_record record;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(read_shape_record(s, dir.file("e.shp3").c_str(), record, nullptr));
    testing::internal::GetCapturedStdout();
    apply_shape_record(record, s);
    s.compute_geometry();
    EXPECT_NEAR(s.volume, 4.0 / 3.0 * M_PI * axis_x * axis_y * axis_z, 1e-3 * s.volume);
}

TEST(shape_record, refused_files_change_nothing)
{
    scratch_dir dir;
    for (const malformed_file& m : malformed_files()) {
        SCOPED_TRACE(m.name);
        write_text(dir.file("bad.shp3"), m.text);
        sh_surface carrier(4, 8, 1);
        carrier.dirty = false;
        const surface_state before = state_of(carrier);
        shape_record record;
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
    source.field_coefficients.setOnes(9, 2);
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
        material_inputs inputs;
        bool finite;
    };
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
    EXPECT_EQ(refusal_text("Young's modulus", "1e308", derived_moduli_reason()),
              "Young's modulus: \"1e308\" refused; the moduli derived from it would not be finite.");
}

TEST(parameter_limits, refusal_names_field_and_range)
{
    EXPECT_EQ(refusal_text("Poisson's ratio", "0.7", rule_reason(parameter_rule::poisson_ratio)),
              "Poisson's ratio: \"0.7\" refused; enter a number above -1 and below 0.5.");
    EXPECT_EQ(refusal_text("L max", "abc", rule_reason(parameter_rule::degree)),
              "L max: \"abc\" refused; enter a whole number from 1 to " +
                  std::to_string(max_sh_degree) + ".");
}

// ---- fold report texts ----------------------------------------------------------------

TEST(parameter_reports, texts_of_the_fold_fractions)
{
    shell_object shell(2, 8, 1, 2);
    shell.fold1_area_fraction_vis = 0.25;
    shell.fold1_area_fraction = 0.2;
    shell.fold1_vertex_count = 40;
    shell.fold1_total_count = 160;
    shell.fold2_area_fraction_vis = 0.125;
    shell.fold2_area_fraction = 1.0 / 3.0;
    EXPECT_EQ(fold1_block_text(shell),
              "\nFold 1: \n\tArea fraction vis0.25\n\tArea fraction GQ:0.2\n\tMP count vis:40"
              "\n\tTotal vis:160");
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
    EXPECT_EQ(obj_export_files("/d/scene").prefix(), "/d/scene");
    EXPECT_EQ(obj_export_files("/d/scene.obj").prefix(), "/d/scene");
    EXPECT_EQ(obj_export_files("/d/scene.OBJ").prefix(), "/d/scene");
    EXPECT_EQ(obj_export_files("/d/scene.obj.obj").prefix(), "/d/scene.obj");
    EXPECT_EQ(obj_export_files("scene.mtl").obj_path(), "scene.mtl.obj");
}

TEST(obj_export_files, both_files_replace_the_old_ones_only_when_complete)
{
    scratch_dir dir;
    write_text(dir.file("s.obj"), "old obj");
    write_text(dir.file("s.mtl"), "old mtl");
    {
        // Only one file written: neither target changes, nothing is left behind.
        obj_export_files files(dir.file("s.obj"));
        std::string error;
        ASSERT_TRUE(files.ready(&error)) << error;
        write_text(files.scratch_prefix() + ".mtl", "new mtl");
        EXPECT_FALSE(files.commit(&error));
        EXPECT_NE(error.find("s.obj"), std::string::npos) << error;
    }
    EXPECT_EQ(read_text(dir.file("s.obj")), "old obj");
    EXPECT_EQ(read_text(dir.file("s.mtl")), "old mtl");
    EXPECT_EQ(dir.files().size(), 2u);
    {
        obj_export_files files(dir.file("s"));
        std::string error;
        ASSERT_TRUE(files.ready(&error)) << error;
        write_text(files.scratch_prefix() + ".obj", "new obj");
        write_text(files.scratch_prefix() + ".mtl", "new mtl");
        EXPECT_TRUE(files.commit(&error)) << error;
    }
    EXPECT_EQ(read_text(dir.file("s.obj")), "new obj");
    EXPECT_EQ(read_text(dir.file("s.mtl")), "new mtl");
    EXPECT_EQ(dir.files().size(), 2u);
}

TEST(obj_export_files, unwritable_directory_is_said)
{
    obj_export_files files("/nonexistent-dir/scene");
    std::string error;
    EXPECT_FALSE(files.ready(&error));
    EXPECT_NE(error.find("/nonexistent-dir"), std::string::npos);
}

}  // namespace
