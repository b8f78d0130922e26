// Polyline transforms. Move and rotate go through the vertices' virtual
// operations; scale and the mirrors work on the coordinates directly; invert
// copies the chain into a temporary node list and rebuilds it backwards.
#include <memory>

#include "core/arith.h"
#include "geometry/arc_vertex.h"
#include "geometry/point_ops.h"

namespace qjt {
namespace {

// Invert's temporary list: an arc vertex becomes an arc node directly
// followed by the point node of its own vertex; a plain vertex a point node.
class QJT_TmpVertex {
 public:
  virtual ~QJT_TmpVertex() = default;
  virtual bool IsArc() const = 0;

  QJT_TmpVertex* next = nullptr;
  QJT_TmpVertex* previous = nullptr;
};

class QJT_TmpPointVertex final : public QJT_TmpVertex {
 public:
  explicit QJT_TmpPointVertex(const QJT_Point& p) : point(p) {}
  bool IsArc() const override { return false; }

  QJT_Point point;
};

class QJT_TmpArcVertex final : public QJT_TmpVertex {
 public:
  explicit QJT_TmpArcVertex(const QJT_Arc& a) : arc(a) {}
  bool IsArc() const override { return true; }

  QJT_Arc arc;
};

// Owns the nodes; frees every one on any way out, an exception included.
class TmpVertexList {
 public:
  TmpVertexList() = default;
  TmpVertexList(const TmpVertexList&) = delete;
  TmpVertexList& operator=(const TmpVertexList&) = delete;
  ~TmpVertexList() {
    while (first_ != nullptr) {
      QJT_TmpVertex* following = first_->next;
      delete first_;
      first_ = following;
    }
  }

  void Append(std::unique_ptr<QJT_TmpVertex> node) {
    QJT_TmpVertex* n = node.release();
    n->previous = last_;
    if (last_ == nullptr) {
      first_ = n;
    } else {
      last_->next = n;
    }
    last_ = n;
  }

  const QJT_TmpVertex* Last() const { return last_; }

 private:
  QJT_TmpVertex* first_ = nullptr;
  QJT_TmpVertex* last_ = nullptr;
};

}  // namespace
}  // namespace qjt

void QJT_Polyline::Move(const QJT_Point& offset) {
  const QJT_Point d = offset;  // "offset" may be one of our own vertices
  for (QJT_Vertex* v = first; v != nullptr; v = v->next) v->Move(d);
}

void QJT_Polyline::Rotate(const QJT_Point& center, double cosine, double sine) {
  const QJT_Point c = center;
  for (QJT_Vertex* v = first; v != nullptr; v = v->next) v->Rotate(c, cosine, sine);
}

void QJT_Polyline::Rotate(const QJT_Point& center, const QJT_Angle& angle) {
  qjt::RotateByAngle(*this, center, angle.value);
}

void QJT_Polyline::MirrorX(const QJT_Point& center) {
  const std::int32_t cy = center.y;
  for (QJT_Vertex* v = first; v != nullptr; v = v->next) {
    v->y = qjt::WrapReflect(cy, v->y);
    if (QJT_ArcVertex* a = qjt::AsArcVertex(v)) a->center.y = qjt::WrapReflect(cy, a->center.y);
  }
  Invert();
}

void QJT_Polyline::MirrorY(const QJT_Point& center) {
  const std::int32_t cx = center.x;
  for (QJT_Vertex* v = first; v != nullptr; v = v->next) {
    v->x = qjt::WrapReflect(cx, v->x);
    if (QJT_ArcVertex* a = qjt::AsArcVertex(v)) a->center.x = qjt::WrapReflect(cx, a->center.x);
  }
  Invert();
}

void QJT_Polyline::Scale(const QJT_Point& center, float factor) {
  const QJT_Point c = center;
  for (QJT_Vertex* v = first; v != nullptr; v = v->next) {
    v->x = qjt::ScaleCoordinate(v->x, c.x, factor);
    v->y = qjt::ScaleCoordinate(v->y, c.y, factor);
    if (QJT_ArcVertex* a = qjt::AsArcVertex(v)) {
      a->center.x = qjt::ScaleCoordinate(a->center.x, c.x, factor);
      a->center.y = qjt::ScaleCoordinate(a->center.y, c.y, factor);
      a->radius = qjt::ScaleLength(a->radius, factor);
    }
  }
}

// Walking the node list backwards, an arc node holds the arc that the next
// point node (the one before it in the chain) receives, so each arc still
// joins its two old points. The first vertex's arc has no start point: it is
// left pending at the end of the walk and dropped.
void QJT_Polyline::Invert() {
  if (first == nullptr) return;

  qjt::TmpVertexList nodes;
  for (const QJT_Vertex* v = first; v != nullptr; v = v->next) {
    if (const QJT_ArcVertex* a = qjt::AsArcVertex(v)) {
      nodes.Append(std::make_unique<qjt::QJT_TmpArcVertex>(*a));
    }
    nodes.Append(std::make_unique<qjt::QJT_TmpPointVertex>(*v));
  }

  Clear();
  const qjt::QJT_TmpArcVertex* pending = nullptr;
  for (const qjt::QJT_TmpVertex* n = nodes.Last(); n != nullptr; n = n->previous) {
    if (n->IsArc()) {
      pending = static_cast<const qjt::QJT_TmpArcVertex*>(n);
      continue;
    }
    const QJT_Point& point = static_cast<const qjt::QJT_TmpPointVertex*>(n)->point;
    if (pending != nullptr) {
      AddArcVertex(point, pending->arc);
      pending = nullptr;
    } else {
      AddVertex(point);
    }
  }
}
