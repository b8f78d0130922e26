// QJT_GeometrySvg and QJT_SvgCollector: what is drawn and titled; the
// document itself is view/svg_drawing.cpp's.
#include "qjt/svg.h"

#include <algorithm>

#include "view/svg_drawing.h"

namespace {

using qjt::view::Style;
using qjt::view::SvgGroup;
using qjt::view::SvgLegend;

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
    QJT_Polyline* to = p == geometry.GetOutline() ? copy->CreateOutline() : copy->AddHole();
    to->SetWidth(p->GetWidth());
    for (const QJT_Vertex* v = p->FirstVertex(); v != nullptr; v = v->NextVertex()) {
      QJT_Arc arc;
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
  return qjt::view::DrawSvg({group}, title, lines, SvgLegend(), settings);
}

struct QJT_SvgCollector::State {
  struct Object {
    QJT_UID uid;
    Style style;
    std::vector<std::unique_ptr<QJT_Geometry>> geometries;
    bool geometryDeleted = false;
  };

  const QJT_DTD* dtd;
  QJT_GeometryCheckSettings check;
  std::vector<QJT_UID> selected;
  std::vector<Object> objects;
  Object* current = nullptr;  // the object whose calls are coming in, if collected
  std::vector<std::string> problems;
  int geometries = 0;

  // The type's name in the dictionary, or "".
  std::string TypeName(short type) const {
    if (dtd == nullptr || type < 0) return "";
    const int domain = type / 1000, local = type % 1000;
    if (domain >= dtd->domainCount || dtd->domains == nullptr) return "";
    const QJT_DTDDomain& d = dtd->domains[domain];
    if (local >= d.objectCount || d.objects == nullptr || d.objects[local].name == nullptr) return "";
    return d.objects[local].name;
  }

  std::string Describe(const Object& object) const {
    std::string text = "(" + std::to_string(object.uid.type) + ", " + std::to_string(object.uid.id) + ")";
    const std::string name = TypeName(object.uid.type);
    if (!name.empty()) text += " " + name;
    return text;
  }

  void Begin(QJT_UID uid, Style style) {
    current = nullptr;
    if (!selected.empty() && std::find(selected.begin(), selected.end(), uid) == selected.end()) return;
    objects.push_back(Object{uid, style, {}, false});
    current = &objects.back();
  }
};

QJT_SvgCollector::QJT_SvgCollector(const QJT_DTD* dtd, const QJT_GeometryCheckSettings& check)
    : state(new State{dtd, check, {}, {}, nullptr, {}, 0}) {}

QJT_SvgCollector::~QJT_SvgCollector() = default;

void QJT_SvgCollector::Select(QJT_UID object) { state->selected.push_back(object); }

int QJT_SvgCollector::OnAddObject(QJT_UID object) {
  state->Begin(object, Style::kAdded);
  return 0;
}

int QJT_SvgCollector::OnModifyObject(QJT_UID object) {
  state->Begin(object, Style::kModified);
  return 0;
}

int QJT_SvgCollector::OnDeleteObject(QJT_UID object) {
  // A deletion has no end call: nothing after it belongs to it.
  state->Begin(object, Style::kDeleted);
  state->current = nullptr;
  return 0;
}

int QJT_SvgCollector::OnEndObjectUpdate() {
  state->current = nullptr;
  return 0;
}

int QJT_SvgCollector::OnAddGeometry(QJT_Geometry* geometry) {
  if (state->current == nullptr || geometry == nullptr) return 0;
  State::Object& object = *state->current;
  std::vector<QJT_GeometryProblem> problems;
  QJT_CheckGeometry(*geometry, problems, state->check);
  const std::string where =
      "object " + state->Describe(object) + " geometry " + std::to_string(object.geometries.size()) + ": ";
  for (const QJT_GeometryProblem& problem : problems) state->problems.push_back(where + problem.text);
  object.geometries.push_back(Copy(*geometry));
  ++state->geometries;
  return 0;
}

int QJT_SvgCollector::OnDeleteGeometry() {
  if (state->current != nullptr) state->current->geometryDeleted = true;
  return 0;
}

const std::vector<std::string>& QJT_SvgCollector::Problems() const { return state->problems; }

int QJT_SvgCollector::GeometryCount() const { return state->geometries; }

std::string QJT_SvgCollector::Svg(const QJT_SvgSettings& settings) const {
  std::vector<SvgGroup> groups;
  SvgLegend legend;
  legend.shown = true;
  for (const State::Object& object : state->objects) {
    const char* action = object.style == Style::kAdded      ? "added"
                         : object.style == Style::kModified ? "modified"
                                                            : "deleted";
    (object.style == Style::kAdded      ? legend.added
     : object.style == Style::kModified ? legend.modified
                                        : legend.deleted)++;
    SvgGroup group;
    group.title = state->Describe(object) + ": " + action;
    if (object.geometryDeleted) group.title += ", geometry deleted";
    group.style = object.style;
    for (const auto& g : object.geometries) group.geometries.push_back(g.get());
    groups.push_back(std::move(group));
  }
  const std::string title = "qjt drawing: " + std::to_string(state->objects.size()) + " objects, " +
                            std::to_string(state->geometries) + " geometries";
  return qjt::view::DrawSvg(groups, title, state->problems, legend, settings);
}
