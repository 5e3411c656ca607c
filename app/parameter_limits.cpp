/*
 * Decides whether a number may enter the model and words the refusal when it may not. Testing goes
 * in two stages: parameter_accepted judges one value against its rule, and derived_moduli_finite
 * judges the material inputs together, because values that are fine alone can overflow once
 * multiplied. The text functions build a reason and wrap it into one report line. The code keeps
 * no state of its own.
 */
#include "app/parameter_limits.h"

#include <cmath>

#include "geometry/resolution_limits.h"
#include "shell/shell_object.h"

bool parameter_accepted(parameter_rule rule, double value)
{
    // Needed ahead of the rules: any_number and whole_number accept without comparing, and
    // infinity would pass value > 0.0.
    if (!std::isfinite(value)) return false;
    switch (rule) {
    case parameter_rule::any_number: return true;
    case parameter_rule::poisson_ratio: return value > -1.0 && value < 0.5;
    case parameter_rule::positive: return value > 0.0;
    case parameter_rule::non_negative: return value >= 0.0;
    case parameter_rule::degree: return value >= 1 && value <= max_sh_degree;
    case parameter_rule::grid: return value >= 2 && value <= max_grid_dimension;
    // Wholeness is not tested by any rule: 2.5 would pass here. take_whole_number ensures it by
    // parsing an int first.
    case parameter_rule::at_least_one: return value >= 1;
    case parameter_rule::whole_number: return true;
    case parameter_rule::at_least_zero: return value >= 0;
    }
    // Reached only by a value that is none of the enumerators, which is refused.
    return false;
}

std::string accepted_values_text(parameter_rule rule)
{
    switch (rule) {
    case parameter_rule::any_number: return "a number";
    case parameter_rule::poisson_ratio: return "a number above -1 and below 0.5";
    case parameter_rule::positive: return "a number above 0";
    case parameter_rule::non_negative: return "a number of at least 0";
    case parameter_rule::degree:
        return "a whole number from 1 to " + std::to_string(max_sh_degree);
    case parameter_rule::grid:
        return "a whole number from 2 to " + std::to_string(max_grid_dimension);
    case parameter_rule::at_least_one: return "a whole number of at least 1";
    case parameter_rule::whole_number: return "a whole number";
    case parameter_rule::at_least_zero: return "a whole number of at least 0";
    }
    return "";
}

std::string refusal_text(const std::string& field_name, const std::string& typed,
                         const std::string& reason)
{
    return field_name + ": \"" + typed + "\" refused; " + reason + ".";
}

std::string rule_reason(parameter_rule rule) { return "enter " + accepted_values_text(rule); }

bool derived_moduli_finite(const material_inputs& in)
{
    // Two finite factors can overflow a double: 1e200 * 1e200 is infinite.
    const double E1 = in.fold1_stiffness_factor * in.young_modulus;
    const double E2 = in.fold2_stiffness_factor * in.young_modulus;
    const material_moduli m =
        derive_material_moduli(in.young_modulus, E1, E2, in.poisson_ratio, in.thickness,
                               in.fold1_stiffness_factor, in.fold2_stiffness_factor);
    // A modulus missing from this list goes unchecked, so one added to material_moduli belongs
    // here too.
    const double derived[] = {E1,
                              E2,
                              m.lame_lambda,
                              m.shear_modulus,
                              m.bulk_modulus,
                              m.bending_modulus,
                              m.fold1_lame_lambda,
                              m.fold1_shear_modulus,
                              m.fold1_bulk_modulus,
                              m.fold1_bending_modulus,
                              m.fold2_lame_lambda,
                              m.fold2_shear_modulus,
                              m.fold2_bulk_modulus,
                              m.fold2_bending_modulus};
    for (double v : derived)
        if (!std::isfinite(v)) return false;
    return true;
}

std::string derived_moduli_reason() { return "the moduli derived from it would not be finite"; }
