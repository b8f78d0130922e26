#include "codec/float_read.h"

#include "codec/text_scan.h"

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace qjt {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Bytes that can belong to a decimal number; the fast path hands
// std::from_chars the run of them, which bounds it without measuring the text.
bool IsDecimalByte(char c) { return IsDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'; }

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Forms where std::from_chars and strtod part ways: leading white space or
// '+', hex floats, infinities and NaNs (a letter after the sign).
bool NeedsStrtod(const char* s) {
  if (IsCSpace(*s) || *s == '+') return true;
  if (*s == '-') ++s;
  if (*s == '0' && (s[1] == 'x' || s[1] == 'X')) return true;
  return !(IsDigit(*s) || *s == '.');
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

// 10^0 .. 10^22: every one exact in a double.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxFraction = 22;
constexpr std::uint64_t kExactInteger = std::uint64_t{1} << 53;  // and every integer below it

// The decimal number from "p" to "end", read by from_chars; strtod reads
// what it cannot (nothing read, or out of range).
double ReadMeasured(const char*& p, const char* end) {
  double value = 0.0;
  const std::from_chars_result r = std::from_chars(p, end, value, std::chars_format::general);
  if (r.ec != std::errc()) return ReadWithStrtod(p);
  p = r.ptr;
  return value;
}

// The general reading, for the text at "p" when it is none of the forms
// the caller reads itself.
double ReadGeneral(const char*& p) {
  if (NeedsStrtod(p)) return ReadWithStrtod(p);
  const char* last = p;
  while (IsDecimalByte(*last)) ++last;
  return ReadMeasured(p, last);
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Wide;

// 5^0 .. 5^22, each below 2^52.
constexpr std::uint64_t kPowersOfFive[] = {1,
                                           5,
                                           25,
                                           125,
                                           625,
                                           3125,
                                           15625,
                                           78125,
                                           390625,
                                           1953125,
                                           9765625,
                                           48828125,
                                           244140625,
                                           1220703125,
                                           6103515625,
                                           30517578125,
                                           152587890625,
                                           762939453125,
                                           3814697265625,
                                           19073486328125,
                                           95367431640625,
                                           476837158203125,
                                           2384185791015625};

int BitLength(std::uint64_t v) { return 64 - __builtin_clzll(v); }

// m / 10^k rounded to the nearest double, ties to even, for 0 < m < 2^64
// and k <= 22 (the result is then a normal double). As 10^k = 5^k 2^k, the
// quotient q of m 2^s / 5^k, with s chosen to give it 63 or 64 bits, and
// whether the division left a remainder, decide the rounding of its top 53
// bits; the power of two goes to the exponent.
double DivideByPowerOfTen(std::uint64_t m, std::ptrdiff_t k) {
  const std::uint64_t d = kPowersOfFive[k];
  const int s = 63 + BitLength(d) - BitLength(m);  // q in [2^62, 2^64)
  const Wide n = static_cast<Wide>(m) << s;
  const auto q = static_cast<std::uint64_t>(n / d);
  const bool inexact = n % d != 0;
  const int drop = q >> 63 != 0 ? 11 : 10;  // the bits below the 53 kept
  std::uint64_t mantissa = q >> drop;
  const std::uint64_t rest = q & ((std::uint64_t{1} << drop) - 1);
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  if (rest > half || (rest == half && (inexact || (mantissa & 1) != 0))) ++mantissa;
  // value = mantissa 2^(drop - s - k), mantissa in [2^52, 2^53]
  int exponent = drop - s - static_cast<int>(k) + 52;
  if (mantissa == std::uint64_t{1} << 53) {
    mantissa >>= 1;
    ++exponent;
  }
  const std::uint64_t bits =
      static_cast<std::uint64_t>(exponent + 1023) << 52 | (mantissa & ((std::uint64_t{1} << 52) - 1));
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
#endif

// The writer's usual form: an optional "-", digits and a fraction. Scans it
// from "p" to its end, with the count of its digits and of the fraction's;
// with "kValue", gathers its digits as an integer in "m" (wrapping past 19
// digits, which are then not used), else finds its digit runs a block at a
// time up to "end", the text's terminator.
struct UsualForm {
  const char* end;
  std::ptrdiff_t count;
  std::ptrdiff_t fraction;
  std::uint64_t m;
  // Not the usual form: no digit, or an exponent or hex prefix follows.
  bool Other() const {
    const char next = static_cast<char>(*end | 0x20);  // 'e' and 'x' in either case
    return count == 0 || next == 'e' || next == 'x';
  }
  // Read exactly by the one pass below.
  bool Short() const { return count <= 19 && fraction <= kMaxFraction; }
};

template <bool kValue>
UsualForm ScanUsual(const char* q, const char* end) {
  if (*q == '-') ++q;
  const char* const digits = q;
  std::uint64_t m = 0;
  const auto run = [&m, end](const char* r) {
    if (!kValue) return SkipDecimalDigits(r, end);
    for (; IsDigit(*r); ++r) m = m * 10 + static_cast<unsigned>(*r - '0');
    return r;
  };
  q = run(q);
  std::ptrdiff_t count = q - digits;
  std::ptrdiff_t fraction = 0;
  if (*q == '.') {
    const char* const point = ++q;
    q = run(q);
    fraction = q - point;
    count += fraction;
  }
  return UsualForm{q, count, fraction, m};
}

}  // namespace

// The usual form is read in one pass: its digits as an integer m and the
// fraction's length k. When m is at most 2^53 and k at most 22, both m and
// 10^k are exact doubles and one division rounds m / 10^k correctly, as
// strtod does; up to 19 digits, an integer division of m scaled up by 5^k
// and the rounding of its quotient do. A digit run too long for that is
// handed to from_chars as it stands; an exponent, a hex prefix and every
// other form go the general way.
double ReadDouble(const char*& p) {
  const UsualForm form = ScanUsual<true>(p, nullptr);
  if (form.Other()) return ReadGeneral(p);
  if (form.Short()) {
    const std::uint64_t m = form.m;
    const std::ptrdiff_t fraction = form.fraction;
#if defined(__SIZEOF_INT128__)
    const double magnitude = m <= kExactInteger ? static_cast<double>(m) / kPowersOfTen[fraction]
                                                : DivideByPowerOfTen(m, fraction);
#else
    if (m > kExactInteger) return ReadMeasured(p, form.end);
    const double magnitude = static_cast<double>(m) / kPowersOfTen[fraction];
#endif
    const bool negative = *p == '-';
    p = form.end;
    return negative ? -magnitude : magnitude;
  }
  return ReadMeasured(p, form.end);
}

void SkipDouble(const char*& p, const char* end) {
  const UsualForm form = ScanUsual<false>(p, end);
  if (form.Other() || !form.Short()) {
    ReadDouble(p);
    return;
  }
  p = form.end;
}

}  // namespace qjt
