/*
 * Sets every callback, since calling an empty std::function throws.
 */
#include "optimization/run_hooks.h"

run_hooks silent_run_hooks(bool& stop_requested) {
    run_hooks hooks;
    hooks.process_events = [] {};
    hooks.shape_intersects = [] { return 0; };
    hooks.report = [](const std::string&) {};
    hooks.show_shape = [] {};
    hooks.plot_energy = [](const std::vector<double>&) {};
    // Kept by address: the flag must outlive the hooks.
    hooks.stop_requested = &stop_requested;
    return hooks;
}
