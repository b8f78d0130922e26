// Geometry as a GeoJSON geometry object, arcs linearised: QJT_GeometryGeoJson.
#include <vector>

#include "qjt/geometry_text.h"
#include "view/number_text.h"

namespace {

void AppendLine(std::string& out, const std::vector<QJT_DPoint>& points) {
  out += '[';
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) out += ',';
    out += '[';
    qjt::view::AppendNumber(out, points[i].x);
    out += ',';
    qjt::view::AppendNumber(out, points[i].y);
    out += ']';
  }
  out += ']';
}

}  // namespace

std::string QJT_GeometryGeoJson(const QJT_Geometry& geometry, double tolerance) {
  const bool area = !geometry.IsPath();
  std::vector<std::vector<QJT_DPoint>> lines;
  for (const QJT_Polyline* p = geometry.GetOutline(); p != nullptr; p = p->NextPolyline()) {
    if (p->FirstVertex() == nullptr) {
      // An empty outline ends the walk and leaves the coordinates an empty array; an empty later
      // polyline is just left out.
      if (p == geometry.GetOutline()) break;
      continue;
    }
    std::vector<QJT_DPoint> points;
    QJT_Linearise(*p, tolerance, points);
    // A ring ends where it starts; a line has at least two positions.
    const QJT_DPoint first = points.front();
    const bool open = first.x != points.back().x || first.y != points.back().y;
    // An area's ring gets its first point again if it ends elsewhere, while a path of one point
    // gets that point twice. "first" is a copy, so it stays valid when push_back moves the
    // storage.
    if (area ? open : points.size() == 1) points.push_back(first);
    lines.push_back(std::move(points));
  }
  std::string out = "{\"type\":\"";
  if (area) {
    out += "Polygon";
  } else {
    out += lines.size() > 1 ? "MultiLineString" : "LineString";
  }
  out += "\",\"coordinates\":";
  // A single path is a bare list of positions. Several paths, or the rings of an area, take one
  // more level of brackets, even when the area has just one ring.
  if (!area && lines.size() == 1) {
    AppendLine(out, lines[0]);
  } else {
    out += '[';
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) out += ',';
      AppendLine(out, lines[i]);
    }
    out += ']';
  }
  out += '}';
  return out;
}
