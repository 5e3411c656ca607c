#ifndef KORVEL_APP_PARAMETER_REPORTS_H
#define KORVEL_APP_PARAMETER_REPORTS_H

// Report texts of the fold parameters, built from the shell's last
// active-region update.

#include <string>

class shell_object;

// After a Fold 1 threshold change: the visual and quadrature fractions and
// the vertex counts of Fold 1.
std::string fold1_block_text(const shell_object& shell);
// Both folds, each visual fraction with the quadrature one in brackets.
std::string fold_fractions_long_text(const shell_object& shell);
// Both folds, quadrature fractions only; no line end at the end.
std::string fold_fractions_short_text(const shell_object& shell);

#endif
