/*
 * Turns object and geometry callbacks into one JSON line per geometry. An added or modified object
 * writes nothing itself: it sets the members that name it, and each geometry that follows is
 * written with them. The object's callback must therefore come before those of its geometries.
 */
#include "cli/geometry_lines.h"

#include "qjt/geometry.h"
#include "qjt/geometry_text.h"

namespace qjt::cli {

int GeometryLines::Begin(QJT_UID object, const char* change) {
  // Type 5, id 12 and "added" give "uid":[5,12],"change":"added". The braces are left out because
  // the members go inside "properties" for GeoJSON but at the top level for WKT.
  object_ = "\"uid\":[" + std::to_string(object.type) + "," + std::to_string(object.id) + "],\"change\":\"" +
            change + "\"";
  return 0;
}

int GeometryLines::OnAddGeometry(QJT_Geometry* geometry) {
  if (geometry == nullptr) return 0;
  // The path test comes first, so IsFilled matters only for a geometry that is not a path.
  const char* kind = geometry->IsPath() ? "path" : (geometry->IsFilled() ? "filled" : "closed");
  const std::string members = object_ + ",\"kind\":\"" + kind +
                              "\",\"layer\":" + std::to_string(geometry->GetLayer()) +
                              ",\"width\":" + std::to_string(geometry->GetWidth());
  if (geojson_) {
    out_ << "{\"type\":\"Feature\",\"properties\":{" << members
         << "},\"geometry\":" << QJT_GeometryGeoJson(*geometry, tolerance_) << "}\n";
  } else {
    // WKT holds no character that JSON escapes.
    out_ << "{" << members << ",\"wkt\":\"" << QJT_GeometryWkt(*geometry) << "\"}\n";
  }
  return 0;
}

}  // namespace qjt::cli
