// QJT_Filter: an input interface in front of another that passes on only the
// objects, attributes and relations that the filter data allows. It owns
// nothing: the receiver, filter data and dictionary must outlive it. A filter
// carries the state of one stream; the data it reads may be shared. The
// receiver gets an object's end exactly when it got one of its headers, and
// never two headers without an end between.
#ifndef QJT_FILTER_H
#define QJT_FILTER_H

#include "qjt/dictionary.h"
#include "qjt/export.h"
#include "qjt/interfaces.h"

// The tests: maps object type and attribute numbers to the filter bits.
// REQUIRES: both pointers set before the first test.
class QJT_EXPORT QJT_FilterImpl {
 public:
  QJT_FilterImpl();
  QJT_FilterImpl(const QJT_FilterImpl&) = default;
  QJT_FilterImpl& operator=(const QJT_FilterImpl&) = default;
  ~QJT_FilterImpl();

  // The filter data to test against, one record per domain (not owned).
  void SetFD(const QJT_FilterData* data);
  // The dictionary the numbers belong to (not owned).
  void SetDTD(const QJT_DTD* dictionary);

  // Whether object type "type" passes: its domain's object bit.
  bool IsObjectAllowed(short type);
  // 991 to 999 always pass; otherwise both the global set of the attribute's
  // domain (when present) and the object type's own set must allow it.
  bool IsAttributeAllowed(short type, short attribute);

 private:
  // Position of "attribute" in the attribute list of "type", or -1.
  short Glob2Loc(short type, short attribute);

  const QJT_FilterData* filterData;
  const QJT_DTD* dtd;
};

// The filter itself: pass it to Decode in place of "receiver".
class QJT_EXPORT QJT_Filter : public QJT_InputInterface {
 public:
  // Passes what "filterData" allows, by the numbers of "dtd", on to
  // "receiver"; none of the three is owned.
  QJT_Filter(QJT_InputInterface* receiver, const QJT_FilterData* filterData, const QJT_DTD* dtd);
  // Copies share receiver and data and take over the pass state.
  QJT_Filter(const QJT_Filter& other);
  // As the copy: shares receiver and data, takes over the pass state.
  QJT_Filter& operator=(const QJT_Filter& other);
  ~QJT_Filter() override;

  int OnStartTransaction(unsigned short clientProduct) override;
  int OnEndTransaction(unsigned short clientProduct) override;
  int OnStartCommand(short clientProduct, unsigned short clientId) override;
  int OnEndCommand() override;
  int OnAddObject(QJT_UID object) override;
  int OnDeleteObject(QJT_UID object) override;
  int OnModifyObject(QJT_UID object) override;
  int OnEndObjectUpdate() override;
  int OnSetAttributeChar(short attribute, char value) override;
  int OnSetAttributeShort(short attribute, short value) override;
  int OnSetAttributeLong(short attribute, std::int32_t value) override;
  int OnSetAttributeString(short attribute, const char* value) override;
  int OnSetAttributeDouble(short attribute, double value) override;
  int OnSetAttributePoint(short attribute, QJT_Point value) override;
  int OnSetAttributeDateTime(short attribute, const char* value) override;
  int OnSetAttributeBool(short attribute, bool value) override;
  int OnSetAttributeMeasure(short attribute, QJT_Measure value) override;
  int OnSetAttributeDMeasure(short attribute, QJT_DMeasure value) override;
  int OnSetAttributeAngle(short attribute, QJT_Angle value) override;
  int OnSetAttributeUID(short attribute, QJT_UID value) override;
  int OnDeleteAttribute(short attribute) override;
  int OnAddChildRelation(QJT_UID other) override;
  int OnAddStrongChildRelation(QJT_UID other) override;
  int OnAddParentRelation(QJT_UID other) override;
  int OnAddStrongParentRelation(QJT_UID other) override;
  int OnDeleteRelation(QJT_UID other) override;
  int OnAddGeometry(QJT_Geometry* geometry) override;
  int OnDeleteGeometry() override;

 private:
  // Whether an add or modify of "object" reaches the receiver: an allowed
  // type, and the first such header of the object.
  bool PassHeader(QJT_UID object);

  QJT_InputInterface* receiver;  // not owned
  QJT_FilterImpl impl;
  bool passing;
  short currentType;
};

#endif  // QJT_FILTER_H
