// Floating numbers are read exactly as strtod reads them in the C locale:
// the same bits and the same end, whatever locale the host has set.
#include "codec/float_read.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Texts where a decimal reader and strtod easily part ways.
const char* const kInputs[] = {
    "0",
    "-0",
    "2.5",
    ".5",
    "5.",
    ".",
    "-",
    "+",
    "-.",
    "+1.5",
    " 1.5",
    "\t\n\v\f\r-2",
    "  +.5e1",
    "1e",
    "1e+",
    "1e-",
    "1E5",
    "1e+20",
    "-.5e-3",
    "1.5.3",
    "1,5",
    "123abc",
    "00012",
    "e5",
    "",
    "}",
    "1}",
    "0.1",
    "0.30000000000000004",
    "9007199254740993",
    "1.00000000000000011102230246251565404236316680908203125",
    "1.7976931348623157e308",
    "1.7976931348623158e308",
    "1.7976931348623159e308",
    "1e309",
    "-1e309",
    "1e99999999999999999999",
    "4.9e-324",
    "2.5e-324",
    "2.4e-324",
    "1e-320",
    "2.2250738585072011e-308",
    "1e-400",
    "-1e-400",
    "1e-99999999999999999999",
    "0e999999",
    "0x1p3",
    "-0x1.8p1",
    "0X1P-2",
    "0x",
    "0xg",
    "0x.8",
    "0x1p",
    "-0x",
    "inf",
    "-inf",
    "+inf",
    "INF",
    "infinity",
    "Infinity",
    "infinit",
    "nan",
    "-nan",
    "NaN",
    "nan(123)",
    "nan(",
    "nan()",
    "nan(a_b)",
    "i",
    "n",
    "-i",
    "0.000000000000000000000000000000000000000000000000000000000000000000000000000001e78",
    "123456789012345678901234567890",
    "1e-5",
    // On either side of the bounds of the one-division reading: 2^53, 19
    // digits, 22 digits of fraction, and what ends the digits.
    "9007199254740992",
    "9007199254740993.",
    "-900719925474099.25",
    "0.9007199254740993",
    "1234567890123456789",
    "12345678901234567890",
    "18446744073709551617",
    "0.0000000000000000000001",
    "0.00000000000000000000001",
    "4.0000000000000000000001",
    "-0.0",
    // Ties and near-ties of up to 19 digits, rounded from an integer quotient.
    "4503599627370496.5",
    "4503599627370497.5",
    "-4503599627370497.5",
    "264.2803022897940366",  // just above a tie by less than the quotient's 64 bits show
    "4463941285.854069233",
    "1.000000000000000110",
    "1.000000000000000111",
    "9999999999999999999",
    "0.9999999999999999999",
    "0.0000000000000000000000",
    "00x1",
    "5.x",
    "1.5E3",
    "12e}",
    "-5.}",
};

bool SameBits(double a, double b) {
  std::uint64_t x;
  std::uint64_t y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

// The reference: strtod in the C locale, for ReadDouble and SkipDouble.
void ExpectLikeStrtod(const std::string& text) {
  SCOPED_TRACE("\"" + text + "\"");
  // Exactly the text and its NUL, so a read past it shows under the sanitizer.
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back('\0');
  const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  ASSERT_NE(static_cast<locale_t>(nullptr), c);
  char* expectedEnd = nullptr;
  const double expected = strtod_l(copy.data(), &expectedEnd, c);
  freelocale(c);

  errno = 0;
  const char* p = copy.data();
  const double value = qjt::ReadDouble(p);
  EXPECT_TRUE(SameBits(expected, value)) << expected << " vs " << value;
  EXPECT_EQ(expectedEnd - copy.data(), p - copy.data());
  EXPECT_EQ(0, errno);
  // Passed over without its value, it ends at the same byte.
  const char* q = copy.data();
  qjt::SkipDouble(q, copy.data() + text.size());
  EXPECT_EQ(expectedEnd - copy.data(), q - copy.data());
  EXPECT_EQ(0, errno);
}

TEST(FloatReadTest, ReadsLikeStrtodInTheCLocale) {
  for (const char* input : kInputs) ExpectLikeStrtod(input);
  // Long mantissas on either side of the halfway point between two doubles.
  ExpectLikeStrtod("1." + std::string(300, '0') + "1");
  ExpectLikeStrtod("0." + std::string(400, '0') + "1");
  ExpectLikeStrtod(std::string(400, '9') + ".5");
}

// Decimal texts as the writer spells them, of every length around the
// bounds of the one-division reading, against strtod.
TEST(FloatReadTest, PlainDecimalsReadLikeStrtod) {
  std::mt19937_64 random(20261223);
  for (int i = 0; i < 20000; ++i) {
    std::string text = random() % 2 == 0 ? "-" : "";
    const auto whole = static_cast<int>(random() % 6);
    const auto fraction = static_cast<int>(random() % 24);
    for (int k = 0; k < whole; ++k) text += static_cast<char>('0' + random() % 10);
    if (fraction > 0 || random() % 2 == 0) text += '.';
    for (int k = 0; k < fraction; ++k) text += static_cast<char>('0' + random() % 10);
    text += '}';
    ExpectLikeStrtod(text);
  }
}

TEST(FloatReadTest, FormsOfTheWriterReadBack) {
  const double values[] = {0.0, -0.0, 0.1, 2.5, 1e20, -1e-300, 5e-324, 1e308, 123456.789};
  for (const double v : values) {
    char text[40];
    std::snprintf(text, sizeof text, "%.16g}", v);
    SCOPED_TRACE(text);
    const char* p = text;
    const double back = qjt::ReadDouble(p);
    ExpectLikeStrtod(text);
    EXPECT_EQ('}', *p);
    char again[40];
    std::snprintf(again, sizeof again, "%.16g}", back);
    EXPECT_STREQ(text, again);
  }
}

// A host locale whose decimal point is a comma changes nothing.
TEST(FloatReadTest, IgnoresTheHostLocale) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  const char* const names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE",
                               "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8"};
  const char* found = nullptr;
  for (const char* name : names) {
    if (std::setlocale(LC_ALL, name) != nullptr && std::localeconv()->decimal_point[0] == ',') {
      found = name;
      break;
    }
  }
  if (found == nullptr) {
    std::setlocale(LC_ALL, saved.c_str());
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  for (const char* input : {"1.5", " 1.5", "+1.5", "1,5", " 1,5", "-0x1.8p1", "2.5e-3"}) {
    ExpectLikeStrtod(input);
  }
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
