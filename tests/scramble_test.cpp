#include "codec/scramble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using qjt::ScrambleKeys;

// The middle step byte by byte, exactly as defined: the fast paths must
// agree with it on every byte.
void ReferenceMiddle(std::string& m, unsigned k1, unsigned k2, unsigned period,
                     const QJT_ScrambleTable& table) {
  unsigned a = k1;
  unsigned j = k2;
  for (std::size_t i = 2; i + 2 <= m.size(); ++i) {
    a = (a + (table[j] & 0xFFu)) & 0xFFu;
    const auto byte = static_cast<unsigned char>(m[i]);
    if (byte != a) m[i] = static_cast<char>(byte ^ a);
    if (i % period == 0) j = (j + 1) & 0xFFu;
  }
}

std::string ReferenceScramble(std::string m, ScrambleKeys keys, const QJT_ScrambleTable& table) {
  m[0] = static_cast<char>(static_cast<unsigned char>(m[0]) ^ keys.k1);
  m[1] = static_cast<char>(static_cast<unsigned char>(m[1]) ^ keys.k2);
  m.back() = static_cast<char>(static_cast<unsigned char>(m.back()) ^ keys.k3);
  ReferenceMiddle(m, keys.k1, keys.k2, keys.k3, table);
  return m;
}

// A text that begins "C{", ends "}" and holds no NUL.
std::string RandomMessage(std::size_t n, std::mt19937& random) {
  std::string m(n, ' ');
  std::uniform_int_distribution<int> byte(1, 255);
  for (char& c : m) c = static_cast<char>(byte(random));
  m[0] = 'C';
  m[1] = '{';
  m[n - 1] = '}';
  return m;
}

// Lengths around the 16-byte lanes, the periods and the switch to the
// precomputed keys of short periods (about 512 * period bytes).
std::vector<std::size_t> InterestingLengths(unsigned period) {
  std::vector<std::size_t> lengths;
  for (std::size_t n = 3; n <= 80; ++n) lengths.push_back(n);
  for (std::size_t base : {std::size_t{period}, 2u * std::size_t{period}, std::size_t{256} * period,
                           std::size_t{512} * period + 3, std::size_t{1024} * period, std::size_t{65536}}) {
    for (std::size_t d = 0; d < 5; ++d) {
      for (std::size_t n : {base + d, base + 15 + d, base - d}) {
        if (n >= 3 && n <= base + 15 + d) lengths.push_back(n);
      }
    }
  }
  return lengths;
}

TEST(Scramble, MatchesByteByByteDefinition) {
  std::mt19937 random(7);
  QJT_ScrambleTable table = QJT_DefaultScrambleTable();
  table[5] = 0;  // a period whose running key stands still
  for (unsigned period : {2u, 3u, 7u, 15u, 16u, 17u, 31u, 63u, 64u, 128u, 254u}) {
    for (std::size_t n : InterestingLengths(period)) {
      SCOPED_TRACE("period " + std::to_string(period) + ", length " + std::to_string(n));
      std::string m = RandomMessage(n, random);
      const ScrambleKeys keys{static_cast<std::uint8_t>(m[0] ^ 0x5A), 3, static_cast<std::uint8_t>(period)};
      const std::string expected = ReferenceScramble(m, keys, table);
      qjt::ScrambleWithKeys(&m[0], n, keys, table);
      ASSERT_EQ(m, expected);
    }
  }
}

TEST(Scramble, UnscrambleRecoversEveryText) {
  std::mt19937 random(11);
  const QJT_ScrambleTable& table = QJT_DefaultScrambleTable();
  for (unsigned period : {2u, 5u, 15u, 16u, 200u}) {
    for (std::size_t n : InterestingLengths(period)) {
      SCOPED_TRACE("period " + std::to_string(period) + ", length " + std::to_string(n));
      const std::string plain = RandomMessage(n, random);
      std::string m = plain;
      qjt::ScrambleMessage(&m[0], n, static_cast<std::uint32_t>(random()), table);
      ASSERT_EQ(m.size(), n);
      ASSERT_EQ(std::strlen(m.c_str()), n) << "a scrambled byte is NUL";
      const unsigned k1 = static_cast<unsigned char>(m[0]) ^ 'C';
      const unsigned k2 = static_cast<unsigned char>(m[1]) ^ '{';
      const unsigned k3 = static_cast<unsigned char>(m[n - 1]) ^ '}';
      EXPECT_LE(k1, 254u);
      EXPECT_LE(k2, 254u);
      EXPECT_GE(k3, 2u);
      EXPECT_LE(k3, 254u);
      qjt::UnscrambleMessage(&m[0], n, table);
      ASSERT_EQ(m, plain);
    }
  }
}

// Copies "from" into a separate buffer through "mixer", in pieces of random
// sizes (1 up to 3 * "longest" bytes), as blocks of a message are copied out.
std::string CopyInPieces(const std::string& from, qjt::MessageMixer& mixer, std::size_t longest,
                         std::mt19937& random) {
  std::string to(from.size(), '\0');
  for (std::size_t at = 0; at < from.size();) {
    const std::size_t piece = std::min(from.size() - at, 1 + random() % (3 * longest));
    mixer.Copy(&from[at], &to[at], piece);
    at += piece;
  }
  return to;
}

TEST(Scramble, MixingWhileCopyingInPiecesMatchesInPlace) {
  // Pieces end inside the 16-byte lanes, the periods and the turns of the
  // precomputed keys; the running key must carry across every such end.
  std::mt19937 random(19);
  const QJT_ScrambleTable& table = QJT_DefaultScrambleTable();
  for (unsigned period : {2u, 15u, 16u, 17u, 63u, 64u, 254u}) {
    for (std::size_t n : InterestingLengths(period)) {
      SCOPED_TRACE("period " + std::to_string(period) + ", length " + std::to_string(n));
      const std::string plain = RandomMessage(n, random);
      const ScrambleKeys keys{0x21, 0x42, static_cast<std::uint8_t>(period)};
      std::string expected = plain;
      qjt::ScrambleWithKeys(&expected[0], n, keys, table);
      qjt::MessageMixer scrambler(keys, n, table);
      const std::string scrambled = CopyInPieces(plain, scrambler, period, random);
      ASSERT_EQ(scrambled, expected);
      qjt::MessageMixer unscrambler(scrambled[0], scrambled[1], scrambled[n - 1], n, table);
      ASSERT_EQ(CopyInPieces(scrambled, unscrambler, period, random), plain);
    }
  }
  // Texts too short to carry keys are copied unchanged.
  for (const std::string& text : {std::string("x"), std::string("ab")}) {
    qjt::MessageMixer mixer(text[0], text.back(), text.back(), text.size(), table);
    EXPECT_EQ(CopyInPieces(text, mixer, 1, random), text);
  }
}

TEST(Scramble, UnscrambleWithPeriodByteZeroOrOneUsesPeriod256) {
  // Last byte "}" (k3 = 0) or "|" (k3 = 1): not drawn by the scrambler, the
  // byte stays and the period is 256.
  std::mt19937 random(3);
  const QJT_ScrambleTable& table = QJT_DefaultScrambleTable();
  for (char last : {'}', '|'}) {
    for (std::size_t n : {3u, 4u, 258u, 259u, 600u, 5000u}) {
      SCOPED_TRACE(std::string("last ") + last + ", length " + std::to_string(n));
      std::string m = RandomMessage(n, random);
      m[n - 1] = last;
      std::string expected = m;
      const unsigned k1 = static_cast<unsigned char>(m[0]) ^ 'C';
      const unsigned k2 = static_cast<unsigned char>(m[1]) ^ '{';
      expected[0] = 'C';
      expected[1] = '{';
      ReferenceMiddle(expected, k1, k2, 256, table);
      qjt::MessageMixer mixer(m[0], m[1], m[n - 1], n, table);
      EXPECT_EQ(CopyInPieces(m, mixer, 256, random), expected);
      qjt::UnscrambleMessage(&m[0], n, table);
      ASSERT_EQ(m, expected);
    }
  }
}

TEST(Scramble, UnscrambleLeavesShortTextsAlone) {
  for (std::string text : {std::string(), std::string("x"), std::string("ab")}) {
    const std::string before = text;
    qjt::UnscrambleMessage(&text[0], text.size(), QJT_DefaultScrambleTable());
    EXPECT_EQ(text, before);
  }
}

TEST(Scramble, KeysDependOnSeedAndAvoidTheirBytes) {
  const std::string m = "C{e+{}}";
  const ScrambleKeys a = qjt::DrawScrambleKeys(m.data(), m.size(), 1234);
  const ScrambleKeys b = qjt::DrawScrambleKeys(m.data(), m.size(), 1234);
  EXPECT_EQ(a.k1, b.k1);
  EXPECT_EQ(a.k2, b.k2);
  EXPECT_EQ(a.k3, b.k3);
  // Bytes inside the key ranges force redraws; over many seeds every key
  // still differs from its byte and stays in range.
  const std::string low = "\x01\x02xx\x03";
  for (std::uint32_t seed = 0; seed < 5000; ++seed) {
    const ScrambleKeys k = qjt::DrawScrambleKeys(low.data(), low.size(), seed);
    ASSERT_NE(k.k1, 1);
    ASSERT_NE(k.k2, 2);
    ASSERT_NE(k.k3, 3);
    ASSERT_LE(k.k1, 254);
    ASSERT_LE(k.k2, 254);
    ASSERT_GE(k.k3, 2);
    ASSERT_LE(k.k3, 254);
  }
}

// The exported forms scramble and unscramble as the encoder and decoder do,
// and leave texts of fewer than 3 bytes alone.
TEST(Scramble, ExportedFormsMatchTheInternalOnes) {
  const QJT_ScrambleTable& table = QJT_DefaultScrambleTable();
  for (const std::string text : {"C{}", "C{e+{F}C{fO{C,AC}G{text}}}", "}", "ab", ""}) {
    SCOPED_TRACE(text);
    std::string exported = text;
    QJT_ScrambleMessage(exported.data(), exported.size(), 7, table);
    std::string internal = text;
    if (internal.size() >= 3) qjt::ScrambleMessage(internal.data(), internal.size(), 7, table);
    EXPECT_EQ(exported, internal);
    QJT_UnscrambleMessage(exported.data(), exported.size(), table);
    EXPECT_EQ(exported, text);
  }
  const struct {
    const char* text;
    bool plain;
  } rows[] = {{"C{}", true},  {"C{x}", true}, {"C{", false},   {"C}", false},
              {"D{}", false}, {"C[}", false}, {"C{}x", false}, {"", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(QJT_IsPlainMessage(row.text, std::strlen(row.text)), row.plain);
  }
}

// Keys given scramble as the internal form does with them, and only a plain
// message with keys that fit is touched.
TEST(Scramble, ExportedFormWithKeysScramblesOnlyWhatTheKeysFit) {
  const QJT_ScrambleTable& table = QJT_DefaultScrambleTable();
  const struct {
    const char* text;
    QJT_ScrambleKeys keys;
    bool scrambled;
  } rows[] = {{"C{e+{F}}", {0x5A, 0x17, 5}, true},  {"C{}", {254, 0, 254}, true},
              {"C{e+{F}}", {'C', 0x17, 5}, false},   // the key of the first byte is that byte
              {"C{e+{F}}", {0x5A, 0x17, 1}, false},  // a period below 2
              {"xC{}", {0x5A, 0x17, 5}, false},      // not a plain message
              {"ab", {0x5A, 0x17, 5}, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    std::string exported = row.text;
    EXPECT_EQ(QJT_ScrambleMessage(exported.data(), exported.size(), row.keys, table), row.scrambled);
    std::string expected = row.text;
    if (row.scrambled) {
      qjt::ScrambleWithKeys(expected.data(), expected.size(),
                            qjt::ScrambleKeys{row.keys.first, row.keys.second, row.keys.period}, table);
    }
    EXPECT_EQ(exported, expected);
  }
}

TEST(Scramble, DefaultTableIsPinned) {
  // Scrambled once with the keys 0x5A, 0x17, 5 and the default table;
  // changing the table would make every message in circulation unreadable.
  const std::string plain = "C{e+{H}I{fA{E,Es}C{fO{fW,ABOI}fS{L}fU{a\\}b}fY{DI,GR}fa{1}fK{fW,AR}}}G{fW,AE}}";
  std::string scrambled =
      "\x19\x6C\x23\x19\x65\x42\xF2\x5D\xE2\x78\xE2\x89\x04\xBC\x9A\x5D\xA2\xD3\x3A\x94\xEC\xA5\x7F\x03\xA3"
      "\x8B"
      "\xEE\xC1\x39\x2F\x52\x75\x63\x46\x81\x88\x80\xC7\xC2\xD6\x0C\x8B\x1C\xBF\x08\xB2\x4A\x1A\xB4\x9A\x70"
      "\xD0"
      "\x5E\xA2\x35\xE8\x86\x7B\x74\x1A\xE5\x82\x0B\x38\x99\x60\x41\x26\x3D\xE2\xDE\xC5\x40\x07\x65\x87\x78";
  ASSERT_EQ(scrambled.size(), plain.size());
  EXPECT_EQ(ReferenceScramble(plain, ScrambleKeys{0x5A, 0x17, 5}, QJT_DefaultScrambleTable()), scrambled);
  qjt::UnscrambleMessage(&scrambled[0], scrambled.size(), QJT_DefaultScrambleTable());
  EXPECT_EQ(scrambled, plain);
}

}  // namespace
