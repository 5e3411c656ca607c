/*
 * Builds NLopt optimizers that are configured but not started, and turns result codes into text.
 * Each setup creates the optimizer for n variables, attaches the objective, then adds the
 * constraints, bounds, steps and limits its method uses. The constrained setups register one
 * callback twice, told apart only by the record passed as its data.
 */
#include "optimization/nlopt_setup.h"

nlopt_opt setup_cobyla(unsigned n, const cobyla_settings& s, nlopt_func objective,
                       void* objective_data, nlopt_func constraint, void* volume_record,
                       void* intersection_record) {
    nlopt_opt opt = nlopt_create(NLOPT_LN_COBYLA, n);
    // Creation can fail, and the null is passed on, so the caller has to test the handle before
    // use.
    if (!opt) return nullptr;
    nlopt_set_min_objective(opt, objective, objective_data);
    nlopt_add_equality_constraint(opt, constraint, volume_record, s.vtol);
    nlopt_add_equality_constraint(opt, constraint, intersection_record, s.vtol);
    // NLopt copies the array, so this local vector may end with the function.
    std::vector<double> step(n, s.dx);
    nlopt_set_initial_step(opt, step.data());
    nlopt_set_xtol_rel(opt, s.xtol);
    nlopt_set_maxeval(opt, s.max_fun);
    return opt;
}

nlopt_opt setup_sbplx(unsigned n, const sbplx_settings& s, nlopt_func objective,
                      void* objective_data) {
    nlopt_opt opt = nlopt_create(NLOPT_LN_SBPLX, n);
    if (!opt) return nullptr;
    nlopt_set_min_objective(opt, objective, objective_data);
    std::vector<double> step(n, s.dx);
    nlopt_set_initial_step(opt, step.data());
    nlopt_set_maxeval(opt, s.max_fun);
    return opt;
}

nlopt_opt setup_isres(unsigned n, const isres_settings& s, const std::vector<double>& lower,
                      const std::vector<double>& upper, nlopt_func objective,
                      void* objective_data, nlopt_func constraint, void* volume_record,
                      void* intersection_record) {
    nlopt_opt opt = nlopt_create(NLOPT_GN_ISRES, n);
    if (!opt) return nullptr;
    nlopt_set_min_objective(opt, objective, objective_data);
    nlopt_add_equality_constraint(opt, constraint, volume_record, s.vtol);
    nlopt_add_equality_constraint(opt, constraint, intersection_record, s.vtol);
    // NLopt reads n entries from the pointer, so a shorter vector is skipped and that side keeps
    // its infinite default.
    if (lower.size() >= n) nlopt_set_lower_bounds(opt, lower.data());
    if (upper.size() >= n) nlopt_set_upper_bounds(opt, upper.data());
    // A negative size would wrap to a huge unsigned number; 0 lets NLopt choose the population.
    nlopt_set_population(opt, static_cast<unsigned>(s.population < 0 ? 0 : s.population));
    nlopt_set_maxeval(opt, s.max_fun);
    return opt;
}

std::string nlopt_reason(nlopt_result result) {
    const char* text = nlopt_result_to_string(result);
    // NLopt returns null for a code it does not know, and a std::string must not be built from
    // null.
    return text ? text : "unknown result";
}
