#include "codec/float_format.h"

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

}  // namespace

char* PutDouble(char* dst, double v) {
  if (std::isnan(v)) return PutLiteral(dst, "nan");
  if (std::isinf(v)) return PutLiteral(dst, v < 0 ? "-inf" : "inf");
  char* const end = dst + kDoubleMax;
  // to_chars with a precision prints exactly what "%.*g" prints in the C
  // locale; from_chars reads as strtod does there.
  const std::to_chars_result shorter = std::to_chars(dst, end, v, std::chars_format::general, 16);
  double back = 0.0;
  const std::from_chars_result read = std::from_chars(dst, shorter.ptr, back);
  if (read.ec == std::errc() && Bits(back) == Bits(v)) return shorter.ptr;
  return std::to_chars(dst, end, v, std::chars_format::general, 17).ptr;
}

}  // namespace qjt
