/*
 * Counts allocation requests in a thread-local counter that the replaced operator new forms raise
 * through two helpers, while the delete forms go straight to free.
 */
#include "testing/alloc_count.h"

#include <cstdlib>
#include <new>

namespace {

// Per thread, so that threads running at once share no counter.
thread_local std::uint64_t allocations = 0;

void* Allocate(std::size_t size) {
  // Counted before malloc, so a failed request counts too.
  ++allocations;
  // malloc(0) may return null, which would look like a failure here, so an empty request asks for
  // one byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* AllocateNoThrow(std::size_t size) noexcept {
  ++allocations;
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

// Frees don't lower the figure; to measure a stretch of code, subtract two readings taken on the
// same thread.
std::uint64_t qjt::bench::ThreadAllocations() { return allocations; }

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateNoThrow(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateNoThrow(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
