// The geometry: kind, outline and holes, queries, whole-geometry transforms,
// and what an exhausted heap leaves behind. This program replaces the global
// allocation functions so a test can count live blocks and make the n-th
// allocation fail.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sstream>
#include <string>

#include "geometry/node_pool.h"
#include "qjt/geometry.h"
#include "recorder.h"

namespace {

// Shared by operator new, which counts it down, and FailingHeap, which sets and resets it. At 0
// every allocation throws until the limit is lifted.
long allocationsLeft = -1;  // -1: no limit
// Blocks handed out by operator new and not yet deleted. Tests compare differences, since the test
// framework holds blocks of its own.
long liveBlocks = 0;

}  // namespace

// The standard array and nothrow forms call this one by default, so they are counted and limited
// too.
void* operator new(std::size_t size) {
  // Tested before the countdown, so a limit of 2 lets two calls through (2, 1, 0) and the third
  // one throws.
  if (allocationsLeft == 0) throw std::bad_alloc();
  if (allocationsLeft > 0) --allocationsLeft;
  // malloc may return null for a size of 0, which would look like an exhausted heap, so at least
  // one byte is requested.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  // Counted only once the block exists; a failed call leaves the balance unchanged.
  ++liveBlocks;
  return p;
}

void operator delete(void* p) noexcept {
  // Deleting null is legal and must not lower the count, because no block was ever counted for it.
  if (p == nullptr) return;
  --liveBlocks;
  std::free(p);
}

// Forwards to the unsized form, so that a block is subtracted once whichever form the compiler
// picks.
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using qjt_test::DescribeGeometry;

// Lets "n" allocations succeed and fails every one after them, while alive.
class FailingHeap {
 public:
  explicit FailingHeap(long n) { allocationsLeft = n; }
  // Returns to "no limit" rather than to an earlier value, so these objects must not be nested.
  // Being a destructor, it also runs when the exception from a failed allocation leaves the scope.
  ~FailingHeap() { allocationsLeft = -1; }
};

// Reads vertices separated by spaces, "x,y" for a straight one and "x,y@cx,cy,r" for an arc ending
// at x,y. Expected texts use the same notation.
void Append(QJT_Polyline* p, const std::string& text) {
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    int x, y, cx, cy, r;
    // The arc form has to be tried first: the shorter pattern also matches the start of an arc and
    // would drop its centre and radius.
    if (std::sscanf(token.c_str(), "%d,%d@%d,%d,%d", &x, &y, &cx, &cy, &r) == 5) {
      p->AddArcVertex(QJT_Point(x, y), QJT_Arc{QJT_Point(cx, cy), r});
    } else if (std::sscanf(token.c_str(), "%d,%d", &x, &y) == 2) {
      p->AddVertex(x, y);
    } else {
      ADD_FAILURE() << "bad vertex " << token;
    }
  }
}

// An outline and two holes, with arcs, on layer 3 with width 5.
void FillWithHoles(QJT_Geometry& g) {
  // The three polylines hold 5, 3 and 5 vertices; the memory tests below count on these numbers.
  Append(g.CreateOutline(), "0,0 100,0 100,100@50,50,70 0,100 0,0");
  Append(g.AddHole(), "10,10 20,10@15,10,5 10,10@15,10,5");
  g.AddHole()->AddBox(QJT_Box{QJT_Point(60, 60), QJT_Point(70, 80)});
  g.SetLayer(3);
  g.SetWidth(5);
}

TEST(GeometryKind, TypeTable) {
  struct Case {
    // A plain int, so that the table can also hold values that are no named kind; 7 and -1 must
    // behave as a path.
    int type;
    bool path;
    bool filled;
  };
  const Case cases[] = {
      {0, true, false}, {1, false, false}, {2, false, true}, {7, true, false}, {-1, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const QJT_Geometry constructed(static_cast<QJT_Geometry::geom_type>(c.type));
    EXPECT_EQ(constructed.IsPath(), c.path);
    EXPECT_EQ(constructed.IsFilled(), c.filled);

    QJT_Geometry changed(QJT_Geometry::geom_filled);
    FillWithHoles(changed);
    const std::string before = DescribeGeometry(&changed);
    changed.SetGeometryType(static_cast<QJT_Geometry::geom_type>(c.type));
    EXPECT_EQ(changed.IsPath(), c.path);
    EXPECT_EQ(changed.IsFilled(), c.filled);
    const std::string after = DescribeGeometry(&changed);  // all but the kind is kept
    // The description starts with the kind, so cutting both texts at the first space leaves layer,
    // width and all vertices to compare.
    EXPECT_EQ(after.substr(after.find(' ')), before.substr(before.find(' ')));
  }
}

TEST(GeometryQueries, DefaultGeometry) {
  const QJT_Geometry g;
  EXPECT_FALSE(g.IsPath());
  EXPECT_FALSE(g.IsFilled());
  EXPECT_EQ(g.GetOutline(), nullptr);
  EXPECT_EQ(g.GetFirstHole(), nullptr);
  EXPECT_FALSE(g.HasHoles());
  // With no outline there is nothing open, so even an empty geometry counts as closed.
  EXPECT_TRUE(g.IsClosed());
  EXPECT_FALSE(g.HasArcs());
  EXPECT_FALSE(g.IsBox());
  EXPECT_FALSE(g.IsCircle());
  EXPECT_EQ(g.GetLayer(), 0);
  EXPECT_EQ(g.GetWidth(), 0);
}

TEST(GeometryQueries, OnlyAnOpenPathOutlineIsNotClosed) {
  for (auto type : {QJT_Geometry::geom_path, QJT_Geometry::geom_closed, QJT_Geometry::geom_filled}) {
    SCOPED_TRACE(type);
    const bool path = type == QJT_Geometry::geom_path;
    QJT_Geometry g(type);
    EXPECT_TRUE(g.IsClosed());
    QJT_Polyline* outline = g.CreateOutline();
    // An outline without vertices is still treated as closed; only the points appended next make a
    // path open.
    EXPECT_TRUE(g.IsClosed());
    Append(outline, "0,0 10,0 10,10");
    EXPECT_EQ(g.IsClosed(), !path);
    Append(g.AddHole(), "0,0 10,0");  // holes are not examined
    EXPECT_EQ(g.IsClosed(), !path);
    // Repeating the first point closes the outline, and from then on a path answers like the other
    // kinds.
    Append(outline, "0,0");
    EXPECT_TRUE(g.IsClosed());
  }
}

TEST(GeometryPolylines, OutlineOnceThenHoles) {
  QJT_Geometry g;
  // A hole needs an outline first. The call returns null and, as the next line shows, creates
  // nothing in its place.
  EXPECT_EQ(g.AddHole(), nullptr);
  EXPECT_EQ(g.GetOutline(), nullptr);

  QJT_Polyline* outline = g.CreateOutline();
  ASSERT_NE(outline, nullptr);
  Append(outline, "1,1 2,2");
  // A second call returns null and leaves the first outline, with its vertices, in place.
  EXPECT_EQ(g.CreateOutline(), nullptr);
  EXPECT_EQ(g.GetOutline(), outline);
  EXPECT_FALSE(g.HasHoles());
  EXPECT_EQ(g.GetFirstHole(), nullptr);

  QJT_Polyline* first = g.AddHole();
  EXPECT_TRUE(g.HasHoles());
  EXPECT_EQ(g.GetFirstHole(), first);
  QJT_Polyline* second = g.AddHole();
  // Holes are linked in the order they were added.
  EXPECT_EQ(first->NextPolyline(), second);
  EXPECT_EQ(second->NextPolyline(), nullptr);
  EXPECT_EQ(DescribeGeometry(&g), "none layer=0 width=0 [1,1 2,2] [] []");
}

TEST(GeometryPolylines, AddCircleAndAddBoxMakeTheOutline) {
  QJT_Geometry circle(QJT_Geometry::geom_filled);
  circle.AddCircle(QJT_Circle{QJT_Point(100, 50), 20}, 4, 9);
  // The circle starts at its rightmost point, 100 + 20 = 120, and is made of two half-circle arcs
  // by way of 80,50.
  EXPECT_EQ(DescribeGeometry(&circle), "filled layer=4 width=9 [120,50 80,50@100,50,20 120,50@100,50,20]");
  EXPECT_TRUE(circle.IsCircle());
  EXPECT_TRUE(circle.HasArcs());

  QJT_Geometry box;
  box.AddBox(QJT_Box{QJT_Point(0, 0), QJT_Point(10, 5)}, -2, 1);
  EXPECT_EQ(DescribeGeometry(&box), "none layer=-2 width=1 [0,0 10,0 10,5 0,5 0,0]");
  EXPECT_FALSE(box.IsBox());
  EXPECT_FALSE(box.HasArcs());
}

TEST(GeometryPolylines, ShapesOnAnExistingOutlineChangeNothing) {
  QJT_Geometry g;
  FillWithHoles(g);
  // The text includes layer 3 and width 5, so the comparisons also prove that a refused shape does
  // not store its own layer and width.
  const std::string before = DescribeGeometry(&g);
  g.AddCircle(QJT_Circle{QJT_Point(1, 2), 3}, 8, 9);
  EXPECT_EQ(DescribeGeometry(&g), before);
  g.AddBox(QJT_Box{QJT_Point(1, 2), QJT_Point(3, 4)}, 8, 9);
  EXPECT_EQ(DescribeGeometry(&g), before);

  QJT_Geometry empty;
  // An outline with no vertices is already an outline, so the circle is refused here as well.
  empty.CreateOutline();
  empty.AddCircle(QJT_Circle{QJT_Point(1, 2), 3}, 8, 9);
  EXPECT_EQ(DescribeGeometry(&empty), "none layer=0 width=0 []");
}

TEST(GeometryQueries, CircleOnlyWithoutHolesArcsAlsoFromHoles) {
  QJT_Geometry g;
  g.AddCircle(QJT_Circle{QJT_Point(0, 0), 5}, 0, 0);
  EXPECT_TRUE(g.IsCircle());
  // Even a hole without vertices is enough to make IsCircle answer false.
  g.AddHole();
  EXPECT_FALSE(g.IsCircle());

  QJT_Geometry straight;
  Append(straight.CreateOutline(), "0,0 1,0 0,0");
  EXPECT_FALSE(straight.HasArcs());
  Append(straight.AddHole(), "0,0 1,1@2,2,2");
  EXPECT_TRUE(straight.HasArcs());

  QJT_Geometry emptyOutline;
  emptyOutline.CreateOutline();
  EXPECT_FALSE(emptyOutline.IsCircle());
}

TEST(GeometryTransforms, ScaleWidthAndVertices) {
  struct Case {
    float factor;
    int width;
    const char* expected;
  };
  // Results are cut toward zero, not rounded: at factor 0.5 a width of 3 becomes 1, x = 1 becomes
  // 0 and the arc centre's 5 becomes 2. A factor of 0 or below changes nothing at all, the width
  // included.
  const Case cases[] = {
      {2.0f, 5, "path layer=3 width=10 [2,-4 20,0@10,-2,6]"},
      {0.5f, 3, "path layer=3 width=1 [0,-1 5,0@2,0,1]"},
      {0.0f, 5, "path layer=3 width=5 [1,-2 10,0@5,-1,3]"},
      {-1.0f, 5, "path layer=3 width=5 [1,-2 10,0@5,-1,3]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    QJT_Geometry g(QJT_Geometry::geom_path);
    QJT_Polyline* outline = g.CreateOutline();
    Append(outline, "1,-2 10,0@5,-1,3");
    // The polyline has a width of its own, which must still be 7 afterwards; Scale changes only
    // the geometry's.
    outline->SetWidth(7);
    g.SetLayer(3);
    g.SetWidth(c.width);
    g.Scale(QJT_Point(0, 0), c.factor);
    EXPECT_EQ(DescribeGeometry(&g), c.expected);
    EXPECT_EQ(outline->GetWidth(), 7);
  }
}

TEST(GeometryTransforms, WithoutOutlineOnlyScaleChangesTheWidth) {
  QJT_Geometry g(QJT_Geometry::geom_filled);
  g.SetLayer(1);
  g.SetWidth(5);
  g.Move(QJT_Point(1, 1));
  // Angles count ten-thousandths of a degree, so 900000 is a quarter turn. The next call gives the
  // same turn as a cosine of 0 and a sine of 1.
  g.Rotate(QJT_Point(1, 1), QJT_Angle(900000));
  g.Rotate(QJT_Point(1, 1), 0.0, 1.0);
  g.MirrorX(QJT_Point(1, 1));
  g.MirrorY(QJT_Point(1, 1));
  g.Invert();
  EXPECT_EQ(DescribeGeometry(&g), "filled layer=1 width=5");
  // The width belongs to the geometry and not to the outline, so it doubles even though there are
  // no vertices to scale.
  g.Scale(QJT_Point(1, 1), 2.0f);
  EXPECT_EQ(DescribeGeometry(&g), "filled layer=1 width=10");
}

TEST(GeometryTransforms, EveryPolylineIsTransformed) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*apply)(QJT_Geometry&);
    const char* expected;
  };
  // A quarter turn takes (x, y) to (-y, x), so 100,0 becomes 0,100. An arc is stored on its end
  // vertex, so reversing the order moves it to the vertex at its other end. Mirroring would turn
  // counter-clockwise arcs clockwise; the mirrored chains are therefore reversed too, which also
  // keeps the outline's direction.
  const Case cases[] = {
      {"rotate", [](QJT_Geometry& g) { g.Rotate(QJT_Point(0, 0), QJT_Angle(900000)); },
       "filled layer=3 width=5 [0,0 0,100 -100,100@-50,50,70 -100,0 0,0]"
       " [-10,10 -10,20@-10,15,5 -10,10@-10,15,5] [-60,60 -60,70 -80,70 -80,60 -60,60]"},
      {"move", [](QJT_Geometry& g) { g.Move(QJT_Point(1, -1)); },
       "filled layer=3 width=5 [1,-1 101,-1 101,99@51,49,70 1,99 1,-1]"
       " [11,9 21,9@16,9,5 11,9@16,9,5] [61,59 71,59 71,79 61,79 61,59]"},
      {"invert", [](QJT_Geometry& g) { g.Invert(); },
       "filled layer=3 width=5 [0,0 0,100 100,100 100,0@50,50,70 0,0]"
       " [10,10 20,10@15,10,5 10,10@15,10,5] [60,60 60,80 70,80 70,60 60,60]"},
      {"mirrorX", [](QJT_Geometry& g) { g.MirrorX(QJT_Point(0, 0)); },
       "filled layer=3 width=5 [0,0 0,-100 100,-100 100,0@50,-50,70 0,0]"
       " [10,-10 20,-10@15,-10,5 10,-10@15,-10,5] [60,-60 60,-80 70,-80 70,-60 60,-60]"},
      {"mirrorY", [](QJT_Geometry& g) { g.MirrorY(QJT_Point(50, 0)); },
       "filled layer=3 width=5 [100,0 100,100 0,100 0,0@50,50,70 100,0]"
       " [90,10 80,10@85,10,5 90,10@85,10,5] [40,60 40,80 30,80 30,60 40,60]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QJT_Geometry g(QJT_Geometry::geom_filled);
    FillWithHoles(g);
    c.apply(g);
    EXPECT_EQ(DescribeGeometry(&g), c.expected);
  }
}

TEST(GeometryTransforms, MirrorXOfAnOpenOutline) {
  QJT_Geometry g(QJT_Geometry::geom_path);
  Append(g.CreateOutline(), "0,0 10,0 10,5");
  // The order is reversed without any arcs as well, so an open path now starts at its former end.
  g.MirrorX(QJT_Point(0, 0));
  EXPECT_EQ(DescribeGeometry(&g), "path layer=0 width=0 [10,-5 10,0 0,0]");
}

TEST(GeometryTransforms, RotationByAngleEqualsRotationByCosineAndSine) {
  for (std::int32_t angle : {1, 333333, -1234567, 2700000}) {
    SCOPED_TRACE(angle);
    QJT_Geometry byAngle, byPair;
    FillWithHoles(byAngle);
    FillWithHoles(byPair);
    // Ten-thousandths of a degree to radians: 333333 is 33.3333 degrees. Both geometries must
    // agree on every rounded coordinate.
    const double radians = (angle / 10000.0) * 0.017453292519943295;
    byAngle.Rotate(QJT_Point(-7, 3), QJT_Angle(angle));
    byPair.Rotate(QJT_Point(-7, 3), std::cos(radians), std::sin(radians));
    EXPECT_EQ(DescribeGeometry(&byAngle), DescribeGeometry(&byPair));
  }
}

TEST(GeometryMemory, DestroyingFreesEveryPolylineAndVertex) {
  // Starts with an empty free list, so that every node below has to come from the heap and shows
  // up in the count.
  qjt::ReleaseFreeNodes();
  const long before = liveBlocks;
  {
    QJT_Geometry g;
    FillWithHoles(g);
    g.MirrorY(QJT_Point(3, 3));
    // Three polylines and 5 + 3 + 5 vertices make 16 blocks. The geometry itself is on the stack,
    // and the mirroring must leave no extra block behind.
    EXPECT_EQ(liveBlocks - before, 3 + 5 + 3 + 5);
  }
  // Every block is back on the thread's free list, and from there with the
  // heap once the list lets go of them.
  EXPECT_EQ(liveBlocks - before, 3 + 5 + 3 + 5);
  qjt::ReleaseFreeNodes();
  EXPECT_EQ(liveBlocks, before);
  // A geometry built again of the same size takes them from the list.
  {
    QJT_Geometry g;
    FillWithHoles(g);
  }
  // Taken while the list holds the nodes of the geometry just destroyed. Building the same shape
  // again must not raise the count.
  const long kept = liveBlocks;
  {
    QJT_Geometry g;
    FillWithHoles(g);
    g.MirrorY(QJT_Point(3, 3));  // its temporary nodes come from the heap and go back
    EXPECT_EQ(liveBlocks, kept);
  }
  qjt::ReleaseFreeNodes();
  EXPECT_EQ(liveBlocks, before);
}

// Runs "step" with the n-th allocation failing, for n = 0, 1, ... until it
// succeeds, and hands each outcome to "check" with the number of allocations
// that succeeded (-1 for the success). Returns the allocations "step" needed.
// Every node is taken from the heap meanwhile: none is kept for reuse.
template <typename Setup, typename Step, typename Check>
long EveryFailurePoint(Setup setup, Step step, Check check) {
  // A node reused from the free list would not pass through operator new, and the n-th allocation
  // would then no longer be the n-th node. The destructor turns reuse on again for the tests that
  // follow.
  struct HeapOnly {
    HeapOnly() { qjt::KeepFreeNodes(false); }
    ~HeapOnly() { qjt::KeepFreeNodes(true); }
  } heapOnly;
  for (long n = 0;; ++n) {
    SCOPED_TRACE(n);
    // Measured anew in each round, before the geometry exists, so a leak is pinned to the n that
    // caused it.
    const long before = liveBlocks;
    bool failed = false;
    {
      // Every round gets a fresh geometry in a scope of its own; it is destroyed before the block
      // count is compared.
      QJT_Geometry g(QJT_Geometry::geom_path);
      setup(g);
      {
        // The limit covers only "step". Both "setup" and "check" allocate as well, for strings
        // among other things, and must not use up the count or fail.
        FailingHeap heap(n);
        try {
          step(g);
        } catch (const std::bad_alloc&) {
          failed = true;
        }
      }
      check(g, failed ? n : -1);
    }
    EXPECT_EQ(liveBlocks, before);
    // The first n that succeeds is the number of allocations needed, since n - 1 was too few. The
    // cap of 50 ends the loop if the step never succeeds.
    if (!failed || n > 50) return n;
  }
}

TEST(GeometryMemory, FailedShapeLeavesNoOutline) {
  const auto nothing = [](QJT_Geometry&) {};
  const auto addCircle = [](QJT_Geometry& g) { g.AddCircle(QJT_Circle{QJT_Point(0, 0), 1}, 2, 3); };
  const auto addBox = [](QJT_Geometry& g) { g.AddBox(QJT_Box{QJT_Point(0, 0), QJT_Point(1, 1)}, 2, 3); };
  // One polyline and three vertices make four allocations. Whichever fails, no half-built outline
  // may remain, and layer and width keep their 0.
  EXPECT_EQ(4, EveryFailurePoint(nothing, addCircle, [](QJT_Geometry& g, long n) {
              EXPECT_EQ(DescribeGeometry(&g),
                        n < 0 ? "path layer=2 width=3 [1,0 -1,0@0,0,1 1,0@0,0,1]" : "path layer=0 width=0");
            }));
  // One polyline and the five vertices of a closed box make six.
  EXPECT_EQ(6, EveryFailurePoint(nothing, addBox, [](QJT_Geometry& g, long n) {
              EXPECT_EQ(DescribeGeometry(&g),
                        n < 0 ? "path layer=2 width=3 [0,0 1,0 1,1 0,1 0,0]" : "path layer=0 width=0");
            }));
}

TEST(GeometryMemory, FailedAppendOrHoleChangesNothing) {
  // Set again by each round's setup, because the outline of the previous round is gone with its
  // geometry.
  QJT_Polyline* outline = nullptr;
  const auto setup = [&](QJT_Geometry& g) {
    outline = g.CreateOutline();
    Append(outline, "1,1");
  };
  const auto step = [&](QJT_Geometry& g) {
    outline->AddArcVertex(QJT_Point(2, 2), QJT_Arc{QJT_Point(3, 3), 4});
    g.AddHole();
  };
  EXPECT_EQ(2, EveryFailurePoint(setup, step, [](QJT_Geometry& g, long n) {
              // Indexed by the number of allocations that succeeded: with 0 the arc vertex is
              // missing, with 1 it is there but the hole is not. The success, passed as -1, must
              // never be used as an index.
              const char* expected[] = {"[1,1]", "[1,1 2,2@3,3,4]"};
              EXPECT_EQ(DescribeGeometry(&g),
                        std::string("path layer=0 width=0 ") + (n < 0 ? "[1,1 2,2@3,3,4] []" : expected[n]));
            }));
}

// Three vertices make four temporary nodes, then three new vertices: a
// failure among the nodes leaves the chain untouched, one during the rebuild
// keeps what was appended so far.
TEST(GeometryMemory, FailedInvertKeepsAWellFormedChain) {
  const auto setup = [](QJT_Geometry& g) { Append(g.CreateOutline(), "0,0 10,0@5,0,5 10,10"); };
  const auto invert = [](QJT_Geometry& g) { g.Invert(); };
  EXPECT_EQ(7, EveryFailurePoint(setup, invert, [](QJT_Geometry& g, long n) {
              // Entries 0 to 3 are failures among the temporary nodes. At 4 the old vertices have
              // already been removed and none is rebuilt yet, hence the empty outline; 5 and 6
              // show one and two vertices back in reversed order.
              const char* expected[] = {"[0,0 10,0@5,0,5 10,10]",
                                        "[0,0 10,0@5,0,5 10,10]",
                                        "[0,0 10,0@5,0,5 10,10]",
                                        "[0,0 10,0@5,0,5 10,10]",
                                        "[]",
                                        "[10,10]",
                                        "[10,10 10,0]"};
              EXPECT_EQ(DescribeGeometry(&g), std::string("path layer=0 width=0 ") +
                                                  (n < 0 ? "[10,10 10,0 0,0@5,0,5]" : expected[n]));
            }));
}

TEST(GeometryMemory, FailedMirrorKeepsTheReflection) {
  const auto setup = [](QJT_Geometry& g) { Append(g.CreateOutline(), "0,1 2,3"); };
  const auto mirror = [](QJT_Geometry& g) { g.MirrorX(QJT_Point(0, 0)); };
  EXPECT_EQ(4, EveryFailurePoint(setup, mirror, [](QJT_Geometry& g, long n) {
              // The coordinates are reflected in place before anything is allocated, so even the
              // first failure shows negated y values, still in the old order. The last two entries
              // fail during the rebuild that reverses the chain.
              const char* expected[] = {"[0,-1 2,-3]", "[0,-1 2,-3]", "[]", "[2,-3]"};
              EXPECT_EQ(DescribeGeometry(&g),
                        std::string("path layer=0 width=0 ") + (n < 0 ? "[2,-3 0,-1]" : expected[n]));
            }));
}

}  // namespace
