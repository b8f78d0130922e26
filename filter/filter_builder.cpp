// QJT_FilterBuilder keeps its choices per object type and per domain; Build
// turns them into bit sets of exactly (count + 7) / 8 bytes (at least one)
// for every set the filter may read, so a number the dictionary holds never
// leads outside a set and one it does not hold is refused by the filter's
// own range tests first.
#include "qjt/filter_builder.h"

#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dictionary/numbering.h"
#include "dictionary/quoted.h"
#include "filter/filter_bits.h"

namespace {

using Kind = QJT_FilterProblemKind;
using qjt::Quoted;

// An entry without a name matches no reference, not even an empty one; otherwise the comparison is
// exact, case included.
bool SameName(const char* stored, const std::string& name) { return stored != nullptr && name == stored; }

// Of the candidates 0..count-1, the one that "matches" accepts: -1 when none
// does, -2 when several do.
template <typename Matches>
std::int32_t FindOne(std::int32_t count, Matches matches) {
  std::int32_t found = -1;
  for (std::int32_t i = 0; i < count; ++i) {
    // Matches at 2 and 5 take "found" from -1 to 2 and then to -2; a third match leaves -2
    // standing, since only -1 gives way to an index.
    if (matches(i)) found = found == -1 ? i : -2;
  }
  return found;
}

// The problem with a name that FindOne did not find once.
Kind NameProblem(std::int32_t found) { return found == -1 ? Kind::kUnknownName : Kind::kAmbiguousName; }

}  // namespace

// Owns all the memory that the raw pointers in "records" lead to. It is handed over as a whole and
// its buffers never move, so those pointers outlive a move of the QJT_FilterBits holding it.
struct QJT_FilterBits::Storage {
  std::vector<QJT_FilterData> records;
  // Deques, because appending to one leaves its existing elements where they are: the addresses
  // Build has already put into records and lists stay good while further sets are added.
  std::deque<std::vector<unsigned char>> sets;
  std::deque<std::vector<const unsigned char*>> lists;
  QJT_FilterTable table;  // the answers of "records", worked out once

  // A cleared set over "count" items.
  unsigned char* NewSet(std::int32_t count) {
    sets.emplace_back(qjt::FilterBytes(count), 0);
    return sets.back().data();
  }
};

QJT_FilterBits::QJT_FilterBits() = default;
QJT_FilterBits::QJT_FilterBits(QJT_FilterBits&& other) noexcept = default;
QJT_FilterBits& QJT_FilterBits::operator=(QJT_FilterBits&& other) noexcept = default;
QJT_FilterBits::~QJT_FilterBits() = default;

// The reference is to the first of GetDomainCount() consecutive records, indexed by domain, and is
// good only as long as this object keeps its storage. Without records it is a static one whose
// object set is a single zero byte, so only object indices 0 to 7 may be asked of it, and each is
// refused.
const QJT_FilterData& QJT_FilterBits::GetFilterData() const {
  static const unsigned char kNone[1] = {0};
  static const QJT_FilterData kNothing = {kNone, nullptr, nullptr};
  return storage != nullptr && !storage->records.empty() ? storage->records.front() : kNothing;
}

// A default table has no rows: it refuses every object type and lets only the record keys pass as
// attributes.
const QJT_FilterTable& QJT_FilterBits::GetTable() const {
  static const QJT_FilterTable kNothing;
  return storage != nullptr ? storage->table : kNothing;
}

std::int32_t QJT_FilterBits::GetDomainCount() const {
  return storage != nullptr ? static_cast<std::int32_t>(storage->records.size()) : 0;
}

struct QJT_FilterBuilder::Choices {
  // "restricted" matters only together with "allowed": an allowed type without it passes its whole
  // attribute list. "positions" are indices into that list, not attribute numbers, because the
  // per-object sets are laid out by position.
  struct Type {
    bool allowed = false;
    bool restricted = false;
    std::vector<std::int32_t> positions;  // when restricted
  };
  struct Domain {
    std::vector<Type> types;
    // Kept apart from "global" because an empty choice differs from none: no choice gives a null
    // set, which limits nothing, while an empty one gives a cleared set, which refuses the
    // domain's attributes.
    bool hasGlobal = false;
    std::vector<std::int32_t> global;  // local attribute indices
  };

  // Borrowed, and read again by every choice and by Build, so the dictionary must outlive the
  // builder's use and keep its counts and names unchanged.
  const QJT_DTD* dtd;
  std::int32_t domainCount;
  std::vector<Domain> domains;
  // The object type numbers by name, in number order.
  std::unordered_map<std::string, std::vector<std::int32_t>> objectNames;
  // Grows with each failed choice; a single entry is enough to make Build refuse.
  std::vector<QJT_FilterProblem> problems;
  // The index of the choice being made, from 0; Fail stamps it on each problem.
  std::int32_t calls = 0;

  const QJT_DTDDomain& DomainAt(std::int32_t d) const { return dtd->domains[d]; }
  // The constructor sizes "types", ObjectType checks numbers and Build sizes the object set all by
  // this one count, which is what keeps their indices in step.
  std::int32_t Objects(std::int32_t d) const {
    return qjt::ReadableCount(DomainAt(d).objectCount, DomainAt(d).objects);
  }
  std::int32_t Attributes(std::int32_t d) const {
    return qjt::ReadableCount(DomainAt(d).attributeCount, DomainAt(d).attributes);
  }
  // The choices of object type "number", one that ObjectType returned.
  Type& TypeOf(std::int32_t number) {
    return domains[static_cast<std::size_t>(qjt::DomainIndex(number))]
        .types[static_cast<std::size_t>(qjt::LocalIndex(number))];
  }

  // "item" is the index in the caller's attribute list, or -1 when the problem is with the object
  // type or domain itself. Of number and name only the one the caller used is filled in; the other
  // is -1 or empty.
  void Fail(Kind kind, std::int32_t item, const QJT_EntryRef& ref, std::string message) {
    problems.push_back({kind, calls, item, ref.byName ? -1 : ref.number,
                        ref.byName ? ref.name : std::string(), std::move(message)});
  }

  // The object type number of "ref", or -1 after a problem.
  std::int32_t ObjectType(const QJT_EntryRef& ref) {
    if (!ref.byName) {
      const std::int32_t d = qjt::DomainIndex(ref.number);
      // The domain test must come before Objects(d), which indexes the dictionary's domains
      // without a check of its own.
      if (ref.number >= 0 && d < domainCount && qjt::LocalIndex(ref.number) < Objects(d)) return ref.number;
      Fail(Kind::kUnknownNumber, -1, ref,
           "object type " + std::to_string(ref.number) + " is not in the dictionary");
      return -1;
    }
    const auto it = objectNames.find(ref.name);
    const std::int32_t count = it != objectNames.end() ? static_cast<std::int32_t>(it->second.size()) : 0;
    if (count == 1) return it->second.front();
    const std::int32_t found = count == 0 ? -1 : -2;  // as FindOne answers
    std::string numbers;
    for (std::int32_t i = 0; i < count; ++i) {
      // The message names every candidate, so that the caller can repeat the choice by number.
      numbers += (numbers.empty() ? "" : ", ") + std::to_string(it->second[static_cast<std::size_t>(i)]);
    }
    Fail(NameProblem(found), -1, ref,
         "object type \"" + ref.name + "\"" +
             (found == -1 ? " is not in the dictionary" : " stands for object types " + numbers));
    return -1;
  }

  // The domain index of "ref", or -1 after a problem.
  std::int32_t DomainIndex(const QJT_EntryRef& ref) {
    if (!ref.byName) {
      if (ref.number >= 0 && ref.number < domainCount) return ref.number;
      Fail(Kind::kUnknownNumber, -1, ref,
           "domain " + std::to_string(ref.number) + " is not in the dictionary");
      return -1;
    }
    const std::int32_t found =
        FindOne(domainCount, [&](std::int32_t d) { return SameName(DomainAt(d).name, ref.name); });
    if (found >= 0) return found;
    Fail(NameProblem(found), -1, ref,
         "domain \"" + ref.name + "\"" +
             (found == -1 ? " is not in the dictionary" : " names several domains"));
    return -1;
  }

  // Null for a number outside the dictionary as well as for an attribute without a name. The
  // number may belong to another domain than the type listing it, so its domain is looked up
  // afresh.
  const char* AttributeName(std::int32_t number) const {
    const QJT_DTDDomain* domain = qjt::DomainOf(*dtd, number);
    const std::int32_t l = qjt::LocalIndex(number);
    if (domain == nullptr || l < 0 || l >= qjt::ReadableCount(domain->attributeCount, domain->attributes)) {
      return nullptr;
    }
    return domain->attributes[l].name;
  }

  // Indexes the dictionary unchecked: "type" must have come from ObjectType.
  std::string TypeText(std::int32_t type) const {
    const QJT_DTDObject& object = DomainAt(qjt::DomainIndex(type)).objects[qjt::LocalIndex(type)];
    return "object type " + std::to_string(type) + (object.name != nullptr ? " " + Quoted(object.name) : "");
  }

  // Every position of "ref" in the attribute list of "type"; empty after a
  // problem.
  std::vector<std::int32_t> Positions(std::int32_t type, const QJT_EntryRef& ref, std::int32_t item) {
    const QJT_DTDObject& object = DomainAt(qjt::DomainIndex(type)).objects[qjt::LocalIndex(type)];
    const std::int32_t count = qjt::ReadableCount(object.attributeCount, object.attributes);
    std::vector<std::int32_t> positions;
    // For a name this is -1 until the first match fixes which attribute the name stands for; for a
    // number it is the value searched for throughout.
    std::int32_t number = ref.byName ? -1 : ref.number;
    for (std::int32_t k = 0; k < count; ++k) {
      const std::int32_t listed = object.attributes[k];
      if (ref.byName) {
        if (!SameName(AttributeName(listed), ref.name)) continue;
        // The same attribute listed twice is no conflict, two attributes sharing the name are. If
        // positions 1 and 4 both hold attribute 7 the answer is {1, 4}; if position 4 holds 9
        // instead, the name is ambiguous and nothing is returned.
        if (number != -1 && number != listed) {
          Fail(Kind::kAmbiguousName, item, ref,
               TypeText(type) + ": attribute \"" + ref.name + "\" stands for attributes " +
                   std::to_string(number) + " and " + std::to_string(listed) + " of its list");
          return {};
        }
        number = listed;
      } else if (listed != number) {
        continue;
      }
      // All positions are kept, though QJT_FilterImpl::Glob2Loc stops at the first, because
      // QJT_FilterData::IsObjAttrAllowed can be asked about any of them.
      positions.push_back(k);
    }
    if (positions.empty()) {
      Fail(ref.byName ? Kind::kUnknownName : Kind::kNotInList, item, ref,
           TypeText(type) + " does not list attribute " +
               (ref.byName ? "\"" + ref.name + "\"" : std::to_string(ref.number)));
    }
    return positions;
  }

  // The local index of "ref" in the attribute table of domain "d", or -1
  // after a problem.
  std::int32_t LocalAttribute(std::int32_t d, const QJT_EntryRef& ref, std::int32_t item) {
    const std::string domainText =
        "domain " + std::to_string(d) + (DomainAt(d).name != nullptr ? " " + Quoted(DomainAt(d).name) : "");
    if (!ref.byName) {
      // An attribute number of another domain is refused even if the dictionary holds it, since a
      // global set has bits only for its own domain's table.
      if (qjt::DomainIndex(ref.number) == d && ref.number >= 0 &&
          qjt::LocalIndex(ref.number) < Attributes(d)) {
        return qjt::LocalIndex(ref.number);
      }
      Fail(Kind::kUnknownNumber, item, ref,
           domainText + " has no attribute " + std::to_string(ref.number) + " in its table");
      return -1;
    }
    const std::int32_t found = FindOne(
        Attributes(d), [&](std::int32_t j) { return SameName(DomainAt(d).attributes[j].name, ref.name); });
    if (found >= 0) return found;
    Fail(NameProblem(found), item, ref,
         domainText + (found == -1 ? " has no attribute \"" : " has several attributes \"") + ref.name +
             "\" in its table");
    return -1;
  }
};

QJT_FilterBuilder::QJT_FilterBuilder(const QJT_DTD& dtd) : choices(new Choices) {
  choices->dtd = &dtd;
  choices->domainCount = qjt::ReadableCount(dtd.domainCount, dtd.domains);
  choices->domains.resize(static_cast<std::size_t>(choices->domainCount));
  for (std::int32_t d = 0; d < choices->domainCount; ++d) {
    choices->domains[static_cast<std::size_t>(d)].types.resize(static_cast<std::size_t>(choices->Objects(d)));
    for (std::int32_t j = 0; j < choices->Objects(d); ++j) {
      // A type without a name gets no entry here and can be chosen only by number.
      if (const char* name = dtd.domains[d].objects[j].name) {
        // Puts together the number that DomainIndex and LocalIndex take apart: d = 1 and j = 3
        // give kNumbersPerDomain + 3.
        choices->objectNames[name].push_back(d * qjt::kNumbersPerDomain + j);
      }
    }
  }
}
QJT_FilterBuilder::QJT_FilterBuilder(QJT_FilterBuilder&& other) noexcept = default;
QJT_FilterBuilder& QJT_FilterBuilder::operator=(QJT_FilterBuilder&& other) noexcept = default;
QJT_FilterBuilder::~QJT_FilterBuilder() = default;

namespace {

// Counts a choice when it leaves the scope, whatever its outcome.
struct CallCounter {
  // Raised only on leaving the scope, so problems found during a call still carry that call's own
  // index: those of the third choice say 2.
  std::int32_t& calls;
  ~CallCounter() { ++calls; }
};

}  // namespace

// Leaves "restricted" alone, so allowing a type after RestrictAttributes does not widen its
// attributes again.
bool QJT_FilterBuilder::AllowObject(const QJT_EntryRef& type) {
  Choices& c = *choices;
  CallCounter counter{c.calls};
  const std::int32_t number = c.ObjectType(type);
  if (number < 0) return false;
  c.TypeOf(number).allowed = true;
  return true;
}

// Takes effect as a whole or not at all, and a later success replaces the earlier list. An empty
// list succeeds: the type's header then passes, but of its attributes only the record keys.
bool QJT_FilterBuilder::RestrictAttributes(const QJT_EntryRef& type,
                                           const std::vector<QJT_EntryRef>& attributes) {
  Choices& c = *choices;
  CallCounter counter{c.calls};
  const std::int32_t number = c.ObjectType(type);
  if (number < 0) return false;
  std::vector<std::int32_t> positions;
  bool ok = true;
  for (std::size_t k = 0; k < attributes.size(); ++k) {
    const std::vector<std::int32_t> found = c.Positions(number, attributes[k], static_cast<std::int32_t>(k));
    // The loop goes on after a failure so that one call reports every bad entry of the list.
    ok = ok && !found.empty();
    positions.insert(positions.end(), found.begin(), found.end());
  }
  if (!ok) return false;
  Choices::Type& chosen = c.TypeOf(number);
  chosen.allowed = true;
  chosen.restricted = true;
  chosen.positions = std::move(positions);
  return true;
}

// As with RestrictAttributes, one bad entry leaves the earlier choice in place and a success
// replaces it. The set governs attributes numbered in this domain, whichever domain the object
// type listing them belongs to.
bool QJT_FilterBuilder::SetGlobalAttributes(const QJT_EntryRef& domain,
                                            const std::vector<QJT_EntryRef>& attributes) {
  Choices& c = *choices;
  CallCounter counter{c.calls};
  const std::int32_t d = c.DomainIndex(domain);
  if (d < 0) return false;
  std::vector<std::int32_t> locals;
  bool ok = true;
  for (std::size_t k = 0; k < attributes.size(); ++k) {
    const std::int32_t l = c.LocalAttribute(d, attributes[k], static_cast<std::int32_t>(k));
    ok = ok && l >= 0;
    // A -1 may land here, but then "ok" is false and the list is dropped before Build could use it
    // as a bit index.
    locals.push_back(l);
  }
  if (!ok) return false;
  Choices::Domain& chosen = c.domains[static_cast<std::size_t>(d)];
  chosen.hasGlobal = true;
  chosen.global = std::move(locals);
  return true;
}

// Changes nothing in the builder, so it can be repeated after more choices. "problems" may be null
// and is otherwise overwritten, with an empty list on success; "out" is required and stays
// untouched on failure.
bool QJT_FilterBuilder::Build(QJT_FilterBits* out, std::vector<QJT_FilterProblem>* problems) const {
  const Choices& c = *choices;
  if (problems != nullptr) *problems = c.problems;
  if (!c.problems.empty()) return false;

  std::unique_ptr<QJT_FilterBits::Storage> storage(new QJT_FilterBits::Storage);
  storage->records.reserve(static_cast<std::size_t>(c.domainCount));
  for (std::int32_t d = 0; d < c.domainCount; ++d) {
    const Choices::Domain& chosen = c.domains[static_cast<std::size_t>(d)];
    const QJT_DTDDomain& domain = c.DomainAt(d);
    const std::int32_t objectCount = c.Objects(d);

    unsigned char* objects = storage->NewSet(objectCount);
    storage->lists.emplace_back();
    std::vector<const unsigned char*>& perObject = storage->lists.back();
    perObject.reserve(static_cast<std::size_t>(objectCount));
    for (std::int32_t j = 0; j < objectCount; ++j) {
      const Choices::Type& type = chosen.types[static_cast<std::size_t>(j)];
      const QJT_DTDObject& object = domain.objects[j];
      const std::int32_t listCount = qjt::ReadableCount(object.attributeCount, object.attributes);
      // Made for refused types too, where it stays cleared: every entry of the per-object list
      // then leads to a readable set.
      unsigned char* bits = storage->NewSet(listCount);
      if (type.allowed) {
        qjt::SetFilterBit(objects, j);
        if (type.restricted) {
          for (std::int32_t k : type.positions) qjt::SetFilterBit(bits, k);
        } else {
          for (std::int32_t k = 0; k < listCount; ++k) qjt::SetFilterBit(bits, k);
        }
      }
      perObject.push_back(bits);
    }

    unsigned char* global = nullptr;
    if (chosen.hasGlobal) {
      global = storage->NewSet(c.Attributes(d));
      for (std::int32_t l : chosen.global) qjt::SetFilterBit(global, l);
    }
    // perObject.data() is taken only now that the list is complete, as growth could have moved it.
    storage->records.push_back({objects, perObject.data(), global});
  }
  // Must wait for the last record: a type of domain 0 may list an attribute of domain 1, and
  // answering for it reads record 1.
  if (!storage->records.empty()) storage->table = QJT_FilterTable(storage->records.data(), *c.dtd);
  // Frees whatever "out" held before, which ends the life of references its getters gave out.
  out->storage = std::move(storage);
  return true;
}
