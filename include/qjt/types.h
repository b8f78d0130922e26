// The small value types of a change stream: object identifier, point, integer
// and floating measure, angle. Plain values without heap storage; they may be
// copied freely and used from any thread.
#ifndef QJT_TYPES_H
#define QJT_TYPES_H

#include <cstdint>

#include "qjt/export.h"

// Names an object: its object type number and its id in the producer's model.
// Equality only; the field order (id first) is part of the binary layout.
class QJT_EXPORT QJT_UID {
 public:
  std::uint64_t id;  // the object's id in the producer's model
  short type;        // its object type number in the dictionary

  QJT_UID() : id(0), type(0) {}  // type 0, id 0
  // The object "objectId" of type "objectType".
  QJT_UID(short objectType, std::uint64_t objectId) : id(objectId), type(objectType) {}
  QJT_UID(const QJT_UID&) = default;
  QJT_UID& operator=(const QJT_UID&) = default;
  ~QJT_UID() = default;

  bool operator==(const QJT_UID& other) const { return type == other.type && id == other.id; }
};

class QJT_Angle;

// A point with integer coordinates. Sums and differences wrap around in 32
// bits; a rotated coordinate that does not fit saturates at the 32-bit limit.
class QJT_EXPORT QJT_Point {
 public:
  std::int32_t x;  // horizontal coordinate
  std::int32_t y;  // vertical coordinate

  QJT_Point() : x(0), y(0) {}  // the origin
  // The point ("px", "py").
  QJT_Point(std::int32_t px, std::int32_t py) : x(px), y(py) {}
  QJT_Point(const QJT_Point&) = default;
  QJT_Point& operator=(const QJT_Point&) = default;
  ~QJT_Point() = default;

  bool operator==(const QJT_Point& other) const { return x == other.x && y == other.y; }
  bool operator!=(const QJT_Point& other) const { return !(*this == other); }

  // Adds "offset" to the point.
  void Move(const QJT_Point& offset);
  // Turns the point about "center" by "angle" (counter-clockwise positive).
  void Rotate(const QJT_Point& center, const QJT_Angle& angle);
  // Turns the point about "center" with the given cosine and sine, used as
  // they are: a pair whose squares do not sum to 1 also scales the offset.
  void Rotate(const QJT_Point& center, double cosine, double sine);
};

// An integer length.
class QJT_EXPORT QJT_Measure {
 public:
  std::int32_t value;  // the length

  QJT_Measure() : value(0) {}  // zero
  // Converts from the plain number "length".
  QJT_Measure(const std::int32_t& length) : value(length) {}  // NOLINT: implicit by design

  bool operator==(const QJT_Measure& o) const { return value == o.value; }
  bool operator!=(const QJT_Measure& o) const { return value != o.value; }
  bool operator<(const QJT_Measure& o) const { return value < o.value; }
  bool operator<=(const QJT_Measure& o) const { return value <= o.value; }
  bool operator>(const QJT_Measure& o) const { return value > o.value; }
  bool operator>=(const QJT_Measure& o) const { return value >= o.value; }
};

// A floating length; comparisons follow IEEE rules (NaN is unequal to all).
class QJT_EXPORT QJT_DMeasure {
 public:
  double value;  // the length

  QJT_DMeasure() : value(0.0) {}  // zero
  // Converts from the plain number "length".
  QJT_DMeasure(const double& length) : value(length) {}  // NOLINT: implicit by design

  bool operator==(const QJT_DMeasure& o) const { return value == o.value; }
  bool operator!=(const QJT_DMeasure& o) const { return !(value == o.value); }
  bool operator<(const QJT_DMeasure& o) const { return value < o.value; }
  bool operator<=(const QJT_DMeasure& o) const { return value <= o.value; }
  bool operator>(const QJT_DMeasure& o) const { return value > o.value; }
  bool operator>=(const QJT_DMeasure& o) const { return value >= o.value; }
};

// An angle in ten-thousandths of a degree: 900000 is a right angle.
class QJT_EXPORT QJT_Angle {
 public:
  std::int32_t value;  // ten-thousandths of a degree

  QJT_Angle() : value(0) {}  // no turn
  // Converts from a plain number of ten-thousandths of a degree.
  QJT_Angle(const std::int32_t& tenThousandthsOfDegree)
      : value(tenThousandthsOfDegree) {}  // NOLINT: implicit by design

  bool operator==(const QJT_Angle& o) const { return value == o.value; }
  bool operator!=(const QJT_Angle& o) const { return value != o.value; }
  bool operator<(const QJT_Angle& o) const { return value < o.value; }
  bool operator<=(const QJT_Angle& o) const { return value <= o.value; }
  bool operator>(const QJT_Angle& o) const { return value > o.value; }
  bool operator>=(const QJT_Angle& o) const { return value >= o.value; }
};

#endif  // QJT_TYPES_H
