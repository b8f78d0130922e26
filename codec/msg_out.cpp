#include "codec/msg_out.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qjt {

BlockPool& BlockPool::Instance() {
  // Never destroyed: writers held in static objects may still release their
  // blocks during exit. The free blocks stay reachable from here.
  static BlockPool* const pool = new BlockPool;
  return *pool;
}

MsgBlock* BlockPool::Take() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (head != nullptr) {
      MsgBlock* block = head;
      head = block->next;
      --count;
      return block;
    }
  }
  return new MsgBlock;
}

void BlockPool::Give(MsgBlock* first, MsgBlock* last) {
  MsgBlock* block = first;
  {
    std::lock_guard<std::mutex> lock(mutex);
    while (block != nullptr && count < kMaxFreeBlocks) {
      MsgBlock* const following = block == last ? nullptr : block->next;
      block->next = head;
      head = block;
      ++count;
      block = following;
    }
  }
  // Beyond the bound: back to the system, outside the lock.
  while (block != nullptr) {
    MsgBlock* const following = block == last ? nullptr : block->next;
    delete block;
    block = following;
  }
}

std::size_t BlockPool::FreeCount() {
  std::lock_guard<std::mutex> lock(mutex);
  return count;
}

cMsgOutBase::cMsgOutBase() { Reset(); }

cMsgOutBase::~cMsgOutBase() { Release(); }

void cMsgOutBase::Reset() {
  Release();
  MsgBlock* const block = BlockPool::Instance().Take();
  first = last = block;
  cur = block->text;
  end = block->text + MsgBlock::kText;
}

void cMsgOutBase::NewBlock() {
  if (last != nullptr) last->used = static_cast<std::int32_t>(cur - last->text);
  MsgBlock* const block = BlockPool::Instance().Take();
  if (last != nullptr) {
    last->next = block;
  } else {
    first = block;
  }
  last = block;
  cur = block->text;
  end = block->text + MsgBlock::kText;
}

void cMsgOutBase::Release() {
  if (first != nullptr) BlockPool::Instance().Give(first, last);
  first = last = nullptr;
  cur = end = nullptr;
}

std::size_t cMsgOutBase::Measure() {
  if (last == nullptr) return 0;
  last->used = static_cast<std::int32_t>(cur - last->text);
  std::size_t total = 0;
  for (const MsgBlock* block = first;; block = block->next) {
    total += static_cast<std::size_t>(block->used);
    if (block == last) break;
  }
  return total;
}

void cMsgOutBase::CopyPrefix(char* dst, std::size_t n) const {
  ForEachPiece(n, [&dst](const char* bytes, std::size_t count) {
    std::memcpy(dst, bytes, count);
    dst += count;
  });
}

char cMsgOutBase::ByteAt(std::size_t i) const {
  const MsgBlock* block = first;
  while (block != last && i >= static_cast<std::size_t>(block->used)) {
    i -= static_cast<std::size_t>(block->used);
    block = block->next;
  }
  assert(block != last || i < static_cast<std::size_t>(cur - block->text));
  return block->text[i];
}

void cMsgOutBase::Append(const char* bytes, std::size_t n) {
  for (;;) {
    const std::size_t room = static_cast<std::size_t>(end - cur);
    const std::size_t chunk = std::min(room, n);
    if (chunk != 0) std::memcpy(cur, bytes, chunk);
    cur += chunk;
    bytes += chunk;
    n -= chunk;
    if (n == 0) return;
    NewBlock();
  }
}

#if defined(__SSE2__)
namespace {

constexpr std::ptrdiff_t kLanes = 16;

// A bit per byte of "chunk" that is "}" or "\".
inline int EscapedBytes(__m128i chunk) {
  const __m128i brace = _mm_cmpeq_epi8(chunk, _mm_set1_epi8('}'));
  const __m128i backslash = _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\\'));
  return _mm_movemask_epi8(_mm_or_si128(brace, backslash));
}

}  // namespace
#endif

template <class Coder>
void cTMsgOut<Coder>::PutText(const char* text) {
  // One pass that copies as it looks for the bytes to escape, 16 bytes at a
  // time. The length is measured first, so that no load reaches past the
  // terminator: the last, shorter run is tested in a zeroed copy.
  const char* p = text;
  const char* const end = text + std::strlen(text);
#if defined(__SSE2__)
  while (p != end) {
    const std::ptrdiff_t left = end - p;
    const int lanes = left < kLanes ? static_cast<int>(left) : static_cast<int>(kLanes);
    __m128i chunk;
    if (lanes == kLanes) {
      chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    } else {
      alignas(16) char tail[kLanes] = {};
      std::memcpy(tail, p, static_cast<std::size_t>(lanes));
      chunk = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
    }
    const int escaped = EscapedBytes(chunk) & ((1 << lanes) - 1);
    // All 16 go in; only those before the first escaped byte count.
    Reserve(kLanes);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cur), chunk);
    if (escaped == 0) {
      cur += lanes;
      p += lanes;
      continue;
    }
    const int plain = __builtin_ctz(static_cast<unsigned>(escaped));
    cur += plain;
    p += plain;
    Reserve(2);
    *cur++ = '\\';
    *cur++ = *p++;
  }
#else
  while (p != end) {
    const char c = *p++;
    Reserve(2);
    if (c == '}' || c == '\\') *cur++ = '\\';
    *cur++ = c;
  }
#endif
}

template class cTMsgOut<cBase64>;

}  // namespace qjt
