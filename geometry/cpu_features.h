#ifndef KORVEL_GEOMETRY_CPU_FEATURES_H
#define KORVEL_GEOMETRY_CPU_FEATURES_H

// Whether this processor runs the AVX2/FMA kernels; asked once.
bool has_avx2_fma();

#endif
