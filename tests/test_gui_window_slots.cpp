// The window's parameter, view and status slots, shape import, save and
// drop, and the OBJ export, in a real window of the Lite edition.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QImage>
#include <QSurfaceFormat>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include <QVTKOpenGLNativeWidget.h>
#include <vtkActor.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "geometry/platform_io.h"
#include "geometry/resolution_limits.h"
#include "plicora.h"
#include "shell/shell_object.h"
#include "hostile_file_support.h"
#include "shape_file_fixture.h"
#include "test_session_support.h"
#include "window_test_support.h"


using namespace shape_fixture;

namespace {

// ---- one window for the whole program ---------------------------------------------------

using window_test::g_file_dialog_answer;
using window_test::g_file_dialogs;
using window_test::g_message_boxes;
using window_test::g_window;

// Reads the pane as a user would see it, after asking the window to paint entries still pending.
// Report text reaches the pane only with that painting, so reading without it could miss the last
// entries of the slot under test.
std::string report_text()
{
    g_window->paint_pending_report();
    return g_window->ui.textBrowser_report->toPlainText().toStdString();
}

// Report entries are paragraphs; the pane's plain text joins them by line ends.
std::string joined(const std::vector<std::string>& entries)
{
    std::string out;
    // The line end goes before every entry but the first, so {"a", "b"} gives "a\nb" and an empty
    // list gives "". An entry that itself ends in "\n" is therefore followed by a blank line, just
    // as the pane shows it.
    for (std::size_t i = 0; i < entries.size(); ++i) out += (i ? "\n" : "") + entries[i];
    return out;
}

// Fixture of the tests below. GoogleTest builds a new object for each test, so the folder and path
// are fresh, but the window and its model live on from test to test. SetUp brings back the shape,
// the view and the symmetry box; it does not itself put back the degrees or the grid, so a test
// that changes those has to write the old values back before it ends.
class WindowTest : public window_test::shown_lite_window {
protected:
    // A folder per test object; the files a test writes here cannot meet those of another test.
    scratch_dir dir;
    std::string shape_path;

    void SetUp() override
    {
        shape_path = dir.file("embryo.shp3");
        write_text(shape_path, banded_ellipsoid_text());
        // The list of boxes is emptied before the import, not after it, so a box raised by the
        // import of the good file stays in the list and is seen by the tests that expect none.
        g_message_boxes.clear();
        // Mirror symmetry is released before the import, and the release writes a note to the
        // report. That note and the import's progress lines are the reason the report is cleared
        // as the last step.
        if (w.ui.checkBox_symmetry->isChecked()) w.ui.checkBox_symmetry->setChecked(false);
        w.view_mode = 1;
        import_quietly(shape_path);
        clear_report();
    }

    // Runs the import with standard output captured and dropped, to keep the test log readable.
    // GoogleTest allows one capture at a time, so this must not be called between another
    // CaptureStdout and its GetCapturedStdout.
    void import_quietly(const std::string& path)
    {
        testing::internal::CaptureStdout();
        w.import_shp3(path);
        testing::internal::GetCapturedStdout();
    }

    void clear_report() { w.on_pushButton_clear_clicked(); }

    // Stands for typing a value and leaving the field. QLineEdit::setText does not send
    // editingFinished, so the signal is sent by hand; without it the slot would not run. It goes
    // out even when the text equals the old one, which the test of unchanged resolutions relies
    // on.
    void edit(QLineEdit* field, const QString& text)
    {
        field->setText(text);
        emit field->editingFinished();
    }

    // Qt signals a new index only when it differs from the present one, so selecting the item
    // already shown runs no slot.
    void select(QComboBox* box, int index) { box->setCurrentIndex(index); }
};

// ---- line edits ----------------------------------------------------------------------

// The form's field after a commit: a redraw rewrites it as the model's value.
TEST_F(WindowTest, LineEditsStoreTheirValueAndReport)
{
    // Fold texts need the fractions after the update the slot makes itself;
    // they are checked against the shell's values after the edit.
    enum report_kind { none, fold1_block, long_form, short_form };
    // One field and what its commit must do. The model member reads the stored value back from the
    // shell, through a lambda without captures that converts to a plain function pointer. With
    // redraw set, the field is rewritten from the number; without it the typed text stays.
    struct row {
        QLineEdit* field;
        const char* typed;
        double (*model)(const shell_object&);
        double expected;
        report_kind report;
        bool redraw;
    };
    auto sh = [](const shell_object& s) { return s.get_thickness(); };
    // The edits are not undone between rows, so each row works on a shell that holds the values of
    // the rows above it. Three wordings of the area fractions occur: one for the Fold 1 cutoff,
    // one for the Fold 2 cutoff and the Fold 1 exponents, and a shorter one for the Fold 2
    // exponents.
    const row rows[] = {
        {w.ui.lineEdit_young, "1500.0", [](const shell_object& s) { return s.get_young_modulus(); }, 1500, none, true},
        {w.ui.lineEdit_poisson, "0.30", [](const shell_object& s) { return s.get_poisson_ratio(); }, 0.3, none, true},
        {w.ui.lineEdit_D, "4.50", sh, 4.5, none, true},
        {w.ui.lineEdit_VMscale, "2.0", [](const shell_object& s) { return s.get_constraint_spacing(); }, 2, none, true},
        {w.ui.lineEdit_stiff_fac, "3.0", [](const shell_object& s) { return s.get_fold1_stiffness_factor(); }, 3, none, false},
        {w.ui.lineEdit_stiff_fac_2, "4.0", [](const shell_object& s) { return s.get_fold2_stiffness_factor(); }, 4, none, false},
        {w.ui.lineEdit_active_region_curvature, "0.010", [](const shell_object& s) { return s.get_fold1_target_curvature(); }, 0.01, none, false},
        {w.ui.lineEdit_active_region_curvature_2, "-0.020", [](const shell_object& s) { return s.get_fold2_target_curvature(); }, -0.02, none, false},
        {w.ui.lineEdit_mp_cutoff, "0.50", [](const shell_object& s) { return s.get_fold1_threshold(); }, 0.5, fold1_block, true},
        {w.ui.lineEdit_mp_cutoff_2, "0.60", [](const shell_object& s) { return s.get_fold2_threshold(); }, 0.6, long_form, true},
        {w.ui.lineEdit_gamma1, "2.0", [](const shell_object& s) { return s.get_fold1_sf1_exponent(); }, 2, long_form, true},
        {w.ui.lineEdit_gamma2, "1.50", [](const shell_object& s) { return s.get_fold1_sf2_exponent(); }, 1.5, long_form, true},
        {w.ui.lineEdit_gamma3, "0.0", [](const shell_object& s) { return s.get_fold1_sf3_exponent(); }, 0, long_form, true},
        {w.ui.lineEdit_gamma1_2, "1.0", [](const shell_object& s) { return s.get_fold2_sf1_exponent(); }, 1, short_form, true},
        {w.ui.lineEdit_gamma2_2, "3.0", [](const shell_object& s) { return s.get_fold2_sf2_exponent(); }, 3, short_form, true},
        {w.ui.lineEdit_gamma3_2, "0.50", [](const shell_object& s) { return s.get_fold2_sf3_exponent(); }, 0.5, short_form, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.field->objectName().toStdString());
        clear_report();
        edit(r.field, r.typed);
        EXPECT_DOUBLE_EQ(r.model(shell), r.expected);
        // The expected text is put together after the edit, from the fractions the slot has just
        // brought up to date; taken earlier, they would belong to the previous value. For a row of
        // kind none the stream stays empty, so the comparison below also proves that the slot
        // reported nothing.
        std::ostringstream s;
        if (r.report == fold1_block)
            s << "\nFold 1: \n\tArea fraction vis" << shell.fold1_area_fraction_vis
              << "\n\tArea fraction GQ:" << shell.fold1_area_fraction
              << "\n\tMP count vis:" << shell.fold1_vertex_count
              << "\n\tTotal vis:" << shell.fold1_total_count;
        else if (r.report == long_form)
            s << "\nActive region area fraction (Fold 1):" << shell.fold1_area_fraction_vis << "\t("
              << shell.fold1_area_fraction << ")\n\nActive region area fraction (Fold 2):"
              << shell.fold2_area_fraction_vis << "\t(" << shell.fold2_area_fraction << ")\n";
        else if (r.report == short_form)
            s << "\nActive region area fraction (Fold 1):" << shell.fold1_area_fraction
              << "\n\nActive region area fraction (Fold 2):" << shell.fold2_area_fraction;
        EXPECT_EQ(report_text(), s.str());
        // A redraw writes six significant digits without trailing zeros: "1500.0" comes back as
        // "1500" and "0.30" as "0.3". The stiffness factors and target curvatures cause no redraw,
        // so "3.0" stays "3.0".
        EXPECT_EQ(r.field->text(), r.redraw ? QString::number(r.expected, 'g', 6) : QString(r.typed));
    }
    // The plot frequency is only stored and never rewritten.
    edit(w.ui.lineEdit_opt_plot_frequency, "7");
    EXPECT_EQ(w.fitting_plot_step, 7);
}

TEST_F(WindowTest, UnchangedResolutionWritesNothing)
{
    // Committing the value already in force must be a silent no-op. The texts are made from the
    // window's own numbers, so the test holds whatever degrees and grid the edition starts with.
    const int lmax = w.current_lmax, glmax = w.current_glmax, gdim = w.current_gdim;
    edit(w.ui.lineEdit_Lmax, QString::number(lmax));
    edit(w.ui.lineEdit_gLmax, QString::number(glmax));
    edit(w.ui.lineEdit_gdim, QString::number(gdim));
    EXPECT_EQ(report_text(), "");
    EXPECT_EQ(w.current_lmax, lmax);
    EXPECT_EQ(w.current_glmax, glmax);
    EXPECT_EQ(w.current_gdim, gdim);
}

TEST_F(WindowTest, GridChangeReportsTwiceFromOneStream)
{
    // The grid must differ from 24 here, as an unchanged value reports nothing. The old value is
    // kept to put the shared window back at the end.
    const int old_gdim = w.current_gdim;
    edit(w.ui.lineEdit_gdim, "24");
    // The second entry repeats the first and adds "Done!", because both are taken from one stream
    // that is not emptied in between.
    EXPECT_EQ(report_text(), joined({"Setting Gaussian base point mesh to 24  ..... ",
                                     "Setting Gaussian base point mesh to 24  ..... Done!"}));
    EXPECT_EQ(w.current_gdim, 24);
    // The three surfaces have to change grid together; one left on the old grid would disagree
    // with the window's current_gdim.
    for (sh_surface* s : {shell.midplane_surface.get(), shell.undeformed_surface.get(),
                          shell.expression_field_surface.get()})
        EXPECT_EQ(s->basis->gdim, 24);
    clear_report();
    edit(w.ui.lineEdit_gdim, QString::number(old_gdim));
    EXPECT_EQ(w.current_gdim, old_gdim);
}

TEST_F(WindowTest, FieldDegreeChangeReportsAndShowsMidPlane)
{
    const int old = w.current_glmax;
    // The mode is set directly, without a button or a redraw, so that a later value of 1 can come
    // only from the slot of the degree field.
    w.view_mode = 3;
    edit(w.ui.lineEdit_gLmax, QString::number(old + 2));
    // rfind with start position 0 can match at the very beginning and nowhere else, so a result of
    // 0 means "starts with". The rest of the report is left open, and is printed if the check
    // fails.
    EXPECT_EQ(report_text().rfind("Setting maximum non-zero L to: " + std::to_string(old + 2), 0), 0u)
        << report_text();
    EXPECT_EQ(w.current_glmax, old + 2);
    EXPECT_EQ(w.view_mode, 1);
    edit(w.ui.lineEdit_gLmax, QString::number(old));
    EXPECT_EQ(w.current_glmax, old);
}

TEST_F(WindowTest, RefusedEntriesLeaveTheModelAndSayWhy)
{
    // The typed and accepted members are bare pointers. Some of them point into the strings
    // degree, grid, too_high and too_fine, which must therefore be declared before the rows and
    // outlive them.
    struct row {
        QLineEdit* field;
        const char* typed;
        const char* name;
        const char* accepted;
    };
    // The limits come from the same constants the program uses, so the wording and the first
    // refused values (maximum plus one) follow a change of the constants by themselves.
    const std::string degree = "a whole number from 1 to " + std::to_string(max_sh_degree);
    const std::string grid = "a whole number from 2 to " + std::to_string(max_grid_dimension);
    const std::string too_high = std::to_string(max_sh_degree + 1);
    const std::string too_fine = std::to_string(max_grid_dimension + 1);
    // The rows cover each way an entry can miss: no number at all, an empty text, infinity, a
    // decimal comma, a fraction where a whole number is wanted, and values on or just past a
    // bound. Both ends of the range for Poisson's ratio are excluded, so 0.5 and -1 are refused,
    // while the thickness may be 0 and only a negative one is refused.
    const row rows[] = {
        {w.ui.lineEdit_young, "abc", "Young's modulus", "a number above 0"},
        {w.ui.lineEdit_young, "0", "Young's modulus", "a number above 0"},
        {w.ui.lineEdit_young, "-5", "Young's modulus", "a number above 0"},
        {w.ui.lineEdit_young, "inf", "Young's modulus", "a number above 0"},
        {w.ui.lineEdit_poisson, "0.5", "Poisson's ratio", "a number above -1 and below 0.5"},
        {w.ui.lineEdit_poisson, "-1", "Poisson's ratio", "a number above -1 and below 0.5"},
        {w.ui.lineEdit_D, "-0.1", "Shell thickness", "a number of at least 0"},
        {w.ui.lineEdit_stiff_fac, "2,5", "Fold 1 stiffness factor", "a number"},
        {w.ui.lineEdit_mp_cutoff, "", "Fold 1 field cutoff", "a number"},
        {w.ui.lineEdit_Lmax, "0", "L max", degree.c_str()},
        {w.ui.lineEdit_Lmax, too_high.c_str(), "L max", degree.c_str()},
        {w.ui.lineEdit_Lmax, "22.5", "L max", degree.c_str()},
        {w.ui.lineEdit_gLmax, "-3", "L max for scalar fields", degree.c_str()},
        {w.ui.lineEdit_gdim, "1", "Gaussian base grid", grid.c_str()},
        {w.ui.lineEdit_gdim, too_fine.c_str(), "Gaussian base grid", grid.c_str()},
        {w.ui.lineEdit_opt_plot_frequency, "0", "Opt. plot frequency", "a whole number of at least 1"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.field->objectName().toStdString() + " <- " + r.typed);
        // After a refusal the field must show the accepted value again. For the plot frequency the
        // expected text is made from the stored step, since a commit of that field is not followed
        // by a rewrite and its text need not match the number's own form.
        const QString before = r.field == w.ui.lineEdit_opt_plot_frequency
                                   ? QString::number(w.fitting_plot_step)
                                   : r.field->text();
        const double E = shell.get_young_modulus(), nu = shell.get_poisson_ratio(),
                     h = shell.get_thickness();
        const int lmax = w.current_lmax, glmax = w.current_glmax, gdim = w.current_gdim,
                  step = w.fitting_plot_step;
        clear_report();
        edit(r.field, r.typed);
        // A full line reads, for example: Young's modulus: "abc" refused; enter a number above 0.
        // The typed text is quoted as it was entered, so an empty entry shows as "".
        EXPECT_EQ(report_text(), std::string(r.name) + ": \"" + r.typed + "\" refused; enter " +
                                     r.accepted + ".");
        EXPECT_EQ(r.field->text(), before);
        // Exact comparison is right for these doubles: a refused entry must not have written to
        // the model at all, so not even the last bit may differ. The values of the other fields
        // are checked too, as a slot could store into the wrong one.
        EXPECT_EQ(shell.get_young_modulus(), E);
        EXPECT_EQ(shell.get_poisson_ratio(), nu);
        EXPECT_EQ(shell.get_thickness(), h);
        EXPECT_EQ(w.current_lmax, lmax);
        EXPECT_EQ(w.current_glmax, glmax);
        EXPECT_EQ(w.current_gdim, gdim);
        EXPECT_EQ(w.fitting_plot_step, step);
    }
}

TEST_F(WindowTest, ValuesWhoseModuliWouldOverflowAreRefused)
{
    struct row {
        QLineEdit* field;
        const char* typed;
        const char* name;
    };
    // Each typed value is itself a finite double (the largest is about 1.8e308) and meets the
    // plain range rule of its field. The refusal must therefore come from the second check, on the
    // moduli worked out from the value, and it has a wording of its own.
    const row rows[] = {
        {w.ui.lineEdit_young, "1e308", "Young's modulus"},
        {w.ui.lineEdit_stiff_fac, "1e307", "Fold 1 stiffness factor"},
        {w.ui.lineEdit_stiff_fac_2, "-1e307", "Fold 2 stiffness factor"},
        {w.ui.lineEdit_D, "1e103", "Shell thickness"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString before = r.field->text();
        // Besides the inputs, one derived modulus is kept. If the slot tried the new value in the
        // model and then took back only the input, this modulus would still show the trial.
        const double E = shell.get_young_modulus(), h = shell.get_thickness(),
                     s1 = shell.get_fold1_stiffness_factor(), s2 = shell.get_fold2_stiffness_factor(),
                     D1 = shell.fold1_bending_modulus;
        clear_report();
        edit(r.field, r.typed);
        EXPECT_EQ(report_text(), std::string(r.name) + ": \"" + r.typed +
                                     "\" refused; the moduli derived from it would not be finite.");
        EXPECT_EQ(r.field->text(), before);
        EXPECT_EQ(shell.get_young_modulus(), E);
        EXPECT_EQ(shell.get_thickness(), h);
        EXPECT_EQ(shell.get_fold1_stiffness_factor(), s1);
        EXPECT_EQ(shell.get_fold2_stiffness_factor(), s2);
        EXPECT_EQ(shell.fold1_bending_modulus, D1);
    }
    // Just inside: stored, and every modulus stays finite.
    const double E = shell.get_young_modulus();
    edit(w.ui.lineEdit_young, "1e300");
    EXPECT_EQ(shell.get_young_modulus(), 1e300);
    EXPECT_TRUE(std::isfinite(shell.fold1_bulk_modulus));
    // Seventeen significant digits bring any double back exactly, which the equality below needs.
    // With the six digits of the redraw, a value such as 1234.5678 would return as 1234.57.
    edit(w.ui.lineEdit_young, QString::number(E, 'g', 17));
    EXPECT_EQ(shell.get_young_modulus(), E);
}

// ---- scalar-field boxes and check boxes -----------------------------------------------

TEST_F(WindowTest, BoxesListTheNamesAndSelectFields)
{
    QComboBox* const boxes[6] = {w.ui.comboBox_sf1,   w.ui.comboBox_sf2,   w.ui.comboBox_sf3,
                                 w.ui.comboBox_sf1_2, w.ui.comboBox_sf2_2, w.ui.comboBox_sf3_2};
    for (QComboBox* box : boxes) {
        // The six items are "none", the three coordinates and the file's two fields. Fields start
        // at item 4, so the column index is the item minus 4: "band" gives 0 and "cap" gives 1.
        ASSERT_EQ(box->count(), 6);
        EXPECT_EQ(box->itemText(0), "none");
        EXPECT_EQ(box->itemText(3), "z");
        EXPECT_EQ(box->itemText(4), "band");
        EXPECT_EQ(box->itemText(5), "cap\n");  // the reader keeps the names line's line feed
        EXPECT_EQ(box->currentIndex(), 0);
    }
    spherical_mesh& mesh = *w.field_display_mesh;
    // Index and values are references into the shell, so each row sees what the slot has just
    // stored there. The field member is the function the file's coefficients were made from, which
    // gives expected values that do not depend on the program's own evaluation.
    struct row {
        QComboBox* box;
        int item;
        std::vector<double>& at_vertices;
        std::int32_t& index;
        double (*field)(double);
    };
    const row rows[] = {
        {w.ui.comboBox_sf1, 4, shell.fold1_sf1_at_vertices, shell.fold1_sf1_index, band_at},
        {w.ui.comboBox_sf2, 5, shell.fold1_sf2_at_vertices, shell.fold1_sf2_index, cap_at},
        {w.ui.comboBox_sf3, 4, shell.fold1_sf3_at_vertices, shell.fold1_sf3_index, band_at},
        {w.ui.comboBox_sf1_2, 5, shell.fold2_sf1_at_vertices, shell.fold2_sf1_index, cap_at},
        {w.ui.comboBox_sf2_2, 4, shell.fold2_sf2_at_vertices, shell.fold2_sf2_index, band_at},
        {w.ui.comboBox_sf3_2, 5, shell.fold2_sf3_at_vertices, shell.fold2_sf3_index, cap_at},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.box->objectName().toStdString());
        select(r.box, r.item);
        EXPECT_EQ(r.index, r.item - 4);
        // The values belong to the vertices of the field display mesh, one for each. The size is
        // asserted first because the loop below reads as many entries as the mesh has vertices.
        ASSERT_EQ(r.at_vertices.size(), static_cast<std::size_t>(mesh.n_vertices));
        double worst = 0;
        // The largest deviation over the whole mesh is taken first and compared once, so a wrong
        // field gives one failure instead of one for each vertex.
        for (int i = 0; i < mesh.n_vertices; ++i)
            worst = std::max(worst, std::abs(r.at_vertices[i] - r.field(mesh.theta(i))));
        EXPECT_LT(worst, 1e-6);  // single-precision coefficients
        // The coordinates select nothing, like "none".
        for (int item : {3, 1, 0}) {
            select(r.box, item);
            // Selecting nothing means index -1 and an array of zeros at full length, not an empty
            // array.
            EXPECT_EQ(r.index, -1);
            EXPECT_EQ(r.at_vertices, std::vector<double>(mesh.n_vertices, 0.0));
        }
        // The field is chosen again after the loop over the empty choices, so that all six indices
        // hold a real column when the boxes are refilled below.
        select(r.box, r.item);
    }
    // A refill shows "none" everywhere without running a slot: the indices stay.
    w.fill_scalar_field_combos();
    // After the refill, box and index differ on purpose: the box shows "none" while the index
    // still names the column, for example 0 for "band". The index is what the model goes by.
    for (const row& r : rows) {
        EXPECT_EQ(r.box->currentIndex(), 0);
        EXPECT_EQ(r.index, r.item - 4);
    }
    // The selection is re-applied from the indices alone.
    for (const row& r : rows) r.at_vertices.assign(3, 7.0);
    // The arrays were filled with three sevens, wrong in length and in value, so the checks below
    // pass only if every array is really made anew from its index.
    w.apply_scalar_field_selection();
    for (const row& r : rows) {
        ASSERT_EQ(r.at_vertices.size(), static_cast<std::size_t>(mesh.n_vertices));
        EXPECT_NEAR(r.at_vertices[0], r.field(mesh.theta(0)), 1e-6);
    }
    // An index past the surface's columns selects nothing.
    shell.fold2_sf3_index = 9;
    // The surface has two columns, 0 and 1. Index 9 must be turned into -1 with zero values before
    // any column is read with it.
    w.apply_scalar_field_selection();
    EXPECT_EQ(shell.fold2_sf3_index, -1);
    EXPECT_EQ(shell.fold2_sf3_at_vertices, std::vector<double>(mesh.n_vertices, 0.0));
}

TEST_F(WindowTest, CheckBoxesSetFlagsMasksAndSayIt)
{
    // The flag is a reference to the window's own member, so it follows the slot without being
    // fetched again.
    struct flag_row {
        QCheckBox* box;
        bool& flag;
    };
    const flag_row flags[] = {{w.ui.checkBox_vm, w.intersection_test_vm},
                              {w.ui.checkBox_inner, w.intersection_test_inner},
                              {w.ui.checkBox_outer, w.intersection_test_outer},
                              {w.ui.checkBox_HiRes, w.show_hi_resolution}};
    for (const flag_row& f : flags) {
        SCOPED_TRACE(f.box->objectName().toStdString());
        // Each box is switched away from its state and back, so both directions are tested and the
        // shared window ends as it began.
        const bool was = f.box->isChecked();
        f.box->setChecked(!was);
        EXPECT_EQ(f.flag, !was);
        f.box->setChecked(was);
        EXPECT_EQ(f.flag, was);
        // Partly checked counts as unchecked.
        w.on_checkBox_vm_stateChanged(Qt::PartiallyChecked);
        // Qt passes 1 for partly checked and 2 for checked, so a slot that asked merely for "not
        // zero" would take 1 as on. The slot is called directly here, which leaves the box as it
        // was; the call after this one passes the box's real state to bring the flag back in step
        // with it.
        EXPECT_FALSE(w.intersection_test_vm);
        w.on_checkBox_vm_stateChanged(w.ui.checkBox_vm->checkState());
    }
    EXPECT_EQ(report_text(), "");

    // These two lines end with the box checked and its slot run, whatever the state before: a
    // checked box goes off and on again, an unchecked one goes on and the second call does
    // nothing. Without a known start, the switch to unchecked below might send no signal.
    w.ui.checkBox_C_o_model->setChecked(!w.ui.checkBox_C_o_model->isChecked());
    w.ui.checkBox_C_o_model->setChecked(true);
    clear_report();
    w.ui.checkBox_C_o_model->setChecked(false);
    EXPECT_EQ(shell.use_undeformed_c0, 0);
    w.ui.checkBox_C_o_model->setChecked(true);
    EXPECT_EQ(shell.use_undeformed_c0, 1);
    EXPECT_EQ(report_text(), joined({"Preferred curvature is set to zero (flat)\n\n",
                                     "Preferred curvature is set to that of the undeformed geometry\n\n"}));

    clear_report();
    w.ui.checkBox_symmetry->setChecked(true);
    // A surface of degree L has (L + 1) squared coefficients for each coordinate, and each mask
    // has one entry for each of them. For degree 22 this is 23 * 23 = 529.
    const std::size_t n = static_cast<std::size_t>((w.current_lmax + 1) * (w.current_lmax + 1));
    ASSERT_EQ(w.symmetry_mask_x.size(), n);
    // False means held, true means free. Entry 0 is the constant term, and with symmetry on it
    // must be held in all three coordinates.
    EXPECT_FALSE(w.symmetry_mask_x[0] || w.symmetry_mask_y[0] || w.symmetry_mask_z[0]);
    EXPECT_EQ(report_text(), "Mirror symmetry plane enforcement is in effect.\nSome coefficients "
                             "have been affected.\nOpimization routine considers reduced set "
                             "only.\n\n");
    // Released after a degree change: masks of the new size, all free.
    edit(w.ui.lineEdit_Lmax, "20");
    // With degree 20 a mask has 21 * 21 = 441 entries. Masks still sized for degree 22 would fail
    // the comparisons below, which check length and values at once.
    ASSERT_EQ(w.current_lmax, 20);
    // This second box is switched on so that its being unchecked afterwards is an effect of
    // releasing the symmetry box.
    w.ui.checkBox_symmetry_vfi->setChecked(true);
    clear_report();
    w.ui.checkBox_symmetry->setChecked(false);
    EXPECT_EQ(report_text(), "Note: opimization will consider the full coefficient set.\n\n");
    EXPECT_EQ(w.symmetry_mask_x, std::vector<bool>(441, true));
    EXPECT_EQ(w.symmetry_mask_y, std::vector<bool>(441, true));
    EXPECT_EQ(w.symmetry_mask_z, std::vector<bool>(441, true));
    EXPECT_FALSE(w.ui.checkBox_symmetry_vfi->isChecked());
    // Puts the working degree of the Lite edition back for the tests that follow.
    edit(w.ui.lineEdit_Lmax, "22");
}

// ---- views, rotations, status ---------------------------------------------------------

TEST_F(WindowTest, ViewButtonsSwitchModes)
{
    // The modes as the buttons set them: 0 for the section, 1 for the mid-plane, 2 for the active
    // region and 3 for curvature.
    w.on_pushButton_section_clicked();
    EXPECT_EQ(w.view_mode, 0);
    w.on_pushButton_curvature_clicked();
    EXPECT_EQ(w.view_mode, 3);
    // Without a selected field the active-region button does nothing at all.
    w.on_pushButton_active_region_view_clicked();
    EXPECT_EQ(w.view_mode, 3);
    EXPECT_EQ(report_text(), "");

    // One field in any box is enough to enable the active-region button. A Fold 2 box is taken, so
    // a slot that looked at Fold 1 alone would fail here.
    select(w.ui.comboBox_sf2_2, 4);
    // From each of the other three modes the button leads to mode 2. The last round leaves the
    // window in mode 2, which the next press below depends on.
    for (int from : {3, 0, 1}) {
        w.view_mode = from;
        w.on_pushButton_active_region_view_clicked();
        EXPECT_EQ(w.view_mode, 2) << from;
    }
    clear_report();
    // Pressed while its own view is shown, the button goes back to the mid-plane and reports the
    // area fractions.
    w.on_pushButton_active_region_view_clicked();
    EXPECT_EQ(w.view_mode, 1);
    std::ostringstream s;
    s << "\nActive region area fraction (Fold 1):" << shell.fold1_area_fraction
      << "\n\nActive region area fraction (Fold 2):" << shell.fold2_area_fraction;
    EXPECT_EQ(report_text(), s.str());
    w.on_pushButton_mid_plane_clicked();
    EXPECT_EQ(w.view_mode, 1);

    // The toggles are compared with the state found, not with fixed values, and are pressed a
    // second time at the end so that the shared window keeps its axes as they were.
    const bool axes = w.show_axes, cube = w.show_cube_axes;
    w.on_pushButton_axis_toggle_clicked();
    w.on_pushButton_cube_axis_toggle_clicked();
    EXPECT_EQ(w.show_axes, !axes);
    EXPECT_EQ(w.show_cube_axes, !cube);
    w.on_pushButton_constraint_surface_clicked();
    EXPECT_TRUE(w.show_constraint_surface);
    // Flag and actor are both checked, as a flag that changed without reaching the actor would
    // leave the picture unchanged.
    EXPECT_EQ(w.constraint_actor->GetVisibility(), 1);
    w.on_pushButton_constraint_surface_clicked();
    EXPECT_FALSE(w.show_constraint_surface);
    EXPECT_EQ(w.constraint_actor->GetVisibility(), 0);
    w.on_pushButton_axis_toggle_clicked();
    w.on_pushButton_cube_axis_toggle_clicked();
    w.on_pushButton_reset_view_clicked();
}

TEST_F(WindowTest, FourQuarterTurnsGiveTheShapeBack)
{
    struct row {
        void (Plicora::*slot)();
        const char* text;
    };
    const row rows[] = {
        {&Plicora::on_pushButton_rot_x_clicked, "Rotating current shape only around x-axis by pi/2 "},
        {&Plicora::on_pushButton_rot_y_clicked, "Rotating current shape only around y-axis by pi/2 "},
        {&Plicora::on_pushButton_rot_z_clicked, "Rotating current shape only around z-axis by pi/2 "},
    };
    // These are deep copies of the coefficients, not views, so they keep the shape from before the
    // first turn.
    const Eigen::MatrixXd x0 = shell.midplane_surface->xc, y0 = shell.midplane_surface->yc,
                          z0 = shell.midplane_surface->zc;
    const Eigen::MatrixXd undeformed = shell.undeformed_surface->xc;
    const Eigen::MatrixXd fields = shell.expression_field_surface->xc;
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        clear_report();
        (w.*r.slot)();
        // Proves that the single turn moved something, since a slot that did nothing would pass
        // the "four turns" check as well. The sum of the x and z differences serves every axis: a
        // turn about x changes z, one about z changes x, and one about y changes both.
        EXPECT_GT((shell.midplane_surface->xc - x0).norm() + (shell.midplane_surface->zc - z0).norm(), 1);
        EXPECT_EQ(shell.midplane_surface->xc.rows(), x0.rows());
        // A quarter turn keeps the ellipsoid's volume.
        shell.midplane_surface->compute_geometry();
        EXPECT_NEAR(shell.midplane_surface->volume, 4.0 / 3.0 * M_PI * axis_x * axis_y * axis_z, 50);
        // Three more quarter turns make a full one (4 * pi / 2 = 2 pi), which must give the first
        // coefficients back. The small tolerance allows for the rounding of four rotations.
        for (int i = 0; i < 3; ++i) (w.*r.slot)();
        EXPECT_LT((shell.midplane_surface->xc - x0).norm(), 1e-9);
        EXPECT_LT((shell.midplane_surface->yc - y0).norm(), 1e-9);
        EXPECT_LT((shell.midplane_surface->zc - z0).norm(), 1e-9);
        EXPECT_EQ(report_text(), joined({r.text, r.text, r.text, r.text}));
    }
    // Exact equality: the reference shape and the fields take no part in the turn, so they may not
    // even pick up rounding.
    EXPECT_EQ(shell.undeformed_surface->xc, undeformed);
    EXPECT_EQ(shell.expression_field_surface->xc, fields);
}

TEST_F(WindowTest, SetUndeformedCopiesTheWorkingShape)
{
    // An import leaves the working and the undeformed shape equal. The turn makes them differ
    // first; without it the comparison below would hold even if the button copied nothing.
    w.on_pushButton_rot_z_clicked();
    clear_report();
    w.on_pushButton_set_undef_clicked();
    EXPECT_EQ(report_text(), "Setting the undeformed shape to current one");
    EXPECT_EQ(shell.undeformed_surface->xc, shell.midplane_surface->xc);
    EXPECT_EQ(shell.undeformed_surface->yc, shell.midplane_surface->yc);
    EXPECT_EQ(shell.undeformed_surface->zc, shell.midplane_surface->zc);
    EXPECT_FALSE(shell.undeformed_surface->dirty);
}

TEST_F(WindowTest, StatusWithAndWithoutItsEnergyBlock)
{
    // The expected parameter text comes from the shell's own printer and is made before the button
    // is pressed, so the status report must begin with exactly this text.
    std::ostringstream parameters;
    shell.print_report(parameters, shell);
    w.on_pushButton_status_clicked();
    EXPECT_EQ(report_text(), parameters.str());
    // One box on "none": still the parameter report alone.
    select(w.ui.comboBox_sf1, 1);
    select(w.ui.comboBox_sf2, 2);
    // Two of the three Fold 1 boxes are now off "none". Only the choice in the third box, below,
    // adds the energy block. Coordinates suffice for that although they select no field, so the
    // condition goes by the boxes and not by the column indices.
    clear_report();
    w.on_pushButton_status_clicked();
    EXPECT_EQ(report_text(), parameters.str());

    select(w.ui.comboBox_sf3, 3);
    // The id of the working mesh is noted because the status calculation may use another mesh in
    // between and must put this one back.
    const int own_mesh = shell.midplane_surface->mesh->mesh_id;
    clear_report();
    w.on_pushButton_status_clicked();
    const std::string text = report_text();
    EXPECT_EQ(text.rfind(parameters.str(), 0), 0u);
    // The block is built after the press, from the areas, volumes and energies that the
    // calculation left in the shell.
    std::ostringstream block;
    block << "\nActive region area fraction:" << shell.fold1_area_fraction << "\n"
          << "Volume enclosed by outer surface\t" << shell.outer_volume << "\n"
          << "Area of outer surface\t" << shell.outer_area << "\n"
          << "Volume enclosed by inner surface\t\t" << shell.inner_volume << "\n"
          << "Area of inner surface\t" << shell.inner_area << "\n"
          << "Shear and stretch: " << shell.stretch_energy << "\tBending: "
          << shell.bending_energy << "\nTotal energy:\n";
    EXPECT_NE(text.find(block.str(), parameters.str().size()), std::string::npos) << text;
    // The reference is the working shape itself: no energy to speak of.
    const std::size_t total = text.find("Total energy:\n");
    ASSERT_NE(total, std::string::npos);
    // The number stands on the line after the heading: "Total energy:\n" has 14 characters, so the
    // text from there on starts with the value. std::stod stops at the first character that is no
    // longer part of it.
    EXPECT_NEAR(std::stod(text.substr(total + 14)), 0.0, 1e-6);
    // Back on its own mesh, with positions and offsets made on it.
    sh_surface& working = *shell.midplane_surface;
    EXPECT_EQ(working.mesh->mesh_id, own_mesh);
    // Points and offsets are counted against the working mesh. If they had been left from another
    // mesh, a later redraw would pair positions with the wrong triangles.
    EXPECT_EQ(shell.inner_surface_points.size(), static_cast<std::size_t>(working.mesh->n_vertices));
    EXPECT_EQ(shell.outer_surface_points.size(), static_cast<std::size_t>(working.mesh->n_vertices));
    EXPECT_EQ(working.mesh->points.size(), static_cast<std::size_t>(working.mesh->n_vertices));
    // Flat triangles enclose a slightly different volume from the smooth ellipsoid, hence a
    // tolerance of 5 per cent here, against the tight one used where the volume comes from the
    // surface itself.
    EXPECT_NEAR(working.mesh->volume, 4.0 / 3.0 * M_PI * axis_x * axis_y * axis_z, 0.05 * working.mesh->volume);

    w.on_pushButton_clear_clicked();
    EXPECT_EQ(report_text(), "");
    w.report("first");
    w.paint_pending_report();
    // An empty QTextDocument already has one block. The first entry after a clear must fill that
    // block; appending a second one would leave a blank line at the top.
    EXPECT_EQ(w.ui.textBrowser_report->document()->blockCount(), 1);
}

// ---- import, load, save ---------------------------------------------------------------

TEST_F(WindowTest, ImportResetsTheModelAroundTheFile)
{
    // The model is moved away from its fresh state first, with fields in both folds and a turned
    // shape, so that the values checked below show a real reset and not the state SetUp left.
    select(w.ui.comboBox_sf1, 4);
    select(w.ui.comboBox_sf2_2, 5);
    w.on_pushButton_rot_x_clicked();
    clear_report();
    import_quietly(shape_path);
    EXPECT_EQ(w.windowTitle().toStdString(), shape_path);
    const std::string expected_report =
        joined({"Importing shp3 data from disk.\nFile: " + shape_path + "\n please wait ..... ",
                "\nConfiguring gene expression pattern ..... ",
                "\nConfiguring undeformed geometry ..... ", "\nConfiguring working geometry ..... ",
                "\nConfiguring shell object ..... ", "\nConfiguring display parameters ..... ",
                "\nDone!\n"});
    EXPECT_EQ(report_text(), expected_report);
    // All six indices must return to -1: the columns they named belong to the file that has just
    // been replaced.
    for (std::int32_t i : {shell.fold1_sf1_index, shell.fold1_sf2_index, shell.fold1_sf3_index,
                           shell.fold2_sf1_index, shell.fold2_sf2_index, shell.fold2_sf3_index})
        EXPECT_EQ(i, -1);
    EXPECT_EQ(w.ui.comboBox_sf1->currentIndex(), 0);
    EXPECT_EQ(w.ui.comboBox_sf2_2->currentIndex(), 0);
    for (sh_surface* s : {shell.midplane_surface.get(), shell.undeformed_surface.get(),
                          shell.expression_field_surface.get()}) {
        // Coefficient 0 is the constant term and carries the position, so zero in all three
        // coordinates means that the shape sits at the origin.
        EXPECT_EQ(s->xc(0), 0.0);  // centred
        EXPECT_EQ(s->yc(0), 0.0);
        EXPECT_EQ(s->zc(0), 0.0);
        // Each surface is checked against its own degree, as the fields can have a lower one than
        // the shape: 17 * 17 = 289 coefficients for degree 16, 529 for degree 22.
        EXPECT_EQ(s->xc.rows(), (s->basis->L_max + 1) * (s->basis->L_max + 1));
    }
    EXPECT_EQ(shell.expression_field_surface->field_coefficients.cols(), 2);
    EXPECT_EQ(shell.undeformed_surface->xc, shell.midplane_surface->xc);
    // The file's size is kept.
    EXPECT_NEAR(shell.midplane_surface->volume, 4.0 / 3.0 * M_PI * axis_x * axis_y * axis_z, 1.0);
    EXPECT_NEAR(w.inverse_degree_one_max, std::sqrt(3.0) / axis_y, 1e-6);
    EXPECT_TRUE(g_message_boxes.isEmpty());
}

// A sample of the state an import may change: one coordinate from each of the three surfaces, the
// field columns, the title, the list of one box, the selection of another and all six indices. The
// members hold copies, so a snapshot stays valid while the window changes.
struct model_snapshot {
    Eigen::MatrixXd mid, undeformed, fields, field_columns;
    QString title;
    QStringList items;
    int box_index;
    std::vector<std::int32_t> indices;
};

model_snapshot snapshot(Plicora& w)
{
    shell_object& s = *w.shell;
    QStringList items;
    for (int i = 0; i < w.ui.comboBox_sf3_2->count(); ++i) items << w.ui.comboBox_sf3_2->itemText(i);
    // The values are listed in the order in which the struct declares its members. A member added
    // there in the middle has to be added here at the same place.
    return {s.midplane_surface->xc, s.undeformed_surface->yc, s.expression_field_surface->zc,
            s.expression_field_surface->field_coefficients, w.windowTitle(), items,
            w.ui.comboBox_sf1->currentIndex(),
            {s.fold1_sf1_index, s.fold1_sf2_index, s.fold1_sf3_index, s.fold2_sf1_index,
             s.fold2_sf2_index, s.fold2_sf3_index}};
}

// Compares exactly, with no tolerance: an action that is refused or cancelled must not have stored
// and restored the data through a rounding step. A failure names the member that differs.
void expect_unchanged(const model_snapshot& a, const model_snapshot& b)
{
    EXPECT_EQ(a.mid, b.mid);
    EXPECT_EQ(a.undeformed, b.undeformed);
    EXPECT_EQ(a.fields, b.fields);
    EXPECT_EQ(a.field_columns, b.field_columns);
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.items, b.items);
    EXPECT_EQ(a.box_index, b.box_index);
    EXPECT_EQ(a.indices, b.indices);
}

TEST_F(WindowTest, MalformedFilesChangeNothing)
{
    // A choice other than "none" is made so that an import which reset the boxes before it found
    // the error would show up in the snapshots.
    select(w.ui.comboBox_sf1, 5);
    for (const malformed_file& m : malformed_files()) {
        SCOPED_TRACE(m.name);
        const std::string path = dir.file("bad.shp3");
        write_text(path, m.text);
        const model_snapshot before = snapshot(w);
        g_message_boxes.clear();
        clear_report();
        import_quietly(path);
        // Lets the event loop run for a moment, so that work the import has posted is done before
        // the comparison and a second message box would be counted as well.
        QTest::qWait(60);
        expect_unchanged(before, snapshot(w));
        EXPECT_EQ(report_text().find("Done!"), std::string::npos);
        // Exactly one box: none would hide the failure from the user, and two would report it
        // twice. Its text must name the file.
        ASSERT_EQ(g_message_boxes.size(), 1);
        EXPECT_TRUE(g_message_boxes[0].contains(QString::fromStdString(path)));
        // The starting-shape load refuses it the same way.
        g_message_boxes.clear();
        testing::internal::CaptureStdout();
        w.load_starting_shape(path);
        testing::internal::GetCapturedStdout();
        expect_unchanged(before, snapshot(w));
        EXPECT_EQ(g_message_boxes.size(), 1);
    }
    // A directory and a missing file, too.
    for (const std::string& path : {dir.path(), dir.file("absent.shp3")}) {
        // A folder and a missing file fail before there is any content to parse, which is a
        // different path through the import from that of the malformed texts, with the same
        // outcome expected.
        const model_snapshot before = snapshot(w);
        g_message_boxes.clear();
        import_quietly(path);
        expect_unchanged(before, snapshot(w));
        EXPECT_EQ(g_message_boxes.size(), 1);
    }
}

TEST_F(WindowTest, SaveAndImportAgain)
{
    const std::string saved = dir.file("saved.shp3");
    // The test shows that saving raises the field degree, which is visible only if that degree is
    // lower to begin with.
    ASSERT_LT(w.current_glmax, w.current_lmax);  // the Lite edition: 16 against 22
    const int L = w.current_lmax;
    // The shape is turned first, so the file must hold the working shape as it is now and not the
    // coefficients that were imported.
    w.on_pushButton_rot_y_clicked();
    const Eigen::MatrixXd x = shell.midplane_surface->xc;
    ASSERT_TRUE(w.save_shape(saved));
    // The field degree was raised to the working one and stays so.
    EXPECT_EQ(w.current_glmax, L);
    EXPECT_EQ(shell.expression_field_surface->basis->L_max, L);
    // The working surface keeps its own names and columns, which still agree.
    EXPECT_EQ(shell.midplane_surface->component_names.size(),
              3 + static_cast<std::size_t>(shell.midplane_surface->field_coefficients.cols()));
    const std::string text = read_text(saved);
    EXPECT_EQ(text.rfind("n_shapes = 1\nL_max = " + std::to_string(L) +
                             "\nn_components = 5\nx\ty\tz\tband\tcap\n\n",
                         0),
              0u)
        << text.substr(0, 80);

    clear_report();
    import_quietly(saved);
    EXPECT_EQ(w.windowTitle().toStdString(), saved);
    // The file has six decimals in scientific form, so each value returns with a relative error of
    // at most about 5e-7. The tolerance grows with the value, and the 1 in it keeps it above zero
    // for coefficients at or near zero.
    for (Eigen::Index k = 0; k < x.rows(); ++k)
        EXPECT_NEAR(shell.midplane_surface->xc(k), x(k), 1e-6 * (1 + std::abs(x(k)))) << k;
    EXPECT_EQ(w.ui.comboBox_sf1->itemText(5), "cap\n");
    select(w.ui.comboBox_sf1, 4);
    EXPECT_NEAR(shell.fold1_sf1_at_vertices[7], band_at(w.field_display_mesh->theta(7)), 1e-6);
    // Saving raised the field degree to the working degree. The shared window is set back to 16,
    // as in the other tests that save a shape.
    edit(w.ui.lineEdit_gLmax, "16");
}

TEST_F(WindowTest, SaveTakesNamesAndColumnsFromOneSurface)
{
    // A starting shape with one field of another name.
    const std::string start = dir.file("start.shp3");
    // A file of degree 1 has four rows of coefficients. The first row holds the position, here (4,
    // 5, 6), which the load must remove; the others must arrive unchanged, so xc(1) stays 10.
    write_text(start, "n_shapes = 1\nL_max = 1\nn_components = 4\nx\ty\tz\tother\n"
                      "4 5 6 1\n10 0 0 2\n0 -10 0 3\n0 0 -10 4\n");
    const Eigen::MatrixXd undeformed = shell.undeformed_surface->xc;
    testing::internal::CaptureStdout();
    w.load_starting_shape(start);
    testing::internal::GetCapturedStdout();
    // Centred like an import; the reference stays.
    EXPECT_EQ(shell.midplane_surface->xc(0), 0.0);
    EXPECT_EQ(shell.midplane_surface->yc(0), 0.0);
    EXPECT_EQ(shell.midplane_surface->zc(0), 0.0);
    EXPECT_EQ(shell.midplane_surface->xc(1), 10.0);
    // A starting shape replaces the working shape alone, so the reference must be equal to the
    // copy made before the load, without tolerance.
    EXPECT_EQ(shell.undeformed_surface->xc, undeformed);
    EXPECT_EQ(w.windowTitle().toStdString(), shape_path);  // the title stays
    // The list still has "none", x, y, z, "band" and "cap". The field "other" of the starting
    // shape is not offered, because the boxes follow the field surface and not the working one.
    EXPECT_EQ(w.ui.comboBox_sf1->count(), 6);
    const std::string saved = dir.file("mixed.shp3");
    ASSERT_TRUE(w.save_shape(saved));
    const std::string text = read_text(saved);
    // Names and columns are both taken from the field surface, so the header lists "band" and
    // "cap". A name from one surface over a column of the other would make a file that reads well
    // but says something wrong.
    EXPECT_NE(text.find("n_components = 5\nx\ty\tz\tband\tcap\n"), std::string::npos);
    EXPECT_EQ(shell.midplane_surface->component_names.back(), "other\n");
    edit(w.ui.lineEdit_gLmax, "16");

    // A failed write is said.
    g_message_boxes.clear();
    EXPECT_FALSE(w.save_shape("/nonexistent-dir/shape.shp3"));
    QTest::qWait(60);
    EXPECT_EQ(g_message_boxes.size(), 1);
    // And leaves the old file (a closed directory stops only a non-root writer).
    if (geteuid() != 0) {
        write_text(saved, "old content");
        // Without write permission on the folder no file can be created in it, while an existing
        // one could still be opened and overwritten. The refusal expected here therefore also
        // shows that a save does not write straight into the old file.
        ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
        EXPECT_FALSE(w.save_shape(saved));
        // The permission is given back at once, so that the folder can be emptied again when the
        // test ends.
        chmod(dir.path().c_str(), 0755);
        EXPECT_EQ(read_text(saved), "old content");
    }
    edit(w.ui.lineEdit_gLmax, "16");
}

TEST_F(WindowTest, ShapeWithoutFieldsSavesCoordinatesOnly)
{
    const std::string plain = dir.file("plain.shp3");
    write_text(plain, "n_shapes = 1\nL_max = 1\nn_components = 3\nx\ty\tz\n"
                      "0 0 0\n10 0 0\n0 -10 0\n0 0 -10\n");
    import_quietly(plain);
    // "none" and the three coordinates: with no field in the file the list ends there.
    EXPECT_EQ(w.ui.comboBox_sf1->count(), 4);
    const std::string saved = dir.file("plain_saved.shp3");
    ASSERT_TRUE(w.save_shape(saved));
    // The header must count three components and the rows must hold three numbers, without empty
    // columns for fields. The second row begins with the 10 from the file, written as
    // 1.000000e+01.
    EXPECT_EQ(read_text(saved).rfind("n_shapes = 1\nL_max = " + std::to_string(w.current_lmax) +
                                         "\nn_components = 3\nx\ty\tz\n0.000000e+00\t0.000000e+00\t"
                                         "0.000000e+00\n1.000000e+01\t",
                                     0),
              0u);
    edit(w.ui.lineEdit_gLmax, "16");
}

TEST_F(WindowTest, NonAsciiPathOpensTheRightFile)
{
    // The path is kept as UTF-8 bytes throughout. The title is compared after decoding from UTF-8,
    // and the path taken from the drop must come back as the same bytes.
    const std::string path = dir.file("Embryo-\xc3\xa4\xc3\xb6.shp3");  // UTF-8 letters
    write_text(path, banded_ellipsoid_text());
    import_quietly(path);
    EXPECT_TRUE(g_message_boxes.isEmpty());
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8(path.c_str()));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromUtf8(path.c_str()))});
    EXPECT_EQ(w.dropped_file_path(&mime), path);
}

TEST_F(WindowTest, FileDialogsOfTheButtonsAndMenus)
{
    // A cancelled dialog of the undeformed shape still releases the symmetry.
    w.ui.checkBox_symmetry->setChecked(true);
    g_file_dialog_answer.clear();
    g_file_dialogs.clear();
    // The snapshot is taken with the symmetry box already checked, so the comparisons show that
    // neither the release of the symmetry nor the cancelled dialogs touch shape, fields or boxes.
    const model_snapshot before = snapshot(w);
    clear_report();
    // The answer is empty, which stands for a cancelled dialog. The symmetry box is released all
    // the same, so the slot does this without waiting for a file to be chosen.
    w.ui.pushButton_load_undeformed->click();
    expect_unchanged(before, snapshot(w));
    EXPECT_FALSE(w.ui.checkBox_symmetry->isChecked());
    EXPECT_EQ(report_text(), "Note: opimization will consider the full coefficient set.\n\n");
    // The other dialogs end their action without a word.
    clear_report();
    w.ui.pushButton_load_starting->click();
    w.ui.actionSave_shp3->trigger();
    w.ui.actionExport_obj->trigger();
    EXPECT_EQ(report_text(), "");
    // The export's dialog has no caption of its own (Qt shows its default).
    ASSERT_EQ(g_file_dialogs.size(), 4);
    EXPECT_EQ(g_file_dialogs.mid(0, 3), QStringList({"Open shape file ...", "Open starting shape file ...",
                                                     "Save shape to file ..."}));
    expect_unchanged(before, snapshot(w));

    // A chosen file is imported.
    const std::string other = dir.file("chosen.shp3");
    write_text(other, banded_ellipsoid_text());
    g_file_dialog_answer = QString::fromStdString(other);
    testing::internal::CaptureStdout();
    w.ui.pushButton_load_undeformed->click();
    testing::internal::GetCapturedStdout();
    // An answer left in place would be given to the next file dialog of a later test, so it is
    // taken back right after use.
    g_file_dialog_answer.clear();
    EXPECT_EQ(w.windowTitle().toStdString(), other);
    EXPECT_EQ(w.shape_file_path, other);
}

// A file dialog that asks something of its own before it closes, as Qt's
// does when its directory model lags behind on a busy machine.
class asking_file_dialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    // When false, accept() asks its question and returns with the dialog still open, like a dialog
    // that does not take the chosen name.
    bool take_answer = true;
    // The warning runs an event loop of its own inside that of the file dialog, so whatever
    // answers dialogs has to handle the inner one first; until then this call does not return.
    void accept() override
    {
        QMessageBox::warning(this, "asked", "a question inside the dialog");
        if (take_answer) QFileDialog::accept();
    }
};

TEST_F(WindowTest, DialogsOpenedInsideDialogsAreAnswered)
{
    // A stray watcher miss would leave exec() waiting: this ends it instead.
    QObject guard;
    // The timer is tied to the guard object. When the test ends, the guard is destroyed and Qt
    // drops the timer with it, so it cannot fire into a later test.
    QTimer::singleShot(60000, &guard, [] {
        ADD_FAILURE() << "a dialog was left unanswered";
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(top)) d->reject();
    });
    const std::string chosen = dir.file("asked.shp3");
    // The file must exist because the dialog is set to ExistingFile, which does not accept a name
    // that is not there. Its content is not read.
    write_text(chosen, "x\n");
    struct row {
        const char* what;
        bool take_answer;
        int result;
    };
    const row rows[] = {{"the answer is taken after the question", true, QDialog::Accepted},
                        {"an answer never taken is cancelled in the end", false, QDialog::Rejected}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        g_message_boxes.clear();
        g_file_dialogs.clear();
        g_file_dialog_answer = QString::fromStdString(chosen);
        asking_file_dialog dialog(nullptr, "Open asking ...");
        // Qt's own dialog is asked for, since a native one is not a tree of Qt widgets that can be
        // found and answered from inside the program.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.take_answer = r.take_answer;
        EXPECT_EQ(dialog.exec(), r.result);
        g_file_dialog_answer.clear();
        EXPECT_EQ(g_file_dialogs, QStringList("Open asking ..."));
        ASSERT_FALSE(g_message_boxes.isEmpty());
        EXPECT_EQ(g_message_boxes.front(), "a question inside the dialog");
        if (r.take_answer) {
            // The number of questions is fixed only when the first answer is taken. In the other
            // case each further try to accept asks again, so there it is enough that the list is
            // not empty.
            EXPECT_EQ(g_message_boxes.size(), 1);
            EXPECT_EQ(dialog.selectedFiles(), QStringList(QString::fromStdString(chosen)));
        }
    }
    g_message_boxes.clear();
}

TEST_F(WindowTest, ExitEndsTheEventLoopWithZero)
{
    // A timer of zero fires as soon as the loop below runs. Triggered before exec(), the action
    // would have no loop to end and exec() would wait.
    QTimer::singleShot(0, [this] { w.ui.actionExit_application->trigger(); });
    // Should the action not end the loop, this does, with a code of its own
    // (the guard cancels it once the test is over).
    QObject guard;
    QTimer::singleShot(30000, &guard, [] { QApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0);
    // The action ends the loop but leaves the window open, and the tests that follow still need
    // it.
    EXPECT_TRUE(w.isVisible());
}

// ---- drag and drop --------------------------------------------------------------------

TEST_F(WindowTest, DropsImportTheFirstLocalFile)
{
    const std::string other = dir.file("second.shp3");
    write_text(other, banded_ellipsoid_text());
    struct row {
        const char* what;
        QList<QUrl> urls;
        std::string imported;  // empty: refused
    };
    // In the second row a web address comes first and is passed over; of the two local files the
    // first one counts. The third row has nothing to import and must be refused.
    const row rows[] = {
        {"one local file", {QUrl::fromLocalFile(QString::fromStdString(other))}, other},
        {"several files",
         {QUrl("https://example.org/a.shp3"), QUrl::fromLocalFile(QString::fromStdString(shape_path)),
          QUrl::fromLocalFile(QString::fromStdString(other))},
         shape_path},
        {"a web address only", {QUrl("https://example.org/a.shp3")}, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // A title that no import would set makes it certain that the title checked after the drop
        // comes from this drop.
        w.setWindowTitle("before");
        QMimeData mime;
        mime.setUrls(r.urls);
        // Dropped on a field or the report, the events still reach the window.
        for (QWidget* pane : {static_cast<QWidget*>(w.ui.lineEdit_young),
                              w.ui.textBrowser_report->viewport()}) {
            QDragEnterEvent enter(pane->rect().center(), Qt::CopyAction, &mime, Qt::LeftButton,
                                  Qt::NoModifier);
            // The move is sent to the child widget, as Qt would do it under the mouse. A line edit
            // takes text drops itself, so the test makes sure that it does not keep a file drop
            // from the window.
            QApplication::sendEvent(pane, &enter);
            EXPECT_EQ(enter.isAccepted(), !r.imported.empty());
        }
        EXPECT_EQ(w.dropped_file_path(&mime), r.imported);
        if (r.imported.empty()) continue;
        QWidget* target = w.ui.lineEdit_young;
        const QPoint at = target->rect().center();
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        testing::internal::CaptureStdout();
        QApplication::sendEvent(target, &drop);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(w.windowTitle().toStdString(), r.imported);
        EXPECT_EQ(w.shape_file_path, r.imported);
    }
    QMimeData text_only;
    text_only.setText("/tmp/a.shp3");
    // A path given as plain text is not a file drop: only the URLs count, so the result is empty,
    // as it is for a null pointer.
    EXPECT_EQ(w.dropped_file_path(&text_only), "");
    EXPECT_EQ(w.dropped_file_path(nullptr), "");
}

// ---- OBJ export -----------------------------------------------------------------------

struct obj_counts {
    int vertices = 0, faces = 0;
    bool comma = false;
    std::string mtllib;
    // The reader below stores every "f" line, so the list is longer than its first part until the
    // caller cuts it. Of a face with four corners only three are kept.
    std::vector<std::array<int, 3>> first_triangles;  // 0-based, the first part's
};

obj_counts count_obj(const std::string& path)
{
    obj_counts c;
    std::istringstream in(read_text(path));
    std::string line;
    while (std::getline(in, line)) {
        // The blank after the letter matters: lines of normals begin with "vn" and must not be
        // counted as vertices.
        if (line.rfind("v ", 0) == 0) {
            ++c.vertices;
            if (line.find(',') != std::string::npos) c.comma = true;
        }
        if (line.rfind("f ", 0) == 0) {
            ++c.faces;
            // "f a b c" or "f a//a b//b c//c", 1-based over the whole file.
            std::istringstream corners(line.substr(2));
            std::array<int, 3> t{};
            std::string corner;
            // std::stoi stops at the first character that is not a digit, so "5//5" gives 5,
            // stored as 4. Both corner forms are thus read by the same line.
            for (int k = 0; k < 3 && corners >> corner; ++k) t[k] = std::stoi(corner) - 1;
            c.first_triangles.push_back(t);
        }
        if (line.rfind("mtllib ", 0) == 0) c.mtllib = line.substr(7);
    }
    return c;
}

TEST_F(WindowTest, ObjExportOfTheMidPlaneAndTheSection)
{
    w.on_pushButton_mid_plane_clicked();
    ASSERT_TRUE(w.export_obj(dir.file("mid.obj")));  // ".obj" not doubled
    obj_counts mid = count_obj(dir.file("mid.obj"));
    EXPECT_EQ(mid.vertices, w.display_mesh->n_vertices);
    EXPECT_EQ(mid.faces, w.display_mesh->n_faces);
    // The .obj names its material file without a folder, so the pair still fits together after it
    // has been moved elsewhere.
    EXPECT_EQ(mid.mtllib, "mid.mtl");
    EXPECT_FALSE(read_text(dir.file("mid.mtl")).empty());

    w.on_pushButton_section_clicked();
    // A shape turned after the last section view: the export cuts it afresh.
    w.view_mode = 1;
    // The mode is set by hand around the turn, so no section view is drawn for the turned shape.
    // The cut held by the shell is then still that of the old position, and an export that used it
    // as it is would fail the triangle comparison below.
    w.on_pushButton_rot_x_clicked();
    w.view_mode = 0;
    ASSERT_TRUE(w.export_obj(dir.file("cut")));
    obj_counts cut = count_obj(dir.file("cut.obj"));
    // The section of the turned shape, made afresh.
    shell.compute_section();
    const int expected_vertices = static_cast<int>(shell.inner_surface_points.size() +
                                                   shell.outer_surface_points.size() +
                                                   shell.section_rim_points.size());
    // The section triangles are written twice, once for the inner and once for the outer side, and
    // the quads that close the rim between them once.
    const int expected_faces = static_cast<int>(2 * shell.section_triangles.size() +
                                                shell.section_rim_quads.size());
    EXPECT_EQ(cut.vertices, expected_vertices);
    EXPECT_EQ(cut.faces, expected_faces);
    // The inner side comes first, with the triangles of the fresh cut.
    ASSERT_GE(cut.first_triangles.size(), shell.section_triangles.size());
    cut.first_triangles.resize(shell.section_triangles.size());
    // The first part's vertices come first in the file, so its corner numbers less one are the
    // indices into the inner points and can be compared directly with the section's triangles.
    EXPECT_EQ(cut.first_triangles, shell.section_triangles);
    EXPECT_FALSE(cut.comma);
    w.on_pushButton_mid_plane_clicked();

    // Nowhere to write: said, nothing left behind.
    g_message_boxes.clear();
    EXPECT_FALSE(w.export_obj("/nonexistent-dir/scene"));
    QTest::qWait(60);
    EXPECT_EQ(g_message_boxes.size(), 1);
}

TEST_F(WindowTest, ObjNumbersKeepTheDecimalPointUnderAGermanLocale)
{
    bool exported = false;
    {
        // The locale holds for this block alone. The counting after it runs under the normal
        // locale again, so that the reading side cannot hide a comma written by the export.
        hostile_files::comma_locale german(dir.path());
        if (!german.active()) GTEST_SKIP() << "no locale with a decimal comma here";
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 0.5);
        // Confirms that number formatting in the C library really uses a comma now; otherwise the
        // test would pass without having tested anything.
        EXPECT_STREQ(probe, "0,5");
        w.on_pushButton_mid_plane_clicked();
        exported = w.export_obj(dir.file("de"));
    }
    std::system(("rm -rf " + dir.file("de_DE.UTF-8")).c_str());
    ASSERT_TRUE(exported);
    const obj_counts c = count_obj(dir.file("de.obj"));
    EXPECT_EQ(c.vertices, w.display_mesh->n_vertices);
    EXPECT_FALSE(c.comma);
    EXPECT_EQ(read_text(dir.file("de.mtl")).find(','), std::string::npos);
}

// The exporter says nothing when its write of the .obj is cut short (a file
// size limit here, like a full disk): the export counts what it wrote, says
// the failure in the report pane and keeps the earlier pair.
TEST_F(WindowTest, ObjExportCutShortKeepsTheEarlierPair)
{
    w.on_pushButton_mid_plane_clicked();
    ASSERT_TRUE(w.export_obj(dir.file("kept")));
    const std::string obj = read_text(dir.file("kept.obj")), mtl = read_text(dir.file("kept.mtl"));
    // The first export must be well above the limit of 8192 bytes set below. The second one has
    // the same mesh and so about the same size, which makes sure that the limit cuts it.
    ASSERT_GT(obj.size(), 16384u);
    const std::vector<std::string> before = dir.files();

    // The turn gives the second export other coordinates, so if it had replaced the earlier pair,
    // the comparison of the contents would show it.
    w.on_pushButton_rot_x_clicked();
    clear_report();
    g_message_boxes.clear();
    bool exported = true;
    {
        // The limit applies to the whole process and is lifted at the end of this block, before
        // the report and the files are examined.
        session_test::file_size_limit limit(8192);
        ASSERT_TRUE(limit.active);
        exported = w.export_obj(dir.file("kept.obj"));
    }

    EXPECT_FALSE(exported);
    EXPECT_NE(report_text().find("The scene was not exported to " + dir.file("kept.obj") +
                                 ": the exporter wrote "),
              std::string::npos)
        << report_text();
    QTest::qWait(60);
    EXPECT_EQ(g_message_boxes.size(), 1);
    EXPECT_EQ(read_text(dir.file("kept.obj")), obj);
    EXPECT_EQ(read_text(dir.file("kept.mtl")), mtl);
    // The number of files must be as before: what the broken export had written has to be removed
    // again.
    EXPECT_EQ(dir.files().size(), before.size());
}

TEST_F(WindowTest, ShapeSaveRefusesAValueTheFileCannotHold)
{
    const std::string saved = dir.file("refused.shp3");
    write_text(saved, "old content");
    const double kept = shell.midplane_surface->xc(2);
    // Coefficients are ordered by degree and then by m from -l to l, so (l = 1, m = 0) has index 1
    // * 1 + 1 + 0 = 2. The message counts from one and calls it coefficient 3.
    shell.midplane_surface->xc(2) = std::numeric_limits<double>::infinity();
    g_message_boxes.clear();
    EXPECT_FALSE(w.save_shape(saved));
    // The value is put back before the first assertion that can end the test, since the window is
    // shared and would otherwise carry the infinity into the tests that follow.
    shell.midplane_surface->xc(2) = kept;
    QTest::qWait(60);
    ASSERT_EQ(g_message_boxes.size(), 1);
    EXPECT_TRUE(g_message_boxes[0].startsWith(QString::fromStdString(
        "The shape was not saved to " + saved + ": coefficient 3 (l = 1, m = 0) of x is inf")))
        << g_message_boxes[0].toStdString();
    EXPECT_EQ(read_text(saved), "old content");
    edit(w.ui.lineEdit_gLmax, "16");
}

// ---- save refusals ----------------------------------------------------------------------

std::vector<std::string> sorted_files(const scratch_dir& dir)
{
    std::vector<std::string> names = dir.files();
    // A folder is listed in no fixed order, so two lists can be compared only after sorting.
    std::sort(names.begin(), names.end());
    return names;
}

// Root writes over any mode: a read-only target is then tried as another
// user, for as long as this lives.  active is false where that cannot be.
class unprivileged_user {
public:
    // A caller who is not root is already refused by the file's mode, so nothing has to change and
    // active is true at once. For root only the effective user id is changed; the real one stays
    // root, and that is what allows the way back.
    explicit unprivileged_user(const std::string& folder) : folder_(folder)
    {
        if (geteuid() != 0) {
            active = true;
            return;
        }
        // The other user must reach the folder to be refused the file.
        chmod(folder_.c_str(), 0777);
        active = seteuid(65534) == 0;
    }
    // The user id comes back first and the folder's mode second, as the other user does not own
    // the folder and could not change it. If the id cannot be restored the program ends, because
    // every later test would run as the wrong user.
    ~unprivileged_user()
    {
        if (geteuid() != getuid() && seteuid(getuid()) != 0) std::abort();
        chmod(folder_.c_str(), 0700);
    }
    // A copy would undo the switch a second time when it is destroyed, so copying is ruled out.
    unprivileged_user(const unprivileged_user&) = delete;
    unprivileged_user& operator=(const unprivileged_user&) = delete;
    bool active = false;

private:
    std::string folder_;
};

// Each save that cannot be made names the file and gives the system's
// reason, and leaves the folder as it was.
TEST_F(WindowTest, SaveRefusalsNameTheFileAndTheSystemsReason)
{
    // Puts the three kinds of save behind one call, so that each failure runs against each of
    // them. Only the session's message differs between a target that could not be opened and one
    // whose writing failed; the other two ignore the flag.
    struct saver {
        const char* what;
        const char* extension;
        std::function<bool(const std::string&)> save;
        // The start of the message for the target, as opened or not.
        std::function<std::string(const std::string&, bool)> said;
    };
    const saver savers[] = {
        {"Save session", ".pcs", [this](const std::string& p) { return w.save_session(p); },
         [](const std::string& p, bool opened) {
             return std::string(opened ? "Failed to write file." : "Failed to open file for writing.") +
                    " The session was not saved to " + p + ": ";
         }},
        {"Save shp3", ".shp3", [this](const std::string& p) { return w.save_shape(p); },
         [](const std::string& p, bool) { return "The shape was not saved to " + p + ": "; }},
        {"Export OBJ", ".obj", [this](const std::string& p) { return w.export_obj(p); },
         [](const std::string& p, bool) { return "The scene was not exported to " + p + ": "; }},
    };
    enum class fault { read_only, long_name, longer_name, full_disk };
    struct failure {
        const char* what;
        fault how;
        int error;
        bool opened;  // the target could be opened
    };
    // A name of 255 bytes is the longest that common Linux file systems take, and it is still
    // expected to be refused, like the one of 256. The opened member is true for the full disk
    // alone, where the failure comes with the first write.
    const failure failures[] = {
        {"read-only target", fault::read_only, EACCES, false},
        {"name of 255 bytes", fault::long_name, ENAMETOOLONG, false},
        {"name of 256 bytes", fault::longer_name, ENAMETOOLONG, false},
        {"full disk", fault::full_disk, ENOSPC, true},
    };
    w.on_pushButton_mid_plane_clicked();
    for (const saver& v : savers) {
        for (const failure& f : failures) {
            SCOPED_TRACE(std::string(v.what) + ", " + f.what);
            std::string target = dir.file(std::string("kept") + v.extension);
            if (f.how == fault::long_name || f.how == fault::longer_name) {
                const std::size_t bytes = f.how == fault::long_name ? 255 : 256;
                // The extension is part of the length: for 255 bytes and ".pcs" the name has 251
                // letters, for ".shp3" it has 250.
                target = dir.file(std::string(bytes - std::strlen(v.extension), 'n') + v.extension);
            }
            // An existing target (the pair, for the export) stays byte for byte.
            std::vector<std::string> existing;
            if (f.how == fault::read_only || f.how == fault::full_disk) {
                existing.push_back(target);
                if (std::string(v.extension) == ".obj")
                    existing.push_back(target.substr(0, target.size() - 4) + ".mtl");
                for (const std::string& e : existing) {
                    // Each file holds its own name, so an export that mixed up the two files of
                    // the pair would be noticed too.
                    write_text(e, "the user's " + e + "\n");
                    // The folder itself stays writable, and there a rename could replace even a
                    // read-only file. The refusal expected here means that a save has to respect
                    // the mode of the target itself.
                    if (f.how == fault::read_only) chmod(e.c_str(), 0444);
                }
            }
            const std::vector<std::string> before = sorted_files(dir);
            g_message_boxes.clear();
            bool saved = true;
            {
                // The pointer is empty except in the read-only case. It lives to the end of this
                // block, so the original user is back before the files are read, compared and
                // removed.
                std::unique_ptr<unprivileged_user> user;
                if (f.how == fault::read_only) {
                    user = std::make_unique<unprivileged_user>(dir.path());
                    if (!user->active) GTEST_SKIP() << "cannot save as another user";
                }
                if (f.how == fault::full_disk) inject_io_fault(io_step::write, 1);
                saved = v.save(target);
                // The injected fault is cleared right after the save; left in place, it could hit
                // the writes of the next round.
                clear_io_faults();
            }
            EXPECT_FALSE(saved);
            ASSERT_EQ(g_message_boxes.size(), 1);
            const std::string message = g_message_boxes[0].toStdString();
            EXPECT_EQ(message.rfind(v.said(target, f.opened), 0), 0u) << message;
            const std::string reason = std::string("(") + std::strerror(f.error) + ").";
            // Tests for "ends with". The size is compared first, since the subtraction of unsigned
            // sizes would wrap around for a message shorter than the reason. For a read-only
            // target the text ends in "(Permission denied)." in English.
            EXPECT_TRUE(message.size() >= reason.size() &&
                        message.compare(message.size() - reason.size(), reason.size(), reason) == 0)
                << message << "\ndoes not end in " << reason;
            for (const std::string& e : existing) EXPECT_EQ(read_text(e), "the user's " + e + "\n");
            EXPECT_EQ(sorted_files(dir), before);
            // The read-only and the full-disk case use the same target name, so the files have to
            // go before the next round. Removing them needs permission on the folder, not on the
            // file.
            for (const std::string& e : existing) std::remove(e.c_str());
        }
    }
    edit(w.ui.lineEdit_gLmax, "16");
}

// The save dialogs start with a pattern ("*.pcs", "*.shp3", "*.obj"); Save
// pressed at once hands it back.  A name holding * or ? is refused with a
// message and makes nothing; a folder of such a name is no pattern.
TEST_F(WindowTest, SaveDialogsRefuseAPatternForAName)
{
    struct row {
        QAction* action;
        const char* chosen;
        std::string said;
    };
    const std::string pattern = ": a name holding * or ? is a pattern, not a file name.";
    // The message quotes the name as it would be written: "sc*ne" gets its ".obj" before it is
    // refused, whereas "shape?" is quoted without an extension.
    const row rows[] = {
        {w.ui.actionSave_session, "*.pcs", "The session was not saved to " + dir.file("*.pcs") + pattern},
        {w.ui.actionSave_shp3, "*.shp3", "The shape was not saved to " + dir.file("*.shp3") + pattern},
        {w.ui.actionExport_obj, "*.obj", "The scene was not exported to " + dir.file("*.obj") + pattern},
        {w.ui.actionSave_session, "s?.pcs", "The session was not saved to " + dir.file("s?.pcs") + pattern},
        {w.ui.actionSave_shp3, "shape?", "The shape was not saved to " + dir.file("shape?") + pattern},
        {w.ui.actionExport_obj, "sc*ne", "The scene was not exported to " + dir.file("sc*ne.obj") + pattern},
    };
    const std::vector<std::string> before = sorted_files(dir);
    const int glmax = w.current_glmax;
    for (const row& r : rows) {
        SCOPED_TRACE(r.chosen);
        g_message_boxes.clear();
        g_file_dialog_answer = QString::fromStdString(dir.file(r.chosen));
        r.action->trigger();
        g_file_dialog_answer.clear();
        ASSERT_EQ(g_message_boxes.size(), 1);
        EXPECT_EQ(g_message_boxes[0].toStdString(), r.said);
        EXPECT_EQ(sorted_files(dir), before);
        // Saving a shape normally raises the field degree, so an equal degree shows that the name
        // is checked before the model is touched.
        EXPECT_EQ(w.current_glmax, glmax);  // the shape save raised no degree
    }

    const std::string folder = dir.file("lab*2");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    g_message_boxes.clear();
    // The star stands in the folder's name and the file is plainly "s.pcs", so this save must go
    // through without a message.
    g_file_dialog_answer = QString::fromStdString(folder + "/s.pcs");
    w.ui.actionSave_session->trigger();
    g_file_dialog_answer.clear();
    EXPECT_TRUE(g_message_boxes.isEmpty());
    EXPECT_FALSE(read_text(folder + "/s.pcs").empty());
    std::remove((folder + "/s.pcs").c_str());
    rmdir(folder.c_str());
}

// "Save session" keeps only what Start would run: a field its Start refuses
// refuses the save with the line that Start gives, and the file stays.
TEST_F(WindowTest, SessionSaveRefusesWhatStartRefuses)
{
    // Every Start passes its precondition: a fold field, three Fold 1 boxes.
    select(w.ui.comboBox_sf1, 4);
    select(w.ui.comboBox_sf2, 1);
    select(w.ui.comboBox_sf3, 2);
    using slot = void (Plicora::*)();
    const slot sbplx = &Plicora::on_pushButton_start_SBPLX_clicked,
               cobyla = &Plicora::on_pushButton_start_COBYLA_clicked,
               isres = &Plicora::on_pushButton_start_ISRES_clicked;
    // The endings shared by the expected lines. A whole number has to be written as one, so "1e4"
    // and "2.5" are refused. A number has to be finite, so "nan", "inf" and "1e400", which is
    // beyond the range of a double, are refused.
    const std::string whole0 = "enter a whole number of at least 0.";
    const std::string number = "enter a number.";
    const std::string degree = "enter a whole number from 1 to " + std::to_string(max_sh_degree) + ".";
    struct row {
        slot start;
        QLineEdit* field;
        const char* typed;
        std::string line;
    };
    // Each row names the Start button that reads the field, because the same label occurs on more
    // than one tab: "Max. fun evals" belongs to three of them.
    const row rows[] = {
        {sbplx, w.ui.lineEdit_SBPLX_Lmax_fit, "abc", "SBPLX fitting degree: \"abc\" refused; " + degree},
        {sbplx, w.ui.lineEdit_SBPLX_max_fun, "abc", "Max. fun evals: \"abc\" refused; " + whole0},
        {sbplx, w.ui.lineEdit_SBPLX_max_fun, "1e4", "Max. fun evals: \"1e4\" refused; " + whole0},
        {sbplx, w.ui.lineEdit_SBPLX_max_fun, "", "Max. fun evals: \"\" refused; " + whole0},
        {sbplx, w.ui.lineEdit_SBPLX_max_fun, "-1", "Max. fun evals: \"-1\" refused; " + whole0},
        {sbplx, w.ui.lineEdit_SBPLX_gamma_inter, "1e24x", "Inter. pen.: \"1e24x\" refused; " + number},
        {sbplx, w.ui.lineEdit_SBPLX_dx, "abc", "Init dx: \"abc\" refused; " + number},
        {sbplx, w.ui.lineEdit_SBPLX_gamma_v, "", "Vol. pen.: \"\" refused; " + number},
        {cobyla, w.ui.lineEdit_COBYLA_Lmax_fit, "0", "COBYLA fitting degree: \"0\" refused; " + degree},
        {cobyla, w.ui.lineEdit_COBYLA_max_fun, "2.5", "Max. fun evals: \"2.5\" refused; " + whole0},
        {cobyla, w.ui.lineEdit_COBYLA_xtol, "nan", "Xtol: \"nan\" refused; " + number},
        {cobyla, w.ui.lineEdit_COBYLA_dx, "inf", "Init dx: \"inf\" refused; " + number},
        {cobyla, w.ui.lineEdit_COBYLA_vtol, "abc", "Vol. tol.: \"abc\" refused; " + number},
        {isres, w.ui.lineEdit_ISRES_Lmax_fit, "", "ISRES fitting degree: \"\" refused; " + degree},
        {isres, w.ui.lineEdit_ISRES_max_fun, "-3", "Max. fun evals: \"-3\" refused; " + whole0},
        {isres, w.ui.lineEdit_ISRES_pop, "-1", "Init. population: \"-1\" refused; " + whole0},
        {isres, w.ui.lineEdit_ISRES_lb, "abc", "low bd.: \"abc\" refused; " + number},
        {isres, w.ui.lineEdit_ISRES_ub, "1e400", "up bd.: \"1e400\" refused; " + number},
        {isres, w.ui.lineEdit_ISRES_vtol, "", "Vol. tol.: \"\" refused; " + number},
    };
    const std::string target = dir.file("kept.pcs");
    // A good save comes first. Its text is the state that every refused save must leave in place,
    // and also what the last good save has to reproduce.
    ASSERT_TRUE(w.save_session(target));
    const std::string kept = read_text(target);
    const std::vector<std::string> before = sorted_files(dir);
    for (const row& r : rows) {
        SCOPED_TRACE(r.field->objectName().toStdString() + " <- \"" + r.typed + "\"");
        const QString own = r.field->text();
        r.field->setText(r.typed);
        g_message_boxes.clear();
        // The text is set without editingFinished, so the save must look at the fields themselves
        // when it is called.
        EXPECT_FALSE(w.save_session(target));
        ASSERT_EQ(g_message_boxes.size(), 1);
        EXPECT_EQ(g_message_boxes[0].toStdString(), r.line);
        EXPECT_EQ(read_text(target), kept);
        EXPECT_EQ(sorted_files(dir), before);
        // The line is the one Start gives, and Start runs nothing.
        clear_report();
        // The report is cleared so that it holds nothing but what Start says. A Start that got
        // past the check would add lines of its own, or leave run_in_progress set.
        testing::internal::CaptureStdout();
        (w.*r.start)();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(report_text(), r.line);
        EXPECT_FALSE(w.run_in_progress);
        // The field gets its own text back before the next row; otherwise the next save would be
        // refused with two lines instead of one.
        r.field->setText(own);
    }

    // Two refused fields of two tabs: a line each, in the file's order.
    w.ui.lineEdit_ISRES_lb->setText("abc");
    // The two fields are filled in the reverse of the order expected in the message, so the order
    // of the lines cannot come from the order of typing.
    w.ui.lineEdit_SBPLX_max_fun->setText("abc");
    g_message_boxes.clear();
    EXPECT_FALSE(w.save_session(target));
    ASSERT_EQ(g_message_boxes.size(), 1);
    EXPECT_EQ(g_message_boxes[0].toStdString(),
              "Max. fun evals: \"abc\" refused; " + whole0 + "\nlow bd.: \"abc\" refused; " + number);
    // These two texts must be the ones the fields had at the first save, since the file is
    // compared as a whole just below.
    w.ui.lineEdit_ISRES_lb->setText("-0.1");
    w.ui.lineEdit_SBPLX_max_fun->setText("500000");
    ASSERT_TRUE(w.save_session(target));
    EXPECT_EQ(read_text(target), kept);

    // Opening stays as it was: an older file's -1 opens, and Start and the
    // next save refuse it.  The SBPLX limit is the 15th item from the end.
    std::vector<std::string> lines;
    {
        std::istringstream in(kept);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    // Guards the index that follows: with fewer than 15 lines the unsigned subtraction would wrap
    // around. The next line then makes sure that the item found really is the limit before it is
    // replaced.
    ASSERT_GE(lines.size(), 15u);
    ASSERT_EQ(lines[lines.size() - 15], "500000");
    lines[lines.size() - 15] = "-1";
    std::string old_file;
    for (const std::string& line : lines) old_file += line + "\n";
    const std::string old_path = dir.file("old.pcs");
    write_text(old_path, old_file);
    g_message_boxes.clear();
    w.open_session(old_path);
    EXPECT_TRUE(g_message_boxes.isEmpty());
    EXPECT_EQ(w.ui.lineEdit_SBPLX_max_fun->text(), "-1");
    EXPECT_FALSE(w.save_session(old_path));
    ASSERT_EQ(g_message_boxes.size(), 1);
    EXPECT_EQ(g_message_boxes[0].toStdString(), "Max. fun evals: \"-1\" refused; " + whole0);
    // The save was aimed at the very file that was opened. Its old content, with the -1, must
    // still be there after the refusal.
    EXPECT_EQ(read_text(old_path), old_file);

    // As a user does it: typed into the field, then the menu's dialog (a
    // new name: the watcher does not answer the dialog's overwrite question).
    w.ui.tabWidget->setCurrentIndex(1);
    w.ui.lineEdit_SBPLX_max_fun->setFocus();
    // Ctrl+A selects the old text, so the typed letters replace it. Return is not pressed: the
    // menu is used while the entry has not been committed, and the save must still see "abc".
    QTest::keyClick(w.ui.lineEdit_SBPLX_max_fun, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.ui.lineEdit_SBPLX_max_fun, "abc");
    const std::vector<std::string> folder = sorted_files(dir);
    g_message_boxes.clear();
    g_file_dialog_answer = QString::fromStdString(dir.file("typed.pcs"));
    w.ui.actionSave_session->trigger();
    g_file_dialog_answer.clear();
    ASSERT_EQ(g_message_boxes.size(), 1);
    EXPECT_EQ(g_message_boxes[0].toStdString(), "Max. fun evals: \"abc\" refused; " + whole0);
    EXPECT_EQ(sorted_files(dir), folder);
    w.ui.lineEdit_SBPLX_max_fun->setText("500000");
    // The boxes chosen at the start go back to "none", and the field above gets its usual limit,
    // for the tests that follow.
    for (QComboBox* box : {w.ui.comboBox_sf1, w.ui.comboBox_sf2, w.ui.comboBox_sf3}) select(box, 0);
}

// ---- a new user's path ----------------------------------------------------------------

// Saves a screenshot of the whole window beside the test program; true when
// it shows more than a few colours.
bool screenshot(Plicora& w, const char* name)
{
    QApplication::processEvents();
    // The picture is taken from the screen, not from the widgets, so the window needs time to be
    // drawn there before it is grabbed.
    QTest::qWait(150);
    const QImage shot =
        w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    shot.save(QCoreApplication::applicationDirPath() + "/tour_" + name + ".png");
    std::size_t distinct = 0;
    double most_share = 1;
    window_test::colour_counts(shot, distinct, most_share);
    // A blank or failed view would be nearly one colour. The picture passes with more than 16
    // different colours and none covering 80 per cent or more of it; the starting values 0 and 1
    // count as failed.
    return distinct > 16 && most_share < 0.8;
}

// Enters a value with real key events, where the fixture's edit() sets the text and sends the
// signal itself. Return makes Qt send editingFinished, so this also covers the way from the
// keyboard to the slot.
void type_into(QLineEdit* field, const char* text)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

TEST_F(WindowTest, NewUserTour)
{
    // Gives the window a fixed size, so that the share of colours in the screenshots does not
    // depend on the size left by earlier tests.
    w.resize(1600, 1000);
    g_file_dialog_answer = QString::fromStdString(shape_path);
    testing::internal::CaptureStdout();
    QTest::mouseClick(w.ui.pushButton_load_undeformed, Qt::LeftButton);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(screenshot(w, "1_imported"));
    w.ui.comboBox_sf1->setCurrentIndex(4);    // band, red
    w.ui.comboBox_sf3_2->setCurrentIndex(5);  // cap, blue (Fold 2)
    EXPECT_TRUE(screenshot(w, "2_fields"));
    type_into(w.ui.lineEdit_young, "2000");
    type_into(w.ui.lineEdit_D, "8");
    EXPECT_EQ(shell.get_young_modulus(), 2000);
    EXPECT_EQ(shell.get_thickness(), 8);
    EXPECT_TRUE(screenshot(w, "3_material"));
    QTest::mouseClick(w.ui.pushButton_section, Qt::LeftButton);
    EXPECT_TRUE(screenshot(w, "4_section"));
    // This view opens because the two boxes above hold fields; with none selected the click would
    // leave the section in place.
    QTest::mouseClick(w.ui.pushButton_active_region_view, Qt::LeftButton);
    EXPECT_EQ(w.view_mode, 2);
    EXPECT_TRUE(screenshot(w, "5_active_region"));
    QTest::mouseClick(w.ui.pushButton_curvature, Qt::LeftButton);
    EXPECT_TRUE(screenshot(w, "6_curvature"));
    QTest::mouseClick(w.ui.pushButton_mid_plane, Qt::LeftButton);
    QTest::mouseClick(w.ui.pushButton_axis_toggle, Qt::LeftButton);
    QTest::mouseClick(w.ui.pushButton_rot_x, Qt::LeftButton);
    EXPECT_TRUE(screenshot(w, "7_turned"));
    QTest::mouseClick(w.ui.pushButton_status, Qt::LeftButton);
    // The answer is set anew before each save, as both dialogs take it from the same variable and
    // the files need different names.
    g_file_dialog_answer = QString::fromStdString(dir.file("tour.shp3"));
    w.ui.actionSave_shp3->trigger();
    g_file_dialog_answer = QString::fromStdString(dir.file("tour.obj"));
    w.ui.actionExport_obj->trigger();
    g_file_dialog_answer.clear();
    EXPECT_TRUE(screenshot(w, "8_exported"));
    EXPECT_FALSE(read_text(dir.file("tour.shp3")).empty());
    EXPECT_FALSE(read_text(dir.file("tour.obj")).empty());
    // The whole tour must run without a single message box, counted from the set-up of the test.
    EXPECT_TRUE(g_message_boxes.isEmpty());
    // The axes were switched once above and are switched back here for the tests that may follow.
    QTest::mouseClick(w.ui.pushButton_axis_toggle, Qt::LeftButton);
    // The last field's name as its box shows it.
    w.ui.comboBox_sf2->setCurrentIndex(5);
    w.ui.comboBox_sf2->grab().save(QCoreApplication::applicationDirPath() + "/tour_9_last_name.png");
    edit(w.ui.lineEdit_gLmax, "16");
}

}  // namespace

int main(int argc, char** argv) { return window_test::run_all(argc, argv); }
