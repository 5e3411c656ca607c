/*
 * Formats fold fractions and counts already stored in the shell; nothing is recomputed, so a
 * caller that changed a fold parameter runs update_active_region first, or the old numbers are
 * printed.
 */
#include "app/parameter_reports.h"

#include <sstream>

#include "shell/shell_object.h"

std::string fold1_block_text(const shell_object& shell)
{
    std::ostringstream s;
    s << "\n"
      << "Fold 1: \n\tArea fraction vis" << shell.fold1_area_fraction_vis
      << "\n\tArea fraction GQ:" << shell.fold1_area_fraction
      << "\n\tMP count vis:" << shell.fold1_vertex_count
      << "\n\tTotal vis:" << shell.fold1_total_count;
    return s.str();
}

std::string fold_fractions_long_text(const shell_object& shell)
{
    // The default stream format keeps six significant digits: 0.12345678 prints as 0.123457.
    std::ostringstream s;
    s << "\n"
      << "Active region area fraction (Fold 1):" << shell.fold1_area_fraction_vis << "\t("
      << shell.fold1_area_fraction << ")\n";
    // This newline follows the one ending the Fold 1 line, which leaves an empty line between the
    // folds.
    s << "\n"
      << "Active region area fraction (Fold 2):" << shell.fold2_area_fraction_vis << "\t("
      << shell.fold2_area_fraction << ")\n";
    return s.str();
}

std::string fold_fractions_short_text(const shell_object& shell)
{
    std::ostringstream s;
    s << "\n"
      << "Active region area fraction (Fold 1):" << shell.fold1_area_fraction << "\n";
    s << "\n"
      << "Active region area fraction (Fold 2):" << shell.fold2_area_fraction;
    return s.str();
}
