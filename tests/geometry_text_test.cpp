// Linearisation, WKT and GeoJSON of geometries: the chord bound on random
// arcs, and tables of small geometries against their whole texts.
#include "qjt/geometry_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "shapes.h"

namespace {

using qjt_test::Line;
using qjt_test::Shape;
using qjt_test::V;

constexpr double kPi = 3.14159265358979323846;
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

double DistanceToSegment(double px, double py, const QJT_DPoint& a, const QJT_DPoint& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0;
  t = std::min(1.0, std::max(0.0, t));
  return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

// Integer points on a circle of integer radius: the axis points and those of
// Pythagorean triples, scaled.
struct Triple {
  int a, b, c;
};
const Triple kTriples[] = {{0, 1, 1},    {3, 4, 5},    {5, 12, 13},  {8, 15, 17},  {7, 24, 25},
                           {20, 21, 29}, {12, 35, 37}, {9, 40, 41},  {28, 45, 53}, {11, 60, 61},
                           {33, 56, 65}, {16, 63, 65}, {48, 55, 73}, {13, 84, 85}, {36, 77, 85}};

// The largest distance of the arc from its chords. The arc as the library
// reads it: counter-clockwise from start to end, its radius moving from the
// start's distance from the centre to the end's.
double WorstDistance(const QJT_Point& from, const QJT_Point& to, double cx, double cy,
                     const std::vector<QJT_DPoint>& points) {
  const double r0 = std::hypot(from.x - cx, from.y - cy), r1 = std::hypot(to.x - cx, to.y - cy);
  const double start = std::atan2(from.y - cy, from.x - cx);
  double sweep = std::atan2(to.y - cy, to.x - cx) - start;
  if (sweep <= 0) sweep += 2 * kPi;
  const int chords = static_cast<int>(points.size()) - 1;
  double worst = 0;
  for (int k = 0; k < chords; ++k) {
    for (double s : {0.25, 0.5, 0.75}) {
      const double t = (k + s) / chords;
      const double r = r0 + t * (r1 - r0);
      const double angle = start + t * sweep;
      worst = std::max(worst, DistanceToSegment(cx + r * std::cos(angle), cy + r * std::sin(angle),
                                                points[static_cast<std::size_t>(k)],
                                                points[static_cast<std::size_t>(k) + 1]));
    }
  }
  return worst;
}

// Random arcs of every size whose ends lie on their circle: each chord stays
// within the tolerance of the arc it cuts off, and one chord fewer would not.
TEST(Linearise, EveryChordStaysWithinTheToleranceAndNoFewerWould) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int> pick(0, 15);
  const double tolerances[] = {0.05, 0.3, 1, 25};
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    const Triple from = kTriples[pick(random) % 15], to = kTriples[pick(random) % 15];
    // One scale for both, so both lie at the same radius k * c1 * c2.
    const std::int64_t k = 1 + static_cast<std::int64_t>(random() % 1000000) / (from.c * to.c);
    const std::int64_t radius = k * from.c * to.c;
    auto place = [&](const Triple& t, int octant) {
      std::int64_t x = k * to.c * from.c / t.c * t.a, y = k * to.c * from.c / t.c * t.b;
      if (octant & 1) std::swap(x, y);
      if (octant & 2) x = -x;
      if (octant & 4) y = -y;
      return QJT_Point(static_cast<std::int32_t>(x + 1000), static_cast<std::int32_t>(y - 2000));
    };
    const QJT_Point a = place(from, pick(random) % 8), b = place(to, pick(random) % 8);
    const double tolerance = tolerances[trial % 4];
    auto g = Shape(QJT_Geometry::geom_path,
                   {{V(a.x, a.y), V(b.x, b.y, 1000, -2000, static_cast<std::int32_t>(radius))}});
    std::vector<QJT_DPoint> points;
    QJT_Linearise(*g->GetOutline(), tolerance, points);
    ASSERT_GE(points.size(), 2u);
    EXPECT_EQ(points.front().x, a.x);
    EXPECT_EQ(points.front().y, a.y);
    EXPECT_EQ(points.back().x, b.x);
    EXPECT_EQ(points.back().y, b.y);
    const double worst = WorstDistance(a, b, 1000, -2000, points);
    const double rounding = 1e-9 * static_cast<double>(radius);
    const int chords = static_cast<int>(points.size()) - 1;
    EXPECT_LE(worst, tolerance + rounding) << "radius " << radius << ", " << chords << " chords";
    if (chords > 1) {
      double sweep = std::atan2(b.y + 2000.0, b.x - 1000.0) - std::atan2(a.y + 2000.0, a.x - 1000.0);
      if (sweep <= 0) sweep += 2 * kPi;
      const double fewer = static_cast<double>(radius) * (1 - std::cos(sweep / (2 * (chords - 1))));
      EXPECT_GT(fewer, tolerance - rounding) << "radius " << radius << ", " << chords << " chords";
    }
  }
}

// Ends rounded to the grid lie at slightly different distances from the
// centre; the chords then follow the curve between them within the tolerance
// plus that difference.
TEST(Linearise, ArcsWithRoundedEndsStayWithinTheirRadiusDifference) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    const double radius = std::pow(10.0, 1 + unit(random) * 7);
    const double a0 = unit(random) * 2 * kPi, a1 = unit(random) * 2 * kPi;
    const QJT_Point from(static_cast<std::int32_t>(std::lround(radius * std::cos(a0))),
                         static_cast<std::int32_t>(std::lround(radius * std::sin(a0))));
    const QJT_Point to(static_cast<std::int32_t>(std::lround(radius * std::cos(a1))),
                       static_cast<std::int32_t>(std::lround(radius * std::sin(a1))));
    if (from == to) continue;
    auto g = Shape(QJT_Geometry::geom_path,
                   {{V(from.x, from.y), V(to.x, to.y, 0, 0, static_cast<std::int32_t>(radius))}});
    std::vector<QJT_DPoint> points;
    QJT_Linearise(*g->GetOutline(), 1.0, points);
    const double difference = std::fabs(std::hypot(from.x, from.y) - std::hypot(to.x, to.y));
    EXPECT_LE(WorstDistance(from, to, 0, 0, points), 1.0 + difference + 1e-9 * radius);
  }
}

TEST(Linearise, KeepsPlainVerticesAndCutsAQuarterCircleAsTheBoundSays) {
  // Radius 1000, tolerance 1: chords over at most 4 asin(sqrt(1/2000)) =
  // 0.08945 rad, so 18 for a quarter turn.
  auto g = Shape(QJT_Geometry::geom_path, {{V(-5, 7), V(1000, 0), V(0, 1000, 0, 0, 1000)}});
  std::vector<QJT_DPoint> points{{1, 2}};  // appended to, not replaced
  QJT_Linearise(*g->GetOutline(), 1.0, points);
  ASSERT_EQ(points.size(), 1u + 2 + 18);
  EXPECT_EQ(points[1].x, -5);
  EXPECT_EQ(points[1].y, 7);
  EXPECT_NEAR(points[11].x, 1000 * std::cos(kPi / 4), 1e-9);  // the ninth of 18 chords ends half way
  EXPECT_NEAR(points[11].y, 1000 * std::sin(kPi / 4), 1e-9);
  // A whole circle (start and end the same) goes all the way round.
  auto circle = Shape(QJT_Geometry::geom_filled, {{V(10, 0), V(10, 0, 0, 0, 10)}});
  points.clear();
  QJT_Linearise(*circle->GetOutline(), 0.5, points);
  double lowest = 0;
  for (const QJT_DPoint& p : points) lowest = std::min(lowest, p.y);
  EXPECT_NEAR(lowest, -10, 0.5);
  // Radius 0 and an arc on the first vertex stay finite and add nothing.
  auto degenerate = Shape(QJT_Geometry::geom_path, {{V(3, 3, 9, 9, 4), V(5, 5), V(5, 5, 5, 5, 0)}});
  points.clear();
  QJT_Linearise(*degenerate->GetOutline(), 1.0, points);
  for (const QJT_DPoint& p : points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

struct TextRow {
  const char* name;
  QJT_Geometry::geom_type type;
  std::vector<Line> lines;
  const char* wkt;
};

TEST(Wkt, KeepsArcsAsCircularStringsWithTheirMidPoints) {
  const TextRow rows[] = {
      {"straight path",
       QJT_Geometry::geom_path,
       {{V(0, 0), V(10, 0), V(10, 10)}},
       "LINESTRING (0 0, 10 0, 10 10)"},
      // Counter-clockwise from (0, 0) about (5, 0): through the bottom.
      {"arc path",
       QJT_Geometry::geom_path,
       {{V(0, 0), V(10, 0, 5, 0, 5)}},
       "CIRCULARSTRING (0 0, 5 -5, 10 0)"},
      {"mixed path",
       QJT_Geometry::geom_path,
       {{V(0, 0), V(10, 0), V(20, 0, 15, 0, 5), V(20, 10)}},
       "COMPOUNDCURVE ((0 0, 10 0), CIRCULARSTRING (10 0, 15 -5, 20 0), (20 0, 20 10))"},
      {"polygon with a hole",
       QJT_Geometry::geom_filled,
       {{V(0, 0), V(10, 0), V(10, 10), V(0, 10), V(0, 0)}, {V(2, 2), V(2, 4), V(4, 4), V(2, 2)}},
       "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (2 2, 2 4, 4 4, 2 2))"},
      {"circle of two arcs",
       QJT_Geometry::geom_filled,
       {{V(10, 0), V(-10, 0, 0, 0, 10), V(10, 0, 0, 0, 10)}},
       "CURVEPOLYGON (CIRCULARSTRING (10 0, 0 10, -10 0, 0 -10, 10 0))"},
      {"circle of one arc",
       QJT_Geometry::geom_closed,
       {{V(10, 0), V(10, 0, 0, 0, 10)}},
       "CURVEPOLYGON (CIRCULARSTRING (10 0, -10 0, 10 0))"},
      {"open ring closed",
       QJT_Geometry::geom_filled,
       {{V(0, 0), V(10, 0), V(0, 10)}},
       "POLYGON ((0 0, 10 0, 0 10, 0 0))"},
      {"open arc ring closed",
       QJT_Geometry::geom_filled,
       {{V(0, 0), V(10, 0, 5, 0, 5)}},
       "CURVEPOLYGON (COMPOUNDCURVE (CIRCULARSTRING (0 0, 5 -5, 10 0), (10 0, 0 0)))"},
      {"path with a hole",
       QJT_Geometry::geom_path,
       {{V(0, 0), V(1, 1)}, {V(2, 2), V(3, 3)}},
       "MULTILINESTRING ((0 0, 1 1), (2 2, 3 3))"},
      {"path with an arc hole",
       QJT_Geometry::geom_path,
       {{V(0, 0), V(1, 1)}, {V(0, 0), V(10, 0, 5, 0, 5)}},
       "MULTICURVE ((0 0, 1 1), CIRCULARSTRING (0 0, 5 -5, 10 0))"},
      {"empty hole left out", QJT_Geometry::geom_path, {{V(0, 0), V(1, 1)}, {}}, "LINESTRING (0 0, 1 1)"},
      {"full range",
       QJT_Geometry::geom_path,
       {{V(kMin, kMin), V(kMax, kMax)}},
       "LINESTRING (-2147483648 -2147483648, 2147483647 2147483647)"},
      {"arc on the first vertex",
       QJT_Geometry::geom_path,
       {{V(0, 0, 5, 5, 5), V(10, 0)}},
       "LINESTRING (0 0, 10 0)"},
      {"lone point", QJT_Geometry::geom_path, {{V(3, 4)}}, "LINESTRING (3 4, 3 4)"},
      {"no outline", QJT_Geometry::geom_filled, {}, "POLYGON EMPTY"},
      {"empty outline", QJT_Geometry::geom_path, {{}}, "LINESTRING EMPTY"},
  };
  for (const TextRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(QJT_GeometryWkt(*Shape(row.type, row.lines)), row.wkt);
  }
}

TEST(GeoJson, LinearisesArcsAndClosesRings) {
  const struct {
    const char* name;
    QJT_Geometry::geom_type type;
    std::vector<Line> lines;
    double tolerance;
    const char* json;
  } rows[] = {
      // A half circle of radius 1: one chord leaves it 1 away, two 1 - cos(pi/4).
      {"one chord",
       QJT_Geometry::geom_path,
       {{V(0, 0), V(2, 0, 1, 0, 1)}},
       1.0,
       R"({"type":"LineString","coordinates":[[0,0],[2,0]]})"},
      {"two chords",
       QJT_Geometry::geom_path,
       {{V(0, 0), V(2, 0, 1, 0, 1)}},
       0.5,
       R"({"type":"LineString","coordinates":[[0,0],[1,-1],[2,0]]})"},
      {"polygon with a hole",
       QJT_Geometry::geom_filled,
       {{V(0, 0), V(10, 0), V(0, 10)}, {V(1, 1), V(1, 2), V(2, 1), V(1, 1)}},
       1.0,
       R"({"type":"Polygon","coordinates":[[[0,0],[10,0],[0,10],[0,0]],[[1,1],[1,2],[2,1],[1,1]]]})"},
      {"lines",
       QJT_Geometry::geom_path,
       {{V(0, 0), V(1, 1)}, {V(5, 5)}},
       1.0,
       R"({"type":"MultiLineString","coordinates":[[[0,0],[1,1]],[[5,5],[5,5]]]})"},
      {"empty", QJT_Geometry::geom_closed, {}, 1.0, R"({"type":"Polygon","coordinates":[]})"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(QJT_GeometryGeoJson(*Shape(row.type, row.lines), row.tolerance), row.json);
  }
}

}  // namespace
