#include "codec/text_scan.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "format/base64.h"

namespace {

const char* DigitsByteByByte(const char* p) {
  while (qjt::cBase64::Digit(*p) != qjt::cBase64::kNotDigit) ++p;
  return p;
}

const char* DecimalsByteByByte(const char* p) {
  while (*p >= '0' && *p <= '9') ++p;
  return p;
}

const char* TextRunByteByByte(const char* p) {
  while (*p != '\0' && *p != '}' && *p != '\\') ++p;
  return p;
}

// Every run length from every start, in a buffer of exactly the text and
// its NUL (a read past it shows under the sanitizer), with the stop byte
// both inside the last block and right at the end: the block scans stop
// where the byte loops stop.
TEST(TextScanTest, RunsEndWhereTheByteLoopsEndThem) {
  // Every byte value but NUL once, as the byte that ends a run of digits or text.
  std::string stops;
  for (int c = 1; c < 256; ++c) stops += static_cast<char>(c);
  for (std::size_t length = 0; length <= 40; ++length) {
    for (const char stop : stops) {
      const std::string digitRun = std::string(length, 'x').replace(0, length / 2, length / 2, '+');
      const std::string decimalRun(length, '7');
      const std::string textRun(length, 'a');
      for (const std::string& run : {digitRun, decimalRun, textRun}) {
        for (const bool atEnd : {false, true}) {
          std::string text = run + stop + (atEnd ? "" : "0123456789abcdefgh");
          std::vector<char> buffer(text.begin(), text.end());
          buffer.push_back('\0');
          const char* const end = buffer.data() + text.size();
          for (std::size_t start = 0; start <= text.size(); ++start) {
            const char* p = buffer.data() + start;
            ASSERT_EQ(qjt::SkipDigits(p, end), DigitsByteByByte(p))
                << length << " " << int(stop) << " " << start;
            ASSERT_EQ(qjt::SkipTextRun(p, end), TextRunByteByByte(p))
                << length << " " << int(stop) << " " << start;
            ASSERT_EQ(qjt::SkipDecimalDigits(p, end), DecimalsByteByByte(p))
                << length << " " << int(stop) << " " << start;
          }
        }
      }
    }
  }
}

// A NUL before the end of the buffer ends a run as the terminator does.
TEST(TextScanTest, AnEarlierNulEndsARun) {
  const std::string text = std::string("ABCDEFGHIJ") + '\0' + "KLMNOPQRSTUVWXYZabcdef";
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  const char* const end = buffer.data() + text.size();
  EXPECT_EQ(qjt::SkipDigits(buffer.data(), end), buffer.data() + 10);
  EXPECT_EQ(qjt::SkipTextRun(buffer.data(), end), buffer.data() + 10);
  const std::string decimals = std::string("0123456789") + '\0' + "0123456789012345";
  const std::vector<char> numbers(decimals.c_str(), decimals.c_str() + decimals.size() + 1);
  EXPECT_EQ(qjt::SkipDecimalDigits(numbers.data(), numbers.data() + decimals.size()), numbers.data() + 10);
}

}  // namespace
