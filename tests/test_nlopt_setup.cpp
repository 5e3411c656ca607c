// NLopt set-up of the three fitting methods, read back from the optimizer,
// and which of them call the constraint callback.

#include <gtest/gtest.h>

#include <nlopt.h>

#include <vector>

#include "optimization/nlopt_setup.h"

namespace {

// Evaluation counts of one run. Its address travels through the optimizer as the objective's data
// pointer, so it must outlive the run.
struct calls {
    int objective = 0;
    int constraint = 0;
};

// The minimum lies at 0.3 in every coordinate. The gradient argument is ignored, which suits the
// three algorithms tested, since none of them uses derivatives.
double sum_of_squares(unsigned n, const double* x, double*, void* data) {
    ++static_cast<calls*>(data)->objective;
    double s = 0;
    for (unsigned i = 0; i < n; ++i) s += (x[i] - 0.3) * (x[i] - 0.3);
    return s;
}

// The constraint callback counts through this pointer and ignores its data argument, so the set-up
// tests can pass null data. It must point at a live counter before an optimization starts.
calls* counter_of_record = nullptr;
// Zero satisfies an NLopt inequality constraint, which asks for a value of at most zero, so every
// point counts as feasible.
double no_constraint(unsigned, const double*, double*, void*) {
    ++counter_of_record->constraint;
    return 0.0;
}

std::vector<double> initial_steps(nlopt_opt opt, unsigned n) {
    // The -1 entries cannot pass for a step that was read back, so a query that writes nothing
    // shows up in the caller's comparison.
    std::vector<double> x(n, 0.0), dx(n, -1.0);
    nlopt_get_initial_step(opt, x.data(), dx.data());
    return dx;
}

TEST(NloptSetup, Sbplx) {
    calls c;
    sbplx_settings s;
    s.max_fun = 123;
    s.dx = 0.25;
    nlopt_opt opt = setup_sbplx(5, s, sum_of_squares, &c);
    ASSERT_NE(opt, nullptr);
    EXPECT_EQ(nlopt_get_algorithm(opt), NLOPT_LN_SBPLX);
    EXPECT_EQ(nlopt_get_dimension(opt), 5u);
    EXPECT_EQ(initial_steps(opt, 5), std::vector<double>(5, 0.25));
    EXPECT_EQ(nlopt_get_maxeval(opt), 123);
    EXPECT_EQ(nlopt_get_xtol_rel(opt), 0.0);  // none set
    nlopt_destroy(opt);
}

TEST(NloptSetup, Cobyla) {
    calls c;
    cobyla_settings s;
    s.max_fun = 77;
    s.xtol = 1e-3;
    s.dx = 0.5;
    nlopt_opt opt = setup_cobyla(4, s, sum_of_squares, &c, no_constraint, nullptr, nullptr);
    ASSERT_NE(opt, nullptr);
    EXPECT_EQ(nlopt_get_algorithm(opt), NLOPT_LN_COBYLA);
    EXPECT_EQ(nlopt_get_dimension(opt), 4u);
    EXPECT_EQ(initial_steps(opt, 4), std::vector<double>(4, 0.5));
    EXPECT_EQ(nlopt_get_maxeval(opt), 77);
    EXPECT_EQ(nlopt_get_xtol_rel(opt), 1e-3);
    nlopt_destroy(opt);
}

TEST(NloptSetup, Isres) {
    calls c;
    isres_settings s;
    s.max_fun = 500;
    s.population = 30;
    // The bounds differ in every coordinate, so a swapped or repeated entry would show.
    const std::vector<double> lower = {-1, -2, -3}, upper = {1, 2, 3};
    nlopt_opt opt = setup_isres(3, s, lower, upper, sum_of_squares, &c, no_constraint, nullptr, nullptr);
    ASSERT_NE(opt, nullptr);
    EXPECT_EQ(nlopt_get_algorithm(opt), NLOPT_GN_ISRES);
    EXPECT_EQ(nlopt_get_dimension(opt), 3u);
    std::vector<double> lb(3), ub(3);
    nlopt_get_lower_bounds(opt, lb.data());
    nlopt_get_upper_bounds(opt, ub.data());
    EXPECT_EQ(lb, lower);
    EXPECT_EQ(ub, upper);
    EXPECT_EQ(nlopt_get_population(opt), 30u);
    EXPECT_EQ(nlopt_get_maxeval(opt), 500);
    nlopt_destroy(opt);
}

// Short runs: the constraint callback is called for COBYLA and ISRES,
// never for SBPLX.
TEST(NloptSetup, ConstraintCallbackRunsForCobylaAndIsresOnly) {
    struct method {
        const char* name;
        bool constrained;
    } methods[] = {{"SBPLX", false}, {"COBYLA", true}, {"ISRES", true}};
    for (const method& m : methods) {
        calls c;
        // c is new in each pass, so the pointer has to move to it before the optimizer runs;
        // otherwise it would refer to a counter that no longer exists.
        counter_of_record = &c;
        const unsigned n = 3;
        nlopt_opt opt = nullptr;
        if (std::string(m.name) == "SBPLX") {
            sbplx_settings s;
            s.max_fun = 60;
            opt = setup_sbplx(n, s, sum_of_squares, &c);
        } else if (std::string(m.name) == "COBYLA") {
            cobyla_settings s;
            s.max_fun = 60;
            opt = setup_cobyla(n, s, sum_of_squares, &c, no_constraint, &c, &c);
        } else {
            // ISRES is stochastic, and a fixed seed for NLopt's own generator makes its run
            // repeatable.
            nlopt_srand(42);
            isres_settings s;
            s.max_fun = 60;
            // The box holds the start at zero but not the free minimum at 0.3.
            opt = setup_isres(n, s, std::vector<double>(n, -0.1), std::vector<double>(n, 0.1),
                              sum_of_squares, &c, no_constraint, &c, &c);
        }
        ASSERT_NE(opt, nullptr) << m.name;
        std::vector<double> x(n, 0.0);
        double best = 0;
        const nlopt_result r = nlopt_optimize(opt, x.data(), &best);
        // NLopt returns positive codes for normal ends, among them reaching the evaluation limit,
        // and negative codes for failures.
        EXPECT_GT(r, 0) << m.name << ": " << nlopt_reason(r);
        EXPECT_GT(c.objective, 0) << m.name;
        EXPECT_LE(c.objective, 60) << m.name;
        if (m.constrained) {
            EXPECT_GT(c.constraint, 0) << m.name;
        } else {
            EXPECT_EQ(c.constraint, 0) << m.name;
        }
        nlopt_destroy(opt);
    }
}

TEST(NloptSetup, ReasonNamesTheResult) {
    EXPECT_FALSE(nlopt_reason(NLOPT_FORCED_STOP).empty());
    EXPECT_NE(nlopt_reason(NLOPT_FORCED_STOP), nlopt_reason(NLOPT_MAXEVAL_REACHED));
}

}  // namespace
