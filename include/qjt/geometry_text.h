// Geometry as other tools read it (view component, library qjt::view): arcs
// turned into chords within a tolerance, WKT (which keeps arcs) and GeoJSON
// (which has none). Every function reads the geometry it is given and owns
// nothing of it; all may run on several threads at once.
//
// How an arc runs: the segment that ends at an arc vertex starts at the
// previous vertex and turns counter-clockwise (from +x towards +y) about the
// arc's centre until it reaches the vertex; when both ends are the same point
// it is a whole circle. Its radius is the distance of the end points from the
// centre; the stored radius is only compared with it (QJT_CheckGeometry). An
// arc on the first vertex of a polyline has no start and is read as a plain
// vertex.
#ifndef QJT_GEOMETRY_TEXT_H
#define QJT_GEOMETRY_TEXT_H

#include <string>
#include <vector>

#include "qjt/geometry.h"
#include "qjt/view_export.h"

// A point with double coordinates: a point of a linearised arc.
struct QJT_DPoint {
  double x = 0;  // the x coordinate
  double y = 0;  // the y coordinate
};

// The default tolerance: one unit of the coordinate grid, the most that
// rounding a point of the arc to integers could move it anyway.
constexpr double QJT_kDefaultTolerance = 1.0;

// The most chords one arc is cut into. Within it the tolerance holds for
// every arc of 32-bit coordinates whenever "tolerance" >= 1; a smaller
// tolerance on a very large arc gets this many chords and a larger error.
constexpr int QJT_kMaxChordsPerArc = 1 << 18;

// Appends to "points" the vertices of "polyline" with every arc replaced by
// equal chords, the fewest that keep every point of the arc within
// "tolerance" of its chord. (Where the arc's ends lie at different distances
// from the centre, its curve between them may stray by that difference more.)
// Plain vertices and the end points of arcs come out exactly; an arc adds at
// most QJT_kMaxChordsPerArc - 1 points. REQUIRES: "tolerance" > 0.
QJT_VIEW_EXPORT void QJT_Linearise(const QJT_Polyline& polyline, double tolerance,
                                   std::vector<QJT_DPoint>& points);

// The geometry as WKT, arcs kept: a path is a LINESTRING, a CIRCULARSTRING or
// a COMPOUNDCURVE (MULTILINESTRING or MULTICURVE when it has holes); a closed
// or filled geometry is a POLYGON or, with arcs, a CURVEPOLYGON whose rings
// are closed where the geometry is not. Each arc is written with its mid
// point. No outline or an empty one gives "LINESTRING EMPTY" or "POLYGON
// EMPTY".
QJT_VIEW_EXPORT std::string QJT_GeometryWkt(const QJT_Geometry& geometry);

// The geometry as a GeoJSON geometry object, arcs linearised with
// "tolerance" (as QJT_Linearise): a path is a "LineString"
// ("MultiLineString" with holes), a closed or filled geometry a "Polygon"
// whose rings are closed where the geometry is not. The order of the rings'
// points is kept. REQUIRES: "tolerance" > 0.
QJT_VIEW_EXPORT std::string QJT_GeometryGeoJson(const QJT_Geometry& geometry,
                                                double tolerance = QJT_kDefaultTolerance);

#endif  // QJT_GEOMETRY_TEXT_H
