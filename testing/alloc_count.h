// Counts the calls of the global allocation functions, per thread. Linking
// alloc_count.cpp into a program replaces its operator new and delete (the
// plain, array and nothrow forms; aligned forms are left alone) with ones that
// count and forward to malloc and free.
#ifndef QJT_TESTING_ALLOC_COUNT_H
#define QJT_TESTING_ALLOC_COUNT_H

#include <cstdint>

namespace qjt::bench {

// Allocations made by the calling thread since it started.
std::uint64_t ThreadAllocations();

}  // namespace qjt::bench

#endif  // QJT_TESTING_ALLOC_COUNT_H
