/*
 * Turns an arc segment, given by its two end points and its centre, into angles and radii, then
 * evaluates points along it and counts the chords that stand in for it. Code that walks a polyline
 * enters through ArcOf, which asks the vertex for its arc data and passes the points to MakeArc.
 * At and ChordCount work from the path that MakeArc filled in.
 */
#include "view/arc.h"

#include <algorithm>
#include <cmath>

namespace qjt::view {
namespace {

constexpr double kTurn = 6.283185307179586476925286766559;

}  // namespace

QJT_DPoint ArcPath::At(double t) const {
  const double angle = startAngle + t * sweep;
  const double radius = startRadius + t * (endRadius - startRadius);
  return QJT_DPoint{center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
}

ArcPath MakeArc(const QJT_Point& from, const QJT_Point& to, const QJT_Point& center) {
  ArcPath arc;
  arc.center = QJT_DPoint{static_cast<double>(center.x), static_cast<double>(center.y)};
  // Differences of 32-bit values are exact in doubles.
  const double fx = static_cast<double>(from.x) - center.x;
  const double fy = static_cast<double>(from.y) - center.y;
  const double tx = static_cast<double>(to.x) - center.x;
  const double ty = static_cast<double>(to.y) - center.y;
  arc.startRadius = std::hypot(fx, fy);
  arc.endRadius = std::hypot(tx, ty);
  arc.startAngle = std::atan2(fy, fx);
  if (from.x == to.x && from.y == to.y) {
    arc.sweep = kTurn;
    return arc;
  }
  double sweep = std::atan2(ty, tx) - arc.startAngle;
  // atan2 gives angles in [-pi, pi], so the difference can be negative: from 3/4 pi to -3/4 pi it
  // is -3/2 pi, and a turn added makes it pi/2.
  if (sweep <= 0) sweep += kTurn;
  arc.sweep = std::min(std::max(sweep, 0.0), kTurn);
  return arc;
}

int ChordCount(const ArcPath& arc, double tolerance) {
  // A chord over the angle a leaves the arc at most r (1 - cos(a / 2)) =
  // 2 r sin^2(a / 4) away, so the widest angle allowed is 4 asin(sqrt(t / 2r)).
  const double radius = std::max(arc.startRadius, arc.endRadius);
  if (!(radius > 0) || 2 * radius <= tolerance) return 1;
  const double widest = 4 * std::asin(std::min(1.0, std::sqrt(tolerance / (2 * radius))));
  const double count = std::ceil(arc.sweep / widest);
  // Compared as a double before the cast, because a tolerance of 0 makes the count infinite, which
  // no int can hold.
  if (!(count < QJT_kMaxChordsPerArc)) return QJT_kMaxChordsPerArc;
  return std::max(1, static_cast<int>(count));
}

bool ArcOf(const QJT_Vertex* previous, const QJT_Vertex& vertex, ArcPath& arc) {
  QJT_Arc data;
  if (previous == nullptr || !vertex.GetArcData(data)) return false;
  arc = MakeArc(*previous, vertex, data.center);
  return true;
}

}  // namespace qjt::view
