// QJT_FilterTable and QJT_TableFilter: the filter's answers worked out once.
// A QJT_FilterTable holds, for every object type of a dictionary, whether
// the filter data allows it and which attribute numbers it lets pass for it,
// by the same rules as QJT_FilterImpl (it asks QJT_FilterImpl while it is
// built); it owns copies of everything, so neither the data nor the
// dictionary need outlive it. QJT_TableFilter is QJT_Filter over such a
// table: the same calls pass, with the same results, but the current
// object's answers are found once per object header and each attribute call
// costs one bit test. QJT_FilterBits::GetTable gives the table of built
// bits. A table is never changed once built, so any number of threads and
// filters may read it; a filter carries the state of one stream and must
// not outlive its table or its receiver.
#ifndef QJT_FILTER_TABLE_H
#define QJT_FILTER_TABLE_H

#include <cstdint>
#include <memory>

#include "qjt/dictionary.h"
#include "qjt/export.h"
#include "qjt/interfaces.h"

// Every object type's answers of one filter data over one dictionary.
class QJT_EXPORT QJT_FilterTable {
 public:
  // One object type's answers, and all of them (their layout is the
  // library's own).
  struct Row;
  struct Storage;

  // A table that allows nothing.
  QJT_FilterTable();
  // The answers of "data" (one record per domain) over "dtd".
  // REQUIRES: what QJT_FilterImpl requires of the two.
  QJT_FilterTable(const QJT_FilterData* data, const QJT_DTD& dtd);
  QJT_FilterTable(QJT_FilterTable&& other) noexcept;
  QJT_FilterTable& operator=(QJT_FilterTable&& other) noexcept;
  QJT_FilterTable(const QJT_FilterTable&) = delete;
  QJT_FilterTable& operator=(const QJT_FilterTable&) = delete;
  ~QJT_FilterTable();

  // The row of object type "type", or null for a number the dictionary does
  // not hold. Valid while the table lives and is not assigned to.
  const Row* RowOf(short type) const;

  // Whether object type "type" passes, as QJT_FilterImpl answers.
  bool IsObjectAllowed(short type) const;
  // Whether "attribute" passes for "type", as QJT_FilterImpl answers.
  bool IsAttributeAllowed(short type, short attribute) const;

 private:
  friend class QJT_TableFilter;
  std::unique_ptr<Storage> storage;  // null for the empty table
};

// QJT_Filter's rules over a QJT_FilterTable: pass it to Decode in place of
// "receiver".
class QJT_EXPORT QJT_TableFilter : public QJT_InputInterface {
 public:
  // Passes what "table" allows on to "receiver"; neither is owned.
  QJT_TableFilter(QJT_InputInterface* receiver, const QJT_FilterTable& table);
  // Copies share receiver and table and take over the pass state.
  QJT_TableFilter(const QJT_TableFilter& other) = default;
  QJT_TableFilter& operator=(const QJT_TableFilter& other) = default;
  ~QJT_TableFilter() override;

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
  bool Passes(short attribute) const;

  QJT_InputInterface* receiver;           // not owned
  const QJT_FilterTable::Storage* table;  // not owned; null for the empty table
  // The row of the current object's type once one of its headers passed;
  // null otherwise. "live" is "current" while the object's calls pass.
  const QJT_FilterTable::Row* current;
  const QJT_FilterTable::Row* live;
  bool passing;
};

#endif  // QJT_FILTER_TABLE_H
