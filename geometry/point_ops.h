// Coordinate arithmetic shared by the vertex operations and the polyline
// transforms. Integer steps wrap around in 32 bits; floating results saturate.
#ifndef QJT_GEOMETRY_POINT_OPS_H
#define QJT_GEOMETRY_POINT_OPS_H

#include <cstdint>

#include "core/arith.h"
#include "qjt/types.h"

namespace qjt {

// The same steps as QJT_Point::Rotate, so vertices and points agree exactly.
// "center" is taken by value so it may be "point" itself.
inline void RotatePoint(QJT_Point& point, QJT_Point center, double cosine, double sine) {
  const double dx = static_cast<double>(WrapSub(point.x, center.x));
  const double dy = static_cast<double>(WrapSub(point.y, center.y));
  const double nx = dx * cosine - dy * sine;
  const double ny = dx * sine + dy * cosine;
  point.x = WrapAdd(RoundHalfAway(nx), center.x);
  point.y = WrapAdd(RoundHalfAway(ny), center.y);
}

inline void MovePoint(QJT_Point& point, QJT_Point offset) {
  point.x = WrapAdd(point.x, offset.x);
  point.y = WrapAdd(point.y, offset.y);
}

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
