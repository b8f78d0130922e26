/*
 * Drives the block-chained message writer through a thin subclass: text goes in by Append or
 * PutText, comes back out as one string, and is compared with a text built the plain way. Room
 * left in the current block is set up on purpose, so that escapes, runs and reservations meet a
 * block's end. The later tests follow blocks into the BlockPool, which all buffers of the process
 * share, so counts depend on when buffers are destroyed. After Release, a buffer is Reset before
 * it is written to again.
 */
#include "codec/msg_out.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using qjt::BlockPool;
using qjt::MsgBlock;

class Buffer : public qjt::cTMsgOut<qjt::cBase64> {
 public:
  void Write(const std::string& s) { Append(s.data(), s.size()); }
  // Everything written, copied out as the writer copies its text.
  std::string Out() {
    // Measure has to count exactly the bytes written: a larger count would leave NULs at the end
    // of the string, a smaller one would cut the text.
    std::string s(Measure(), '\0');
    CopyPrefix(&s[0], s.size());
    return s;
  }
  std::size_t Room() const { return static_cast<std::size_t>(end - cur); }
  const MsgBlock* First() const { return first; }
  int Blocks() const {
    int count = 0;
    // Stops at "last" and not at a null "next", so the count doesn't depend on what the last
    // block's link holds. A null "first" counts as 0 blocks.
    for (const MsgBlock* b = first; b != nullptr; b = b == last ? nullptr : b->next) ++count;
    return count;
  }
};

TEST(MsgOut, PutTextEscapesBraceAndBackslash) {
  const struct {
    const char* text;
    const char* written;
  } rows[] = {{"", ""},         {"a}b\\c", "a\\}b\\\\c"}, {"{,{,", "{,{,"},
              {"}}", "\\}\\}"}, {"\\", "\\\\"},           {"plain text", "plain text"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    Buffer buffer;
    buffer.PutText(row.text);
    EXPECT_EQ(buffer.Out(), row.written);
  }
}

// Escapes byte by byte, as the plain reference for PutText. At worst each byte becomes two, which
// is where the 2 * length below comes from.
std::string Escaped(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '}' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

TEST(MsgOut, PutTextOfAnyLengthAndRoomLeft) {
  // Short and long texts, all escapes or none, with the block's end far,
  // just past the worst case, or inside the text.
  for (std::size_t length : {1, 2, 31, 63, 64, 65, 200}) {
    for (const char* pattern : {"}\\", "ab", "a}b{c\\d"}) {
      std::string text;
      while (text.size() < length) text += pattern;
      // Cuts the repeated pattern at any point, so a text can end in an escaped byte: 31 bytes of
      // the first pattern end in "}".
      text.resize(length);
      for (std::size_t room : {MsgBlock::kText, 2 * length, 2 * length - 1, length, std::size_t{1}}) {
        SCOPED_TRACE(::testing::Message() << length << " " << pattern << " " << room);
        Buffer buffer;
        // Leaves exactly "room" bytes in the first block. The subtraction is unsigned, so kText
        // must be at least 400, twice the longest text.
        const std::string filler(MsgBlock::kText - room, 'x');
        buffer.Write(filler);
        buffer.PutText(text.c_str());
        EXPECT_EQ(buffer.Out(), filler + Escaped(text));
      }
    }
  }
}

TEST(MsgOut, PutTextEndingAtTheEdgeOfAPage) {
  // Texts whose NUL is the last byte before an inaccessible page: reading
  // 16 bytes at a time must not cross into it.
  const long page = sysconf(_SC_PAGESIZE);
  void* const map = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  char* const edge = static_cast<char*>(map) + page;
  ASSERT_EQ(mprotect(edge, page, PROT_NONE), 0);
  for (std::size_t length = 0; length <= 40; ++length) {
    for (const char* pattern : {"abcdefgh", "ab}cd\\ef"}) {
      std::string text;
      while (text.size() < length) text += pattern;
      text.resize(length);
      SCOPED_TRACE(::testing::Message() << length << " " << pattern);
      // Puts the NUL at edge - 1 for every length: length 0 starts at edge - 1, length 40 at edge
      // - 41. The start thus passes through every alignment to 16 bytes.
      char* const start = edge - length - 1;
      std::memcpy(start, text.c_str(), length + 1);
      Buffer buffer;
      buffer.PutText(start);
      EXPECT_EQ(buffer.Out(), Escaped(text));
    }
  }
  munmap(map, 2 * page);
}

TEST(MsgOut, ManyBlocksComeOutWholeAndInOrder) {
  Buffer buffer;
  std::string expected;
  // Fill up to one byte short of the block's end, so that the escape pair
  // has to move to a new block while the plain run before it is split.
  const std::string filler(MsgBlock::kText - 1, 'x');
  buffer.Write(filler);
  expected += filler;
  ASSERT_EQ(buffer.Room(), 1u);
  buffer.PutText("}y");
  expected += "\\}y";
  // Long texts with escapes, across several more blocks.
  std::string text;
  // 9 bytes with 2 escapes make 11 written, so the 20000 rounds write 220000 bytes.
  for (int i = 0; i < 20000; ++i) text += "ab}c\\d{e,";
  buffer.PutText(text.c_str());
  for (char c : text) {
    if (c == '}' || c == '\\') expected += '\\';
    expected += c;
  }
  EXPECT_GE(buffer.Blocks(), 5);
  EXPECT_EQ(buffer.Out(), expected);
}

TEST(MsgOut, CopyingOutLeavesTheBlocksToWriteOn) {
  Buffer buffer;
  // Fills one block and puts 5 bytes into a second, so copying out has to cross from one to the
  // other.
  const std::string first(MsgBlock::kText + 5, 'a');
  buffer.Write(first);
  EXPECT_EQ(buffer.Out(), first);
  EXPECT_EQ(buffer.Blocks(), 2);
  // Writing goes on after the copied text.
  buffer.Write("bc");
  EXPECT_EQ(buffer.Out(), first + "bc");
  buffer.Release();
  EXPECT_EQ(buffer.Out(), "");
}

TEST(MsgOut, ReserveStartsABlockOnlyWhenNeeded) {
  Buffer buffer;
  buffer.Write(std::string(MsgBlock::kText - 10, 'a'));
  buffer.Reserve(10);
  EXPECT_EQ(buffer.Blocks(), 1);
  // Only 10 bytes are left, so 11 need a new block. The unused 10 must not show up in the text,
  // which the last check confirms.
  buffer.Reserve(11);
  EXPECT_EQ(buffer.Blocks(), 2);
  EXPECT_EQ(buffer.Room(), MsgBlock::kText);
  buffer.Write("b");
  EXPECT_EQ(buffer.Out(), std::string(MsgBlock::kText - 10, 'a') + "b");
}

TEST(MsgOut, ReleaseAndResetStartAfresh) {
  Buffer buffer;
  buffer.Write(std::string(3 * MsgBlock::kText, 'a'));
  buffer.Release();
  EXPECT_EQ(buffer.Blocks(), 0);
  EXPECT_EQ(buffer.Out(), "");
  buffer.Reset();
  buffer.Write("new");
  EXPECT_EQ(buffer.Out(), "new");
  EXPECT_EQ(buffer.Blocks(), 1);
  // Reset on a buffer that still holds blocks gives them back first.
  buffer.Write(std::string(2 * MsgBlock::kText, 'b'));
  buffer.Reset();
  EXPECT_EQ(buffer.Blocks(), 1);
  EXPECT_EQ(buffer.Out(), "");
}

TEST(MsgOut, PoolReusesTheMostRecentlyReturnedBlock) {
  const MsgBlock* returned;
  {
    Buffer buffer;
    // The pointer is only compared later, never followed, since the block goes back to the pool
    // with its buffer.
    returned = buffer.First();
  }
  // Taken after the block came back and before the next buffer takes one, so that buffer must
  // lower it by exactly one.
  const std::size_t free = BlockPool::Instance().FreeCount();
  EXPECT_GE(free, 1u);
  Buffer again;
  EXPECT_EQ(again.First(), returned);
  EXPECT_EQ(BlockPool::Instance().FreeCount(), free - 1);
}

TEST(MsgOut, PoolKeepsABoundedNumberOfFreeBlocks) {
  {
    Buffer big;
    // Returns at least 20 blocks more than the pool may keep, so the limit is reached whatever
    // earlier tests left there.
    big.Write(std::string((BlockPool::kMaxFreeBlocks + 20) * MsgBlock::kText, 'z'));
  }
  EXPECT_EQ(BlockPool::Instance().FreeCount(), BlockPool::kMaxFreeBlocks);
  Buffer next;
  EXPECT_EQ(BlockPool::Instance().FreeCount(), BlockPool::kMaxFreeBlocks - 1);
}

TEST(MsgOut, BuffersOnSeveralThreadsShareThePool) {
  std::vector<std::thread> threads;
  // One slot per thread, so the threads count without a lock; the slots are read only after every
  // join.
  std::vector<int> faults(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &faults] {
      // Seven thirds of a block make pieces run across block ends. Each thread writes its own
      // letter, so a block handed to two threads at once would show a foreign one.
      const std::string piece(MsgBlock::kText / 3, static_cast<char>('a' + t));
      for (int round = 0; round < 50; ++round) {
        Buffer buffer;
        for (int i = 0; i < 7; ++i) buffer.Write(piece);
        if (buffer.Out() != std::string(7 * piece.size(), piece[0])) ++faults[static_cast<std::size_t>(t)];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(faults, std::vector<int>(4, 0));
  EXPECT_LE(BlockPool::Instance().FreeCount(), BlockPool::kMaxFreeBlocks);
}

}  // namespace
