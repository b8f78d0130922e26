// Integer and rounding helpers shared by the value types and the geometry
// transforms. 32-bit sums wrap around instead of overflowing, and a floating
// result that does not fit in 32 bits saturates at the nearest limit.
#ifndef QJT_CORE_ARITH_H
#define QJT_CORE_ARITH_H

#include <cmath>
#include <cstdint>
#include <limits>

namespace qjt {

inline std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

inline std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// 2 * c - v, the reflection used by the mirrors.
inline std::int32_t WrapReflect(std::int32_t c, std::int32_t v) {
  return static_cast<std::int32_t>(2u * static_cast<std::uint32_t>(c) - static_cast<std::uint32_t>(v));
}

// Truncates towards zero; NaN gives 0, values beyond the range the nearest limit.
template <typename Float>
inline std::int32_t SaturatingTrunc(Float v) {
  if (!(v == v)) return 0;
  if (v >= static_cast<Float>(2147483648.0)) return std::numeric_limits<std::int32_t>::max();
  if (v <= static_cast<Float>(-2147483648.0)) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// Rounds half away from zero (add -0.5 below zero, else +0.5, then truncate).
inline std::int32_t RoundHalfAway(double v) { return SaturatingTrunc(v < 0.0 ? v - 0.5 : v + 0.5); }

// Every rotation by an angle: "shape".Rotate(center, cosine, sine) with the
// cosine and sine of "tenThousandthsOfDegree" (the division by 10000.0
// comes first). "center" is handed on as it is, so it may be part of "shape".
template <class Shape, class Point>
inline void RotateByAngle(Shape& shape, const Point& center, std::int32_t tenThousandthsOfDegree) {
  const double radians = (static_cast<double>(tenThousandthsOfDegree) / 10000.0) * 0.017453292519943295;
  shape.Rotate(center, std::cos(radians), std::sin(radians));
}

}  // namespace qjt

#endif  // QJT_CORE_ARITH_H
