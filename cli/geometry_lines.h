// What qjt decode --geometry writes: one JSON line per geometry, naming its
// object and what the stream does to it, with the geometry as a GeoJSON
// Feature ({"type":"Feature","properties":{...},"geometry":{...}}) or as a
// WKT text ({"uid":...,"wkt":"POLYGON (...)"}).
#ifndef QJT_CLI_GEOMETRY_LINES_H
#define QJT_CLI_GEOMETRY_LINES_H

#include <ostream>
#include <string>

#include "qjt/input_base.h"

namespace qjt::cli {

class GeometryLines : public QJT_InputBase {
 public:
  // "out" (not owned) takes the lines; "geojson" chooses GeoJSON over WKT;
  // "tolerance" linearises GeoJSON's arcs.
  GeometryLines(std::ostream& out, bool geojson, double tolerance)
      : out_(out), geojson_(geojson), tolerance_(tolerance) {}

  int OnAddObject(QJT_UID object) override { return Begin(object, "added"); }
  int OnModifyObject(QJT_UID object) override { return Begin(object, "modified"); }
  int OnAddGeometry(QJT_Geometry* geometry) override;

 private:
  int Begin(QJT_UID object, const char* change);

  std::ostream& out_;
  bool geojson_;
  double tolerance_;
  std::string object_;  // the members that name the current object
};

}  // namespace qjt::cli

#endif  // QJT_CLI_GEOMETRY_LINES_H
