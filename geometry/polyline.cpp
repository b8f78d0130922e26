// Polyline construction, ownership of the vertex chain and the queries.
// Every append links a vertex only once it is fully built, so a failed
// allocation leaves the chain as it was. Vertices live in blocks of the node
// pool (geometry/node_pool.h).
#include <new>

#include "core/arith.h"
#include "geometry/arc_vertex.h"
#include "geometry/node_pool.h"

QJT_Polyline::QJT_Polyline() : first(nullptr), last(nullptr), next(nullptr), width(0) {}

QJT_Polyline::~QJT_Polyline() { Clear(); }

void QJT_Polyline::Clear() {
  QJT_Vertex* v = first;
  first = nullptr;
  last = nullptr;
  while (v != nullptr) {
    QJT_Vertex* following = v->next;
    v->~QJT_Vertex();  // virtual: an arc vertex goes as one
    qjt::GiveNode(v);
    v = following;
  }
}

void QJT_Polyline::AddVertex(QJT_Vertex* vertex) {
  if (last == nullptr) {
    first = vertex;
  } else {
    last->next = vertex;
  }
  last = vertex;
}

void QJT_Polyline::InsertVertex(QJT_Vertex* vertex) {
  if (first == nullptr) {
    last = vertex;
  } else {
    vertex->next = first;
  }
  first = vertex;
}

static_assert(qjt::FitsNode<QJT_Vertex>() && qjt::FitsNode<QJT_ArcVertex>(), "vertices fit a node block");

// The constructors do not throw: only taking the block can.
void QJT_Polyline::AddVertex(QJT_Point point) { AddVertex(new (qjt::TakeNode()) QJT_Vertex(point)); }

void QJT_Polyline::AddVertex(std::int32_t x, std::int32_t y) { AddVertex(QJT_Point(x, y)); }

void QJT_Polyline::AddArcVertex(QJT_Point point, QJT_Arc arc) {
  AddVertex(new (qjt::TakeNode()) QJT_ArcVertex(point, arc));
}

void QJT_Polyline::AddCircle(const QJT_Circle& circle) {
  const QJT_Arc arc{circle.center, circle.radius};
  const QJT_Point right(qjt::WrapAdd(circle.center.x, circle.radius), circle.center.y);
  const QJT_Point left(qjt::WrapSub(circle.center.x, circle.radius), circle.center.y);
  AddVertex(right);
  AddArcVertex(left, arc);
  AddArcVertex(right, arc);
}

void QJT_Polyline::AddBox(const QJT_Box& box) {
  AddVertex(box.p1.x, box.p1.y);
  AddVertex(box.p2.x, box.p1.y);
  AddVertex(box.p2.x, box.p2.y);
  AddVertex(box.p1.x, box.p2.y);
  AddVertex(box.p1.x, box.p1.y);
}

bool QJT_Polyline::IsClosed() const {
  if (first == nullptr) return true;
  return *last == *first;
}

bool QJT_Polyline::HasArcs() const {
  for (const QJT_Vertex* v = first; v != nullptr; v = v->next) {
    if (v->IsArc()) return true;
  }
  return false;
}

bool QJT_Polyline::IsBox() const { return false; }

bool QJT_Polyline::IsCircle() const {
  if (first == nullptr || first->next == nullptr || !IsClosed()) return false;
  const QJT_ArcVertex* reference = qjt::AsArcVertex(first->next);
  if (reference == nullptr) return false;
  for (const QJT_Vertex* v = first->next; v != nullptr; v = v->next) {
    const QJT_ArcVertex* a = qjt::AsArcVertex(v);
    if (a == nullptr || a->center != reference->center || a->radius != reference->radius) return false;
  }
  return true;
}
