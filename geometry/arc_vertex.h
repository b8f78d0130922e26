// The vertex reached along an arc. Internal: users see it only as a
// QJT_Vertex whose IsArc is true; only the polyline creates and deletes it.
#ifndef QJT_GEOMETRY_ARC_VERTEX_H
#define QJT_GEOMETRY_ARC_VERTEX_H

#include <typeinfo>

#include "qjt/geometry.h"

// Global, not in namespace qjt: QJT_Vertex befriends it under this name.
class QJT_ArcVertex final : public QJT_Vertex, public QJT_Arc {
 public:
  QJT_ArcVertex(const QJT_Point& point, const QJT_Arc& arc) : QJT_Vertex(point), QJT_Arc(arc) {}
  ~QJT_ArcVertex() override;

  using QJT_Vertex::Rotate;  // the angle form converts and calls the override below
  bool IsArc() const override;
  void Move(const QJT_Point& offset) override;
  void Rotate(const QJT_Point& center, double cosine, double sine) override;
};

namespace qjt {

// The arc vertex behind "vertex", or null for a plain vertex. The exact type
// test (QJT_ArcVertex is final) is cheaper than a dynamic_cast and, unlike a
// bare IsArc, cannot be fooled by a class outside the library.
inline bool IsArcVertex(const QJT_Vertex* vertex) {
  // IsArc first: the type test compares names when the types differ.
  return vertex->IsArc() && typeid(*vertex) == typeid(QJT_ArcVertex);
}
inline QJT_ArcVertex* AsArcVertex(QJT_Vertex* vertex) {
  return IsArcVertex(vertex) ? static_cast<QJT_ArcVertex*>(vertex) : nullptr;
}
inline const QJT_ArcVertex* AsArcVertex(const QJT_Vertex* vertex) {
  return IsArcVertex(vertex) ? static_cast<const QJT_ArcVertex*>(vertex) : nullptr;
}

}  // namespace qjt

#endif  // QJT_GEOMETRY_ARC_VERTEX_H
