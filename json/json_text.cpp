/*
 * Spells numbers and strings as JSON at the end of the caller's string, leaving what is already
 * there untouched. Finite numbers are formatted in a stack buffer by std::to_chars, which ignores
 * the locale, so the decimal separator is a point everywhere. Strings are copied in runs between
 * the bytes that need an escape.
 */
#include "json/json_text.h"

#include <charconv>
#include <cmath>

namespace qjt::json {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Bytes that need an escape in the plain UTF-8 spelling: '"', '\' and the
// control characters.
constexpr bool NeedsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

void AppendEscape(std::string& out, unsigned char c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\r':
      out += "\\r";
      return;
    default: {
      const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
      out.append(escape, 6);
    }
  }
}

}  // namespace

void AppendInteger(std::string& out, std::int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars has room enough and
  // its error code is not looked at.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

void AppendUnsigned(std::string& out, std::uint64_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

void AppendDouble(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "\"NaN\"";
  } else if (std::isinf(value)) {
    out += value < 0 ? "\"-Infinity\"" : "\"Infinity\"";
  } else if (value == 0 && std::signbit(value)) {
    out += "-0.0";  // "-0" would read back as the integer 0
  } else {
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
  }
}

void AppendString(std::string& out, std::string_view text, bool escapeNonAscii) {
  out += '"';
  // "run" is the first byte not yet copied: for a"b the loop appends a and the escape, and the b
  // follows after it.
  const char* run = text.data();
  const char* const end = run + text.size();
  for (const char* p = run; p != end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (NeedsEscape(c) || (escapeNonAscii && c >= 0x7F)) {
      out.append(run, p);
      AppendEscape(out, c);
      run = p + 1;
    }
  }
  out.append(run, end);
  out += '"';
}

}  // namespace qjt::json
