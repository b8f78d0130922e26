// QJT_TableFilter: QJT_Filter's forwarding rules (see filter/filter.cpp),
// with the current object's answers taken from its table's row once per
// header. "current" stands where QJT_Filter keeps "currentType": not null
// exactly while a header of the current object has reached the receiver;
// "live" is "current" while "passing" holds, so that an attribute call of a
// passing object costs one test of its row.
#include "filter/filter_row.h"
#include "qjt/filter_table.h"

QJT_TableFilter::QJT_TableFilter(QJT_InputInterface* receiver, const QJT_FilterTable& table)
    : receiver(receiver), table(table.storage.get()), current(nullptr), live(nullptr), passing(true) {}

namespace {

bool ObjectAllowed(const QJT_FilterTable::Storage* table, short type) {
  const QJT_FilterTable::Row* row = qjt::RowOf(table, type);
  return row != nullptr && row->allowed;
}

}  // namespace

QJT_TableFilter::~QJT_TableFilter() = default;

// An attribute call passes while the object does, when its row lets it; the
// record keys pass whenever the object's calls do, inside an object or not.
inline bool QJT_TableFilter::Passes(short attribute) const {
  if (live != nullptr) {
    const auto offset = static_cast<std::uint32_t>(static_cast<std::int32_t>(attribute) - live->first);
    if (offset < live->span && qjt::FilterBit(live->bits, static_cast<int>(offset))) return true;
  }
  return passing && qjt::IsRecordKey(attribute);
}

int QJT_TableFilter::OnStartTransaction(unsigned short clientProduct) {
  passing = true;
  current = live = nullptr;
  return receiver->OnStartTransaction(clientProduct);
}
int QJT_TableFilter::OnEndTransaction(unsigned short clientProduct) {
  return receiver->OnEndTransaction(clientProduct);
}
int QJT_TableFilter::OnStartCommand(short clientProduct, unsigned short clientId) {
  return receiver->OnStartCommand(clientProduct, clientId);
}
int QJT_TableFilter::OnEndCommand() { return receiver->OnEndCommand(); }

bool QJT_TableFilter::PassHeader(QJT_UID object) {
  const QJT_FilterTable::Row* row = qjt::RowOf(table, object.type);
  if (row == nullptr || !row->allowed) {
    passing = false;
    live = nullptr;
    return false;
  }
  if (current != nullptr) return false;  // the receiver has this object's header already
  current = row;
  live = passing ? row : nullptr;
  return true;
}

int QJT_TableFilter::OnAddObject(QJT_UID object) {
  return PassHeader(object) ? receiver->OnAddObject(object) : 0;
}

int QJT_TableFilter::OnDeleteObject(QJT_UID object) {
  return ObjectAllowed(table, object.type) ? receiver->OnDeleteObject(object) : 0;
}

int QJT_TableFilter::OnModifyObject(QJT_UID object) {
  return PassHeader(object) ? receiver->OnModifyObject(object) : 0;
}

int QJT_TableFilter::OnEndObjectUpdate() {
  const bool opened = current != nullptr;
  current = live = nullptr;
  passing = true;
  return opened ? receiver->OnEndObjectUpdate() : 0;
}

#define QJT_TABLE_FILTER_ATTRIBUTE(Operation, ValueType)                  \
  int QJT_TableFilter::Operation(short attribute, ValueType value) {      \
    return Passes(attribute) ? receiver->Operation(attribute, value) : 0; \
  }
QJT_TABLE_FILTER_ATTRIBUTE(OnSetAttributeChar, char)
QJT_TABLE_FILTER_ATTRIBUTE(OnSetAttributeShort, short)
QJT_TABLE_FILTER_ATTRIBUTE(OnSetAttributeLong, std::int32_t)
QJT_TABLE_FILTER_ATTRIBUTE(OnSetAttributeString, const char*)
QJT_TABLE_FILTER_ATTRIBUTE(OnSetAttributeDouble, double)
QJT_TABLE_FILTER_ATTRIBUTE(OnSetAttributePoint, QJT_Point)
QJT_TABLE_FILTER_ATTRIBUTE(OnSetAttributeDateTime, const char*)
QJT_TABLE_FILTER_ATTRIBUTE(OnSetAttributeBool, bool)
QJT_TABLE_FILTER_ATTRIBUTE(OnSetAttributeMeasure, QJT_Measure)
QJT_TABLE_FILTER_ATTRIBUTE(OnSetAttributeDMeasure, QJT_DMeasure)
QJT_TABLE_FILTER_ATTRIBUTE(OnSetAttributeAngle, QJT_Angle)
QJT_TABLE_FILTER_ATTRIBUTE(OnSetAttributeUID, QJT_UID)
#undef QJT_TABLE_FILTER_ATTRIBUTE

int QJT_TableFilter::OnDeleteAttribute(short attribute) {
  return Passes(attribute) ? receiver->OnDeleteAttribute(attribute) : 0;
}

#define QJT_TABLE_FILTER_RELATION(Operation)                                             \
  int QJT_TableFilter::Operation(QJT_UID other) {                                        \
    return passing && ObjectAllowed(table, other.type) ? receiver->Operation(other) : 0; \
  }
QJT_TABLE_FILTER_RELATION(OnAddChildRelation)
QJT_TABLE_FILTER_RELATION(OnAddStrongChildRelation)
QJT_TABLE_FILTER_RELATION(OnAddParentRelation)
QJT_TABLE_FILTER_RELATION(OnAddStrongParentRelation)
QJT_TABLE_FILTER_RELATION(OnDeleteRelation)
#undef QJT_TABLE_FILTER_RELATION

int QJT_TableFilter::OnAddGeometry(QJT_Geometry* geometry) {
  return passing ? receiver->OnAddGeometry(geometry) : 0;
}
int QJT_TableFilter::OnDeleteGeometry() { return passing ? receiver->OnDeleteGeometry() : 0; }
