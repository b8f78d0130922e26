#include "codec/float_read.h"

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <charconv>
#include <system_error>

namespace qjt {
namespace {

// Bytes that can belong to a decimal number; the fast path hands
// std::from_chars the run of them, which bounds it without measuring the text.
bool IsDecimalByte(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Forms where std::from_chars and strtod part ways: leading white space or
// '+', hex floats, infinities and NaNs (a letter after the sign).
bool NeedsStrtod(const char* s) {
  if (IsCSpace(*s) || *s == '+') return true;
  if (*s == '-') ++s;
  if (*s == '0' && (s[1] == 'x' || s[1] == 'X')) return true;
  return !((*s >= '0' && *s <= '9') || *s == '.');
}

// The C locale, made once for the life of the process (never freed: the
// reading may run during static destruction of a caller's objects).
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

double ReadWithStrtod(const char*& p) {
  const int savedErrno = errno;
  char* end = nullptr;
  const locale_t c = CLocale();
  // Without a C locale object (out of memory) the plain reading is the best
  // left; it differs only under a host locale with another decimal point.
  const double value = c != static_cast<locale_t>(nullptr) ? strtod_l(p, &end, c) : strtod(p, &end);
  errno = savedErrno;
  p = end;
  return value;
}

}  // namespace

double ReadDouble(const char*& p) {
  if (NeedsStrtod(p)) return ReadWithStrtod(p);
  const char* last = p;
  while (IsDecimalByte(*last)) ++last;
  double value = 0.0;
  const std::from_chars_result r = std::from_chars(p, last, value, std::chars_format::general);
  if (r.ec != std::errc()) return ReadWithStrtod(p);  // nothing read, or out of range
  p = r.ptr;
  return value;
}

}  // namespace qjt
