#include "geometry/node_pool.h"

#include <new>

namespace qjt {
namespace {

// A free block holds the link to the next one.
struct FreeNode {
  FreeNode* next;
};

// Plain data, so that it stays usable while the thread's objects are being
// destroyed: a geometry destroyed after the Drain below gives its blocks
// straight back to the heap.
struct FreeList {
  FreeNode* head;
  std::size_t count;
  bool closed;
};

thread_local FreeList freeList = {nullptr, 0, false};

// Frees the thread's blocks when it ends and closes the list.
struct Drain {
  ~Drain() {
    ReleaseFreeNodes();
    freeList.closed = true;
  }
};

thread_local Drain drain;

}  // namespace

void* TakeNode() {
  FreeList& list = freeList;
  if (FreeNode* node = list.head) {
    list.head = node->next;
    --list.count;
    return node;
  }
  return ::operator new(kNodeSize);
}

void GiveNode(void* node) noexcept {
  FreeList& list = freeList;
  // Touching "drain" registers its destructor for this thread: a thread
  // that keeps blocks frees them when it ends.
  if (list.closed || list.count >= kMaxFreeNodes) {
    ::operator delete(node);
    return;
  }
  static_cast<void>(&drain);
  list.head = new (node) FreeNode{list.head};
  ++list.count;
}

void ReleaseFreeNodes() noexcept {
  FreeList& list = freeList;
  while (FreeNode* node = list.head) {
    list.head = node->next;
    ::operator delete(node);
  }
  list.count = 0;
}

void KeepFreeNodes(bool keep) noexcept {
  ReleaseFreeNodes();
  freeList.closed = !keep;
}

}  // namespace qjt
