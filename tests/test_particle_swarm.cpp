// Particle swarm: random factors, velocity rule and clamp, and whole runs on
// a small shell (bests, history, the end, early stops, refusals).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>

#include "geometry/numeric_toolbox.h"
#include "optimization/particle_swarm.h"
#include "test_own_optimizers_support.h"

namespace {

using Eigen::MatrixXd;
using Eigen::VectorXd;
using run_test::recorder;
using run_test::run_shell;

// ---------------------------------------------------------- motion parts

TEST(SwarmRandomFactors, FifteenBitDrawsOnMinusOneToOne) {
    // Reseeding gives both loops the same stream, and the exact comparison fixes one draw per
    // element in index order. By the formula a draw of 0 gives -1, 32767 gives 1 and 16383 gives
    // about -0.00003.
    std::srand(99);
    VectorXd expected(500);
    for (int i = 0; i < 500; ++i) expected(i) = -1.0 + 2.0 * random_draw() / 32767.0;
    std::srand(99);
    VectorXd r(500);
    fill_symmetric_uniform(r);
    EXPECT_EQ(r, expected);
    EXPECT_GE(r.minCoeff(), -1.0);
    EXPECT_LE(r.maxCoeff(), 1.0);
    EXPECT_LT(r.minCoeff(), -0.9);  // both signs: a term can push away from a best
    EXPECT_GT(r.maxCoeff(), 0.9);
}

TEST(SwarmClamp, FromAboveOnly) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value, limit, expected;
    };
    // The limit is an upper bound and not a bound on magnitude: -0.7 under 0.5 stays as it is,
    // while 0.0 under -0.2 is pulled down to -0.2.
    const Case cases[] = {{0.7, 0.5, 0.5},   {-0.7, 0.5, -0.7}, {0.5, 0.5, 0.5},
                          {-1e9, 0.5, -1e9}, {0.0, 0.0, 0.0},   {0.3, 0.0, 0.0},
                          {0.0, -0.2, -0.2}};
    for (const Case& c : cases) {
        MatrixXd m = MatrixXd::Constant(2, 3, c.value);
        clamp_from_above(m, c.limit);
        EXPECT_TRUE((m.array() == c.expected).all()) << c.value << " limit " << c.limit;
    }
    // NaN has to pass through, so that a broken velocity stays visible. A clamp written as
    // std::min(limit, x) would return the limit for it. NaN equals nothing, itself included, hence
    // isnan instead of the comparison above.
    MatrixXd m(1, 1);
    m(0, 0) = nan;
    clamp_from_above(m, 0.5);
    EXPECT_TRUE(std::isnan(m(0, 0)));
}

// One block of two particles with known positions and bests.
swarm_block two_particle_block() {
    // Rows are coefficients and columns are particles. Eigen's comma initializer fills row by row,
    // so particle 0 stands at 1, 3, 5, 7 with its best at 0, 1, 9, -2, and particle 1's best is 3,
    // 1, 6, 0.
    swarm_block b;
    b.position = MatrixXd(4, 2);
    b.position << 1, 2, 3, 4, 5, 6, 7, 8;
    b.best_position = MatrixXd(4, 2);
    b.best_position << 0, 3, 1, 1, 9, 6, -2, 0;
    b.velocity = MatrixXd(4, 2);
    b.velocity << 0.1, 0.2, -0.3, 0.4, 0.5, -0.6, 0.7, 0.8;
    return b;
}

TEST(SwarmVelocity, RuleWithTheGlobalBestFactorDrawnFirst) {
    particle_swarm_settings s;
    s.w = 0.07;
    s.c1 = 2;
    s.c2 = 1.5;
    // With index 0 the particle is itself the global best and both terms aim at one column; with 1
    // the global term reads the other particle's column. For index 1, row 0 gives 0.07 * 0.1 + 2 *
    // r_p * (0 - 1) + 1.5 * r_g * (3 - 1).
    for (int best_index : {0, 1}) {
        swarm_block b = two_particle_block();
        const swarm_block before = b;
        // The expected factors are drawn first, global before own, and the seed is then set again
        // so that update_velocity meets the same numbers. Swapping the two fills would pair each
        // factor with the wrong term.
        std::srand(17);
        VectorXd r_g(4), r_p(4);
        fill_symmetric_uniform(r_g);
        fill_symmetric_uniform(r_p);
        std::srand(17);
        VectorXd work_g(4), work_p(4);
        update_velocity(b, 0, best_index, s, work_g, work_p);
        for (int i = 0; i < 4; ++i) {
            const double x = before.position(i, 0);
            const double want = s.w * before.velocity(i, 0) +
                                s.c1 * r_p(i) * (before.best_position(i, 0) - x) +
                                s.c2 * r_g(i) * (before.best_position(i, best_index) - x);
            EXPECT_DOUBLE_EQ(b.velocity(i, 0), want) << i;
        }
        // The other particle and every position are untouched.
        EXPECT_EQ(b.velocity.col(1), before.velocity.col(1));
        EXPECT_EQ(b.position, before.position);
    }
}

// Zero weights make the new velocity zero whatever the bests and random factors are. The limit
// keeps its default here, and the particle stays still only while that default is not negative,
// since the clamp would turn zero into a negative limit.
TEST(SwarmVelocity, StillSwarmWithoutWeights) {
    particle_swarm_settings s;
    s.w = 0;
    s.c1 = 0;
    s.c2 = 0;
    particle_swarm_state state;
    state.reset(4, 2, 1);
    for (swarm_block& b : state.block) b = two_particle_block();
    const MatrixXd start = state.block[1].position;
    move_particle(state, 1, s);
    EXPECT_EQ(state.block[1].position, start);
    EXPECT_TRUE((state.block[1].velocity.col(1).array() == 0).all());
}

TEST(SwarmMotion, ClampsWholeMatricesThenSteps) {
    particle_swarm_settings s;
    s.w = 1;
    s.c1 = 0;
    s.c2 = 0;
    s.max_velocity = -0.25;
    particle_swarm_state state;
    state.reset(3, 2, 1);
    // Particle 0 moves first: the unmoved particle 1's zero velocity is above
    // the negative limit and is clamped with it.
    move_particle(state, 0, s);
    // With w = 1 and no pull the velocity stays 0 until the clamp makes it -0.25. Particle 0 then
    // steps from 0 to -0.25, which shows that the clamp comes before the step; stepping first
    // would leave it at 0. Particle 1 has the clamped velocity but has not stepped yet.
    for (const swarm_block& b : state.block) {
        EXPECT_TRUE((b.velocity.array() == -0.25).all());
        EXPECT_TRUE((b.position.col(0).array() == -0.25).all());
        EXPECT_TRUE((b.position.col(1).array() == 0).all());
    }
}

// --------------------------------------------------------------- whole runs

particle_swarm_settings run_settings(int population, int iterations) {
    particle_swarm_settings s;
    s.lmax_fit = 3;
    s.iterations = iterations;
    s.sigma = 2.0;
    s.tolcon = 0.0;
    s.population = population;
    // Bounds the search for starting shapes, so that a run whose shapes all intersect still ends.
    s.max_start_attempts = 50;
    return s;
}

// What a test inspects after run() has returned, when the shell and the recorder no longer exist.
struct run_outcome {
    particle_swarm_result result;
    std::vector<std::string> reports;
    shell_test::shape start, end;
    int plots = 0;
};

// Each call builds its own shell and recorder, so the runs of a test share just the global random
// state, which is reset here. The recorder's hooks point back at it, so it must stay in place
// until the run is over.
run_outcome run(const particle_swarm_settings& s, unsigned seed,
                const std::function<void(recorder&, shell_object&)>& adjust = {}) {
    auto shell = run_shell();
    recorder rec(*shell);
    // Called after the recorder has filled the hooks, so that a test can replace them, and before
    // the start shape is noted.
    if (adjust) adjust(rec, *shell);
    run_outcome o;
    o.start = shell_test::shape_of(*shell->midplane_surface);
    // Emptying the cache calls srand itself, so the seed has to be set afterwards; in the other
    // order the seed would have no effect on the run.
    run_test::empty_gaussian_cache();
    std::srand(seed);
    // The list of 25 widths matches (L + 1)^2 for run_shell's default L of 4.
    o.result = run_swarm(*shell, s, std::vector<double>(25, s.sigma), rec.hooks);
    o.end = shell_test::shape_of(*shell->midplane_surface);
    o.reports = rec.reports;
    o.plots = static_cast<int>(rec.plots.size());
    return o;
}

TEST(SwarmRun, PopulationsAndIterationCounts) {
    for (int P : {1, 3}) {
        for (int iterations : {0, 2}) {
            SCOPED_TRACE(testing::Message() << "P " << P << " iterations " << iterations);
            const run_outcome o = run(run_settings(P, iterations), 5);
            const particle_swarm_state& st = o.result.state;
            const auto count = [&](const std::string& prefix) {
                int n = 0;
                for (const std::string& r : o.reports) n += r.compare(0, prefix.size(), prefix) == 0;
                return n;
            };
            EXPECT_EQ(count("Initializing particle number: "), P);
            EXPECT_EQ(count(" Done!\n"), P);
            // One line for each particle in each iteration: 3 particles over 2 iterations give 6,
            // and no iterations give none.
            EXPECT_EQ(count("Current energy: "), P * iterations);
            // Every particle starts as the start shape with one coefficient moved.
            for (int j = 0; j < P; ++j) {
                // Blocks 0, 1 and 2 hold the x, y and z coefficients, and count() gives the number
                // of nonzero differences. The sum is checked only without iterations, because
                // later moves may change every coefficient.
                const int changed = int((st.block[0].position.col(j) - o.start.xc).count()) +
                                    int((st.block[1].position.col(j) - o.start.yc).count()) +
                                    int((st.block[2].position.col(j) - o.start.zc).count());
                if (iterations == 0) {
                    EXPECT_LE(changed, 1) << "particle " << j;
                }
            }
            // Without iterations no position is evaluated, so there is no best to install and the
            // surface must read exactly as before the run.
            if (iterations == 0) {
                EXPECT_EQ(o.result.end, swarm_end::no_best_recorded);
                EXPECT_TRUE(st.history.empty());
                EXPECT_EQ(o.end.xc, o.start.xc);
                EXPECT_EQ(o.end.yc, o.start.yc);
                EXPECT_EQ(o.end.zc, o.start.zc);
                continue;
            }
            ASSERT_EQ(o.result.end, swarm_end::best_installed);
            ASSERT_FALSE(st.history.empty());
            // An entry is added only for a strictly lower energy, so a tie with the global best
            // must not lengthen the history.
            for (std::size_t i = 1; i < st.history.size(); ++i)
                EXPECT_LT(st.history[i], st.history[i - 1]);
            EXPECT_EQ(st.history.back(), st.global_best_energy);
            EXPECT_EQ(st.best_energy[static_cast<std::size_t>(st.best_index)], st.global_best_energy);
            for (double e : st.best_energy) EXPECT_GE(e, st.global_best_energy);
            // The working surface holds the best particle's best position.
            EXPECT_EQ(o.end.xc, st.block[0].best_position.col(st.best_index));
            EXPECT_EQ(o.end.yc, st.block[1].best_position.col(st.best_index));
            EXPECT_EQ(o.end.zc, st.block[2].best_position.col(st.best_index));
            EXPECT_EQ(o.reports.back(),
                      "Terminating particle swarm optimization -- updating to current best "
                      "configuration\n");
            // Each new global best is plotted, and the end plots once more.
            EXPECT_EQ(o.plots, static_cast<int>(st.history.size()) + 1);
        }
    }
}

TEST(SwarmRun, FirstReportShowsTheUnsetGlobalBest) {
    const run_outcome o = run(run_settings(2, 1), 8);
    // Only the first energy line is looked at. It still shows 1e+20 because it is written before
    // its own energy can become the global best; later lines may show a real one.
    for (const std::string& r : o.reports)
        if (r.compare(0, 16, "Current energy: ") == 0) {
            EXPECT_NE(r.find("\tCurrent best:  1e+20"), std::string::npos) << r;
            break;
        }
}

TEST(SwarmRun, SameSeedSameRun) {
    const particle_swarm_settings s = run_settings(3, 2);
    // Equal seeds are not enough by themselves: the first run may leave a Gaussian deviate cached,
    // which would shift the draws of the second if run() did not empty the cache.
    const run_outcome a = run(s, 31), b = run(s, 31);
    EXPECT_EQ(a.reports, b.reports);
    EXPECT_EQ(a.end.xc, b.end.xc);
    EXPECT_EQ(a.end.yc, b.end.yc);
    EXPECT_EQ(a.end.zc, b.end.zc);
    EXPECT_EQ(a.result.state.history, b.result.state.history);
}

TEST(SwarmRun, StopDuringInitialisationKeepsTheStartShape) {
    // Three particles take three pumps to initialise, so both stops fall before the swarm is
    // complete, the second with one particle already past its pump.
    for (int stop_at_pump : {1, 2}) {
        const run_outcome o = run(run_settings(3, 2), 4, [&](recorder& rec, shell_object&) {
            rec.stop = true;  // raised before the run: cleared by it
            // The counter is shared because the hook is called after this lambda has returned; a
            // captured reference to a local would dangle.
            auto pumps = std::make_shared<int>(0);
            rec.hooks.process_events = [&rec, pumps, stop_at_pump] {
                if (++*pumps == stop_at_pump) rec.stop = true;
            };
        });
        EXPECT_EQ(o.result.end, swarm_end::stopped_in_start);
        EXPECT_EQ(o.end.xc, o.start.xc);
        EXPECT_EQ(o.end.yc, o.start.yc);
        EXPECT_EQ(o.end.zc, o.start.zc);
        EXPECT_EQ(o.reports.back(),
                  "Terminating particle swarm optimization -- keeping the starting configuration\n");
    }
}

TEST(SwarmRun, StopInTheIterationsInstallsTheBestSoFar) {
    const run_outcome o = run(run_settings(3, 5), 4, [](recorder& rec, shell_object&) {
        auto pumps = std::make_shared<int>(0);
        // 3 initialisation pumps, then the first evaluation pass of three.
        rec.hooks.process_events = [&rec, pumps] {
            if (++*pumps == 6) rec.stop = true;
        };
    });
    // The first pass has already evaluated all three particles, so this stop installs a best,
    // unlike one during initialisation, which keeps the start.
    ASSERT_EQ(o.result.end, swarm_end::best_installed);
    const particle_swarm_state& st = o.result.state;
    EXPECT_EQ(o.end.xc, st.block[0].best_position.col(st.best_index));
}

TEST(SwarmRun, NoIntersectionFreeStartWithinTheCap) {
    particle_swarm_settings s = run_settings(2, 2);
    s.max_start_attempts = 4;
    int tests = 0;
    const run_outcome o = run(s, 4, [&](recorder& rec, shell_object&) {
        rec.hooks.shape_intersects = [&tests] {
            ++tests;
            return 1;
        };
    });
    // The first particle uses up the whole cap and the run ends there. Going on to the second
    // particle would give 8 tests.
    EXPECT_EQ(tests, 4);
    EXPECT_EQ(o.result.end, swarm_end::no_start_found);
    EXPECT_EQ(o.end.xc, o.start.xc);
    EXPECT_EQ(o.end.yc, o.start.yc);
    EXPECT_EQ(o.end.zc, o.start.zc);
    bool reported = false;
    for (const std::string& r : o.reports) reported |= r.find("after 4 attempts") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST(SwarmRun, IntersectingPositionsNeverBecomeBests) {
    // Clean starts, then every evaluated position intersects.
    const run_outcome o = run(run_settings(2, 2), 6, [](recorder& rec, shell_object&) {
        auto calls = std::make_shared<int>(0);
        // Calls 1 and 2 are the start tests of the two particles and answer no; from the third
        // call on, every shape counts as intersecting.
        rec.hooks.shape_intersects = [calls] { return ++*calls > 2 ? 1 : 0; };
    });
    EXPECT_EQ(o.result.end, swarm_end::no_best_recorded);
    // Both values are the unset ones. A particle's own best starts at 1e40, above the global 1e20,
    // so they show that no evaluation was recorded at either level.
    for (double e : o.result.state.best_energy) EXPECT_EQ(e, 1e40);
    EXPECT_EQ(o.result.state.global_best_energy, 1e20);
    EXPECT_EQ(o.end.xc, o.start.xc);
}

// Moduli of 1e308 overflow, so no position has a finite energy: the end
// says so instead of keeping a start it did not choose.
TEST(SwarmRun, NoFiniteEnergyEndsStoppedAtTheStart) {
    // 1e308 is itself still a finite double, whose maximum is about 1.8e308, so the setter
    // receives an ordinary number and the overflow arises only in the energy.
    const run_outcome o = run(run_settings(2, 2), 4, [](recorder&, shell_object& shell) {
        shell.set_young_modulus(1e308);
    });
    EXPECT_EQ(o.result.end, swarm_end::no_finite_energy);
    EXPECT_EQ(o.result.state.global_best_energy, 1e20);
    EXPECT_EQ(o.reports.back(), "PSO stopped\nNo evaluation gave a finite energy; the working "
                                "shape keeps its start coefficients.\n");
    EXPECT_EQ(o.end.xc, o.start.xc);
    EXPECT_EQ(o.end.yc, o.start.yc);
    EXPECT_EQ(o.end.zc, o.start.zc);
}

TEST(SwarmRun, PopulationBelowOneOrBeyondMemoryIsRefused) {
    // 2000000000 still fits an int, so it arrives as a valid count; but a single double per
    // particle would already take 16 GB.
    for (int P : {0, -3, 2000000000}) {
        bool pumped = false;
        const run_outcome o = run(run_settings(P, 2), 4, [&](recorder& rec, shell_object&) {
            rec.hooks.process_events = [&pumped] { pumped = true; };
        });
        EXPECT_EQ(o.result.end, swarm_end::refused);
        // The refusal is the only report, and it comes before any event is pumped or the shape is
        // touched. This has to be an ASSERT because the next check reads reports[0].
        ASSERT_EQ(o.reports.size(), 1u);
        EXPECT_NE(o.reports[0].find(P < 1 ? "is below 1: particle swarm optimization not started."
                                          : "is too large for the swarm's memory"),
                  std::string::npos);
        EXPECT_FALSE(pumped);
        EXPECT_EQ(o.end.xc, o.start.xc);
    }
}

}  // namespace
