// Storage for the nodes of a geometry (vertices, arc vertices, polylines):
// blocks of one size, kept on a free list of the calling thread when they
// are given back, so that building and dropping a geometry of a size seen
// before allocates nothing. Each thread keeps at most kMaxFreeNodes; a block
// may be given back on any thread, and what a thread keeps is freed when it
// ends. The public classes are unchanged: the polyline and the geometry
// construct their nodes in these blocks and destroy them in place.
#ifndef QJT_GEOMETRY_NODE_POOL_H
#define QJT_GEOMETRY_NODE_POOL_H

#include <cstddef>

namespace qjt {

constexpr std::size_t kNodeSize = 40;
constexpr std::size_t kMaxFreeNodes = 4096;

// A block of kNodeSize bytes, from the thread's free list or the heap.
// Throws std::bad_alloc.
void* TakeNode();
// Gives back a block that TakeNode handed out. REQUIRES: "node" not null.
void GiveNode(void* node) noexcept;
// Frees the calling thread's free blocks now (tests that count the heap's
// live blocks call it).
void ReleaseFreeNodes() noexcept;
// With false, frees them and gives every block back to the heap from then
// on, until called with true: tests that make the n-th allocation fail see
// every node taken from the heap.
void KeepFreeNodes(bool keep) noexcept;

// Whether a T can be built in a block (the nodes' constructors are private
// to their owners, which build them in place and assert this first).
template <class T>
constexpr bool FitsNode() {
  return sizeof(T) <= kNodeSize && alignof(T) <= alignof(std::max_align_t);
}

}  // namespace qjt

#endif  // QJT_GEOMETRY_NODE_POOL_H
