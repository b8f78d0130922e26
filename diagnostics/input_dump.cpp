/*
 * Writes each call to a QJT_DumpWriter, then makes the same call on the wrapped receiver. The
 * trace comes first, so a call is recorded even when the receiver refuses it, and a refusal does
 * not take back the writer's level. The caller must therefore pair the calls that start and end a
 * frame whatever the receiver returns, or a traced command or transaction ends with 2 in place of
 * 0. Null texts and geometries are turned away before both steps.
 */
#include "diagnostics/input_dump.h"

#include <utility>

namespace qjt {

// The TextOut is moved in, as it cannot be copied; from here on the writer's copy flushes and
// closes the trace.
QJT_InputDump::QJT_InputDump(QJT_InputInterface* receiver, TextOut out)
    : writer(std::move(out)), receiver(receiver) {}

// Out of line so that the type information RemoveDump checks lives here.
QJT_InputDump::~QJT_InputDump() = default;

// The transaction's number is passed on but not traced, so that both sides
// write the same text.
int QJT_InputDump::OnStartTransaction(unsigned short clientProduct) {
  writer.StartTransaction();
  return receiver->OnStartTransaction(clientProduct);
}

int QJT_InputDump::OnEndTransaction(unsigned short clientProduct) {
  writer.EndTransaction();
  // The closing line is written and flushed before the receiver is called, and the receiver's
  // result is then weighed against the level: 0 at level 0 stays 0, 0 at level 1 becomes 2, and 7
  // stays 7.
  return writer.TransactionEndResult(receiver->OnEndTransaction(clientProduct));
}

int QJT_InputDump::OnStartCommand(short clientProduct, unsigned short clientId) {
  writer.StartCommand(clientProduct, clientId);
  return receiver->OnStartCommand(clientProduct, clientId);
}

int QJT_InputDump::OnEndCommand() {
  writer.EndCommand();
  // Balanced here means level 1, that of the enclosing transaction; a traced command sent outside
  // a transaction ends at 0 and so turns a zero result into 2.
  return writer.CommandEndResult(receiver->OnEndCommand());
}

// Inside a transaction and a command this raises the level from 2 to 3, and OnEndObjectUpdate
// brings it back to 2.
int QJT_InputDump::OnAddObject(QJT_UID object) {
  writer.AddObject(object);
  return receiver->OnAddObject(object);
}

// Complete in itself: no OnEndObjectUpdate belongs to it.
int QJT_InputDump::OnDeleteObject(QJT_UID object) {
  writer.DeleteObject(object);
  return receiver->OnDeleteObject(object);
}

int QJT_InputDump::OnModifyObject(QJT_UID object) {
  writer.ModifyObject(object);
  return receiver->OnModifyObject(object);
}

int QJT_InputDump::OnEndObjectUpdate() {
  writer.EndObjectUpdate();
  return receiver->OnEndObjectUpdate();
}

int QJT_InputDump::OnSetAttributeChar(short attribute, char value) {
  writer.Char(attribute, value);
  return receiver->OnSetAttributeChar(attribute, value);
}

int QJT_InputDump::OnSetAttributeShort(short attribute, short value) {
  writer.Short(attribute, value);
  return receiver->OnSetAttributeShort(attribute, value);
}

int QJT_InputDump::OnSetAttributeLong(short attribute, std::int32_t value) {
  writer.Long(attribute, value);
  return receiver->OnSetAttributeLong(attribute, value);
}

int QJT_InputDump::OnSetAttributeString(short attribute, const char* value) {
  // Tested ahead of the writer, which prints the text with %s; the 2 comes back with or without a
  // trace.
  if (value == nullptr) return 2;
  writer.String(attribute, value);
  return receiver->OnSetAttributeString(attribute, value);
}

int QJT_InputDump::OnSetAttributeDouble(short attribute, double value) {
  writer.Double(attribute, value);
  return receiver->OnSetAttributeDouble(attribute, value);
}

int QJT_InputDump::OnSetAttributePoint(short attribute, QJT_Point value) {
  writer.Point(attribute, value);
  return receiver->OnSetAttributePoint(attribute, value);
}

int QJT_InputDump::OnSetAttributeDateTime(short attribute, const char* value) {
  if (value == nullptr) return 2;
  writer.DateTime(attribute, value);
  return receiver->OnSetAttributeDateTime(attribute, value);
}

int QJT_InputDump::OnSetAttributeBool(short attribute, bool value) {
  writer.Bool(attribute, value);
  return receiver->OnSetAttributeBool(attribute, value);
}

int QJT_InputDump::OnSetAttributeMeasure(short attribute, QJT_Measure value) {
  writer.Measure(attribute, value);
  return receiver->OnSetAttributeMeasure(attribute, value);
}

int QJT_InputDump::OnSetAttributeDMeasure(short attribute, QJT_DMeasure value) {
  writer.DMeasure(attribute, value);
  return receiver->OnSetAttributeDMeasure(attribute, value);
}

int QJT_InputDump::OnSetAttributeAngle(short attribute, QJT_Angle value) {
  writer.Angle(attribute, value);
  return receiver->OnSetAttributeAngle(attribute, value);
}

int QJT_InputDump::OnSetAttributeUID(short attribute, QJT_UID value) {
  writer.UID(attribute, value);
  return receiver->OnSetAttributeUID(attribute, value);
}

int QJT_InputDump::OnDeleteAttribute(short attribute) {
  writer.DeleteAttribute(attribute);
  return receiver->OnDeleteAttribute(attribute);
}

int QJT_InputDump::OnAddChildRelation(QJT_UID other) {
  writer.ChildRelation(other);
  return receiver->OnAddChildRelation(other);
}

int QJT_InputDump::OnAddStrongChildRelation(QJT_UID other) {
  writer.StrongChildRelation(other);
  return receiver->OnAddStrongChildRelation(other);
}

int QJT_InputDump::OnAddParentRelation(QJT_UID other) {
  writer.ParentRelation(other);
  return receiver->OnAddParentRelation(other);
}

int QJT_InputDump::OnAddStrongParentRelation(QJT_UID other) {
  writer.StrongParentRelation(other);
  return receiver->OnAddStrongParentRelation(other);
}

int QJT_InputDump::OnDeleteRelation(QJT_UID other) {
  writer.DeleteRelation(other);
  return receiver->OnDeleteRelation(other);
}

int QJT_InputDump::OnAddGeometry(QJT_Geometry* geometry) {
  // The writer takes a reference, so null has to stop here.
  if (geometry == nullptr) return 2;
  writer.Geometry(*geometry);
  // The receiver gets the caller's geometry itself, not a copy; the writer saw it through a const
  // reference.
  return receiver->OnAddGeometry(geometry);
}

int QJT_InputDump::OnDeleteGeometry() {
  writer.DeleteGeometry();
  return receiver->OnDeleteGeometry();
}

}  // namespace qjt
