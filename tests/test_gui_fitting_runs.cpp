// The fitting runs in a real window of the Lite edition: the SBPLX road from
// an imported shape to the minimised one, the grid raise, a stop from inside
// the event pump, actions arriving during a run, and short COBYLA and ISRES
// runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <vtkPolyData.h>  // before the window helpers, which use it

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/nlopt_callbacks.h"
#include "geometry/sh_surface.h"
#include "optimization/objectives.h"
#include "plicora.h"
#include "shape_file_fixture.h"
#include "shell/shell_object.h"
#include "window_test_support.h"

using namespace shape_fixture;

namespace {

using window_test::g_message_boxes;
using window_test::occurrences;

std::string report_text() { return window_test::report_lines(*window_test::g_window); }

// Degree-8 shape file: the ellipsoid of semi-axes 30, 50, 20 with a small
// l = 8 ripple, and one scalar field "band" = sin²θ, 1 on the equator.
std::string degree8_banded_ellipsoid_text()
{
    const double r3 = std::sqrt(3.0), r5 = std::sqrt(5.0);
    double rows[81][4] = {};
    rows[1][0] = 30 / r3;
    rows[2][1] = -50 / r3;
    rows[3][2] = -20 / r3;
    rows[72][1] = 0.4;  // l = 8, m = 0
    rows[0][3] = 2.0 / 3.0;
    rows[6][3] = -2.0 / 3.0 / r5;
    std::string text = "n_shapes = 1\nL_max = 8\nn_components = 4\nx\ty\tz\tband\n";
    char line[160];
    for (const auto& r : rows) {
        std::snprintf(line, sizeof line, "%e\t%e\t%e\t%e\n", r[0], r[1], r[2], r[3]);
        text += line;
    }
    return text;
}

// Calls what at the n-th event pump of the run (a zero timer fires once per
// pump), then stops counting.
class at_pump {
public:
    at_pump(int n, std::function<void()> what) : left_(n), what_(std::move(what))
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (--left_ > 0) return;
            timer_.stop();
            what_();
        });
        timer_.start();
    }

private:
    int left_;
    std::function<void()> what_;
    QTimer timer_;
};

class FittingRun : public window_test::shown_lite_window {
protected:
    scratch_dir dir;

    // The test shape imported, the band chosen for Fold 1, a short SBPLX tab.
    void SetUp() override
    {
        const std::string path = dir.file("embryo8.shp3");
        write_text(path, degree8_banded_ellipsoid_text());
        testing::internal::CaptureStdout();
        w.import_shp3(path);
        testing::internal::GetCapturedStdout();
        w.ui.comboBox_sf1->setCurrentIndex(4);
        w.ui.lineEdit_SBPLX_Lmax_fit->setText("8");
        w.ui.lineEdit_SBPLX_max_fun->setText("40");
        g_message_boxes.clear();
        w.on_pushButton_clear_clicked();
    }

    void start_sbplx()
    {
        testing::internal::CaptureStdout();
        QTest::mouseClick(w.ui.pushButton_start_SBPLX, Qt::LeftButton);
        testing::internal::GetCapturedStdout();
    }
};

TEST_F(FittingRun, SbplxWithoutAFoldFieldDoesNothing)
{
    w.ui.comboBox_sf1->setCurrentIndex(0);
    w.on_pushButton_clear_clicked();
    w.stop_requested = true;
    const Eigen::MatrixXd before = shell.midplane_surface->xc;
    start_sbplx();
    EXPECT_EQ(report_text(), "");
    EXPECT_TRUE(w.stop_requested);
    EXPECT_EQ(shell.midplane_surface->xc, before);
}

TEST_F(FittingRun, SbplxLowersTheEnergyAndLeavesTheResult)
{
    const int own_mesh = shell.midplane_surface->mesh->mesh_id;
    const Eigen::MatrixXd start_x = shell.midplane_surface->xc;
    start_sbplx();
    const std::string text = report_text();
    EXPECT_EQ(text.rfind("--------- STARTING SUBPLEX FITTING PROCEDURE --------------\n", 0), 0u);
    EXPECT_NE(text.find("\nTotal energy:\n"), std::string::npos);
    EXPECT_EQ(occurrences(text, "Increasing Gaussian base point mesh to "), 0);  // already at 30
    EXPECT_NE(text.find("Number of fitting parameters: 243 of possible 243\n"), std::string::npos);
    EXPECT_EQ(occurrences(text, "Vol. constraint: "), 41);            // 40 by NLopt, the final call
    // A finite best reads as found, and the next line says the run ran into its limit.
    const std::size_t found = text.find("SBPLX found minimum!");
    ASSERT_NE(found, std::string::npos);
    EXPECT_EQ(text.find("\n\nNLopt: MAXEVAL_REACHED\n", found), text.find('\n', found)) << text;
    EXPECT_NE(text.find("Time spent: "), std::string::npos);
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_EQ(text.find("Optimization stopped at user's request"), std::string::npos);
    ASSERT_EQ(w.energy_history.size(), 42u);  // start, 40, final
    EXPECT_LT(w.energy_history.back(), w.energy_history.front());
    EXPECT_EQ(w.evaluation_count, 41);
    EXPECT_EQ(shell.midplane_surface->mesh->mesh_id, own_mesh);
    EXPECT_NE(shell.midplane_surface->xc, start_x);
    EXPECT_FALSE(w.run_in_progress);
    EXPECT_EQ(w.optimizer, nullptr);
}

// Moduli of 1e308 overflow, so every energy of the run is infinite: the
// stand-in value is no minimum, and the working shape stays at the start.
TEST_F(FittingRun, NoFiniteEnergyStopsAtTheStartShape)
{
    const double young = shell.get_young_modulus();
    shell.set_young_modulus(1e308);
    w.ui.lineEdit_SBPLX_max_fun->setText("10");
    const sh_surface& working = *shell.midplane_surface;
    const Eigen::MatrixXd x = working.xc.topRows(81), y = working.yc.topRows(81),
                          z = working.zc.topRows(81);
    start_sbplx();
    shell.set_young_modulus(young);
    const std::string text = report_text();
    EXPECT_NE(text.find("SBPLX stopped\nNo evaluation gave a finite energy; the working shape "
                        "keeps its start coefficients.\n\nNLopt: "),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("found minimum"), std::string::npos);
    EXPECT_EQ(occurrences(text, "Energy evaluation not finite"), w.evaluation_count);
    EXPECT_GT(w.evaluation_count, 1);
    EXPECT_EQ(working.xc.topRows(81), x);
    EXPECT_EQ(working.yc.topRows(81), y);
    EXPECT_EQ(working.zc.topRows(81), z);
}

// An evaluation limit of 0 is NLopt's "no limit": only the stop ends the run.
TEST_F(FittingRun, ZeroEvaluationsMeansNoLimit)
{
    w.ui.lineEdit_SBPLX_max_fun->setText("0");
    at_pump stop(15, [this] { QTest::mouseClick(w.ui.pushButton_stop_SBPLX, Qt::LeftButton); });
    start_sbplx();
    EXPECT_EQ(w.evaluation_count, 16);  // 15, the stopping one, the final call
    EXPECT_NE(report_text().find("NLopt: FORCED_STOP"), std::string::npos);
}

// A typing slip in any number a Start uses gives one refusal line, and
// nothing runs: no banner, no evaluation, the model as it was.
TEST_F(FittingRun, RefusedOptimizerEntriesRunNothing)
{
    // Every method's precondition holds: three Fold 1 boxes show an entry.
    w.ui.comboBox_sf2->setCurrentIndex(1);
    w.ui.comboBox_sf3->setCurrentIndex(2);
    using slot = void (Plicora::*)();
    const slot sbplx = &Plicora::on_pushButton_start_SBPLX_clicked,
               cobyla = &Plicora::on_pushButton_start_COBYLA_clicked,
               isres = &Plicora::on_pushButton_start_ISRES_clicked,
               mmc = &Plicora::on_pushButton_start_clicked,
               pso = &Plicora::on_pushButton_start_PSO_clicked;
    const std::string whole0 = "enter a whole number of at least 0.";
    const std::string number = "enter a number.";
    struct entry {
        slot start;
        const char* field;
        const char* typed;
        std::string line;
    };
    const entry table[] = {
        {sbplx, "lineEdit_SBPLX_max_fun", "abc", "Max. fun evals: \"abc\" refused; " + whole0},
        {sbplx, "lineEdit_SBPLX_max_fun", "", "Max. fun evals: \"\" refused; " + whole0},
        {sbplx, "lineEdit_SBPLX_max_fun", "1e400", "Max. fun evals: \"1e400\" refused; " + whole0},
        {sbplx, "lineEdit_SBPLX_max_fun", "50O0", "Max. fun evals: \"50O0\" refused; " + whole0},
        {sbplx, "lineEdit_SBPLX_max_fun", "-1", "Max. fun evals: \"-1\" refused; " + whole0},
        {sbplx, "lineEdit_SBPLX_dx", "1e400", "Init dx: \"1e400\" refused; " + number},
        {sbplx, "lineEdit_SBPLX_gamma_v", "", "Vol. pen.: \"\" refused; " + number},
        {sbplx, "lineEdit_SBPLX_gamma_inter", "1e24x", "Inter. pen.: \"1e24x\" refused; " + number},
        {cobyla, "lineEdit_COBYLA_max_fun", "-5", "Max. fun evals: \"-5\" refused; " + whole0},
        {cobyla, "lineEdit_COBYLA_xtol", "nan", "Xtol: \"nan\" refused; " + number},
        {cobyla, "lineEdit_COBYLA_dx", "inf", "Init dx: \"inf\" refused; " + number},
        {cobyla, "lineEdit_COBYLA_vtol", "abc", "Vol. tol.: \"abc\" refused; " + number},
        {isres, "lineEdit_ISRES_max_fun", "1e4", "Max. fun evals: \"1e4\" refused; " + whole0},
        {isres, "lineEdit_ISRES_pop", "-1", "Init. population: \"-1\" refused; " + whole0},
        {isres, "lineEdit_ISRES_vtol", "", "Vol. tol.: \"\" refused; " + number},
        {isres, "lineEdit_ISRES_lb", "abc", "low bd.: \"abc\" refused; " + number},
        {isres, "lineEdit_ISRES_ub", "1e400", "up bd.: \"1e400\" refused; " + number},
        {mmc, "lineEdit_MMC_maxiter", "x", "Max. no. of iterations: \"x\" refused; enter a whole number."},
        {mmc, "lineEdit_MMC_sigma", "", "sigma: \"\" refused; " + number},
        {mmc, "lineEdit_MMC_TolCon", "1e400", "Vol. constraint penalty: \"1e400\" refused; " + number},
        {mmc, "lineEdit_MMC_T", "abc", "T: \"abc\" refused; " + number},
        {pso, "lineEdit_PSO_maxiter", "2.5", "Max. no. of iterations: \"2.5\" refused; enter a whole number."},
        {pso, "lineEdit_PSO_sigma", "s", "sigma: \"s\" refused; " + number},
        {pso, "lineEdit_PSO_TolCon", "", "Vol. constraint penalty: \"\" refused; " + number},
        {pso, "lineEdit_PSO_pop_size", "0", "Population size: \"0\" refused; enter a whole number of at least 1."},
        {pso, "lineEdit_PSO_max_velocity", "abc", "Max. velocity: \"abc\" refused; " + number},
        {pso, "lineEdit_PSO_c1", "1e999", "cognition: \"1e999\" refused; " + number},
        {pso, "lineEdit_PSO_c2", "", "social: \"\" refused; " + number},
        {pso, "lineEdit_PSO_w", "w", "Inertia weight: \"w\" refused; " + number},
    };
    const sh_surface& working = *shell.midplane_surface;
    for (const entry& e : table) {
        QLineEdit* field = w.findChild<QLineEdit*>(e.field);
        ASSERT_NE(field, nullptr) << e.field;
        const QString kept = field->text();
        field->setText(e.typed);
        w.on_pushButton_clear_clicked();
        const int evaluations = w.evaluation_count;
        const std::vector<double> history = w.energy_history;
        const Eigen::MatrixXd x = working.xc, y = working.yc, z = working.zc;
        const Eigen::MatrixXd reference = shell.undeformed_surface->zc;
        const int degree = working.basis->L_max, gdim = working.basis->gdim;
        const int mesh = working.mesh->mesh_id;
        testing::internal::CaptureStdout();
        (w.*e.start)();
        testing::internal::GetCapturedStdout();
        field->setText(kept);
        EXPECT_EQ(report_text(), e.line) << e.field;
        EXPECT_EQ(w.evaluation_count, evaluations) << e.field;
        EXPECT_EQ(w.energy_history, history) << e.field;
        EXPECT_EQ(working.xc, x) << e.field;
        EXPECT_EQ(working.yc, y) << e.field;
        EXPECT_EQ(working.zc, z) << e.field;
        EXPECT_EQ(shell.undeformed_surface->zc, reference) << e.field;
        EXPECT_EQ(working.basis->L_max, degree) << e.field;
        EXPECT_EQ(working.basis->gdim, gdim) << e.field;
        EXPECT_EQ(working.mesh->mesh_id, mesh) << e.field;
        EXPECT_FALSE(w.run_in_progress);
    }
    EXPECT_TRUE(g_message_boxes.isEmpty());
}

TEST_F(FittingRun, GridBelowTheFittingGridIsRaisedAndReportedTwice)
{
    w.ui.lineEdit_gdim->setText("20");
    emit w.ui.lineEdit_gdim->editingFinished();
    ASSERT_EQ(w.current_gdim, 20);
    w.on_pushButton_clear_clicked();
    w.ui.lineEdit_SBPLX_max_fun->setText("2");
    start_sbplx();
    const std::string first =
        "Increasing Gaussian base point mesh to 30  for accurate fitting. Please wait ..... ";
    EXPECT_EQ(report_text().rfind(first + "\n" + first + "Done!\n", 0), 0u) << report_text();
    EXPECT_EQ(w.current_gdim, 30);
    EXPECT_EQ(shell.midplane_surface->basis->gdim, 30);
}

TEST_F(FittingRun, StopFromInsideTheEventPump)
{
    w.ui.lineEdit_SBPLX_max_fun->setText("1000");
    w.ui.lineEdit_SBPLX_gamma_v->setText("0");
    at_pump stop(5, [this] { QTest::mouseClick(w.ui.pushButton_stop_SBPLX, Qt::LeftButton); });
    start_sbplx();
    const std::string text = report_text();
    EXPECT_NE(text.find("SBPLX stopped\n\nNLopt: " +
                        std::string(nlopt_result_to_string(NLOPT_FORCED_STOP))),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Optimization stopped at user's request"), std::string::npos);
    // The stopping call runs to its end, but NLopt no longer takes its value:
    // the final call is at the best of the calls before it.
    EXPECT_EQ(w.evaluation_count, 6);
    ASSERT_EQ(w.energy_history.size(), 7u);
    double best = w.energy_history[1];
    for (std::size_t i = 1; i < 5; ++i) best = std::min(best, w.energy_history[i]);
    EXPECT_NEAR(w.energy_history.back(), best, 1e-9 * std::fabs(best))
        << ::testing::PrintToString(w.energy_history);
}

// A start, a second start of another method and a window close arrive from
// inside the run's event pump: the starts are refused with one line, the
// close stops the run, which still ends as a run ends.
TEST_F(FittingRun, ActionsArrivingDuringARun)
{
    w.ui.lineEdit_SBPLX_max_fun->setText("1000");
    const int own_mesh = shell.midplane_surface->mesh->mesh_id;
    const int degree = shell.midplane_surface->basis->L_max;
    at_pump second(2, [this] { QTest::mouseClick(w.ui.pushButton_start_SBPLX, Qt::LeftButton); });
    at_pump other(3, [this] { w.on_pushButton_start_COBYLA_clicked(); });
    at_pump close(4, [this] { w.close(); });
    start_sbplx();
    const std::string text = report_text();
    EXPECT_EQ(occurrences(text, "Optimization in progress: SBPLX start refused"), 1);
    EXPECT_EQ(occurrences(text, "Optimization in progress: COBYLA start refused"), 1);
    EXPECT_EQ(occurrences(text, "--------- STARTING"), 1);
    EXPECT_NE(text.find("Optimization stopped at user's request"), std::string::npos);
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_LT(w.evaluation_count, 10);
    EXPECT_FALSE(w.isVisible());  // the close waited for the run, then closed
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_FALSE(w.run_in_progress);
    EXPECT_FALSE(w.quit_after_run);
    EXPECT_EQ(shell.midplane_surface->mesh->mesh_id, own_mesh);
    EXPECT_EQ(shell.midplane_surface->basis->L_max, degree);
}

// "Exit application" during a run stops it and closes the window once the
// run has unwound, as a close does.
TEST_F(FittingRun, ExitDuringARunWaitsForTheRun)
{
    w.ui.lineEdit_SBPLX_max_fun->setText("1000");
    at_pump exit_now(3, [this] { w.ui.actionExit_application->trigger(); });
    start_sbplx();
    EXPECT_NE(report_text().find("Optimization stopped at user's request"), std::string::npos);
    EXPECT_LT(w.evaluation_count, 10);
    EXPECT_FALSE(w.isVisible());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_FALSE(w.run_in_progress);
}

// A degree, grid and import arriving during a run are refused, so the run
// keeps the degree, grid and mesh its start gave it.
TEST_F(FittingRun, DegreeGridAndImportDuringARunAreRefused)
{
    w.ui.lineEdit_SBPLX_max_fun->setText("30");
    const std::string path = dir.file("embryo8.shp3");
    at_pump degree(2, [this] {
        w.ui.lineEdit_Lmax->setText("12");
        emit w.ui.lineEdit_Lmax->editingFinished();
    });
    at_pump import(4, [this, path] { w.import_shp3(path); });
    at_pump grid(6, [this] {
        w.ui.lineEdit_gdim->setText("24");
        emit w.ui.lineEdit_gdim->editingFinished();
    });
    start_sbplx();
    const std::string text = report_text();
    EXPECT_EQ(occurrences(text, "Optimization in progress: "), 3) << text;
    EXPECT_EQ(text.find("Importing shp3 data from disk."), std::string::npos);
    EXPECT_EQ(shell.midplane_surface->basis->L_max, 8);
    EXPECT_EQ(shell.midplane_surface->basis->gdim, 30);
    EXPECT_EQ(w.evaluation_count, 31);
}

TEST_F(FittingRun, FittingDegreeThatIsNoDegreeIsRefusedFirst)
{
    for (const char* typed : {"abc", "0", "-3", "100000"}) {
        w.on_pushButton_clear_clicked();
        w.ui.lineEdit_SBPLX_Lmax_fit->setText(typed);
        const Eigen::MatrixXd before = shell.midplane_surface->xc;
        const int gdim = w.current_gdim;
        start_sbplx();
        EXPECT_NE(
            report_text().find(std::string("SBPLX fitting degree: \"") + typed + "\" refused"),
            std::string::npos)
            << report_text();
        EXPECT_EQ(report_text().find("Vol. constraint"), std::string::npos);
        EXPECT_EQ(shell.midplane_surface->xc, before);
        EXPECT_EQ(w.current_gdim, gdim);
    }
}

// History order of the constrained methods: start, the direct call, one per
// NLopt evaluation, the final call.
TEST_F(FittingRun, ShortCobylaRun)
{
    w.ui.lineEdit_COBYLA_Lmax_fit->setText("8");
    w.ui.lineEdit_COBYLA_max_fun->setText("30");
    testing::internal::CaptureStdout();
    w.on_pushButton_start_COBYLA_clicked();
    testing::internal::GetCapturedStdout();
    const std::string text = report_text();
    EXPECT_EQ(text.rfind("--------- STARTING COBYLA OPTIMIZATION --------------\n", 0), 0u);
    EXPECT_NE(text.find("Number of fitting parameters: 243 of possible 243\n"), std::string::npos);
    EXPECT_TRUE(text.find("COBYLA stopped\n") != std::string::npos ||
                text.find("COBYLA found minimum!") != std::string::npos);
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_EQ(w.energy_history.size(), static_cast<std::size_t>(w.evaluation_count) + 1);
    EXPECT_LE(w.evaluation_count, 32);
    // The direct call at the start vector repeats the starting energy.
    ASSERT_GE(w.energy_history.size(), 2u);
    EXPECT_NEAR(w.energy_history[1], w.energy_history[0], 1e-9 * std::fabs(w.energy_history[0]));
}

// The callbacks called directly on the window a run left: the constraint
// kinds, and an energy that is not finite said and replaced.
TEST_F(FittingRun, CallbacksOnTheRunsVectors)
{
    w.ui.lineEdit_SBPLX_max_fun->setText("2");
    start_sbplx();
    sh_surface& working = *shell.midplane_surface;
    working.set_mesh(w.run_mesh_index);
    std::vector<double> x;
    for (int p : w.free_parameter_index) x.push_back(w.full_parameters[p]);
    const unsigned n = static_cast<unsigned>(x.size());
    const double V0 = shell.undeformed_surface->volume;
    constraint_data volume{0, 81, V0, &w}, hits{1, 81, V0, &w}, other{7, 81, V0, &w};
    EXPECT_NEAR(volume_intersection_constraint(n, x.data(), nullptr, &volume), 0.0, 1e-6);
    EXPECT_EQ(volume_intersection_constraint(n, x.data(), nullptr, &hits), 0.0);
    EXPECT_EQ(volume_intersection_constraint(n, x.data(), nullptr, &other), 0.0);
    constraint_data doubled{0, 81, V0 / 2, &w};
    EXPECT_NEAR(volume_intersection_constraint(n, x.data(), nullptr, &doubled), -1.0, 1e-6);

    // A grid changed under the reference state: the energy is NaN.
    w.on_pushButton_clear_clicked();
    working.set_gdim(20);
    const double value = penalized_energy_objective(n, x.data(), nullptr, &w);
    EXPECT_EQ(value, non_finite_objective_value);
    EXPECT_NE(report_text().find("Energy evaluation not finite"), std::string::npos);
    EXPECT_EQ(w.energy_history.back(), non_finite_objective_value);
    EXPECT_EQ(shape_energy_objective(n, x.data(), nullptr, &w), non_finite_objective_value);
    working.set_gdim(w.current_gdim);
    working.set_mesh(2);
}

// Seeded, ISRES repeats itself; every coefficient stays within its bounds.
TEST_F(FittingRun, IsresRunsRepeatWithTheSeed)
{
    w.ui.comboBox_sf2->setCurrentIndex(1);
    w.ui.comboBox_sf3->setCurrentIndex(2);
    w.ui.lineEdit_ISRES_Lmax_fit->setText("8");
    w.ui.lineEdit_ISRES_max_fun->setText("25");
    const Eigen::MatrixXd start_y = shell.midplane_surface->yc;
    const Eigen::MatrixXd start_x = shell.midplane_surface->xc;
    const Eigen::MatrixXd start_z = shell.midplane_surface->zc;
    std::vector<double> first;
    for (int run = 0; run < 2; ++run) {
        shell.midplane_surface->set_coefficients(start_x, start_y, start_z);
        nlopt_srand(2024);
        testing::internal::CaptureStdout();
        w.on_pushButton_start_ISRES_clicked();
        testing::internal::GetCapturedStdout();
        if (run == 0) first = w.energy_history;
    }
    EXPECT_TRUE(g_message_boxes.isEmpty());
    EXPECT_NE(
        report_text().find(
            "---------STARTING ISRES OPTIMIZATION-----------\nNumber of fitting parameters: "),
        std::string::npos);
    EXPECT_EQ(w.energy_history, first);
    EXPECT_GT(first.size(), 20u);
    // Centring moved the l = 0 row before the run; every other row stays within 0.1.
    for (int k = 1; k < start_y.rows(); ++k)
        EXPECT_LE(std::fabs(shell.midplane_surface->yc(k) - start_y(k)), 0.1 + 1e-12) << k;
}

TEST_F(FittingRun, IsresWithoutThreeFieldsAsksForThem)
{
    w.ui.comboBox_sf2->setCurrentIndex(0);
    w.stop_requested = true;
    w.on_pushButton_start_ISRES_clicked();
    QTest::qWait(100);
    EXPECT_EQ(g_message_boxes, QStringList{"Please select three scalar fields first."});
    EXPECT_FALSE(w.stop_requested);
    EXPECT_EQ(report_text(), "");
}

}  // namespace

int main(int argc, char** argv) { return window_test::run_all(argc, argv); }
