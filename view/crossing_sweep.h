// The plane sweeps of the geometry check: whether any two segments of a set
// of rings cross or touch (other than neighbours at their shared vertex), and
// on which side of a simple ring given points lie. Each is O(n log n).
#ifndef QJT_VIEW_CROSSING_SWEEP_H
#define QJT_VIEW_CROSSING_SWEEP_H

#include <vector>

#include "qjt/geometry_text.h"

namespace qjt::view {

// A closed ring: segment i runs from points[i] to points[(i + 1) % size].
// No two consecutive points are equal, nor the last and the first.
struct SweepRing {
  std::vector<QJT_DPoint> points;
  std::vector<int> vertices;  // the polyline vertex each point belongs to
  int closingVertex = 0;      // the vertex at which the last segment ends
};

// Two segments found crossing or touching: ring and index of each.
struct SweepCrossing {
  int ringA = 0, segmentA = 0;
  int ringB = 0, segmentB = 0;
};

// Whether two segments of "rings" that are not neighbours along one ring
// cross, touch or overlap; the first such pair found goes to "found".
bool FindCrossing(const std::vector<const SweepRing*>& rings, SweepCrossing& found);

// For each of "queries", whether it lies inside the simple ring "ring" whose
// orientation (+1 counter-clockwise, -1 clockwise) is "orientation".
// REQUIRES: no query lies on the ring.
std::vector<bool> InsideRing(const SweepRing& ring, int orientation, const std::vector<QJT_DPoint>& queries);

}  // namespace qjt::view

#endif  // QJT_VIEW_CROSSING_SWEEP_H
