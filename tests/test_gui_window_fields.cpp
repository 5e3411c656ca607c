// What the window writes into its own fields, in a real window of the Lite
// edition: the resolution fields follow the surfaces whichever path changed
// a degree or the grid, and a value written into a field too narrow for it
// shows from its first digit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <vtkPolyData.h>  // before the window helpers, which use it

#include <functional>
#include <string>

#include "geometry/sh_surface.h"
#include "plicora.h"
#include "shape_file_fixture.h"
#include "shell/shell_object.h"
#include "window_test_support.h"

using namespace shape_fixture;

namespace {

void quietly(const std::function<void()>& what)
{
    testing::internal::CaptureStdout();
    what();
    testing::internal::GetCapturedStdout();
}

class WindowFields : public window_test::shown_lite_window {
protected:
    scratch_dir dir;

    void SetUp() override
    {
        const std::string path = dir.file("embryo.shp3");
        write_text(path, banded_ellipsoid_text());
        quietly([&] { w.import_shp3(path); });
    }

    // The three fields against the surfaces' own degrees and grid.
    void expect_fields_show_the_surfaces(const char* after)
    {
        const shell_object& s = *w.shell;
        EXPECT_EQ(w.ui.lineEdit_Lmax->text(), QString::number(s.midplane_surface->basis->L_max))
            << after;
        EXPECT_EQ(w.ui.lineEdit_gLmax->text(),
                  QString::number(s.expression_field_surface->basis->L_max))
            << after;
        EXPECT_EQ(w.ui.lineEdit_gdim->text(), QString::number(s.midplane_surface->basis->gdim))
            << after;
    }
};

// The curvature view writes no field of its own, so what the fields show
// there comes from the degree change alone.
TEST_F(WindowFields, ResolutionFieldsFollowAFitASaveAndASessionOpen)
{
    w.set_lmax(6);
    w.on_pushButton_curvature_clicked();
    ASSERT_EQ(w.view_mode, 3);

    // A fit above the working degree raises it.
    w.ui.comboBox_sf1->setCurrentIndex(4);
    w.ui.lineEdit_SBPLX_Lmax_fit->setText("8");
    w.ui.lineEdit_SBPLX_max_fun->setText("2");
    quietly([&] { w.on_pushButton_start_SBPLX_clicked(); });
    ASSERT_EQ(w.shell->midplane_surface->basis->L_max, 8);
    EXPECT_EQ(w.ui.lineEdit_Lmax->text(), "8");
    expect_fields_show_the_surfaces("a fit");

    // "Save shp3" brings the lower of the two degrees up to the higher:
    // the working degree up to the fields' 16 ...
    ASSERT_TRUE(w.save_shape(dir.file("raised_working.shp3")));
    EXPECT_EQ(w.ui.lineEdit_Lmax->text(), "16");
    expect_fields_show_the_surfaces("a save raising L max");
    // ... and the fields' degree up to a working degree of 20.
    w.set_lmax(20);
    ASSERT_EQ(w.ui.lineEdit_gLmax->text(), "16");
    ASSERT_TRUE(w.save_shape(dir.file("raised_fields.shp3")));
    EXPECT_EQ(w.ui.lineEdit_gLmax->text(), "20");
    expect_fields_show_the_surfaces("a save raising L max for scalar fields");

    // A session brings the file's field degree and grid.
    const std::string session = dir.file("degrees.pcs");
    ASSERT_TRUE(w.save_session(session));
    w.set_glmax(16);
    w.set_gdim(24);
    w.draw_current_view();
    ASSERT_EQ(w.ui.lineEdit_gLmax->text(), "16");
    ASSERT_EQ(w.ui.lineEdit_gdim->text(), "24");
    quietly([&] { w.open_session(session); });
    ASSERT_EQ(w.view_mode, 3);
    EXPECT_EQ(w.ui.lineEdit_gLmax->text(), "20");
    EXPECT_EQ(w.ui.lineEdit_gdim->text(), "30");
    expect_fields_show_the_surfaces("a session open");
}

// The curvature view writes no parameter field, so a session opened there
// must write them itself: a field left showing the value from before the
// open would put that value back into the shell the moment it is left, and
// the next save would store it.
TEST_F(WindowFields, ParameterFieldsFollowASessionOpenInTheCurvatureView)
{
    struct row {
        QLineEdit* field;
        const char* saved;  // typed before the save
        const char* other;  // typed after it, then replaced by the open
    };
    const row rows[] = {
        {w.ui.lineEdit_young, "250", "100"},
        {w.ui.lineEdit_poisson, "0.3", "0.45"},
        {w.ui.lineEdit_D, "0.75", "0.5"},
        {w.ui.lineEdit_stiff_fac_2, "4", "10"},
        {w.ui.lineEdit_mp_cutoff, "0.25", "0.5"},
    };
    const auto type_all = [&](const char* row::*text) {
        for (const row& r : rows) {
            r.field->setText((r.*text));
            emit r.field->editingFinished();
        }
    };
    type_all(&row::saved);
    const std::string session = dir.file("material.pcs");
    ASSERT_TRUE(w.save_session(session));
    // Once opened, the imported names have lost their line feed, which the
    // first save writes as an empty line.
    quietly([&] { w.open_session(session); });
    ASSERT_TRUE(w.save_session(session));
    const std::string saved = read_text(session);
    type_all(&row::other);

    w.on_pushButton_curvature_clicked();
    quietly([&] { w.open_session(session); });
    ASSERT_EQ(w.view_mode, 3);
    for (const row& r : rows) EXPECT_EQ(r.field->text().toStdString(), r.saved);
    for (const row& r : rows) emit r.field->editingFinished();  // each field left
    const std::string again = dir.file("again.pcs");
    ASSERT_TRUE(w.save_session(again));
    EXPECT_TRUE(read_text(again) == saved);  // whole sessions are too long to print

    w.view_mode = 1;
    type_all(&row::other);
}

TEST_F(WindowFields, ValuesWrittenIntoNarrowFieldsShowTheirFirstDigits)
{
    QLineEdit* poisson = w.ui.lineEdit_poisson;
    w.shell->set_poisson_ratio(0.499999);
    w.refresh_parameter_fields();
    ASSERT_EQ(poisson->text(), "0.499999");
    // Too narrow for the whole value, so which end shows matters.
    ASSERT_GT(poisson->fontMetrics().horizontalAdvance(poisson->text()),
              poisson->contentsRect().width());
    EXPECT_EQ(poisson->cursorPosition(), 0);

    // A refused entry puts the model's value back the same way.
    poisson->setText("abc");
    emit poisson->editingFinished();
    EXPECT_EQ(poisson->text(), "0.499999");
    EXPECT_EQ(poisson->cursorPosition(), 0);
    w.shell->set_poisson_ratio(0.45);

    // A session writes the optimizer fields; with the form's defaults and
    // the refreshed fields, every field shows from its first character.
    const std::string session = dir.file("fields.pcs");
    w.ui.lineEdit_SBPLX_gamma_inter->setText("123456789e-3");
    ASSERT_TRUE(w.save_session(session));
    w.view_mode = 1;
    quietly([&] { w.open_session(session); });
    EXPECT_EQ(w.ui.lineEdit_SBPLX_gamma_inter->text(), "123457");
    for (QLineEdit* field : w.findChildren<QLineEdit*>())
        EXPECT_EQ(field->cursorPosition(), 0) << field->objectName().toStdString();
}

// Enter and then leaving a field end its edit twice; the second time the
// field shows the model's six digits, which for a value next to a bound are
// over it.  The model keeps what was typed and nothing is refused.
TEST_F(WindowFields, LeavingAConfirmedFieldKeepsTheTypedValue)
{
    struct row {
        QLineEdit* field;
        const char* typed;
        double (shell_object::*get)() const;
    };
    const row rows[] = {
        {w.ui.lineEdit_poisson, "0.4999999", &shell_object::get_poisson_ratio},
        {w.ui.lineEdit_poisson, "-0.9999999", &shell_object::get_poisson_ratio},
        {w.ui.lineEdit_young, "123.4567891", &shell_object::get_young_modulus},
    };
    for (const row& r : rows) {
        r.field->setText(r.typed);
        emit r.field->editingFinished();  // Enter
        const double typed = QString(r.typed).toDouble();
        ASSERT_EQ((w.shell->*r.get)(), typed) << r.typed;
        w.refresh_parameter_fields();  // the field shows six digits now
        const std::string before = window_test::report_lines(w);
        emit r.field->editingFinished();  // leaving the field
        EXPECT_EQ((w.shell->*r.get)(), typed) << r.typed;
        EXPECT_EQ(window_test::report_lines(w).find("refused", before.size()), std::string::npos) << r.typed;
        // A new entry is still read as typed.
        r.field->setText("0.3");
        emit r.field->editingFinished();
        EXPECT_EQ((w.shell->*r.get)(), 0.3) << r.typed;
    }
    w.shell->set_poisson_ratio(0.45);
    w.shell->set_young_modulus(100);
    w.refresh_parameter_fields();
}

}  // namespace

int main(int argc, char** argv) { return window_test::run_all(argc, argv); }
