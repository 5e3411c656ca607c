// Shared pieces of the main-window test programs: the program's own set-up
// before the window exists, a start-up recorder, framebuffer grabs, the
// start-up checks every edition must pass, and one shown Lite window for a
// suite's tests with a watcher that answers its dialogs.
#ifndef KORVEL_TESTS_WINDOW_TEST_SUPPORT_H
#define KORVEL_TESTS_WINDOW_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QProgressDialog>
#include <QSurfaceFormat>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

#include <QVTKOpenGLNativeWidget.h>
#include <vtkAxesActor.h>
#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/application_setup.h"
#include "app/edition.h"
#include "app/form_font.h"
#include "app/plicora.h"
#include "shell/shell_object.h"

// Readable failure output.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace window_test {

// The set-up of the program's main, then the tests.
inline int run_all(int argc, char** argv)
{
    QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
    QApplication application(argc, argv);
    prepare_application();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// Every (value, label) state the start-up's progress dialog is seen in.
struct progress_recorder {
    std::vector<std::pair<int, QString>> states;
    QTimer timer;

    progress_recorder()
    {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* p = qobject_cast<QProgressDialog*>(w);
                if (!p) continue;
                const std::pair<int, QString> s(p->value(), p->labelText());
                if (states.empty() || states.back() != s) states.push_back(s);
            }
        });
        timer.start();
    }
};

// A window of the given edition, with the progress states of its start-up.
inline std::unique_ptr<Plicora> start_window(const edition_constants& edition,
                                             std::vector<std::pair<int, QString>>* states = nullptr)
{
    window_edition = &edition;
    progress_recorder recorder;
    std::unique_ptr<Plicora> window(new Plicora());
    recorder.timer.stop();
    if (states) *states = recorder.states;
    return window;
}

// The upper view's framebuffer, saved beside the test program as name.png.
inline QImage grab_view(Plicora& window, const char* name)
{
    window.ui.vtkWidget1->renderWindow()->Render();
    QImage shot = window.ui.vtkWidget1->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    shot.save(QCoreApplication::applicationDirPath() + "/" + name + ".png");
    return shot;
}

// Distinct colours of an image and the share of its most common one.
inline void colour_counts(const QImage& shot, std::size_t& distinct, double& most_share)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) ++counts[shot.pixel(x, y)];
    int most = 0;
    for (const auto& c : counts) most = std::max(most, c.second);
    distinct = counts.size();
    most_share = shot.isNull() ? 1.0 : double(most) / (shot.width() * shot.height());
}

inline QString padded(const char* text, int width)
{
    return QString(text) + QString(width - int(std::strlen(text)), ' ');
}

// What every edition shows once its constructor has returned.
inline void expect_started(Plicora& w, const edition_constants& edition,
                           const std::vector<std::pair<int, QString>>& states)
{
    // The progress labels in order, each first seen with its own value.
    const std::vector<std::pair<int, QString>> expected = {
        {10, padded("Initializing the shell object: 1 of 3 (please wait)....", 76)},
        {20, padded("Initializing the shell object: 2 of 3 (please wait)....", 76)},
        {30, padded("Initializing the shell object: 3 of 3 (please wait)....", 76)},
        {40, "Initializing the surface visualization components: 1 of 2 (please wait) ...."},
        {80, "Initializing the surface visualization components: 2 of 2 (please wait) ...."},
        {90, padded("Initializing the optimization components....", 77)},
        {95, padded("Configuring visualization environment....", 77)},
        {99, padded("Inializing fast processing capability....", 77)},
        {100, padded("Launching application!", 77)},
    };
    std::vector<std::pair<int, QString>> labelled;
    for (const auto& s : states)
        if (s.second != "Starting KORVEL components..." &&
            (labelled.empty() || labelled.back().second != s.second))
            labelled.push_back(s);
    // At its maximum the dialog resets itself at once (value -1).
    if (!labelled.empty() && labelled.back().first == -1) labelled.back().first = 100;
    EXPECT_EQ(labelled, expected);

    // The banner is the only entry of the report pane.
    w.paint_pending_report();
    QTextDocument* report = w.ui.textBrowser_report->document();
    EXPECT_EQ(report->blockCount(), 1);
    const QStringList lines = report->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].endsWith(QString(" ") + edition.banner_suffix)) << lines[0].toStdString();
    EXPECT_GT(lines[0].size(), int(std::strlen(edition.banner_suffix)) + 10);
    EXPECT_EQ(lines[3], QString(61, '-'));
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "");

    EXPECT_EQ(w.windowTitle(), "KORVEL v1.0");
    EXPECT_EQ(w.ui.lineEdit_Lmax->text(), QString::number(edition.lmax));
    EXPECT_EQ(w.ui.lineEdit_gLmax->text(), QString::number(edition.glmax));
    EXPECT_EQ(w.ui.lineEdit_gdim->text(), QString::number(edition.gdim));
    EXPECT_EQ(w.current_lmax, edition.lmax);
    EXPECT_EQ(w.current_glmax, edition.glmax);
    EXPECT_EQ(w.current_gdim, edition.gdim);
    EXPECT_EQ(w.gdim_fit, edition.gdim_fit);
    EXPECT_EQ(w.display_mesh->mesh_id, edition.display_mesh_id);
    EXPECT_EQ(w.field_display_mesh->mesh_id, edition.display_mesh_id);
    EXPECT_EQ(w.shell->midplane_surface->mesh->mesh_id, 2);
    EXPECT_EQ(w.run_mesh_index, 1);
    EXPECT_EQ(w.view_mode, 1);

    // A working sphere of radius 100, two unit spheres (closed forms).
    const double pi = std::acos(-1.0);
    const sh_surface& working = *w.shell->midplane_surface;
    EXPECT_NEAR(working.area, 4 * pi * 1e4, 1e-6 * 4 * pi * 1e4);
    EXPECT_NEAR(working.volume, 4 * pi / 3 * 1e6, 1e-6 * 4 * pi / 3 * 1e6);
    EXPECT_NEAR(working.xc(0), 0.0, 1e-12);
    for (const sh_surface* s : {w.shell->undeformed_surface.get(),
                                w.shell->expression_field_surface.get()}) {
        EXPECT_NEAR(s->area, 4 * pi, 1e-6);
        EXPECT_NEAR(s->volume, 4 * pi / 3, 1e-6);
    }

    const std::size_t coefficients = (edition.lmax + 1) * (edition.lmax + 1);
    for (const std::vector<bool>* m : {&w.symmetry_mask_x, &w.symmetry_mask_y, &w.symmetry_mask_z}) {
        EXPECT_EQ(m->size(), coefficients);
        EXPECT_EQ(std::count(m->begin(), m->end(), true), long(coefficients));
    }

    // One shared triangle list: a cell per face, ids in range.
    EXPECT_EQ(w.display_triangles->GetNumberOfCells(), w.display_mesh->n_faces);
    vtkIdType lowest = 1 << 30, highest = -1;
    vtkNew<vtkIdList> ids;
    for (vtkIdType c = 0; c < w.display_triangles->GetNumberOfCells(); ++c) {
        w.display_triangles->GetCellAtId(c, ids);
        ASSERT_EQ(ids->GetNumberOfIds(), 3);
        for (int k = 0; k < 3; ++k) {
            lowest = std::min(lowest, ids->GetId(k));
            highest = std::max(highest, ids->GetId(k));
        }
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, w.display_mesh->n_vertices - 1);
    EXPECT_EQ(w.surface_polydata->GetPolys(), w.display_triangles);
    EXPECT_EQ(w.constraint_polydata->GetPolys(), w.display_triangles);

    const double* length = w.axes_actor->GetTotalLength();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(length[k], 300 / std::sqrt(3.0), 1e-9);
}

// Starts a window of the edition and checks it, with the display mesh's
// face count and the coefficient count of the working degree.
inline void expect_edition_starts(const edition_constants& edition, int faces,
                                  std::size_t coefficients)
{
    std::vector<std::pair<int, QString>> states;
    std::unique_ptr<Plicora> window = start_window(edition, &states);
    expect_started(*window, edition, states);
    EXPECT_EQ(window->display_triangles->GetNumberOfCells(), faces);
    EXPECT_EQ(window->symmetry_mask_x.size(), coefficients);
}

// ---- one shown window for a suite's tests ----------------------------------------------

inline Plicora* g_window = nullptr;
inline QStringList g_message_boxes;   // texts of the message boxes closed by the watcher
inline QString g_file_dialog_answer;  // the file a shown dialog chooses; empty: cancel
inline QStringList g_file_dialogs;    // captions of the file dialogs answered

// Calls tick every interval_ms until destroyed.  Each tick is a fresh
// single-shot timer, armed before tick runs: Qt never fires a timer again
// while its own callback is on the stack, so a repeating timer whose
// callback opens a dialog (QFileDialog::accept raising a message box, say)
// would leave that nested dialog unanswered for ever.
class rearming_ticker {
public:
    rearming_ticker(int interval_ms, std::function<void()> tick)
        : interval_ms_(interval_ms), tick_(std::move(tick))
    {
        arm();
    }
    rearming_ticker(const rearming_ticker&) = delete;
    rearming_ticker& operator=(const rearming_ticker&) = delete;

private:
    void arm()
    {
        // The context object cancels a waiting tick when the ticker goes.
        QTimer::singleShot(interval_ms_, &context_, [this] {
            arm();
            tick_();
        });
    }
    int interval_ms_;
    std::function<void()> tick_;
    QObject context_;
};

// One pass of the dialog watcher: accepts every shown message box, keeping
// its text, and answers file dialogs with g_file_dialog_answer.  A dialog
// may open another inside accept(); the next tick answers that one, and a
// widget closed meanwhile is skipped; a dialog whose accept() is still on
// the stack is left alone until it returns.  A file dialog that is still open
// after many answers (a file it will not take) is cancelled, so no test can
// wait on it for ever.
inline void answer_dialogs_once()
{
    static QPointer<QFileDialog> answering;
    static int answers = 0;
    QList<QPointer<QWidget>> tops;
    for (QWidget* w : QApplication::topLevelWidgets()) tops << QPointer<QWidget>(w);
    for (const QPointer<QWidget>& w : tops) {
        if (!w || !w->isVisible()) continue;
        if (auto* box = qobject_cast<QMessageBox*>(w.data())) {
            g_message_boxes << box->text();
            box->accept();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(w.data())) {
            if (dialog != answering) {
                answering = dialog;
                answers = 0;
                g_file_dialogs << dialog->windowTitle();
            }
            // Not while this dialog's own accept() waits on a nested one.
            static QSet<QFileDialog*> answering_now;
            if (answering_now.contains(dialog)) continue;
            if (g_file_dialog_answer.isEmpty() || ++answers > 50) {
                dialog->reject();
            } else {
                answering_now.insert(dialog);
                // selectFile leaves a name field that has the focus as it
                // is, and the dialog would take its starting pattern.
                if (QWidget* focused = dialog->focusWidget()) focused->clearFocus();
                dialog->selectFile(g_file_dialog_answer);
                static_cast<QDialog*>(dialog)->accept();
                answering_now.remove(dialog);
            }
        }
    }
}

// Answers the dialogs of every test of the program from now on (one
// watcher, however many suites ask; it lives as long as the program).
inline void watch_dialogs()
{
    static rearming_ticker* watcher = new rearming_ticker(20, answer_dialogs_once);
    (void)watcher;
}

// One Lite window for every test of the suite, as the program builds it, its
// dialogs answered by the watcher.
class shown_lite_window : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        watch_dialogs();
        testing::internal::CaptureStdout();
        window_holder = start_window(lite_edition);
        testing::internal::GetCapturedStdout();
        window_holder->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_holder.get()));
        g_window = window_holder.get();
    }
    static void TearDownTestSuite()
    {
        g_window = nullptr;
        window_holder.reset();
    }
    inline static std::unique_ptr<Plicora> window_holder;

    Plicora& w = *g_window;
    shell_object& shell = *g_window->shell;
};

// The report pane's text, the waiting reports put in first, the line
// separators inside one entry as line ends.
inline std::string report_lines(Plicora& window)
{
    window.paint_pending_report();
    return window.ui.textBrowser_report->toPlainText()
        .replace(QChar::LineSeparator, QLatin1Char('\n'))
        .toStdString();
}

inline int occurrences(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

}  // namespace window_test

#endif
