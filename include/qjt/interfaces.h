// The two faces of a change stream. A producer drives a QJT_OutputInterface
// (from cQJT_BufferEncoder); a consumer implements QJT_InputInterface and is
// driven by cQJT_BufferDecoder (deriving from QJT_InputBase, input_base.h,
// it overrides only the calls it needs). The declaration order of the virtual
// operations is the binary interface: never reorder them.
//
// Every operation but GetClientProduct returns 0 when the call was accepted
// and non-zero when it was refused (2: a required pointer argument was null).
// Texts and geometries are lent for the duration of one call only.
// Implementations keep per-stream state: one stream, one thread at a time.
#ifndef QJT_INTERFACES_H
#define QJT_INTERFACES_H

#include <cstdint>

#include "qjt/export.h"
#include "qjt/types.h"

class QJT_Geometry;

// The producer's side: each call writes one record of the message.
class QJT_EXPORT QJT_OutputInterface {
 public:
  QJT_OutputInterface() = default;
  QJT_OutputInterface(const QJT_OutputInterface&) = default;
  QJT_OutputInterface& operator=(const QJT_OutputInterface&) = default;
  virtual ~QJT_OutputInterface();

  // Begins the message's transaction; its header carries the encoder's clientProduct.
  virtual int StartTransaction() = 0;
  // Ends the transaction: the message is complete and EncodeEnd can take it.
  virtual int EndTransaction() = 0;
  // Begins a command: a group of object steps inside the transaction.
  virtual int StartCommand(short clientProduct, unsigned short clientId) = 0;
  // Ends the command begun last.
  virtual int EndCommand() = 0;
  // Begins the update of a new "object"; its attributes, relations and
  // geometries follow, up to EndObjectUpdate.
  virtual int AddObject(QJT_UID object) = 0;
  // Begins the update of an existing "object", up to EndObjectUpdate.
  virtual int ModifyObject(QJT_UID object) = 0;
  // Ends the object update begun by AddObject or ModifyObject.
  virtual int EndObjectUpdate() = 0;
  // Deletes "object": a step of its own, outside any object update.
  virtual int DeleteObject(QJT_UID object) = 0;
  // Sets attribute number "attribute" of the object being updated.
  virtual int SetAttributeChar(short attribute, char value) = 0;
  // Sets a short (or enumerated) attribute.
  virtual int SetAttributeShort(short attribute, short value) = 0;
  // Sets a 32-bit attribute.
  virtual int SetAttributeLong(short attribute, std::int32_t value) = 0;
  // Sets a double attribute.
  virtual int SetAttributeDouble(short attribute, double value) = 0;
  // Sets a text attribute; "value" is lent for the call (null: refused, 2).
  virtual int SetAttributeString(short attribute, const char* value) = 0;
  // Sets a point attribute.
  virtual int SetAttributePoint(short attribute, QJT_Point value) = 0;
  // Sets a bool attribute.
  virtual int SetAttributeBool(short attribute, bool value) = 0;
  // Sets an integer length.
  virtual int SetAttributeMeasure(short attribute, QJT_Measure value) = 0;
  // Sets a floating length.
  virtual int SetAttributeDMeasure(short attribute, QJT_DMeasure value) = 0;
  // Sets an angle.
  virtual int SetAttributeAngle(short attribute, QJT_Angle value) = 0;
  // Sets an attribute that names another object.
  virtual int SetAttributeUID(short attribute, QJT_UID value) = 0;
  // Sets a date-time, written as text (null: refused, 2).
  virtual int SetAttributeDateTime(short attribute, const char* value) = 0;
  // Removes attribute number "attribute" from the object being updated.
  virtual int DeleteAttribute(short attribute) = 0;
  // Relates the object being updated to "other" as its child.
  virtual int AddChildRelation(QJT_UID other) = 0;
  // Relates the object to "other" as its strong child.
  virtual int AddStrongChildRelation(QJT_UID other) = 0;
  // Relates the object to "other" as its parent.
  virtual int AddParentRelation(QJT_UID other) = 0;
  // Relates the object to "other" as its strong parent.
  virtual int AddStrongParentRelation(QJT_UID other) = 0;
  // Removes the object's relation to "other".
  virtual int DeleteRelation(QJT_UID other) = 0;
  // Adds "geometry" to the object; lent for the call (null: refused, 2).
  virtual int AddGeometry(QJT_Geometry* geometry) = 0;
  // Removes the object's geometry.
  virtual int DeleteGeometry() = 0;
  // The clientProduct the encoder was begun with; not part of the stream.
  virtual unsigned short GetClientProduct() = 0;
};

// The consumer's side: the decoder calls these in the order of the message.
class QJT_EXPORT QJT_InputInterface {
 public:
  QJT_InputInterface() = default;
  QJT_InputInterface(const QJT_InputInterface&) = default;
  QJT_InputInterface& operator=(const QJT_InputInterface&) = default;
  virtual ~QJT_InputInterface();

  // The transaction begins. A non-zero result refuses it: the decoder
  // delivers nothing more of it. The results of all other operations are not
  // acted upon.
  virtual int OnStartTransaction(unsigned short clientProduct) = 0;
  // The transaction ended; "clientProduct" is the one its header carried.
  virtual int OnEndTransaction(unsigned short clientProduct) = 0;
  // A command begins.
  virtual int OnStartCommand(short clientProduct, unsigned short clientId) = 0;
  // The command ends.
  virtual int OnEndCommand() = 0;
  // The update of a new "object" begins; it ends with OnEndObjectUpdate.
  virtual int OnAddObject(QJT_UID object) = 0;
  // "object" is deleted.
  virtual int OnDeleteObject(QJT_UID object) = 0;
  // The update of an existing "object" begins.
  virtual int OnModifyObject(QJT_UID object) = 0;
  // The object update ends.
  virtual int OnEndObjectUpdate() = 0;
  // An attribute of the object being updated is set. The decoder reads
  // each value as its attribute's kind in the dictionary says.
  virtual int OnSetAttributeChar(short attribute, char value) = 0;
  // A short or enumerated attribute is set.
  virtual int OnSetAttributeShort(short attribute, short value) = 0;
  // A 32-bit attribute is set.
  virtual int OnSetAttributeLong(short attribute, std::int32_t value) = 0;
  // A text attribute is set (date-times too, from the decoder); "value"
  // is lent for the call.
  virtual int OnSetAttributeString(short attribute, const char* value) = 0;
  // A double attribute is set.
  virtual int OnSetAttributeDouble(short attribute, double value) = 0;
  // A point attribute is set.
  virtual int OnSetAttributePoint(short attribute, QJT_Point value) = 0;
  // A date-time is set. The decoder delivers date-times through
  // OnSetAttributeString; other producers (a list, a dump) may call this.
  virtual int OnSetAttributeDateTime(short attribute, const char* value) = 0;
  // A bool attribute is set.
  virtual int OnSetAttributeBool(short attribute, bool value) = 0;
  // An integer length is set.
  virtual int OnSetAttributeMeasure(short attribute, QJT_Measure value) = 0;
  // A floating length is set.
  virtual int OnSetAttributeDMeasure(short attribute, QJT_DMeasure value) = 0;
  // An angle is set.
  virtual int OnSetAttributeAngle(short attribute, QJT_Angle value) = 0;
  // An attribute naming another object is set.
  virtual int OnSetAttributeUID(short attribute, QJT_UID value) = 0;
  // An attribute is removed from the object.
  virtual int OnDeleteAttribute(short attribute) = 0;
  // "other" becomes the object's child.
  virtual int OnAddChildRelation(QJT_UID other) = 0;
  // "other" becomes the object's strong child.
  virtual int OnAddStrongChildRelation(QJT_UID other) = 0;
  // "other" becomes the object's parent.
  virtual int OnAddParentRelation(QJT_UID other) = 0;
  // "other" becomes the object's strong parent.
  virtual int OnAddStrongParentRelation(QJT_UID other) = 0;
  // The object's relation to "other" is removed.
  virtual int OnDeleteRelation(QJT_UID other) = 0;
  // A geometry is added to the object; lent for the call only.
  virtual int OnAddGeometry(QJT_Geometry* geometry) = 0;
  // The object's geometry is removed.
  virtual int OnDeleteGeometry() = 0;
};

#endif  // QJT_INTERFACES_H
