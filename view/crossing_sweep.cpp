// Both sweeps move a vertical line from left to right over the segments'
// end points and keep the segments it cuts ordered by height. Two segments
// that cross are neighbours in that order just before the leftmost crossing
// (Shamos and Hoey), so testing each new pair of neighbours finds one if any
// exists; non-crossing segments never change their order, which the inside
// test relies on.
#include "view/crossing_sweep.h"

#include <algorithm>
#include <set>

namespace qjt::view {
namespace {

struct Segment {
  QJT_DPoint left, right;  // end points, left before right by x, then by y
  int ring = 0;
  int index = 0;
  bool rightwards = true;  // the ring runs from left to right along it
};

bool Before(const QJT_DPoint& a, const QJT_DPoint& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

// Sign of the turn p -> q -> r: > 0 counter-clockwise. Long double keeps the
// products of 33-bit differences nearly exact.
int Turn(const QJT_DPoint& p, const QJT_DPoint& q, const QJT_DPoint& r) {
  const long double cross =
      static_cast<long double>(q.x - p.x) * (r.y - p.y) - static_cast<long double>(q.y - p.y) * (r.x - p.x);
  return cross > 0 ? 1 : (cross < 0 ? -1 : 0);
}

// "r", known to be in line with p and q, lies within their box.
bool Within(const QJT_DPoint& p, const QJT_DPoint& q, const QJT_DPoint& r) {
  return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
         r.y <= std::max(p.y, q.y);
}

bool Meet(const Segment& s, const Segment& t) {
  const int d1 = Turn(t.left, t.right, s.left);
  const int d2 = Turn(t.left, t.right, s.right);
  const int d3 = Turn(s.left, s.right, t.left);
  const int d4 = Turn(s.left, s.right, t.right);
  if (d1 * d2 < 0 && d3 * d4 < 0) return true;
  return (d1 == 0 && Within(t.left, t.right, s.left)) || (d2 == 0 && Within(t.left, t.right, s.right)) ||
         (d3 == 0 && Within(s.left, s.right, t.left)) || (d4 == 0 && Within(s.left, s.right, t.right));
}

bool Same(const QJT_DPoint& a, const QJT_DPoint& b) { return a.x == b.x && a.y == b.y; }

class Sweep {
 public:
  explicit Sweep(std::vector<Segment> segments) : segments_(std::move(segments)) {}

  double x = 0, y = 0;  // where the line stands: the event point

  // The height of segment "i" on the line; a vertical segment stands at the
  // event's height within its own span.
  double HeightOf(int i) const {
    const Segment& s = segments_[static_cast<std::size_t>(i)];
    if (s.left.x == s.right.x) return std::min(std::max(y, s.left.y), s.right.y);
    if (x == s.left.x) return s.left.y;
    if (x == s.right.x) return s.right.y;
    return s.left.y + (x - s.left.x) * ((s.right.y - s.left.y) / (s.right.x - s.left.x));
  }
  double SlopeOf(int i) const {
    const Segment& s = segments_[static_cast<std::size_t>(i)];
    if (s.left.x == s.right.x) return 1e308;
    return (s.right.y - s.left.y) / (s.right.x - s.left.x);
  }
  const Segment& operator[](int i) const { return segments_[static_cast<std::size_t>(i)]; }
  int Size() const { return static_cast<int>(segments_.size()); }

 private:
  std::vector<Segment> segments_;
};

// Orders segments by height on the line, then (sharing a point there) by how
// they go on to the right.
struct ByHeight {
  using is_transparent = void;
  const Sweep* sweep;
  bool operator()(int a, int b) const {
    if (a == b) return false;
    const double ha = sweep->HeightOf(a), hb = sweep->HeightOf(b);
    if (ha != hb) return ha < hb;
    const double sa = sweep->SlopeOf(a), sb = sweep->SlopeOf(b);
    if (sa != sb) return sa < sb;
    return a < b;
  }
  // A height on the line against a segment (the inside test's look-up).
  bool operator()(int a, double h) const { return sweep->HeightOf(a) <= h; }
  bool operator()(double h, int b) const { return h < sweep->HeightOf(b); }
};

struct Event {
  QJT_DPoint at;
  int kind;  // 0 removes, 1 inserts, 2 asks (the inside test)
  int item;
};

bool EventBefore(const Event& a, const Event& b) {
  if (a.at.x != b.at.x) return a.at.x < b.at.x;
  if (a.at.y != b.at.y) return a.at.y < b.at.y;
  return a.kind < b.kind;
}

std::vector<Segment> SegmentsOf(const std::vector<const SweepRing*>& rings, bool skipVertical) {
  std::vector<Segment> segments;
  for (std::size_t r = 0; r < rings.size(); ++r) {
    const std::vector<QJT_DPoint>& points = rings[r]->points;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const QJT_DPoint& from = points[i];
      const QJT_DPoint& to = points[(i + 1) % points.size()];
      if (skipVertical && from.x == to.x) continue;
      Segment s;
      s.rightwards = Before(from, to);
      s.left = s.rightwards ? from : to;
      s.right = s.rightwards ? to : from;
      s.ring = static_cast<int>(r);
      s.index = static_cast<int>(i);
      segments.push_back(s);
    }
  }
  return segments;
}

}  // namespace

bool FindCrossing(const std::vector<const SweepRing*>& rings, SweepCrossing& found) {
  Sweep sweep(SegmentsOf(rings, false));
  std::vector<Event> events;
  events.reserve(static_cast<std::size_t>(sweep.Size()) * 2);
  for (int i = 0; i < sweep.Size(); ++i) {
    events.push_back(Event{sweep[i].left, 1, i});
    events.push_back(Event{sweep[i].right, 0, i});
  }
  std::sort(events.begin(), events.end(), EventBefore);

  // Neighbours along a ring share a vertex; they meet wrongly only when they
  // run back over each other.
  auto crossing = [&](int a, int b) {
    const Segment& s = sweep[a];
    const Segment& t = sweep[b];
    if (s.ring == t.ring) {
      const int size = static_cast<int>(rings[static_cast<std::size_t>(s.ring)]->points.size());
      const int gap = std::abs(s.index - t.index);
      if (gap == 1 || gap == size - 1) {
        const QJT_DPoint shared = Same(s.left, t.left) || Same(s.left, t.right) ? s.left : s.right;
        const QJT_DPoint a1 = Same(shared, s.left) ? s.right : s.left;
        const QJT_DPoint b1 = Same(shared, t.left) ? t.right : t.left;
        const bool back = Turn(shared, a1, b1) == 0 &&
                          (a1.x - shared.x) * (b1.x - shared.x) + (a1.y - shared.y) * (b1.y - shared.y) > 0;
        if (!back) return false;
      }
    }
    if (!Meet(s, t)) return false;
    found = SweepCrossing{s.ring, s.index, t.ring, t.index};
    return true;
  };

  std::set<int, ByHeight> line(ByHeight{&sweep});
  std::vector<std::set<int, ByHeight>::iterator> where(static_cast<std::size_t>(sweep.Size()), line.end());
  for (const Event& e : events) {
    sweep.x = e.at.x;
    sweep.y = e.at.y;
    if (e.kind == 1) {
      const auto at = line.insert(e.item).first;
      where[static_cast<std::size_t>(e.item)] = at;
      if (at != line.begin() && crossing(*std::prev(at), e.item)) return true;
      if (std::next(at) != line.end() && crossing(e.item, *std::next(at))) return true;
    } else {
      const auto at = where[static_cast<std::size_t>(e.item)];
      const auto after = std::next(at);
      if (at != line.begin() && after != line.end() && crossing(*std::prev(at), *after)) return true;
      line.erase(at);
    }
  }
  return false;
}

std::vector<bool> InsideRing(const SweepRing& ring, int orientation, const std::vector<QJT_DPoint>& queries) {
  const std::vector<const SweepRing*> rings{&ring};
  Sweep sweep(SegmentsOf(rings, true));
  std::vector<Event> events;
  for (int i = 0; i < sweep.Size(); ++i) {
    // A segment counts over [left.x, right.x): a query below a vertex meets
    // just one of the two segments there.
    events.push_back(Event{QJT_DPoint{sweep[i].left.x, -1e308}, 1, i});
    events.push_back(Event{QJT_DPoint{sweep[i].right.x, -1e308}, 0, i});
  }
  for (std::size_t q = 0; q < queries.size(); ++q) {
    events.push_back(Event{queries[q], 2, static_cast<int>(q)});
  }
  std::sort(events.begin(), events.end(), EventBefore);

  std::vector<bool> inside(queries.size(), false);
  std::set<int, ByHeight> line(ByHeight{&sweep});
  std::vector<std::set<int, ByHeight>::iterator> where(static_cast<std::size_t>(sweep.Size()), line.end());
  for (const Event& e : events) {
    sweep.x = e.at.x;
    sweep.y = e.at.y;
    if (e.kind == 1) {
      where[static_cast<std::size_t>(e.item)] = line.insert(e.item).first;
    } else if (e.kind == 0) {
      line.erase(where[static_cast<std::size_t>(e.item)]);
    } else {
      // The segment just above the point: the ring's interior lies on its
      // left, so below it when it runs leftwards on a counter-clockwise ring.
      const auto above = line.upper_bound(e.at.y);
      if (above != line.end()) {
        const bool leftwards = !sweep[*above].rightwards;
        inside[static_cast<std::size_t>(e.item)] = leftwards == (orientation > 0);
      }
    }
  }
  return inside;
}

}  // namespace qjt::view
