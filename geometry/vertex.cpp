// Plain and arc vertices: the per-vertex operations the polyline transforms
// are built on. An arc vertex carries its centre along with its point.
#include "core/arith.h"
#include "geometry/arc_vertex.h"

QJT_Vertex::~QJT_Vertex() = default;

bool QJT_Vertex::IsArc() const { return false; }

bool QJT_Vertex::GetArcData(QJT_Arc& arc) const {
  const QJT_ArcVertex* self = qjt::AsArcVertex(this);
  if (self == nullptr) return false;
  arc = *self;
  return true;
}

void QJT_Vertex::Move(const QJT_Point& offset) { QJT_Point::Move(offset); }

void QJT_Vertex::Rotate(const QJT_Point& center, const QJT_Angle& angle) {
  qjt::RotateByAngle(*this, center, angle.value);
}

void QJT_Vertex::Rotate(const QJT_Point& center, double cosine, double sine) {
  QJT_Point::Rotate(center, cosine, sine);
}

QJT_ArcVertex::~QJT_ArcVertex() = default;

bool QJT_ArcVertex::IsArc() const { return true; }

void QJT_ArcVertex::Move(const QJT_Point& offset) {
  const QJT_Point d = offset;  // "offset" may be this vertex
  QJT_Point::Move(d);
  center.Move(d);
}

void QJT_ArcVertex::Rotate(const QJT_Point& pivot, double cosine, double sine) {
  const QJT_Point c = pivot;  // "pivot" may be this vertex or its own centre
  QJT_Point::Rotate(c, cosine, sine);
  center.Rotate(c, cosine, sine);
}
