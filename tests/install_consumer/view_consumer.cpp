// Uses the installed view component: a circle drawn, written and checked.
#include <qjt/geometry_check.h>
#include <qjt/geometry_text.h>
#include <qjt/svg.h>

#include <cstdio>
#include <vector>

int main() {
  QJT_Geometry circle(QJT_Geometry::geom_filled);
  circle.AddCircle(QJT_Circle{QJT_Point(0, 0), 10}, 1, 2);
  std::vector<QJT_GeometryProblem> problems;
  const bool ok = QJT_CheckGeometry(circle, problems);
  const std::string wkt = QJT_GeometryWkt(circle);
  const std::string svg = QJT_GeometrySvg(circle);
  // The outline starts at centre plus radius, (10, 0), and returns there through the quarter
  // points. Its five points form two arcs that share (-10, 0). Of the SVG only the start of a path
  // is checked, so its number formatting may change freely.
  if (!ok || wkt != "CURVEPOLYGON (CIRCULARSTRING (10 0, 0 10, -10 0, 0 -10, 10 0))" ||
      svg.find("<path d=\"M") == std::string::npos) {
    std::puts("view consumer: unexpected result");
    return 1;
  }
  std::puts("view consumer: ok");
  return 0;
}
