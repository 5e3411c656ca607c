// The program runs its parallel loops on two threads (see app/startup.cpp);
// every benchmark measures under the same setting, whatever the machine has.

#include <omp.h>

namespace {

const bool two_threads = [] {
    omp_set_num_threads(2);
    return true;
}();

}  // namespace
