// Start-up of the Low resolution edition (a heavier window than Lite's, so a
// program of its own).
#include "window_test_support.h"

TEST(LowResolutionWindow, StartsWithItsResolutionAndBanner)
{
    window_test::expect_edition_starts(low_resolution_edition, 5120, 1369);
}

int main(int argc, char** argv) { return window_test::run_all(argc, argv); }
