// CRC32C: the published check values, continuation over pieces, and the
// table and the instruction giving the same result at every length and
// alignment.
#include "frame/crc32c.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "qjt/frame.h"

namespace {

struct Vector {
  const char* name;
  std::string bytes;
  std::uint32_t crc;
};

// Makes n bytes counting from "first" in steps of "step": Bytes(32, 31, -1) runs from 31 down to
// 0.
std::string Bytes(int n, int first, int step) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(first + i * step);
  return s;
}

// The zeros are built by count, since a string literal would end at its first zero byte.
const Vector kVectors[] = {
    {"empty", "", 0x00000000},
    {"digits", "123456789", 0xE3069283},
    {"32 zeros", std::string(32, '\0'), 0x8A9136AA},
    {"32 ones", std::string(32, '\xFF'), 0x62A8AB43},
    {"0..31", Bytes(32, 0, 1), 0x46DD794E},
    {"31..0", Bytes(32, 31, -1), 0x113FDB5C},
};

TEST(Crc32c, CheckValuesEveryWay) {
  for (const Vector& v : kVectors) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(QJT_Crc32c(v.bytes.data(), v.bytes.size()), v.crc);
    EXPECT_EQ(qjt::Crc32cTable(v.bytes.data(), v.bytes.size(), 0), v.crc);
    if (qjt::HasHardwareCrc32c()) {
      EXPECT_EQ(qjt::Crc32cHardware(v.bytes.data(), v.bytes.size(), 0), v.crc);
    }
    // Continued over two pieces split anywhere, the same.
    for (std::size_t cut = 0; cut <= v.bytes.size(); ++cut) {
      // The checksum of the first piece is the start value for the second. The cuts at 0 and at
      // the full size also cover an empty piece on either side.
      const std::uint32_t head = QJT_Crc32c(v.bytes.data(), cut);
      ASSERT_EQ(QJT_Crc32c(v.bytes.data() + cut, v.bytes.size() - cut, head), v.crc) << "cut " << cut;
    }
  }
}

TEST(Crc32c, TableAndInstructionAgree) {
  // Running the instruction on a CPU without it would end the whole test program.
  if (!qjt::HasHardwareCrc32c()) GTEST_SKIP() << "no crc32 instruction on this CPU";
  // The fixed seed gives the same bytes in each run, so a failure can be repeated.
  std::mt19937 random(7);
  // The last start is 7 and the longest size 300, so reads stay within 308 bytes.
  std::vector<char> bytes(300 + 8);
  for (char& b : bytes) b = static_cast<char>(random());
  for (std::size_t size = 0; size <= 300; ++size) {
    for (std::size_t start = 0; start < 8; ++start) {
      const std::uint32_t seed = static_cast<std::uint32_t>(random());
      ASSERT_EQ(qjt::Crc32cTable(bytes.data() + start, size, seed),
                qjt::Crc32cHardware(bytes.data() + start, size, seed))
          << "size " << size << " at " << start;
    }
  }
  // Long inputs take three streams at once, joined at the end of each block.
  bytes.resize(70000);
  for (char& b : bytes) b = static_cast<char>(random());
  // Sizes just below, at and above 1536 and 6144, and some with a remainder. The start at 3 is
  // unaligned, and 3 + 65539 stays within the 70000 bytes.
  for (std::size_t size : {1535, 1536, 1537, 1543, 6143, 6144, 6145, 12288 + 5, 65536 + 3}) {
    const std::uint32_t seed = static_cast<std::uint32_t>(random());
    EXPECT_EQ(qjt::Crc32cTable(bytes.data() + 3, size, seed),
              qjt::Crc32cHardware(bytes.data() + 3, size, seed))
        << "size " << size;
  }
}

}  // namespace
