// Session save and open in a real window (the Lite edition): round trips of
// the start-up state and of a worked-on state, a legacy file, files that must
// be refused without changing anything, and paths that cannot be used.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSurfaceFormat>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVTKOpenGLNativeWidget.h>

#include <vtkAutoInit.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include "app/session_record.h"
#include "geometry/platform_io.h"
#include "geometry/sh_surface.h"
#include "plicora.h"
#include "shell/shell_object.h"
#include "hostile_file_support.h"
#include "test_session_support.h"
#include "window_test_support.h"

// VTK creates its render window and interactor through object factories. These two modules
// register the implementations; without them the factories have nothing to return and the window
// cannot draw.
VTK_MODULE_INIT(vtkRenderingOpenGL2);
VTK_MODULE_INIT(vtkInteractionStyle);

namespace {

using namespace session_test;

// Borrowed from main, which owns the window and sets this before the tests run. The tests share
// the one window, so a state left by one is what the next begins with; many tests therefore reopen
// a saved session or reset the fields at their end.
Plicora* g_window = nullptr;

// Answers every message box the window opens and keeps what it said.  A
// file dialog is never expected here: one that shows is cancelled and noted,
// so that a slip fails the test instead of waiting for an answer.
class message_catcher {
public:
    // Declared before the ticker, so it is built first and destroyed last: a tick can never append
    // to a vector that is gone.
    std::vector<std::string> said;

private:
    // A modal box blocks the code that opened it in an event loop of its own, and the timer still
    // fires inside that loop. That is how a box is answered while open_session or save_session is
    // waiting on it.
    window_test::rearming_ticker ticker{10, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // The text and the informative text are joined by " | ", the form the tests compare
            // with. It is recorded before the box is closed, while the box still exists.
            said.push_back(box->text().toStdString() + " | " + box->informativeText().toStdString());
            box->done(QMessageBox::Ok);
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            said.push_back("file dialog: " + dialog->windowTitle().toStdString());
            dialog->reject();
        }
    }};
};

// The whole session of the window, as the save writes it.
std::string session_of(Plicora& w, const scratch_dir& dir) {
    const std::string path = dir.file("now.pcs");
    // The name is the same for each call, so the old file goes first: a save that fails cannot
    // pass off the previous session as the present one.
    std::remove(path.c_str());
    // An EXPECT, since the fatal ASSERT forms cannot be used in a function that returns a value.
    EXPECT_TRUE(w.save_session(path));
    return contents_of(path);
}

std::string report_of(Plicora& w)
{
    // Report text may still be waiting to be painted; this brings the browser up to date before it
    // is read.
    w.paint_pending_report();
    return w.ui.textBrowser_report->toPlainText().toStdString();
}

std::string text_of(QLineEdit* e) { return e->text().toStdString(); }

// A shape of degree 2 with two scalar fields.
std::string two_field_shape() {
    // Nine rows, as degree 2 has (2 + 1) * (2 + 1) coefficients, each with the three coordinates
    // and then the two fields.
    return "n_shapes = 1\nL_max = 2\nn_components = 5\nx\ty\tz\tgeneA\tgeneB\n"
           "0\t0\t0\t1\t0.5\n"
           "60\t0\t0\t0\t0\n"
           "0\t-40\t0\t0.8\t0\n"
           "0\t0\t-30\t0\t-0.6\n"
           "0\t0\t0\t0.2\t0\n"
           "0\t0\t0\t0\t0.3\n"
           "4\t0\t0\t0\t0\n"
           "0\t0\t0\t0\t0\n"
           "0\t0\t0\t0\t0\n";
}

// The worked-on state: a shape with fields, both folds selected, other
// material, flags, tab and tab settings.
void work_on(Plicora& w, const scratch_dir& dir) {
    write_file(dir.file("shape.shp3"), two_field_shape());
    w.import_shp3(dir.file("shape.shp3"));
    // The boxes list "none", x, y and z before the fields, so 4 is geneA here and 5 in the next
    // line is geneB. One selection goes to each fold, in different boxes, so that a mix-up of
    // folds or places would show.
    w.ui.comboBox_sf1->setCurrentIndex(4);
    w.ui.comboBox_sf2_2->setCurrentIndex(5);
    w.ui.lineEdit_young->setText("250");
    // setText does not emit editingFinished, so the slot is called by hand to carry the value into
    // the shell. The same holds for the three fields after it.
    w.on_lineEdit_young_editingFinished();
    w.ui.lineEdit_D->setText("0.75");
    w.on_lineEdit_D_editingFinished();
    w.ui.lineEdit_mp_cutoff_2->setText("0.3");
    w.on_lineEdit_mp_cutoff_2_editingFinished();
    w.ui.lineEdit_opt_plot_frequency->setText("7");
    w.on_lineEdit_opt_plot_frequency_editingFinished();
    // Unlike a text set in code, a changed check mark emits its signal by itself, so no slot call
    // follows.
    w.ui.checkBox_vm->setChecked(false);
    w.ui.checkBox_HiRes->setChecked(false);
    // Toggled rather than set, so that the state differs from the one before whatever that was.
    w.ui.checkBox_C_o_model->setChecked(!w.ui.checkBox_C_o_model->isChecked());
    w.ui.tabWidget->setCurrentIndex(2);
    // These tab settings need no slot call: setting the text is enough for the save to write them.
    w.ui.lineEdit_SBPLX_max_fun->setText("1234");
    // More digits than the six a session keeps for it, so the round trip shows the rounding to
    // 0.000123457.
    w.ui.lineEdit_COBYLA_xtol->setText("0.000123456789");
    w.ui.lineEdit_ISRES_lb->setText("-7.5");
}

// The window is shared, but the scratch directory and the message catcher are new for each test,
// because the framework builds a fixture object per test. Messages and files of one test therefore
// cannot reach another.
class SessionFile : public ::testing::Test {
protected:
    Plicora& w = *g_window;
    scratch_dir dir;
    message_catcher messages;
    // A fatal failure here skips the test body. A run flag left set would get session commands
    // refused and make the results meaningless.
    void SetUp() override { ASSERT_FALSE(w.run_in_progress); }
};

TEST_F(SessionFile, StartUpStateRoundTrip) {
    const std::string first = session_of(w, dir);
    // The 13 characters are "version", "2000" and their two line breaks.
    ASSERT_EQ(first.compare(0, 13, "version\n2000\n"), 0);
    // Stored under a name of its own, as session_of removes and rewrites now.pcs at each call.
    write_file(dir.file("a.pcs"), first);
    w.open_session(dir.file("a.pcs"));
    EXPECT_TRUE(messages.said.empty());
    // Equal bytes show that reading the session and writing it again loses nothing.
    EXPECT_EQ(session_of(w, dir), first);
    const std::string report = report_of(w);
    EXPECT_NE(report.find("Importing session from disc. Please wait ...."), std::string::npos);
    EXPECT_NE(report.find("Found version: 2000...."), std::string::npos);
    EXPECT_NE(report.rfind("Done!!"), std::string::npos);
    EXPECT_EQ(text_of(w.ui.lineEdit_Lmax), "22");
    EXPECT_EQ(text_of(w.ui.lineEdit_gdim), "30");
    EXPECT_EQ(text_of(w.ui.lineEdit_gLmax), "16");
}

TEST_F(SessionFile, ProgressStepsAndTheirLabels) {
    write_file(dir.file("a.pcs"), session_of(w, dir));
    // A zero-time timer runs at every pass of the event pump, so it sees
    // each step, which pumps events once.
    std::vector<std::pair<int, std::string>> steps;
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&steps] {
        // The progress dialog belongs to open_session and is not handed out, so it is looked up
        // among the top-level widgets.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* p = qobject_cast<QProgressDialog*>(top);
            // A value below 0 means that the dialog exists but no step has been set yet.
            if (!p || p->value() < 0) continue;
            const std::pair<int, std::string> step{p->value(), p->labelText().toStdString()};
            // The timer can fire more than once during a step, so repeats of the latest entry are
            // dropped; a changed label at the same value would still count as new.
            if (steps.empty() || steps.back() != step) steps.push_back(step);
        }
    });
    watcher.start();
    w.open_session(dir.file("a.pcs"));
    watcher.stop();
    // The width must be at least the label's length, as the difference is unsigned and would wrap
    // to a huge count.
    const auto padded = [](std::string label, std::size_t width) {
        return label.append(width - label.size(), ' ');
    };
    const std::vector<std::pair<int, std::string>> expected = {
        {10, padded("Importing shell object and generating basis. Please wait .....", 81)},
        {50, padded("Reconfiguring application 1 of 2. Please wait .....", 81)},
        {80, padded("Importing shell object 2 of 2. Please wait .....", 81)},
        {90, padded("Updating visualization components. Please wait .....", 85)},
    };
    // Compares number, order, values and labels at once, including the trailing spaces.
    EXPECT_EQ(steps, expected);
}

TEST_F(SessionFile, WorkedOnStateRoundTripAndTheFormShowsIt) {
    // Kept both as the state to return to and as a session that differs from the worked-on one.
    const std::string start_up = session_of(w, dir);
    write_file(dir.file("start.pcs"), start_up);
    work_on(w, dir);
    const std::string worked = session_of(w, dir);
    write_file(dir.file("worked.pcs"), worked);

    // Going back to the first state means that the open of worked.pcs has to change everything the
    // checks below look at.
    w.open_session(dir.file("start.pcs"));
    EXPECT_EQ(session_of(w, dir), start_up);
    w.open_session(dir.file("worked.pcs"));
    EXPECT_TRUE(messages.said.empty());
    // The last name of a shape file's header keeps its line break until the
    // session is read back: one empty line less per surface, then no change.
    std::string expected = worked;
    // "geneB" and its line break take six characters, so the erased character at offset 6 is the
    // second of the three line breaks. The search then goes on one character later.
    for (std::size_t at = 0; (at = expected.find("geneB\n\n\n", at)) != std::string::npos; ++at)
        expected.erase(at + 6, 1);
    // One character for each of the three surfaces. Were the count different, the comparison below
    // would rest on a wrong expectation.
    ASSERT_EQ(worked.size() - expected.size(), 3u);
    const std::string again = session_of(w, dir);
    EXPECT_EQ(again, expected);
    write_file(dir.file("again.pcs"), again);
    w.open_session(dir.file("again.pcs"));
    // From here on the session is a fixed point: opening it and saving it again gives the same
    // bytes.
    EXPECT_EQ(session_of(w, dir), again);

    EXPECT_EQ(text_of(w.ui.lineEdit_young), "250");
    EXPECT_EQ(text_of(w.ui.lineEdit_D), "0.75");
    EXPECT_EQ(text_of(w.ui.lineEdit_mp_cutoff_2), "0.3");
    EXPECT_EQ(text_of(w.ui.lineEdit_opt_plot_frequency), "7");
    // The text in the form and the value the program works with are separate, so both are checked,
    // here and for the flags below.
    EXPECT_EQ(w.fitting_plot_step, 7);
    EXPECT_FALSE(w.ui.checkBox_vm->isChecked());
    EXPECT_FALSE(w.intersection_test_vm);
    EXPECT_FALSE(w.ui.checkBox_HiRes->isChecked());
    EXPECT_FALSE(w.show_hi_resolution);
    EXPECT_EQ(w.shell->use_undeformed_c0, w.ui.checkBox_C_o_model->isChecked() ? 1 : 0);
    EXPECT_EQ(w.ui.tabWidget->currentIndex(), 2);
    EXPECT_EQ(text_of(w.ui.lineEdit_SBPLX_max_fun), "1234");
    EXPECT_EQ(text_of(w.ui.lineEdit_COBYLA_xtol), "0.000123457");  // six significant digits
    EXPECT_EQ(text_of(w.ui.lineEdit_ISRES_lb), "-7.5");

    // Both folds' selections: boxes, indices and the fields at the vertices.
    ASSERT_EQ(w.ui.comboBox_sf1->count(), 6);
    EXPECT_EQ(w.ui.comboBox_sf1->itemText(5).toStdString(), "geneB");
    EXPECT_EQ(w.ui.comboBox_sf1->currentIndex(), 4);
    EXPECT_EQ(w.ui.comboBox_sf2_2->currentIndex(), 5);
    EXPECT_EQ(w.ui.comboBox_sf2->currentIndex(), 0);
    // A field index counts the fields alone, from 0: box entry 4 becomes 0 and entry 5 becomes 1,
    // while "none" becomes -1.
    EXPECT_EQ(w.shell->fold1_sf1_index, 0);
    EXPECT_EQ(w.shell->fold2_sf2_index, 1);
    EXPECT_EQ(w.shell->fold1_sf2_index, -1);
    const auto largest = [](const std::vector<double>& v) {
        double m = 0;
        for (double x : v) m = std::max(m, std::abs(x));
        return m;
    };
    // The selected field is held as one value per vertex of the display mesh.
    EXPECT_EQ(w.shell->fold1_sf1_at_vertices.size(), std::size_t(w.field_display_mesh->n_vertices));
    EXPECT_GT(largest(w.shell->fold1_sf1_at_vertices), 0.1);
    EXPECT_GT(largest(w.shell->fold2_sf2_at_vertices), 0.1);
    // With nothing selected the values must be exactly zero, whereas the two selected fields above
    // need to reach clearly beyond it.
    EXPECT_EQ(largest(w.shell->fold1_sf2_at_vertices), 0.0);

    // Returns the shared window to the state this test found.
    w.open_session(dir.file("start.pcs"));
}

TEST_F(SessionFile, ResolutionFollowsTheSurfacesRead) {
    // A session saved at another grid and expression degree.
    w.ui.lineEdit_gdim->setText("24");
    w.on_lineEdit_gdim_editingFinished();
    w.ui.lineEdit_gLmax->setText("10");
    w.on_lineEdit_gLmax_editingFinished();
    // Fatal, because a session saved at the old resolution would make the rest of the test pass
    // without proving anything.
    ASSERT_EQ(w.current_gdim, 24);
    ASSERT_EQ(w.current_glmax, 10);
    const std::string other = session_of(w, dir);
    write_file(dir.file("other.pcs"), other);
    // Back to 30 and 16 before opening, so that the 24 and 10 found afterwards can come from
    // nowhere but the file.
    w.ui.lineEdit_gdim->setText("30");
    w.on_lineEdit_gdim_editingFinished();
    w.ui.lineEdit_gLmax->setText("16");
    w.on_lineEdit_gLmax_editingFinished();

    w.open_session(dir.file("other.pcs"));
    EXPECT_EQ(w.current_gdim, 24);
    EXPECT_EQ(w.current_glmax, 10);
    EXPECT_EQ(w.current_lmax, 22);
    EXPECT_EQ(text_of(w.ui.lineEdit_gdim), "24");
    EXPECT_EQ(text_of(w.ui.lineEdit_gLmax), "10");
    // The mesh that shows the fields is rebuilt for the expression degree, not just the number in
    // the form.
    EXPECT_EQ(w.field_display_mesh->L_max, 10);
    // One mask entry per coefficient: degree 22 gives 23 * 23 = 529.
    EXPECT_EQ(w.symmetry_mask_x.size(), std::size_t(23 * 23));
    EXPECT_EQ(session_of(w, dir), other);

    w.ui.lineEdit_gdim->setText("30");
    w.on_lineEdit_gdim_editingFinished();
    w.ui.lineEdit_gLmax->setText("16");
    w.on_lineEdit_gLmax_editingFinished();
}

TEST_F(SessionFile, LegacyFileKeepsTheBoxesAndFoldTwo) {
    work_on(w, dir);
    // The same state as a version 1000 file: no model boxes, no fold 2 items.
    std::ostringstream legacy;
    // The classic locale writes a decimal point and no digit grouping, whatever the user's locale
    // is.
    legacy.imbue(std::locale::classic());
    // The shell's own version is lowered for the write and put back right after, since the shell
    // is the shared window's.
    w.shell->version = 1000;
    session_settings s;
    s.fitting_plot_step = 3;
    s.optimizer_tab = 0;
    // Each setting gets a number of its own, so a value landing in the wrong field is noticed: the
    // first must read 1 and index 15 must read 16 in the checks below.
    for (int k = 0; k < tab_setting_count; ++k) s.tab_values[k] = k + 1;
    write_session(legacy, 1000, *w.shell, s);
    w.shell->version = 2000;
    write_file(dir.file("legacy.pcs"), legacy.str());

    const bool model = w.ui.checkBox_C_o_model->isChecked();
    const bool symmetry = w.ui.checkBox_symmetry->isChecked();
    // Changed after the file was written, from 0.3 to 0.65 and from geneB to geneA. A value that
    // is kept can thus be told from the earlier one.
    w.ui.lineEdit_mp_cutoff_2->setText("0.65");
    w.on_lineEdit_mp_cutoff_2_editingFinished();
    w.ui.comboBox_sf2_2->setCurrentIndex(4);
    w.open_session(dir.file("legacy.pcs"));
    // The text after << is evaluated on failure alone, so front() is not reached while the vector
    // is empty.
    EXPECT_TRUE(messages.said.empty()) << messages.said.front();
    EXPECT_NE(report_of(w).find("Found version: 1000...."), std::string::npos);
    EXPECT_EQ(w.ui.checkBox_C_o_model->isChecked(), model);
    EXPECT_EQ(w.ui.checkBox_symmetry->isChecked(), symmetry);
    EXPECT_EQ(w.shell->get_fold2_threshold(), 0.65);  // kept, not read
    // Fold 2 keeps its geneA selection, box entry 4 and so field index 0, although the file says
    // nothing of it.
    EXPECT_EQ(w.shell->fold2_sf2_index, 0);
    EXPECT_EQ(w.ui.comboBox_sf2_2->currentIndex(), 4);
    EXPECT_EQ(w.fitting_plot_step, 3);
    EXPECT_EQ(w.ui.tabWidget->currentIndex(), 0);
    EXPECT_EQ(text_of(w.ui.lineEdit_SBPLX_Lmax_fit), "1");
    EXPECT_EQ(text_of(w.ui.lineEdit_ISRES_vtol), "16");
}

TEST_F(SessionFile, MalformedFilesSayWhyAndChangeNothing) {
    work_on(w, dir);
    // The replacements below search this text for values that work_on has set, such as 250 for
    // Young's modulus and 7 for the plot step.
    const std::string good = session_of(w, dir);
    const std::string title = w.windowTitle().toStdString();
    // Keeps the given share of the file from its start: 0.1 of it ends in the working surface,
    // 0.999 in the settings at the end.
    const auto cut_at = [&good](double share) {
        return good.substr(0, static_cast<std::size_t>(share * good.size()));
    };
    // Changes the first place where the text occurs. A text that is not found fails here and
    // returns the good session.
    const auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string t = good;
        const std::size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    // A surface block opens with grid 30 and degree 22, then mesh 2 with degree 22, then the 529
    // rows and 1 column of the first matrix. The long search texts reach through these lines to
    // change one of them in this block and not in a similar one further on.
    const std::string midplane = "midplane_surface>>>>>>>>>>>>>>>>>>>\n";
    const std::string undeformed = "undeformed_surface>>>>>>>>>>>>>>>>>>>\n";
    struct bad_file {
        const char* what;
        std::string text;
    };
    // Most entries alter one item of a good session, so that item alone can cause the refusal.
    // Field index 2 is just past the two columns 0 and 1. The values 1e308 and 1e103 are finite as
    // read and are refused for the moduli derived from them; the cube of 1e103, for one, is 1e309,
    // above the largest double of about 1.8e308.
    const bad_file files[] = {
        {"empty", ""},
        {"cut in the header", cut_at(0.001)},
        {"cut in the working surface", cut_at(0.1)},
        {"cut in the expression surface", cut_at(0.8)},
        {"cut in the settings", cut_at(0.999)},
        {"not a number", replaced(midplane + "30\n22\n\n2\n22\n\n529\n1\n", midplane + "30\n22\n\n2\n22\n\n529\n1\nabc\n")},
        {"negative size", replaced(midplane + "30\n22\n\n2\n22\n\n529\n", midplane + "30\n22\n\n2\n22\n\n-529\n")},
        {"huge size", replaced(midplane + "30\n22\n\n2\n22\n\n529\n", midplane + "30\n22\n\n2\n22\n\n2147483647\n")},
        {"bad mesh id", replaced(midplane + "30\n22\n\n2\n", midplane + "30\n22\n\n9\n")},
        {"grid mismatch", replaced(undeformed + "30\n", undeformed + "24\n")},
        {"too few names", replaced("geneA\ngeneB\n\n", "geneA\n\n")},
        {"field index beyond the columns", replaced("\n16\n0\n-1\n-1\n", "\n16\n2\n-1\n-1\n")},
        {"plot step 0", replaced("fitting_plot_step\n7\n", "fitting_plot_step\n0\n")},
        // Values the fields refuse, and values that are not finite.
        {"Poisson's ratio nan", replaced("geneB\n\n\n250\n5000\n0.45\n", "geneB\n\n\n250\n5000\nnan\n")},
        {"Poisson's ratio 2147483648", replaced("geneB\n\n\n250\n5000\n0.45\n", "geneB\n\n\n250\n5000\n2147483648\n")},
        {"Young's modulus -1", replaced("geneB\n\n\n250\n", "geneB\n\n\n-1\n")},
        {"Young's modulus nan", replaced("geneB\n\n\n250\n", "geneB\n\n\nnan\n")},
        {"Young's modulus whose moduli overflow", replaced("geneB\n\n\n250\n", "geneB\n\n\n1e308\n")},
        {"coefficient nan", replaced(midplane + "30\n22\n\n2\n22\n\n529\n1\n0\n", midplane + "30\n22\n\n2\n22\n\n529\n1\nnan\n")},
        {"coefficient inf", replaced(midplane + "30\n22\n\n2\n22\n\n529\n1\n0\n", midplane + "30\n22\n\n2\n22\n\n529\n1\ninf\n")},
        {"thickness nan", replaced("Thickness_field_>>>>>>>>>>>>>>>>>>>\n529\n1\n0.75\n", "Thickness_field_>>>>>>>>>>>>>>>>>>>\n529\n1\nnan\n")},
        {"thickness whose moduli overflow", replaced("Thickness_field_>>>>>>>>>>>>>>>>>>>\n529\n1\n0.75\n", "Thickness_field_>>>>>>>>>>>>>>>>>>>\n529\n1\n1e103\n")},
        {"fitting degree 0", [&good] {
             // The line after the optimizer tab, which follows the symmetry flag.
             std::string t = good;
             std::size_t at = t.find("use_mirror_symmetry\n");
             // Three line breaks on from the label: the first step reaches the symmetry flag, the
             // second the optimizer tab, the third the fitting degree to be replaced.
             for (int k = 0; k < 3; ++k) at = t.find('\n', at) + 1;
             return t.replace(at, t.find('\n', at) - at, "0");
         }()},
    };
    for (const bad_file& f : files) {
        SCOPED_TRACE(f.what);
        write_file(dir.file("bad.pcs"), f.text);
        messages.said.clear();
        w.open_session(dir.file("bad.pcs"));
        // Exactly one box: a second would mean that the open went on after its refusal.
        ASSERT_EQ(messages.said.size(), 1u);
        EXPECT_EQ(messages.said[0].compare(0, 19, "Failed to read file"), 0) << messages.said[0];
        EXPECT_NE(messages.said[0].find(" | Press OK to continue."), std::string::npos);
        // The window must save the same bytes as before, so nothing of a bad file may be taken
        // over, even when the error lies near its end.
        EXPECT_EQ(session_of(w, dir), good);
        EXPECT_EQ(w.windowTitle().toStdString(), title);
    }
}

// A field value that is not finite, named in the message with its place.
TEST_F(SessionFile, RefusalNamesTheItemAndTheValue) {
    work_on(w, dir);
    const std::string good = session_of(w, dir);
    std::string bad = good;
    // The count and the names that close a surface block. The text occurs once per surface, so the
    // search from the end finds the third one.
    const std::string names = "5\nx\ny\nz\ngeneA\ngeneB\n";
    const std::size_t last = bad.rfind(names);  // the expression-field surface's
    ASSERT_NE(last, std::string::npos);
    // The character at last - 1 ends the value's line, so the search backwards starts one before
    // it, finds the break in front of the value and steps past that.
    const std::size_t value = bad.rfind("\n", last - 2) + 1;  // its last field value
    // The length stops short of the value's own line break, which keeps the line structure intact.
    bad.replace(value, last - 1 - value, "inf");
    write_file(dir.file("bad.pcs"), bad);
    messages.said.clear();
    w.open_session(dir.file("bad.pcs"));
    ASSERT_EQ(messages.said.size(), 1u);
    // Expression degree 16 gives 17 * 17 = 289 rows and there are two fields. Counted from 0, the
    // last value written is therefore row 288, column 1.
    EXPECT_EQ(messages.said[0],
              "Failed to read file " + dir.file("bad.pcs") +
                  ": shell: expression_field_surface scalar-field coefficients row 288, column 1 "
                  "is inf, not a finite number | Press OK to continue.");
    EXPECT_NE(report_of(w).find("The session was not read: shell: expression_field_surface"),
              std::string::npos);
    // The refusal is reported in the box and in the report, yet the session stays as it was.
    EXPECT_EQ(session_of(w, dir), good);
}

// A cut file is named in the message with the block and item it ends in.
TEST_F(SessionFile, CutFileIsNamedWithWhereItEnds) {
    work_on(w, dir);
    const std::string good = session_of(w, dir);
    // Degree 22 (529 coefficients) on grid 30 and mesh 2 for the shapes.
    const std::string first_values =
        "midplane_surface>>>>>>>>>>>>>>>>>>>\n30\n22\n\n2\n22\n\n529\n1\n";
    const std::size_t xc = good.find(first_values);
    ASSERT_NE(xc, std::string::npos);
    // Starts at the first value and moves eleven lines on, to the beginning of value 12. The cut
    // leaves eleven complete values, so the twelfth is the one found missing.
    std::size_t twelfth = xc + first_values.size();
    for (int k = 0; k < 11; ++k) twelfth = good.find('\n', twelfth) + 1;
    // The second cut falls just before the last name of the last surface, leaving four of its five
    // names. The third drops the last line: its search starts at size - 2 to pass over the line
    // break that ends the file.
    const struct {
        std::string text;
        std::string says;
    } cuts[] = {
        {good.substr(0, twelfth), "shell: midplane_surface: the file ends in xc value 12 of 529"},
        {good.substr(0, good.rfind("geneB")),
         "shell: expression_field_surface: the file ends in component name 5 of 5"},
        {good.substr(0, good.rfind('\n', good.size() - 2) + 1),
         "window settings: the file ends in lineEdit_ISRES_vtol"},
    };
    const std::string path = dir.file("cut.pcs");
    for (const auto& c : cuts) {
        SCOPED_TRACE(c.says);
        write_file(path, c.text);
        messages.said.clear();
        w.open_session(path);
        ASSERT_EQ(messages.said.size(), 1u);
        // The whole message is compared, so the path, the block, the item and the count must all
        // be right.
        EXPECT_EQ(messages.said[0],
                  "Failed to read file " + path + ": " + c.says + " | Press OK to continue.");
        EXPECT_EQ(session_of(w, dir), good);
    }
}

// Three surfaces of degree 65 on the finest mesh: each within the surface
// cap, six gigabytes together.  Refused at once, the window unchanged.
TEST_F(SessionFile, SessionBeyondTheBudgetIsRefusedAtOnce) {
    const std::string good = session_of(w, dir);
    const std::string start_up = good;
    std::string bad;
    {
        // The start-up session with each surface block at degree 65, grid 2, mesh 6.
        const int n = 66 * 66;
        // Degree 65 has 66 * 66 = 4356 coefficients per coordinate. One block is built here and
        // used for all three surfaces.
        std::ostringstream surface;
        surface << "2\n65\n\n6\n65\n\n";
        for (int c = 0; c < 3; ++c) {
            surface << n << "\n1\n";
            // One nonzero coefficient per coordinate, at index 1 for the first, 2 for the second
            // and 3 for the third. The rest are single zeros, which keeps the file small.
            for (int k = 0; k < n; ++k) surface << (k == c + 1 ? 1 : 0) << "\n";
        }
        // An empty field matrix of 0 rows and 0 columns, then three names for the coordinates
        // alone.
        surface << "0\n0\n3\nx\ny\nz\n";
        const char* labels[3] = {"midplane_surface>>>>>>>>>>>>>>>>>>>\n",
                                 "undeformed_surface>>>>>>>>>>>>>>>>>>>\n",
                                 "expression_field_surface>>>>>>>>>>>>>>>>>>>\n"};
        // Everything in front of the first surface is taken over as it stands.
        bad = good.substr(0, good.find(labels[0]));
        for (int k = 0; k < 3; ++k) bad += labels[k] + surface.str() + "\n";
        // The parameters follow unchanged, with the expression degree and a
        // thickness field of the new size.
        std::string tail = good.substr(good.find("\n\n", good.find("z\n", good.find(labels[2]))) + 2);
        // Reading by token skips blank lines, so the values can be counted without regard to the
        // layout.
        std::istringstream values(tail);
        std::string token, rest;
        // Copies the 19 parameters in front of the expression degree. This count and the two below
        // follow the order in which a session is written and must change with it.
        for (int k = 0; k < 19; ++k) {
            values >> token;
            rest += token + "\n";
        }
        rest += "65\n-1\n-1\n-1\n";  // no fields to select
        // Passes over the old expression degree and the three selections of fold 1, which have
        // just been replaced.
        for (int k = 0; k < 4; ++k) values >> token;
        for (int k = 0; k < 12; ++k) {
            values >> token;
            rest += token + "\n";
        }
        // Fold 2 gets no selections either, since an index into fields that do not exist would be
        // refused for that reason and not for the size.
        rest += "-1\n-1\n-1\n";
        rest += "Thickness_field_>>>>>>>>>>>>>>>>>>>\n" + std::to_string(n) + "\n1\n0.5\n";
        // The first of the n thickness values is written above, so this loop starts at 1.
        for (int k = 1; k < n; ++k) rest += "0\n";
        // The window's settings begin at this label and are taken over unchanged.
        bad += rest + good.substr(good.find("intersection_test_vm"));
    }
    // The file itself is small, so the refusal has to come from the tables that its degree and
    // mesh call for.
    EXPECT_LT(bad.size(), std::size_t(100000));
    write_file(dir.file("big.pcs"), bad);
    messages.said.clear();
    w.open_session(dir.file("big.pcs"));
    ASSERT_EQ(messages.said.size(), 1u);
    // Pins the leading digit of the size needed, not the full number.
    EXPECT_NE(messages.said[0].find("the session's tables would need 6"), std::string::npos)
        << messages.said[0];
    EXPECT_NE(messages.said[0].find("(at most 5120 MB)"), std::string::npos) << messages.said[0];
    EXPECT_EQ(session_of(w, dir), start_up);
}

// A session as a program that empties the working surface's scalar fields
// after "Save shp3" writes it: no field columns there, but 3 + f names.
TEST_F(SessionFile, SessionSavedAfterAShapeSaveOpens) {
    const std::string start_up = session_of(w, dir);
    write_file(dir.file("start.pcs"), start_up);
    w.open_session(std::string(KORVEL_TEST_DATA_DIR) + "/session_after_shape_save.pcs");
    ASSERT_TRUE(messages.said.empty()) << messages.said.front();
    const shell_object& s = *w.shell;
    EXPECT_EQ(s.midplane_surface->field_coefficients.size(), 0);
    // Three coordinates and two fields are named although the matrix checked above holds no
    // values; the number of names cannot be used as the number of columns here.
    EXPECT_EQ(s.midplane_surface->component_names.size(), 5u);
    EXPECT_EQ(s.expression_field_surface->field_coefficients.cols(), 2);
    // The window takes grid 8 and expression degree 2 from the file, in place of the values it
    // had.
    EXPECT_EQ(w.current_gdim, 8);
    EXPECT_EQ(w.current_glmax, 2);
    EXPECT_EQ(text_of(w.ui.lineEdit_gdim), "8");
    EXPECT_EQ(text_of(w.ui.lineEdit_gLmax), "2");
    // The boxes list the names; the file's selection shows.
    QComboBox* const boxes[6] = {w.ui.comboBox_sf1,   w.ui.comboBox_sf2,   w.ui.comboBox_sf3,
                                 w.ui.comboBox_sf1_2, w.ui.comboBox_sf2_2, w.ui.comboBox_sf3_2};
    // Both folds' boxes are filled from the names, so the fields can be chosen although the
    // working surface has no columns for them.
    for (QComboBox* box : boxes) {
        ASSERT_EQ(box->count(), 6);
        EXPECT_EQ(box->itemText(4).toStdString(), "geneA");
        EXPECT_EQ(box->itemText(5).toStdString(), "geneB");
    }
    EXPECT_EQ(w.ui.comboBox_sf1->currentIndex(), 4);
    EXPECT_EQ(s.fold1_sf1_index, 0);
    double largest = 0;
    for (double v : s.fold1_sf1_at_vertices) largest = std::max(largest, std::abs(v));
    // The selected field reaches the vertices with real values, although the working surface
    // itself holds none.
    EXPECT_GT(largest, 0.1);
    // The change of entry runs the selection code, so choosing a field must work after such an
    // open, not just showing one.
    w.ui.comboBox_sf2_2->setCurrentIndex(5);
    EXPECT_EQ(s.fold2_sf2_index, 1);

    // The session save after it reads back as it was written.
    const std::string saved = session_of(w, dir);
    write_file(dir.file("saved.pcs"), saved);
    w.open_session(dir.file("saved.pcs"));
    EXPECT_TRUE(messages.said.empty());
    EXPECT_EQ(session_of(w, dir), saved);

    // So does the shape save, and a session saved after that.
    ASSERT_TRUE(w.save_shape(dir.file("saved.shp3")));
    w.import_shp3(dir.file("saved.shp3"));
    EXPECT_TRUE(messages.said.empty());
    // The expression surface still has both fields after going through a shape file.
    EXPECT_EQ(w.shell->expression_field_surface->field_coefficients.cols(), 2);
    // After a shape import the last name ends in the line break of the header.
    EXPECT_EQ(w.ui.comboBox_sf1->itemText(5).toStdString(), "geneB\n");
    const std::string after_shape = session_of(w, dir);
    write_file(dir.file("after_shape.pcs"), after_shape);
    w.open_session(dir.file("after_shape.pcs"));
    EXPECT_TRUE(messages.said.empty());

    w.open_session(dir.file("start.pcs"));
}

TEST_F(SessionFile, PathsThatCannotBeUsed) {
    const std::string before = session_of(w, dir);
    w.open_session(dir.file("missing.pcs"));
    // A directory in place of a file gives the message of a failed read, not that of a failed
    // open.
    w.open_session(dir.path);
    EXPECT_FALSE(w.save_session(dir.file("no/such/directory.pcs")));
    // The three boxes are in the order of the calls: the missing file, the directory, then the
    // save into a directory that does not exist.
    ASSERT_EQ(messages.said.size(), 3u);
    EXPECT_EQ(messages.said[0], "Failed to open file for reading. | Press OK to continue.");
    EXPECT_EQ(messages.said[1].compare(0, 19, "Failed to read file"), 0) << messages.said[1];
    // The file's name and the system's reason.
    EXPECT_EQ(messages.said[2].rfind("Failed to open file for writing. The session was not saved to " +
                                         dir.file("no/such/directory.pcs") + ": ",
                                     0),
              0u)
        << messages.said[2];
    EXPECT_NE(messages.said[2].find("(No such file or directory). | Press OK to continue."),
              std::string::npos)
        << messages.said[2];
    EXPECT_EQ(session_of(w, dir), before);

    // A save that fails once the file is open leaves the old one byte for byte.
    const std::string target = dir.file("old.pcs");
    write_file(target, "the old session\n");
    messages.said.clear();
    // Declared outside the block so that the result can be checked once the size limit is gone.
    bool saved_ok = true;
    {
        // Holds for this block alone. A session is far longer than 4096 bytes, so the save can
        // begin writing but cannot finish.
        file_size_limit limit(4096);
        ASSERT_TRUE(limit.active);
        saved_ok = w.save_session(target);
    }
    EXPECT_FALSE(saved_ok);
    ASSERT_EQ(messages.said.size(), 1u);
    EXPECT_EQ(messages.said[0].rfind("Failed to write file. The session was not saved to " + target, 0),
              0u)
        << messages.said[0];
    EXPECT_NE(messages.said[0].find("(File too large)."), std::string::npos) << messages.said[0];
    EXPECT_EQ(contents_of(target), "the old session\n");
}

std::vector<std::string> entries_of(const scratch_dir& dir) {
    std::vector<std::string> names;
    // A directory that cannot be opened gives an empty list, which fails the comparisons below.
    if (DIR* d = opendir(dir.path.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    // readdir gives no particular order, so the names are sorted to be comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// Each failing step of a save is said, and leaves the old file and nothing
// else; a shell holding a value the reader would refuse is not written.
TEST_F(SessionFile, SaveFaultsLeaveTheOldFileAndNothingElse) {
    // This test must not call session_of: its now.pcs would appear in the directory listings
    // compared below.
    const std::string target = dir.file("old.pcs");
    write_file(target, "the old session\n");
    // Coefficients of many digits make a session of several writes.
    sh_surface* shapes[2] = {w.shell->midplane_surface.get(), w.shell->undeformed_surface.get()};
    std::vector<Eigen::MatrixXd> kept_shapes;
    for (sh_surface* s : shapes)
        for (Eigen::MatrixXd* m : {&s->xc, &s->yc, &s->zc}) {
            // Copied before the overwrite, in the order surface by surface and then x, y, z. The
            // loop at the end of the test relies on that order.
            kept_shapes.push_back(*m);
            m->setRandom();
        }
    for (const hostile_files::fault_point& p : hostile_files::replace_fault_points) {
        SCOPED_TRACE(p.label);
        messages.said.clear();
        // Makes one chosen step of the save fail, at the occurrence given by n.
        inject_io_fault(p.step, p.n);
        EXPECT_FALSE(w.save_session(target));
        // Cleared before the checks, so that neither reading the target nor a later save runs into
        // the same failure.
        clear_io_faults();
        ASSERT_EQ(messages.said.size(), 1u);
        EXPECT_EQ(messages.said[0].rfind("Failed to write file. The session was not saved to " +
                                             target + ": ",
                                         0),
                  0u)
            << messages.said[0];
        // The reason in the box must match the step: no space left for a write, an input/output
        // error for the others.
        EXPECT_NE(messages.said[0].find(std::string("(") + std::strerror(p.step == io_step::write
                                                                             ? ENOSPC
                                                                             : EIO) +
                                        ")."),
                  std::string::npos)
            << messages.said[0];
        EXPECT_EQ(contents_of(target), "the old session\n");
        // Besides the content of the old file, the listing must show no partly written file beside
        // it.
        EXPECT_EQ(entries_of(dir), std::vector<std::string>{"old.pcs"});
    }

    messages.said.clear();
    // A reference into the live matrix, so that one coefficient can be spoiled and put back in
    // place.
    double& value = w.shell->midplane_surface->xc(2);
    const double kept = value;
    value = std::nan("");
    EXPECT_FALSE(w.save_session(target));
    // Put back before the first fatal check, which could otherwise leave the shared shell with the
    // nan.
    value = kept;
    ASSERT_EQ(messages.said.size(), 1u);
    // The row is counted from 1 here: index 2 is named as row 3.
    EXPECT_EQ(messages.said[0],
              "Failed to write file: midplane_surface: xc holds nan in row 3. | Press OK to continue.");
    EXPECT_EQ(contents_of(target), "the old session\n");
    EXPECT_EQ(entries_of(dir), std::vector<std::string>{"old.pcs"});
    // With the value restored the same save succeeds, so the earlier failures have left nothing
    // behind that blocks it.
    EXPECT_TRUE(w.save_session(target));
    EXPECT_GT(contents_of(target).size(), 2u * 16384u);  // three writes
    // Runs through the copies in the order in which they were taken.
    std::size_t k = 0;
    for (sh_surface* s : shapes)
        for (Eigen::MatrixXd* m : {&s->xc, &s->yc, &s->zc}) *m = kept_shapes[k++];
}

// A value the field takes but whose six-digit form the field would refuse
// is saved with the digits it needs: the session opens in a fresh window
// with the value as typed, and saves there to the same bytes.
TEST_F(SessionFile, ValueAtTheFieldsBoundOpensInAFreshWindow) {
    write_file(dir.file("start.pcs"), session_of(w, dir));
    // A second window with a shell of its own, so a value found there can have come through the
    // file alone.
    Plicora fresh;
    fresh.show();
    // Each bound of Poisson's ratio from inside, by 1e-7 relative and by the
    // nearest double.
    const struct {
        // In six digits 0.4999999 becomes 0.5 and -0.9999999 becomes -1, the bounds themselves,
        // which the field refuses. nextafter gives the double next to each bound, the hardest case
        // to write exactly.
        QLineEdit* field;
        double value;
        double (shell_object::*get)() const;
    } entries[] = {
        {w.ui.lineEdit_poisson, 0.4999999, &shell_object::get_poisson_ratio},
        {w.ui.lineEdit_poisson, std::nextafter(0.5, 0.0), &shell_object::get_poisson_ratio},
        {w.ui.lineEdit_poisson, -0.9999999, &shell_object::get_poisson_ratio},
        {w.ui.lineEdit_poisson, std::nextafter(-1.0, 0.0), &shell_object::get_poisson_ratio},
    };
    for (const auto& e : entries) {
        // Seventeen significant digits are enough to bring any double back unchanged.
        const QString typed = QString::number(e.value, 'g', 17);
        SCOPED_TRACE(typed.toStdString());
        e.field->setText(typed);
        // Emitted by hand, since setText does not do it; the connected slot then takes the value
        // over as if it had been typed.
        emit e.field->editingFinished();
        // Compared exactly and fatally: were the typed value already altered here, the rest would
        // test something else.
        ASSERT_EQ((w.shell->*e.get)(), e.value);
        const std::string path = dir.file("edge.pcs");
        ASSERT_TRUE(w.save_session(path));
        const std::string saved = contents_of(path);

        fresh.open_session(path);
        EXPECT_TRUE(messages.said.empty());
        EXPECT_NE(report_of(fresh).rfind("Done!!"), std::string::npos);
        EXPECT_EQ((fresh.shell->*e.get)(), e.value);
        EXPECT_TRUE(session_of(fresh, dir) == saved);  // whole sessions are too long to print
    }
    // The typed text itself, where it is the shortest exact form.
    w.ui.lineEdit_poisson->setText("0.4999999");
    emit w.ui.lineEdit_poisson->editingFinished();
    ASSERT_TRUE(w.save_session(dir.file("edge.pcs")));
    // The line breaks on both sides demand the whole line, so a longer form with more digits would
    // not match.
    EXPECT_NE(contents_of(dir.file("edge.pcs")).find("\n0.4999999\n"), std::string::npos);
    w.open_session(dir.file("start.pcs"));
    EXPECT_TRUE(messages.said.empty());
}

TEST_F(SessionFile, RefusedDuringARun) {
    const std::string before = session_of(w, dir);
    write_file(dir.file("a.pcs"), before);
    const std::string report = report_of(w);
    // Setting the flag stands in for a real run, as the refusal depends on it.
    w.run_in_progress = true;
    w.on_actionOpen_session_triggered();  // refused before any dialog
    w.on_actionSave_session_triggered();
    // Cleared before the checks, because the window goes on to serve the other tests.
    w.run_in_progress = false;
    EXPECT_TRUE(messages.said.empty());
    // The refusals show as added report text, while no box opens.
    EXPECT_GT(report_of(w).size(), report.size());
    EXPECT_EQ(session_of(w, dir), before);
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the application object: Qt applies the default surface format to contexts
    // created later, and VTK's widget needs its own format there.
    QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Created after the application, which any widget requires, and so destroyed before it on the
    // way out.
    auto window = std::make_unique<Plicora>();
    window->show();
    g_window = window.get();
    // The result is kept so that the shared pointer can be cleared before the window it points to
    // goes away.
    const int result = RUN_ALL_TESTS();
    g_window = nullptr;
    return result;
}
