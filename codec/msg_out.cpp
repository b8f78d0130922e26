#include "codec/msg_out.h"

#include <algorithm>
#include <cstring>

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

template <class Coder>
void cTMsgOut<Coder>::PutText(const char* text) {
  // Plain runs between escaped bytes go in with one copy each; the next "}"
  // and "\" are each searched for only once they have been passed.
  const char* const stop = text + std::strlen(text);
  auto find = [stop](const char* from, char c) {
    const void* hit = std::memchr(from, c, static_cast<std::size_t>(stop - from));
    return hit != nullptr ? static_cast<const char*>(hit) : stop;
  };
  const char* brace = find(text, '}');
  const char* backslash = find(text, '\\');
  for (;;) {
    const char* const escape = std::min(brace, backslash);
    Append(text, static_cast<std::size_t>(escape - text));
    if (escape == stop) return;
    Reserve(2);
    *cur++ = '\\';
    *cur++ = *escape;
    text = escape + 1;
    if (escape == brace) {
      brace = find(text, '}');
    } else {
      backslash = find(text, '\\');
    }
  }
}

template class cTMsgOut<cBase64>;

}  // namespace qjt
