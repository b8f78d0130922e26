/*
 * Tables of inputs and expected answers go through three small helpers of the format: the range
 * test for record keys, the framing test for a whole message and the mapping between geometry
 * types and wire numbers. The rows share no state, and a trace names the row that fails. Only the
 * geometry test needs real objects, as the wire number depends on the outline too.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "format/format.h"
#include "qjt/geometry.h"

namespace {

// The bounds 991 and 999 stand beside their neighbours 990 and 1000, so a limit off by one fails;
// -999 shows that the sign counts.
TEST(Format, RecordKeysAreExactlyTheFormatsOwnRange) {
  const struct {
    std::int32_t key;
    bool own;
  } rows[] = {{990, false}, {991, true}, {995, true}, {999, true}, {1000, false}, {-999, false}, {1, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(qjt::IsRecordKey(row.key), row.own);
  }
}

TEST(Format, MessageFramingIsTheWritersFirstAndLastBytes) {
  const struct {
    const char* text;
    bool framed;
  } rows[] = {{"C{e+{}}", true}, {"C{}", true},      {"C}", false},
              {"C{e+{", false},  {"D{e+{}}", false}, {"", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(qjt::HasMessageFraming(row.text, std::strlen(row.text)), row.framed);
  }
}

// A kind read back makes a geometry that is written with the same number.
TEST(Format, GeometryKindsMapBothWays) {
  const struct {
    QJT_Geometry::geom_type type;
    bool closedOutline;
    std::int32_t wire;
  } rows[] = {
      {QJT_Geometry::geom_path, false, qjt::kWireOpenPath},
      {QJT_Geometry::geom_path, true, qjt::kWireClosedPath},
      {QJT_Geometry::geom_filled, true, qjt::kWireFilled},
      {QJT_Geometry::geom_closed, true, qjt::kWireNeither},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.wire);
    const auto outline = [&row](QJT_Geometry& g) {
      QJT_Polyline* line = g.CreateOutline();
      line->AddVertex(0, 0);
      line->AddVertex(10, 0);
      // Going back to the first vertex closes the outline, which alone tells the two path rows
      // apart.
      if (row.closedOutline) line->AddVertex(0, 0);
    };
    QJT_Geometry written(row.type);
    outline(written);
    ASSERT_EQ(qjt::WireGeometryKind(written), row.wire);

    // The number gives back only a type, so the same outline is drawn again before asking for the
    // kind.
    QJT_Geometry read(qjt::GeometryTypeOf(row.wire));
    outline(read);
    EXPECT_EQ(qjt::WireGeometryKind(read), row.wire);
  }
  // Numbers no writer uses read as a path.
  EXPECT_EQ(qjt::GeometryTypeOf(4), QJT_Geometry::geom_path);
  EXPECT_EQ(qjt::GeometryTypeOf(-1), QJT_Geometry::geom_path);
}

}  // namespace
