/*
 * Classifies the peer operations and replays decoded records onto the checksum consumer. A reader
 * turns the operation it has read into a shape with ShapeOf, and the shape tells which values
 * belong to the record; ValueCount gives their number. The reader folds texts and geometries
 * itself and passes the other records to Deliver, which makes the matching consumer call. The
 * functions keep no state of their own, so the order of the calls is the reader's to keep.
 */
#include "bench/peer_calls.h"

namespace qjt::bench {

// An operation without a shape of its own, kCount and values beyond it included, ends up as kUid.
// A reader therefore has to reject numbers from kCount up before asking for the shape.
PeerShape ShapeOf(PeerOp op) {
  switch (op) {
    case PeerOp::kEndCommand:
    case PeerOp::kEndObjectUpdate:
    case PeerOp::kDeleteGeometry:
      return PeerShape::kNone;
    case PeerOp::kStartTransaction:
    case PeerOp::kEndTransaction:
    case PeerOp::kDeleteAttribute:
      return PeerShape::kNumber;
    case PeerOp::kStartCommand:
    case PeerOp::kChar:
    case PeerOp::kShort:
    case PeerOp::kLong:
    case PeerOp::kBool:
    case PeerOp::kMeasure:
    case PeerOp::kAngle:
      return PeerShape::kNumberValue;
    case PeerOp::kDouble:
    case PeerOp::kDMeasure:
      return PeerShape::kReal;
    case PeerOp::kString:
    case PeerOp::kDateTime:
      return PeerShape::kText;
    case PeerOp::kPoint:
      return PeerShape::kPoint;
    case PeerOp::kUid:
      return PeerShape::kNumberUid;
    case PeerOp::kGeometry:
      return PeerShape::kGeometry;
    case PeerOp::kAddObject:
    case PeerOp::kModifyObject:
    case PeerOp::kDeleteObject:
    case PeerOp::kChild:
    case PeerOp::kStrongChild:
    case PeerOp::kParent:
    case PeerOp::kStrongParent:
    case PeerOp::kDeleteRelation:
    case PeerOp::kCount:
      // These cases are listed instead of a default, so that a compiler's switch warnings can
      // point out a newly added operation.
      break;
  }
  return PeerShape::kUid;
}

// A uid counts as two values, type and id, and a point as x and y. So kNumberUid and kPoint each
// give 1 + 2 = 3, while a text counts as one value beside its number.
int ValueCount(PeerShape shape) {
  switch (shape) {
    case PeerShape::kNone:
      return 0;
    case PeerShape::kNumber:
      return 1;
    case PeerShape::kNumberValue:
    case PeerShape::kReal:
    case PeerShape::kText:
    case PeerShape::kUid:
      return 2;
    case PeerShape::kPoint:
    case PeerShape::kNumberUid:
      return 3;
    case PeerShape::kGeometry:
      return 4;
  }
  return 0;
}

// Reads only the fields that belong to the operation; the others may hold anything. A false return
// leaves the consumer untouched.
bool Deliver(const PeerCall& c, ChecksumConsumer& to) {
  // The sink's short was widened to 32 bits for the record, so narrowing it here gives back the
  // same number, negative ones included.
  const auto a = static_cast<short>(c.number);
  switch (c.op) {
    case PeerOp::kStartTransaction:
      to.OnStartTransaction(static_cast<unsigned short>(c.number));
      return true;
    case PeerOp::kEndTransaction:
      to.OnEndTransaction(static_cast<unsigned short>(c.number));
      return true;
    case PeerOp::kStartCommand:
      // The id is unsigned: 40000 travels in the 64-bit value and arrives as 40000.
      to.OnStartCommand(a, static_cast<unsigned short>(c.value));
      return true;
    case PeerOp::kEndCommand:
      to.OnEndCommand();
      return true;
    case PeerOp::kAddObject:
      to.OnAddObject(c.uid);
      return true;
    case PeerOp::kModifyObject:
      to.OnModifyObject(c.uid);
      return true;
    case PeerOp::kEndObjectUpdate:
      to.OnEndObjectUpdate();
      return true;
    case PeerOp::kDeleteObject:
      to.OnDeleteObject(c.uid);
      return true;
    case PeerOp::kChar:
      to.OnSetAttributeChar(a, static_cast<char>(c.value));
      return true;
    case PeerOp::kShort:
      to.OnSetAttributeShort(a, static_cast<short>(c.value));
      return true;
    case PeerOp::kLong:
      to.OnSetAttributeLong(a, static_cast<std::int32_t>(c.value));
      return true;
    case PeerOp::kDouble:
      to.OnSetAttributeDouble(a, c.real);
      return true;
    case PeerOp::kPoint:
      to.OnSetAttributePoint(a, c.point);
      return true;
    case PeerOp::kBool:
      to.OnSetAttributeBool(a, c.value != 0);
      return true;
    case PeerOp::kMeasure:
      to.OnSetAttributeMeasure(a, QJT_Measure(static_cast<std::int32_t>(c.value)));
      return true;
    case PeerOp::kDMeasure:
      to.OnSetAttributeDMeasure(a, QJT_DMeasure(c.real));
      return true;
    case PeerOp::kAngle:
      to.OnSetAttributeAngle(a, QJT_Angle(static_cast<std::int32_t>(c.value)));
      return true;
    case PeerOp::kUid:
      to.OnSetAttributeUID(a, c.uid);
      return true;
    case PeerOp::kDeleteAttribute:
      to.OnDeleteAttribute(a);
      return true;
    case PeerOp::kChild:
      to.OnAddChildRelation(c.uid);
      return true;
    case PeerOp::kStrongChild:
      to.OnAddStrongChildRelation(c.uid);
      return true;
    case PeerOp::kParent:
      to.OnAddParentRelation(c.uid);
      return true;
    case PeerOp::kStrongParent:
      to.OnAddStrongParentRelation(c.uid);
      return true;
    case PeerOp::kDeleteRelation:
      to.OnDeleteRelation(c.uid);
      return true;
    case PeerOp::kDeleteGeometry:
      to.OnDeleteGeometry();
      return true;
    case PeerOp::kString:
    case PeerOp::kDateTime:
    case PeerOp::kGeometry:
    case PeerOp::kCount:
      break;
  }
  return false;
}

}  // namespace qjt::bench
