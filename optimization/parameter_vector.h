#ifndef KORVEL_OPTIMIZATION_PARAMETER_VECTOR_H
#define KORVEL_OPTIMIZATION_PARAMETER_VECTOR_H

// The optimizers' parameter vector over a surface's SH coefficients.
//
// The full vector holds 3·n_rows entries: the x block, then y, then z, with
// coefficient k of a block at k.  The optimizer sees only the free entries,
// in the order of the full vector; free_index[i] is the position of x[i].

#include <cstdint>
#include <vector>

class sh_surface;

// full := the first n_rows x, y and z coefficients, each times
// scale_inverse[k]; rows the surface lacks read as 0.
void fill_full_parameters(const sh_surface& surface, int n_rows,
                          const std::vector<double>& scale_inverse, std::vector<double>& full);

// The free entries of full (a block's coefficient k is free when that block's
// mask holds true at k; k beyond a mask is fixed) into x0 and their positions
// into free_index.  With bounds given, lower/upper get x0[i] + lower_offset and
// x0[i] + upper_offset.  Returns the number of free entries.
int gather_free_parameters(const std::vector<double>& full, int n_rows,
                           const std::vector<bool>& mask_x, const std::vector<bool>& mask_y,
                           const std::vector<bool>& mask_z, std::vector<std::int32_t>& free_index,
                           std::vector<double>& x0, std::vector<double>* lower = nullptr,
                           std::vector<double>* upper = nullptr, double lower_offset = 0.0,
                           double upper_offset = 0.0);

// x[i] into full[free_index[i]], then coefficient k of each block, times
// scale[k], into the surface for k < full.size()/3 (rows beyond stay).
// Allocates nothing.
void scatter_parameters(unsigned n, const double* x, const std::vector<std::int32_t>& free_index,
                        std::vector<double>& full, const std::vector<double>& scale,
                        sh_surface& surface);

#endif
