// qjt render, qjt check-geometry and qjt decode --geometry, run as programs on
// the example's messages and on a stream with a broken geometry.
#include <gtest/gtest.h>

#include <string>

#include "scratch.h"
#include "tool_run.h"

namespace {

using qjt_test::kDictionary;
using qjt_test::kStream;
using qjt_test::Qjt;
using qjt_test::Result;
using qjt_test::Write;

// A failed run is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value, so the caller goes on with the path. The name picks the scratch file, and the callers
// here each pass a different one.
std::string Encode(const std::string& name, const std::string& stream) {
  const std::string message = qjt_test::ScratchPath(name + ".msg");
  const Result encode = Qjt("encode " + stream + " -o " + message);
  EXPECT_EQ(encode.status, 0) << encode.err;
  return message;
}

// An object whose filled outline does not come back to its start.
const char kBroken[] =
    "{\"call\":\"StartTransaction\"}\n{\"call\":\"AddObject\",\"uid\":[1001,4]}\n"
    "{\"call\":\"AddGeometry\",\"geometry\":{\"type\":\"filled\",\"outline\":[[0,0],[10,0],[10,10]]}}\n"
    "{\"call\":\"EndObjectUpdate\"}\n{\"call\":\"EndTransaction\"}\n";

TEST(ToolGeometry, RenderDrawsEachObjectTitledByTheDictionary) {
  const std::string message = Encode("render", kStream);
  const std::string svg = qjt_test::ScratchPath("render.svg");
  const Result render = Qjt("render " + message + " --dictionary " + kDictionary + " -o " + svg);
  ASSERT_EQ(render.status, 0) << render.err;
  EXPECT_EQ(render.err, "");
  const std::string drawing = qjt_test::ReadFile(svg);
  EXPECT_NE(drawing.find("<title>(1000, 1) Cable: added</title>"), std::string::npos) << drawing;
  EXPECT_NE(drawing.find("<title>(1001, 9) Pole: modified</title>"), std::string::npos) << drawing;
  EXPECT_NE(drawing.find(">deleted (1)</text>"), std::string::npos) << drawing;

  // Without -o the drawing comes on standard output. Choosing 1001,9 leaves out object 1000,1, so
  // no text of the Cable may remain.
  const Result one = Qjt("render " + message + " --dictionary " + kDictionary + " --object 1001,9");
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out.find("Cable"), std::string::npos);
  EXPECT_NE(one.out.find("Pole: modified"), std::string::npos);
  // The example's filter allows Cable and Pole; one allowing neither draws nothing.
  const std::string none = Write("no_objects.json", "{\"objects\": []}");
  const Result filtered = Qjt("render " + message + " --dictionary " + kDictionary + " --filter " + none);
  ASSERT_EQ(filtered.status, 0) << filtered.err;
  EXPECT_NE(filtered.out.find(">no geometry to draw<"), std::string::npos) << filtered.out;

  // A TYPE without its ID is a command-line mistake with status 2, distinct from the 1 that a bad
  // geometry gives.
  const Result bad = Qjt("render " + message + " --dictionary " + kDictionary + " --object 1001");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--object: \"1001\" is not TYPE,ID"), std::string::npos) << bad.err;
}

TEST(ToolGeometry, ABrokenGeometryIsDrawnReportedAndFailsOnlyWhenStrict) {
  const std::string message = Encode("broken", Write("broken.jsonl", kBroken));
  // The outline's last vertex, index 2, is (10,10) while its start is (0,0). The newline is part
  // of the expected text, because the string is compared with whole outputs as well as searched
  // for inside the desc element.
  const std::string problem =
      "object (1001, 4) Pole geometry 0: polyline 0 vertex 2: not-closed: the polyline ends away from its "
      "start\n";
  const Result render = Qjt("render " + message + " --dictionary " + kDictionary);
  EXPECT_EQ(render.status, 0);
  EXPECT_EQ(render.err, problem);
  EXPECT_NE(render.out.find("<desc>" + problem + "</desc>"), std::string::npos) << render.out;
  EXPECT_NE(render.out.find("<path d=\"M"), std::string::npos);
  EXPECT_EQ(Qjt("render --strict " + message + " --dictionary " + kDictionary).status, 1);

  // The problem goes to standard output here and the tally to standard error, while render keeps
  // standard output for the drawing. Status 1 comes without --strict.
  const Result check = Qjt("check-geometry " + message + " --dictionary " + kDictionary);
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, problem);
  EXPECT_EQ(check.err, "1 geometries checked, 1 problems\n");
  // The same check on the example finds nothing, so the status 1 above is down to the broken
  // outline.
  const Result example = Qjt("check-geometry " + Encode("checked", kStream) + " --dictionary " + kDictionary);
  EXPECT_EQ(example.status, 0) << example.out;
  EXPECT_EQ(example.out, "");
}

TEST(ToolGeometry, DecodeWritesEachGeometryAsWktOrGeoJson) {
  const std::string message = Encode("geometry", kStream);
  const Result wkt = Qjt("decode " + message + " --dictionary " + kDictionary + " --geometry wkt");
  ASSERT_EQ(wkt.status, 0) << wkt.err;
  // The whole output is compared, so one line too many would fail. WKT keeps an arc as start,
  // middle and end: (200,340), (300,240), (400,340) is the half circle of radius 100 about
  // (300,340). The filled outline ends with a straight piece back to (0,0), which closes it.
  EXPECT_EQ(wkt.out,
            "{\"uid\":[1000,1],\"change\":\"added\",\"kind\":\"filled\",\"layer\":3,\"width\":10,\"wkt\":"
            "\"CURVEPOLYGON (COMPOUNDCURVE (CIRCULARSTRING (0 0, 500 -500, 1000 0), (1000 0, 0 0)))\"}\n"
            "{\"uid\":[1001,9],\"change\":\"modified\",\"kind\":\"path\",\"layer\":1,\"width\":20,\"wkt\":"
            "\"COMPOUNDCURVE ((-120 340, 200 340), CIRCULARSTRING (200 340, 300 240, 400 340))\"}\n");
  // Tolerance 50 on the path's half circle of radius 100: two chords.
  const Result geojson =
      Qjt("decode " + message + " --dictionary " + kDictionary + " --geometry geojson --tolerance 50");
  ASSERT_EQ(geojson.status, 0) << geojson.err;
  // One chord from (200,340) to (400,340) would lie 100 from the arc's middle, over the tolerance.
  // Two chords of 90 degrees each stay within 100 * (1 - cos 45°), about 29, so just (300,240)
  // comes between the ends.
  EXPECT_NE(
      geojson.out.find("{\"type\":\"Feature\",\"properties\":{\"uid\":[1001,9],\"change\":\"modified\","
                       "\"kind\":\"path\",\"layer\":1,\"width\":20},\"geometry\":{\"type\":\"LineString\","
                       "\"coordinates\":[[-120,340],[200,340],[300,240],[400,340]]}}\n"),
      std::string::npos)
      << geojson.out;
  // A tolerance of 0 is a command-line mistake even with wkt, whose output above keeps its arcs.
  EXPECT_EQ(
      Qjt("decode " + message + " --dictionary " + kDictionary + " --geometry wkt --tolerance 0").status, 2);
}

}  // namespace
