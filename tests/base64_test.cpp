#include "format/base64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

using qjt::cBase64;

template <typename Put, typename Value>
std::string Spell(Put put, Value v) {
  char buffer[16];
  return std::string(buffer, put(buffer, v));
}

template <typename Get>
auto Read(Get get, const std::string& text, std::size_t* consumed) {
  const char* p = text.c_str();
  const auto value = get(p);
  *consumed = static_cast<std::size_t>(p - text.c_str());
  return value;
}

// A checked reader as an unchecked one, for Read: the wrapped value.
template <auto Get>
auto Wrapping(const char*& p) {
  bool wide = false;
  return Get(p, wide);
}

TEST(Base64, ShortAndLongForms) {
  struct Row {
    std::int32_t value;
    const char* text;
  };
  const Row rows[] = {{0, ""},    {1, "C"},    {-1, "D"},   {2, "E"},     {-2, "F"},      {31, "+"},
                      {32, "BA"}, {991, "e+"}, {999, "fO"}, {-999, "fP"}, {32767, "P/+"}, {-32767, "P//"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    const auto s = static_cast<short>(row.value);
    EXPECT_EQ(Spell(cBase64::PutShort, s), row.text);
    EXPECT_EQ(Spell(cBase64::PutLong, row.value), row.text);  // the same digits in both forms
    std::size_t used = 0;
    EXPECT_EQ(Read(cBase64::GetShort, std::string(row.text) + "}", &used), s);
    EXPECT_EQ(used, std::strlen(row.text));
    EXPECT_EQ(Read(cBase64::GetLong, row.text, &used), row.value);
  }
  // The smallest value of each width is the odd number 1.
  EXPECT_EQ(Spell(cBase64::PutShort, static_cast<short>(-32768)), "B");
  EXPECT_EQ(Spell(cBase64::PutLong, INT32_MIN), "B");
  EXPECT_EQ(Spell(cBase64::PutLong, -32768), "QAB");
  EXPECT_EQ(Spell(cBase64::PutLong, INT32_MAX), "D////+");
  std::size_t used = 0;
  EXPECT_EQ(Read(cBase64::GetShort, "B", &used), -32768);
  EXPECT_EQ(Read(cBase64::GetLong, "B", &used), INT32_MIN);
  EXPECT_EQ(Read(cBase64::GetLong, "QAB", &used), -32768);
  EXPECT_EQ(Read(cBase64::GetLong, "D////+", &used), INT32_MAX);
}

// The checked readers read what the plain ones read, and say whether the
// digits held more than the field: at each width's edge, and by digit count.
TEST(Base64, CheckedReadersFindValuesTooWide) {
  struct Row {
    const char* text;
    bool charFits, shortFits, longFits, idFits;
  };
  const Row rows[] = {
      {"", true, true, true, true},
      {"D/", true, true, true, true},                // 255
      {"EA", false, true, true, true},               // 256
      {"P//", false, true, true, true},              // 65535
      {"QAA", false, false, true, false},            // 65536; as an id, a first digit above 15
      {"AAAAAAAAAA", false, false, false, true},     // zeros, in more digits than a long has
      {"D/////", false, false, true, true},          // 2^32 - 1
      {"EAAAAA", false, false, false, true},         // 2^32
      {"P//////////", false, false, false, true},    // 11 digits: every id
      {"AAAAAAAAAAAA", false, false, false, false},  // 12 digits
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const std::string text = std::string(row.text) + "}";
    const auto checked = [&](auto get, auto plain) {
      const char* p = text.c_str();
      const char* q = text.c_str();
      bool wide = false;
      EXPECT_EQ(get(p, wide), plain(q));
      EXPECT_EQ(p, q);
      return !wide;
    };
    // Chars and unsigned shorts have no unchecked reader: all digits are
    // read, as by the others.
    const auto fits = [&](auto get) {
      const char* p = text.c_str();
      bool wide = false;
      get(p, wide);
      EXPECT_EQ(p, text.c_str() + text.size() - 1);
      return !wide;
    };
    EXPECT_EQ(row.charFits, fits(cBase64::GetCharChecked));
    EXPECT_EQ(row.shortFits,
              checked(cBase64::GetShortChecked, [](const char*& p) { return cBase64::GetShort(p); }));
    EXPECT_EQ(row.shortFits, fits(cBase64::GetUShortChecked));
    EXPECT_EQ(row.longFits,
              checked(cBase64::GetLongChecked, [](const char*& p) { return cBase64::GetLong(p); }));
    EXPECT_EQ(row.idFits, checked(cBase64::GetIdChecked, [](const char*& p) { return cBase64::GetId(p); }));
    // The readers that pass a number over without its value judge it alike.
    EXPECT_EQ(row.charFits, fits(cBase64::SkipChar));
    EXPECT_EQ(row.shortFits, fits(cBase64::SkipShort));
    EXPECT_EQ(row.longFits, fits(cBase64::SkipLong));
    EXPECT_EQ(row.idFits, !cBase64::IdTooWide(row.text, static_cast<std::ptrdiff_t>(std::strlen(row.text))));
  }
}

TEST(Base64, UnsignedShortAndCharForms) {
  EXPECT_EQ(Spell(cBase64::PutUShort, static_cast<unsigned short>(0)), "");
  EXPECT_EQ(Spell(cBase64::PutUShort, static_cast<unsigned short>(64)), "BA");
  EXPECT_EQ(Spell(cBase64::PutUShort, static_cast<unsigned short>(65535)), "P//");
  EXPECT_EQ(Spell(cBase64::PutChar, static_cast<char>(0)), "");
  EXPECT_EQ(Spell(cBase64::PutChar, static_cast<char>(-128)), "B");
  EXPECT_EQ(Spell(cBase64::PutChar, static_cast<char>(127)), "D+");
  EXPECT_EQ(Spell(cBase64::PutChar, static_cast<char>(-1)), "D");
  std::size_t used = 0;
  EXPECT_EQ(Read(Wrapping<cBase64::GetUShortChecked>, "P//", &used), 65535);
  EXPECT_EQ(Read(Wrapping<cBase64::GetUShortChecked>, "BAAA", &used), 0);  // the top digit is shifted out
  EXPECT_EQ(used, 4u);
  EXPECT_EQ(Read(Wrapping<cBase64::GetCharChecked>, "D+", &used), 127);
  EXPECT_EQ(Read(Wrapping<cBase64::GetCharChecked>, "B", &used), -128);
}

TEST(Base64, IdForm) {
  struct Row {
    std::uint64_t value;
    const char* text;
  };
  const Row rows[] = {{0, "A"},
                      {1, "AB"},
                      {64, "ABA"},
                      {std::uint64_t{1} << 60, "B"},
                      {(std::uint64_t{1} << 60) + 5, "BF"},
                      // The longest unsigned part, written without a loop, and one digit shorter.
                      {(std::uint64_t{1} << 54) - 1, "A/////////"},
                      {std::uint64_t{1} << 54, "ABAAAAAAAAA"},
                      {0x0123456789ABCDEFu, "AEjRWeJq83v"},
                      {UINT64_MAX, "P//////////"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Spell(cBase64::PutId, row.value), row.text);
    std::size_t used = 0;
    EXPECT_EQ(Read(cBase64::GetId, std::string(row.text) + ",", &used), row.value);
    EXPECT_EQ(used, std::strlen(row.text));
  }
  std::size_t used = 0;
  EXPECT_EQ(Read(cBase64::GetId, ",", &used), 0u);  // an empty field
  EXPECT_EQ(used, 0u);
  // A first digit above 15 and surplus digits wrap around.
  EXPECT_EQ(Read(cBase64::GetId, "R", &used), std::uint64_t{1} << 60);
  EXPECT_EQ(Read(cBase64::GetId, "ABAAAAAAAAAAA", &used), 0u);
}

TEST(Base64, UnsignedFormAtEveryWidth) {
  // The writer takes two digits at a time: every bit width, so every odd and
  // even count of digits, against the spelling one digit at a time.
  std::uint64_t x = 0x9E3779B97F4A7C15u;
  for (int bits = 0; bits <= 64; ++bits) {
    for (int i = 0; i < 50; ++i) {
      x = x * 6364136223846793005u + 1442695040888963407u;
      const std::uint64_t top = bits == 0 ? 0 : std::uint64_t{1} << (bits - 1);
      const std::uint64_t v = bits == 0 ? 0 : top | (x & (top - 1) & (top | (top - 1)));
      std::string expected;
      for (std::uint64_t rest = v; rest != 0; rest >>= 6)
        expected.insert(expected.begin(), cBase64::kAlphabet[rest & 63]);
      ASSERT_EQ(Spell(cBase64::PutUnsigned, v), expected) << v;
      if (bits <= 16) {
        ASSERT_EQ(Spell(cBase64::PutUnsigned16, static_cast<std::uint16_t>(v)), expected) << v;
      }
      if (bits <= 32) {
        ASSERT_EQ(Spell(cBase64::PutUnsigned32, static_cast<std::uint32_t>(v)), expected) << v;
      }
    }
  }
}

TEST(Base64, ReadersStopAtTheFirstNonDigit) {
  for (char stop : {'\0', '{', '}', ',', '\\', '!', '@', '~', '`', '.', '-', static_cast<char>(0x80),
                    static_cast<char>(0xFF)}) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(stop)));
    EXPECT_EQ(cBase64::Digit(stop), cBase64::kNotDigit);
    const std::string text = std::string("E") + stop + "C";
    std::size_t used = 0;
    EXPECT_EQ(Read(cBase64::GetLong, text, &used), 2);
    EXPECT_EQ(used, 1u);
    EXPECT_EQ(Read(cBase64::GetShort, text.substr(1), &used), 0);
    EXPECT_EQ(used, 0u);
  }
}

TEST(Base64, EveryShortAndCharRoundTrips) {
  for (int v = -32768; v <= 32767; ++v) {
    char buffer[8];
    char* const end = cBase64::PutShort(buffer, static_cast<short>(v));
    *end = '}';
    const char* p = buffer;
    ASSERT_EQ(cBase64::GetShort(p), v);
    ASSERT_EQ(p, end);
    // In the long form the same digits read back the same value.
    p = buffer;
    if (v != -32768) {
      ASSERT_EQ(cBase64::GetLong(p), v);
    }
  }
  for (int v = -128; v <= 127; ++v) {
    char buffer[4];
    *cBase64::PutChar(buffer, static_cast<char>(v)) = '\0';
    const char* p = buffer;
    bool wide = false;
    ASSERT_EQ(cBase64::GetCharChecked(p, wide), static_cast<char>(v));
    ASSERT_FALSE(wide);
  }
}

}  // namespace
