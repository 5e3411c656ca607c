#ifndef KORVEL_GEOMETRY_RESOLUTION_LIMITS_H
#define KORVEL_GEOMETRY_RESOLUTION_LIMITS_H

// Placeholder until the shared caps land.
constexpr int max_sh_degree = 120;
constexpr int max_grid_dimension = 240;

#endif
