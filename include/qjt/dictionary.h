// The data dictionary and the filter data: plain structures that the
// consuming application builds, owns and keeps valid and unchanged while a
// decoder or filter refers to them. The library only reads them, so any
// number of threads may read one dictionary at once. QJT_DictionaryBuilder
// and QJT_FilterBuilder (dictionary_builder.h, filter_builder.h) build them
// as objects that own what they point to; QJT_CheckDictionary
// (dictionary_check.h) finds what a hand-made dictionary gets wrong.
//
// Numbering: object type and attribute numbers are domain index * 1000 +
// local index, split by a division that truncates towards zero. The numbers
// 991 to 999 are keys of the message format's own records.
#ifndef QJT_DICTIONARY_H
#define QJT_DICTIONARY_H

#include <cstdint>

#include "qjt/export.h"

// One relation of an object type; the library only lists it.
struct QJT_DTDRelation {
  std::int32_t number;  // the relation's own number
  std::int32_t target;  // object type number of the related type
};

// One object type.
struct QJT_DTDObject {
  const char* name;                  // may be null
  const std::int32_t* attributes;    // full attribute numbers, in -32768..32767
  std::int32_t attributeCount;       // entries in "attributes"
  const QJT_DTDRelation* relations;  // listed only
  std::int32_t relationCount;        // entries in "relations"
};

// One entry of a domain's attribute table. Its type name decides how the
// decoder reads the attribute's values and which call delivers them:
//
//   type name                                kind       delivered by
//   "char", "byte"                           char       OnSetAttributeChar
//   "short", or an enumerated type's name    short      OnSetAttributeShort
//   "long", "int"                            long       OnSetAttributeLong
//   "string", "multi string", "multi double" text       OnSetAttributeString
//   "dateTime"                               text       OnSetAttributeString
//   "double"                                 double     OnSetAttributeDouble
//   "QJT_Point"                              point      OnSetAttributePoint
//   "QJT_UID"                                UID        OnSetAttributeUID
//   "bool"                                   bool       OnSetAttributeBool
//   "QJT_Measure"                            measure    OnSetAttributeMeasure
//   "QJT_DMeasure"                           dmeasure   OnSetAttributeDMeasure
//   "QJT_Angle"                              angle      OnSetAttributeAngle
//
// The names are compared ignoring the case of A to Z; a null type counts as
// "". Any other name gives no kind: that attribute's values are dropped on
// every message, without a fault (QJT_CheckDictionary reports it).
//
// Date-time values arrive as texts through OnSetAttributeString, by design:
// the message carries them as text, and the decoder never calls
// OnSetAttributeDateTime, so a producer's SetAttributeDateTime and the
// consumer's OnSetAttributeString are the two ends of one value.
//
// Enumerated types are matched twice. The kind: a type name equal to the name
// of any enumerator of any domain, ignoring case, gives short. EnumName
// (the value's names) is stricter: the name must have an upper-case 'E' just
// before its first '_', begin with the prefix of a domain (searched in index
// order; a null prefix takes part in no search), and equal one of that
// domain's enumerator names exactly; the first such enumerator decides.
// So name an enumerated type "<prefix>E_<Name>", as "NetE_Status".
struct QJT_DTDAttribute {
  const char* name;  // may be null
  const char* type;  // type name, or an enumerator's name; may be null
};

// One enumerated type. kind 0: values[v] names value v; kind 1: values[k]
// names bit k; other kinds name nothing.
struct QJT_DTDEnumerator {
  const char* name;           // may be null
  const char* const* values;  // the value or bit names; entries may be null
  std::int32_t valueCount;    // entries in "values"
  std::int32_t kind;          // 0 values, 1 bits, anything else names nothing
};

// One domain; its index in QJT_DTD::domains is its domain index.
struct QJT_DTDDomain {
  const char* prefix;                    // may be null
  const char* name;                      // listed only; may be null
  std::int32_t base;                     // domain index * 1000
  const QJT_DTDObject* objects;          // by local object index
  std::int32_t objectCount;              // entries in "objects"
  const QJT_DTDAttribute* attributes;    // by local attribute index
  std::int32_t attributeCount;           // entries in "attributes"
  const QJT_DTDEnumerator* enumerators;  // the enumerated types
  std::int32_t enumeratorCount;          // entries in "enumerators"
};

// A whole dictionary: its domains, by domain index.
struct QJT_DTD {
  const QJT_DTDDomain* domains;  // domain 0 first
  std::int32_t domainCount;      // entries in "domains"
};

// Filter data: one record per domain, in domain index order, domain 0
// included. Bit b of a bit set lives in byte b / 8 with weight 2^(b % 8).
// The queries check no ranges: every index must lie inside its bit set.
class QJT_EXPORT QJT_FilterData {
 public:
  const unsigned char* objects;                  // by local object index; not null
  const unsigned char* const* objectAttributes;  // per object type, by list position; may be null
  const unsigned char* globalAttributes;         // by local attribute index; null restricts nothing

  // Bit "bit" of the set "bits".
  bool GetBit(const unsigned char* const bits, int bit) const;
  // Whether the domain restricts its attributes globally.
  bool HasGlobalAttributes() const;
  // The global bit of local attribute index "attribute" (true without a set).
  bool IsAttributeAllowed(int attribute) const;
  // The bit of list position "position" for local object index "object"
  // (false without a set).
  bool IsObjAttrAllowed(int object, int position) const;
  // The bit of local object index "object".
  bool IsObjectAllowed(int object) const;
};

#endif  // QJT_DICTIONARY_H
