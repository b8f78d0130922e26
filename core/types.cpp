/*
 * Moves and turns a point in 32-bit whole coordinates, with turned offsets rounded before the
 * centre is added back.
 */
#include "qjt/types.h"

#include "core/arith.h"

void QJT_Point::Move(const QJT_Point& offset) {
  x = qjt::WrapAdd(x, offset.x);
  y = qjt::WrapAdd(y, offset.y);
}

void QJT_Point::Rotate(const QJT_Point& center, const QJT_Angle& angle) {
  qjt::RotateByAngle(*this, center, angle.value);
}

void QJT_Point::Rotate(const QJT_Point& center, double cosine, double sine) {
  const QJT_Point c = center;  // "center" may be this point
  // Both offsets are taken before x changes, since the new y needs the old x.
  const double dx = qjt::WrapSub(x, c.x);
  const double dy = qjt::WrapSub(y, c.y);
  x = qjt::WrapAdd(qjt::RoundHalfAway(dx * cosine - dy * sine), c.x);
  y = qjt::WrapAdd(qjt::RoundHalfAway(dx * sine + dy * cosine), c.y);
}
