#ifndef KORVEL_APP_PARAMETER_LIMITS_H
#define KORVEL_APP_PARAMETER_LIMITS_H

// The values the parameter fields refuse: those that would crash the program
// or leave the model undefined.  Everything else is stored as typed.

#include <string>

enum class parameter_rule {
    any_number,     // any finite number
    poisson_ratio,  // -1 < nu < 0.5
    positive,       // > 0
    non_negative,   // >= 0
    degree,         // whole number, 1 .. the degree cap
    grid,           // whole number, 2 .. the grid cap
    at_least_one,   // whole number >= 1
    // Optimizer settings, read at each Start.
    whole_number,   // any whole number
    at_least_zero,  // whole number >= 0 (an evaluation limit; 0: none)
};

bool parameter_accepted(parameter_rule rule, double value);

// The accepted values as the refusal names them, e.g. "a number above 0".
std::string accepted_values_text(parameter_rule rule);

// The report line of a refused entry, e.g. "L max: "0" refused; <reason>.".
std::string refusal_text(const std::string& field_name, const std::string& typed,
                         const std::string& reason);
// The reason for a value the rule refuses: "enter " and the accepted values.
std::string rule_reason(parameter_rule rule);

#endif
