// The dictionary check. It first takes a shallow copy of the dictionary in
// which every array it cannot read (negative count, null with entries) is
// empty, so that the lookups it shares with the decoder can run on any input.
#include "qjt/dictionary_check.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dictionary/enumerator_lookup.h"
#include "dictionary/kind_table.h"
#include "dictionary/numbering.h"
#include "dictionary/quoted.h"

namespace {

using Kind = QJT_DictionaryProblemKind;
using qjt::Quoted;
using Table = QJT_DictionaryTable;

// Works in two phases. The first builds a copy whose counts can be trusted by loops, the second
// runs the checks over that copy through dtd_. Findings are collected in problems_ in the order
// they arise, and one does not end the run.
class Checker {
 public:
  explicit Checker(const QJT_DTD& dtd) : original_(dtd) {}

  // The order matters: MakeReadable needs domains_ filled, the checks need dtd_, and
  // CheckAttributes and CheckEnumerators need the name tables of IndexEnumerators. Call it once
  // per Checker, since the result is moved out at the end.
  std::vector<QJT_DictionaryProblem> Run() {
    const std::int32_t domainCount = Readable(original_.domainCount, original_.domains, -1, Table::kDomain,
                                              -1, "the dictionary's domainCount", "no domain");
    // A null array reaches this line only with count 0, and adding 0 to a null pointer is valid,
    // so the copy is simply empty.
    domains_.assign(original_.domains, original_.domains + domainCount);
    for (std::int32_t d = 0; d < domainCount; ++d) MakeReadable(d);
    // From here on dtd_ points into domains_, so that vector must not grow or shrink any more.
    dtd_ = QJT_DTD{domains_.data(), domainCount};

    CheckDomainNames();
    IndexEnumerators();
    qjt::KindResolver kinds(dtd_);
    // Built over a dictionary without domains, it cannot find enumerated types, so a name it
    // resolves is one of the fixed type names.
    qjt::KindResolver tableOnly(QJT_DTD{nullptr, 0});
    for (std::int32_t d = 0; d < domainCount; ++d) {
      CheckDomain(d);
      CheckObjects(d);
      CheckAttributes(d, kinds, tableOnly);
      CheckEnumerators(d);
    }
    // The explicit move is needed because problems_ is a member; returning it plainly would copy
    // the list.
    return std::move(problems_);
  }

 private:
  // ---- readable copy

  // The number of entries the check may read from "array" of "count".
  template <typename T>
  std::int32_t Readable(std::int32_t count, const T* array, std::int32_t domain, Table table,
                        std::int32_t entry, const std::string& what, const char* lost) {
    // Count 0 passes with or without an array and is not a problem. Both faults return 0, so
    // callers can store the result as the new count and loop over it. Both are flagged as dropping
    // values whatever the table, so they stop a build.
    if (count < 0) {
      Add(Kind::kLayout, true, domain, table, entry, -1, count, "",
          what + " is " + std::to_string(count) + ", below 0; " + lost + " can be reached");
      return 0;
    }
    if (count > 0 && array == nullptr) {
      Add(Kind::kLayout, true, domain, table, entry, -1, count, "",
          what + " is " + std::to_string(count) + " but its array is null; " + lost +
              " can be reached, and the decoder would read through the null pointer");
      return 0;
    }
    return count;
  }

  // Corrects the domain's own three counts first, because the copies below rely on them. Only the
  // copy in domains_ changes; the caller's dictionary is not written to. The domain's attributes
  // need no copy, as their entries hold no count that could need correcting.
  void MakeReadable(std::int32_t d) {
    QJT_DTDDomain& domain = domains_[static_cast<std::size_t>(d)];
    const char* noObject = "none of its object types";
    const char* noAttribute = "none of its attributes";
    domain.objectCount = Readable(domain.objectCount, domain.objects, d, Table::kDomain, -1,
                                  Where(d) + "objectCount", noObject);
    domain.attributeCount = Readable(domain.attributeCount, domain.attributes, d, Table::kDomain, -1,
                                     Where(d) + "attributeCount", noAttribute);
    domain.enumeratorCount = Readable(domain.enumeratorCount, domain.enumerators, d, Table::kDomain, -1,
                                      Where(d) + "enumeratorCount", "none of its enumerated types");

    // The copy exists so that the counts inside each object type can be set to 0. The attribute
    // and relation arrays are not copied: the entries still point to the caller's.
    auto& objects = objects_[d];
    objects.assign(domain.objects, domain.objects + domain.objectCount);
    for (std::int32_t j = 0; j < domain.objectCount; ++j) {
      QJT_DTDObject& object = objects[static_cast<std::size_t>(j)];
      object.attributeCount =
          Readable(object.attributeCount, object.attributes, d, Table::kObject, j,
                   ObjectText(d, j, object.name) + ": attributeCount", "no attribute of it");
      object.relationCount = Readable(object.relationCount, object.relations, d, Table::kRelation, j,
                                      ObjectText(d, j, object.name) + ": relationCount", "no relation of it");
    }
    // Redirects the domain to the corrected entries. The pointer stays valid while more domains
    // are added, because an unordered_map does not move its elements when it rehashes and this
    // vector is not changed again.
    domain.objects = objects.data();

    auto& enumerators = enumerators_[d];
    enumerators.assign(domain.enumerators, domain.enumerators + domain.enumeratorCount);
    for (std::int32_t e = 0; e < domain.enumeratorCount; ++e) {
      QJT_DTDEnumerator& enumerator = enumerators[static_cast<std::size_t>(e)];
      enumerator.valueCount = Readable(enumerator.valueCount, enumerator.values, d, Table::kEnumerator, e,
                                       EnumeratorText(d, enumerator.name) + ": valueCount", "no value name");
    }
    // From now on an enumerated type is identified by its address in this copy, which CheckFound
    // relies on when it compares pointers.
    domain.enumerators = enumerators.data();
  }

  // ---- the domain

  void CheckDomainNames() {
    // Maps a name to the first domain that has it. emplace does not replace an entry, so with
    // domains 1, 3 and 4 named alike, 3 and 4 are each reported against 1.
    std::unordered_map<std::string, std::int32_t> seen;
    for (std::int32_t d = 0; d < dtd_.domainCount; ++d) {
      const char* name = dtd_.domains[d].name;
      if (name == nullptr || *name == '\0') continue;  // no name, not a duplicate one
      auto inserted = seen.emplace(name, d);
      if (!inserted.second) {
        Add(Kind::kDuplicateName, false, d, Table::kDomain, -1, -1, -1, name,
            "domains " + std::to_string(inserted.first->second) + " and " + std::to_string(d) +
                " are both named " + Quoted(name) + "; a lookup by name finds only domain " +
                std::to_string(inserted.first->second),
            inserted.first->second);
      }
    }
  }

  void CheckDomain(std::int32_t d) {
    const QJT_DTDDomain& domain = dtd_.domains[d];
    if (domain.name == nullptr) NullName(d, Table::kDomain, -1, -1, "the domain's name");
    // A missing prefix matters more when the domain has enumerated types, so the message then adds
    // what is lost. CheckFound later reports the types themselves.
    if (domain.prefix == nullptr) {
      NullName(d, Table::kDomain, -1, -1,
               domain.enumeratorCount > 0
                   ? "the domain's prefix (EnumName never searches its enumerated types)"
                   : "the domain's prefix");
    }

    // 64 bits, because a base near the 32-bit limit plus the attribute count would overflow.
    // Example: domain 3 with base 2000 and five attributes files kinds under 2000 to 2004, while
    // messages use 3000 to 3004.
    const std::int64_t expected = static_cast<std::int64_t>(d) * qjt::kNumbersPerDomain;
    if (domain.base != expected) {
      const std::int64_t last = static_cast<std::int64_t>(domain.base) + domain.attributeCount - 1;
      std::string effect =
          domain.attributeCount == 0
              ? "it has no attributes, so nothing is filed under it yet"
              : "the decoder files the kinds of its attributes under " + std::to_string(domain.base) +
                    " to " + std::to_string(last) + ", so attributes " + std::to_string(expected) + " to " +
                    std::to_string(expected + domain.attributeCount - 1) +
                    " take another entry's kind or none (and then their values are dropped), "
                    "while those it lands on take its kinds unless a later domain files its own";
      // Flagged as dropping values only when there are attributes to misfile, so a wrong base on a
      // domain without attributes is reported but does not stop a build.
      Add(Kind::kBase, domain.attributeCount > 0, d, Table::kDomain, -1, -1, domain.base, "",
          Where(d) + "base is " + std::to_string(domain.base) + ", not " + std::to_string(expected) + "; " +
              effect);
    }

    const std::int32_t first = d * qjt::kNumbersPerDomain;
    // Exactly 1000 entries still fit, as local indexes 0 to 999; the 1001st would take the next
    // domain's first number. Too many object types are not flagged as dropping values, too many
    // attributes below are.
    if (domain.objectCount > qjt::kNumbersPerDomain) {
      Add(Kind::kLayout, false, d, Table::kDomain, -1, -1, domain.objectCount, "",
          Where(d) + "holds " + std::to_string(domain.objectCount) +
              " object types; from local index 1000 on they have the numbers of the next domain's");
    }
    if (domain.attributeCount > qjt::kNumbersPerDomain) {
      Add(Kind::kLayout, true, d, Table::kDomain, -1, -1, domain.attributeCount, "",
          Where(d) + "holds " + std::to_string(domain.attributeCount) +
              " attributes; from local index 1000 on their kinds are filed under the next domain's numbers");
    } else if (first + domain.attributeCount - 1 > qjt::kHighestNumber && domain.attributeCount > 0) {
      // In domain 32, 768 attributes end at 32767 and fit; a 769th would be 32768. The count test
      // keeps a domain without attributes quiet: domain 33 starts at 33000, so the sum alone would
      // report it. Reached only when the domain holds at most 1000 attributes, so one overfull
      // table gives one report.
      Add(Kind::kLayout, false, d, Table::kDomain, -1, -1, first, "",
          Where(d) + "numbers attributes up to " + std::to_string(first + domain.attributeCount - 1) +
              "; those above " + std::to_string(qjt::kHighestNumber) + " cannot travel in a message");
    }
  }

  // ---- object types and relations

  void CheckObjects(std::int32_t d) {
    const QJT_DTDDomain& domain = dtd_.domains[d];
    // Made anew for each domain, so only object types of the same domain count as duplicates of
    // each other.
    std::unordered_map<std::string, std::int32_t> seen;
    for (std::int32_t j = 0; j < domain.objectCount; ++j) {
      const QJT_DTDObject& object = domain.objects[j];
      // Numbers come from the position, not from the domain's base, so reports stay correct for a
      // domain whose base is wrong.
      const std::int32_t number = d * qjt::kNumbersPerDomain + j;
      if (object.name == nullptr) {
        NullName(d, Table::kObject, j, number, "the name of object type " + std::to_string(number));
      } else {
        Duplicate(seen, object.name, d, Table::kObject, j, number, "object type");
      }

      for (std::int32_t k = 0; k < object.attributeCount; ++k) {
        const std::int32_t attribute = object.attributes[k];
        // Tested before the lookup, so a number that is not delivered gets this one report,
        // whether or not an attribute table holds it. It is not flagged as dropping values, since
        // the object type's list merely mentions the number.
        if (qjt::IsUndeliveredAttribute(attribute)) {
          Add(Kind::kUndeliveredNumber, false, d, Table::kObject, j, k, attribute, Name(object.name),
              ObjectText(d, j, object.name) + " lists attribute " + std::to_string(attribute) +
                  " at position " + std::to_string(k) + ", whose values no message delivers (" +
                  UndeliveredWhy(attribute) + ")");
          continue;
        }
        // The range is that of a signed 16-bit number, -32768 to 32767. AttributeOf is called only
        // for a number inside it, and the message tells the two failures apart.
        const bool fits = attribute >= -qjt::kHighestNumber - 1 && attribute <= qjt::kHighestNumber;
        if (fits && qjt::AttributeOf(dtd_, attribute) != nullptr) continue;
        Add(Kind::kUnknownAttribute, false, d, Table::kObject, j, k, attribute, Name(object.name),
            ObjectText(d, j, object.name) + " lists attribute " + std::to_string(attribute) +
                " at position " + std::to_string(k) +
                (fits ? ", which no attribute table holds" : ", outside -32768..32767") +
                "; its values have no kind of their own, the listings name it \"?\" and a global filter set "
                "cannot allow it");
      }

      for (std::int32_t k = 0; k < object.relationCount; ++k) {
        // Same range and lookup as for attributes, but against the object types. Only the target
        // is checked; the relation's own number is used just for the message.
        const QJT_DTDRelation& relation = object.relations[k];
        if (relation.target >= -qjt::kHighestNumber - 1 && relation.target <= qjt::kHighestNumber &&
            qjt::ObjectOf(dtd_, relation.target) != nullptr) {
          continue;
        }
        Add(Kind::kUnknownTarget, false, d, Table::kRelation, j, k, relation.target, Name(object.name),
            ObjectText(d, j, object.name) + ": relation " + std::to_string(relation.number) +
                " leads to object type " + std::to_string(relation.target) +
                ", which no object type holds; the listing names it \"?\" and the filter drops relations to "
                "it");
      }
    }
  }

  // ---- the attribute table

  // "kinds" resolves over the whole dictionary, "tableOnly" over the type
  // names alone.
  void CheckAttributes(std::int32_t d, qjt::KindResolver& kinds, qjt::KindResolver& tableOnly) {
    const QJT_DTDDomain& domain = dtd_.domains[d];
    // As with object types, one map per domain: equal attribute names in different domains are not
    // reported.
    std::unordered_map<std::string, std::int32_t> seen;
    for (std::int32_t j = 0; j < domain.attributeCount; ++j) {
      const QJT_DTDAttribute& attribute = domain.attributes[j];
      const std::int32_t number = d * qjt::kNumbersPerDomain + j;
      const std::string what = AttributeText(d, j, attribute.name);
      // Handled before the name and type tests, which would otherwise complain about the empty
      // places that QJT_DictionaryBuilder leaves at these numbers. An entry with a name or a type
      // there is an error that drops values, and nothing more is checked for it.
      if (qjt::IsUndeliveredAttribute(number)) {
        if (attribute.name == nullptr && attribute.type == nullptr) continue;  // an empty place
        Add(Kind::kUndeliveredNumber, true, d, Table::kAttribute, j, -1, number, Name(attribute.name),
            what + " stands at a number whose values no message delivers (" + UndeliveredWhy(number) +
                "); leave its place empty (no name, no type)");
        continue;
      }
      if (attribute.name == nullptr) {
        NullName(d, Table::kAttribute, j, number, "the name of attribute " + std::to_string(number));
      } else {
        Duplicate(seen, attribute.name, d, Table::kAttribute, j, number, "attribute");
      }

      // The type must resolve to a kind or the values are lost. A short gets a second look: if no
      // enumerated type has exactly this name and the fixed names do not know it, only a
      // case-blind match made it a short. An attribute of type "abe_State" beside an enumerated
      // type "ABE_State" is such a case. A plain short passes, because tableOnly resolves it.
      const std::uint8_t kind = kinds.Resolve(attribute.type);
      if (kind == qjt::kKindNone) {
        Add(Kind::kUnknownType, true, d, Table::kAttribute, j, -1, number, Name(attribute.type),
            what +
                (attribute.type == nullptr
                     ? " has no type name"
                     : " has type " + Quoted(attribute.type) + ", which names no kind") +
                "; its values are dropped on every message");
      } else if (kind == qjt::kKindShort && !NamesEnumeratorExactly(attribute.type) &&
                 tableOnly.Resolve(attribute.type) == qjt::kKindNone) {
        // Enumerated only by the case-blind kind resolution.
        Add(Kind::kEnumeratorNotFound, false, d, Table::kAttribute, j, -1, number, Name(attribute.type),
            what + " has type " + Quoted(attribute.type) +
                ", which matches an enumerated type's name only when case is ignored; its values arrive as "
                "shorts, but EnumName, which needs the exact name, gives \"\" for them");
      }
    }
  }

  bool NamesEnumeratorExactly(const char* type) const {
    // The null test must come first, as the lookup builds a std::string from the pointer.
    return type != nullptr && enumeratorNames_.count(type) != 0;
  }

  // The exact enumerator names, and for each name the enumerator EnumName
  // finds for it with its domain: FindEnumerator's search, done once for all
  // names (the first enumerator of a domain whose prefix begins the name).
  void IndexEnumerators() {
    // Domains and entries are walked in ascending order and emplace keeps the first entry for a
    // name. If domains 1 and 4 both hold "ABE_State" under a fitting prefix, the name leads to
    // domain 1, and CheckFound reports the one in domain 4.
    for (std::int32_t d = 0; d < dtd_.domainCount; ++d) {
      const QJT_DTDDomain& domain = dtd_.domains[d];
      for (std::int32_t e = 0; e < domain.enumeratorCount; ++e) {
        const char* name = domain.enumerators[e].name;
        if (name == nullptr) continue;
        // Inserted before the filter below, so this set also holds names that EnumName cannot
        // find. CheckAttributes asks only whether the spelling is exact; that such a type is not
        // found is reported once, at the type itself.
        enumeratorNames_.insert(name);
        if (qjt::HasEnumeratedForm(name) && qjt::PrefixBegins(domain, name)) {
          foundByName_.emplace(name, std::make_pair(&domain.enumerators[e], d));
        }
      }
    }
  }

  // ---- enumerated types

  void CheckEnumerators(std::int32_t d) {
    const QJT_DTDDomain& domain = dtd_.domains[d];
    std::unordered_map<std::string, std::int32_t> seen;
    for (std::int32_t e = 0; e < domain.enumeratorCount; ++e) {
      const QJT_DTDEnumerator& enumerator = domain.enumerators[e];
      const std::string what = EnumeratorText(d, enumerator.name);
      // An empty name is treated like a null one and skips the duplicate test, so several unnamed
      // types are reported one by one as unnamed and not as duplicates.
      if (enumerator.name == nullptr || *enumerator.name == '\0') {
        Add(Kind::kUnnamedEnumerator, false, d, Table::kEnumerator, e, -1, -1, "",
            Where(d) + "enumerated type " + std::to_string(e) +
                " has no name; no attribute can name it and EnumName never finds it");
      } else {
        const bool duplicate =
            Duplicate(seen, enumerator.name, d, Table::kEnumerator, e, -1, "enumerated type");
        // A second type of the same name in this domain can never be the one found, so CheckFound
        // would report it again; the duplicate report already covers it.
        if (!duplicate) CheckFound(d, e, enumerator, what);
      }
      // Judged independently of the name, so one enumerated type can get both a name problem and a
      // kind problem.
      if (enumerator.kind != 0 && enumerator.kind != 1) {
        Add(Kind::kEnumeratorKind, false, d, Table::kEnumerator, e, -1, enumerator.kind,
            Name(enumerator.name),
            what + " has kind " + std::to_string(enumerator.kind) +
                ", neither 0 (a list) nor 1 (a bit set); EnumName gives \"\" for all its values");
      }

      // Value names need to be unique only within their enumerated type, hence a new map for each
      // one.
      std::unordered_map<std::string, std::int32_t> values;
      for (std::int32_t k = 0; k < enumerator.valueCount; ++k) {
        const char* value = enumerator.values[k];
        if (value == nullptr) {
          NullName(d, Table::kEnumerator, e, k, "the name of value " + std::to_string(k) + " of " + what, k);
          continue;
        }
        // Empty value names may repeat without a report. They keep their position, so the values
        // after them keep their index: with names "A", "", "B" the value 2 is "B".
        if (*value == '\0') continue;
        auto inserted = values.emplace(value, k);
        if (!inserted.second) {
          Add(Kind::kDuplicateName, false, d, Table::kEnumerator, e, k, k, value,
              what + ": values " + std::to_string(inserted.first->second) + " and " + std::to_string(k) +
                  " are both named " + Quoted(value) + "; a lookup by name finds only value " +
                  std::to_string(inserted.first->second),
              inserted.first->second);
        }
      }
    }
  }

  // Reports why EnumName does not find enumerated type "e" of domain "d".
  void CheckFound(std::int32_t d, std::int32_t e, const QJT_DTDEnumerator& enumerator,
                  const std::string& what) {
    // The name is not null here, because CheckEnumerators has sorted out nameless types. The
    // address comparison asks for this very entry; an equal name in another domain is not enough.
    const auto found = foundByName_.find(enumerator.name);
    if (found != foundByName_.end() && found->second.first == &enumerator) return;
    const std::int32_t foundDomain = found != foundByName_.end() ? found->second.second : -1;
    const QJT_DTDDomain& domain = dtd_.domains[d];
    std::string why;
    // The reasons are tried in the order in which they rule a type out, and the first that applies
    // is given. The last branch is reached only with a fitting form and prefix. IndexEnumerators
    // has then stored the name, so another entry was found and foundDomain is a real domain, not
    // -1.
    if (!qjt::HasEnumeratedForm(enumerator.name)) {
      why = "has no upper-case 'E' just before its first '_' (as in \"" + std::string(Name(domain.prefix)) +
            "E_Status\")";
    } else if (domain.prefix == nullptr) {
      why = "stands in a domain without a prefix, which EnumName never searches";
    } else if (!qjt::PrefixBegins(domain, enumerator.name)) {
      why = "does not begin with its domain's prefix " + Quoted(domain.prefix);
    } else {
      why = "is shadowed by the enumerated type of the same name in domain " + std::to_string(foundDomain) +
            ", which EnumName finds first";
    }
    Add(Kind::kEnumeratorNotFound, false, d, Table::kEnumerator, e, -1, -1, enumerator.name,
        what + " " + why +
            "; EnumName never finds it, so the values of its attributes arrive as shorts without "
            "names");
  }

  // ---- shared pieces

  // Records "name" in "seen"; reports and returns true when it was there.
  bool Duplicate(std::unordered_map<std::string, std::int32_t>& seen, const char* name, std::int32_t d,
                 Table table, std::int32_t index, std::int32_t number, const char* what) {
    // emplace leaves an existing entry alone, so "seen" keeps the first index, and a third entry
    // of the same name is reported against the first and not the second.
    auto inserted = seen.emplace(name, index);
    if (inserted.second) return false;
    const std::int32_t first = inserted.first->second;
    const std::int32_t base = d * qjt::kNumbersPerDomain;
    // Enumerated types have no numbers, so the message gives their local index. In domain 2,
    // entries 3 and 7 appear as 2003 and 2007 for attributes, but as 3 and 7 for enumerated types.
    // The problem's last field holds the local index, 3, in both cases.
    const bool numbered = table != Table::kEnumerator;
    const std::string firstText = numbered ? std::to_string(base + first) : std::to_string(first);
    const std::string thisText = numbered ? std::to_string(base + index) : std::to_string(index);
    Add(Kind::kDuplicateName, false, d, table, index, -1, number, name,
        Where(d) + what + "s " + firstText + " and " + thisText + " are both named " + Quoted(name) +
            "; a lookup by name" + (table == Table::kEnumerator ? " (EnumName's too)" : "") + " finds only " +
            firstText,
        first);
    return true;
  }

  // Not flagged as dropping values, so a null name alone does not stop a build. "item" is set only
  // for a value name, where it is the value's position.
  void NullName(std::int32_t d, Table table, std::int32_t entry, std::int32_t number, const std::string& what,
                std::int32_t item = -1) {
    Add(Kind::kNullName, false, d, table, entry, item, number, "",
        Where(d) + what + " is null; the listings print it as nothing");
  }

  // The checks record their findings here. "name" must not be null, which is why callers pass a
  // name that may be missing through Name(). "other" is the earlier entry of a duplicate pair and
  // -1 for the rest.
  void Add(Kind kind, bool dropsValues, std::int32_t domain, Table table, std::int32_t entry,
           std::int32_t item, std::int32_t number, const char* name, std::string message,
           std::int32_t other = -1) {
    problems_.push_back(QJT_DictionaryProblem{kind, dropsValues, domain, table, entry, item, number, other,
                                              name, std::move(message)});
  }

  // Why the values of "number" (IsUndeliveredAttribute) never arrive.
  static const char* UndeliveredWhy(std::int32_t number) {
    // Zero is tested first, as it would otherwise get one of the two answers below. Call this only
    // for a number that IsUndeliveredAttribute accepts, because the last return is given without a
    // test.
    if (number == 0) return "the decoder never delivers attribute 0";
    if (number < qjt::kKeyDeleteRelation) return "its key is a header's, kept for the format's own records";
    return "inside an object its key is the object's header, a relation or the geometry";
  }

  static const char* Name(const char* text) { return text != nullptr ? text : ""; }

  std::string Where(std::int32_t d) const {
    // A negative index means no domain and gives an empty text instead of reaching into the
    // vector. The name is read from domains_ and not dtd_, because MakeReadable builds messages
    // before dtd_ is set.
    if (d < 0) return "";
    const char* name = domains_[static_cast<std::size_t>(d)].name;
    return "domain " + std::to_string(d) + (name != nullptr ? " " + Quoted(name) : std::string()) + ": ";
  }
  std::string ObjectText(std::int32_t d, std::int32_t j, const char* name) const {
    return Where(d) + "object type " + std::to_string(d * qjt::kNumbersPerDomain + j) +
           (name != nullptr ? " " + Quoted(name) : std::string());
  }
  std::string AttributeText(std::int32_t d, std::int32_t j, const char* name) const {
    return Where(d) + "attribute " + std::to_string(d * qjt::kNumbersPerDomain + j) +
           (name != nullptr ? " " + Quoted(name) : std::string());
  }
  std::string EnumeratorText(std::int32_t d, const char* name) const {
    return Where(d) + "enumerated type " + Quoted(name);
  }

  // Read only at the start of Run, for the domain count and array. The dictionary must still live
  // until Run ends, as the copies keep pointing to its texts and inner arrays.
  const QJT_DTD& original_;
  std::vector<QJT_DTDDomain> domains_;
  // The corrected copies by domain index. domains_ points into them, so they must stay unchanged
  // once MakeReadable has filled them.
  std::unordered_map<std::int32_t, std::vector<QJT_DTDObject>> objects_;
  std::unordered_map<std::int32_t, std::vector<QJT_DTDEnumerator>> enumerators_;
  // The view that the checks and the shared lookups read. It is empty until Run has made the copy
  // readable, and it owns nothing.
  QJT_DTD dtd_{nullptr, 0};
  std::vector<QJT_DictionaryProblem> problems_;
  std::unordered_set<std::string> enumeratorNames_;
  // For each name, the entry EnumName would return and its domain index, which the message about a
  // shadowed type needs. The pointers refer to the copies in enumerators_.
  std::unordered_map<std::string, std::pair<const QJT_DTDEnumerator*, std::int32_t>> foundByName_;
};

}  // namespace

// Returns a string literal, so the caller need not free or copy it. A value that matches no
// enumerator leaves the switch and gives "?"; a new kind needs its own case here.
const char* QJT_DictionaryProblemKindName(QJT_DictionaryProblemKind kind) {
  switch (kind) {
    case Kind::kLayout:
      return "layout";
    case Kind::kBase:
      return "base";
    case Kind::kUnknownType:
      return "unknown type";
    case Kind::kUnnamedEnumerator:
      return "unnamed enumerated type";
    case Kind::kEnumeratorNotFound:
      return "enumerated type not found";
    case Kind::kEnumeratorKind:
      return "enumerated type kind";
    case Kind::kUnknownAttribute:
      return "unknown attribute";
    case Kind::kUnknownTarget:
      return "unknown relation target";
    case Kind::kDuplicateName:
      return "duplicate name";
    case Kind::kNullName:
      return "null name";
    case Kind::kUnknownName:
      return "unknown name";
    case Kind::kUnknownNumber:
      return "unknown number";
    case Kind::kAmbiguousName:
      return "ambiguous name";
    case Kind::kInvalid:
      return "invalid";
    case Kind::kUndeliveredNumber:
      return "undelivered number";
  }
  return "?";
}

// The Checker lives only for this call. The returned problems own their message strings, so those
// remain usable after "dtd" is gone.
std::vector<QJT_DictionaryProblem> QJT_CheckDictionary(const QJT_DTD& dtd) { return Checker(dtd).Run(); }
