// QJT_GeometrySvg and QJT_SvgCollector: what is drawn and titled; the
// document itself is view/svg_drawing.cpp's.
#include "qjt/svg.h"

#include "view/svg_drawing.h"

namespace {

using qjt::view::Style;
using qjt::view::SvgGroup;
using qjt::view::SvgLegend;

// Turns one geometry, or the objects collected from a stream, into titled and styled groups for
// DrawSvg. The collector passes each call to its QJT_GeometryStreamCheck first, then asks it
// whether the object is selected and how it is described, so both work from the same selection.
// Geometries are copied as they arrive, because drawing happens only when Svg is called. Svg
// changes nothing in the collector and can be called repeatedly.
const char* KindName(const QJT_Geometry& geometry) {
  return geometry.IsPath() ? "path" : (geometry.IsFilled() ? "filled" : "closed");
}

// A copy of "geometry" built through its public operations.
std::unique_ptr<QJT_Geometry> Copy(const QJT_Geometry& geometry) {
  const QJT_Geometry::geom_type type = geometry.IsPath()     ? QJT_Geometry::geom_path
                                       : geometry.IsFilled() ? QJT_Geometry::geom_filled
                                                             : QJT_Geometry::geom_closed;
  auto copy = std::make_unique<QJT_Geometry>(type);
  copy->SetLayer(geometry.GetLayer());
  copy->SetWidth(geometry.GetWidth());
  for (const QJT_Polyline* p = geometry.GetOutline(); p != nullptr; p = p->NextPolyline()) {
    // The first polyline becomes the copy's outline and each later one a hole, which keeps their
    // order.
    QJT_Polyline* to = p == geometry.GetOutline() ? copy->CreateOutline() : copy->AddHole();
    to->SetWidth(p->GetWidth());
    for (const QJT_Vertex* v = p->FirstVertex(); v != nullptr; v = v->NextVertex()) {
      QJT_Arc arc;
      // The arc data has to go in together with its vertex; AddVertex alone would turn the segment
      // into a straight one.
      if (v->GetArcData(arc)) {
        to->AddArcVertex(*v, arc);
      } else {
        to->AddVertex(*v);
      }
    }
  }
  return copy;
}

}  // namespace

std::string QJT_GeometrySvg(const QJT_Geometry& geometry, const QJT_SvgSettings& settings) {
  std::vector<QJT_GeometryProblem> problems;
  QJT_CheckGeometry(geometry, problems, settings.check);
  std::vector<std::string> lines;
  for (const QJT_GeometryProblem& problem : problems) lines.push_back(problem.text);
  std::string title = std::string(KindName(geometry)) + " geometry, layer " +
                      std::to_string(geometry.GetLayer()) + ", width " + std::to_string(geometry.GetWidth());
  SvgGroup group{title, Style::kPlain, {&geometry}};
  // The default legend has shown false, so a single geometry gets no legend band.
  return qjt::view::DrawSvg({group}, title, lines, SvgLegend(), settings);
}

struct QJT_SvgCollector::State {
  struct Object {
    std::string name;  // "(1000, 1) Cable"
    Style style;
    std::vector<std::unique_ptr<QJT_Geometry>> geometries;
    bool geometryDeleted = false;
  };

  explicit State(const QJT_DTD* dtd, const QJT_GeometryCheckSettings& settings) : check(dtd, settings) {}

  // Tracks the objects, selects them and checks their geometry.
  QJT_GeometryStreamCheck check;
  std::vector<Object> objects;
  // Points into objects, whose elements move when the vector grows. Begin therefore sets it again
  // after each push_back, and nothing else may add to objects while it is in use.
  Object* current = nullptr;  // the object whose calls are coming in, if collected

  void Begin(Style style) {
    current = nullptr;
    // Leaves current null for an object that is not selected, which makes the geometry calls that
    // follow do nothing.
    if (!check.InSelectedObject()) return;
    objects.push_back(Object{check.CurrentObject(), style, {}, false});
    current = &objects.back();
  }
};

QJT_SvgCollector::QJT_SvgCollector(const QJT_DTD* dtd, const QJT_GeometryCheckSettings& check)
    : state(new State(dtd, check)) {}

QJT_SvgCollector::~QJT_SvgCollector() = default;

void QJT_SvgCollector::Select(QJT_UID object) { state->check.Select(object); }

int QJT_SvgCollector::OnAddObject(QJT_UID object) {
  state->check.OnAddObject(object);
  state->Begin(Style::kAdded);
  return 0;
}

int QJT_SvgCollector::OnModifyObject(QJT_UID object) {
  state->check.OnModifyObject(object);
  state->Begin(Style::kModified);
  return 0;
}

int QJT_SvgCollector::OnDeleteObject(QJT_UID object) {
  // Listed, though a deletion carries nothing after it.
  state->check.OnAddObject(object);
  // Has to run between the two check calls: OnAddObject sets the selection state and description
  // that Begin reads, and OnDeleteObject clears that state again. Calling only OnDeleteObject
  // first would drop every deletion from the drawing.
  state->Begin(Style::kDeleted);
  state->check.OnDeleteObject(object);
  state->current = nullptr;
  return 0;
}

int QJT_SvgCollector::OnEndObjectUpdate() {
  state->check.OnEndObjectUpdate();
  state->current = nullptr;
  return 0;
}

int QJT_SvgCollector::OnAddGeometry(QJT_Geometry* geometry) {
  // A null current covers both objects that are not selected and calls outside an object.
  if (state->current == nullptr || geometry == nullptr) return 0;
  state->check.OnAddGeometry(geometry);
  // The collector owns this copy, so the caller's geometry need not outlive the call.
  state->current->geometries.push_back(Copy(*geometry));
  return 0;
}

int QJT_SvgCollector::OnDeleteGeometry() {
  // Only the title mentions this; geometries already collected for the object stay in the drawing.
  if (state->current != nullptr) state->current->geometryDeleted = true;
  return 0;
}

const std::vector<std::string>& QJT_SvgCollector::Problems() const { return state->check.Problems(); }

int QJT_SvgCollector::GeometryCount() const { return state->check.GeometryCount(); }

std::string QJT_SvgCollector::Svg(const QJT_SvgSettings& settings) const {
  std::vector<SvgGroup> groups;
  SvgLegend legend;
  legend.shown = true;
  for (const State::Object& object : state->objects) {
    const char* action = "deleted";
    // Points at the legend counter for the object's style, so the single increment below serves
    // all three kinds. Deleted is the starting choice and the other two styles replace it.
    int* count = &legend.deleted;
    if (object.style == Style::kAdded) {
      action = "added";
      count = &legend.added;
    } else if (object.style == Style::kModified) {
      action = "modified";
      count = &legend.modified;
    }
    ++*count;
    SvgGroup group;
    group.title = object.name + ": " + action;
    if (object.geometryDeleted) group.title += ", geometry deleted";
    group.style = object.style;
    // The groups borrow these pointers from the collected objects, which stay unchanged until
    // DrawSvg returns.
    for (const auto& g : object.geometries) group.geometries.push_back(g.get());
    groups.push_back(std::move(group));
  }
  const std::string title = "qjt drawing: " + std::to_string(state->objects.size()) + " objects, " +
                            std::to_string(GeometryCount()) + " geometries";
  return qjt::view::DrawSvg(groups, title, Problems(), legend, settings);
}
