// Geometry you can look at from Python: render_svg, check_geometry,
// linearise, geometry_wkt, geometry_geojson and the GeometryProblem they
// report, over geometries and records as the stream schema spells them.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "python/bindings.h"
#include "python/docs.h"
#include "qjt/dictionary.h"
#include "qjt/geometry_check.h"
#include "qjt/geometry_text.h"
#include "qjt/svg.h"

namespace py = pybind11;

namespace qjt::python {
namespace {

// Reads 64 bits first, so that a value just past 32 bits can still be refused by name and number:
// a width of 2147483648 gives "width: 2147483648 is outside long's range". A value too large for
// 64 bits fails in the cast instead.
std::int32_t Coordinate(const py::handle& value, const char* what) {
  const auto v = py::cast<std::int64_t>(value);
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
    throw py::value_error(std::string(what) + ": " + std::to_string(v) + " is outside long's range");
  }
  return static_cast<std::int32_t>(v);
}

// Appends the vertices of "line" ([x, y] or [x, y, centreX, centreY, radius]
// each) to "polyline".
void AppendVertices(QJT_Polyline* polyline, const py::handle& line) {
  for (const py::handle vertex : py::cast<py::sequence>(line)) {
    const auto v = py::cast<py::sequence>(vertex);
    // The length alone tells the two kinds apart: [10, 0] is a plain vertex, while [10, 0, 5, 0,
    // 5] is an arc vertex at (10, 0) with centre (5, 0) and radius 5.
    if (v.size() != 2 && v.size() != 5)
      throw py::value_error("a vertex is [x, y] or [x, y, centreX, centreY, radius]");
    const QJT_Point at(Coordinate(v[0], "vertex"), Coordinate(v[1], "vertex"));
    if (v.size() == 2) {
      polyline->AddVertex(at);
    } else {
      polyline->AddArcVertex(at, QJT_Arc{QJT_Point(Coordinate(v[2], "vertex"), Coordinate(v[3], "vertex")),
                                         Coordinate(v[4], "vertex")});
    }
  }
}

// The geometry "g" ({"type": ..., "layer": ..., "width": ..., "outline":
// [...], "holes": [[...], ...]}).
std::unique_ptr<QJT_Geometry> GeometryOf(const py::handle& g) {
  const auto d = py::cast<py::dict>(g);
  QJT_Geometry::geom_type type = QJT_Geometry::geom_path;
  // A missing type means path, the same as "path" spelled out; an unknown one is refused, not
  // defaulted.
  const std::string kind = d.contains("type") ? py::cast<std::string>(d["type"]) : "path";
  if (kind == "filled") {
    type = QJT_Geometry::geom_filled;
  } else if (kind == "closed") {
    type = QJT_Geometry::geom_closed;
  } else if (kind != "path") {
    throw py::value_error("geometry type: \"" + kind + "\" is none of path, closed, filled");
  }
  auto geometry = std::make_unique<QJT_Geometry>(type);
  if (d.contains("layer")) geometry->SetLayer(Coordinate(d["layer"], "layer"));
  if (d.contains("width")) geometry->SetWidth(Coordinate(d["width"], "width"));
  // An outline of None counts as a missing one. Holes are read only along with an outline, so
  // without one the geometry gets no polylines.
  if (d.contains("outline") && !d["outline"].is_none()) {
    AppendVertices(geometry->CreateOutline(), d["outline"]);
    if (d.contains("holes")) {
      for (const py::handle hole : py::cast<py::sequence>(d["holes"]))
        AppendVertices(geometry->AddHole(), hole);
    }
  }
  return geometry;
}

QJT_GeometryCheckSettings CheckSettings(double arcTolerance, bool orientation) {
  // Written as a negated test so that NaN, for which every comparison is false, is refused
  // together with 0 and negative values.
  if (!(arcTolerance > 0)) throw py::value_error("arc_tolerance must be above 0");
  QJT_GeometryCheckSettings settings;
  settings.arcTolerance = arcTolerance;
  settings.orientation = orientation;
  return settings;
}

// Returns its argument so that the check can stand inside a call's argument list; NaN is refused
// as in CheckSettings.
double Tolerance(double tolerance) {
  if (!(tolerance > 0)) throw py::value_error("tolerance must be above 0");
  return tolerance;
}

QJT_UID UidOf(const py::handle& uid) {
  const auto u = py::cast<py::sequence>(uid);
  if (u.size() != 2) throw py::value_error("uid is [type, id]");
  // The casts check the ranges: a type must fit a short and an id must be an unsigned 64-bit
  // number, so [40000, 1] and [1003, -1] both fail.
  return QJT_UID(py::cast<short>(u[0]), py::cast<std::uint64_t>(u[1]));
}

// A dictionary that holds only object type names, for the drawing's titles.
struct TypeNames {
  // These three vectors own everything "dtd" points into, so they must not change once it is set,
  // and a copy of this struct would have a "dtd" that still points into the original.
  std::vector<std::string> names;
  std::vector<std::vector<QJT_DTDObject>> objects;  // by domain
  std::vector<QJT_DTDDomain> domains;
  QJT_DTD dtd{nullptr, 0};

  explicit TypeNames(const py::handle& mapping) {
    std::vector<std::pair<int, std::string>> entries;
    for (const auto item : py::cast<py::dict>(mapping)) {
      const int type = py::cast<int>(item.first);
      if (type < 0 || type > 32767)
        throw py::value_error("type_names: " + std::to_string(type) + " is no object type");
      entries.emplace_back(type, py::cast<std::string>(item.second));
    }
    // Reserved in full before the first c_str() is taken: a vector that grows moves its strings,
    // and a short string's characters can move with it, which would leave the stored name pointers
    // dangling.
    names.reserve(entries.size());
    for (const auto& [type, name] : entries) {
      names.push_back(name);
      // The type number splits into a domain and a place within it: 5003 gives domain 5 and local
      // 3. Both vectors grow to fit, here to 6 domains and 4 objects, and the places skipped keep
      // a null name.
      const std::size_t domain = static_cast<std::size_t>(type / 1000),
                        local = static_cast<std::size_t>(type % 1000);
      if (objects.size() <= domain) objects.resize(domain + 1);
      if (objects[domain].size() <= local)
        objects[domain].resize(local + 1, QJT_DTDObject{nullptr, nullptr, 0, nullptr, 0});
      objects[domain][local].name = names.back().c_str();
    }
    // Waits until every object is placed, because a later resize could move the arrays that data()
    // points at. Each domain's base undoes the split above: domain 5 starts at 5000, so its object
    // 3 is type 5003 again. Domains without names go in with a count of 0, which keeps the
    // positions in step.
    for (std::size_t d = 0; d < objects.size(); ++d) {
      domains.push_back(QJT_DTDDomain{nullptr, nullptr, static_cast<std::int32_t>(d * 1000),
                                      objects[d].data(), static_cast<std::int32_t>(objects[d].size()),
                                      nullptr, 0, nullptr, 0});
    }
    dtd = QJT_DTD{domains.data(), static_cast<std::int32_t>(domains.size())};
  }
};

// The name of a record's call without the consumer's "On".
std::string CallOf(const py::dict& record) {
  std::string call = py::cast<std::string>(record["call"]);
  // Strips only a leading "On", so "OnAddObject" and "AddObject" both give "AddObject" and records
  // in either spelling can be drawn.
  if (call.rfind("On", 0) == 0) call.erase(0, 2);
  return call;
}

// Feeds the object and geometry calls of "records" to "collector".
void Collect(QJT_SvgCollector& collector, const py::handle& records) {
  for (const py::handle item : py::iter(records)) {
    if (!py::isinstance<py::dict>(item)) throw py::type_error("a record is a dict of the stream schema");
    const auto record = py::reinterpret_borrow<py::dict>(item);
    if (!record.contains("call")) throw py::value_error("a record without \"call\"");
    // Records are handled in the order given. A call that is none of the six below is passed over
    // without an error, so a full stream can be drawn without filtering it first.
    const std::string call = CallOf(record);
    if (call == "AddObject") {
      collector.OnAddObject(UidOf(record["uid"]));
    } else if (call == "ModifyObject") {
      collector.OnModifyObject(UidOf(record["uid"]));
    } else if (call == "DeleteObject") {
      collector.OnDeleteObject(UidOf(record["uid"]));
    } else if (call == "EndObjectUpdate") {
      collector.OnEndObjectUpdate();
    } else if (call == "AddGeometry") {
      // The geometry is a temporary, freed as soon as this statement ends.
      collector.OnAddGeometry(GeometryOf(record["geometry"]).get());
    } else if (call == "DeleteGeometry") {
      collector.OnDeleteGeometry();
    }
  }
}

// Takes either one geometry or an iterable of records, told apart by the "call" key: a dict
// without it is drawn directly, and "type_names" is then not looked at. Anything else goes through
// Collect, and the collector makes the drawing.
std::string RenderSvg(const py::object& source, const py::object& typeNames, int size, double arcTolerance) {
  QJT_SvgSettings settings;
  settings.size = size;
  settings.check = CheckSettings(arcTolerance, true);
  if (py::isinstance<py::dict>(source) && !py::cast<py::dict>(source).contains("call")) {
    return QJT_GeometrySvg(*GeometryOf(source), settings);
  }
  // Declared before the collector, and so destroyed after it, because the collector is given a
  // pointer into it. With no type names that pointer is null.
  std::unique_ptr<TypeNames> names;
  if (!typeNames.is_none()) names = std::make_unique<TypeNames>(typeNames);
  QJT_SvgCollector collector(names ? &names->dtd : nullptr, settings.check);
  Collect(collector, source);
  return collector.Svg(settings);
}

// The problems found come back as a list, empty when there are none; only input that cannot be
// read as a geometry, or a tolerance not above 0, raises an exception.
std::vector<QJT_GeometryProblem> CheckGeometry(const py::object& geometry, double arcTolerance,
                                               bool orientation) {
  std::vector<QJT_GeometryProblem> problems;
  QJT_CheckGeometry(*GeometryOf(geometry), problems, CheckSettings(arcTolerance, orientation));
  return problems;
}

std::vector<std::pair<double, double>> Linearise(const py::object& polyline, double tolerance) {
  // The polyline is made as the outline of a local geometry, which lets AppendVertices read it as
  // it reads any other; "p" is used only while "g" exists.
  QJT_Geometry g(QJT_Geometry::geom_path);
  QJT_Polyline* p = g.CreateOutline();
  AppendVertices(p, polyline);
  std::vector<QJT_DPoint> points;
  QJT_Linearise(*p, Tolerance(tolerance), points);
  std::vector<std::pair<double, double>> out;
  out.reserve(points.size());
  for (const QJT_DPoint& point : points) out.emplace_back(point.x, point.y);
  return out;
}

}  // namespace

// Binds GeometryProblem as well as the functions, since check_geometry can return its problems to
// Python only if their class is registered.
void AddView(py::module_& m) {
  py::class_<QJT_GeometryProblem>(m, "GeometryProblem", Doc("GeometryProblem"))
      .def_property_readonly(
          "fault", [](const QJT_GeometryProblem& p) { return QJT_GeometryFaultName(p.fault); },
          Doc("GeometryProblem.fault"))
      .def_readonly("polyline", &QJT_GeometryProblem::polyline, Doc("GeometryProblem.polyline"))
      .def_readonly("vertex", &QJT_GeometryProblem::vertex, Doc("GeometryProblem.vertex"))
      .def_readonly("text", &QJT_GeometryProblem::text, Doc("GeometryProblem.text"))
      .def("__str__", [](const QJT_GeometryProblem& p) { return p.text; })
      .def("__repr__", [](const QJT_GeometryProblem& p) { return "<GeometryProblem " + p.text + ">"; });
  m.def("render_svg", &RenderSvg, py::arg("source"), py::kw_only(), py::arg("type_names") = py::none(),
        py::arg("size") = 800, py::arg("arc_tolerance") = 1.0, Doc("render_svg"));
  m.def("check_geometry", &CheckGeometry, py::arg("geometry"), py::kw_only(), py::arg("arc_tolerance") = 1.0,
        py::arg("orientation") = true, Doc("check_geometry"));
  m.def("linearise", &Linearise, py::arg("polyline"), py::arg("tolerance") = QJT_kDefaultTolerance,
        Doc("linearise"));
  m.def(
      "geometry_wkt", [](const py::object& g) { return QJT_GeometryWkt(*GeometryOf(g)); },
      py::arg("geometry"), Doc("geometry_wkt"));
  m.def(
      "geometry_geojson",
      [](const py::object& g, double tolerance) {
        // GeoJSON takes a tolerance, checked here before use, whereas the WKT above takes none.
        return QJT_GeometryGeoJson(*GeometryOf(g), Tolerance(tolerance));
      },
      py::arg("geometry"), py::arg("tolerance") = QJT_kDefaultTolerance, Doc("geometry_geojson"));
}

}  // namespace qjt::python
