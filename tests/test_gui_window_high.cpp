// Start-up of the High resolution edition (a heavier window than Lite's, so a
// program of its own), and the largest session it writes at its own settings.
#include "window_test_support.h"

#include "geometry/sh_surface.h"
#include "shell/shell_object.h"
#include "test_session_support.h"

TEST(HighResolutionWindow, StartsWithItsResolutionAndBanner)
{
    window_test::expect_edition_starts(high_resolution_edition, 19996, 1369);
}

// "Save shp3" brings the working degree up to the fields' 70; the session
// saved after it must open again within the session budget.
TEST(HighResolutionWindow, SessionAfterAShapeSaveAtDegree70Opens)
{
    window_test::watch_dialogs();
    std::unique_ptr<Plicora> w = window_test::start_window(high_resolution_edition);
    session_test::scratch_dir dir;
    session_test::write_file(dir.file("shape.shp3"),
                             "n_shapes = 1\nL_max = 1\nn_components = 4\nx\ty\tz\tgeneA\n"
                             "0\t0\t0\t1\n60\t0\t0\t0\n0\t-40\t0\t0.5\n0\t0\t-30\t0\n");
    w->import_shp3(dir.file("shape.shp3"));
    ASSERT_TRUE(w->save_shape(dir.file("saved.shp3")));
    ASSERT_EQ(w->current_lmax, 70);
    ASSERT_TRUE(w->save_session(dir.file("at70.pcs")));
    w->open_session(dir.file("at70.pcs"));
    EXPECT_TRUE(window_test::g_message_boxes.isEmpty())
        << window_test::g_message_boxes.join("; ").toStdString();
    EXPECT_EQ(w->current_lmax, 70);
    EXPECT_EQ(w->shell->expression_field_surface->basis->L_max, 70);
    EXPECT_EQ(w->shell->expression_field_surface->field_coefficients.cols(), 1);
}

int main(int argc, char** argv) { return window_test::run_all(argc, argv); }
