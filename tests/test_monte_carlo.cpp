// Metropolis Monte Carlo: the move, the acceptance rule and the walk's
// statistics, history and reports on a small shell.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <sstream>

#include "geometry/numeric_toolbox.h"
#include "optimization/monte_carlo.h"
#include "test_own_optimizers_support.h"

namespace {

using run_test::recorder;
using run_test::run_shell;

// The next k of the generator after seeding, without disturbing a later replay.
double uniform_after_seed(unsigned seed) {
    // Reseeding throws away the generator's current state. On return the sequence stands one draw
    // in, so a caller that wants the same value again must seed once more.
    std::srand(seed);
    return random_uniform();
}

// ---------------------------------------------------------------- the move

TEST(MonteCarloMove, RowsOfTheFittingDegreeAndOneCoefficientChanged) {
    // Each row gives the requested degree L, the degree the surface is built with, and the
    // smallest and largest row index that 400 moves must reach. The top is (degree + 1)^2 - 1 with
    // the degree capped by the surface: L = 3 gives 15, and L = 9 on a degree 4 surface gives 24.
    // Row 0 moves only for L = 0.
    struct Case {
        int L;
        int surface_L;
        int lowest, highest;
    };
    // L = 0 always moves the l = 0 row; a degree above the surface's stays
    // within the rows the surface holds.
    const Case cases[] = {{0, 4, 0, 0}, {1, 4, 1, 3}, {3, 4, 1, 15}, {4, 4, 1, 24}, {9, 4, 1, 24}};
    std::srand(11);
    for (const Case& c : cases) {
        auto shell = shell_test::make_shell(c.surface_L, 8, 1, 2);
        sh_surface& s = *shell->midplane_surface;
        const std::vector<double> step(static_cast<std::size_t>(s.xc.rows()), 0.8);
        std::set<int> rows, columns;
        for (int n = 0; n < 400; ++n) {
            // The snapshot has to precede the move, because the old value, the count of changed
            // entries and the undo are all checked against it.
            const shell_test::shape before = shell_test::shape_of(s);
            const coefficient_move m = propose_coefficient_move(s, c.L, step);
            rows.insert(m.row);
            columns.insert(m.column);
            const Eigen::MatrixXd& old = m.column == 1 ? before.xc : m.column == 2 ? before.yc : before.zc;
            EXPECT_EQ(m.old_value, old(m.row));
            // Exactly one entry of one column differs.
            const int changed = int((s.xc - before.xc).count()) + int((s.yc - before.yc).count()) +
                                int((s.zc - before.zc).count());
            // At most one rather than exactly one, since a displacement of zero leaves every entry
            // as it was.
            EXPECT_LE(changed, 1) << "L " << c.L;
            undo_coefficient_move(s, m);
            EXPECT_TRUE(run_test::same_shape(s, before));
        }
        // The set is ordered, so its first and last elements are the extreme rows drawn. Rows in
        // between are not checked.
        EXPECT_EQ(*rows.begin(), c.lowest) << "L " << c.L;
        EXPECT_EQ(*rows.rbegin(), c.highest) << "L " << c.L;
        EXPECT_EQ(columns, (std::set<int>{1, 2, 3}));
    }
}

// Sets one nonzero width and measures the displacements it produces. Degree 3 moves rows 1 to 15,
// so an even draw gives row 5 about 200 of the 3000 moves, enough for a root mean square within
// 0.3 of the width 2.0.
TEST(MonteCarloMove, StepWidthOfTheDrawnRow) {
    auto shell = shell_test::make_shell(3, 8, 1, 2);
    sh_surface& s = *shell->midplane_surface;
    // Row 5 alone has a width: every other move leaves its value in place.
    std::vector<double> step(16, 0.0);
    step[5] = 2.0;
    std::srand(5);
    double sum_sq = 0;
    int n5 = 0;
    for (int n = 0; n < 3000; ++n) {
        const coefficient_move m = propose_coefficient_move(s, 3, step);
        // The displacement is read from the surface itself, so this must come before the undo.
        const double d = coefficient_column(s, m.column)(m.row) - m.old_value;
        if (m.row == 5) {
            sum_sq += d * d;
            ++n5;
        } else {
            EXPECT_EQ(d, 0.0);
        }
        undo_coefficient_move(s, m);
    }
    // Stops the test before the division below when row 5 was drawn too rarely, or never.
    ASSERT_GT(n5, 100);
    EXPECT_NEAR(std::sqrt(sum_sq / n5), 2.0, 0.3);
}

// ------------------------------------------------------- acceptance rule

TEST(MetropolisTest, VerdictsAndDraws) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double E, E_cur, inverse_T;
        bool draws;
        metropolis_verdict expected;  // for draws: decided below from u
    };
    // With p = exp(-(E - E_cur) * inverse_T), the three uphill rows give p = 0, e and 1, so their
    // verdict is the same for any draw above 0 and up to 1. Non-finite energies must be settled
    // before p is formed: infinity times an inverse_T of 0 is NaN, and u > NaN is false, which
    // would accept the move. Minus infinity is rejected although it lies below the current energy.
    const Case cases[] = {
        {"downhill", 1.0, 2.0, 1.0, false, metropolis_verdict::accept},
        {"equal energy", 2.0, 2.0, 1.0, false, metropolis_verdict::stay},
        {"uphill, T = 0", 3.0, 2.0, inf, true, metropolis_verdict::reject},
        {"uphill, negative T", 3.0, 2.0, -1.0, true, metropolis_verdict::accept},
        {"uphill, huge T", 3.0, 2.0, 0.0, true, metropolis_verdict::accept},
        {"NaN energy", nan, 2.0, 1.0, false, metropolis_verdict::reject},
        {"infinite energy", inf, 2.0, 0.0, false, metropolis_verdict::reject},
        {"minus infinite energy", -inf, 2.0, 1.0, false, metropolis_verdict::reject},
        {"current energy not a number", 5.0, nan, 1.0, false, metropolis_verdict::accept},
        {"both not a number", nan, nan, 1.0, false, metropolis_verdict::reject},
    };
    for (const Case& c : cases) {
        const double u = uniform_after_seed(42);
        const double second = random_uniform();
        // Seeds again so that a draw inside metropolis_test yields u and the one after it yields
        // second.
        std::srand(42);
        const metropolis_verdict v = metropolis_test(c.E, c.E_cur, c.inverse_T);
        // The draw happened exactly when the next value is the replay's second.
        const double next = random_uniform();
        // Both checks are needed. If a row that should not draw took two values, next would differ
        // from second as expected, and only the comparison with u would catch it.
        EXPECT_EQ(next == second, c.draws) << c.what;
        EXPECT_EQ(next == u, !c.draws) << c.what;
        // A draw of exactly 0 would not exceed p = 0 and would be accepted, so the expected
        // rejection rests on u being positive.
        if (c.what == std::string("uphill, T = 0")) {
            ASSERT_GT(u, 0.0);
        }
        EXPECT_EQ(v, c.expected) << c.what;
    }
}

TEST(MetropolisTest, UphillAcceptedExactlyWhenTheDrawIsAtMostP) {
    // p = exp(-1) ≈ 0.368 for E - E_cur = 2 at T = 2.
    const double p = std::exp(-1.0);
    int accepted = 0, rejected = 0;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        const double u = uniform_after_seed(seed);
        std::srand(seed);
        const metropolis_verdict v = metropolis_test(5.0, 3.0, 0.5);
        // Equality counts as acceptance. The exponent 2 * 0.5 is exactly 1, so no rounding
        // separates this p from the one inside the rule.
        EXPECT_EQ(v, u > p ? metropolis_verdict::reject : metropolis_verdict::accept) << seed;
        (v == metropolis_verdict::accept ? accepted : rejected)++;
    }
    // Without both outcomes among the 200 seeds, only one side of the threshold would have been
    // tested.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(rejected, 0);
}

// --------------------------------------------------------------- the walk

monte_carlo_settings walk_settings(double T, int iterations = 30) {
    monte_carlo_settings s;
    s.lmax_fit = 3;
    s.iterations = iterations;
    // Without the volume term the small shell's energy differences are of the
    // order of these temperatures; wide steps let a long walk meet the
    // constraint surface.
    s.sigma = 3.0;
    s.tolcon = 0.0;
    s.temperature = T;
    return s;
}

// Runs the same start and seed at each temperature and checks that counters, history, plots and
// reports agree with one another, then what each range of T implies for acceptance.
TEST(MonteCarloWalk, CountsAndHistoryForATableOfTemperatures) {
    const double temperatures[] = {0.0, 1e-9, 1e3, 1e4, 1e30, -1.0};
    int intersecting_seen = 0;
    for (double T : temperatures) {
        auto shell = run_shell();
        recorder rec(*shell);
        std::srand(7);
        const monte_carlo_settings s = walk_settings(T);
        // One width per coefficient row: 25 = (4 + 1)^2 covers degrees 0 to 4.
        const std::vector<double> step(25, s.sigma);
        const monte_carlo_result r = run_monte_carlo_walk(*shell, s, step, rec.hooks);
        const monte_carlo_statistics& st = r.statistics;
        // A start that intersects ends the walk before any move, so the sums below would not hold.
        ASSERT_EQ(r.start_intersection, 0);
        EXPECT_EQ(st.accepted + st.rejected + st.intersecting, s.iterations) << "T " << T;
        // An intersecting move is dropped before its energy is computed, and the starting energy
        // is not counted: 30 iterations with 4 intersections give 26 evaluations.
        EXPECT_EQ(st.evaluations, s.iterations - st.intersecting) << "T " << T;
        EXPECT_EQ(r.history.size(), static_cast<std::size_t>(1 + st.accepted)) << "T " << T;
        // One plot and one extra drawing per acceptance, each with the history so far.
        EXPECT_EQ(rec.shows, 1 + st.accepted);
        ASSERT_EQ(rec.plots.size(), static_cast<std::size_t>(st.accepted));
        if (!rec.plots.empty()) {
            EXPECT_EQ(rec.plots.back(), r.history);
        }
        // Start line, one line per intersection, one report per iteration.
        EXPECT_EQ(rec.count_starting_with("Starting-shape intersection test result: 0\n"), 1);
        EXPECT_EQ(rec.count_starting_with("intersection :\t1"), st.intersecting);
        EXPECT_EQ(rec.count_starting_with("Iteration\tIntersect\tVolcon %\tAccept\tReject\tFunEvals\n"),
                  s.iterations);
        intersecting_seen += st.intersecting;
        // At 1e30 p rounds to 1 and at a negative T it exceeds 1, so no uphill move with a finite
        // energy can be rejected.
        if (T > 1e20 || T < 0) {
            EXPECT_EQ(st.rejected, 0) << "T " << T;
        }
        // Covers T = 0 and 1e-9, where a rise of 1e-6 already has p = exp(-1000), which underflows
        // to 0. Accepted energies must therefore fall strictly, which also shows that a move of
        // equal energy adds no history entry.
        if (std::fabs(T) < 1e-6) {
            for (std::size_t i = 1; i < r.history.size(); ++i)
                EXPECT_LT(r.history[i], r.history[i - 1]) << "T " << T << " at " << i;
        }
        if (T > 0 && T < 1e20) {
            EXPECT_GT(st.rejected, 0) << "T " << T;
            EXPECT_GT(st.accepted, 0) << "T " << T;
        }
    }
    EXPECT_GT(intersecting_seen, 0) << "the table should meet intersecting moves";
}

TEST(MonteCarloWalk, IterationReportColumns) {
    auto shell = run_shell();
    recorder rec(*shell);
    std::srand(3);
    const monte_carlo_settings s = walk_settings(5e3, 3);
    run_monte_carlo_walk(*shell, s, std::vector<double>(25, s.sigma), rec.hooks);
    const std::string& last = rec.reports.back();
    const std::string header = "Iteration\tIntersect\tVolcon %\tAccept\tReject\tFunEvals\n";
    // Must hold before substr, which throws if the report is shorter than the header.
    ASSERT_EQ(last.compare(0, header.size(), header), 0);
    std::istringstream row(last.substr(header.size()));
    int j, r, accepted, rejected, evals;
    double volcon;
    row >> j >> r >> volcon >> accepted >> rejected >> evals;
    EXPECT_EQ(j, 3);
    // Intersecting moves count in neither column, so this also relies on seed 3 meeting none in
    // its three iterations.
    EXPECT_EQ(accepted + rejected, 3);
    // Volume ratio in percent of the undeformed volume.
    EXPECT_NEAR(volcon, 100 * shell->midplane_surface->volume / shell->undeformed_surface->volume,
                1e-3);
}

TEST(MonteCarloWalk, VolconIsHundredAtTheReferenceVolume) {
    auto shell = run_shell();
    // Gives both surfaces the same shape, so the volume ratio is 1 and the report prints 100.
    shell->copy_midplane_to_undeformed();
    shell->update_reference_state();
    recorder rec(*shell);
    monte_carlo_settings s = walk_settings(5e3, 1);
    s.sigma = 0.0;  // the move writes the same value back
    run_monte_carlo_walk(*shell, s, std::vector<double>(25, 0.0), rec.hooks);
    // The leading newline ties the match to the start of the row under the header, and the closing
    // tab rules out values such as 100.01.
    EXPECT_NE(rec.reports.back().find("\n1\t0\t100\t"), std::string::npos) << rec.reports.back();
}

TEST(MonteCarloWalk, SameSeedSameRun) {
    std::vector<std::string> reports[2];
    shell_test::shape result[2];
    for (int k = 0; k < 2; ++k) {
        auto shell = run_shell();
        recorder rec(*shell);
        // std::srand does not clear a normal value cached by the previous run. Left in place, it
        // would be used in the second run and shift its moves.
        run_test::empty_gaussian_cache();
        std::srand(2024);
        const monte_carlo_settings s = walk_settings(1e3, 12);
        run_monte_carlo_walk(*shell, s, std::vector<double>(25, s.sigma), rec.hooks);
        reports[k] = rec.reports;
        result[k] = shell_test::shape_of(*shell->midplane_surface);
    }
    EXPECT_EQ(reports[0], reports[1]);
    // Shows that the walk really moved the shape; two runs that changed nothing would agree
    // trivially.
    EXPECT_FALSE(run_test::same_shape(*run_shell()->midplane_surface, result[0]));
    EXPECT_EQ(result[0].xc, result[1].xc);
    EXPECT_EQ(result[0].yc, result[1].yc);
    EXPECT_EQ(result[0].zc, result[1].zc);
}

TEST(MonteCarloWalk, IntersectingStartEndsAfterOneReport) {
    auto shell = run_shell();
    const shell_test::shape start = shell_test::shape_of(*shell->midplane_surface);
    recorder rec(*shell);
    // Replaces the recorder's own test, so the starting shape is reported as intersecting whatever
    // its geometry.
    rec.hooks.shape_intersects = [] { return 1; };
    const monte_carlo_result r =
        run_monte_carlo_walk(*shell, walk_settings(5e3), std::vector<double>(25, 6.0), rec.hooks);
    EXPECT_EQ(r.start_intersection, 1);
    EXPECT_EQ(rec.reports, std::vector<std::string>{"Starting-shape intersection test result: 1\n"});
    EXPECT_TRUE(r.history.empty());
    EXPECT_EQ(rec.shows, 0);
    EXPECT_TRUE(rec.plots.empty());
    EXPECT_TRUE(run_test::same_shape(*shell->midplane_surface, start));
}

TEST(MonteCarloWalk, StopFlagBeforeTheRunIsClearedAndAStopInTheFirstPumpEndsAfterIt) {
    auto shell = run_shell();
    recorder rec(*shell);
    rec.stop = true;  // raised before the run: cleared by the walk
    int pumps = 0;
    rec.hooks.process_events = [&] {
        if (++pumps == 1) rec.stop = true;
    };
    const monte_carlo_result r =
        run_monte_carlo_walk(*shell, walk_settings(5e3), std::vector<double>(25, 6.0), rec.hooks);
    // The flag is looked at after the events are processed, so the iteration under way is still
    // counted and reported, and no second one begins.
    EXPECT_EQ(pumps, 1);
    const monte_carlo_statistics& st = r.statistics;
    EXPECT_EQ(st.accepted + st.rejected + st.intersecting, 1);
    EXPECT_EQ(rec.count_starting_with("Iteration\t"), 1);
    // The walk clears the flag only on entry, so the caller can still see that a stop was
    // requested.
    EXPECT_TRUE(rec.stop);
}

TEST(MonteCarloWalk, NonFiniteEnergyIsUndoneAndRejected) {
    auto shell = run_shell();
    const shell_test::shape start = shell_test::shape_of(*shell->midplane_surface);
    recorder rec(*shell);
    rec.hooks.shape_intersects = [] { return 0; };
    monte_carlo_settings s = walk_settings(5e3, 10);
    // The NaN reaches the energy of every move but not the starting energy, which does not depend
    // on tolcon.
    s.tolcon = std::numeric_limits<double>::quiet_NaN();
    const monte_carlo_result r = run_monte_carlo_walk(*shell, s, std::vector<double>(25, 1.0), rec.hooks);
    EXPECT_EQ(r.statistics.rejected, 10);
    // An evaluation counts even when its result is not finite.
    EXPECT_EQ(r.statistics.evaluations, 10);
    EXPECT_EQ(r.history.size(), 1u);
    EXPECT_TRUE(run_test::same_shape(*shell->midplane_surface, start));
    // The starting energy was finite: no stop line.
    EXPECT_TRUE(r.finite_energy_found);
    EXPECT_EQ(rec.count_starting_with("MMC stopped"), 0);
}

// Moduli of 1e308 overflow, so the starting energy and every move's are
// infinite: the end says so and the walk is back at the start.
TEST(MonteCarloWalk, NoFiniteEnergyEndsStoppedAtTheStart) {
    auto shell = run_shell();
    shell->set_young_modulus(1e308);
    const shell_test::shape start = shell_test::shape_of(*shell->midplane_surface);
    recorder rec(*shell);
    rec.hooks.shape_intersects = [] { return 0; };
    const monte_carlo_result r =
        run_monte_carlo_walk(*shell, walk_settings(5e3, 6), std::vector<double>(25, 1.0), rec.hooks);
    // Confirms that the modulus did overflow; with a finite start the checks below would test
    // something else.
    ASSERT_FALSE(std::isfinite(r.history.at(0)));
    EXPECT_FALSE(r.finite_energy_found);
    // The new energies are no better than the infinite current one, and each of the six moves is
    // counted as rejected.
    EXPECT_EQ(r.statistics.rejected, 6);
    EXPECT_EQ(r.statistics.accepted, 0);
    EXPECT_EQ(rec.reports.back(), "MMC stopped\nNo evaluation gave a finite energy; the working "
                                  "shape keeps its start coefficients.\n");
    EXPECT_TRUE(run_test::same_shape(*shell->midplane_surface, start));
}

// A negative iteration count acts like zero: the start is evaluated and recorded, and the loop
// body is never entered.
TEST(MonteCarloWalk, NoIterationLeavesTheStartingEnergyAlone) {
    auto shell = run_shell();
    recorder rec(*shell);
    const monte_carlo_result r =
        run_monte_carlo_walk(*shell, walk_settings(5e3, -2), std::vector<double>(25, 6.0), rec.hooks);
    ASSERT_EQ(r.history.size(), 1u);
    EXPECT_DOUBLE_EQ(r.history[0], shell->energy(0));
    EXPECT_EQ(rec.count_starting_with("Iteration\t"), 0);
}

}  // namespace
