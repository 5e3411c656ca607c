// Start-up of the High resolution edition (a heavier window than Lite's, so a
// program of its own).
#include "window_test_support.h"

TEST(HighResolutionWindow, StartsWithItsResolutionAndBanner)
{
    window_test::expect_edition_starts(high_resolution_edition, 19996, 1369);
}

int main(int argc, char** argv) { return window_test::run_all(argc, argv); }
