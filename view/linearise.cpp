// Arcs into chords: QJT_Linearise.
#include <cassert>

#include "qjt/geometry_text.h"
#include "view/arc.h"

// Appends to points without clearing it: each arc adds evenly spaced inner points before its end
// vertex, so 4 chords give At(0.25), At(0.5), At(0.75), then the vertex's own coordinates, free of
// rounding.
void QJT_Linearise(const QJT_Polyline& polyline, double tolerance, std::vector<QJT_DPoint>& points) {
  assert(tolerance > 0);
  const QJT_Vertex* previous = nullptr;
  for (const QJT_Vertex* v = polyline.FirstVertex(); v != nullptr; previous = v, v = v->NextVertex()) {
    qjt::view::ArcPath arc;
    if (qjt::view::ArcOf(previous, *v, arc)) {
      const int chords = qjt::view::ChordCount(arc, tolerance);
      for (int k = 1; k < chords; ++k) points.push_back(arc.At(static_cast<double>(k) / chords));
    }
    points.push_back(QJT_DPoint{static_cast<double>(v->x), static_cast<double>(v->y)});
  }
}
