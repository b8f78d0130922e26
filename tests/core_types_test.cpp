/*
 * Checks the small value types for points, object ids, measures and angles: what they hold by
 * default, how they compare, and how points move and rotate. The edge cases fix results that plain
 * C++ arithmetic would leave undefined, such as sums beyond 32 bits and NaN turned into an
 * integer. Rotation is tested by angle and by cosine and sine, and the two ways must give the same
 * point. Each test builds its own values, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "qjt/types.h"

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(ValueTypes, DefaultsAreZero) {
  EXPECT_EQ(QJT_Point(), QJT_Point(0, 0));
  QJT_UID uid;
  EXPECT_EQ(uid.type, 0);
  EXPECT_EQ(uid.id, 0u);
  EXPECT_EQ(QJT_Measure().value, 0);
  EXPECT_EQ(QJT_DMeasure().value, 0.0);
  EXPECT_EQ(QJT_Angle().value, 0);
}

TEST(ValueTypes, UidEqualityNeedsTypeAndId) {
  EXPECT_TRUE(QJT_UID(3, 42) == QJT_UID(3, 42));
  EXPECT_FALSE(QJT_UID(3, 42) == QJT_UID(4, 42));
  EXPECT_FALSE(QJT_UID(3, 42) == QJT_UID(3, 43));
}

TEST(ValueTypes, PointComparisons) {
  EXPECT_TRUE(QJT_Point(1, 2) == QJT_Point(1, 2));
  EXPECT_TRUE(QJT_Point(1, 2) != QJT_Point(1, 3));
  EXPECT_TRUE(QJT_Point(1, 2) != QJT_Point(0, 2));
  EXPECT_FALSE(QJT_Point(1, 2) != QJT_Point(1, 2));
}

TEST(ValueTypes, MeasureAndAngleCompareSigned) {
  EXPECT_TRUE(QJT_Measure(-1) < QJT_Measure(0));
  EXPECT_TRUE(QJT_Measure(-1) <= QJT_Measure(-1));
  // Comparing by the sign of a difference would fail here, because kMin - kMax does not fit in 32
  // bits.
  EXPECT_TRUE(QJT_Measure(kMin) < QJT_Measure(kMax));
  EXPECT_FALSE(QJT_Measure(0) > QJT_Measure(0));
  EXPECT_TRUE(QJT_Angle(-1) < QJT_Angle(0));
  EXPECT_TRUE(QJT_Angle(0) >= QJT_Angle(-1));
  EXPECT_TRUE(QJT_Angle(5) != QJT_Angle(6));
}

// No operator may be written as the negation of another: "a <= b" as "not b < a" would be true for
// NaN. Only "!=" holds.
TEST(ValueTypes, DMeasureNaNIsUnorderedAndUnequal) {
  const QJT_DMeasure nan(std::numeric_limits<double>::quiet_NaN());
  const QJT_DMeasure one(1.0);
  EXPECT_FALSE(nan == nan);
  EXPECT_TRUE(nan != nan);
  EXPECT_TRUE(nan != one);
  for (const auto& [a, b] : {std::pair{nan, one}, std::pair{one, nan}, std::pair{nan, nan}}) {
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(a <= b);
    EXPECT_FALSE(a > b);
    EXPECT_FALSE(a >= b);
  }
  // The two zeros differ in their bits but must be equal, so comparing bytes would not do.
  EXPECT_TRUE(QJT_DMeasure(-0.0) == QJT_DMeasure(0.0));
  EXPECT_TRUE(QJT_DMeasure(0.5) < one);
}

TEST(ValueTypes, MoveWrapsInThirtyTwoBits) {
  QJT_Point p(3, -4);
  p.Move(QJT_Point(10, 20));
  EXPECT_EQ(p, QJT_Point(13, 16));
  // One past kMax is kMin, and one below kMin is kMax. Signed overflow is undefined in C++, so the
  // sum cannot simply be made in signed 32 bits.
  QJT_Point edge(kMax, kMin);
  edge.Move(QJT_Point(1, -1));
  EXPECT_EQ(edge, QJT_Point(kMin, kMax));
}

// Angles count ten-thousandths of a degree, so 900000 is a quarter turn; a positive one turns the
// x axis towards the y axis.
struct RotateCase {
  QJT_Point point;
  QJT_Point center;
  std::int32_t angle;
  QJT_Point expected;
};

// In the third case the offset (100, 0) turned by 45 degrees is (70.7, 70.7), rounded to 71 and
// moved back by 10 to 81. The full turns must return the exact point although the sine is not
// exactly zero.
TEST(ValueTypes, RotateByAngle) {
  const RotateCase cases[] = {
      {{10, 0}, {0, 0}, 900000, {0, 10}},
      {{10, 0}, {0, 0}, -900000, {0, -10}},
      {{110, 10}, {10, 10}, 450000, {81, 81}},
      {{10, 0}, {0, 0}, 1800000, {-10, 0}},
      {{-7, 12345}, {300, -20}, 3600000, {-7, 12345}},
      {{123456, -98765}, {-5000, 7000}, 3600000, {123456, -98765}},
  };
  for (const RotateCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.point.x << "," << c.point.y << ") about (" << c.center.x
                                    << "," << c.center.y << ") by " << c.angle);
    QJT_Point p = c.point;
    p.Rotate(c.center, QJT_Angle(c.angle));
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
  }
}

TEST(ValueTypes, RotateByCosineAndSineRoundsHalfAwayAndDoesNotNormalise) {
  // Halving gives 2.5 and -2.5, which round to 3 and -3. Factors scaled to length one would have
  // left the point as it was.
  QJT_Point p(5, -5);
  p.Rotate(QJT_Point(0, 0), 0.5, 0.0);
  EXPECT_EQ(p, QJT_Point(3, -3));
}

TEST(ValueTypes, RotateByAngleEqualsRotateByItsCosineAndSine) {
  for (std::int32_t angle : {1, 123457, 450000, -2700001, 3599999}) {
    SCOPED_TRACE(angle);
    const double radians = (angle / 10000.0) * 0.017453292519943295;
    QJT_Point a(98765, -4321);
    QJT_Point b = a;
    a.Rotate(QJT_Point(17, 29), QJT_Angle(angle));
    b.Rotate(QJT_Point(17, 29), std::cos(radians), std::sin(radians));
    EXPECT_EQ(a, b);
  }
}

TEST(ValueTypes, RotationOutsideThirtyTwoBitsWrapsOrSaturates) {
  // The difference kMax - (-1) wraps to kMin; turning it by a half turn gives
  // 2^31, which saturates at kMax before the centre is added back.
  QJT_Point p(kMax, 0);
  p.Rotate(QJT_Point(-1, 0), -1.0, 0.0);
  EXPECT_EQ(p.x, kMax - 1);
  EXPECT_EQ(p.y, 0);

  // A scaled offset beyond the range saturates at either limit.
  QJT_Point big(kMax, kMin);
  big.Rotate(QJT_Point(0, 0), 4.0, 0.0);
  EXPECT_EQ(big, QJT_Point(kMax, kMin));

  // Both the difference (kMin - kMax) and the sum (1 + kMax) wrap.
  QJT_Point wrapped(kMin, 0);
  // The difference wraps to 1 and the sum wraps back, so the point ends where it began.
  wrapped.Rotate(QJT_Point(kMax, 0), 1.0, 0.0);
  EXPECT_EQ(wrapped.x, kMin);

  // NaN or infinite factors give a defined result too.
  QJT_Point odd(7, 7);
  // Both coordinates come out as NaN, whose conversion to an integer is undefined in C++, so it
  // has to be caught first. The offset becomes 0.
  odd.Rotate(QJT_Point(0, 0), std::numeric_limits<double>::quiet_NaN(),
             std::numeric_limits<double>::infinity());
  EXPECT_EQ(odd, QJT_Point(0, 0));
}

}  // namespace
