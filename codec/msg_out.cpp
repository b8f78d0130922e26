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

constexpr std::size_t kLanes = 16;
constexpr std::uintptr_t kPage = 4096;

// The 16 bytes at "p", which may run past the end of the text but never
// into the next page, so the load cannot fault; the sanitizer would report
// the bytes past the terminator, which PutText never uses.
#if defined(__GNUC__)
__attribute__((no_sanitize_address))
#endif
inline __m128i
LoadWithinPage(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// A bit per byte of "chunk" that is NUL, "}" or "\".
inline int SpecialBytes(__m128i chunk) {
  const __m128i nul = _mm_cmpeq_epi8(chunk, _mm_setzero_si128());
  const __m128i brace = _mm_cmpeq_epi8(chunk, _mm_set1_epi8('}'));
  const __m128i backslash = _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\\'));
  return _mm_movemask_epi8(_mm_or_si128(nul, _mm_or_si128(brace, backslash)));
}

}  // namespace
#endif

template <class Coder>
void cTMsgOut<Coder>::PutText(const char* text) {
  // One pass that copies as it looks for the terminator and the bytes to
  // escape: 16 bytes at a time while they hold none and stay in the page,
  // else one byte.
  const char* p = text;
  for (;;) {
#if defined(__SSE2__)
    while ((reinterpret_cast<std::uintptr_t>(p) & (kPage - 1)) <= kPage - kLanes) {
      Reserve(kLanes);
      const __m128i chunk = LoadWithinPage(p);
      const int special = SpecialBytes(chunk);
      // All 16 go in; only those before the first special byte count.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cur), chunk);
      if (special != 0) {
        const int plain = __builtin_ctz(static_cast<unsigned>(special));
        cur += plain;
        p += plain;
        break;
      }
      cur += kLanes;
      p += kLanes;
    }
#endif
    const char c = *p++;
    if (c == '\0') return;
    Reserve(2);
    if (c == '}' || c == '\\') *cur++ = '\\';
    *cur++ = c;
  }
}

template class cTMsgOut<cBase64>;

}  // namespace qjt
