// Geometries for the view component's tests, written as lists of vertices:
// {x, y} for a plain vertex, {x, y, cx, cy, r} for one reached along an arc.
#ifndef QJT_TESTS_SHAPES_H
#define QJT_TESTS_SHAPES_H

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "qjt/geometry.h"

namespace qjt_test {

struct V {
  V(std::int32_t px, std::int32_t py) : x(px), y(py) {}
  V(std::int32_t px, std::int32_t py, std::int32_t ax, std::int32_t ay, std::int32_t r)
      : x(px), y(py), arc(true), cx(ax), cy(ay), radius(r) {}
  std::int32_t x, y;
  bool arc = false;
  std::int32_t cx = 0, cy = 0, radius = 0;
};
using Line = std::vector<V>;

inline void Append(QJT_Polyline* p, const Line& line) {
  for (const V& v : line) {
    if (v.arc) {
      p->AddArcVertex(QJT_Point(v.x, v.y), QJT_Arc{QJT_Point(v.cx, v.cy), v.radius});
    } else {
      p->AddVertex(v.x, v.y);
    }
  }
}

// A geometry of kind "type" with the outline and holes "lines".
inline std::unique_ptr<QJT_Geometry> Shape(QJT_Geometry::geom_type type, const std::vector<Line>& lines,
                                           std::int32_t width = 0) {
  auto g = std::make_unique<QJT_Geometry>(type);
  g->SetWidth(width);
  for (std::size_t i = 0; i < lines.size(); ++i) Append(i == 0 ? g->CreateOutline() : g->AddHole(), lines[i]);
  return g;
}

}  // namespace qjt_test

#endif  // QJT_TESTS_SHAPES_H
