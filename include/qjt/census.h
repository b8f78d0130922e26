// QJT_Census: what a capture of messages holds, counted against one
// dictionary, and everything that dictionary would lose or misread of it:
// values of attributes without a kind, values whose form does not fit their
// kind, attributes the object's type does not list, object types it does
// not have, enumerated values beyond their names, relations to types it
// does not relate. Each loss is counted with the first message and byte
// where it stands, so that a consumer can check a dictionary against real
// traffic before it decodes under it. A census refers to the dictionary it
// was made with (which must outlive it) and owns its counts; one thread at
// a time per census.
#ifndef QJT_CENSUS_H
#define QJT_CENSUS_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "qjt/decode_report.h"
#include "qjt/dictionary.h"
#include "qjt/export.h"
#include "qjt/scramble.h"

// What the dictionary would lose or misread.
enum class QJT_CensusLoss : std::int32_t {
  kNoKind,         // a value of an attribute whose type resolves to no kind: dropped
  kValueForm,      // a value whose form does not fit its attribute's kind: dropped with a value_form fault
  kNotListed,      // a value or deletion of an attribute the object's type does not list: a filter drops it
  kUnknownObject,  // an object, or a relation's target, of a type the dictionary does not have
  kBeyondNames,    // an enumerated value, or a bit of one, that EnumName has no name for
  kUnrelated,      // a relation to a type that the object's type, which lists relations, does not list
};

// "objectType" of a record that stands in no object whose header was read.
constexpr std::int32_t QJT_CensusNoObject = INT32_MIN;

// One kind of loss at one place of the dictionary, over the whole capture.
struct QJT_CensusFinding {
  QJT_CensusLoss loss;         // what is lost
  std::int32_t objectType;     // the object's type (kUnknownObject: the unknown type), or QJT_CensusNoObject
  std::int32_t attribute;      // the attribute number, or -1 (kUnknownObject, kUnrelated)
  std::int32_t target;         // kUnrelated: the related object's type; else -1
  std::uint64_t count;         // records it stands at
  std::uint64_t firstMessage;  // the first such record: its message (from 0, in the order added)
  std::int64_t firstOffset;    // and the byte offset of its key in that message's plain text
};

// The object steps of one object type.
struct QJT_CensusObjectType {
  std::int32_t type;       // the object type number
  std::uint64_t added;     // added objects
  std::uint64_t modified;  // modified objects
  std::uint64_t deleted;   // deleted objects
};

// The values of one attribute on objects of one type.
struct QJT_CensusAttribute {
  std::int32_t objectType;  // or QJT_CensusNoObject
  std::int32_t attribute;   // the attribute number
  std::uint64_t set;        // value records, delivered or not
  std::uint64_t deleted;    // deleted-attribute records
};

// A damaged message, with the fault a decode report gives it when the kinds
// are left out of the judgement (a value whose form does not fit is a loss,
// counted above, not damage). What can be read of it is counted as that of
// any other message: the records before the damage, and those a tolerant
// decode reads on after it.
struct QJT_CensusDamage {
  std::uint64_t message;    // from 0, in the order added
  QJT_DecodeReport report;  // its fault, where it stood, and the bytes passed over; no calls
};

// Everything a census counted.
struct QJT_CensusReport {
  std::uint64_t messages = 0;                     // messages added
  std::vector<QJT_CensusDamage> damaged;          // in the order added
  std::vector<QJT_CensusObjectType> objectTypes;  // by type number
  std::vector<QJT_CensusAttribute> attributes;    // by object type, then attribute number
  std::vector<QJT_CensusFinding> findings;        // by loss, object type, attribute, target
};

// The name of "loss" ("no kind", "value form", "not listed", "unknown
// object type", "beyond names", "unrelated"); "?" outside the enumeration.
QJT_EXPORT const char* QJT_CensusLossName(QJT_CensusLoss loss);

// Counts messages, one after another, against one dictionary.
class QJT_EXPORT QJT_Census {
 public:
  // A census against "dtd" (not owned), for messages scrambled with the
  // default table. Throws std::bad_alloc. REQUIRES: every array of "dtd"
  // readable, as for a decoder (QJT_CheckDictionary finds no kLayout).
  explicit QJT_Census(const QJT_DTD& dtd);
  // The same for messages scrambled with "table" (copied).
  QJT_Census(const QJT_DTD& dtd, const QJT_ScrambleTable& table);
  // A moved-from census may only be assigned to or destroyed.
  QJT_Census(QJT_Census&& other) noexcept;
  QJT_Census& operator=(QJT_Census&& other) noexcept;
  QJT_Census(const QJT_Census&) = delete;
  QJT_Census& operator=(const QJT_Census&) = delete;
  ~QJT_Census();

  // Counts the scrambled message of "length" bytes at "message" (a NUL ends
  // it early, as for Decode), leaving it as it is. Returns 0 when it reads
  // without a fault and nothing of it would be lost or misread, else 1.
  // REQUIRES: "length" bytes readable at "message" (when not null).
  int Add(const char* message, std::size_t length);
  // The same for a plain (unscrambled) text.
  int AddPlain(const char* text, std::size_t length);

  // Everything counted so far, sorted as QJT_CensusReport says.
  QJT_CensusReport Report() const;

 private:
  struct State;
  std::unique_ptr<State> state;
};

#endif  // QJT_CENSUS_H
