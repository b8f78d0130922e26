// The owning filter data: QJT_FilterBuilder chooses, over one dictionary,
// the object types and attributes a QJT_Filter lets pass; Build gives a
// QJT_FilterBits that owns every bit set, each sized from the dictionary so
// that the filter never reads outside one. The raw QJT_FilterData records of
// dictionary.h are the layer below. A builder is used by one thread at a
// time; built bits are never changed, so any number of threads may read them.
#ifndef QJT_FILTER_BUILDER_H
#define QJT_FILTER_BUILDER_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qjt/dictionary.h"
#include "qjt/dictionary_builder.h"
#include "qjt/export.h"
#include "qjt/filter_table.h"

// What is wrong with one choice of a filter builder.
enum class QJT_FilterProblemKind : std::int32_t {
  kUnknownNumber,  // an object type, attribute or domain number the dictionary does not hold
  kUnknownName,    // a name the dictionary does not hold where it was looked for
  kAmbiguousName,  // a name that stands for more than one entry where it was looked for
  kNotInList,      // an attribute that the object type's attribute list does not hold
};

// One problem of a filter builder's choices, with the place it stands at.
struct QJT_FilterProblem {
  QJT_FilterProblemKind kind;  // what is wrong
  std::int32_t call;    // which choice: 0 for the builder's first Allow/Restrict/Set call, 1 the next...
  std::int32_t item;    // the position in that call's attribute list, or -1 for its first argument
  std::int32_t number;  // the number given, or -1 for a name
  std::string name;     // the name given, "" for a number
  std::string message;  // one readable line naming the entry
};

// Filter data for one dictionary: one QJT_FilterData record per domain, each
// with its object set, a non-null set for every object type of the domain,
// and a global set only where one was chosen. Valid while the QJT_FilterBits
// lives and is not assigned to; moving it keeps the records in place.
class QJT_EXPORT QJT_FilterBits {
 public:
  // Bits for a dictionary without domains: GetFilterData gives one record
  // that allows nothing.
  QJT_FilterBits();
  QJT_FilterBits(QJT_FilterBits&& other) noexcept;
  QJT_FilterBits& operator=(QJT_FilterBits&& other) noexcept;
  QJT_FilterBits(const QJT_FilterBits&) = delete;
  QJT_FilterBits& operator=(const QJT_FilterBits&) = delete;
  ~QJT_FilterBits();

  // The first record (domain 0), for QJT_Filter(receiver, &GetFilterData(),
  // &dtd) and DumpFilter; the others follow it in domain index order.
  // REQUIRES: "dtd" is the dictionary the bits were built for (or has the
  // same counts): the sets are sized from its counts.
  const QJT_FilterData& GetFilterData() const;
  // The same answers as a table, for a QJT_TableFilter: valid as
  // GetFilterData's records are.
  const QJT_FilterTable& GetTable() const;
  // The number of records: the dictionary's domain count.
  std::int32_t GetDomainCount() const;

 private:
  friend class QJT_FilterBuilder;
  struct Storage;
  std::unique_ptr<Storage> storage;  // null when empty or moved from
};

// Nothing is allowed until chosen. Each choice is checked against the
// dictionary when it is made: one that names an unknown entry returns false,
// changes nothing, and is listed by Build. Attribute names are those of the
// dictionary's attribute tables (QJT_DTDAttribute::name).
class QJT_EXPORT QJT_FilterBuilder {
 public:
  // REQUIRES: "dtd" outlives the builder (not the bits it builds) and does
  // not change meanwhile.
  explicit QJT_FilterBuilder(const QJT_DTD& dtd);
  QJT_FilterBuilder(QJT_FilterBuilder&& other) noexcept;
  QJT_FilterBuilder& operator=(QJT_FilterBuilder&& other) noexcept;
  QJT_FilterBuilder(const QJT_FilterBuilder&) = delete;
  QJT_FilterBuilder& operator=(const QJT_FilterBuilder&) = delete;
  ~QJT_FilterBuilder();

  // Allows object type "type" (a number, or a name that one object type of
  // the dictionary bears) with every attribute of its list, unless
  // RestrictAttributes narrows them.
  bool AllowObject(const QJT_EntryRef& type);
  // Allows "type" and lets pass of its attributes only "attributes" (numbers
  // or names, each in the type's attribute list), replacing any earlier
  // choice of its attributes. An empty list lets its objects pass bare.
  bool RestrictAttributes(const QJT_EntryRef& type, const std::vector<QJT_EntryRef>& attributes);
  // Sets the global set of "domain" (an index or a domain name) to
  // "attributes" (numbers or names of that domain's attribute table): an
  // attribute of the domain outside it passes for no object type.
  bool SetGlobalAttributes(const QJT_EntryRef& domain, const std::vector<QJT_EntryRef>& attributes);

  // Stores the chosen bits in "*out" and returns true when no choice failed;
  // otherwise leaves "*out" as it was and returns false. "problems" (may be
  // null) receives the failed choices in the order made.
  bool Build(QJT_FilterBits* out, std::vector<QJT_FilterProblem>* problems) const;

 private:
  struct Choices;
  std::unique_ptr<Choices> choices;
};

#endif  // QJT_FILTER_BUILDER_H
