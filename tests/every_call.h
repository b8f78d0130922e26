// A producer script that makes every call of the output interface once, with
// values at the edges of their types, for tests of the stream's spellings.
#ifndef QJT_TESTS_EVERY_CALL_H
#define QJT_TESTS_EVERY_CALL_H

#include <cstdint>

#include "qjt/geometry.h"
#include "qjt/interfaces.h"

namespace qjt_test {

// The calls keep the nesting the stream expects: transaction, command, object, then attributes,
// relations and geometry. Both AddObject and ModifyObject are closed by EndObjectUpdate, while
// DeleteObject stands alone.
inline void EveryCall(QJT_OutputInterface& out) {
  out.StartTransaction();
  out.StartCommand(-2, 65535);
  out.AddObject(QJT_UID(-1003, UINT64_MAX));
  // Where plain char is unsigned the cast gives 128 instead of -128, with the same bits 0x80.
  out.SetAttributeChar(1, static_cast<char>(-128));
  out.SetAttributeShort(2, -32768);
  out.SetAttributeLong(3, INT32_MIN);
  out.SetAttributeDouble(4, 0.1);
  // The closing brace also ends records in the plain stream text, so this value shows whether
  // strings are kept apart from the structure.
  out.SetAttributeString(5, "a}b");
  out.SetAttributePoint(6, QJT_Point(-7, 8));
  out.SetAttributeBool(7, true);
  out.SetAttributeMeasure(8, QJT_Measure(9));
  out.SetAttributeDMeasure(9, QJT_DMeasure(-2.5));
  out.SetAttributeAngle(10, QJT_Angle(900000));
  out.SetAttributeUID(11, QJT_UID(12, 13));
  out.SetAttributeDateTime(12, "2024-01-02");
  out.DeleteAttribute(-32768);
  out.AddChildRelation(QJT_UID(1, 2));
  out.AddStrongChildRelation(QJT_UID(3, 4));
  out.AddParentRelation(QJT_UID(5, 6));
  out.AddStrongParentRelation(QJT_UID(7, 8));
  out.DeleteRelation(QJT_UID(9, 10));
  // The geometry is a local passed by address, and it stays alive until the script returns.
  QJT_Geometry g(QJT_Geometry::geom_filled);
  g.SetLayer(3);
  g.CreateOutline()->AddBox(QJT_Box{QJT_Point(0, 0), QJT_Point(10, 10)});
  g.AddHole()->AddCircle(QJT_Circle{QJT_Point(5, 5), 2});
  out.AddGeometry(&g);
  out.DeleteGeometry();
  out.EndObjectUpdate();
  out.ModifyObject(QJT_UID(1, 1));
  out.EndObjectUpdate();
  out.DeleteObject(QJT_UID(1, 2));
  out.EndCommand();
  out.EndTransaction();
}

}  // namespace qjt_test

#endif  // QJT_TESTS_EVERY_CALL_H
