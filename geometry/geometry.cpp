// The geometry: its kind, its chain of polylines (outline, then holes) and
// the queries. A polyline is linked into the chain only once it is complete,
// so an allocation failure leaves the geometry as it was. Polylines live in
// blocks of the node pool (geometry/node_pool.h).
#include <memory>
#include <new>

#include "geometry/node_pool.h"
#include "qjt/geometry.h"

static_assert(qjt::FitsNode<QJT_Polyline>(), "a polyline fits a node block");

namespace {

constexpr std::uint32_t kPathFlag = 1u;
constexpr std::uint32_t kFilledFlag = 2u;

std::uint32_t KindFlags(QJT_Geometry::geom_type type) {
  switch (type) {
    case QJT_Geometry::geom_closed:
      return 0u;
    case QJT_Geometry::geom_filled:
      return kFilledFlag;
    default:
      return kPathFlag;
  }
}

}  // namespace

QJT_Geometry::QJT_Geometry() : outline(nullptr), lastPolyline(nullptr), width(0), layer(0), kindFlags(0u) {}

QJT_Geometry::QJT_Geometry(geom_type type) : QJT_Geometry() { kindFlags = KindFlags(type); }

QJT_Geometry::~QJT_Geometry() {
  QJT_Polyline* p = outline;
  while (p != nullptr) {
    QJT_Polyline* following = p->next;
    p->~QJT_Polyline();
    qjt::GiveNode(p);
    p = following;
  }
}

void QJT_Geometry::SetGeometryType(geom_type type) { kindFlags = KindFlags(type); }

QJT_Polyline* QJT_Geometry::CreateOutline() {
  if (outline != nullptr) return nullptr;
  outline = new (qjt::TakeNode()) QJT_Polyline();
  lastPolyline = outline;
  return outline;
}

QJT_Polyline* QJT_Geometry::AddHole() {
  if (outline == nullptr) return nullptr;
  QJT_Polyline* hole = new (qjt::TakeNode()) QJT_Polyline();
  lastPolyline->next = hole;
  lastPolyline = hole;
  return hole;
}

// The outline is filled before it is linked in: if a vertex cannot be
// allocated, the half-built polyline goes and the geometry is untouched.
template <class Fill>
void QJT_Geometry::AdoptOutline(const Fill& fill, std::int32_t l, std::int32_t w) {
  if (outline != nullptr) return;
  // A local class has the member function's access to the private destructor.
  struct Deleter {
    void operator()(QJT_Polyline* p) const {
      p->~QJT_Polyline();
      qjt::GiveNode(p);
    }
  };
  std::unique_ptr<QJT_Polyline, Deleter> shape(new (qjt::TakeNode()) QJT_Polyline());
  fill(*shape);
  outline = lastPolyline = shape.release();
  layer = l;
  width = w;
}

void QJT_Geometry::AddCircle(const QJT_Circle& circle, std::int32_t l, std::int32_t w) {
  AdoptOutline([&circle](QJT_Polyline& shape) { shape.AddCircle(circle); }, l, w);
}

void QJT_Geometry::AddBox(const QJT_Box& box, std::int32_t l, std::int32_t w) {
  AdoptOutline([&box](QJT_Polyline& shape) { shape.AddBox(box); }, l, w);
}

bool QJT_Geometry::IsPath() const { return (kindFlags & kPathFlag) != 0; }

bool QJT_Geometry::IsFilled() const { return (kindFlags & kFilledFlag) != 0; }

bool QJT_Geometry::HasHoles() const { return outline != nullptr && outline->next != nullptr; }

bool QJT_Geometry::IsClosed() const { return !IsPath() || outline == nullptr || outline->IsClosed(); }

bool QJT_Geometry::HasArcs() const {
  for (const QJT_Polyline* p = outline; p != nullptr; p = p->next) {
    if (p->HasArcs()) return true;
  }
  return false;
}

bool QJT_Geometry::IsBox() const { return false; }

bool QJT_Geometry::IsCircle() const { return outline != nullptr && !HasHoles() && outline->IsCircle(); }
