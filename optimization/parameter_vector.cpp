/*
 * Maps between a surface's three coefficient matrices and the flat array an optimizer works on. On
 * the way in, coefficients are scaled into the full vector and the unmasked-as-fixed rest is left
 * out of the start values; on the way back, the optimizer's values go into that same full vector,
 * which is then rescaled into the surface. The full vector and index list must survive between the
 * two, because fixed coefficients are rewritten from them as well. A round trip preserves values
 * only if the two scale tables are reciprocal.
 */
#include "optimization/parameter_vector.h"

#include <algorithm>

#include "geometry/sh_surface.h"

void fill_full_parameters(const sh_surface& surface, int n_rows,
                          const std::vector<double>& scale_inverse, std::vector<double>& full) {
    const int n = std::max(n_rows, 0);
    full.assign(3 * static_cast<std::size_t>(n), 0.0);
    const Eigen::MatrixXd* blocks[3] = {&surface.xc, &surface.yc, &surface.zc};
    for (int b = 0; b < 3; ++b) {
        const int rows = std::min<int>(n, static_cast<int>(blocks[b]->rows()));
        for (int k = 0; k < rows; ++k) {
            const double factor = k < static_cast<int>(scale_inverse.size()) ? scale_inverse[k] : 1.0;
            // With n = 4, y coefficient 2 lands at 1·4 + 2 = 6.
            full[b * n + k] = (*blocks[b])(k, 0) * factor;
        }
    }
}

int gather_free_parameters(const std::vector<double>& full, int n_rows,
                           const std::vector<bool>& mask_x, const std::vector<bool>& mask_y,
                           const std::vector<bool>& mask_z, std::vector<std::int32_t>& free_index,
                           std::vector<double>& x0, std::vector<double>* lower,
                           std::vector<double>* upper, double lower_offset, double upper_offset) {
    free_index.clear();
    x0.clear();
    if (lower) lower->clear();
    if (upper) upper->clear();
    const std::vector<bool>* masks[3] = {&mask_x, &mask_y, &mask_z};
    std::int32_t p = 0;
    for (int b = 0; b < 3; ++b) {
        // p advances in the loop header, so skipped entries still count: with n_rows = 4, y
        // coefficient 1 is position 5 however many x entries are fixed.
        for (int k = 0; k < n_rows; ++k, ++p) {
            const std::vector<bool>& mask = *masks[b];
            if (k >= static_cast<int>(mask.size()) || !mask[k]) continue;
            if (static_cast<std::size_t>(p) >= full.size()) continue;
            x0.push_back(full[p]);
            free_index.push_back(p);
            // Offsets apply to the scaled value: 2.0 with -0.1 and 0.1 gives the bounds 1.9 and
            // 2.1.
            if (lower) lower->push_back(full[p] + lower_offset);
            if (upper) upper->push_back(full[p] + upper_offset);
        }
    }
    return static_cast<int>(x0.size());
}

void scatter_parameters(unsigned n, const double* x, const std::vector<std::int32_t>& free_index,
                        std::vector<double>& full, const std::vector<double>& scale,
                        sh_surface& surface) {
    const std::size_t count = std::min<std::size_t>(n, free_index.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t p = free_index[i];
        if (p >= 0 && static_cast<std::size_t>(p) < full.size()) full[p] = x[i];
    }
    // The block length is recovered from the vector's size, so 12 entries mean 4 rows per block
    // and a y block starting at 4.
    const int r = static_cast<int>(full.size() / 3);
    Eigen::MatrixXd* blocks[3] = {&surface.xc, &surface.yc, &surface.zc};
    for (int b = 0; b < 3; ++b) {
        const int rows = std::min<int>(r, static_cast<int>(blocks[b]->rows()));
        for (int k = 0; k < rows; ++k) {
            const double factor = k < static_cast<int>(scale.size()) ? scale[k] : 1.0;
            (*blocks[b])(k, 0) = full[b * r + k] * factor;
        }
    }
    surface.dirty = true;
}
