// The geometry check: QJT_CheckGeometry and the ring orientation.
#include "qjt/geometry_check.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "view/arc.h"
#include "view/crossing_sweep.h"
#include "view/number_text.h"

namespace {

using qjt::view::AppendNumber;
using qjt::view::ArcPath;
using qjt::view::SweepRing;

// Appends to the caller's list and counts only what was added through this object, so problems
// already in the list do not make the check fail.
class Report {
 public:
  Report(std::vector<QJT_GeometryProblem>& problems) : problems_(problems) {}

  // Starts a problem; the caller appends the rest of its text.
  std::string& Add(QJT_GeometryFault fault, int polyline, int vertex) {
    QJT_GeometryProblem problem;
    problem.fault = fault;
    problem.polyline = polyline;
    problem.vertex = vertex;
    problem.text = "polyline " + std::to_string(polyline) + " vertex " + std::to_string(vertex) + ": " +
                   QJT_GeometryFaultName(fault) + ": ";
    problems_.push_back(std::move(problem));
    ++added_;
    // The reference points into the vector and may dangle after the next Add, so a caller must
    // finish its text before it starts another problem.
    return problems_.back().text;
  }
  int Added() const { return added_; }

 private:
  std::vector<QJT_GeometryProblem>& problems_;
  int added_ = 0;
};

void AppendPoint(std::string& out, double x, double y) {
  out += '(';
  AppendNumber(out, x);
  out += ", ";
  AppendNumber(out, y);
  out += ')';
}

// The checks of each vertex: arcs against their circle, zero-length segments.
void CheckVertices(const QJT_Polyline& polyline, int index, const QJT_GeometryCheckSettings& settings,
                   Report& report) {
  const QJT_Vertex* previous = nullptr;
  int vertex = 0;
  for (const QJT_Vertex* v = polyline.FirstVertex(); v != nullptr;
       previous = v, v = v->NextVertex(), ++vertex) {
    if (previous == nullptr) continue;
    QJT_Arc data;
    ArcPath arc;
    if (!qjt::view::ArcOf(previous, *v, arc)) {
      if (previous->x == v->x && previous->y == v->y) {
        report.Add(QJT_GeometryFault::kZeroLengthSegment, index, vertex) += "repeats the vertex before it";
      }
      continue;
    }
    // ArcOf hands back only the path, so the stored radius is fetched here to be compared with the
    // distances measured from the centre.
    v->GetArcData(data);
    const double radius = std::fabs(static_cast<double>(data.radius));
    const double startOff = std::fabs(arc.startRadius - radius);
    const double endOff = std::fabs(arc.endRadius - radius);
    // Both ends are measured against the stored radius, and a deviation equal to the tolerance
    // still passes. With centre (0, 0), radius 100, start (100, 0) and end (0, 103), startOff is 0
    // and endOff 3, which is reported when arcTolerance is below 3.
    if (startOff > settings.arcTolerance || endOff > settings.arcTolerance) {
      std::string& text = report.Add(QJT_GeometryFault::kArcOffCircle, index, vertex);
      text += "the arc's start lies ";
      AppendNumber(text, startOff);
      text += " and its end ";
      AppendNumber(text, endOff);
      text += " off its circle (centre ";
      AppendPoint(text, data.center.x, data.center.y);
      text += ", radius " + std::to_string(data.radius) + ")";
    } else if (arc.MeanRadius() == 0) {
      // A mean radius of 0 means that both ends lie on the centre. An arc whose ends coincide away
      // from the centre is a full circle and is not reported here.
      report.Add(QJT_GeometryFault::kZeroLengthSegment, index, vertex) += "an arc of radius 0";
    }
  }
}

// The ring of a closed polyline as the sweeps take it: arcs as chords,
// repeated points dropped, the closing point left out.
SweepRing RingOf(const QJT_Polyline& polyline, double tolerance, int maxChords) {
  SweepRing ring;
  const QJT_Vertex* previous = nullptr;
  int vertex = 0;
  // Skips a point equal to the one just added, since SweepRing allows no equal consecutive points.
  // The vertex number kept is that of the first of the equal points.
  auto add = [&](const QJT_DPoint& p, int at) {
    if (!ring.points.empty() && ring.points.back().x == p.x && ring.points.back().y == p.y) return;
    ring.points.push_back(p);
    ring.vertices.push_back(at);
  };
  for (const QJT_Vertex* v = polyline.FirstVertex(); v != nullptr;
       previous = v, v = v->NextVertex(), ++vertex) {
    ArcPath arc;
    if (qjt::view::ArcOf(previous, *v, arc)) {
      const int chords = std::min(qjt::view::ChordCount(arc, tolerance), std::max(1, maxChords));
      // Adds only the points between the arc's ends: 4 chords give t = 0.25, 0.5 and 0.75. The end
      // comes from the vertex itself below, so it keeps its exact coordinates instead of rounded
      // ones from At, and equality tests on shared points still work.
      for (int k = 1; k < chords; ++k) add(arc.At(static_cast<double>(k) / chords), vertex);
    }
    add(QJT_DPoint{static_cast<double>(v->x), static_cast<double>(v->y)}, vertex);
  }
  // A closed polyline's last vertex ends its last segment; an open one is
  // closed by a segment back to vertex 0.
  ring.closingVertex = polyline.IsClosed() ? vertex - 1 : 0;
  while (ring.points.size() > 1 && ring.points.back().x == ring.points.front().x &&
         ring.points.back().y == ring.points.front().y) {
    ring.points.pop_back();
    ring.vertices.pop_back();
  }
  return ring;
}

// The vertex at which segment "segment" of "ring" ends.
int EndVertex(const SweepRing& ring, int segment) {
  const std::size_t next = (static_cast<std::size_t>(segment) + 1) % ring.points.size();
  // The last segment wraps round to points[0], whose own entry names the start rather than the end
  // of the ring. In the closed square of five vertices, segment 1 ends at vertex 2, but segment 3
  // ends at closingVertex, 4.
  return next == 0 ? ring.closingVertex : ring.vertices[next];
}

// Points that two places of the rings share: a ring that passes twice
// through a point, or two rings that touch there. The sweep, which takes a
// segment out before it puts in the next at a shared point, leaves these to
// this test. Marks the rings concerned in "crossed".
void CheckSharedPoints(const std::vector<SweepRing>& rings, const std::vector<int>& polylines,
                       std::vector<bool>& crossed, bool& holeCrossing, Report& report) {
  struct Place {
    QJT_DPoint at;
    int ring, index;
  };
  std::vector<Place> places;
  for (std::size_t r = 0; r < rings.size(); ++r) {
    for (std::size_t i = 0; i < rings[r].points.size(); ++i) {
      places.push_back(Place{rings[r].points[i], static_cast<int>(r), static_cast<int>(i)});
    }
  }
  // Sorting by coordinates brings equal points next to each other, so one pass over adjacent
  // places finds the shared ones without comparing all pairs.
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
    return a.at.x < b.at.x || (a.at.x == b.at.x && a.at.y < b.at.y);
  });
  for (std::size_t i = 1; i < places.size(); ++i) {
    const Place& a = places[i - 1];
    const Place& b = places[i];
    if (a.at.x != b.at.x || a.at.y != b.at.y) continue;
    const SweepRing& ra = rings[static_cast<std::size_t>(a.ring)];
    const SweepRing& rb = rings[static_cast<std::size_t>(b.ring)];
    const int va = ra.vertices[static_cast<std::size_t>(a.index)];
    const int vb = rb.vertices[static_cast<std::size_t>(b.index)];
    if (a.ring == b.ring) {
      // One self-crossing is enough for a ring. The mark also keeps the ring out of the later
      // sweeps.
      if (crossed[static_cast<std::size_t>(a.ring)]) continue;
      crossed[static_cast<std::size_t>(a.ring)] = true;
      std::string& text = report.Add(QJT_GeometryFault::kSelfCrossing,
                                     polylines[static_cast<std::size_t>(a.ring)], std::max(va, vb));
      text += "passes again through the point ";
      AppendPoint(text, a.at.x, a.at.y);
      text += " of vertex " + std::to_string(std::min(va, vb));
    } else if (!holeCrossing) {
      // Set once for the whole geometry: further contacts between rings are not reported, and the
      // sweep of rings against each other and the test for holes outside the outline are both
      // skipped.
      holeCrossing = true;
      // Rings are stored in polyline order with the outline ahead of the holes, so the later ring
      // of the two takes the blame.
      crossed[static_cast<std::size_t>(std::max(a.ring, b.ring))] = true;
      const Place& hole = a.ring > b.ring ? a : b;
      const Place& other = a.ring > b.ring ? b : a;
      std::string& text =
          report.Add(QJT_GeometryFault::kHoleCrossing, polylines[static_cast<std::size_t>(hole.ring)],
                     hole.ring == a.ring ? va : vb);
      text += "touches polyline " + std::to_string(polylines[static_cast<std::size_t>(other.ring)]) +
              " at its vertex " + std::to_string(other.ring == a.ring ? va : vb);
    }
  }
}

int Orientation(long double area) { return area > 0 ? 1 : (area < 0 ? -1 : 0); }

// Twice the signed area of the ring "polyline" closed by a straight segment,
// arcs counted exactly, about the first vertex (which keeps the products
// small).
long double DoubleArea(const QJT_Polyline& polyline) {
  const QJT_Vertex* first = polyline.FirstVertex();
  if (first == nullptr) return 0;
  const long double ox = first->x, oy = first->y;
  long double area = 0;
  const QJT_Vertex* previous = first;
  // The loop has no end condition because the pass with a null "v" is needed: it adds the straight
  // segment back to the first vertex before the break. On a closed polyline that segment has no
  // length and adds 0.
  for (const QJT_Vertex* v = first->NextVertex();; previous = v, v = v->NextVertex()) {
    const QJT_Vertex* to = v != nullptr ? v : first;
    const long double px = previous->x - ox, py = previous->y - oy;
    const long double qx = to->x - ox, qy = to->y - oy;
    ArcPath arc;
    if (v != nullptr && qjt::view::ArcOf(previous, *v, arc)) {
      // The integral of x dy - y dx along a circle about c: c x (q - p) + r^2 a.
      const long double cx = arc.center.x - ox, cy = arc.center.y - oy;
      const long double r = arc.MeanRadius();
      // For a full circle of radius 10, p equals q, so the centre terms vanish and r * r * sweep
      // leaves 200 pi, twice the area of 100 pi.
      area += cx * (qy - py) - cy * (qx - px) + r * r * arc.sweep;
    } else {
      // Cross product of the two ends. The counter-clockwise square (0, 0), (10, 0), (10, 10), (0,
      // 10) adds 0, 100, 100 and 0, which is 200; run clockwise, it would give -200.
      area += px * qy - qx * py;
    }
    if (v == nullptr) break;
  }
  return area;
}

}  // namespace

int QJT_RingOrientation(const QJT_Polyline& polyline) { return Orientation(DoubleArea(polyline)); }

const char* QJT_GeometryFaultName(QJT_GeometryFault fault) {
  switch (fault) {
    case QJT_GeometryFault::kArcOffCircle:
      return "arc-off-circle";
    case QJT_GeometryFault::kNotClosed:
      return "not-closed";
    case QJT_GeometryFault::kZeroLengthSegment:
      return "zero-length-segment";
    case QJT_GeometryFault::kSelfCrossing:
      return "self-crossing";
    case QJT_GeometryFault::kHoleCrossing:
      return "hole-crossing";
    case QJT_GeometryFault::kHoleOutside:
      return "hole-outside";
    case QJT_GeometryFault::kOrientation:
      return "orientation";
  }
  return "unknown";
}

// Goes from local tests to global ones: each polyline by itself, points shared between places,
// each ring against itself, the simple rings against one another, and last the holes against the
// outline. "crossed" and "holeCrossing" carry findings forward, so that a later stage does not
// work on rings that an earlier one found broken. Returns true when this call added no problem.
bool QJT_CheckGeometry(const QJT_Geometry& geometry, std::vector<QJT_GeometryProblem>& problems,
                       const QJT_GeometryCheckSettings& settings) {
  assert(settings.tolerance > 0);
  Report report(problems);
  const bool area = !geometry.IsPath();
  // The rings of an area, with the polyline number of each.
  std::vector<SweepRing> rings;
  std::vector<int> polylines;
  int index = 0;
  for (const QJT_Polyline* p = geometry.GetOutline(); p != nullptr; p = p->NextPolyline(), ++index) {
    CheckVertices(*p, index, settings, report);
    // A path gets the vertex checks only; closure, orientation and crossings concern areas.
    if (!area || p->FirstVertex() == nullptr) continue;
    if (!p->IsClosed()) {
      int last = 0;
      for (const QJT_Vertex* v = p->FirstVertex()->NextVertex(); v != nullptr; v = v->NextVertex()) ++last;
      report.Add(QJT_GeometryFault::kNotClosed, index, last) += "the polyline ends away from its start";
    }
    if (settings.orientation) {
      // The outline must turn counter-clockwise and the holes clockwise. An open polyline is
      // judged too, as if closed by a straight segment.
      const int want = index == 0 ? 1 : -1;
      const int turn = QJT_RingOrientation(*p);
      if (turn != want) {
        std::string& text = report.Add(QJT_GeometryFault::kOrientation, index, 0);
        text += index == 0 ? "the outline" : "the hole";
        text +=
            turn == 0 ? " encloses no area" : (turn > 0 ? " turns counter-clockwise" : " turns clockwise");
      }
    }
    SweepRing ring = RingOf(*p, settings.tolerance, settings.maxChordsPerArc);
    // Fewer than three distinct points cannot bound an area. Leaving such a ring out shifts the
    // numbering, which is why "polylines" is filled in step: if polyline 1 collapses, rings[1]
    // belongs to polyline 2.
    if (ring.points.size() >= 3) {
      rings.push_back(std::move(ring));
      polylines.push_back(index);
    }
  }
  if (rings.empty()) return report.Added() == 0;

  std::vector<bool> crossed(rings.size(), false);
  bool holeCrossing = false;
  CheckSharedPoints(rings, polylines, crossed, holeCrossing, report);
  for (std::size_t r = 0; r < rings.size(); ++r) {
    qjt::view::SweepCrossing found;
    if (crossed[r] || !qjt::view::FindCrossing({&rings[r]}, found)) continue;
    crossed[r] = true;
    // The sweep speaks of chords, and several chords can belong to one arc, so both are turned
    // into vertex numbers. The problem is filed under the higher one and its text names the lower.
    const int a = EndVertex(rings[r], found.segmentA), b = EndVertex(rings[r], found.segmentB);
    std::string& text = report.Add(QJT_GeometryFault::kSelfCrossing, polylines[r], std::max(a, b));
    text += "the segment crosses or touches the one ending at vertex " + std::to_string(std::min(a, b));
  }
  // Rings that are simple each, against one another.
  std::vector<const SweepRing*> simple;
  // Leads from a place in "simple" back to one in "rings". When ring 1 of three is crossed,
  // "simple" holds rings 0 and 2, and a found.ringB of 1 means ring 2.
  std::vector<std::size_t> simpleIndex;
  for (std::size_t r = 0; r < rings.size(); ++r) {
    if (crossed[r]) continue;
    simple.push_back(&rings[r]);
    simpleIndex.push_back(r);
  }
  qjt::view::SweepCrossing found;
  if (!holeCrossing && simple.size() > 1 && qjt::view::FindCrossing(simple, found)) {
    holeCrossing = true;
    std::size_t hole = simpleIndex[static_cast<std::size_t>(found.ringA)];
    std::size_t other = simpleIndex[static_cast<std::size_t>(found.ringB)];
    int holeSegment = found.segmentA, otherSegment = found.segmentB;
    // The sweep returns the pair in no fixed order. The ring with the higher index is taken as the
    // hole, and the segments must be swapped along with the rings.
    if (hole < other) {
      std::swap(hole, other);
      std::swap(holeSegment, otherSegment);
    }
    crossed[hole] = true;
    std::string& text =
        report.Add(QJT_GeometryFault::kHoleCrossing, polylines[hole], EndVertex(rings[hole], holeSegment));
    text += "the segment crosses or touches polyline " + std::to_string(polylines[other]) +
            "'s segment ending at vertex " + std::to_string(EndVertex(rings[other], otherSegment));
  }
  // Holes that cross nothing lie wholly inside or outside the outline.
  if (polylines[0] == 0 && !crossed[0] && !holeCrossing) {
    // rings[0] is the outline only if polyline 0 yielded a ring, hence the test of polylines[0].
    std::vector<QJT_DPoint> queries;
    std::vector<std::size_t> holes;
    for (std::size_t r = 1; r < rings.size(); ++r) {
      if (crossed[r]) continue;
      // One point decides for the whole hole, as no contact with the outline was found. That also
      // meets InsideRing's condition that no query lies on the ring.
      queries.push_back(rings[r].points[0]);
      holes.push_back(r);
    }
    const int turn = QJT_RingOrientation(*geometry.GetOutline());
    // InsideRing derives the inner side from the outline's actual direction, so a clockwise
    // outline works as well. Without a direction there is no inner side to test.
    if (!queries.empty() && turn != 0) {
      const std::vector<bool> inside = qjt::view::InsideRing(rings[0], turn, queries);
      for (std::size_t q = 0; q < holes.size(); ++q) {
        if (inside[q]) continue;
        report.Add(QJT_GeometryFault::kHoleOutside, polylines[holes[q]], 0) +=
            "the hole lies outside the outline";
      }
    }
  }
  return report.Added() == 0;
}
