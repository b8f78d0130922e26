// Vertices and polylines: construction, queries and transforms. Polylines
// are written and compared as text: "x,y" is a plain vertex, "x,y@cx,cy,r"
// an arc vertex with its arc.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/arc_vertex.h"
#include "qjt/geometry.h"

namespace {

// Exercises vertex chains by building them from short strings, running an operation and comparing
// the chain printed back as text. An arc stored on a vertex shapes the edge that arrives from its
// predecessor, which explains the expected results for circles, reversal and mirroring. Fixture
// tests work on one outline, while the table tests create a new geometry for every row so that
// rows cannot affect one another. Many expected values pin down 32-bit edge behaviour: moving and
// mirroring wrap around, scaling saturates, and rotation does both at different steps.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Walks the chain through NextVertex and adds the arc suffix only where GetArcData succeeds. An
// empty polyline gives an empty string. The output uses the format Append reads, so one literal
// can serve as both input and expected result.
std::string Describe(const QJT_Polyline& p) {
  std::string s;
  for (const QJT_Vertex* v = p.FirstVertex(); v != nullptr; v = v->NextVertex()) {
    if (!s.empty()) s += ' ';
    s += std::to_string(v->x) + "," + std::to_string(v->y);
    QJT_Arc arc;
    if (v->GetArcData(arc)) {
      s += "@" + std::to_string(arc.center.x) + "," + std::to_string(arc.center.y) + "," +
           std::to_string(arc.radius);
    }
  }
  return s;
}

// Adds to whatever the polyline already holds; nothing is cleared first. Tokens are split at
// whitespace, so a vertex must not contain spaces.
void Append(QJT_Polyline& p, const std::string& text) {
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    int x, y, cx, cy, r;
    // The five-number form has to be tried first: the two-number pattern also matches the start of
    // an arc token and would silently lose the arc. For "3,4" this call converts only two values,
    // so the next branch takes it.
    if (std::sscanf(token.c_str(), "%d,%d@%d,%d,%d", &x, &y, &cx, &cy, &r) == 5) {
      p.AddArcVertex(QJT_Point(x, y), QJT_Arc{QJT_Point(cx, cy), r});
    } else if (std::sscanf(token.c_str(), "%d,%d", &x, &y) == 2) {
      p.AddVertex(x, y);
    } else {
      // Records a non-fatal failure, so the remaining tokens are still added.
      ADD_FAILURE() << "bad vertex " << token;
    }
  }
}

// Polylines exist only inside a geometry, so each test borrows an outline.
class PolylineTest : public ::testing::Test {
 protected:
  // Fills the fixture's single outline and returns that same object, so a second call in one test
  // would extend the chain.
  QJT_Polyline& Line(const std::string& text) {
    Append(*line_, text);
    return *line_;
  }

  // Must be declared before line_, whose initializer calls CreateOutline on it; members are
  // initialized in declaration order.
  QJT_Geometry geometry_;
  QJT_Polyline* line_ = geometry_.CreateOutline();
};

TEST_F(PolylineTest, EmptyPolylineQueriesAndTransforms) {
  QJT_Polyline& p = *line_;
  EXPECT_EQ(p.FirstVertex(), nullptr);
  EXPECT_TRUE(p.IsClosed());
  EXPECT_FALSE(p.HasArcs());
  EXPECT_FALSE(p.IsBox());
  EXPECT_FALSE(p.IsCircle());
  // With no vertices, the transforms must neither fail nor create one.
  p.Move(QJT_Point(1, 2));
  p.Rotate(QJT_Point(1, 2), QJT_Angle(900000));
  p.Scale(QJT_Point(1, 2), 2.0f);
  p.Invert();
  p.MirrorX(QJT_Point(1, 2));
  EXPECT_EQ(p.FirstVertex(), nullptr);
}

TEST_F(PolylineTest, SingleVertexIsClosedButNoCircle) {
  QJT_Polyline& p = Line("4,5");
  EXPECT_TRUE(p.IsClosed());
  EXPECT_FALSE(p.IsCircle());
}

// The box becomes five vertices, with the first corner repeated at the end; that repeat is what
// makes the outline closed.
TEST_F(PolylineTest, AddBoxKeepsCornerOrder) {
  line_->AddBox(QJT_Box{QJT_Point(0, 0), QJT_Point(10, 5)});
  EXPECT_EQ(Describe(*line_), "0,0 10,0 10,5 0,5 0,0");
  EXPECT_TRUE(line_->IsClosed());
  EXPECT_FALSE(line_->HasArcs());
  EXPECT_FALSE(line_->IsBox());
}

// A circle is a plain start at centre x + radius, an arc to the opposite point and an arc back.
// For centre (100,50) and radius 20 that is x = 120, 80, 120. Radius 0 still yields three vertices
// and counts as a circle.
TEST_F(PolylineTest, AddCircleTable) {
  struct Case {
    QJT_Circle circle;
    const char* vertices;
  };
  const Case cases[] = {
      {{QJT_Point(100, 50), 20}, "120,50 80,50@100,50,20 120,50@100,50,20"},
      {{QJT_Point(7, 8), 0}, "7,8 7,8@7,8,0 7,8@7,8,0"},
      // The end points wrap around instead of overflowing.
      {{QJT_Point(kMax, 0), 1}, "-2147483648,0 2147483646,0@2147483647,0,1 -2147483648,0@2147483647,0,1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vertices);
    QJT_Geometry g;
    QJT_Polyline* p = g.CreateOutline();
    p->AddCircle(c.circle);
    EXPECT_EQ(Describe(*p), c.vertices);
    EXPECT_TRUE(p->IsClosed());
    EXPECT_TRUE(p->HasArcs());
    EXPECT_TRUE(p->IsCircle());
  }
}

// A circle needs a closed chain in which every vertex after the first carries an arc, all with the
// same centre and radius. The failing rows alter one property at a time: radius, centre x or y, a
// missing arc, or an end point that misses the start.
TEST(PolylineQueries, IsCircleTable) {
  struct Case {
    const char* vertices;
    bool closed;
    bool circle;
  };
  const Case cases[] = {
      {"120,50 80,50@100,50,20 120,50@100,50,20", true, true},
      {"0,0 0,0@5,0,5", true, true},                                  // two vertices
      {"120,50@1,1,1 80,50@100,50,20 120,50@100,50,20", true, true},  // first arc is ignored
      {"120,50 80,50@100,50,21 120,50@100,50,20", true, false},
      {"120,50 80,50@100,50,20 120,50@100,50,21", true, false},
      {"120,50 80,50@100,51,20 120,50@100,50,20", true, false},
      {"120,50 80,50@101,50,20 120,50@100,50,20", true, false},
      {"120,50 80,50 120,50@100,50,20", true, false},
      {"120,50 80,50@100,50,20 120,50", true, false},
      {"120,50 80,50@100,50,20 120,51@100,50,20", false, false},
      {"120,50 80,50@100,50,20 121,50@100,50,20", false, false},
      {"0,0", true, false},
      {"0,0 10,0 10,10", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vertices);
    QJT_Geometry g;
    QJT_Polyline* p = g.CreateOutline();
    Append(*p, c.vertices);
    EXPECT_EQ(p->IsClosed(), c.closed);
    EXPECT_EQ(p->IsCircle(), c.circle);
  }
}

TEST_F(PolylineTest, GetArcData) {
  QJT_Polyline& p = Line("1,2 3,4@5,6,7");
  // Filled with recognisable values to show that a failed GetArcData leaves its output untouched.
  QJT_Arc arc{QJT_Point(-1, -2), -3};
  EXPECT_FALSE(p.FirstVertex()->IsArc());
  EXPECT_FALSE(p.FirstVertex()->GetArcData(arc));
  EXPECT_EQ(arc.center, QJT_Point(-1, -2));
  EXPECT_EQ(arc.radius, -3);

  const QJT_Vertex* second = p.FirstVertex()->NextVertex();
  EXPECT_TRUE(second->IsArc());
  EXPECT_TRUE(second->GetArcData(arc));
  EXPECT_EQ(arc.center, QJT_Point(5, 6));
  EXPECT_EQ(arc.radius, 7);
  EXPECT_TRUE(p.HasArcs());
}

// The destructor of a vertex is private, so the copies live in local storage
// and are never destroyed; they own nothing.
TEST_F(PolylineTest, VertexCopyKeepsSuccessorAndLosesArc) {
  QJT_Polyline& p = Line("1,1 2,2@9,9,9 3,3 4,4");
  const QJT_Vertex* arcVertex = p.FirstVertex()->NextVertex();
  const QJT_Vertex* plain = arcVertex->NextVertex();

  // The alignment is required because a plain byte array may be placed at an address unsuitable
  // for a QJT_Vertex.
  alignas(QJT_Vertex) unsigned char storage[sizeof(QJT_Vertex)];
  // Copying an arc vertex into the base type keeps the position and the successor link but not the
  // arc. The copy points into the original chain without being part of it.
  QJT_Vertex* copy = new (storage) QJT_Vertex(*arcVertex);
  EXPECT_EQ(*copy, QJT_Point(2, 2));
  EXPECT_EQ(copy->NextVertex(), plain);
  EXPECT_FALSE(copy->IsArc());
  QJT_Arc arc;
  EXPECT_FALSE(copy->GetArcData(arc));

  *copy = *plain;
  EXPECT_EQ(*copy, QJT_Point(3, 3));
  EXPECT_EQ(copy->NextVertex(), plain->NextVertex());
  EXPECT_EQ(Describe(p), "1,1 2,2@9,9,9 3,3 4,4");
}

TEST(VertexOperations, ArcVertexCarriesItsCentre) {
  QJT_ArcVertex arcVertex(QJT_Point(10, 0), QJT_Arc{QJT_Point(5, 0), 5});
  // Access through the base type shows that Move, Rotate and GetArcData reach the arc vertex's own
  // versions.
  QJT_Vertex& v = arcVertex;
  QJT_Arc arc;

  v.Move(QJT_Point(5, -5));
  ASSERT_TRUE(v.GetArcData(arc));
  EXPECT_EQ(v, QJT_Point(15, -5));
  EXPECT_EQ(arc.center, QJT_Point(10, -5));
  EXPECT_EQ(arc.radius, 5);

  // The angle form reaches the arc vertex's own rotation.
  v.Rotate(QJT_Point(5, -5), QJT_Angle(900000));
  ASSERT_TRUE(v.GetArcData(arc));
  EXPECT_EQ(v, QJT_Point(5, 5));
  EXPECT_EQ(arc.center, QJT_Point(5, 0));
  EXPECT_EQ(arc.radius, 5);

  // Turning about its own point: the centre still turns about the old point.
  v.Rotate(v, 0.0, 1.0);
  ASSERT_TRUE(v.GetArcData(arc));
  EXPECT_EQ(v, QJT_Point(5, 5));
  EXPECT_EQ(arc.center, QJT_Point(10, 5));
}

// The steps are: subtract the centre with wrap-around, turn, round and saturate, then add the
// centre back with wrap-around. In the last row kMax - (-1) wraps to kMin, times -1 saturates to
// kMax, and adding -1 gives kMax - 1.
TEST(VertexOperations, RotationRoundsHalfAwayAndSaturates) {
  struct Case {
    QJT_Point point, center;
    double cosine, sine;
    QJT_Point expected;
  };
  const Case cases[] = {
      {{110, 10}, {10, 10}, 0.7071067811865476, 0.7071067811865476, {81, 81}},
      {{5, -5}, {0, 0}, 0.5, 0.0, {3, -3}},  // 2.5 -> 3, -2.5 -> -3
      {{2000000000, -2000000000}, {0, 0}, 2.0, 0.0, {kMax, kMin}},
      // Saturated, then the centre is added back with wrap-around.
      {{2000000010, 0}, {10, 0}, 2.0, 0.0, {kMin + 9, 0}},
      // The difference from the centre wraps too.
      {{kMax, 0}, {-1, 0}, -1.0, 0.0, {kMax - 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
    // The arc centre starts on the vertex itself, so one expected point checks both.
    QJT_ArcVertex v(c.point, QJT_Arc{c.point, 1});
    v.Rotate(c.center, c.cosine, c.sine);
    QJT_Arc arc;
    ASSERT_TRUE(v.GetArcData(arc));
    EXPECT_EQ(v, c.expected);
    EXPECT_EQ(arc.center, c.expected);
  }
}

TEST_F(PolylineTest, MoveWrapsAndUsesTheOffsetAsGiven) {
  QJT_Polyline& p = Line("1,2 2147483647,-2147483648@2147483647,-2147483648,3");
  p.Move(QJT_Point(1, -1));
  EXPECT_EQ(Describe(p), "2,1 -2147483648,2147483647@-2147483648,2147483647,3");
  // The offset is the polyline's own first vertex: every vertex moves by (2, 1).
  p.Move(*p.FirstVertex());
  EXPECT_EQ(Describe(p), "4,2 -2147483646,-2147483648@-2147483646,-2147483648,3");
}

TEST_F(PolylineTest, RotateTurnsPointsAndCentres) {
  QJT_Polyline& p = Line("10,0@5,0,5 20,20");
  p.Rotate(QJT_Point(0, 0), QJT_Angle(900000));
  EXPECT_EQ(Describe(p), "0,10@0,5,5 -20,20");
  p.Rotate(QJT_Point(0, 0), QJT_Angle(-900000));
  EXPECT_EQ(Describe(p), "10,0@5,0,5 20,20");
  p.Rotate(QJT_Point(3, 4), QJT_Angle(3600000));
  EXPECT_EQ(Describe(p), "10,0@5,0,5 20,20");
}

TEST(PolylineTransforms, RotationByAngleEqualsRotationByCosineAndSine) {
  const char* vertices = "123457,-98765 -5555,7777@31,-17,99 2000000,1999999@-3,-3,5";
  for (std::int32_t angle : {1, 450000, 1234567, -900000, 2700001, 3599999}) {
    SCOPED_TRACE(angle);
    QJT_Geometry byAngle, byPair;
    QJT_Polyline* a = byAngle.CreateOutline();
    QJT_Polyline* b = byPair.CreateOutline();
    Append(*a, vertices);
    Append(*b, vertices);
    // Converts ten-thousandths of a degree to radians; the long literal is pi / 180.
    const double radians = (angle / 10000.0) * 0.017453292519943295;
    a->Rotate(QJT_Point(17, -4), QJT_Angle(angle));
    b->Rotate(QJT_Point(17, -4), std::cos(radians), std::sin(radians));
    EXPECT_EQ(Describe(*a), Describe(*b));
    // Guards against both overloads agreeing because neither did anything. Even angle 1 shifts the
    // vertex near 2000000 by a few units.
    EXPECT_NE(Describe(*a), vertices);
  }
}

// Reversal must hand each arc to the other end of its edge. In "0,0 10,0@5,0,5 10,10" the arc
// joins (0,0) and (10,0), so afterwards it sits on (0,0), which is now the vertex where that edge
// arrives.
TEST(PolylineTransforms, InvertTable) {
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"120,50 80,50@100,50,20 120,50@100,50,20", "120,50 80,50@100,50,20 120,50@100,50,20"},
      {"0,0 10,0 10,5 0,5 0,0", "0,0 0,5 10,5 10,0 0,0"},
      {"0,0 10,0@5,0,5 10,10", "10,10 10,0 0,0@5,0,5"},
      {"0,0 1,1@2,2,2 3,3@4,4,4 5,5", "5,5 3,3 1,1@4,4,4 0,0@2,2,2"},
      {"7,7", "7,7"},
      // A first arc has no start point: it is dropped, the first point ends the chain.
      {"0,0@1,1,1", "0,0"},
      {"0,0@1,1,1 10,0", "10,0 0,0"},
      {"0,0@1,1,1 10,0@5,0,5", "10,0 0,0@5,0,5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    QJT_Geometry g;
    QJT_Polyline* p = g.CreateOutline();
    Append(*p, c.before);
    p->Invert();
    EXPECT_EQ(Describe(*p), c.after);
  }
}

// The plain start matters: an arc on the first vertex is lost in the first reversal and could not
// come back.
TEST(PolylineTransforms, InvertTwiceRestoresAChainWithPlainStart) {
  for (const char* vertices : {"0,0 10,0@5,0,5 10,10", "1,1 2,2@3,3,3 4,4@5,5,5", "0,0 1,0 1,1"}) {
    SCOPED_TRACE(vertices);
    QJT_Geometry g;
    QJT_Polyline* p = g.CreateOutline();
    Append(*p, vertices);
    p->Invert();
    p->Invert();
    EXPECT_EQ(Describe(*p), vertices);
  }
}

// MirrorX keeps x and maps y to 2 * c - y; MirrorY does the same for x. Both also reverse the
// chain, moving arcs as Invert does. About (2,3), MirrorX takes (10,1) to (10,5) and the arc
// centre (5,4) to (5,2), with the radius unchanged.
TEST(PolylineTransforms, MirrorTable) {
  struct Case {
    bool mirrorX;
    QJT_Point center;
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {true, {0, 0}, "0,0 10,0 10,5", "10,-5 10,0 0,0"},
      {false, {0, 0}, "0,0 10,0@5,3,6", "-10,0 0,0@-5,3,6"},
      {true, {2, 3}, "0,0 10,1@5,4,6", "10,5 0,6@5,2,6"},
      {false, {2, 3}, "0,0 10,1@5,4,6", "-6,1 4,0@-1,4,6"},
      // 2 * c - v in 32-bit wrap-around arithmetic.
      {false, {1073741824, 0}, "-1073741824,0", "-1073741824,0"},
      {true, {0, kMax}, "0,-1", "0,-1"},
      // The first vertex's arc goes with the reversal.
      {true, {0, 0}, "0,1@0,0,1 2,3", "2,-3 0,-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mirrorX ? "MirrorX " : "MirrorY ") + c.before);
    QJT_Geometry g;
    QJT_Polyline* p = g.CreateOutline();
    Append(*p, c.before);
    if (c.mirrorX) {
      p->MirrorX(c.center);
    } else {
      p->MirrorY(c.center);
    }
    EXPECT_EQ(Describe(*p), c.after);
  }
}

// Results are cut toward zero, not rounded as in rotation, and only after the centre is added
// back: 5 about 10 at factor 0.5 gives 7.5 and then 7, whereas cutting the offset first would give
// 8. Coordinates pass through float precision, so 16777217 becomes 16777216 even at factor 1. The
// radius is multiplied as well, turning negative with a negative factor, and out-of-range values
// saturate.
TEST(PolylineTransforms, ScaleTable) {
  struct Case {
    QJT_Point center;
    float factor;
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {{0, 0},
       2.0f,
       "120,50 80,50@100,50,20 120,50@100,50,20",
       "240,100 160,100@200,100,40 240,100@200,100,40"},
      {{0, 0}, 0.5f, "3,-3", "1,-1"},
      {{10, 10}, 0.5f, "15,5", "12,7"},
      {{0, 0}, 1.0f, "16777217,-16777217", "16777216,-16777216"},
      // Any factor: zero collapses onto the centre, a negative one reflects.
      {{4, 5}, 0.0f, "9,9 1,2@3,3,3", "4,5 4,5@4,5,0"},
      {{0, 0}, -1.0f, "9,8 1,2@3,4,5", "-9,-8 -1,-2@-3,-4,-5"},
      {{0, 0},
       2.0f,
       "2000000000,-2000000000@2000000000,-2000000000,2000000000",
       "2147483647,-2147483648@2147483647,-2147483648,2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    QJT_Geometry g;
    QJT_Polyline* p = g.CreateOutline();
    Append(*p, c.before);
    // A non-default-looking width shows that scaling changes the geometry but leaves the line
    // width alone.
    p->SetWidth(7);
    p->Scale(c.center, c.factor);
    EXPECT_EQ(Describe(*p), c.after);
    EXPECT_EQ(p->GetWidth(), 7);
  }
}

}  // namespace
