// The filter's tests and its forwarding rules. An object's calls pass only
// while "passing" holds; a dropped add or modify clears it and only the end
// of the object update sets it again. "currentType" is not -1 exactly while
// a header of the current object has reached the receiver: then no further
// header does, and the end does. Deletions of objects and the transaction
// and command frame are judged on their own; each transaction starts from
// the initial state, whatever an exception left behind.
#include "qjt/filter.h"

#include <cassert>
#include <cstdint>

#include "dictionary/numbering.h"
#include "filter/filter_bits.h"
#include "format/format.h"

QJT_FilterImpl::QJT_FilterImpl() : filterData(nullptr), dtd(nullptr) {}
QJT_FilterImpl::~QJT_FilterImpl() = default;

void QJT_FilterImpl::SetFD(const QJT_FilterData* data) { filterData = data; }
void QJT_FilterImpl::SetDTD(const QJT_DTD* dictionary) { dtd = dictionary; }

bool QJT_FilterImpl::IsObjectAllowed(short type) {
  assert(filterData != nullptr && dtd != nullptr);
  if (type < 0) return false;
  const int d = qjt::DomainIndex(type);
  if (d >= dtd->domainCount) return false;
  const int l = qjt::LocalIndex(type);
  if (l >= dtd->domains[d].objectCount) return false;
  return qjt::FilterBit(filterData[d].objects, l);
}

bool QJT_FilterImpl::IsAttributeAllowed(short type, short attribute) {
  assert(filterData != nullptr && dtd != nullptr);
  // The message format's own record keys.
  if (qjt::IsRecordKey(attribute)) return true;
  if (attribute < 0) return false;

  // The global set of the attribute's own domain, when it has one.
  const int a = qjt::DomainIndex(attribute);
  if (a >= dtd->domainCount) return false;
  if (const unsigned char* global = filterData[a].globalAttributes) {
    const int l = qjt::LocalIndex(attribute);
    if (l >= dtd->domains[a].attributeCount || !qjt::FilterBit(global, l)) return false;
  }

  // The per-object set of the object type's domain, by the attribute's
  // position in the object type's list (-1 also for a type that leads nowhere).
  const short position = Glob2Loc(type, attribute);
  if (position == -1) return false;
  const unsigned char* const* perObject = filterData[qjt::DomainIndex(type)].objectAttributes;
  if (perObject == nullptr) return false;
  const unsigned char* bits = perObject[qjt::LocalIndex(type)];
  return bits != nullptr && qjt::FilterBit(bits, position);
}

short QJT_FilterImpl::Glob2Loc(short type, short attribute) {
  if (type < 0) return -1;
  const QJT_DTDObject* object = qjt::ObjectOf(*dtd, type);
  if (object == nullptr) return -1;
  // The first position whose entry is the attribute widened to 32 bits;
  // positions beyond 32767 cannot be returned.
  const std::int32_t wanted = attribute;
  const std::int32_t count =
      object->attributeCount <= qjt::kHighestNumber ? object->attributeCount : qjt::kHighestNumber + 1;
  for (std::int32_t k = 0; k < count; ++k) {
    if (object->attributes[k] == wanted) return static_cast<short>(k);
  }
  return -1;
}

QJT_Filter::QJT_Filter(QJT_InputInterface* receiver, const QJT_FilterData* filterData, const QJT_DTD* dtd)
    : receiver(receiver), passing(true), currentType(-1) {
  impl.SetFD(filterData);
  impl.SetDTD(dtd);
}

QJT_Filter::QJT_Filter(const QJT_Filter& other)
    : QJT_InputInterface(other),
      receiver(other.receiver),
      impl(other.impl),
      passing(other.passing),
      currentType(other.currentType) {}

QJT_Filter& QJT_Filter::operator=(const QJT_Filter& other) {
  receiver = other.receiver;
  impl = other.impl;
  passing = other.passing;
  currentType = other.currentType;
  return *this;
}

QJT_Filter::~QJT_Filter() = default;

int QJT_Filter::OnStartTransaction(unsigned short clientProduct) {
  passing = true;
  currentType = -1;
  return receiver->OnStartTransaction(clientProduct);
}
int QJT_Filter::OnEndTransaction(unsigned short clientProduct) {
  return receiver->OnEndTransaction(clientProduct);
}
int QJT_Filter::OnStartCommand(short clientProduct, unsigned short clientId) {
  return receiver->OnStartCommand(clientProduct, clientId);
}
int QJT_Filter::OnEndCommand() { return receiver->OnEndCommand(); }

bool QJT_Filter::PassHeader(QJT_UID object) {
  if (!impl.IsObjectAllowed(object.type)) {
    passing = false;
    return false;
  }
  if (currentType != -1) return false;  // the receiver has this object's header already
  currentType = object.type;
  return true;
}

int QJT_Filter::OnAddObject(QJT_UID object) { return PassHeader(object) ? receiver->OnAddObject(object) : 0; }

int QJT_Filter::OnDeleteObject(QJT_UID object) {
  return impl.IsObjectAllowed(object.type) ? receiver->OnDeleteObject(object) : 0;
}

int QJT_Filter::OnModifyObject(QJT_UID object) {
  return PassHeader(object) ? receiver->OnModifyObject(object) : 0;
}

int QJT_Filter::OnEndObjectUpdate() {
  const bool opened = currentType != -1;
  currentType = -1;
  passing = true;
  return opened ? receiver->OnEndObjectUpdate() : 0;
}

// An attribute call passes when the current object does and the attribute
// is allowed for its type.
#define QJT_FILTER_ATTRIBUTE(Operation, ValueType)                    \
  int QJT_Filter::Operation(short attribute, ValueType value) {       \
    return passing && impl.IsAttributeAllowed(currentType, attribute) \
               ? receiver->Operation(attribute, value)                \
               : 0;                                                   \
  }
QJT_FILTER_ATTRIBUTE(OnSetAttributeChar, char)
QJT_FILTER_ATTRIBUTE(OnSetAttributeShort, short)
QJT_FILTER_ATTRIBUTE(OnSetAttributeLong, std::int32_t)
QJT_FILTER_ATTRIBUTE(OnSetAttributeString, const char*)
QJT_FILTER_ATTRIBUTE(OnSetAttributeDouble, double)
QJT_FILTER_ATTRIBUTE(OnSetAttributePoint, QJT_Point)
QJT_FILTER_ATTRIBUTE(OnSetAttributeDateTime, const char*)
QJT_FILTER_ATTRIBUTE(OnSetAttributeBool, bool)
QJT_FILTER_ATTRIBUTE(OnSetAttributeMeasure, QJT_Measure)
QJT_FILTER_ATTRIBUTE(OnSetAttributeDMeasure, QJT_DMeasure)
QJT_FILTER_ATTRIBUTE(OnSetAttributeAngle, QJT_Angle)
QJT_FILTER_ATTRIBUTE(OnSetAttributeUID, QJT_UID)
#undef QJT_FILTER_ATTRIBUTE

int QJT_Filter::OnDeleteAttribute(short attribute) {
  return passing && impl.IsAttributeAllowed(currentType, attribute) ? receiver->OnDeleteAttribute(attribute)
                                                                    : 0;
}

// A relation is judged by the type of the object it leads to.
#define QJT_FILTER_RELATION(Operation)                                                   \
  int QJT_Filter::Operation(QJT_UID other) {                                             \
    return passing && impl.IsObjectAllowed(other.type) ? receiver->Operation(other) : 0; \
  }
QJT_FILTER_RELATION(OnAddChildRelation)
QJT_FILTER_RELATION(OnAddStrongChildRelation)
QJT_FILTER_RELATION(OnAddParentRelation)
QJT_FILTER_RELATION(OnAddStrongParentRelation)
QJT_FILTER_RELATION(OnDeleteRelation)
#undef QJT_FILTER_RELATION

int QJT_Filter::OnAddGeometry(QJT_Geometry* geometry) {
  return passing ? receiver->OnAddGeometry(geometry) : 0;
}
int QJT_Filter::OnDeleteGeometry() { return passing ? receiver->OnDeleteGeometry() : 0; }
