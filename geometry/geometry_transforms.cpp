// Transforms of a whole geometry: the polyline transform applied to the
// outline and every hole, in chain order.
#include "core/arith.h"
#include "geometry/point_ops.h"
#include "qjt/geometry.h"

void QJT_Geometry::Move(const QJT_Point& offset) {
  const QJT_Point d = offset;  // "offset" may be one of our own vertices
  for (QJT_Polyline* p = outline; p != nullptr; p = p->next) p->Move(d);
}

void QJT_Geometry::Rotate(const QJT_Point& center, const QJT_Angle& angle) {
  qjt::RotateByAngle(*this, center, angle.value);
}

void QJT_Geometry::Rotate(const QJT_Point& center, double cosine, double sine) {
  const QJT_Point c = center;
  for (QJT_Polyline* p = outline; p != nullptr; p = p->next) p->Rotate(c, cosine, sine);
}

void QJT_Geometry::MirrorX(const QJT_Point& center) {
  const QJT_Point c = center;
  for (QJT_Polyline* p = outline; p != nullptr; p = p->next) p->MirrorX(c);
}

void QJT_Geometry::MirrorY(const QJT_Point& center) {
  const QJT_Point c = center;
  for (QJT_Polyline* p = outline; p != nullptr; p = p->next) p->MirrorY(c);
}

void QJT_Geometry::Scale(const QJT_Point& center, float factor) {
  if (factor <= 0.0f) return;
  const QJT_Point c = center;
  width = qjt::ScaleLength(width, factor);
  for (QJT_Polyline* p = outline; p != nullptr; p = p->next) p->Scale(c, factor);
}

void QJT_Geometry::Invert() {
  for (QJT_Polyline* p = outline; p != nullptr; p = p->next) p->Invert();
}
