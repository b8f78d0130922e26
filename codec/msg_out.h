// The message buffer: a chain of fixed-size blocks drawn from a process-wide
// pool, written at a cursor and measured and copied out as one text.
//
// Ownership: a buffer owns the blocks of its chain until Release (or its
// destruction) gives them back to the pool. The pool is safe to use from
// several threads (a mutex guards its free list, touched once per block), so
// independent buffers may be written on different threads; one buffer is
// written by one thread at a time. The pool keeps at most kMaxFreeBlocks
// free blocks (16 MiB) and frees the rest.
#ifndef QJT_CODEC_MSG_OUT_H
#define QJT_CODEC_MSG_OUT_H

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "format/base64.h"

namespace qjt {

// One allocation of exactly 65,536 bytes: the header, then the text area.
struct MsgBlock {
  static constexpr std::size_t kSize = 65536;
  static constexpr std::size_t kHeader = sizeof(void*) + sizeof(std::int32_t);
  static constexpr std::size_t kText = kSize - kHeader;

  MsgBlock* next;     // next block of the chain (meaningless in the last one)
  std::int32_t used;  // text bytes held; set when the block stops being last
  char text[kText];
};
static_assert(sizeof(MsgBlock) == MsgBlock::kSize, "a block is one 64 KiB allocation");

// The free blocks of the process, most recently returned first.
class BlockPool {
 public:
  static constexpr std::size_t kMaxFreeBlocks = 256;

  // The pool lives for the whole process (it is never destroyed, so buffers
  // in static objects may release their blocks at exit).
  static BlockPool& Instance();

  // A free block, or a new one when none is free; throws std::bad_alloc.
  // The caller owns it until it gives it back.
  MsgBlock* Take();
  // Takes back the chain "first" .. "last" (linked through "next").
  void Give(MsgBlock* first, MsgBlock* last);
  std::size_t FreeCount();

 private:
  BlockPool() = default;

  std::mutex mutex;
  MsgBlock* head = nullptr;  // free list, linked through "next"
  std::size_t count = 0;
};

class cMsgOutBase {
 public:
  // Starts with one empty block (Reset).
  cMsgOutBase();
  // Gives every block back to the pool.
  ~cMsgOutBase();
  cMsgOutBase(const cMsgOutBase&) = delete;
  cMsgOutBase& operator=(const cMsgOutBase&) = delete;

  // Empties the buffer down to one block from the pool (releasing any chain
  // it still holds). Throws std::bad_alloc, leaving the buffer without block.
  void Reset();
  // Makes room for "n" bytes at "cur", starting a new block if needed.
  // REQUIRES: n <= MsgBlock::kText.
  void Reserve(std::size_t n) {
    assert(n <= MsgBlock::kText);
    if (static_cast<std::size_t>(end - cur) < n) NewBlock();
  }
  // Closes the last block and appends a new one. On std::bad_alloc only the
  // last block's used length has been recorded.
  void NewBlock();
  // Gives all blocks back to the pool; only Reset makes the buffer usable.
  void Release();

  // The number of bytes written since Reset.
  std::size_t Measure();
  // Copies the first "n" bytes written since Reset to "dst", whatever was
  // written after them; the blocks stay. REQUIRES: at least "n" bytes were
  // written.
  void CopyPrefix(char* dst, std::size_t n) const;
  // Hands the first "n" bytes written since Reset to "piece(bytes, count)",
  // one call per block they touch, in order. REQUIRES: as for CopyPrefix.
  template <class Piece>
  void ForEachPiece(std::size_t n, Piece&& piece) const {
    for (const MsgBlock* block = first; n != 0; block = block->next) {
      // The last block's length is read from the cursor: it may have grown
      // since it was last recorded.
      const auto held =
          block == last ? static_cast<std::size_t>(cur - block->text) : static_cast<std::size_t>(block->used);
      const std::size_t take = held < n ? held : n;
      assert(block != last || take == n);
      piece(static_cast<const char*>(block->text), take);
      n -= take;
    }
  }
  // Byte "i" of those written since Reset. REQUIRES: more than "i" written.
  char ByteAt(std::size_t i) const;

 protected:
  // Appends "n" bytes, across blocks as needed.
  void Append(const char* bytes, std::size_t n);

  char* cur = nullptr;  // where the next byte goes, inside the last block
  char* end = nullptr;  // end of the last block's text area
  MsgBlock* first = nullptr;
  MsgBlock* last = nullptr;
};

// Appends numbers (spelled by "Coder") and escaped texts to the buffer.
// The number writers write at "cur" without a check: Reserve first.
template <class Coder>
class cTMsgOut : public cMsgOutBase {
 public:
  // Writes "text" with a "\" before every "}" and "\"; the NUL is not
  // written. One pass, 16 bytes at a time where it can: it may read up to 15
  // bytes past the NUL, never into the page after it.
  void PutText(const char* text);
};

extern template class cTMsgOut<cBase64>;

}  // namespace qjt

#endif  // QJT_CODEC_MSG_OUT_H
