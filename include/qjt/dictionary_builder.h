// The owning dictionary: QJT_DictionaryBuilder declares domains, attributes,
// enumerated types, object types and relations; Build checks them and gives
// a QJT_Dictionary, which owns every text and array of the QJT_DTD it hands
// out. The raw structures of dictionary.h are the layer below: what the
// decoder and filter read. A builder is used by one thread at a time; a built
// dictionary is never changed, so any number of threads may read it at once.
#ifndef QJT_DICTIONARY_BUILDER_H
#define QJT_DICTIONARY_BUILDER_H

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qjt/dictionary.h"
#include "qjt/dictionary_check.h"
#include "qjt/export.h"

// The kinds of attribute value, each standing for the type name the decoder
// resolves (see dictionary.h for the call that delivers each).
enum class QJT_AttributeKind : std::int32_t {
  kChar,         // "char"
  kShort,        // "short"
  kLong,         // "long"
  kString,       // "string"
  kMultiString,  // "multi string": a text, delivered as kString
  kMultiDouble,  // "multi double": a text, delivered as kString
  kDouble,       // "double"
  kPoint,        // "QJT_Point"
  kUID,          // "QJT_UID"
  kDateTime,     // "dateTime": a text, delivered through OnSetAttributeString
  kBool,         // "bool"
  kMeasure,      // "QJT_Measure"
  kDMeasure,     // "QJT_DMeasure"
  kAngle,        // "QJT_Angle"
};

// The type name of "kind", a constant of the library; null for a value
// outside the enumeration.
QJT_EXPORT const char* QJT_AttributeTypeName(QJT_AttributeKind kind);

// QJT_DTDEnumerator::kind.
enum class QJT_EnumeratorKind : std::int32_t {
  kList = 0,    // value v is named by values[v]
  kBitSet = 1,  // bit k of a value is named by values[k]
};

// An attribute or object type, named by its number or by its name. A name is
// looked for in the domain of the entry that refers to it first, then in
// every other domain; found in no domain, or only in several other domains,
// it is an error of Build.
struct QJT_EntryRef {
  // By number "n". The three are implicit so that lists read {1000, "Label"}.
  QJT_EntryRef(std::int32_t n) : byName(false), number(n) {}  // NOLINT: implicit by design
  // By name "n" (null counts as empty).
  QJT_EntryRef(const char* n) : byName(true), number(-1), name(n ? n : "") {}  // NOLINT: implicit by design
  // By name "n".
  QJT_EntryRef(std::string n) : byName(true), number(-1), name(std::move(n)) {}  // NOLINT: implicit by design

  bool byName;          // which of the two refers
  std::int32_t number;  // when !byName
  std::string name;     // when byName
};

// An owning, movable QJT_DTD. The QJT_DTD that GetDTD returns, and every text
// and array it points to, stay valid and unchanged while the dictionary lives
// and is not assigned to; moving the dictionary keeps them where they are (the
// moved-from dictionary is then empty).
class QJT_EXPORT QJT_Dictionary {
 public:
  // A dictionary without domains.
  QJT_Dictionary();
  // A copy of "dtd", texts and arrays included; "dtd" is not referred to
  // afterwards. Arrays QJT_CheckDictionary reports as unreadable (negative
  // count, null with entries) are copied as empty.
  explicit QJT_Dictionary(const QJT_DTD& dtd);
  QJT_Dictionary(QJT_Dictionary&& other) noexcept;
  QJT_Dictionary& operator=(QJT_Dictionary&& other) noexcept;
  QJT_Dictionary(const QJT_Dictionary&) = delete;  // copy explicitly: QJT_Dictionary(other.GetDTD())
  QJT_Dictionary& operator=(const QJT_Dictionary&) = delete;
  ~QJT_Dictionary();

  // The dictionary, for cQJT_BufferDecoder, QJT_Filter and the filter
  // builder; valid as long as this dictionary lives and is not assigned to.
  const QJT_DTD& GetDTD() const;

 private:
  struct Storage;
  std::unique_ptr<Storage> storage;  // null when empty or moved from
};

// True when "problem" makes QJT_DictionaryBuilder::Build refuse: a
// declaration error (kUnknownName, kUnknownNumber, kAmbiguousName, kInvalid)
// or a problem of the check that drops values. The others are warnings.
QJT_EXPORT bool QJT_DictionaryProblemStopsBuild(const QJT_DictionaryProblem& problem);

// Declarations are numbered in order: the attributes and object types of a
// domain get domain index * 1000 + 0, 1, 2, ..., except that attributes
// never get 0 or 991..999, whose values no message delivers: domain 0's
// first attribute is 1, its 991st is 1000, and those places stay empty. Each
// Add returns the number (or index) it gave, or -1 when it refused the
// declaration; Build lists the reason. Names are copied; the builder refers
// to nothing of the caller's.
class QJT_EXPORT QJT_DictionaryBuilder {
 public:
  QJT_DictionaryBuilder();
  QJT_DictionaryBuilder(QJT_DictionaryBuilder&& other) noexcept;
  QJT_DictionaryBuilder& operator=(QJT_DictionaryBuilder&& other) noexcept;
  QJT_DictionaryBuilder(const QJT_DictionaryBuilder&) = delete;
  QJT_DictionaryBuilder& operator=(const QJT_DictionaryBuilder&) = delete;
  ~QJT_DictionaryBuilder();

  // Declares domain "index" (0..32; base index * 1000) with "prefix" (may be
  // null: EnumName then never searches it) and "name". Domains below the
  // highest declared one that are not declared are empty, with name and
  // prefix "". Returns "index", or -1 for an index outside 0..32 or declared
  // before.
  std::int32_t AddDomain(std::int32_t index, const char* prefix, const char* name);

  // Appends an attribute of "kind" to the attribute table of "domain"
  // (declared before); returns its number.
  std::int32_t AddAttribute(std::int32_t domain, const char* name, QJT_AttributeKind kind);
  // The same with a type name: an enumerated type's name (as "NetE_Status"),
  // or any of the names listed in dictionary.h. A name that resolves to no
  // kind makes Build fail.
  std::int32_t AddAttribute(std::int32_t domain, const char* name, const char* typeName);

  // Appends an enumerated type named "name" to "domain"; returns its index in
  // the domain's enumerated types. For EnumName to find it, "name" begins with
  // the domain's prefix and has an 'E' just before its first '_'.
  std::int32_t AddEnumerator(std::int32_t domain, const char* name, QJT_EnumeratorKind kind,
                             const std::vector<std::string>& values);

  // Appends an object type to "domain" carrying "attributes" in this order
  // (their positions are what its filter bits are indexed by); returns its
  // object type number.
  std::int32_t AddObject(std::int32_t domain, const char* name,
                         const std::vector<QJT_EntryRef>& attributes = {});

  // Appends relation "number" to "objectType" (declared before), leading to
  // object type "target" (which may be declared later; a name is looked for
  // in the object type's domain first). Returns the relation's position in
  // the object type's list.
  std::int32_t AddRelation(const QJT_EntryRef& objectType, std::int32_t number, const QJT_EntryRef& target);

  // With "allow" true, Build also stores a dictionary whose check found
  // problems that only drop values (an attribute whose type name resolves to
  // no kind, say a type of a newer version): the decoder drops those values
  // and counts them in every report. Declaration errors still stop it. Off
  // (strict) by default.
  void SetAllowDrops(bool allow);
  // True when "problem" stops Build under this builder's settings
  // (QJT_DictionaryProblemStopsBuild, less what SetAllowDrops lets pass).
  bool StopsBuild(const QJT_DictionaryProblem& problem) const;

  // Resolves the names, runs QJT_CheckDictionary and, when neither the
  // declarations nor the check found anything that stops it (see
  // StopsBuild), stores the dictionary in "*out" and returns true. Otherwise "*out" is left as it
  // was and the result is false. "problems" (may be null) receives every
  // declaration error and every problem of the check, warnings included, in
  // the order declared; each names the entry (domain, table, entry, item).
  // The builder stays as it was, so Build may run again.
  bool Build(QJT_Dictionary* out, std::vector<QJT_DictionaryProblem>* problems) const;

 private:
  struct Declarations;
  std::unique_ptr<Declarations> declarations;
};

#endif  // QJT_DICTIONARY_BUILDER_H
