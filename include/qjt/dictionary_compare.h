// Dictionaries across versions: QJT_CompareDictionaries lists what changed
// from one QJT_DTD to the next and what each change does to a message written
// under the older one and decoded under the newer; QJT_DictionaryFingerprint
// condenses what decoding depends on into 64 bits, so that a producer and a
// consumer can tell cheaply whether they read numbers alike. Both only read
// the dictionaries (any thread, any number at once); the differences own
// their texts.
#ifndef QJT_DICTIONARY_COMPARE_H
#define QJT_DICTIONARY_COMPARE_H

#include <cstdint>
#include <string>
#include <vector>

#include "qjt/dictionary.h"
#include "qjt/dictionary_check.h"
#include "qjt/export.h"

// What changed. Numbers are positional (domain index * 1000 + place in the
// table), so only what is appended at the end of a table leaves every number
// of the older dictionary meaning what it meant. The comment says whether
// the change is compatible (c) or breaking (b) for messages written under
// the older dictionary and read under the newer.
enum class QJT_DictionaryChange : std::int32_t {
  kDomainAdded,                // c: a domain appended
  kDomainRemoved,              // b: its object types and attributes are gone
  kDomainRenamed,              // c: the domain's name, which decoding does not use
  kPrefixChanged,              // b when the domain has enumerated types: EnumName looks them up by prefix
  kBaseChanged,                // b: the decoder files the domain's kinds under another number
  kAttributeAdded,             // c: appended to the attribute table
  kAttributeInserted,          // b: every later attribute's number grows by one
  kAttributeRemoved,           // b: every later attribute's number shrinks by one, or the last is gone
  kAttributeRenamed,           // c: same number, same kind, another name
  kKindChanged,                // b: the same attribute's values are read in another kind
  kEnumerationChanged,         // b: the same attribute's values lose their names (c when they gain names)
  kObjectAdded,                // c: appended to the object types
  kObjectInserted,             // b: every later object type's number grows by one
  kObjectRemoved,              // b: every later object type's number shrinks by one, or the last is gone
  kObjectRenamed,              // c: same number, another name
  kObjectAttributeAdded,       // c: an object type lists one more attribute
  kObjectAttributeRemoved,     // b: an object type no longer lists an attribute
  kObjectAttributesReordered,  // b: the same attributes at other positions (the filter's bit positions)
  kRelationAdded,              // c: an object type may relate to one more type
  kRelationRemoved,            // b: an object type no longer relates to a type
  kEnumeratorAdded,            // c: a new enumerated type
  kEnumeratorRemoved,          // c: what it did to attributes is told by their own differences
  kEnumeratorKindChanged,      // b: a list became a bit set or the reverse
  kValueAdded,                 // c: a value name appended
  kValueRenumbered,            // b: a value name now stands for another value
  kValueRemoved,               // b: a value name is gone; its value now has another name or none
};

// One difference between two dictionaries.
struct QJT_DictionaryDifference {
  QJT_DictionaryChange change;  // what changed
  bool breaking;                // true when older messages are read differently under the newer dictionary
  std::int32_t domain;          // the domain index
  QJT_DictionaryTable table;    // the table of the entry
  std::int32_t oldNumber;       // the entry's number (or index) in the older dictionary, -1 when it has none
  std::int32_t newNumber;       // the same in the newer one
  std::int32_t item;            // a value index or a listed attribute or relation target, or -1
  std::string name;             // the entry's name (the newer one when renamed), "" when null
  std::string message;          // one readable line: what changed and what it does to older messages
};

// A short constant name of "change" ("attribute inserted", ...); "?" for a
// value outside the enumeration.
QJT_EXPORT const char* QJT_DictionaryChangeName(QJT_DictionaryChange change);

// Every difference from "older" to "newer", domains in index order; in each
// the domain, its attributes, object types and enumerated types, each table
// in order. Entries are matched by name where each name of a table is given
// and unique in both versions (so an insertion is told as one, with the
// numbers it shifts), else by position. An empty result means that the two
// decode every message alike. Arrays QJT_CheckDictionary reports as
// unreadable are read as empty.
QJT_EXPORT std::vector<QJT_DictionaryDifference> QJT_CompareDictionaries(const QJT_DTD& older,
                                                                         const QJT_DTD& newer);

// True when any of "differences" is breaking.
QJT_EXPORT bool QJT_IsBreaking(const std::vector<QJT_DictionaryDifference>& differences);

// The 64-bit FNV-1a hash of the bytes below, the same on every platform.
// Integers are written little-endian: u8, u32 and i32 of 1 and 4 bytes; a
// text is its u32 length and its bytes, a null text the same as "".
//
//   dictionary := u8(1) u32(domainCount) domain*
//   domain     := i32(base) u32(attributeCount) attribute*
//                 u32(objectCount) object*
//   attribute  := u8(kind) (u8(0) | u8(1) i32(enumKind) u32(valueCount) text*)
//   object     := u32(attributeCount) i32(attributeNumber)*
//                 u32(relationCount) i32(relationTarget)*
//
// "kind" is the code the decoder resolves the type name to (0 none, 1 char,
// 2 short or enumerated, 3 long, 4 string, 5 double, 6 QJT_Point, 7
// QJT_UID, 8 dateTime, 9 bool, 10 QJT_Measure, 11 QJT_DMeasure, 12
// QJT_Angle); u8(1) follows when EnumName finds an enumerated type for the
// type name, with that type's kind and value names. So the fingerprint does
// not depend on the names of domains, object types, attributes and
// enumerated types, on prefixes, on relation numbers, nor on a type name
// beyond the kind it resolves to and the value names EnumName finds
// through it; enumerated types that no attribute's lookup finds do not
// count.
QJT_EXPORT std::uint64_t QJT_DictionaryFingerprint(const QJT_DTD& dtd);

#endif  // QJT_DICTIONARY_COMPARE_H
