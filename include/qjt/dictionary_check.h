// The dictionary check: finds what in a QJT_DTD makes the decoder drop values,
// the name lookups miss or the listings print blanks, before any message is
// decoded. It only reads the dictionary (any thread, any number at once) and
// returns problems that own their texts.
#ifndef QJT_DICTIONARY_CHECK_H
#define QJT_DICTIONARY_CHECK_H

#include <cstdint>
#include <string>
#include <vector>

#include "qjt/dictionary.h"
#include "qjt/export.h"

// What is wrong. The comment gives the effect at decode time.
enum class QJT_DictionaryProblemKind : std::int32_t {
  // A count is negative, an array with entries is null, or a domain holds
  // more than 1000 object types or attributes: the entries past the limit
  // (or the whole array) cannot be reached by any number. The check does not
  // read such an array.
  kLayout,
  // The domain's base is not its index * 1000: the decoder files the kinds of
  // its attributes under base + local index, so its own attribute numbers get
  // another entry's kind or none (their values are then dropped).
  kBase,
  // An attribute's type name resolves to no kind (neither a known type name
  // nor any enumerator's name): its values are dropped on every message.
  kUnknownType,
  // An enumerated type without a name: no attribute can name it and EnumName
  // never finds it.
  kUnnamedEnumerator,
  // An enumerated type, or an attribute's enumerated type name, that EnumName
  // will not find: the values arrive as shorts but EnumName gives "".
  kEnumeratorNotFound,
  // An enumerated type whose kind is neither 0 (list) nor 1 (bit set):
  // EnumName gives "" for all its values.
  kEnumeratorKind,
  // An object type lists an attribute number outside -32768..32767 or one that
  // no attribute table holds: its values have no kind of their own (they are
  // dropped unless a wrong base files one there), the listings name it "?",
  // and a domain's global filter set cannot allow it.
  kUnknownAttribute,
  // A relation leads to an object type number that no object type holds: the
  // listing names the target "?", and the filter drops such relations.
  kUnknownTarget,
  // Two entries of one table carry the same name: a lookup by name (the
  // builders', or EnumName for enumerated types) finds only the first.
  kDuplicateName,
  // A stored text is null where the listings print it (a domain's name or
  // prefix, an object type's, attribute's or value's name): it prints as
  // nothing, and a lookup by number gives "?".
  kNullName,

  // Only the dictionary builder reports these (see dictionary_builder.h).
  kUnknownName,    // an attribute, object type, enumerated type or domain named but not declared
  kUnknownNumber,  // a number that leads to no declared entry
  kAmbiguousName,  // a name declared in more than one place it could mean
  kInvalid,        // a declaration the dictionary cannot hold (bad index, too many entries)

  // An attribute declared at number 0 or 991..999 (domain 0), or an object
  // type listing one: its values are not delivered as such (0 never is;
  // 993..999 arrive as an object's header, relations or geometry; 991 and
  // 992 are the keys of the transaction's and command's headers, kept for
  // the format's own records). A declared one drops values; an object
  // type's list is a warning. An empty place there (null name and type) is
  // how a dictionary steps over these numbers, and no problem.
  kUndeliveredNumber,
};

// The table of a domain in which the entry with the problem stands.
enum class QJT_DictionaryTable : std::int32_t {
  kDomain,      // the domain itself ("entry" is -1)
  kObject,      // the object types; "item" a position in its attribute list, or -1
  kRelation,    // the object types; "item" the relation's position in its list
  kAttribute,   // the attribute table
  kEnumerator,  // the enumerated types; "item" a value index, or -1
};

// One problem of a dictionary, with the place it stands at.
struct QJT_DictionaryProblem {
  QJT_DictionaryProblemKind kind;  // what is wrong
  // True when the decoder drops or misreads values because of it (kLayout,
  // kBase, kUnknownType); the dictionary builder refuses such a dictionary.
  bool dropsValues;
  std::int32_t domain;        // the domain index, or -1 when no domain is concerned
  QJT_DictionaryTable table;  // the table of the entry
  std::int32_t entry;         // the entry's index in "table", or -1
  std::int32_t item;          // a position inside the entry (see QJT_DictionaryTable), or -1
  std::int32_t number;        // the attribute, object type or other number involved, or -1
  std::int32_t other;         // the index of the earlier entry of a kDuplicateName, or -1
  std::string name;           // the name (or type name) involved, "" when it is null
  std::string message;        // one readable line: where, what, and what it does
};

// A short constant name of "kind" ("unknown type", "base", ...), for
// listings and logs; "?" for a value outside the enumeration.
QJT_EXPORT const char* QJT_DictionaryProblemKindName(QJT_DictionaryProblemKind kind);

// Examines "dtd" and returns its problems: domains in index order, in each
// the domain, its object types, attributes and enumerated types, each table
// in order. An empty result means none of the above applies. Reads nothing
// past any count, and no array whose count is negative.
QJT_EXPORT std::vector<QJT_DictionaryProblem> QJT_CheckDictionary(const QJT_DTD& dtd);

#endif  // QJT_DICTIONARY_CHECK_H
