#ifndef KORVEL_TESTS_ALLOCATION_COUNTER_H
#define KORVEL_TESTS_ALLOCATION_COUNTER_H

// Counts the heap allocations of the process, and the bytes they ask for,
// while a function runs.  Replaces malloc, calloc and realloc, through which
// operator new and Eigen allocate too, so include it in one file of a test
// program only.

#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
}

namespace allocation_counter {
inline std::atomic<bool> counting{false};
inline std::atomic<long> allocations{0};
inline std::atomic<long long> bytes{0};

inline void note(std::size_t size)
{
    if (!counting.load(std::memory_order_relaxed)) return;
    allocations.fetch_add(1);
    bytes.fetch_add(static_cast<long long>(size));
}

struct counts {
    long allocations;
    long long bytes;
};

template <typename F>
counts during(F f)
{
    allocations = 0;
    bytes = 0;
    counting = true;
    f();
    counting = false;
    return {allocations.load(), bytes.load()};
}
}  // namespace allocation_counter

extern "C" void* malloc(std::size_t size)
{
    allocation_counter::note(size);
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t n, std::size_t size)
{
    allocation_counter::note(n * size);
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t size)
{
    allocation_counter::note(size);
    return __libc_realloc(p, size);
}

#endif
