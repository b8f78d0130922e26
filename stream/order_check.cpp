/*
 * Guards an output interface against calls that come out of order. Three flags track the open
 * transaction, command and object, and a fourth remembers that the transaction has ended; a call
 * that doesn't fit them is counted and answered with 2 without reaching the interface behind.
 * Calls that fit are forwarded, and their result is returned unchanged. Attribute calls must also
 * name a number that the format's tables carry. After a completed transaction, Reset is needed
 * before another can start.
 */
#include "qjt/order_check.h"

#include <cstring>

#include "format/format.h"

bool QJT_CarriesAttribute(QJT_AttributeCall call, short attribute) {
  // Setting and deleting have separate tests, so a number may pass for one and fail for the other.
  return call == QJT_CallDeleteAttribute ? qjt::CarriesDeleteAttribute(attribute)
                                         : qjt::CarriesSetAttribute(attribute);
}

bool QJT_CarriesText(const char* text, std::size_t length) {
  // A length of 0 passes without a look at the pointer, which may then be null. Otherwise a zero
  // byte within the length fails: the four bytes a, b, 0, c fail with length 4 and pass with
  // length 2.
  return length == 0 || std::memchr(text, '\0', length) == nullptr;
}

// Keeps the pointer to the interface behind and calls it without a null test, so it must be valid
// for as long as calls are made.
QJT_OrderCheck::QJT_OrderCheck(QJT_OutputInterface* next, bool objectsInCommands)
    : next(next), objectsInCommands(objectsInCommands) {}

QJT_OrderCheck::~QJT_OrderCheck() = default;

// Returns to the state before a transaction and clears the count of refusals. The interface behind
// and the objectsInCommands setting stay, and nothing is forwarded, so that interface has to be
// reset on its own if it keeps state.
void QJT_OrderCheck::Reset() {
  inTransaction = false;
  transactionEnded = false;
  inCommand = false;
  inObject = false;
  refused = 0;
}

// Shared exit of the refused calls. It leaves the four state flags alone, so the caller may go on
// with a call that fits.
int QJT_OrderCheck::Refuse() {
  ++refused;
  return 2;
}

// Tells whether an object may be added, modified or deleted now. Between commands, the answer is
// no with objectsInCommands set and yes without it; inside a command the setting makes no
// difference. Objects don't nest, so an open one blocks the step.
bool QJT_OrderCheck::ObjectStepAllowed() const {
  return inTransaction && !inObject && (inCommand || !objectsInCommands);
}

// Each call is checked against the state, passed on, and changes the state
// only when the interface behind accepts it.

int QJT_OrderCheck::StartTransaction() {
  // Testing transactionEnded allows one completed transaction for each Reset.
  if (inTransaction || transactionEnded) return Refuse();
  const int result = next->StartTransaction();
  if (result == 0) inTransaction = true;
  return result;
}

int QJT_OrderCheck::EndTransaction() {
  // Closing goes from the inside out. The object is tested apart from the command because without
  // objectsInCommands an object can be open outside one.
  if (!inTransaction || inCommand || inObject) return Refuse();
  const int result = next->EndTransaction();
  // If the interface behind fails, the transaction stays open and the end can be tried again.
  if (result == 0) {
    inTransaction = false;
    transactionEnded = true;
  }
  return result;
}

int QJT_OrderCheck::StartCommand(short clientProduct, unsigned short clientId) {
  if (!inTransaction || inCommand || inObject) return Refuse();
  const int result = next->StartCommand(clientProduct, clientId);
  if (result == 0) inCommand = true;
  return result;
}

int QJT_OrderCheck::EndCommand() {
  // There is no need to test inTransaction: a command opens only inside a transaction, and
  // EndTransaction refuses while one is open.
  if (!inCommand || inObject) return Refuse();
  const int result = next->EndCommand();
  if (result == 0) inCommand = false;
  return result;
}

int QJT_OrderCheck::AddObject(QJT_UID object) {
  if (!ObjectStepAllowed()) return Refuse();
  const int result = next->AddObject(object);
  if (result == 0) inObject = true;
  return result;
}

int QJT_OrderCheck::ModifyObject(QJT_UID object) {
  if (!ObjectStepAllowed()) return Refuse();
  const int result = next->ModifyObject(object);
  // The same flag as in AddObject, so EndObjectUpdate closes an added and a modified object alike.
  if (result == 0) inObject = true;
  return result;
}

int QJT_OrderCheck::EndObjectUpdate() {
  if (!inObject) return Refuse();
  const int result = next->EndObjectUpdate();
  if (result == 0) inObject = false;
  return result;
}

int QJT_OrderCheck::DeleteObject(QJT_UID object) {
  // A deletion opens no object, so no EndObjectUpdate belongs to it and the state stays the same.
  return ObjectStepAllowed() ? next->DeleteObject(object) : Refuse();
}

// Items of an object: passed on only inside one, and they change nothing.
// An attribute call passes only on a number the message carries.

bool QJT_OrderCheck::SetAllowed(short attribute) const {
  // Checks the number only. Whether the value's type suits the attribute is not tested here.
  return inObject && qjt::CarriesSetAttribute(attribute);
}

int QJT_OrderCheck::SetAttributeChar(short attribute, char value) {
  return SetAllowed(attribute) ? next->SetAttributeChar(attribute, value) : Refuse();
}
int QJT_OrderCheck::SetAttributeShort(short attribute, short value) {
  return SetAllowed(attribute) ? next->SetAttributeShort(attribute, value) : Refuse();
}
int QJT_OrderCheck::SetAttributeLong(short attribute, std::int32_t value) {
  return SetAllowed(attribute) ? next->SetAttributeLong(attribute, value) : Refuse();
}
int QJT_OrderCheck::SetAttributeDouble(short attribute, double value) {
  return SetAllowed(attribute) ? next->SetAttributeDouble(attribute, value) : Refuse();
}
int QJT_OrderCheck::SetAttributeString(short attribute, const char* value) {
  return SetAllowed(attribute) ? next->SetAttributeString(attribute, value) : Refuse();
}
int QJT_OrderCheck::SetAttributePoint(short attribute, QJT_Point value) {
  return SetAllowed(attribute) ? next->SetAttributePoint(attribute, value) : Refuse();
}
int QJT_OrderCheck::SetAttributeBool(short attribute, bool value) {
  return SetAllowed(attribute) ? next->SetAttributeBool(attribute, value) : Refuse();
}
int QJT_OrderCheck::SetAttributeMeasure(short attribute, QJT_Measure value) {
  return SetAllowed(attribute) ? next->SetAttributeMeasure(attribute, value) : Refuse();
}
int QJT_OrderCheck::SetAttributeDMeasure(short attribute, QJT_DMeasure value) {
  return SetAllowed(attribute) ? next->SetAttributeDMeasure(attribute, value) : Refuse();
}
int QJT_OrderCheck::SetAttributeAngle(short attribute, QJT_Angle value) {
  return SetAllowed(attribute) ? next->SetAttributeAngle(attribute, value) : Refuse();
}
int QJT_OrderCheck::SetAttributeUID(short attribute, QJT_UID value) {
  return SetAllowed(attribute) ? next->SetAttributeUID(attribute, value) : Refuse();
}
int QJT_OrderCheck::SetAttributeDateTime(short attribute, const char* value) {
  return SetAllowed(attribute) ? next->SetAttributeDateTime(attribute, value) : Refuse();
}
int QJT_OrderCheck::DeleteAttribute(short attribute) {
  return inObject && qjt::CarriesDeleteAttribute(attribute) ? next->DeleteAttribute(attribute) : Refuse();
}
int QJT_OrderCheck::AddChildRelation(QJT_UID other) {
  // Relations and geometry have no attribute number, so an open object is the sole condition.
  return inObject ? next->AddChildRelation(other) : Refuse();
}
int QJT_OrderCheck::AddStrongChildRelation(QJT_UID other) {
  return inObject ? next->AddStrongChildRelation(other) : Refuse();
}
int QJT_OrderCheck::AddParentRelation(QJT_UID other) {
  return inObject ? next->AddParentRelation(other) : Refuse();
}
int QJT_OrderCheck::AddStrongParentRelation(QJT_UID other) {
  return inObject ? next->AddStrongParentRelation(other) : Refuse();
}
int QJT_OrderCheck::DeleteRelation(QJT_UID other) {
  return inObject ? next->DeleteRelation(other) : Refuse();
}
int QJT_OrderCheck::AddGeometry(QJT_Geometry* geometry) {
  return inObject ? next->AddGeometry(geometry) : Refuse();
}
int QJT_OrderCheck::DeleteGeometry() { return inObject ? next->DeleteGeometry() : Refuse(); }

// Passed on in any state, since it only asks for a value and is no part of the stream.
unsigned short QJT_OrderCheck::GetClientProduct() { return next->GetClientProduct(); }
