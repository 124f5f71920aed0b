#ifndef QUILLPOST_BENCH_ALLOCATION_COUNT_H_
#define QUILLPOST_BENCH_ALLOCATION_COUNT_H_

#include <cstdint>

/// Heap allocations the process has made so far: every call of the malloc
/// family and of operator new, each counted once.
std::uint64_t HeapAllocations();

#endif  // QUILLPOST_BENCH_ALLOCATION_COUNT_H_
