/*
 * Converts message texts between raw bytes and UTF-8 strings, and finds what cannot be carried
 * either way. TextFromString and StringFromText are the two directions; both append to the
 * caller's string and report failure as a byte offset. Only StringFromText runs FindInvalidUtf8,
 * since the other direction relies on its input being valid already.
 */
#include "schema/text_mode.h"

#include <cstdint>
#include <cstring>

namespace qjt::text {

// Indexes 0 and 2 are each mode's first spelling, so reordering kTextModeSpellings breaks this and
// the i < 2 test in ParseTextMode.
std::string_view TextModeName(TextMode mode) { return kTextModeSpellings[mode == TextMode::utf8 ? 0 : 2]; }

bool ParseTextMode(std::string_view name, TextMode& mode) {
  for (std::size_t i = 0; i < kTextModeSpellings.size(); ++i) {
    if (name == kTextModeSpellings[i]) {
      mode = i < 2 ? TextMode::utf8 : TextMode::latin1;
      return true;
    }
  }
  return false;
}

std::size_t FindInvalidUtf8(std::string_view bytes) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t length;
    std::uint32_t min;
    std::uint32_t code;
    if ((c & 0xE0) == 0xC0) {
      length = 2, min = 0x80, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3, min = 0x800, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4, min = 0x10000, code = c & 0x07;
    } else {
      return i;
    }
    // Must precede the loop, which reads up to s[i + length - 1].
    if (n - i < length) return i;
    for (std::size_t k = 1; k < length; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return i;
      code = (code << 6) | (s[i + k] & 0x3F);
    }
    // The minimum catches overlong forms: C0 80 decodes to 0, below 0x80.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return i;
    i += length;
  }
  return kValid;
}

std::size_t FindNul(std::string_view s, bool characters) {
  const std::size_t nul = s.find('\0');
  if (nul == std::string_view::npos) return kValid;
  if (!characters) return nul;
  std::size_t position = 0;
  // Skips continuation bytes, so C3 A9 00 gives position 1, not 2.
  for (std::size_t i = 0; i < nul; ++i) position += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
  return position;
}

std::string NulProblem(std::size_t position) {
  return "holds a NUL at position " + std::to_string(position) +
         ", where a text would end: no message carries it";
}

std::size_t TextFromString(std::string_view utf8, TextMode mode, std::string& out) {
  const std::size_t nul = utf8.find('\0');
  if (nul != std::string_view::npos) utf8 = utf8.substr(0, nul);
  if (mode == TextMode::utf8) {
    out.append(utf8);
    return kValid;
  }
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
      // C2 and C3 lead exactly U+0080..U+00FF; their low two bits become the top bits: C3 A9 gives
      // 0xC0 | 0x29 = 0xE9.
      out.push_back(static_cast<char>(((c & 0x03) << 6) | (s[i + 1] & 0x3F)));
      ++i;
    } else {
      return i;
    }
  }
  return kValid;
}

std::size_t StringFromText(std::string_view bytes, TextMode mode, std::string& out) {
  if (mode == TextMode::utf8) {
    const std::size_t bad = FindInvalidUtf8(bytes);
    if (bad == kValid) out.append(bytes);
    return bad;
  }
  for (const char b : bytes) {
    const auto c = static_cast<unsigned char>(b);
    if (c < 0x80) {
      out.push_back(b);
    } else {
      // The reverse split: 0xE9 becomes C3 A9.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return kValid;
}

}  // namespace qjt::text
