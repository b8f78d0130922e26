// SVG drawings: the whole document of a small geometry, arcs as SVG arcs,
// finite numbers for any input, and a decoded stream's objects as groups.
#include "qjt/svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <regex>
#include <string>

#include "shapes.h"
#include "testing/feed.h"

namespace {

using qjt_test::Shape;
using qjt_test::V;

// The ends of the coordinate range. Their distance does not fit in 32 bits, and neither does
// -kMin.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// The "d" of the first path.
std::string PathData(const std::string& svg) {
  // The leading blank keeps the search from matching an attribute whose name merely ends in d. The
  // 4 below is the length of this pattern.
  const std::size_t at = svg.find(" d=\"");
  if (at == std::string::npos) return "";
  return svg.substr(at + 4, svg.find('"', at + 4) - at - 4);
}

TEST(Svg, DrawsAGeometryFittedWithYUp) {
  // A 100 x 50 area whose right side is a half circle, with a square hole.
  auto g = Shape(QJT_Geometry::geom_filled,
                 {{V(0, 0), V(100, 0), V(100, 50, 100, 25, 25), V(0, 50), V(0, 0)},
                  {V(10, 10), V(10, 40), V(40, 40), V(40, 10), V(10, 10)}},
                 4);
  // With the margins the drawing spans 129 x 54 units, at scale 2.5 that is 322.5 x 135. Centred
  // in 400 x 167 it leaves 38.75 on each side and 16 above and below. The translation is (38.75,
  // 151), where 151 = 16 + 135 is the lower edge, because y is flipped to run upwards.
  QJT_SvgSettings settings;
  settings.size = 400;
  // The arc's bulge (to x = 125) and half the width are inside the view box;
  // one scale, 2.5, for both axes, negative along y; coordinates are less the
  // lower left corner (-2, -2).
  EXPECT_EQ(QJT_GeometrySvg(*g, settings),
            R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="400" height="167" viewBox="0 0 400 167">
<title>filled geometry, layer 0, width 4</title>
<rect width="100%" height="100%" fill="#ffffff"/>
<g transform="translate(38.75 151) scale(2.5 -2.5)" stroke-linejoin="round" stroke-linecap="round" fill-rule="evenodd">
<g class="geometry" stroke="#1f5fa8"><title>filled geometry, layer 0, width 4</title>
<path d="M2 2L102 2A25 25 0 0 1 102 52L2 52L2 2ZM12 12L12 42L42 42L42 12L12 12Z" stroke-width="4" fill="#1f5fa8" fill-opacity="0.35"/>
</g>
</g>
</svg>
)svg");
}

TEST(Svg, ArcsAreSvgArcsCounterClockwise) {
  const struct {
    const char* name;
    qjt_test::Line line;
    // After the two radii and the rotation come the large-arc flag and the sweep flag. Sweep is 1
    // in all arcs here, which is counter-clockwise while y points up; the large-arc flag is 1 just
    // for the three quarters. There the circle reaches (-10, -10), so all coordinates grow by 10.
    // SVG drops an arc that ends where it starts, hence the two halves. An arc on the first vertex
    // has no point to start from and is ignored.
    const char* d;
  } rows[] = {
      {"quarter", {V(10, 0), V(0, 10, 0, 0, 10)}, "M10 0A10 10 0 0 1 0 10"},
      // From (0, 10) counter-clockwise to (10, 0) is three quarters.
      {"three quarters", {V(0, 10), V(10, 0, 0, 0, 10)}, "M10 20A10 10 0 1 1 20 10"},
      {"whole circle in two halves",
       {V(10, 0), V(10, 0, 0, 0, 10)},
       "M20 10A10 10 0 0 1 0 10A10 10 0 0 1 20 10"},
      {"radius 0 as a line", {V(0, 0), V(0, 0, 0, 0, 0), V(10, 0)}, "M0 0L0 0L10 0"},
      {"arc on the first vertex", {V(0, 0, 9, 9, 9), V(10, 0)}, "M0 0L10 0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The width is left at 0, so no half stroke shifts the expected coordinates.
    const std::string svg = QJT_GeometrySvg(*Shape(QJT_Geometry::geom_path, {row.line}));
    const std::string d = PathData(svg);
    EXPECT_EQ(d.substr(0, d.find('"')), row.d);
  }
}

// Every number in "svg" reads as a finite double.
void ExpectFiniteNumbers(const std::string& svg) {
  // Looks for the words first, because the number pattern below would pass over them in silence.
  EXPECT_FALSE(std::regex_search(svg, std::regex(R"(\b-?(nan|inf)\b)", std::regex::icase)));
  // Also picks up digits that are no coordinates, which does no harm: the colour #2e7d32 gives 2e7
  // and 32, both finite. A number too large for a double turns infinite in strtod and fails.
  const std::regex number(R"([-+]?[0-9]*\.?[0-9]+(e[-+]?[0-9]+)?)");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), number); it != std::sregex_iterator(); ++it) {
    EXPECT_TRUE(std::isfinite(std::strtod(it->str().c_str(), nullptr))) << it->str();
  }
}

TEST(Svg, DegenerateArcsAndTheFullRangeGiveFiniteNumbers) {
  // One geometry per entry: the corners of the whole range with a huge and a zero radius; arcs
  // whose circles do not pass through their vertices, up to a negative radius; and a single point,
  // where the outline has no extent to scale by.
  const std::vector<qjt_test::Line> lines[] = {
      {{V(kMin, kMin), V(kMax, kMax, 0, 0, kMax), V(kMax, kMin, kMin, kMax, 0), V(kMin, kMin)}},
      {{V(0, 0), V(10, 0, 5, kMax, 3), V(20, 0, 15, 0, 0), V(20, 0, 20, 0, kMin)}},
      {{V(5, 5), V(5, 5, 5, 5, 0)}},  // everything at one point
  };
  for (const auto& line : lines) {
    for (auto type : {QJT_Geometry::geom_path, QJT_Geometry::geom_filled}) {
      // The largest width widens the bounds beyond the 32-bit range once more.
      const std::string svg = QJT_GeometrySvg(*Shape(type, line, kMax));
      ExpectFiniteNumbers(svg);
      // Finite numbers alone would also be met by a drawing without content, so a path has to be
      // there.
      EXPECT_NE(svg.find("<path d=\"M"), std::string::npos) << svg;
    }
  }
}

// Random geometries of any kind, points and arcs anywhere in the 32-bit
// range: checked, drawn and written without a fault, every number finite.
TEST(Svg, AnyGeometryIsCheckedAndDrawnWithFiniteNumbers) {
  // The seed is fixed, so runs of the same build draw the same geometries and the traced trial
  // number is enough to find a failing one again.
  std::mt19937_64 random(3);
  auto coordinate = [&random] {
    // Half of the draws take the default case. Small values repeat often, which gives equal
    // points, touching edges and closed outlines that values from the full range would hardly ever
    // produce.
    switch (random() % 4) {
      case 0:
        return static_cast<std::int32_t>(random());  // anywhere
      case 1:
        return random() % 2 ? kMin : kMax;
      default:
        // The cast comes before the subtraction because the random number is unsigned: 0..20
        // becomes -10..10 instead of wrapping round.
        return static_cast<std::int32_t>(random() % 21) - 10;  // small, often repeated
    }
  };
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<qjt_test::Line> lines(1 + random() % 3);
    for (qjt_test::Line& line : lines) {
      // 0 to 6 vertices, so empty polylines and single points occur as well.
      const int n = static_cast<int>(random() % 7);
      for (int i = 0; i < n; ++i) {
        if (random() % 3 == 0) {
          // The radius comes from the same source as the coordinates and can be zero or negative.
          line.push_back(V(coordinate(), coordinate(), coordinate(), coordinate(), coordinate()));
        } else {
          line.push_back(V(coordinate(), coordinate()));
        }
      }
    }
    const auto type = static_cast<QJT_Geometry::geom_type>(random() % 3);
    // The width is drawn like a coordinate, so negative widths are tried too.
    auto g = Shape(type, lines, coordinate());
    std::vector<QJT_GeometryProblem> problems;
    // The problems found are not compared with anything: the check just has to get through any
    // input.
    QJT_CheckGeometry(*g, problems);
    ExpectFiniteNumbers(QJT_GeometrySvg(*g));
    ExpectFiniteNumbers(QJT_GeometryWkt(*g));
    ExpectFiniteNumbers(QJT_GeometryGeoJson(*g, 1e6));
  }
}

TEST(Svg, AnInvalidGeometryIsDrawnWithItsProblemsDescribed) {
  // A bow tie left open: the first edge and the last one cross at (5, 5), and the outline stops at
  // (0, 10) instead of (0, 0). That makes two problems, of which the missing end is reported at
  // vertex 3.
  auto g = Shape(QJT_Geometry::geom_filled, {{V(0, 0), V(10, 10), V(10, 0), V(0, 10)}});
  const std::string svg = QJT_GeometrySvg(*g);
  EXPECT_NE(svg.find("<desc>polyline 0 vertex 3: not-closed: the polyline ends away from its start\n"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("self-crossing"), std::string::npos);
  // The path of a filled shape is closed all the same, although its last vertex is away from the
  // start.
  EXPECT_EQ(PathData(svg).back(), 'Z');
}

// A small dictionary: domain 1 with object types 1000 "Cable" and 1001 "Duct".
const char* const kNames[] = {"Cable", "Duct"};
// The position in this array gives the type number, counted from the domain's first, 1000;
// changing the order would swap the names.
const QJT_DTDObject kObjects[] = {{kNames[0], nullptr, 0, nullptr, 0}, {kNames[1], nullptr, 0, nullptr, 0}};
// Domains are found by index, so an empty entry fills place 0 and "Net" becomes domain 1. The
// count of 2 in kDtd includes the empty one.
const QJT_DTDDomain kDomains[] = {{nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0},
                                  {"Net", "Net", 1000, kObjects, 2, nullptr, 0, nullptr, 0}};
const QJT_DTD kDtd{kDomains, 2};

// Drives "out" through a message of several objects.
void Message(QJT_OutputInterface& out) {
  out.StartTransaction();
  out.StartCommand(1, 1);
  out.AddObject(QJT_UID(1000, 1));
  // The temporary frees the geometry at the end of this statement, so the pointer is good for the
  // duration of the call and no longer.
  out.AddGeometry(Shape(QJT_Geometry::geom_filled, {{V(0, 0), V(100, 0, 50, 0, 50), V(0, 0)}}, 2).get());
  out.EndObjectUpdate();
  out.ModifyObject(QJT_UID(1001, 2));
  out.AddGeometry(Shape(QJT_Geometry::geom_path, {{V(0, 10), V(100, 10)}}, 3).get());
  out.AddGeometry(Shape(QJT_Geometry::geom_closed, {{V(0, 0), V(5, 0), V(5, 5), V(0, 5), V(0, 0)}}).get());
  out.EndObjectUpdate();
  // A deletion stands alone: unlike the added and modified objects it is not closed by
  // EndObjectUpdate.
  out.DeleteObject(QJT_UID(1000, 3));
  out.ModifyObject(QJT_UID(7, 4));  // no type name
  out.DeleteGeometry();
  out.EndObjectUpdate();
  out.EndCommand();
  out.EndTransaction();
}

TEST(SvgCollector, DrawsOneTitledGroupPerObjectInTheStyleOfItsChange) {
  QJT_SvgCollector collector(&kDtd);
  qjt_test::Feed feed(&collector, 7);
  Message(feed);
  // One geometry from the cable and two from the duct. The other two objects of the message bring
  // none.
  EXPECT_EQ(collector.GeometryCount(), 3);
  const std::string svg = collector.Svg();
  ExpectFiniteNumbers(svg);
  EXPECT_NE(svg.find("<title>qjt drawing: 4 objects, 3 geometries</title>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<g class=\"added\" stroke=\"#2e7d32\"><title>(1000, 1) Cable: added</title>\n<path "),
            std::string::npos)
      << svg;
  // Also the starting point of the next search, which looks from this title on for two paths in a
  // row and so skips the cable's path.
  const std::size_t modified = svg.find("<title>(1001, 2) Duct: modified</title>");
  ASSERT_NE(modified, std::string::npos) << svg;
  EXPECT_EQ(svg.find("fill=\"none\"/>\n<path", modified) != std::string::npos, true) << svg;  // two paths
  // Objects without geometry are counted in the legend, not drawn.
  EXPECT_EQ(svg.find("(1000, 3)"), std::string::npos);
  EXPECT_NE(svg.find(">added (1)</text>"), std::string::npos);
  // The duct and object (7, 4), which has no type name and only loses its geometry.
  EXPECT_NE(svg.find(">modified (2)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">deleted (1)</text>"), std::string::npos);
  // Descriptions are written for geometries with problems, and the three in the message have none.
  EXPECT_EQ(svg.find("<desc>"), std::string::npos) << svg;
  EXPECT_TRUE(collector.Problems().empty());
}

TEST(SvgCollector, SelectsObjectsAndSaysWhenThereIsNothingToDraw) {
  QJT_SvgCollector only(&kDtd);
  // Selected before the first call arrives, so the whole message passes through the selection. Of
  // its three geometries the duct's two remain.
  only.Select(QJT_UID(1001, 2));
  qjt_test::Feed feed(&only, 7);
  Message(feed);
  EXPECT_EQ(only.GeometryCount(), 2);
  EXPECT_EQ(only.Svg().find("Cable"), std::string::npos);

  // Works without a dictionary. An empty transaction still gives a document, with a line of text
  // in place of paths.
  QJT_SvgCollector none(nullptr);
  qjt_test::Feed empty(&none, 7);
  empty.StartTransaction();
  empty.EndTransaction();
  const std::string svg = none.Svg();
  EXPECT_NE(svg.find(">no geometry to draw</text>"), std::string::npos) << svg;
  EXPECT_EQ(svg.find("<path"), std::string::npos);
}

TEST(SvgCollector, ListsEachGeometrysProblemsWithItsObject) {
  QJT_SvgCollector collector(&kDtd);
  qjt_test::Feed feed(&collector, 7);
  feed.StartTransaction();
  feed.AddObject(QJT_UID(1000, 5));
  // Ends at (10, 10), vertex 2, without returning to (0, 0).
  feed.AddGeometry(Shape(QJT_Geometry::geom_filled, {{V(0, 0), V(10, 0), V(10, 10)}}).get());
  feed.EndObjectUpdate();
  feed.EndTransaction();
  // Stops the test here if the list is empty, since the next lines read its first entry.
  ASSERT_EQ(collector.Problems().size(), 1u);
  EXPECT_EQ(collector.Problems()[0],
            "object (1000, 5) Cable geometry 0: polyline 0 vertex 2: not-closed: the polyline ends away "
            "from its start");
  // The drawing repeats the listed problem word for word, with the object's id and type name, so
  // the two outputs can be matched.
  EXPECT_NE(collector.Svg().find("<desc>" + collector.Problems()[0] + "\n</desc>"), std::string::npos);
}

}  // namespace
