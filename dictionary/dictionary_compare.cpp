// Comparing two versions of a dictionary. Each table is aligned first (by
// name where it can be, else by position) and then walked like a diff: an
// entry of the older table without a partner is removed, one of the newer
// table is added (at the end) or inserted, and a removal and an insertion at
// the same number are one entry replaced. What a change does to older
// messages follows from the numbers alone: a number of the older table is
// read as whatever entry the newer table holds at that number.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dictionary/attribute_meaning.h"
#include "dictionary/numbering.h"
#include "qjt/dictionary_builder.h"
#include "qjt/dictionary_compare.h"

namespace {

using Change = QJT_DictionaryChange;
using Table = QJT_DictionaryTable;

// A cut list still reports its whole range of numbers; only the names stop after this many.
constexpr std::size_t kNamesShown = 5;  // names listed in one message before "..."
// Upper bound on the cells of the table that Align fills, at four bytes a cell 16 MiB. Two
// unmatched middles of 2047 entries need 2048 * 2048 = 4194304 cells and just fit; with 2048
// entries each they do not.
constexpr std::size_t kMaxAlignCells = 4u << 20;

std::string Quoted(const char* name) { return name != nullptr ? "'" + std::string(name) + "'" : "(unnamed)"; }

// A null text and an empty one count as equal here. A caller to whom the difference matters has to
// test for null itself, as CompareDomain does for the prefix.
bool SameText(const char* a, const char* b) {
  return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
}

// True when every name of "names" is given and none repeats.
bool NamesIdentify(const std::vector<const char*>& names) {
  // The set holds std::string so that names are compared by their text, not by their address. An
  // empty list passes.
  std::set<std::string> seen;
  for (const char* name : names) {
    if (name == nullptr || !seen.insert(name).second) return false;
  }
  return true;
}

// For each entry of "a", the index of its partner in "b", or -1; partners
// keep their order. By name (the longest common subsequence of the two
// lists) when names identify the entries of both, else by position.
std::vector<std::int32_t> Align(const std::vector<const char*>& a, const std::vector<const char*>& b) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  std::vector<std::int32_t> partner(n, -1);
  // One unnamed or repeated entry in either table turns the whole table to positions. Entries past
  // the end of the shorter table then keep -1 or have no partner pointing at them.
  if (!NamesIdentify(a) || !NamesIdentify(b)) {
    for (std::size_t i = 0; i < n && i < m; ++i) partner[i] = static_cast<std::int32_t>(i);
    return partner;
  }
  auto same = [&](std::size_t i, std::size_t j) { return std::strcmp(a[i], b[j]) == 0; };
  std::size_t lo = 0;
  // Equal names at the start and at the end are paired first, so the quadratic table covers just
  // the part that differs. For (x, y) against (x, n, y), x is paired here, y gets partner 2 in the
  // next loop, and na is 0, so no table is built.
  while (lo < n && lo < m && same(lo, lo)) {
    partner[lo] = static_cast<std::int32_t>(lo);
    ++lo;
  }
  std::size_t hiA = n;
  std::size_t hiB = m;
  // The bounds stop at lo, so an entry already paired from the front is not paired a second time
  // from the back.
  while (hiA > lo && hiB > lo && same(hiA - 1, hiB - 1)) {
    --hiA;
    --hiB;
    partner[hiA] = static_cast<std::int32_t>(hiB);
  }
  const std::size_t na = hiA - lo;
  const std::size_t nb = hiB - lo;
  if (na == 0 || nb == 0) return partner;
  // Giving up here is not an error: the pairs found at both ends stay, and Walk reports the middle
  // as replaced, removed or added entries.
  if ((na + 1) * (nb + 1) > kMaxAlignCells) return partner;  // the middle stays unmatched
  // lcs[i][j]: the longest common subsequence of a[lo+i..hiA) and b[lo+j..hiB).
  std::vector<std::uint32_t> lcs((na + 1) * (nb + 1), 0);
  auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return lcs[i * (nb + 1) + j]; };
  // Filled from the end because each cell reads the one below, the one to the right and the one
  // diagonal to both. The extra last row and column stay 0 and stand for an exhausted list.
  for (std::size_t i = na; i-- > 0;) {
    for (std::size_t j = nb; j-- > 0;) {
      at(i, j) = same(lo + i, lo + j) ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    }
  }
  // Follows the table from the front to pick the actual pairs. On a tie the older entry is
  // skipped: for (x, y) against (y, x) both ways give 1, so x stays at -1 and y gets partner 0.
  for (std::size_t i = 0, j = 0; i < na && j < nb;) {
    if (same(lo + i, lo + j)) {
      partner[lo + i] = static_cast<std::int32_t>(lo + j);
      ++i;
      ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      ++i;
    } else {
      ++j;
    }
  }
  return partner;
}

// One side of the comparison: a readable copy and its attribute meanings.
struct Side {
  // The members are initialised in the order they are declared, and each needs the one before: dtd
  // is taken from copy, and meanings is built from dtd. Keep that order. A memberwise copy of a
  // Side would leave dtd bound to the dictionary of the first one.
  explicit Side(const QJT_DTD& source) : copy(source), dtd(copy.GetDTD()), meanings(dtd) {}

  // Only the upper end is checked, so d must not be negative. Null tells Run that this side has no
  // such domain.
  const QJT_DTDDomain* Domain(std::int32_t d) const {
    return d < dtd.domainCount ? &dtd.domains[d] : nullptr;
  }

  QJT_Dictionary copy;
  const QJT_DTD& dtd;
  qjt::AttributeMeanings meanings;
};

// The walk of one aligned table: calls "removed(i)", "added(j)" and
// "pair(i, j)" in the order of the entries (a replacement is a pair).
template <typename Removed, typename Added, typename Pair>
void Walk(const std::vector<std::int32_t>& partner, std::size_t m, Removed removed, Added added, Pair pair) {
  // Needs the partners to ascend, as Align gives them; j is moved to just past each partner and
  // would otherwise step back. For (x, y) against (y, x), with partners -1 and 0, the calls are
  // removed(0), pair(1, 0), added(1): a swap shows as a removal and an insertion.
  const std::size_t n = partner.size();
  // Marks the newer entries that have a partner, since "partner" can only be asked from the older
  // side.
  std::vector<bool> taken(m, false);
  for (std::int32_t j : partner) {
    if (j >= 0) taken[static_cast<std::size_t>(j)] = true;
  }
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < n || j < m) {
    const bool oldAlone = i < n && partner[i] < 0;
    const bool newAlone = j < m && !taken[j];
    // Equal numbers are required because only then does the older number itself now stand for the
    // new entry. For (p, q, r) against (q, s), r at 2 and s at 1 are both alone but are reported
    // as a removal and an addition.
    if (oldAlone && newAlone && i == j) {
      pair(i, j);
      ++i;
      ++j;
    } else if (oldAlone) {
      removed(i++);
    } else if (newAlone) {
      added(j++);
    } else {
      // Here i is below n: with ascending partners, every taken entry of the newer table is passed
      // together with its older one, so none is left once the older table ends.
      pair(i, static_cast<std::size_t>(partner[i]));
      ++i;
      j = static_cast<std::size_t>(partner[i - 1]) + 1;
    }
  }
}

class Comparer {
 public:
  Comparer(const QJT_DTD& older, const QJT_DTD& newer) : old_(older), new_(newer) {}

  std::vector<QJT_DictionaryDifference> Run() {
    // Domains are matched by their number alone, never by name, so two domains that change places
    // are compared each with the other one.
    const std::int32_t n = std::max(old_.dtd.domainCount, new_.dtd.domainCount);
    for (std::int32_t d = 0; d < n; ++d) {
      const QJT_DTDDomain* o = old_.Domain(d);
      const QJT_DTDDomain* w = new_.Domain(d);
      if (o == nullptr) {
        Add(Change::kDomainAdded, false, d, Table::kDomain, -1, d, -1, w->name,
            "domain " + std::to_string(d) + " " + Quoted(w->name) +
                " added: older messages use none of its numbers");
        continue;
      }
      if (w == nullptr) {
        Add(Change::kDomainRemoved, true, d, Table::kDomain, d, -1, -1, o->name,
            "domain " + std::to_string(d) + " " + Quoted(o->name) +
                " removed: values of its attributes are dropped and its object types are unknown");
        continue;
      }
      // CompareAttributes has to run before CompareEnumerators, whose message on a removed type
      // refers to the attributes told above it. CompareDomain likewise points to the attributes
      // below.
      CompareDomain(d, *o, *w);
      CompareAttributes(d, *o, *w);
      CompareObjects(d, *o, *w);
      CompareEnumerators(d, *o, *w);
    }
    // Moves the list out of the object, and comparedValues_ stays filled, so Run is meant for one
    // call per Comparer. The move is written out because a member is not moved implicitly on
    // return.
    return std::move(differences_);
  }

 private:
  // The numbers are full ones for attributes and object types but positions within a domain for
  // enumerated types, and -1 stands for a side or an item that does not apply. A null name is
  // stored as empty text.
  void Add(Change change, bool breaking, std::int32_t domain, Table table, std::int32_t oldNumber,
           std::int32_t newNumber, std::int32_t item, const char* name, std::string message) {
    differences_.push_back(QJT_DictionaryDifference{change, breaking, domain, table, oldNumber, newNumber,
                                                    item, name != nullptr ? name : "", std::move(message)});
  }

  void CompareDomain(std::int32_t d, const QJT_DTDDomain& o, const QJT_DTDDomain& w) {
    const std::string what = "domain " + std::to_string(d) + " " + Quoted(w.name);
    if (!SameText(o.name, w.name)) {
      Add(Change::kDomainRenamed, false, d, Table::kDomain, d, d, -1, w.name,
          "domain " + std::to_string(d) + " renamed from " + Quoted(o.name) + " to " + Quoted(w.name) +
              ": decoding does not use the name");
    }
    // The null test comes first because SameText takes a missing prefix and an empty one as equal,
    // and going from one to the other has to be reported too.
    if ((o.prefix == nullptr) != (w.prefix == nullptr) || !SameText(o.prefix, w.prefix)) {
      // Whether the change breaks anything is decided by the older domain's enumerated types
      // alone; types that only the newer one has do not count.
      const bool hasEnumerators = o.enumeratorCount > 0;
      Add(Change::kPrefixChanged, hasEnumerators, d, Table::kDomain, d, d, -1, w.name,
          what + " prefix " + Quoted(o.prefix) + " changed to " + Quoted(w.prefix) +
              (hasEnumerators ? ": EnumName looks up its enumerated types by the prefix, so it may no longer "
                                "find them (see the attributes below)"
                              : ": it has no enumerated type, so no lookup changes"));
    }
    if (o.base != w.base) {
      Add(Change::kBaseChanged, true, d, Table::kDomain, d, d, -1, w.name,
          what + " base " + std::to_string(o.base) + " changed to " + std::to_string(w.base) +
              ": the decoder files the kinds of its attributes under other numbers");
    }
  }

  // ---- attributes

  static std::vector<const char*> AttributeNames(const QJT_DTDDomain& domain) {
    // Unnamed entries are kept as null, so that an index in the list stays the entry's position in
    // the table and Align can see that names do not identify the entries.
    std::vector<const char*> names;
    for (std::int32_t j = 0; j < domain.attributeCount; ++j) names.push_back(domain.attributes[j].name);
    return names;
  }

  static std::string KindText(const QJT_DTDAttribute& attribute, const qjt::AttributeMeaning& meaning) {
    // An enumerated attribute is told by the name of its type rather than by its kind. This relies
    // on the type text being set wherever the meaning has an enumerator.
    if (meaning.enumerator != nullptr) return attribute.type;
    return qjt::KindName(meaning.kind);
  }

  std::string OldKind(const QJT_DTDAttribute& a) { return KindText(a, old_.meanings.Of(a)); }
  std::string NewKind(const QJT_DTDAttribute& a) { return KindText(a, new_.meanings.Of(a)); }

  // "values written as 1003..1006 ('a', 'b', ...) are read as 'x', 'a', ...":
  // the older numbers from "from" to the end of the older table, and what
  // the newer table holds at each.
  template <typename T>
  static std::string Shift(std::int32_t base, std::int32_t from, const T* older, std::int32_t olderCount,
                           const T* newer, std::int32_t newerCount, const char* written, const char* none) {
    // Nothing of the older table lies at or after "from", so no older number changes its reading.
    // This happens for (x) against (n, m, x): the insertion of m at 1 lies past the single older
    // entry.
    if (from >= olderCount) return "";
    std::string was;
    std::string now;
    // Takes the older (a, b, c) against (a, c) with "from" 1: the numbers base+1..base+2 were 'b',
    // 'c' and are read as 'c' and the text of "none", because the newer table has no entry 2.
    for (std::int32_t k = from; k < olderCount; ++k) {
      if (static_cast<std::size_t>(k - from) == kNamesShown) {
        was += ", ...";
        now += ", ...";
        break;
      }
      const char* const separator = k == from ? "" : ", ";
      was += separator + Quoted(older[k].name);
      now += separator + (k < newerCount ? Quoted(newer[k].name) : std::string(none));
    }
    std::string range = std::to_string(base + from);
    // A single number is written without a range, when "from" is the last older entry.
    if (olderCount - 1 > from) range += ".." + std::to_string(base + olderCount - 1);
    return std::string(": ") + written + " " + range + " (" + was +
           ") under the older dictionary are read as " + now;
  }

  void CompareAttributes(std::int32_t d, const QJT_DTDDomain& o, const QJT_DTDDomain& w) {
    const std::int32_t base = d * qjt::kNumbersPerDomain;
    const std::vector<std::int32_t> partner = Align(AttributeNames(o), AttributeNames(w));
    // The highest newer position that holds a kept entry, or -1 when none is kept. The callback
    // for added entries needs it to tell the end of the table from its middle.
    std::int32_t lastPartner = -1;
    for (std::int32_t j : partner) lastPartner = std::max(lastPartner, j);
    Walk(
        partner, static_cast<std::size_t>(w.attributeCount),
        [&](std::size_t i) {
          const QJT_DTDAttribute& a = o.attributes[i];
          const auto k = static_cast<std::int32_t>(i);
          Add(Change::kAttributeRemoved, true, d, Table::kAttribute, base + k, -1, -1, a.name,
              "attribute " + std::to_string(base + k) + " " + Quoted(a.name) + " (" + OldKind(a) +
                  ") removed" +
                  Shift(base, k, o.attributes, o.attributeCount, w.attributes, w.attributeCount,
                        "values written as", "nothing (dropped)"));
        },
        [&](std::size_t j) {
          const QJT_DTDAttribute& a = w.attributes[j];
          const auto k = static_cast<std::int32_t>(j);
          const std::string what =
              "attribute " + std::to_string(base + k) + " " + Quoted(a.name) + " (" + NewKind(a) + ")";
          // Both tests are needed. For (a, b) against (b, c), c at 1 comes after the last kept
          // entry, b at 0, yet older messages used 1 for b, so it counts as inserted and breaking.
          // An entry before a kept one has pushed that one along and counts as inserted as well.
          if (k > lastPartner && k >= o.attributeCount) {
            Add(Change::kAttributeAdded, false, d, Table::kAttribute, -1, base + k, -1, a.name,
                what + " added at the end: older messages do not use its number");
          } else {
            Add(Change::kAttributeInserted, true, d, Table::kAttribute, -1, base + k, -1, a.name,
                what + " inserted" +
                    Shift(base, k, o.attributes, o.attributeCount, w.attributes, w.attributeCount,
                          "values written as", "nothing (dropped)"));
          }
        },
        [&](std::size_t i, std::size_t j) {
          CompareAttribute(d, static_cast<std::int32_t>(i), static_cast<std::int32_t>(j), o.attributes[i],
                           w.attributes[j]);
        });
  }

  void CompareAttribute(std::int32_t d, std::int32_t i, std::int32_t j, const QJT_DTDAttribute& a,
                        const QJT_DTDAttribute& b) {
    const std::int32_t base = d * qjt::kNumbersPerDomain;
    const qjt::AttributeMeaning was = old_.meanings.Of(a);
    const qjt::AttributeMeaning now = new_.meanings.Of(b);
    std::string what = "attribute " + std::to_string(base + i) + " " + Quoted(a.name);
    // A pair that has merely moved adds no difference of its own; the removal or insertion that
    // shifted it carries the effect on older messages.
    if (i != j) what += " (now " + std::to_string(base + j) + ")";
    // Pairs with different numbers come from a match by name, so a rename can only show at equal
    // numbers: in a replacement, or in a table aligned by position.
    if (i == j && !SameText(a.name, b.name)) {
      Add(Change::kAttributeRenamed, false, d, Table::kAttribute, base + i, base + j, -1, b.name,
          what + " renamed to " + Quoted(b.name) + ": decoding does not use the name");
    }
    if (was.kind != now.kind) {
      Add(Change::kKindChanged, true, d, Table::kAttribute, base + i, base + j, -1, b.name,
          what + " changed from " + KindText(a, was) + " to " + KindText(b, now) + ": " +
              KindEffect(now.kind));
      // With another kind the values can no longer be read alike, so comparing their enumerated
      // types would add nothing.
      return;
    }
    if (was.enumerator == nullptr && now.enumerator == nullptr) return;
    if (was.enumerator != nullptr && now.enumerator != nullptr) {
      CompareValues(d, what, *was.enumerator, *now.enumerator);
      return;
    }
    // Gaining names does not break anything, as the values themselves arrive unchanged; losing
    // them does, because EnumName then has nothing to give.
    if (was.enumerator == nullptr) {
      Add(Change::kEnumerationChanged, false, d, Table::kAttribute, base + i, base + j, -1, b.name,
          what + " values now named by " + Quoted(b.type) + ": they arrive as before");
    } else {
      Add(Change::kEnumerationChanged, true, d, Table::kAttribute, base + i, base + j, -1, b.name,
          what + " values no longer named by " + Quoted(a.type) + ": EnumName gives \"\" for them");
    }
  }

  // The effect depends on the newer kind alone, since that decides how the older bytes are taken.
  static std::string KindEffect(std::uint8_t now) {
    if (now == qjt::kKindNone) return "its values are dropped";
    if (now == qjt::kKindString || now == qjt::kKindDateTime) {
      return "its values arrive as the text of their encoding";
    }
    return "its values are misread, or dropped as value_form faults where their form does not fit";
  }

  // The values of the enumerated type "a" (older) and "b" (newer) of the
  // attribute told by "what", each pair of types once.
  void CompareValues(std::int32_t d, const std::string& what, const QJT_DTDEnumerator& a,
                     const QJT_DTDEnumerator& b) {
    // Attributes that share a type would repeat the same differences. The pair is keyed by
    // address, which holds because both dictionaries live as long as the Comparer; the messages
    // name the attribute that came first.
    if (!comparedValues_.insert({&a, &b}).second) return;
    const std::string type = "enumerated type " + Quoted(b.name) + " of " + what;
    // A position within the domain that holds the type, which EnumeratorIndex looks for in all
    // domains and not just in d.
    const std::int32_t entry = EnumeratorIndex(new_.dtd, &b);
    if (a.kind != b.kind) {
      Add(Change::kEnumeratorKindChanged, true, d, Table::kEnumerator, EnumeratorIndex(old_.dtd, &a), entry,
          -1, b.name,
          type + " changed from " + EnumeratorKindText(a.kind) + " to " + EnumeratorKindText(b.kind) +
              ": EnumName names its values otherwise");
    }
    auto find = [](const QJT_DTDEnumerator& e, const char* name) -> std::int32_t {
      for (std::int32_t v = 0; v < e.valueCount; ++v) {
        if (e.values[v] != nullptr && std::strcmp(e.values[v], name) == 0) return v;
      }
      return -1;
    };
    auto nowNamed = [&](std::int32_t v) {
      return v < b.valueCount && b.values[v] != nullptr ? Quoted(b.values[v]) : std::string("no name");
    };
    // Values are compared number by number, without Align, because the index is what a message
    // carries. For (red, green) against (blue, red, green), red is renumbered from 0 to 1 and
    // older 0 reads as 'blue'; green goes from 1 to 2 and older 1 reads as 'red'.
    for (std::int32_t v = 0; v < a.valueCount; ++v) {
      const char* const name = a.values[v];
      if (name == nullptr) continue;
      if (v < b.valueCount && SameText(b.values[v], name)) continue;
      const std::int32_t to = find(b, name);
      if (to < 0) {
        Add(Change::kValueRemoved, true, d, Table::kEnumerator, EnumeratorIndex(old_.dtd, &a), entry, v,
            b.name,
            type + ": value " + std::to_string(v) + " " + Quoted(name) + " removed: older messages' value " +
                std::to_string(v) + " now reads as " + nowNamed(v));
      } else {
        Add(Change::kValueRenumbered, true, d, Table::kEnumerator, EnumeratorIndex(old_.dtd, &a), entry, v,
            b.name,
            type + ": value " + Quoted(name) + " renumbered from " + std::to_string(v) + " to " +
                std::to_string(to) + ": older messages' value " + std::to_string(v) + " now reads as " +
                nowNamed(v));
      }
    }
    for (std::int32_t v = 0; v < b.valueCount; ++v) {
      const char* const name = b.values[v];
      // A new name counts as added only at a number that the older type left unnamed. Where the
      // older one had a name, the loop above has already told what the number reads as now, and a
      // name the older type knows elsewhere is not new.
      if (name == nullptr || (v < a.valueCount && a.values[v] != nullptr) || find(a, name) >= 0) continue;
      Add(Change::kValueAdded, false, d, Table::kEnumerator, EnumeratorIndex(old_.dtd, &a), entry, v, b.name,
          type + ": value " + std::to_string(v) + " " + Quoted(name) +
              " added: older messages name no value " + std::to_string(v));
    }
  }

  static const char* EnumeratorKindText(std::int32_t kind) {
    return kind == 0 ? "a list" : kind == 1 ? "a bit set" : "a kind that names nothing";
  }

  // Finds the type by its address within the enumerator arrays, so "e" has to point into this same
  // dtd. Gives -1 when no domain holds it.
  static std::int32_t EnumeratorIndex(const QJT_DTD& dtd, const QJT_DTDEnumerator* e) {
    for (std::int32_t d = 0; d < dtd.domainCount; ++d) {
      const QJT_DTDDomain& domain = dtd.domains[d];
      if (domain.enumeratorCount > 0 && e >= domain.enumerators &&
          e < domain.enumerators + domain.enumeratorCount) {
        return static_cast<std::int32_t>(e - domain.enumerators);
      }
    }
    return -1;
  }

  // ---- object types

  static std::vector<const char*> ObjectNames(const QJT_DTDDomain& domain) {
    std::vector<const char*> names;
    for (std::int32_t j = 0; j < domain.objectCount; ++j) names.push_back(domain.objects[j].name);
    return names;
  }

  void CompareObjects(std::int32_t d, const QJT_DTDDomain& o, const QJT_DTDDomain& w) {
    const std::int32_t base = d * qjt::kNumbersPerDomain;
    const std::vector<std::int32_t> partner = Align(ObjectNames(o), ObjectNames(w));
    std::int32_t lastPartner = -1;
    for (std::int32_t j : partner) lastPartner = std::max(lastPartner, j);
    Walk(
        partner, static_cast<std::size_t>(w.objectCount),
        [&](std::size_t i) {
          const auto k = static_cast<std::int32_t>(i);
          Add(Change::kObjectRemoved, true, d, Table::kObject, base + k, -1, -1, o.objects[i].name,
              "object type " + std::to_string(base + k) + " " + Quoted(o.objects[i].name) + " removed" +
                  Shift(base, k, o.objects, o.objectCount, w.objects, w.objectCount, "objects written as",
                        "no type"));
        },
        [&](std::size_t j) {
          const auto k = static_cast<std::int32_t>(j);
          const std::string what =
              "object type " + std::to_string(base + k) + " " + Quoted(w.objects[j].name);
          // The same rule as for attributes: an older table of two types that gets a third at
          // position 2 is extended harmlessly, while a new type at a lower position takes a number
          // that older messages may use.
          if (k > lastPartner && k >= o.objectCount) {
            Add(Change::kObjectAdded, false, d, Table::kObject, -1, base + k, -1, w.objects[j].name,
                what + " added at the end: older messages do not use its number");
          } else {
            Add(Change::kObjectInserted, true, d, Table::kObject, -1, base + k, -1, w.objects[j].name,
                what + " inserted" +
                    Shift(base, k, o.objects, o.objectCount, w.objects, w.objectCount, "objects written as",
                          "no type"));
          }
        },
        [&](std::size_t i, std::size_t j) {
          CompareObject(d, static_cast<std::int32_t>(i), static_cast<std::int32_t>(j), o.objects[i],
                        w.objects[j]);
        });
  }

  void CompareObject(std::int32_t d, std::int32_t i, std::int32_t j, const QJT_DTDObject& a,
                     const QJT_DTDObject& b) {
    const std::int32_t base = d * qjt::kNumbersPerDomain;
    std::string what = "object type " + std::to_string(base + i) + " " + Quoted(a.name);
    if (i != j) what += " (now " + std::to_string(base + j) + ")";
    if (i == j && !SameText(a.name, b.name)) {
      Add(Change::kObjectRenamed, false, d, Table::kObject, base + i, base + j, -1, b.name,
          what + " renamed to " + Quoted(b.name) + ": decoding does not use the name");
    }
    // The lists are compared by attribute number, not by name. An attribute that got another
    // number is therefore told as one number gone and another one new, each named from its own
    // dictionary. A count of 0 gives an empty list.
    const std::vector<std::int32_t> was(a.attributes, a.attributes + a.attributeCount);
    const std::vector<std::int32_t> now(b.attributes, b.attributes + b.attributeCount);
    auto contains = [](const std::vector<std::int32_t>& list, std::int32_t n) {
      return std::find(list.begin(), list.end(), n) != list.end();
    };
    std::vector<std::int32_t> keptWas;
    for (std::int32_t n : was) {
      if (contains(now, n)) {
        keptWas.push_back(n);
        continue;
      }
      Add(Change::kObjectAttributeRemoved, true, d, Table::kObject, base + i, base + j, n, b.name,
          what + " no longer lists attribute " + std::to_string(n) + " " + OldAttributeName(n) +
              ": a filter drops its values on these objects, and a census counts them as not listed");
    }
    std::vector<std::int32_t> keptNow;
    for (std::int32_t n : now) {
      if (contains(was, n)) {
        keptNow.push_back(n);
        continue;
      }
      Add(Change::kObjectAttributeAdded, false, d, Table::kObject, base + i, base + j, n, b.name,
          what + " now lists attribute " + std::to_string(n) + " " + NewAttributeName(n) +
              ": older messages' values read as before");
    }
    // Only numbers listed on both sides are compared, in the order of each side. From (5, 6, 7) to
    // (7, 5), 6 is told as removed, and what is left, (5, 7) against (7, 5), is a reordering; from
    // (5, 6) to (5, 7) it is none.
    if (keptWas != keptNow) {
      Add(Change::kObjectAttributesReordered, true, d, Table::kObject, base + i, base + j, -1, b.name,
          what + " lists its attributes in another order: filter bits given by position select others");
    }
    std::multiset<std::int32_t> targetsWas;
    std::multiset<std::int32_t> targetsNow;
    for (std::int32_t r = 0; r < a.relationCount; ++r) targetsWas.insert(a.relations[r].target);
    for (std::int32_t r = 0; r < b.relationCount; ++r) targetsNow.insert(b.relations[r].target);
    // Reduced to a set, so each target is told once, in ascending order. Two relations to one
    // target that become a single one make no difference here.
    for (std::int32_t t : std::set<std::int32_t>(targetsWas.begin(), targetsWas.end())) {
      if (targetsNow.count(t) != 0) continue;
      Add(Change::kRelationRemoved, true, d, Table::kRelation, base + i, base + j, t, b.name,
          what + " no longer relates to object type " + std::to_string(t) + " " + OldObjectName(t) +
              ": older messages' relations to it are not related by the dictionary");
    }
    for (std::int32_t t : std::set<std::int32_t>(targetsNow.begin(), targetsNow.end())) {
      if (targetsWas.count(t) != 0) continue;
      Add(Change::kRelationAdded, false, d, Table::kRelation, base + i, base + j, t, b.name,
          what + " now relates to object type " + std::to_string(t) + " " + NewObjectName(t) +
              ": older messages read as before");
    }
  }

  // The number is looked up in the whole dictionary, since an object may list attributes of other
  // domains. A number that is not found still gets a text, so the message can be built.
  static std::string AttributeName(const QJT_DTD& dtd, std::int32_t n) {
    const QJT_DTDAttribute* a = qjt::AttributeOf(dtd, n);
    return a != nullptr ? Quoted(a->name) : "(not in the dictionary)";
  }
  static std::string ObjectName(const QJT_DTD& dtd, std::int32_t n) {
    const QJT_DTDObject* o = qjt::ObjectOf(dtd, n);
    return o != nullptr ? Quoted(o->name) : "(not in the dictionary)";
  }
  std::string OldAttributeName(std::int32_t n) const { return AttributeName(old_.dtd, n); }
  std::string NewAttributeName(std::int32_t n) const { return AttributeName(new_.dtd, n); }
  std::string OldObjectName(std::int32_t n) const { return ObjectName(old_.dtd, n); }
  std::string NewObjectName(std::int32_t n) const { return ObjectName(new_.dtd, n); }

  // ---- enumerated types, as a table: the value names are compared through
  // the attributes that EnumName names by them.

  void CompareEnumerators(std::int32_t d, const QJT_DTDDomain& o, const QJT_DTDDomain& w) {
    // The position of the first type with this name, or -1. Unnamed types never match, and both
    // loops below skip them.
    auto find = [](const QJT_DTDDomain& domain, const char* name) {
      for (std::int32_t e = 0; e < domain.enumeratorCount; ++e) {
        if (domain.enumerators[e].name != nullptr && name != nullptr &&
            std::strcmp(domain.enumerators[e].name, name) == 0) {
          return e;
        }
      }
      return -1;
    };
    // Types are matched by name only, so one that just moves within the table is not reported.
    // Neither a removal nor an addition is marked breaking here, because the effect on values is
    // judged at the attributes in CompareAttribute.
    for (std::int32_t e = 0; e < o.enumeratorCount; ++e) {
      const char* const name = o.enumerators[e].name;
      if (name == nullptr || find(w, name) >= 0) continue;
      Add(Change::kEnumeratorRemoved, false, d, Table::kEnumerator, e, -1, -1, name,
          "enumerated type " + Quoted(name) +
              " removed: the attributes whose values it named are told above, by number");
    }
    for (std::int32_t e = 0; e < w.enumeratorCount; ++e) {
      const char* const name = w.enumerators[e].name;
      if (name == nullptr || find(o, name) >= 0) continue;
      Add(Change::kEnumeratorAdded, false, d, Table::kEnumerator, -1, e, -1, name,
          "enumerated type " + Quoted(name) + " added: older messages' values read as before");
    }
  }

  Side old_;
  Side new_;
  std::set<std::pair<const QJT_DTDEnumerator*, const QJT_DTDEnumerator*>> comparedValues_;
  std::vector<QJT_DictionaryDifference> differences_;
};

}  // namespace

// The texts are indexed by the numeric value of the change, so they have to stay in the order of
// the enumeration; a new change needs its text at the matching place. Values outside the table
// give "?". The result is a static string that the caller must not free.
const char* QJT_DictionaryChangeName(QJT_DictionaryChange change) {
  static const char* const kNames[] = {
      "domain added",
      "domain removed",
      "domain renamed",
      "prefix changed",
      "base changed",
      "attribute added",
      "attribute inserted",
      "attribute removed",
      "attribute renamed",
      "kind changed",
      "enumeration changed",
      "object type added",
      "object type inserted",
      "object type removed",
      "object type renamed",
      "object attribute added",
      "object attribute removed",
      "object attributes reordered",
      "relation added",
      "relation removed",
      "enumerated type added",
      "enumerated type removed",
      "enumerated type kind changed",
      "value added",
      "value renumbered",
      "value removed",
  };
  const auto k = static_cast<std::int32_t>(change);
  return k >= 0 && k < static_cast<std::int32_t>(sizeof kNames / sizeof kNames[0]) ? kNames[k] : "?";
}

// The order of the arguments matters: swapped, additions turn into removals and the breaking marks
// change with them. Differences come domain by domain in the order found, not sorted by weight.
std::vector<QJT_DictionaryDifference> QJT_CompareDictionaries(const QJT_DTD& older, const QJT_DTD& newer) {
  return Comparer(older, newer).Run();
}

// An empty list, from two dictionaries without a reported difference, is not breaking.
bool QJT_IsBreaking(const std::vector<QJT_DictionaryDifference>& differences) {
  return std::any_of(differences.begin(), differences.end(),
                     [](const QJT_DictionaryDifference& d) { return d.breaking; });
}
