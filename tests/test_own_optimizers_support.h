#ifndef KORVEL_TESTS_TEST_OWN_OPTIMIZERS_SUPPORT_H
#define KORVEL_TESTS_TEST_OWN_OPTIMIZERS_SUPPORT_H

// A small shell as a Monte Carlo or swarm run finds it, and hooks that
// record what a run reports and draws.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "geometry/numeric_toolbox.h"
#include "optimization/run_hooks.h"
#include "test_shell_support.h"

namespace run_test {

// Reference: a sphere of radius 100 with two bumps; working shape: the same
// with one more coefficient moved; working surface on the run mesh (id 1);
// offsets and constraint surface current, as after the run's display build.
inline std::unique_ptr<shell_object> run_shell(int L = 4, int gdim = 12) {
    auto shell = shell_test::make_shell(L, gdim, 2, L);
    shell_test::set_bumped_reference(*shell);
    sh_surface& mid = *shell->midplane_surface;
    mid.yc(6) += 4;
    mid.compute_geometry();
    mid.set_mesh(1);
    shell->update_reference_state();
    return shell;
}

// Records the reports and the drawing calls; the intersection test is the
// shell's own outer-against-constraint test unless replaced.
struct recorder {
    bool stop = false;
    std::vector<std::string> reports;
    int shows = 0;
    std::vector<std::vector<double>> plots;
    int intersection_calls = 0;
    run_hooks hooks;

    explicit recorder(shell_object& shell) {
        hooks = silent_run_hooks(stop);
        hooks.report = [this](const std::string& t) { reports.push_back(t); };
        hooks.show_shape = [this] { ++shows; };
        hooks.plot_energy = [this](const std::vector<double>& h) { plots.push_back(h); };
        hooks.shape_intersects = [this, &shell] {
            ++intersection_calls;
            return shell.outer_hits_constraint_surface();
        };
    }

    int count_starting_with(const std::string& prefix) const {
        int n = 0;
        for (const std::string& r : reports) n += r.compare(0, prefix.size(), prefix) == 0;
        return n;
    }
};

// random_gaussian keeps its second deviate for the next call anywhere; runs
// compared for equal seeds must both start with that cache empty.
inline void empty_gaussian_cache() {
    std::srand(1);
    const int first = random_draw();
    std::srand(1);
    random_gaussian(0, 1);
    if (random_draw() != first) random_gaussian(0, 1);  // it drew and cached one: take it
}

inline bool same_shape(const sh_surface& s, const shell_test::shape& c) {
    return s.xc == c.xc && s.yc == c.yc && s.zc == c.zc;
}

}  // namespace run_test

#endif
