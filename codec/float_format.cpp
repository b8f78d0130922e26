#include "codec/float_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace qjt {

namespace {

char* PutLiteral(char* dst, const char* text) {
  const std::size_t n = std::strlen(text);
  std::memcpy(dst, text, n);
  return dst + n;
}

std::uint64_t Bits(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

// The "%.16g" text when it reads back as "v", else the "%.17g" text, by
// printing and reading back. Serves the cases the fast path cannot vouch for.
char* PutDoubleChecked(char* dst, char* end, double v) {
  const std::to_chars_result shorter = std::to_chars(dst, end, v, std::chars_format::general, 16);
  double back = 0.0;
  const std::from_chars_result read = std::from_chars(dst, shorter.ptr, back);
  if (read.ec == std::errc() && Bits(back) == Bits(v)) return shorter.ptr;
  return std::to_chars(dst, end, v, std::chars_format::general, 17).ptr;
}

// Lays out the "n" significant digits "digits" (the last one not 0) with
// decimal exponent "exp" (value d.ddd x 10^exp) as "%.<precision>g" prints
// them: fixed for -4 <= exp < precision, else scientific with a signed
// exponent of at least two digits.
char* PutGeneral(char* dst, const char* digits, int n, int exp, int precision) {
  if (exp < -4 || exp >= precision) {
    *dst++ = digits[0];
    if (n > 1) {
      *dst++ = '.';
      std::memcpy(dst, digits + 1, static_cast<std::size_t>(n - 1));
      dst += n - 1;
    }
    *dst++ = 'e';
    *dst++ = exp < 0 ? '-' : '+';
    unsigned magnitude = static_cast<unsigned>(exp < 0 ? -exp : exp);
    if (magnitude >= 100) {
      *dst++ = static_cast<char>('0' + magnitude / 100);
      magnitude %= 100;
    }
    *dst++ = static_cast<char>('0' + magnitude / 10);
    *dst++ = static_cast<char>('0' + magnitude % 10);
    return dst;
  }
  if (exp < 0) {
    *dst++ = '0';
    *dst++ = '.';
    for (int i = -1; i > exp; --i) *dst++ = '0';
    std::memcpy(dst, digits, static_cast<std::size_t>(n));
    return dst + n;
  }
  const int whole = exp + 1;  // 1 .. precision
  if (whole >= n) {
    std::memcpy(dst, digits, static_cast<std::size_t>(n));
    std::memset(dst + n, '0', static_cast<std::size_t>(whole - n));
    return dst + whole;
  }
  std::memcpy(dst, digits, static_cast<std::size_t>(whole));
  dst += whole;
  *dst++ = '.';
  std::memcpy(dst, digits + whole, static_cast<std::size_t>(n - whole));
  return dst + (n - whole);
}

#if defined(__SIZEOF_INT128__)
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The "n" (16 or 17) decimal digits of "d" < 10^n into "digits"; returns how
// many remain once the trailing zeros are dropped (at least 1).
// The 8 digits of "v" < 10^8 at "dst", as four pairs in 32-bit arithmetic.
void EightDigits(std::uint32_t v, char* dst) {
  for (char* q = dst + 8; q != dst; v /= 100) {
    q -= 2;
    std::memcpy(q, &kDigitPairs[2 * (v % 100)], 2);
  }
}

int DecimalDigits(std::uint64_t d, int n, char* digits) {
  // The low 8 digits, then the 8 or 9 above them; 10^8 splits the 64-bit
  // value into parts that 32-bit arithmetic spells.
  EightDigits(static_cast<std::uint32_t>(d % 100000000), digits + n - 8);
  auto high = static_cast<std::uint32_t>(d / 100000000);
  if (n == 17) {
    digits[0] = static_cast<char>('0' + high / 100000000);
    high %= 100000000;
  }
  EightDigits(high, digits + n - 16);
  while (n > 1 && digits[n - 1] == '0') --n;
  return n;
}

__extension__ typedef unsigned __int128 Wide;

constexpr std::array<Wide, 23> MakePowersOfTen() {
  std::array<Wide, 23> table{};
  Wide p = 1;
  for (Wide& entry : table) {
    entry = p;
    p *= 10;
  }
  return table;
}

// 10^n for 0 <= n <= 22; from n = 20 on they exceed 64 bits.
constexpr std::array<Wide, 23> kPowersOfTen = MakePowersOfTen();

// X / 2^shift rounded to the nearest integer; false (and "q" unset) for an
// exact tie, whose rounding the caller leaves to the checked path.
bool RoundShift(Wide x, int shift, Wide& q) {
  if (shift == 0) {
    q = x;
    return true;
  }
  const Wide half = Wide{1} << (shift - 1);
  const Wide rest = x & ((half << 1) - 1);
  if (rest == half) return false;
  q = (x >> shift) + (rest > half ? 1 : 0);
  return true;
}

// The "%.16g" text when it reads back, else the "%.17g" text, from exact
// integer arithmetic, for 2^-19 <= |v| < 2^53 without a power of two: there
// v = m 2^e with e <= 0, and m 10^s, for the 16 or 17 digits wanted, fits
// in 128 bits. The nearest n-digit decimal D 10^-s reads back when it lies
// strictly inside the half unit around v: 2 |D 2^-e - m 10^s| < 10^s.
// Returns null, having written nothing, for a tie at either precision.
char* PutDoubleExact(char* dst, std::uint64_t m, int e) {
  const int shift = -e;
  // floor(log10(v)) is "exp" or exp + 1, from floor(log2(v)) = e + 52
  // (78913 / 2^18 is log10(2) to within 1e-6; the floor of a negative
  // product is taken by hand).
  const int log2 = e + 52;
  int exp = log2 >= 0 ? (log2 * 78913) >> 18 : -((-log2 * 78913 + (1 << 18) - 1) >> 18);
  Wide x = Wide{m} * kPowersOfTen[static_cast<std::size_t>(15 - exp)];
  if ((x >> shift) >= kPowersOfTen[16]) {
    ++exp;
    x = Wide{m} * kPowersOfTen[static_cast<std::size_t>(15 - exp)];
  }
  const Wide unit = kPowersOfTen[static_cast<std::size_t>(15 - exp)];
  Wide d;
  if (!RoundShift(x, shift, d)) return nullptr;
  const Wide scaled = d << shift;
  const Wide distance = scaled > x ? scaled - x : x - scaled;
  int precision = 16;
  if (2 * distance >= unit) {
    if (2 * distance == unit || !RoundShift(x * 10, shift, d)) return nullptr;
    precision = 17;
  }
  // Rounded up to the next power of ten: one digit less, one more in "exp".
  if (d == kPowersOfTen[static_cast<std::size_t>(precision)]) {
    d = kPowersOfTen[static_cast<std::size_t>(precision - 1)];
    ++exp;
  }
  char digits[17];
  const int n = DecimalDigits(static_cast<std::uint64_t>(d), precision, digits);
  return PutGeneral(dst, digits, n, exp, precision);
}
#endif  // __SIZEOF_INT128__

}  // namespace

char* PutDouble(char* dst, double v) {
  if (std::isnan(v)) return PutLiteral(dst, "nan");
  if (std::isinf(v)) return PutLiteral(dst, v < 0 ? "-inf" : "inf");
  char* const start = dst;
  char* const end = dst + kDoubleMax;
  // A power of two has a rounding interval twice as wide above as below, so
  // neither argument below holds for it; it takes the checked path.
  constexpr std::uint64_t kMantissa = (std::uint64_t{1} << 52) - 1;
  const std::uint64_t bits = Bits(v);
  if ((bits & kMantissa) == 0) return PutDoubleChecked(dst, end, v);
#if defined(__SIZEOF_INT128__)
  const int biasedExponent = static_cast<int>((bits >> 52) & 0x7FF);
  if (biasedExponent >= 1023 - 19 && biasedExponent < 1023 + 53) {
    char* p = dst;
    if ((bits >> 63) != 0) *p++ = '-';
    char* const written = PutDoubleExact(p, (bits & kMantissa) | (kMantissa + 1), biasedExponent - 1075);
    if (written != nullptr) return written;
  }
#endif
  // The shortest text that reads back, S, with k significant digits. If
  // k = 17 no 16-digit text reads back and S is the nearest 17-digit one,
  // which "%.17g" prints. If k <= 16, S padded with zeros is a 16-digit
  // decimal that reads back; the nearest 16-digit decimal, which "%.16g"
  // prints, is no farther from "v" and, the interval being symmetric, reads
  // back too. For k = 16 it is S itself.
  char sci[32];
  const std::to_chars_result shortest =
      std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
  const char* p = sci;
  if (*p == '-') {
    *dst++ = '-';
    ++p;
  }
  // "d.ddde+XX" or "de+XX".
  char digits[17];
  int k = 0;
  digits[k++] = *p++;
  if (*p == '.') {
    for (++p; *p != 'e'; ++p) digits[k++] = *p;
  }
  ++p;  // 'e'
  const bool negative = *p++ == '-';
  int exp = 0;
  for (; p != shortest.ptr; ++p) exp = exp * 10 + (*p - '0');
  if (negative) exp = -exp;
  if (k >= 16) return PutGeneral(dst, digits, k, exp, k);
  // With k < 16 the nearest 16-digit decimal is S itself when "v" lies
  // within half a step of the 16-digit grid, 10^(exp - 15), of S; it does
  // when one unit in the last place of "v", 2^u, is below that step (S is
  // within half a unit of "v"). 2^u never equals 10^t for t != 0, and
  // t * log2(10) stays over 0.001 away from any integer in the range of
  // doubles, so the product in doubles decides exactly. S = 10^exp may lie
  // above "v", whose grid is then ten times finer: printed the long way.
  const int biased = static_cast<int>((Bits(v) >> 52) & 0x7FF);
  const int u = biased == 0 ? -1074 : biased - 1075;
  const int t = exp - 15;
  const bool powerOfTen = k == 1 && digits[0] == '1';
  if (!powerOfTen && u < t * 3.321928094887362) return PutGeneral(dst, digits, k, exp, 16);
  return std::to_chars(start, end, v, std::chars_format::general, 16).ptr;
}

}  // namespace qjt
