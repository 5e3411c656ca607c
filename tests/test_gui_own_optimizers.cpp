// The Monte Carlo and particle-swarm start slots and drivers in a real
// window of the Lite edition: refusal, start report, truncation, the runs'
// reports, stops, the one-run guard and the mesh restored afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <vtkPolyData.h>  // before the window helpers, which use it

#include <memory>
#include <string>

#include "geometry/sh_surface.h"
#include "plicora.h"
#include "shape_file_fixture.h"
#include "shell/shell_object.h"
#include "window_test_support.h"

using namespace shape_fixture;

namespace {

using window_test::g_message_boxes;
using window_test::occurrences;

// Each test starts from the same banded shape, with run limits small enough to finish quickly and
// an empty report, so the text it reads comes from its own actions. The window w and its shell
// come from the base class. The start slots are called directly and block until the run returns;
// whatever must happen during a run is therefore queued on a timer beforehand.
class OwnOptimizerStart : public window_test::shown_lite_window {
protected:
    scratch_dir dir;

    void SetUp() override {
        const std::string path = dir.file("embryo.shp3");
        write_text(path, banded_ellipsoid_text());
        testing::internal::CaptureStdout();
        w.import_shp3(path);
        testing::internal::GetCapturedStdout();
        // Drops the boxes the import may have opened, so that a test counts its own.
        g_message_boxes.clear();
        // Short runs.
        w.ui.lineEdit_MMC_maxiter->setText("2");
        // Degree 3 means (3 + 1) * (3 + 1) = 16 coefficients per coordinate, the 16 in the
        // truncation checks below.
        w.ui.lineEdit_MMC_Lmax_fit->setText("3");
        w.ui.lineEdit_PSO_maxiter->setText("1");
        w.ui.lineEdit_PSO_pop_size->setText("2");
        w.ui.lineEdit_PSO_Lmax_fit->setText("3");
        // Comes after the import, so that the import's lines are gone from the report too.
        w.on_pushButton_clear_clicked();
    }

    // Any entry after "none" passes, the coordinates included.
    void select_fold1_fields() {
        // Entry 0 is "none", 1 to 3 are the coordinates and 4 is the first named field, so this
        // picks two coordinates and one field.
        w.ui.comboBox_sf1->setCurrentIndex(1);
        w.ui.comboBox_sf2->setCurrentIndex(2);
        w.ui.comboBox_sf3->setCurrentIndex(4);
    }

    std::string report_text() const { return window_test::report_lines(w); }
};

TEST_F(OwnOptimizerStart, RefusedUntilThreeFold1FieldsAreChosen) {
    // A copy, not a reference: the refused starts must leave the live matrix equal to it.
    const Eigen::MatrixXd before = shell.midplane_surface->xc;
    for (int chosen = 0; chosen < 3; ++chosen) {
        QComboBox* boxes[3] = {w.ui.comboBox_sf1, w.ui.comboBox_sf2, w.ui.comboBox_sf3};
        // The first `chosen` boxes get a field and the rest "none": with chosen = 2 the entries
        // are 4, 4, 0. Three chosen fields would start a run, so the loop ends at two.
        for (int b = 0; b < 3; ++b) boxes[b]->setCurrentIndex(b < chosen ? 4 : 0);
        for (void (Plicora::*slot)() : {&Plicora::on_pushButton_start_clicked,
                                        &Plicora::on_pushButton_start_PSO_clicked}) {
            g_message_boxes.clear();
            // Set beforehand so that the slot's clearing of it can be seen even though the start
            // is refused.
            w.stop_requested = true;
            (w.*slot)();
            EXPECT_EQ(g_message_boxes, QStringList{"Please select three scalar fields."});
            EXPECT_FALSE(w.stop_requested);  // cleared before the check
        }
    }
    // The refusal goes to the message box alone and leaves no line in the report.
    EXPECT_EQ(report_text(), "");
    EXPECT_EQ(shell.midplane_surface->xc, before);
}

TEST_F(OwnOptimizerStart, MonteCarloReportsTruncatesAndRestoresTheMesh) {
    select_fold1_fields();
    sh_surface& mid = *shell.midplane_surface;
    const Eigen::Index rows = mid.xc.rows();
    mid.xc(20) = 0.5;  // degree 4, above the fitting degree 3
    // Index 18 is of degree 4 as well, whose coefficients take indices 16 to 24. The two surfaces
    // get different nonzero entries, so each truncation has something to remove.
    shell.undeformed_surface->zc(18) = -0.25;
    const int mesh_before = mid.mesh->mesh_id;

    w.on_pushButton_start_clicked();

    const std::string text = report_text();
    // The banner runs straight into the shell's session block.
    EXPECT_EQ(text.rfind("---------STARTING CONFIGURATION --------------version\n", 0), 0u) << text.substr(0, 200);
    const std::size_t status = text.find("\nActive region area fraction:");
    const std::size_t line6 = text.find("Using input morphology both as reference and starting configurations.\n");
    const std::size_t energies = text.find("Shear and stretch: ");
    // A failed find returns npos, the largest size. A missing second text therefore fails the
    // comparison with the third, and a missing third makes the search that starts from it fail.
    ASSERT_NE(status, std::string::npos);
    EXPECT_LT(status, line6);
    EXPECT_LT(line6, energies);
    EXPECT_NE(text.find("\nTotal energy:\n", energies), std::string::npos);
    EXPECT_NE(text.find("---------STARTING METROPOLIS MONTECARLO OPTIMIZATION-----------\n"
                        "Maximum number of iterations: 2\nConstraint penalty factor: 1000\n\n"
                        "Fitting coefficients up to Lmax: 3\n\nTemperature: 5000\n"
                        "------------------------------"),
              std::string::npos);
    EXPECT_NE(text.find("Starting-shape intersection test result: 0\n"), std::string::npos);
    // The column header is printed once per iteration, hence 2 for the limit of 2.
    EXPECT_EQ(occurrences(text, "Iteration\tIntersect\tVolcon %\tAccept\tReject\tFunEvals\n"), 2);
    EXPECT_EQ(text.find("Optimization stopped at user's request"), std::string::npos);

    // Both surfaces lose what lies above the fitting degree; their rows stay.
    EXPECT_EQ(mid.xc.rows(), rows);
    // With 16 coefficients kept, the rows from index 16 on must be exactly zero, the 0.5 at index
    // 20 among them.
    EXPECT_TRUE((mid.xc.bottomRows(rows - 16).array() == 0).all());
    EXPECT_TRUE((shell.undeformed_surface->zc.bottomRows(rows - 16).array() == 0).all());
    // The working mesh is back, with its offsets.
    EXPECT_EQ(mid.mesh->mesh_id, mesh_before);
    EXPECT_EQ(shell.outer_surface_points.size(), static_cast<std::size_t>(mid.mesh->n_vertices));
    EXPECT_EQ(w.lmax_fit, 3);
    // One step size per coefficient of the whole surface, not just for the 16 that are fitted.
    EXPECT_EQ(w.mc_step_size.size(), static_cast<std::size_t>(rows));
    EXPECT_FALSE(w.run_in_progress);
}

TEST_F(OwnOptimizerStart, MonteCarloStopAfterTheFirstIteration) {
    select_fold1_fields();
    // A limit well above one iteration, so that a single header in the report shows the stop and
    // not the limit.
    w.ui.lineEdit_MMC_maxiter->setText("5");
    // Delivered by the first iteration's event pump.
    QTimer::singleShot(0, [this] { w.on_pushButton_stop_clicked(); });
    w.on_pushButton_start_clicked();
    const std::string text = report_text();
    EXPECT_EQ(occurrences(text, "Iteration\tIntersect"), 1);
    // The stop text is 38 characters long, so this requires it to be the very end of the report.
    EXPECT_EQ(text.substr(text.size() - 38), "Optimization stopped at user's request");
    // A stopped run must put the working mesh back just as a finished one does.
    EXPECT_EQ(shell.midplane_surface->mesh->mesh_id, 2);
}

TEST_F(OwnOptimizerStart, SwarmReportsAndInstallsTheBest) {
    select_fold1_fields();
    w.on_pushButton_start_PSO_clicked();
    const std::string text = report_text();
    // Without a grid raise the banner and the settings are one paragraph.
    EXPECT_NE(text.find("---------STARTING PARTICLE SWARM OPTIMIZATION-----------\n"
                        "Maximum number of iterations: 1\nConstraint penalty factor: 1000\n\n"
                        "Fitting coefficients up to Lmax: 3\n\nPopulation size: 2\n"
                        "------------------------------"),
              std::string::npos);
    // One line per particle, and the population is 2.
    EXPECT_EQ(occurrences(text, "Initializing particle number: "), 2);
    EXPECT_EQ(occurrences(text, "Current energy: "), 2);
    EXPECT_NE(text.find("Terminating particle swarm optimization -- "), std::string::npos);
    EXPECT_EQ(shell.midplane_surface->mesh->mesh_id, 2);
    EXPECT_EQ(shell.outer_surface_points.size(),
              static_cast<std::size_t>(shell.midplane_surface->mesh->n_vertices));
}

TEST_F(OwnOptimizerStart, SwarmRaisesTheGridInThreeParagraphs) {
    select_fold1_fields();
    const int gdim = w.current_gdim, fit = w.gdim_fit;
    // A fitting grid finer than the current one makes the start raise the grid first.
    w.gdim_fit = gdim + 2;
    w.on_pushButton_start_PSO_clicked();
    const std::string text = report_text();
    const std::string raise = "---------STARTING PARTICLE SWARM OPTIMIZATION-----------\n"
                              "Increasing Gaussian base point mesh to " +
                              std::to_string(gdim + 2) + "  for accurate fitting. Please wait ..... ";
    // The paragraph is reported again as it grows: first the raise line, then the same with
    // "Done!", then with the settings appended. The shared beginning thus occurs three times, with
    // "Done!" twice and with the settings once.
    EXPECT_EQ(occurrences(text, raise), 3);
    EXPECT_EQ(occurrences(text, raise + "Done!"), 2);
    EXPECT_EQ(occurrences(text, raise + "Done!Maximum number of iterations: 1"), 1);
    EXPECT_EQ(w.current_gdim, gdim + 2);
    EXPECT_EQ(shell.midplane_surface->basis->gdim, gdim + 2);
    // Puts the shell's grid and the window's own two values back separately, since the window
    // keeps its numbers apart from the shell's.
    shell.set_gdim(gdim);
    w.current_gdim = gdim;
    w.gdim_fit = fit;
}

TEST_F(OwnOptimizerStart, SwarmPopulationBelowOneIsRefusedAtStart) {
    select_fold1_fields();
    w.ui.lineEdit_PSO_pop_size->setText("0");
    const Eigen::MatrixXd before = shell.midplane_surface->yc;
    w.on_pushButton_start_PSO_clicked();
    // Compares the whole report, so a banner printed before the refusal would fail here.
    EXPECT_EQ(report_text(), "Population size: \"0\" refused; enter a whole number of at least 1.");
    EXPECT_EQ(shell.midplane_surface->yc, before);
    EXPECT_EQ(shell.midplane_surface->mesh->mesh_id, 2);
    EXPECT_FALSE(w.run_in_progress);
}

TEST_F(OwnOptimizerStart, FittingDegreeThatIsNoDegreeIsRefused) {
    select_fold1_fields();
    const Eigen::MatrixXd before = shell.midplane_surface->xc;
    // One text that is no number, then zero, a negative number and a whole number that is too
    // large.
    for (const char* typed : {"abc", "0", "-2", "100000"}) {
        // Empties the report for each typed text, so a message from the previous round cannot
        // satisfy the searches.
        w.on_pushButton_clear_clicked();
        w.ui.lineEdit_MMC_Lmax_fit->setText(typed);
        w.on_pushButton_start_clicked();
        w.ui.lineEdit_PSO_Lmax_fit->setText(typed);
        w.on_pushButton_start_PSO_clicked();
        const std::string text = report_text();
        EXPECT_EQ(text.find("STARTING"), std::string::npos) << typed;
        EXPECT_NE(text.find("MMC fitting degree"), std::string::npos) << text;
        EXPECT_NE(text.find("PSO fitting degree"), std::string::npos) << text;
    }
    EXPECT_EQ(shell.midplane_surface->xc, before);
    EXPECT_FALSE(w.run_in_progress);
}

TEST_F(OwnOptimizerStart, OneRunAtATime) {
    select_fold1_fields();
    w.ui.lineEdit_MMC_maxiter->setText("3");
    // A second start during the run's event pump is refused, whichever method.
    QTimer::singleShot(0, [this] {
        // Both calls run nested inside the outer start, which is still on the stack. They must
        // return without starting anything, and the outer run must still finish and clear its
        // flag.
        w.on_pushButton_start_PSO_clicked();
        w.on_pushButton_start_clicked();
    });
    w.on_pushButton_start_clicked();
    const std::string text = report_text();
    EXPECT_EQ(occurrences(text, "Optimization in progress: PSO start refused"), 1);
    EXPECT_EQ(occurrences(text, "Optimization in progress: MMC start refused"), 1);
    EXPECT_EQ(occurrences(text, "---------STARTING CONFIGURATION"), 1);
    EXPECT_EQ(text.find("PARTICLE SWARM"), std::string::npos);
    EXPECT_FALSE(w.run_in_progress);
}

TEST_F(OwnOptimizerStart, MonteCarloAboveTheSurfaceDegreeRaisesItFirst) {
    select_fold1_fields();
    const int L = w.current_lmax;
    w.ui.lineEdit_MMC_Lmax_fit->setText(QString::number(L + 1));
    w.on_pushButton_start_clicked();
    EXPECT_EQ(w.current_lmax, L + 1);
    // Degree L + 1 has (L + 2) * (L + 2) coefficients; from degree 22 the rows would grow from 529
    // to 576. The step sizes must grow with them.
    EXPECT_EQ(shell.midplane_surface->xc.rows(), (L + 2) * (L + 2));
    EXPECT_EQ(w.mc_step_size.size(), static_cast<std::size_t>((L + 2) * (L + 2)));
    const std::string text = report_text();
    // The raise must be reported before the run's banner; a missing raise line gives npos and
    // fails as well.
    EXPECT_LT(text.find("Setting new L_max value " + std::to_string(L + 1)),
              text.find("---------STARTING METROPOLIS"));
    // Takes the surfaces back to the degree the test found.
    w.set_lmax(L);
}

}  // namespace

int main(int argc, char** argv) { return window_test::run_all(argc, argv); }
