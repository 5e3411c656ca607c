// The energy evaluation allocates nothing once its work matrices are sized.
// Counts every malloc of this program (glibc) while the evaluation runs.

#include <gtest/gtest.h>

#include <cstddef>

#include "test_shell_support.h"

extern "C" void* __libc_malloc(std::size_t size);

namespace {
bool counting = false;
long allocations = 0;
}  // namespace

extern "C" void* malloc(std::size_t size) {
    if (counting) ++allocations;
    return __libc_malloc(size);
}

namespace {

using namespace shell_test;

TEST(ShellAllocation, EnergyEvaluationAllocatesNothing) {
    auto shell = make_shell(6, 24, 1, 4);
    set_shape(*shell->midplane_surface, scaled(random_shape(6, 4, 9u, 0.05), 1.1));
    shell->energy(1);
    shell->stretch_and_bending_energy();  // first call after the sizing

    allocations = 0;
    counting = true;
    double sum = 0;
    for (int k = 0; k < 5; ++k) sum += shell->stretch_and_bending_energy();
    sum += shell->energy(0);
    counting = false;
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(std::isfinite(sum));

    // The counter does see allocations.
    counting = true;
    Eigen::MatrixXd m(100, 100);
    counting = false;
    EXPECT_GT(allocations, 0);
    m.setZero();
}

}  // namespace
