#ifndef KORVEL_OPTIMIZATION_RUN_REPORT_H
#define KORVEL_OPTIMIZATION_RUN_REPORT_H

// Texts the optimizer runs write, built without the window.

#include <ostream>

class shell_object;

// The shell's starting status after an energy E0 with a full update: area
// fraction, outer and inner volume and area, the two energy parts and E0.
// input_as_reference adds the line of the Monte Carlo and swarm starts.
void write_status_block(std::ostream& os, const shell_object& shell, double E0,
                        bool input_as_reference);

#endif
