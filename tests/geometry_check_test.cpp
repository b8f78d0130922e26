// The geometry check: a table of broken geometries, each found with its
// polyline and vertex; well-formed ones (the examples' too) pass; the sweep
// takes long outlines in n log n.
#include "qjt/geometry_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <string>

#include "qjt/input_base.h"
#include "qjt/json.h"
#include "shapes.h"
#include "testing/corpus.h"
#include "testing/feed.h"

namespace {

using qjt_test::Line;
using qjt_test::Shape;
using qjt_test::V;

const QJT_Geometry::geom_type kFilled = QJT_Geometry::geom_filled;
const QJT_Geometry::geom_type kPath = QJT_Geometry::geom_path;

// Each problem as "name polyline vertex", joined by "; ".
std::string Found(const QJT_Geometry& g, const QJT_GeometryCheckSettings& settings = {}) {
  std::vector<QJT_GeometryProblem> problems;
  // The check fills the list and also returns a verdict. Both are kept, so that the expectation
  // below can compare them.
  const bool ok = QJT_CheckGeometry(g, problems, settings);
  std::string text;
  for (const QJT_GeometryProblem& p : problems) {
    if (!text.empty()) text += "; ";
    // The numbers are the polyline's index, with 0 for the outline and holes counted from 1, and
    // the vertex at which the fault is reported. For a segment fault that is the segment's end:
    // two equal points at vertices 1 and 2 give "zero-length-segment 0 2".
    text += std::string(QJT_GeometryFaultName(p.fault)) + " " + std::to_string(p.polyline) + " " +
            std::to_string(p.vertex);
  }
  // The return value must be true exactly when no problem is listed, and every test that goes
  // through this helper verifies that as well.
  EXPECT_EQ(ok, problems.empty());
  return text;
}

// Counter-clockwise and closed by repeating its first vertex, which is what a filled outline
// needs. Holes placed in it must run clockwise, or they add an orientation fault to the one a row
// is about.
const Line kSquare{V(0, 0), V(10, 0), V(10, 10), V(0, 10), V(0, 0)};

// One table entry for both the failing and the passing tests; an empty "found" means the geometry
// must pass.
struct Row {
  const char* name;
  QJT_Geometry::geom_type type;
  std::vector<Line> lines;
  const char* found;
};

// The whole text is compared, so a row also fails when the check reports something extra. The bow
// tie expects two faults: its signed area cancels to 0, which gives no direction, and its segment
// ending at vertex 3 crosses the first one at (5, 5).
TEST(GeometryCheck, FindsEachDefectWhereItIs) {
  const Row rows[] = {
      {"arc ends off its circle",
       kFilled,
       {{V(0, 0), V(10, 0), V(10, 10, 10, 5, 3), V(0, 10), V(0, 0)}},
       "arc-off-circle 0 2"},
      {"outline not closed", kFilled, {{V(0, 0), V(10, 0), V(10, 10), V(0, 10)}}, "not-closed 0 3"},
      {"hole not closed", kFilled, {kSquare, {V(2, 2), V(2, 4), V(4, 4)}}, "not-closed 1 2"},
      {"repeated vertex",
       kFilled,
       {{V(0, 0), V(10, 0), V(10, 0), V(10, 10), V(0, 10), V(0, 0)}},
       "zero-length-segment 0 2"},
      {"arc of radius 0 on a path", kPath, {{V(0, 0), V(0, 0, 0, 0, 0)}}, "zero-length-segment 0 1"},
      {"bow tie",
       kFilled,
       {{V(0, 0), V(10, 10), V(10, 0), V(0, 10), V(0, 0)}},
       "orientation 0 0; self-crossing 0 3"},
      {"two loops through one point",
       kFilled,
       {{V(0, 0), V(10, 0), V(5, 5), V(10, 10), V(0, 10), V(5, 5), V(0, 0)}},
       "self-crossing 0 5"},
      {"running back over itself",
       kFilled,
       {{V(0, 0), V(10, 0), V(10, 10), V(5, 10), V(8, 10), V(0, 10), V(0, 0)}},
       "self-crossing 0 5"},
      {"hole outside",
       kFilled,
       {kSquare, {V(20, 0), V(20, 2), V(22, 2), V(22, 0), V(20, 0)}},
       "hole-outside 1 0"},
      {"hole crossing the outline",
       kFilled,
       {kSquare, {V(5, 5), V(5, 15), V(15, 15), V(15, 5), V(5, 5)}},
       "hole-crossing 1 1"},
      {"hole crossing the outline's arc",
       kFilled,
       {{V(0, 0), V(10, 0), V(10, 10, 10, 5, 5), V(0, 10), V(0, 0)},
        {V(12, 4), V(12, 6), V(16, 6), V(16, 4), V(12, 4)}},
       "hole-crossing 1 4"},
      {"hole touching a corner",
       kFilled,
       {kSquare, {V(0, 0), V(1, 3), V(3, 1), V(0, 0)}},
       "hole-crossing 1 0"},
      {"hole touching an edge",
       kFilled,
       {kSquare, {V(5, 0), V(4, 2), V(6, 2), V(5, 0)}},
       "hole-crossing 1 1"},
      {"holes crossing each other",
       kFilled,
       {kSquare,
        {V(1, 1), V(1, 5), V(5, 5), V(5, 1), V(1, 1)},
        {V(3, 3), V(3, 8), V(8, 8), V(8, 3), V(3, 3)}},
       "hole-crossing 2 1"},
      {"clockwise outline", kFilled, {{V(0, 0), V(0, 10), V(10, 10), V(10, 0), V(0, 0)}}, "orientation 0 0"},
      {"counter-clockwise hole", kFilled, {kSquare, {V(2, 2), V(4, 2), V(4, 4), V(2, 2)}}, "orientation 1 0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Found(*Shape(row.type, row.lines)), row.found);
  }
}

// These rows mark the limits of the rules: a path may stay open and cross itself, an arc on a
// first vertex has no start to measure and is ignored, and a missing outline is no fault. An arc
// that ends where it starts is a full circle, not a segment of length zero.
TEST(GeometryCheck, PassesWellFormedGeometry) {
  const Row rows[] = {
      // Counter-clockwise from (1000, 0) about (1000, 250): out to the right.
      {"outline with an arc",
       kFilled,
       {{V(0, 0), V(1000, 0), V(1000, 500, 1000, 250, 250), V(0, 500), V(0, 0)}},
       ""},
      {"circle", kFilled, {{V(10, 0), V(-10, 0, 0, 0, 10), V(10, 0, 0, 0, 10)}}, ""},
      {"circle of one arc", QJT_Geometry::geom_closed, {{V(10, 0), V(10, 0, 0, 0, 10)}}, ""},
      {"square with a hole", kFilled, {kSquare, {V(2, 2), V(2, 4), V(4, 4), V(4, 2), V(2, 2)}}, ""},
      {"hole in the arc's bulge",
       kFilled,
       {{V(0, 0), V(10, 0), V(10, 10, 10, 5, 5), V(0, 10), V(0, 0)},
        {V(11, 4), V(11, 6), V(13, 6), V(13, 4), V(11, 4)}},
       ""},
      // (7, 7) is 9.9 from the centre: the point at 45 degrees, rounded.
      {"end point rounded to the grid", kFilled, {{V(10, 0), V(7, 7, 0, 0, 10), V(0, 0), V(10, 0)}}, ""},
      {"path crossing itself", kPath, {{V(0, 0), V(10, 10), V(10, 0), V(0, 10)}}, ""},
      {"path starting with an arc", kPath, {{V(0, 0, 50, 50, 3), V(10, 0)}}, ""},
      {"no outline", kFilled, {}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Found(*Shape(row.type, row.lines)), row.found);
  }
}

TEST(GeometryCheck, SaysWhatIsWrongWithItsFigures) {
  std::vector<QJT_GeometryProblem> problems;
  QJT_CheckGeometry(*Shape(kFilled, {{V(0, 0), V(10, 0), V(10, 10, 10, 5, 3), V(0, 10), V(0, 0)}}), problems);
  // A fatal assertion, because the next statement reads element 0 and must not run on an empty
  // list.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].text,
            "polyline 0 vertex 2: arc-off-circle: the arc's start lies 2 and its end 2 off its circle "
            "(centre (10, 5), radius 3)");
  // Within the stated tolerance it passes; orientation can be left out.
  QJT_GeometryCheckSettings loose;
  // Both ends of the arc lie 5 from the centre with a radius of 3, so they are off by exactly 2.
  // Passing at a tolerance of 2 shows that the limit itself is still accepted.
  loose.arcTolerance = 2;
  EXPECT_EQ(Found(*Shape(kFilled, {{V(0, 0), V(10, 0), V(10, 10, 10, 5, 3), V(0, 10), V(0, 0)}}), loose), "");
  QJT_GeometryCheckSettings any;
  // The square below runs clockwise, which the default settings report as "orientation 0 0".
  any.orientation = false;
  EXPECT_EQ(Found(*Shape(kFilled, {{V(0, 0), V(0, 10), V(10, 10), V(10, 0), V(0, 0)}}), any), "");
  EXPECT_EQ(QJT_RingOrientation(*Shape(kFilled, {kSquare})->GetOutline()), 1);
  // A half disc whose arc runs below: counter-clockwise, arc counted exactly.
  EXPECT_EQ(QJT_RingOrientation(*Shape(kFilled, {{V(0, 0), V(10, 0, 5, 0, 5), V(0, 0)}})->GetOutline()), 1);
  // The same points as the half disc, but with a straight edge out and back: nothing is enclosed
  // and the result is 0. The half disc therefore gets its 1 from the arc alone.
  EXPECT_EQ(QJT_RingOrientation(*Shape(kFilled, {{V(0, 0), V(10, 0), V(0, 0)}})->GetOutline()), 0);
}

// A regular polygon of "n" vertices, counter-clockwise; with "bent" >= 0 that
// vertex is pulled across the polygon, crossing the far side.
std::unique_ptr<QJT_Geometry> Polygon(int n, int bent) {
  auto g = std::make_unique<QJT_Geometry>(kFilled);
  QJT_Polyline* p = g->CreateOutline();
  const double radius = 1e9;
  for (int i = 0; i < n; ++i) {
    const double angle = 2 * 3.14159265358979323846 * i / n;
    // A negative radius puts the vertex at the diametrically opposite point, so its two edges run
    // across the whole polygon.
    const double r = i == bent ? -radius : radius;
    // A radius of 1e9 fits in 32 bits and keeps neighbours distinct after rounding: with 200,000
    // vertices they are about 31,400 units apart.
    p->AddVertex(static_cast<std::int32_t>(std::lround(r * std::cos(angle))),
                 static_cast<std::int32_t>(std::lround(r * std::sin(angle))));
  }
  // Closes the ring with the first vertex itself, so the end matches exactly without computing the
  // angle again.
  p->AddVertex(*p->FirstVertex());
  return g;
}

TEST(GeometryCheck, SweepsALongOutlineInNLogN) {
  // A scan of every pair of 200,000 segments would take minutes.
  const auto start = std::chrono::steady_clock::now();
  // No index equals -1, so this polygon stays regular and must pass.
  EXPECT_EQ(Found(*Polygon(200000, -1)), "");
  const std::string found = Found(*Polygon(200000, 123456));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Only the kind of fault and the outline's index are required; the vertex and any further faults
  // are left open.
  EXPECT_NE(found.find("self-crossing 0 "), std::string::npos) << found;
  EXPECT_LT(seconds, 20);
}

TEST(GeometryCheck, LargeArcsCostNoMoreThanTheirChordLimit) {
  // 400 nested circles of radius about 1e9, each 70,000 chords at tolerance
  // 1 (28 million points) but 1024 for the check's crossing tests.
  auto g = std::make_unique<QJT_Geometry>(kFilled);
  // The outline spans nearly the full 32-bit range, so the circles lie well inside it.
  qjt_test::Append(g->CreateOutline(),
                   {V(-2147483647, -2147483647), V(2147483647, -2147483647), V(2147483647, 2147483647),
                    V(-2147483647, 2147483647), V(-2147483647, -2147483647)});
  for (int k = 0; k < 400; ++k) {
    // Radii fall from 1,000,000,000 to 999,601,000 in steps of 1000, so the concentric circles
    // never touch.
    const std::int32_t r = 1000000000 - 1000 * k;
    qjt_test::Append(g->AddHole(), {V(r, 0), V(r, 0, 0, 0, r)});
  }
  QJT_GeometryCheckSettings settings;
  // A circle made of one arc runs counter-clockwise, the wrong way for a hole, so orientation
  // would be reported for each of the 400.
  settings.orientation = false;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Found(*g, settings), "");
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 20);
}

// Checks every geometry it receives and counts the problems by name.
struct Checker : QJT_InputBase {
  // Keyed by fault name; a fault that never occurs has no entry, so an empty map means nothing was
  // found.
  std::map<std::string, int> found;
  int geometries = 0, arcs = 0;
  int OnAddGeometry(QJT_Geometry* g) override {
    ++geometries;
    std::vector<QJT_GeometryProblem> problems;
    QJT_CheckGeometry(*g, problems);
    for (const QJT_GeometryProblem& p : problems) ++found[QJT_GeometryFaultName(p.fault)];
    // The outline's successors in the chain are the holes, so this loop visits every polyline.
    for (const QJT_Polyline* p = g->GetOutline(); p != nullptr; p = p->NextPolyline()) {
      for (const QJT_Vertex* v = p->FirstVertex(); v != nullptr; v = v->NextVertex())
        arcs += v->IsArc() ? 1 : 0;
    }
    return 0;
  }
};

TEST(GeometryCheck, FindsNothingInTheExamples) {
  std::ifstream in(QJT_EXAMPLES "/stream.jsonl");
  // Stops here when the example file cannot be opened, before the reader is used on it.
  ASSERT_TRUE(in);
  QJT_JsonStreamReader reader(in);
  Checker checker;
  qjt_test::Feed feed(&checker, 7);
  ASSERT_EQ(reader.ReadAll(feed), 0) << reader.Error();
  // Without this, a stream that delivers no geometry would pass the next expectation too.
  EXPECT_GT(checker.geometries, 0);
  EXPECT_TRUE(checker.found.empty());
}

TEST(GeometryCheck, FindsOnlyTheBenchCorpussRandomArcs) {
  // The corpus draws every arc's centre and radius independently of its end
  // points, so each arc is rightly off its circle; nothing else is wrong.
  Checker checker;
  qjt_test::Feed feed(&checker, qjt::bench::kClientProduct);
  qjt::bench::ProduceCorpus(feed, 20000);
  EXPECT_GT(checker.geometries, 1000);
  // Comparing whole maps demands one report for each arc vertex and no other kind of fault. An arc
  // on a first vertex would break the equality, since it is counted but not reported.
  EXPECT_EQ(checker.found, (std::map<std::string, int>{{"arc-off-circle", checker.arcs}}));
}

}  // namespace
