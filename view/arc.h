// How an arc segment runs, the one reading that the chords, the WKT mid
// points, the SVG arcs and the check share: from the previous vertex
// counter-clockwise about the centre to the arc vertex, a whole turn when the
// two are the same point, its radius running from the start's distance from
// the centre to the end's (equal on a well-formed arc).
#ifndef QJT_VIEW_ARC_H
#define QJT_VIEW_ARC_H

#include "qjt/geometry.h"
#include "qjt/geometry_text.h"

namespace qjt::view {

struct ArcPath {
  QJT_DPoint center;
  double startAngle = 0;   // radians, of the start point about the centre
  double sweep = 0;        // counter-clockwise, in (0, 2 pi]
  double startRadius = 0;  // the start point's distance from the centre
  double endRadius = 0;    // the end point's

  // The point a fraction "t" (0..1) of the way along.
  QJT_DPoint At(double t) const;
  double MeanRadius() const { return (startRadius + endRadius) / 2; }
};

ArcPath MakeArc(const QJT_Point& from, const QJT_Point& to, const QJT_Point& center);

// The fewest equal chords (at least 1, at most QJT_kMaxChordsPerArc) that
// keep every point of "arc" within "tolerance" of its chord.
int ChordCount(const ArcPath& arc, double tolerance);

// The arc of "vertex" when it is an arc vertex with a previous vertex
// "previous" (null for the first vertex); false for a plain vertex.
bool ArcOf(const QJT_Vertex* previous, const QJT_Vertex& vertex, ArcPath& arc);

}  // namespace qjt::view

#endif  // QJT_VIEW_ARC_H
