// The main window of the Lite edition: start-up, the report pane and message
// box, the degree changes, the four views, the run displays and the energy
// plot, and the font that keeps every caption readable.
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QTest>

#include <vtkActor.h>
#include <vtkAxis.h>
#include <vtkChartXY.h>
#include <vtkContextScene.h>
#include <vtkContextView.h>
#include <vtkDataArray.h>
#include <vtkFloatArray.h>
#include <vtkPlot.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkPropCollection.h>
#include <vtkRenderer.h>
#include <vtkScalarBarActor.h>
#include <vtkTable.h>

#include <clocale>
#include <cstdio>

#include "app/display_values.h"
#include "window_test_support.h"

namespace {

// One Lite window for the whole program: its start-up is the slow part.
class LiteWindow : public ::testing::Test {
protected:
    // Runs once, before the first test. release() hands the window over to the static pointer, so
    // every test works on the same object. Whatever a test changes in it carries over to the next
    // one, unless SetUp or the test itself puts it back.
    static void SetUpTestSuite()
    {
        window = window_test::start_window(lite_edition, &states).release();
        window->show();
        // ADD_FAILURE records the failure without leaving the function, so the picture below is
        // still taken.
        if (!QTest::qWaitForWindowExposed(window)) ADD_FAILURE() << "window not exposed";
        // What a user sees first.
        QTest::qWait(100);
        window->grab().save(QCoreApplication::applicationDirPath() + "/window_at_start.png");
    }

    // Back to the start-up view with nothing selected.
    void SetUp() override
    {
        Plicora& w = *window;
        w.view_mode = 1;
        w.show_axes = w.show_cube_axes = w.show_constraint_surface = false;
        // clear() changes the current index, which would run the slots connected to the box. Each
        // box is blocked only for its own turn of the loop.
        for (QComboBox* b : boxes()) {
            QSignalBlocker block(b);
            b->clear();
        }
        // One value per vertex of the field mesh, all zero. A test that selects a box without
        // filling its vector therefore draws a field of zeros.
        for (std::vector<double>* v : w.fold_vertex_vectors())
            v->assign(w.field_display_mesh->n_vertices, 0.0);
    }

    // Fold 1 comes first, then Fold 2, each in the order red, green, blue. Box b thus belongs to
    // colour channel b % 3: boxes 0 and 3 are both red, and box 5 is blue. The tests use the same
    // b as index into fold_vertex_vectors().
    std::vector<QComboBox*> boxes()
    {
        Plicora& w = *window;
        return {w.ui.comboBox_sf1,   w.ui.comboBox_sf2,   w.ui.comboBox_sf3,
                w.ui.comboBox_sf1_2, w.ui.comboBox_sf2_2, w.ui.comboBox_sf3_2};
    }

    // Box b showing the first scalar field (index 4), without its slot.
    void select_field(int b)
    {
        // Entries 0 to 3 are "none" and the three coordinates, which is why the first field has
        // index 4. As the slot does not run, the caller has to write the vertex values itself.
        QComboBox* box = boxes()[b];
        QSignalBlocker block(box);
        if (box->count() == 0) box->addItems({"none", "x", "y", "z", "field"});
        box->setCurrentIndex(4);
    }

    // Counts paragraphs, after writing out any that still wait, so that the number does not depend
    // on the paint timer. An empty document already counts as one block, so tests compare with a
    // count taken earlier instead of with zero.
    int report_entries()
    {
        window->paint_pending_report();
        return window->ui.textBrowser_report->document()->blockCount();
    }

    // Counts everything attached to the renderer, the scalar bar included, not just the surfaces.
    int prop_count() { return window->renderer->GetViewProps()->GetNumberOfItems(); }

    static Plicora* window;
    static std::vector<std::pair<int, QString>> states;
};

Plicora* LiteWindow::window = nullptr;
std::vector<std::pair<int, QString>> LiteWindow::states;

TEST_F(LiteWindow, StartsWithTheLiteResolutionAndBanner)
{
    window_test::expect_started(*window, lite_edition, states);
    // An icosahedron split four times has 10 * 4^4 + 2 = 2562 vertices and 20 * 4^4 = 5120
    // triangles. The mask has one entry per coefficient of degree 22: 23 * 23 = 529.
    EXPECT_EQ(window->shell->fold1_sf1_at_vertices.size(), 2562u);
    EXPECT_EQ(window->display_triangles->GetNumberOfCells(), 5120);
    EXPECT_EQ(window->symmetry_mask_x.size(), 529u);
}

// ------------------------------------------------------------ report pane

TEST_F(LiteWindow, ReportAppendsPlainParagraphsAndScrollsToTheEnd)
{
    Plicora& w = *window;
    QTextDocument* doc = w.ui.textBrowser_report->document();
    const int before = report_entries();
    w.report("<b>not bold</b>");
    w.report("two\nlines\n");
    // Outside a run both are in the pane as report returns, nothing waits.
    EXPECT_TRUE(w.report_pending.empty());
    // Blocks are numbered from 0, so the old count is also the number of the first new paragraph.
    // The lookups below need both paragraphs to exist, hence the ASSERT.
    ASSERT_EQ(doc->blockCount(), before + 2);
    const QTextBlock first = doc->findBlockByNumber(before);
    EXPECT_EQ(first.text(), "<b>not bold</b>");
    EXPECT_FALSE(first.begin().fragment().charFormat().font().bold());
    // Lines of one report stay in its paragraph; the trailing newline
    // leaves an empty line.
    const QString second = doc->findBlockByNumber(before + 1).text();
    // A line break inside a paragraph is held in the block's text as U+2028, while toPlainText()
    // returns it as an ordinary newline. That is why the same report is compared in two spellings.
    const QChar separator(QChar::LineSeparator);
    EXPECT_EQ(second, QString("two") + separator + "lines" + separator);
    EXPECT_TRUE(doc->toPlainText().endsWith("two\nlines\n"));

    // Enough lines to overflow the pane. Without a scroll range, value and maximum would both be 0
    // and the comparison below would prove nothing.
    for (int i = 0; i < 60; ++i) w.report("line " + std::to_string(i));
    EXPECT_EQ(doc->lastBlock().text(), "line 59");
    QScrollBar* bar = w.ui.textBrowser_report->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
}

// A burst of reports during a run: every paragraph arrives in order, but
// the pane is painted only a few times, and the timer paints the last ones
// without anyone asking.
TEST_F(LiteWindow, ReportBurstKeepsEveryParagraphAndPaintsTheLast)
{
    Plicora& w = *window;
    // During a run reports may wait in report_pending for the paint timer; outside one they are
    // written before report() returns. The flag must be reset at the end, or later tests would run
    // in this mode.
    w.run_in_progress = true;
    struct paint_counter : QObject {
        int paints = 0;
        // Returning false passes the event on, so the pane still paints normally while it is being
        // counted.
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    w.on_pushButton_clear_clicked();
    // Lets the repaint caused by clearing go by before the counter is installed, so that it is not
    // charged to the burst.
    QTest::qWait(2 * Plicora::report_paint_interval_ms);
    // A text browser is a scroll area and paints on its viewport, so a filter on the browser
    // itself would miss these events.
    w.ui.textBrowser_report->viewport()->installEventFilter(&counter);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 500; ++i) w.report("paragraph " + std::to_string(i) + "\n");
    const qint64 spent = clock.elapsed();
    // The limit grows with the time the loop really took, so a slow machine does not fail the
    // test. The division is a whole-number one: a burst shorter than one interval may paint at
    // most twice, far below the 500 reports.
    EXPECT_LE(counter.paints, 2 + spent / Plicora::report_paint_interval_ms);
    // Nothing calls report() here. Only the running event loop, and with it the timer, can bring
    // the last paragraphs into the pane.
    QTest::qWait(3 * Plicora::report_paint_interval_ms);
    w.ui.textBrowser_report->viewport()->removeEventFilter(&counter);
    QTextDocument* doc = w.ui.textBrowser_report->document();
    // Exactly 500: the first paragraph takes the one empty block that clearing leaves, instead of
    // following it.
    ASSERT_EQ(doc->blockCount(), 500);
    EXPECT_EQ(doc->findBlockByNumber(0).text(), QString("paragraph 0") + QChar(QChar::LineSeparator));
    EXPECT_EQ(doc->lastBlock().text(), QString("paragraph 499") + QChar(QChar::LineSeparator));
    QScrollBar* bar = w.ui.textBrowser_report->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());
    // The upper limit above would also hold if nothing had been painted at all; this rules that
    // out.
    EXPECT_GE(counter.paints, 1);
    EXPECT_TRUE(w.report_pending.empty());

    // Cleared, the waiting ones go too.
    w.report("a");
    w.report("b");
    w.on_pushButton_clear_clicked();
    // Waits past the timer's next turn: a report still queued after the clear would show up in the
    // pane now.
    QTest::qWait(2 * Plicora::report_paint_interval_ms);
    EXPECT_TRUE(doc->isEmpty());
    w.run_in_progress = false;
    w.report("after the burst");  // the next tests count from a written pane
}

TEST_F(LiteWindow, MessageBoxShowsTextAndWaitsForOk)
{
    QString text, informative;
    int buttons = 0;
    // Looks until the box is there and answers it once.
    window_test::rearming_ticker answer(20, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No modal widget is active until the box opens, and the cast then gives null. Once
        // buttons is set, later ticks do nothing, so the box is read and clicked a single time.
        if (!box || buttons != 0) return;
        text = box->text();
        informative = box->informativeText();
        buttons = box->buttons().size();
        box->button(QMessageBox::Ok)->click();
    });
    // This call comes back only when the box is closed, so the ticker has to be running before it
    // and answers from inside it.
    window->show_message("Please select three scalar fields.");
    EXPECT_EQ(text, "Please select three scalar fields.");
    EXPECT_EQ(informative, "Press OK to continue.");
    EXPECT_EQ(buttons, 1);
}

TEST_F(LiteWindow, MissingNeighbourRecordsAreReportedByFileName)
{
    Plicora& w = *window;
    spherical_mesh mesh(2, 1);
    const int entries = report_entries();
    w.report_missing_neighbour_file(mesh);
    EXPECT_EQ(report_entries(), entries) << "ico2.tri was read";
    // Keeps one ring per vertex but empties them all, which is the state the report looks for. The
    // first call, with the rings as read, must add no entry.
    mesh.vertex_rings.assign(mesh.n_vertices, vertex_ring());
    w.report_missing_neighbour_file(mesh);
    ASSERT_EQ(report_entries(), entries + 1);
    const QString text = w.ui.textBrowser_report->document()->lastBlock().text();
    EXPECT_TRUE(text.startsWith("Could not initialize curvature information")) << text.toStdString();
    EXPECT_TRUE(text.contains("ico2.tri")) << text.toStdString();
}

TEST_F(LiteWindow, NumbersKeepThePointUnderAnyLocale)
{
    // The program's set-up ran in main (see run_all).
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char text[16];
    std::snprintf(text, sizeof text, "%g", 0.5);
    EXPECT_STREQ(text, "0.5");
}

// --------------------------------------------------------- degree changes

TEST_F(LiteWindow, DegreeChangeIgnoresNonPositiveAndUnchangedValues)
{
    Plicora& w = *window;
    const int entries = report_entries();
    // Compared by address afterwards: an ignored value must leave the very same mesh object in
    // place, not an equal one built anew.
    spherical_mesh* mesh = w.display_mesh;
    for (int L : {0, -3, w.current_lmax}) w.set_lmax(L);
    EXPECT_EQ(report_entries(), entries);
    EXPECT_EQ(w.display_mesh, mesh);
    EXPECT_EQ(w.current_lmax, 22);
}

TEST_F(LiteWindow, DegreeChangeResizesMasksAndKeepsMeshIds)
{
    Plicora& w = *window;
    struct Case {
        int L;
        bool symmetric;
    };
    // The last case goes back to degree 22 without symmetry, the state in which the other tests
    // expect the shared window.
    for (const Case c : {Case{24, false}, Case{26, true}, Case{22, false}}) {
        {
            // The box is changed silently, so the masks checked below are the work of set_lmax
            // alone, which has to take the box's state into account.
            QSignalBlocker block(w.ui.checkBox_symmetry);
            w.ui.checkBox_symmetry->setChecked(c.symmetric);
        }
        const int entries = report_entries();
        w.set_lmax(c.L);
        // One coefficient for each order of each degree up to L: 25 * 25 = 625 for degree 24 and
        // 27 * 27 = 729 for 26.
        const std::size_t n = (c.L + 1) * (c.L + 1);
        EXPECT_EQ(w.current_lmax, c.L);
        EXPECT_EQ(w.shell->midplane_surface->xc.rows(), long(n));
        for (const std::vector<bool>* m : {&w.symmetry_mask_x, &w.symmetry_mask_y, &w.symmetry_mask_z}) {
            ASSERT_EQ(m->size(), n) << c.L;
            // With symmetry on, only the first entry, the constant term, is checked, and it must
            // be off for x, y and z alike. Without symmetry every entry must be on.
            if (c.symmetric) {
                EXPECT_FALSE((*m)[0]);
            } else {
                EXPECT_EQ(std::count(m->begin(), m->end(), true), long(n));
            }
        }
        // The degree changes while the mesh id stays, so the number of vertices, and with it the
        // length of every per-vertex vector, is unchanged.
        EXPECT_EQ(w.display_mesh->mesh_id, 4);
        EXPECT_EQ(w.field_display_mesh->mesh_id, 4);
        EXPECT_EQ(w.display_mesh->L_max, c.L);
        EXPECT_EQ(w.ui.lineEdit_Lmax->text(), QString::number(c.L));
        // Two entries: the announcement and "Done!".
        ASSERT_EQ(report_entries(), entries + 2);
        EXPECT_TRUE(w.ui.textBrowser_report->document()->findBlockByNumber(entries).text().startsWith(
            QString("Setting new L_max value %1 with gdim: 30 please wait ..... ").arg(c.L)));
    }
    QSignalBlocker block(w.ui.checkBox_symmetry);
    w.ui.checkBox_symmetry->setChecked(false);
}

TEST_F(LiteWindow, FieldDegreeChangeReevaluatesTheSelectedFields)
{
    Plicora& w = *window;
    sh_surface& fields = *w.shell->expression_field_surface;
    const int rows = fields.xc.rows();
    // One field: 1 + a degree-1 term, so its values lie in [1 - a, 1 + a].
    Eigen::MatrixXd f = Eigen::MatrixXd::Zero(rows, 1);
    f(0) = 1.0;
    f(2) = 0.1;
    fields.field_coefficients = f;
    // Two selections meet the one-column matrix: index 0 exists and must be evaluated again on the
    // new mesh, while index 3 must be dropped to -1 and its values set to zero.
    w.shell->fold1_sf1_index = 0;
    w.shell->fold2_sf3_index = 3;  // no such column
    w.set_glmax(18);
    EXPECT_EQ(w.current_glmax, 18);
    EXPECT_EQ(w.field_display_mesh->L_max, 18);
    EXPECT_EQ(w.field_display_mesh->mesh_id, 4);
    const std::vector<double>& v = w.shell->fold1_sf1_at_vertices;
    ASSERT_EQ(v.size(), 2562u);
    const double lo = *std::min_element(v.begin(), v.end());
    const double hi = *std::max_element(v.begin(), v.end());
    // The limits leave room for the scale of the degree-1 term: a has to stay below 0.5, and the
    // span 2a has to exceed 0.1, which a constant field would not reach.
    EXPECT_GT(lo, 0.5);
    EXPECT_LT(hi, 1.5);
    EXPECT_GT(hi - lo, 0.1);
    EXPECT_EQ(w.shell->fold2_sf3_index, -1);
    EXPECT_EQ(std::count(w.shell->fold2_sf3_at_vertices.begin(), w.shell->fold2_sf3_at_vertices.end(), 0.0),
              2562);

    // Puts back the field degree and removes the coefficients and the selection, since SetUp
    // resets none of these.
    w.set_glmax(16);
    w.shell->expression_field_surface->field_coefficients.resize(0, 0);
    w.shell->fold1_sf1_index = -1;
}

// ------------------------------------------------------------- the views

TEST_F(LiteWindow, MidPlaneWithoutFieldsIsWhiteAndKeepsTheRange)
{
    Plicora& w = *window;
    // A range unlike any the view would work out for itself, so finding it unchanged shows that
    // drawing without a field leaves it alone.
    w.scalar_range[0] = -0.25;
    w.scalar_range[1] = 0.75;
    {
        // Coordinate components select no field.
        QSignalBlocker block(w.ui.comboBox_sf2);
        w.ui.comboBox_sf2->addItems({"none", "x", "y", "z"});
        w.ui.comboBox_sf2->setCurrentIndex(2);
    }
    w.draw_current_view();
    vtkDataArray* colours = w.surface_polydata->GetPointData()->GetScalars();
    ASSERT_NE(colours, nullptr);
    ASSERT_EQ(colours->GetNumberOfTuples(), w.display_mesh->n_vertices);
    for (vtkIdType i = 0; i < colours->GetNumberOfTuples(); ++i)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(colours->GetComponent(i, k), 255);
    EXPECT_EQ(w.scalar_range[0], -0.25);
    EXPECT_EQ(w.scalar_range[1], 0.75);
    EXPECT_EQ(w.surface_polydata->GetNumberOfPoints(), 2562);
    EXPECT_EQ(prop_count(), 1);
}

TEST_F(LiteWindow, MidPlaneColoursFollowTheSharedRange)
{
    Plicora& w = *window;
    const int n = w.field_display_mesh->n_vertices;
    std::vector<double> field(n);
    // Rises evenly from 0.2 at the first vertex to 0.8 at the last. The shared range is still
    // expected to start at 0, not at the field's own minimum.
    for (int i = 0; i < n; ++i) field[i] = 0.2 + 0.6 * i / (n - 1);

    struct Case {
        std::vector<int> boxes;  // selecting boxes, all carrying field
        int channel;
        double lowest, highest;
    };
    // In the range 0 to 0.8 the lowest value, 0.2, lies at one quarter. With one box that is a
    // quarter of 127.5, cut to 31, and the top value gives 127. With both folds selected a quarter
    // of 255 is cut to 63, and the top gives 255.
    const Case cases[] = {
        {{0}, 0, 31, 127},     // one box: half the channel
        {{0, 3}, 0, 63, 255},  // Fold 1 and Fold 2 of red: the full channel
        {{5}, 2, 31, 127},     // Fold 2 blue alone
    };
    for (const Case& c : cases) {
        // Clears the boxes and vectors of the previous case, whose field would otherwise still add
        // to the colours.
        SetUp();
        for (int b : c.boxes) {
            select_field(b);
            *w.fold_vertex_vectors()[b] = field;
        }
        w.draw_midplane_view();
        EXPECT_DOUBLE_EQ(w.scalar_range[0], 0.0);
        EXPECT_DOUBLE_EQ(w.scalar_range[1], 0.8);
        vtkDataArray* colours = w.surface_polydata->GetPointData()->GetScalars();
        // Both start at the wrong end, so the first vertex already replaces them.
        double lo = 255, hi = 0;
        for (vtkIdType i = 0; i < n; ++i) {
            lo = std::min(lo, colours->GetComponent(i, c.channel));
            hi = std::max(hi, colours->GetComponent(i, c.channel));
            for (int k = 0; k < 3; ++k) {
                if (k != c.channel) {
                    ASSERT_EQ(colours->GetComponent(i, k), 0);
                }
            }
        }
        EXPECT_EQ(lo, c.lowest);
        EXPECT_EQ(hi, c.highest);
    }
}

TEST_F(LiteWindow, AllZeroFieldPaintsOneColour)
{
    Plicora& w = *window;
    // The vector behind this box still holds the zeros from SetUp, so the range has no width. The
    // expected colour is then plain 0 in all channels, unlike the white of a view with no field
    // selected.
    select_field(1);
    w.draw_midplane_view();
    vtkDataArray* colours = w.surface_polydata->GetPointData()->GetScalars();
    for (vtkIdType i = 0; i < colours->GetNumberOfTuples(); ++i)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(colours->GetComponent(i, k), 0);
    EXPECT_EQ(w.scalar_range[0], 0.0);
    EXPECT_EQ(w.scalar_range[1], 0.0);
}

TEST_F(LiteWindow, ActiveRegionColoursTheFolds)
{
    Plicora& w = *window;
    const int n = w.display_mesh->n_vertices;
    // Vertices 0 to 3 cover the four combinations: Fold 1 only is red, Fold 2 only is blue, both
    // together give magenta, and neither gives black.
    w.shell->fold1_vertex_mask = Eigen::MatrixXd::Zero(n, 1);
    w.shell->fold2_vertex_mask = Eigen::MatrixXd::Zero(n, 1);
    w.shell->fold1_vertex_mask(0) = 1;
    w.shell->fold2_vertex_mask(1) = 1;
    w.shell->fold1_vertex_mask(2) = w.shell->fold2_vertex_mask(2) = 1;
    w.update_active_region_polydata();
    vtkDataArray* c = w.surface_polydata->GetPointData()->GetScalars();
    const double expected[4][3] = {{255, 0, 0}, {0, 0, 255}, {255, 0, 255}, {0, 0, 0}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(c->GetComponent(i, k), expected[i][k]) << i;

    // Drawn with no field selected: nothing is in a fold, all black.
    w.view_mode = 2;
    // The first three vertices must turn black as well, so the full draw does not go by the masks
    // set by hand above.
    w.draw_current_view();
    c = w.surface_polydata->GetPointData()->GetScalars();
    for (vtkIdType i = 0; i < c->GetNumberOfTuples(); ++i)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(c->GetComponent(i, k), 0);
    EXPECT_EQ(prop_count(), 1);
}

TEST_F(LiteWindow, CurvatureOfTheSphereIsAboutMinusOneOverRadius)
{
    Plicora& w = *window;
    w.view_mode = 3;
    w.draw_current_view();
    vtkDataArray* h = w.surface_polydata->GetPointData()->GetScalars();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->GetNumberOfTuples(), 2562);
    // Discrete curvature: about -1/r, least accurate at the twelve
    // five-neighbour vertices.
    double lo = 0, hi = -1, sum = 0;
    // lo starts above and hi below the values expected near -0.01, so both are replaced by real
    // ones. The sphere's radius is 100, hence -1/100.
    for (vtkIdType i = 0; i < h->GetNumberOfTuples(); ++i) {
        const double v = h->GetComponent(i, 0);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += v;
    }
    EXPECT_LT(hi, 0.0);
    EXPECT_NEAR(sum / h->GetNumberOfTuples(), -0.01, 0.0001);
    EXPECT_NEAR(lo, -0.01, 0.002);
    EXPECT_NEAR(hi, -0.01, 0.002);
    // The lower end follows the data, while the upper end is 0 even though every value is
    // negative. The surface's colours thus do not reach the top of the table.
    EXPECT_NEAR(w.scalar_range[0], lo, 1e-6);
    EXPECT_EQ(w.scalar_range[1], 0.0);
    // The bar shows the table that colours the surface.
    EXPECT_EQ(w.scalar_bar->GetLookupTable(), w.curvature_mapper->GetLookupTable());
    EXPECT_EQ(std::string(w.scalar_bar->GetTitle()), "Curvature");
    EXPECT_EQ(prop_count(), 2);
}

TEST_F(LiteWindow, ToggledActorsJoinEveryView)
{
    Plicora& w = *window;
    struct Case {
        int mode;
        int own_props;
    };
    // own_props is what the view shows by itself; curvature, for example, has the surface and its
    // scalar bar. The three switches must add exactly three props, so a view that leaves out one
    // of them, or keeps props from the last draw, fails here.
    for (const Case c : {Case{0, 4}, Case{1, 1}, Case{2, 1}, Case{3, 2}}) {
        w.view_mode = c.mode;
        w.show_axes = w.show_cube_axes = w.show_constraint_surface = false;
        w.draw_current_view();
        EXPECT_EQ(prop_count(), c.own_props) << c.mode;
        w.show_axes = w.show_cube_axes = w.show_constraint_surface = true;
        w.draw_current_view();
        EXPECT_EQ(prop_count(), c.own_props + 3) << c.mode;
        EXPECT_TRUE(w.renderer->HasViewProp(w.axes_actor));
    }
    // A mode outside 0..3 leaves the scene as it is.
    w.view_mode = 7;
    const int props = prop_count();
    w.draw_current_view();
    EXPECT_EQ(prop_count(), props);
}

TEST_F(LiteWindow, SectionShowsTheCutWall)
{
    Plicora& w = *window;
    w.view_mode = 0;
    w.draw_current_view();
    // Both lists must have entries, or the comparisons of counts below would hold for an empty
    // section too.
    EXPECT_GT(w.shell->section_triangles.size(), 0u);
    EXPECT_GT(w.shell->section_rim_quads.size(), 0u);
    vtkPolyData* outer = vtkPolyData::SafeDownCast(w.section_mapper_2->GetInput());
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->GetNumberOfPolys(), vtkIdType(w.shell->section_triangles.size()));
    vtkPolyData* rim = vtkPolyData::SafeDownCast(w.section_mapper_3->GetInput());
    ASSERT_NE(rim, nullptr);
    EXPECT_EQ(rim->GetNumberOfPolys(), vtkIdType(w.shell->section_rim_quads.size()));
    // No Fold 1 box above "none": the parts carry no colours.
    EXPECT_EQ(outer->GetPointData()->GetScalars(), nullptr);
}

// One framebuffer per view, saved for a look, neither blank nor one colour.
TEST_F(LiteWindow, EveryViewDrawsSomething)
{
    Plicora& w = *window;
    const int n = w.field_display_mesh->n_vertices;
    select_field(0);
    sh_surface& fields = *w.shell->expression_field_surface;
    Eigen::MatrixXd f = Eigen::MatrixXd::Zero(fields.xc.rows(), 1);
    f(0) = 1.0;
    f(3) = -0.5;  // brightest towards the camera (+z)
    fields.field_coefficients = f;
    w.shell->fold1_sf1_index = 0;
    // The box's slot is blocked, so its work is done by hand: coefficients are evaluated on the
    // field mesh, and the resulting vertex values are copied to Fold 1 red, which box 0 selects.
    w.field_display_mesh->evaluate_scalar_field(f);
    w.shell->fold1_sf1_at_vertices = w.field_display_mesh->vertex_field;
    ASSERT_EQ(int(w.shell->fold1_sf1_at_vertices.size()), n);

    const char* names[4] = {"window_view_section", "window_view_midplane",
                            "window_view_active_region", "window_view_curvature"};
    for (int mode : {0, 1, 2, 3}) {
        w.view_mode = mode;
        w.show_axes = mode == 1;
        w.draw_current_view();
        QTest::qWait(50);
        const QImage shot = window_test::grab_view(w, names[mode]);
        ASSERT_FALSE(shot.isNull());
        std::size_t distinct = 0;
        // Starts at the failing value, so the check below passes only if colour_counts really
        // writes a smaller share.
        double most = 1;
        window_test::colour_counts(shot, distinct, most);
        EXPECT_GT(distinct, 8u) << names[mode];
        EXPECT_LT(most, 0.95) << names[mode];
    }
    w.show_axes = false;
    fields.field_coefficients.resize(0, 0);
    w.shell->fold1_sf1_index = -1;
}

// ------------------------------------------------------- run displays

TEST_F(LiteWindow, RunDisplaysShowTheOuterSurfaceByCurvature)
{
    Plicora& w = *window;
    w.show_axes = true;
    w.show_constraint_surface = true;
    w.draw_midplane_view();
    w.build_constraint_surface();
    EXPECT_DOUBLE_EQ(w.constraint_actor->GetProperty()->GetOpacity(), 0.35);
    w.renderer->GetRenderWindow()->Render();
    vtkPolyData* constraint = w.constraint_mapper->GetInput();
    ASSERT_NE(constraint, nullptr);
    EXPECT_EQ(constraint->GetNumberOfPoints(), w.shell->midplane_surface->mesh->n_vertices);

    w.show_run_shape();
    // Scalar bar, shape and constraint surface; the axes are gone.
    EXPECT_EQ(prop_count(), 3);
    EXPECT_FALSE(w.renderer->HasViewProp(w.axes_actor));
    vtkPolyData* shown = w.curvature_mapper->GetInput();
    EXPECT_EQ(shown->GetNumberOfPoints(), w.shell->midplane_surface->mesh->n_vertices);
    EXPECT_LT(w.scalar_range[0], 0.0);
    EXPECT_EQ(w.scalar_range[1], 0.0);

    // The outer surface lies beyond the mid-plane by half the thickness.
    const double half = w.shell->get_thickness() / 2;
    w.show_run_shape_hires();
    shown = w.curvature_mapper->GetInput();
    ASSERT_EQ(shown, w.surface_polydata);
    ASSERT_EQ(shown->GetNumberOfPoints(), 2562);
    double p[3];
    shown->GetPoint(17, p);
    // The mid-plane is a sphere of radius 100. The tolerance is a twentieth of the half thickness,
    // so a point left on the mid-plane or moved by the whole thickness would fail.
    EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 100 + half, 0.05 * half);

    // Points and colours are those of the full evaluation at the vertices,
    // bit for bit, though the display mesh builds no derivative tables.
    {
        // Works on a copy, because the full evaluation builds the derivative tables that the
        // display mesh must not have; the check on Y_phi at the end looks at the original.
        spherical_mesh full(*w.display_mesh);
        const sh_surface& mid = *w.shell->midplane_surface;
        full.evaluate_surface(mid.xc, mid.yc, mid.zc);
        full.curvature_ready = true;
        full.compute_geometry();
        full.evaluate_scalar_field(w.shell->thickness_field);
        auto* colours = vtkFloatArray::SafeDownCast(shown->GetPointData()->GetScalars());
        ASSERT_NE(colours, nullptr);
        // Each expected point is the mid-plane point moved along its normal by half the local
        // thickness, with the sign taken from orientation. The comparison is exact, and grouping
        // these operations differently could change the last bit.
        for (int i = 0; i < full.n_vertices; ++i) {
            shown->GetPoint(i, p);
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(p[c], full.points[i][c] - full.vertex_normals[i][c] *
                                                      (w.shell->orientation * (full.vertex_field[i] * 0.5 + 0.0)))
                    << "vertex " << i;
            // The colours are stored as float, so the expected double is narrowed the same way
            // before the exact comparison.
            ASSERT_EQ(colours->GetValue(i), static_cast<float>(displayed_curvature(full.vertex_mean_curvature[i])))
                << "vertex " << i;
        }
        EXPECT_EQ(w.display_mesh->Y_phi.size(), 0);
    }

    w.build_constraint_surface_hires();
    constraint = w.constraint_mapper->GetInput();
    ASSERT_EQ(constraint->GetNumberOfPoints(), 2562);
    constraint->GetPoint(17, p);
    const double beyond = 1 + half + w.shell->get_constraint_spacing();  // unit undeformed sphere
    EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), beyond, 0.05 * beyond);
}

TEST_F(LiteWindow, EnergyPlotNeedsTwoValues)
{
    Plicora& w = *window;
    vtkContextScene* scene = w.energy_plot_view->GetScene();
    const unsigned items = scene->GetNumberOfItems();
    // An empty history and a single value must both leave the scene as it was, whatever it held
    // before.
    w.plot_energy({});
    w.plot_energy({3.0});
    EXPECT_EQ(scene->GetNumberOfItems(), items);

    for (const std::vector<double>& history :
         {std::vector<double>{5.0, 4.0}, std::vector<double>{9, 7, 6, 5.5, 5.25, 5.1}}) {
        w.plot_energy(history);
        // Still one item after the second history, so a new plot replaces the old chart instead of
        // lying on top of it.
        ASSERT_EQ(scene->GetNumberOfItems(), 1u);
        auto* chart = vtkChartXY::SafeDownCast(scene->GetItem(0));
        ASSERT_NE(chart, nullptr);
        ASSERT_EQ(chart->GetNumberOfPlots(), 1);
        EXPECT_EQ(std::string(chart->GetAxis(vtkAxis::LEFT)->GetTitle()), "Energy");
        EXPECT_EQ(std::string(chart->GetAxis(vtkAxis::BOTTOM)->GetTitle()), "iteration number");
        vtkTable* table = chart->GetPlot(0)->GetInput();
        ASSERT_EQ(table->GetNumberOfRows(), vtkIdType(history.size()));
        EXPECT_EQ(std::string(table->GetColumnName(0)), "iteration number");
        EXPECT_EQ(std::string(table->GetColumnName(1)), "Energy");
        // The first column is the position in the history, counted from 0. The energies are
        // compared as floats, so digits beyond that precision do not matter.
        for (vtkIdType i = 0; i < table->GetNumberOfRows(); ++i) {
            EXPECT_EQ(table->GetValue(i, 0).ToDouble(), double(i));
            EXPECT_FLOAT_EQ(table->GetValue(i, 1).ToFloat(), float(history[i]));
        }
        unsigned char rgba[4];
        chart->GetPlot(0)->GetColor(rgba);
        EXPECT_EQ(rgba[1], 255);
        EXPECT_EQ(rgba[0], 0);
    }
    const QImage plot = w.ui.vtkWidget2->grabFramebuffer();
    plot.save(QCoreApplication::applicationDirPath() + "/window_energy_plot.png");
    std::size_t distinct = 0;
    double most = 1;
    window_test::colour_counts(plot.convertToFormat(QImage::Format_RGB32), distinct, most);
    EXPECT_GT(distinct, 2u);
}

// ------------------------------------------------------------- the font

TEST_F(LiteWindow, NoCaptionIsCutAtTheChosenFont)
{
    Plicora& w = *window;
    // Comparing with an empty list, rather than testing a flag, makes a failure print the captions
    // that are cut.
    EXPECT_EQ(cut_captions(&w, QApplication::font()), QStringList());
    EXPECT_EQ(QApplication::font().family(), QFont(QApplication::font().family()).family());
    // For the record: the chosen size and what the family's default size cuts.
    QFont platform = QApplication::font();
    // A font made from the family name alone has the default size. It is used only for the
    // recorded properties below, which go into the test report and cannot fail the test.
    platform.setPointSizeF(QFont(platform.family()).pointSizeF());
    RecordProperty("font", QApplication::font().toString().toStdString());
    RecordProperty("cut_at_default_size", cut_captions(&w, platform).join(" | ").toStdString());
    w.grab().save(QCoreApplication::applicationDirPath() + "/window_whole.png");
    // The captions known to be cut at the platform's default size fit now.
    const QFontMetrics metrics(QApplication::font());
    // Measures these two directly from the text's width, as a check that does not depend on
    // cut_captions.
    for (QLabel* label : {w.ui.label, w.ui.label_12})
        EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width()) << label->text().toStdString();
}

}  // namespace

int main(int argc, char** argv) { return window_test::run_all(argc, argv); }
