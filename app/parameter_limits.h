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

// Values that pass their rule can still overflow the model: E = 1e308, a
// stiffness factor of 1e307 or a thickness of 1e103 give infinite moduli.
// The inputs of the moduli derivation, as the fields and a session set them.
struct material_inputs {
    double young_modulus;
    double poisson_ratio;
    double thickness;  // mean thickness, the thickness field's first coefficient
    double fold1_stiffness_factor;
    double fold2_stiffness_factor;
};
// True when every modulus derived from the inputs is finite, the fold
// Young's moduli (factor times E) included.
bool derived_moduli_finite(const material_inputs& inputs);
// The reason a refusal gives for a value whose derived moduli are not finite.
std::string derived_moduli_reason();

// The parameter fields of the shell and the window: the name a refusal gives
// and the rule, shared by the fields and the session reader so that a file
// is held to what the field accepts.
struct parameter_field {
    const char* name;
    parameter_rule rule;
};
namespace parameter_fields {
inline constexpr parameter_field young_modulus{"Young's modulus", parameter_rule::positive};
inline constexpr parameter_field poisson_ratio{"Poisson's ratio", parameter_rule::poisson_ratio};
inline constexpr parameter_field shell_thickness{"Shell thickness", parameter_rule::non_negative};
inline constexpr parameter_field constraint_spacing{"Constraining surface distance",
                                                    parameter_rule::any_number};
inline constexpr parameter_field fold1_stiffness_factor{"Fold 1 stiffness factor",
                                                        parameter_rule::any_number};
inline constexpr parameter_field fold2_stiffness_factor{"Fold 2 stiffness factor",
                                                        parameter_rule::any_number};
inline constexpr parameter_field fold1_target_curvature{"Fold 1 target curvature",
                                                        parameter_rule::any_number};
inline constexpr parameter_field fold2_target_curvature{"Fold 2 target curvature",
                                                        parameter_rule::any_number};
inline constexpr parameter_field fold1_field_cutoff{"Fold 1 field cutoff", parameter_rule::any_number};
inline constexpr parameter_field fold2_field_cutoff{"Fold 2 field cutoff", parameter_rule::any_number};
inline constexpr parameter_field fold1_sf1_exponent{"Fold 1 SF 1 exponent", parameter_rule::any_number};
inline constexpr parameter_field fold1_sf2_exponent{"Fold 1 SF 2 exponent", parameter_rule::any_number};
inline constexpr parameter_field fold1_sf3_exponent{"Fold 1 SF 3 exponent", parameter_rule::any_number};
inline constexpr parameter_field fold2_sf1_exponent{"Fold 2 SF 1 exponent", parameter_rule::any_number};
inline constexpr parameter_field fold2_sf2_exponent{"Fold 2 SF 2 exponent", parameter_rule::any_number};
inline constexpr parameter_field fold2_sf3_exponent{"Fold 2 SF 3 exponent", parameter_rule::any_number};
inline constexpr parameter_field plot_frequency{"Opt. plot frequency", parameter_rule::at_least_one};
}  // namespace parameter_fields

#endif
