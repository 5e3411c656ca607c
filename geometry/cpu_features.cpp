/*
 * Tests both processor features on the first call and caches the answer.
 */
#include "geometry/cpu_features.h"

bool has_avx2_fma()
{
    static const bool yes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return yes;
}
