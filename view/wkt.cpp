// Geometry as WKT, arcs kept as circular strings: QJT_GeometryWkt.
#include <vector>

#include "qjt/geometry_text.h"
#include "view/arc.h"
#include "view/number_text.h"

namespace {

using qjt::view::AppendNumber;

// A run of straight segments (its points) or of arcs (start, then a mid point
// and an end point per arc), the two kinds of part a compound curve has.
struct Piece {
  bool arcs = false;
  std::vector<QJT_DPoint> points;
};

QJT_DPoint PointOf(const QJT_Point& p) {
  return QJT_DPoint{static_cast<double>(p.x), static_cast<double>(p.y)};
}

void Extend(std::vector<Piece>& pieces, bool arcs, const QJT_DPoint& start) {
  if (!pieces.empty() && pieces.back().arcs == arcs) return;
  pieces.push_back(Piece{arcs, {start}});
}

// The pieces of "polyline"; with "close", a straight segment back to the
// start where the polyline does not end there.
std::vector<Piece> PiecesOf(const QJT_Polyline& polyline, bool close) {
  std::vector<Piece> pieces;
  const QJT_Vertex* first = polyline.FirstVertex();
  pieces.push_back(Piece{false, {PointOf(*first)}});
  const QJT_Vertex* previous = first;
  for (const QJT_Vertex* v = first->NextVertex(); v != nullptr; previous = v, v = v->NextVertex()) {
    qjt::view::ArcPath arc;
    const QJT_DPoint start = PointOf(*previous);
    if (qjt::view::ArcOf(previous, *v, arc)) {
      Extend(pieces, true, start);
      pieces.back().points.push_back(arc.At(0.5));
    } else {
      Extend(pieces, false, start);
    }
    pieces.back().points.push_back(PointOf(*v));
  }
  if (close && !polyline.IsClosed()) {
    Extend(pieces, false, PointOf(*previous));
    pieces.back().points.push_back(PointOf(*first));
  }
  // A lone point still makes a line of two points, which readers require.
  if (pieces.size() == 1 && pieces[0].points.size() == 1) pieces[0].points.push_back(pieces[0].points[0]);
  // The opening piece holds only the start when the polyline begins with an arc.
  if (pieces.size() > 1 && pieces[0].points.size() == 1) pieces.erase(pieces.begin());
  return pieces;
}

void AppendPoints(std::string& out, const std::vector<QJT_DPoint>& points) {
  out += '(';
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) out += ", ";
    AppendNumber(out, points[i].x);
    out += ' ';
    AppendNumber(out, points[i].y);
  }
  out += ')';
}

// A curve: a bare point list for straight segments only (tagged LINESTRING
// when "tagged"), else a CIRCULARSTRING or a COMPOUNDCURVE.
void AppendCurve(std::string& out, const std::vector<Piece>& pieces, bool tagged) {
  if (pieces.size() == 1 && !pieces[0].arcs) {
    if (tagged) out += "LINESTRING ";
    AppendPoints(out, pieces[0].points);
    return;
  }
  if (pieces.size() == 1) {
    out += "CIRCULARSTRING ";
    AppendPoints(out, pieces[0].points);
    return;
  }
  out += "COMPOUNDCURVE (";
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += ", ";
    if (pieces[i].arcs) out += "CIRCULARSTRING ";
    AppendPoints(out, pieces[i].points);
  }
  out += ')';
}

}  // namespace

std::string QJT_GeometryWkt(const QJT_Geometry& geometry) {
  const bool area = !geometry.IsPath();
  std::vector<std::vector<Piece>> curves;
  bool arcs = false;
  for (const QJT_Polyline* p = geometry.GetOutline(); p != nullptr; p = p->NextPolyline()) {
    if (p->FirstVertex() == nullptr) {
      if (p == geometry.GetOutline()) break;  // no outline: nothing to write
      continue;
    }
    curves.push_back(PiecesOf(*p, area));
    for (const Piece& piece : curves.back()) arcs = arcs || piece.arcs || curves.back().size() > 1;
  }
  std::string out;
  if (curves.empty()) return area ? "POLYGON EMPTY" : "LINESTRING EMPTY";
  if (!area && curves.size() == 1) {
    AppendCurve(out, curves[0], true);
    return out;
  }
  if (area) {
    out += arcs ? "CURVEPOLYGON (" : "POLYGON (";
  } else {
    out += arcs ? "MULTICURVE (" : "MULTILINESTRING (";
  }
  for (std::size_t i = 0; i < curves.size(); ++i) {
    if (i > 0) out += ", ";
    AppendCurve(out, curves[i], false);
  }
  out += ')';
  return out;
}
