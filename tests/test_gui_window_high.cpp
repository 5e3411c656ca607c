// Start-up of the High resolution edition (a heavier window than Lite's, so a
// program of its own).
#include "window_test_support.h"

TEST(HighResolutionWindow, StartsWithItsResolutionAndBanner)
{
    std::vector<std::pair<int, QString>> states;
    std::unique_ptr<Plicora> window = window_test::start_window(high_resolution_edition, &states);
    window_test::expect_started(*window, high_resolution_edition, states);
    EXPECT_EQ(window->display_triangles->GetNumberOfCells(), 19996);
    EXPECT_EQ(window->symmetry_mask_x.size(), 1369u);
}

int main(int argc, char** argv) { return window_test::run_all(argc, argv); }
