/*
 * Passes a producer's output calls on to another QJT_OutputInterface and leaves a record of them
 * on the way. An override that traces works in a fixed order: the writer gets the arguments first,
 * then the receiver gets the same ones and its result goes back to the caller. The trace therefore
 * holds a call even when the receiver rejects it. The two end calls also send the receiver's
 * result through the writer, which has seen the starts and ends. A null text or geometry ends the
 * call before either step.
 */
#include "diagnostics/output_dump.h"

#include <utility>

namespace qjt {

// The name "receiver" in the parentheses is the parameter, which hides the member of the same
// name; the one outside is the member. "out" comes by value and is moved on, so the writer takes
// over the output the caller handed in.
QJT_OutputDump::QJT_OutputDump(QJT_OutputInterface* receiver, TextOut out)
    : writer(std::move(out)), receiver(receiver) {}

// Out of line so that the type information RemoveDump checks lives here.
QJT_OutputDump::~QJT_OutputDump() = default;

int QJT_OutputDump::StartTransaction() {
  writer.StartTransaction();
  return receiver->StartTransaction();
}

// The writer must record the end before TransactionEndResult is asked, since that call judges the
// balance with this end counted. The receiver is called even when the transaction is unbalanced;
// only the returned result changes.
int QJT_OutputDump::EndTransaction() {
  writer.EndTransaction();
  return writer.TransactionEndResult(receiver->EndTransaction());
}

int QJT_OutputDump::StartCommand(short clientProduct, unsigned short clientId) {
  writer.StartCommand(clientProduct, clientId);
  return receiver->StartCommand(clientProduct, clientId);
}

// Works like EndTransaction, one level down: record the end, let the receiver act, then let the
// writer adjust the result. A result other than zero comes back as the receiver gave it.
int QJT_OutputDump::EndCommand() {
  writer.EndCommand();
  return writer.CommandEndResult(receiver->EndCommand());
}

int QJT_OutputDump::AddObject(QJT_UID object) {
  writer.AddObject(object);
  return receiver->AddObject(object);
}

int QJT_OutputDump::ModifyObject(QJT_UID object) {
  writer.ModifyObject(object);
  return receiver->ModifyObject(object);
}

int QJT_OutputDump::EndObjectUpdate() {
  writer.EndObjectUpdate();
  return receiver->EndObjectUpdate();
}

int QJT_OutputDump::DeleteObject(QJT_UID object) {
  writer.DeleteObject(object);
  return receiver->DeleteObject(object);
}

int QJT_OutputDump::SetAttributeChar(short attribute, char value) {
  writer.Char(attribute, value);
  return receiver->SetAttributeChar(attribute, value);
}

int QJT_OutputDump::SetAttributeShort(short attribute, short value) {
  writer.Short(attribute, value);
  return receiver->SetAttributeShort(attribute, value);
}

int QJT_OutputDump::SetAttributeLong(short attribute, std::int32_t value) {
  writer.Long(attribute, value);
  return receiver->SetAttributeLong(attribute, value);
}

int QJT_OutputDump::SetAttributeDouble(short attribute, double value) {
  writer.Double(attribute, value);
  return receiver->SetAttributeDouble(attribute, value);
}

// The null test comes first so that trace and receiver agree: neither learns of the refused call.
int QJT_OutputDump::SetAttributeString(short attribute, const char* value) {
  if (value == nullptr) return 2;
  writer.String(attribute, value);
  return receiver->SetAttributeString(attribute, value);
}

int QJT_OutputDump::SetAttributePoint(short attribute, QJT_Point value) {
  writer.Point(attribute, value);
  return receiver->SetAttributePoint(attribute, value);
}

int QJT_OutputDump::SetAttributeBool(short attribute, bool value) {
  writer.Bool(attribute, value);
  return receiver->SetAttributeBool(attribute, value);
}

int QJT_OutputDump::SetAttributeMeasure(short attribute, QJT_Measure value) {
  writer.Measure(attribute, value);
  return receiver->SetAttributeMeasure(attribute, value);
}

int QJT_OutputDump::SetAttributeDMeasure(short attribute, QJT_DMeasure value) {
  writer.DMeasure(attribute, value);
  return receiver->SetAttributeDMeasure(attribute, value);
}

int QJT_OutputDump::SetAttributeAngle(short attribute, QJT_Angle value) {
  writer.Angle(attribute, value);
  return receiver->SetAttributeAngle(attribute, value);
}

int QJT_OutputDump::SetAttributeUID(short attribute, QJT_UID value) {
  writer.UID(attribute, value);
  return receiver->SetAttributeUID(attribute, value);
}

int QJT_OutputDump::SetAttributeDateTime(short attribute, const char* value) {
  if (value == nullptr) return 2;
  writer.DateTime(attribute, value);
  return receiver->SetAttributeDateTime(attribute, value);
}

int QJT_OutputDump::DeleteAttribute(short attribute) {
  writer.DeleteAttribute(attribute);
  return receiver->DeleteAttribute(attribute);
}

int QJT_OutputDump::AddChildRelation(QJT_UID other) {
  writer.ChildRelation(other);
  return receiver->AddChildRelation(other);
}

int QJT_OutputDump::AddStrongChildRelation(QJT_UID other) {
  writer.StrongChildRelation(other);
  return receiver->AddStrongChildRelation(other);
}

int QJT_OutputDump::AddParentRelation(QJT_UID other) {
  writer.ParentRelation(other);
  return receiver->AddParentRelation(other);
}

int QJT_OutputDump::AddStrongParentRelation(QJT_UID other) {
  writer.StrongParentRelation(other);
  return receiver->AddStrongParentRelation(other);
}

int QJT_OutputDump::DeleteRelation(QJT_UID other) {
  writer.DeleteRelation(other);
  return receiver->DeleteRelation(other);
}

// The test must precede the next line, which dereferences the pointer. The receiver gets the
// caller's own pointer, not a copy made for the trace.
int QJT_OutputDump::AddGeometry(QJT_Geometry* geometry) {
  if (geometry == nullptr) return 2;
  writer.Geometry(*geometry);
  return receiver->AddGeometry(geometry);
}

int QJT_OutputDump::DeleteGeometry() {
  writer.DeleteGeometry();
  return receiver->DeleteGeometry();
}

unsigned short QJT_OutputDump::GetClientProduct() { return receiver->GetClientProduct(); }

}  // namespace qjt
