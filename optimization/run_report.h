#ifndef KORVEL_OPTIMIZATION_RUN_REPORT_H
#define KORVEL_OPTIMIZATION_RUN_REPORT_H

// Texts the optimizer runs write, built without the window.

#include <ostream>
#include <string>

class shell_object;

// The shell's starting status after an energy E0 with a full update: area
// fraction, outer and inner volume and area, the two energy parts and E0.
// input_as_reference adds the line of the Monte Carlo and swarm starts.
void write_status_block(std::ostream& os, const shell_object& shell, double E0,
                        bool input_as_reference);

// The end of a run in which no evaluation gave a finite energy: the
// stand-in for such values is no minimum, so the run says it stopped, and
// why, and the working shape keeps its start coefficients.
std::string no_finite_energy_text(const std::string& method);

#endif
