// The scaling arithmetic shared by the polyline and geometry transforms
// (move and rotate are QJT_Point's own). Results saturate at the 32-bit limits.
#ifndef QJT_GEOMETRY_POINT_OPS_H
#define QJT_GEOMETRY_POINT_OPS_H

#include <cstdint>

#include "core/arith.h"

namespace qjt {

// Single precision throughout: (v - c) * f + c, truncated towards zero.
inline std::int32_t ScaleCoordinate(std::int32_t v, std::int32_t c, float factor) {
  const float product = static_cast<float>(WrapSub(v, c)) * factor;
  return SaturatingTrunc(product + static_cast<float>(c));
}

inline std::int32_t ScaleLength(std::int32_t length, float factor) {
  return SaturatingTrunc(static_cast<float>(length) * factor);
}

}  // namespace qjt

#endif  // QJT_GEOMETRY_POINT_OPS_H
