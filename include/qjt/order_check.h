// QJT_OrderCheck: a producer's guard on the calling order of an output
// interface. It passes every call that comes in order on to the interface
// behind it, unchanged, and returns 2 without passing on a call out of
// order. It points to that interface (not owned, which must outlive it) and
// keeps a few flags of the stream: one stream, one thread at a time. Cheap
// enough to leave in front of the encoder in debug builds.
//
// Out of order, each refused with 2:
// - an attribute, relation or geometry call outside an object;
// - AddObject, ModifyObject or DeleteObject outside a transaction, inside
//   an object, or (with "objectsInCommands") outside a command;
// - a transaction, command or object begun inside one of its kind, or
//   ended when none is open; a command begun outside a transaction;
// - EndCommand with an object open; EndTransaction with a command or an
//   object open;
// - a second StartTransaction after an EndTransaction, until Reset: the
//   encoder keeps only the last transaction before EncodeEnd.
// Not carried by a message, each refused with 2 wherever it stands (the
// decoder would deliver another call, or none; QJT_CarriesAttribute):
// - every SetAttribute... call on attribute -32768..0 or 993..999;
// - DeleteAttribute of -32768..-1, 998 or 32767.
// A call that the interface behind refuses (non-zero) changes no state.
#ifndef QJT_ORDER_CHECK_H
#define QJT_ORDER_CHECK_H

#include <cstddef>
#include <cstdint>

#include "qjt/export.h"
#include "qjt/interfaces.h"

// What a message carries back exactly as it was sent: the rule the order
// check applies, for front ends that check what they read before they call.
enum QJT_AttributeCall : std::int32_t {
  QJT_CallSetAttribute = 0,     // any of the SetAttribute... calls
  QJT_CallDeleteAttribute = 1,  // DeleteAttribute
};

// Whether "call" on "attribute" reaches the consumer as the same call on the
// same number: a set for 1..992 and 1000..32767, a deletion for 0..997 and
// 999..32766. Any thread.
QJT_EXPORT bool QJT_CarriesAttribute(QJT_AttributeCall call, short attribute);
// Whether the "length" bytes at "text" come back as one text: they hold no
// NUL (a text ends at its first). REQUIRES: "text" not null unless "length"
// is 0.
QJT_EXPORT bool QJT_CarriesText(const char* text, std::size_t length);

class QJT_EXPORT QJT_OrderCheck : public QJT_OutputInterface {
 public:
  // "objectsInCommands": object steps only inside a command (the message
  // format also carries them directly in a transaction).
  explicit QJT_OrderCheck(QJT_OutputInterface* next, bool objectsInCommands = false);
  ~QJT_OrderCheck() override;
  QJT_OrderCheck(const QJT_OrderCheck&) = delete;
  QJT_OrderCheck& operator=(const QJT_OrderCheck&) = delete;

  // Starts the next message: call it after EncodeBegin when the check is
  // reused. Clears the state and the count of refused calls.
  void Reset();
  // Calls refused since construction or the last Reset.
  std::uint64_t Refused() const { return refused; }

  int StartTransaction() override;
  int EndTransaction() override;
  int StartCommand(short clientProduct, unsigned short clientId) override;
  int EndCommand() override;
  int AddObject(QJT_UID object) override;
  int ModifyObject(QJT_UID object) override;
  int EndObjectUpdate() override;
  int DeleteObject(QJT_UID object) override;
  int SetAttributeChar(short attribute, char value) override;
  int SetAttributeShort(short attribute, short value) override;
  int SetAttributeLong(short attribute, std::int32_t value) override;
  int SetAttributeDouble(short attribute, double value) override;
  int SetAttributeString(short attribute, const char* value) override;
  int SetAttributePoint(short attribute, QJT_Point value) override;
  int SetAttributeBool(short attribute, bool value) override;
  int SetAttributeMeasure(short attribute, QJT_Measure value) override;
  int SetAttributeDMeasure(short attribute, QJT_DMeasure value) override;
  int SetAttributeAngle(short attribute, QJT_Angle value) override;
  int SetAttributeUID(short attribute, QJT_UID value) override;
  int SetAttributeDateTime(short attribute, const char* value) override;
  int DeleteAttribute(short attribute) override;
  int AddChildRelation(QJT_UID other) override;
  int AddStrongChildRelation(QJT_UID other) override;
  int AddParentRelation(QJT_UID other) override;
  int AddStrongParentRelation(QJT_UID other) override;
  int DeleteRelation(QJT_UID other) override;
  int AddGeometry(QJT_Geometry* geometry) override;
  int DeleteGeometry() override;
  unsigned short GetClientProduct() override;

 private:
  // Counts a call refused and returns 2.
  int Refuse();
  bool ObjectStepAllowed() const;
  bool SetAllowed(short attribute) const;

  QJT_OutputInterface* next;  // not owned
  bool objectsInCommands;
  bool inTransaction = false;
  bool transactionEnded = false;
  bool inCommand = false;
  bool inObject = false;
  std::uint64_t refused = 0;
};

#endif  // QJT_ORDER_CHECK_H
