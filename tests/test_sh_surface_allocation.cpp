// The optimizers' inner-loop computations must not allocate: every heap
// allocation made while they run is counted here.

#include <gtest/gtest.h>

#include <utility>

#include "allocation_counter.h"
#include "geometry/sh_surface.h"

namespace {

template <typename F>
long allocations_during(F f)
{
    return allocation_counter::during(f).allocations;
}

TEST(sh_surface_allocation, inner_loop_computations_allocate_nothing)
{
    Eigen::setNbThreads(2);
    // A mid-size grid (one thread; the edition sizes below use two).
    sh_surface s(12, 40, 2);
    s.scale(2.0);
    s.compute_geometry();  // first use: thread team and buffers exist now
    s.compute_mean_curvature();
    s.compute_volume();

    for (int round = 0; round < 3; ++round) {
        s.xc(5) += 0.01;
        EXPECT_EQ(allocations_during([&] { s.compute_mean_curvature(); }), 0);
        EXPECT_EQ(allocations_during([&] { s.compute_volume(); }), 0);
        EXPECT_EQ(allocations_during([&] { s.compute_geometry(); }), 0);
    }
    // The counter itself works.
    EXPECT_GT(allocations_during([] { Eigen::MatrixXd m(100, 100); m.setZero(); }), 0);

    // Small grids take the single-threaded path.
    sh_surface t(2, 10, 2);
    t.compute_geometry();
    EXPECT_EQ(allocations_during([&] { t.compute_mean_curvature(); }), 0);
    EXPECT_EQ(allocations_during([&] { t.compute_volume(); }), 0);
}

// The separable synthesis at an edition's size and on an odd grid (whose
// middle φ node has no mirror), on two threads.
TEST(sh_surface_allocation, synthesis_at_edition_sizes_allocates_nothing)
{
    Eigen::setNbThreads(2);
    for (const auto& [L, gdim] : {std::pair{36, 60}, std::pair{22, 31}}) {
        sh_surface s(L, gdim, 1);
        s.compute_geometry();
        s.compute_volume();
        s.zc(7) -= 0.02;
        EXPECT_EQ(allocations_during([&] { s.compute_geometry(); }), 0) << L << " " << gdim;
        EXPECT_EQ(allocations_during([&] { s.compute_mean_curvature(); }), 0) << L << " " << gdim;
        EXPECT_EQ(allocations_during([&] { s.compute_volume(); }), 0) << L << " " << gdim;
    }
}

}  // namespace
