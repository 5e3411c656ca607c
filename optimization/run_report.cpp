/*
 * Turns values already held by the shell, or passed in, into report text; no energy or geometry is
 * computed here.
 */
#include "optimization/run_report.h"

#include "shell/shell_object.h"

// The shell's figures are printed as they stand, so the energy update must come first. E0 is
// printed as given, not summed from the two parts.
void write_status_block(std::ostream& os, const shell_object& shell, double E0,
                        bool input_as_reference) {
    os << "\n"
       << "Active region area fraction:" << shell.fold1_area_fraction << "\n"
       << "Volume enclosed by outer surface\t" << shell.outer_volume << "\n"
       << "Area of outer surface\t" << shell.outer_area << "\n"
       << "Volume enclosed by inner surface\t\t" << shell.inner_volume << "\n"
       << "Area of inner surface\t" << shell.inner_area << "\n";
    if (input_as_reference)
        os << "Using input morphology both as reference and starting configurations.\n";
    os << "Shear and stretch: " << shell.stretch_energy << "\tBending: " << shell.bending_energy
       << "\nTotal energy:\n"
       << E0 << "\n";
}

// The method name opens the text: "PSO" gives "PSO stopped" on the first line.
std::string no_finite_energy_text(const std::string& method) {
    return method + " stopped\nNo evaluation gave a finite energy; the working shape keeps its "
                    "start coefficients.\n";
}
