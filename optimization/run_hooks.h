#ifndef KORVEL_OPTIMIZATION_RUN_HOOKS_H
#define KORVEL_OPTIMIZATION_RUN_HOOKS_H

// What the Monte Carlo and particle-swarm loops need from the window that
// runs them: the event pump, the stop flag, the intersection test of the
// current shape, the report pane and the two run displays.  The loops
// themselves need no widget, so they can be tested and measured without one.

#include <functional>
#include <string>
#include <vector>

struct run_hooks {
    std::function<void()> process_events;
    // 1 when the current offset point sets intersect, else 0.
    std::function<int()> shape_intersects;
    std::function<void(const std::string&)> report;
    std::function<void()> show_shape;
    std::function<void(const std::vector<double>&)> plot_energy;
    // The window's stop flag: raised by the stop buttons during the event pump.
    bool* stop_requested = nullptr;
};

// Hooks that do nothing, over a flag of the caller's.
run_hooks silent_run_hooks(bool& stop_requested);

#endif
