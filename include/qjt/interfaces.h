// The two faces of a change stream. A producer drives a QJT_OutputInterface
// (from cQJT_BufferEncoder); a consumer implements QJT_InputInterface and is
// driven by cQJT_BufferDecoder. The declaration order of the virtual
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

class QJT_EXPORT QJT_OutputInterface {
 public:
  QJT_OutputInterface() = default;
  QJT_OutputInterface(const QJT_OutputInterface&) = default;
  QJT_OutputInterface& operator=(const QJT_OutputInterface&) = default;
  virtual ~QJT_OutputInterface();

  virtual int StartTransaction() = 0;
  virtual int EndTransaction() = 0;
  virtual int StartCommand(short clientProduct, unsigned short clientId) = 0;
  virtual int EndCommand() = 0;
  virtual int AddObject(QJT_UID object) = 0;
  virtual int ModifyObject(QJT_UID object) = 0;
  virtual int EndObjectUpdate() = 0;
  virtual int DeleteObject(QJT_UID object) = 0;
  virtual int SetAttributeChar(short attribute, char value) = 0;
  virtual int SetAttributeShort(short attribute, short value) = 0;
  virtual int SetAttributeLong(short attribute, std::int32_t value) = 0;
  virtual int SetAttributeDouble(short attribute, double value) = 0;
  virtual int SetAttributeString(short attribute, const char* value) = 0;
  virtual int SetAttributePoint(short attribute, QJT_Point value) = 0;
  virtual int SetAttributeBool(short attribute, bool value) = 0;
  virtual int SetAttributeMeasure(short attribute, QJT_Measure value) = 0;
  virtual int SetAttributeDMeasure(short attribute, QJT_DMeasure value) = 0;
  virtual int SetAttributeAngle(short attribute, QJT_Angle value) = 0;
  virtual int SetAttributeUID(short attribute, QJT_UID value) = 0;
  virtual int SetAttributeDateTime(short attribute, const char* value) = 0;
  virtual int DeleteAttribute(short attribute) = 0;
  virtual int AddChildRelation(QJT_UID other) = 0;
  virtual int AddStrongChildRelation(QJT_UID other) = 0;
  virtual int AddParentRelation(QJT_UID other) = 0;
  virtual int AddStrongParentRelation(QJT_UID other) = 0;
  virtual int DeleteRelation(QJT_UID other) = 0;
  virtual int AddGeometry(QJT_Geometry* geometry) = 0;
  virtual int DeleteGeometry() = 0;
  // The clientProduct the encoder was begun with; not part of the stream.
  virtual unsigned short GetClientProduct() = 0;
};

class QJT_EXPORT QJT_InputInterface {
 public:
  QJT_InputInterface() = default;
  QJT_InputInterface(const QJT_InputInterface&) = default;
  QJT_InputInterface& operator=(const QJT_InputInterface&) = default;
  virtual ~QJT_InputInterface();

  // A non-zero result refuses the transaction: the decoder delivers nothing
  // more of it. The results of all other operations are not acted upon.
  virtual int OnStartTransaction(unsigned short clientProduct) = 0;
  virtual int OnEndTransaction(unsigned short clientProduct) = 0;
  virtual int OnStartCommand(short clientProduct, unsigned short clientId) = 0;
  virtual int OnEndCommand() = 0;
  virtual int OnAddObject(QJT_UID object) = 0;
  virtual int OnDeleteObject(QJT_UID object) = 0;
  virtual int OnModifyObject(QJT_UID object) = 0;
  virtual int OnEndObjectUpdate() = 0;
  virtual int OnSetAttributeChar(short attribute, char value) = 0;
  virtual int OnSetAttributeShort(short attribute, short value) = 0;
  virtual int OnSetAttributeLong(short attribute, std::int32_t value) = 0;
  virtual int OnSetAttributeString(short attribute, const char* value) = 0;
  virtual int OnSetAttributeDouble(short attribute, double value) = 0;
  virtual int OnSetAttributePoint(short attribute, QJT_Point value) = 0;
  virtual int OnSetAttributeDateTime(short attribute, const char* value) = 0;
  virtual int OnSetAttributeBool(short attribute, bool value) = 0;
  virtual int OnSetAttributeMeasure(short attribute, QJT_Measure value) = 0;
  virtual int OnSetAttributeDMeasure(short attribute, QJT_DMeasure value) = 0;
  virtual int OnSetAttributeAngle(short attribute, QJT_Angle value) = 0;
  virtual int OnSetAttributeUID(short attribute, QJT_UID value) = 0;
  virtual int OnDeleteAttribute(short attribute) = 0;
  virtual int OnAddChildRelation(QJT_UID other) = 0;
  virtual int OnAddStrongChildRelation(QJT_UID other) = 0;
  virtual int OnAddParentRelation(QJT_UID other) = 0;
  virtual int OnAddStrongParentRelation(QJT_UID other) = 0;
  virtual int OnDeleteRelation(QJT_UID other) = 0;
  virtual int OnAddGeometry(QJT_Geometry* geometry) = 0;
  virtual int OnDeleteGeometry() = 0;
};

#endif  // QJT_INTERFACES_H
