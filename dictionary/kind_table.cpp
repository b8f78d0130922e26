/*
 * Turns attribute type names into kind codes and codes back into names, all from one fixed table.
 * KindResolver tries that table first and then the dictionary's enumerator names, folded to lower
 * case. KindTable runs it over a whole dictionary on first use and keeps the codes by attribute
 * number.
 */
#include "dictionary/kind_table.h"

#include "qjt/dictionary_builder.h"

#include "core/ascii.h"

namespace qjt {
namespace {

struct TypeName {
  const char* name;
  std::uint8_t code;
};

// Searched in this order; the first equal entry wins.
constexpr TypeName kTypeNames[] = {
    {"char", kKindChar},
    {"byte", kKindChar},
    {"short", kKindShort},
    {"long", kKindLong},
    {"int", kKindLong},
    {"QJT_UID", kKindUID},
    {"string", kKindString},
    {"multi string", kKindString},
    {"multi double", kKindString},
    {"double", kKindDouble},
    {"QJT_Point", kKindPoint},
    {"dateTime", kKindDateTime},
    {"bool", kKindBool},
    {"QJT_Measure", kKindMeasure},
    {"QJT_DMeasure", kKindDMeasure},
    {"QJT_Angle", kKindAngle},
};
// The positions in QJT_AttributeTypeName index this table up to 15, so inserting, removing or
// moving an entry means adjusting them too.
static_assert(sizeof kTypeNames / sizeof kTypeNames[0] == 16, "the type name table has 16 entries");

// Replaces "out" with the folded "text"; reuses its storage.
void AssignFolded(std::string& out, const char* text) {
  out.assign(text == nullptr ? "" : text);
  for (char& c : out) c = AsciiLower(c);
}

// The table's code for "typeName" (null counts as empty), or kKindNone
// when no entry matches.
std::uint8_t TableCode(const char* typeName) {
  const char* const name = typeName != nullptr ? typeName : "";
  for (const TypeName& entry : kTypeNames) {
    if (EqualIgnoringAsciiCase(entry.name, name)) return entry.code;
  }
  return kKindNone;
}

}  // namespace

const char* KindName(std::uint8_t code) {
  if (code != kKindNone) {
    for (const TypeName& entry : kTypeNames) {
      if (entry.code == code) return entry.name;
    }
  }
  return "no kind";
}

KindResolver::KindResolver(const QJT_DTD& dtd) {
  for (std::int32_t d = 0; d < dtd.domainCount; ++d) {
    const QJT_DTDDomain& domain = dtd.domains[d];
    for (std::int32_t e = 0; e < domain.enumeratorCount; ++e) {
      AssignFolded(folded_, domain.enumerators[e].name);
      enumeratorNames_.insert(folded_);
    }
  }
}

std::uint8_t KindResolver::Resolve(const char* typeName) {
  // The table goes first, so an enumerator named "Long" does not turn the type "long" into
  // kKindShort.
  const std::uint8_t code = TableCode(typeName);
  if (code != kKindNone) return code;
  AssignFolded(folded_, typeName);
  return enumeratorNames_.count(folded_) != 0 ? std::uint8_t{kKindShort} : std::uint8_t{kKindNone};
}

void KindTable::ResolveOnce() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Another thread may have resolved while this one waited for the lock; the mutex already gives
  // the ordering, so a relaxed load is enough.
  if (resolved_.load(std::memory_order_relaxed)) return;
  Resolve();
  // Set last and with release, so that a thread whose acquire load in Get sees true also sees the
  // finished codes. If Resolve throws, the flag stays false.
  resolved_.store(true, std::memory_order_release);
}

void KindTable::Resolve() {
  KindResolver resolver(*dtd_);
  for (std::int32_t d = 0; d < dtd_->domainCount; ++d) {
    const QJT_DTDDomain& domain = dtd_->domains[d];
    for (std::int32_t j = 0; j < domain.attributeCount; ++j) {
      // Widened so that a base near the 32-bit limits cannot overflow.
      const std::int64_t number = static_cast<std::int64_t>(domain.base) + j;
      // With base 32760 and ten attributes, the first eight are stored and the last two, 32768 and
      // 32769, are skipped.
      if (number < 0 || number > kHighestNumber) continue;
      codes_[static_cast<std::size_t>(number)] = resolver.Resolve(domain.attributes[j].type);
    }
  }
}

}  // namespace qjt

const char* QJT_AttributeTypeName(QJT_AttributeKind kind) {
  // Positions in kTypeNames, in the order of QJT_AttributeKind.
  constexpr int kPositions[] = {0, 2, 3, 6, 7, 8, 9, 10, 5, 11, 12, 13, 14, 15};
  // Kind 8 leads to position 5, "QJT_UID". Positions 1 and 4, "byte" and "int", are second names
  // for a code and are not used; a kind out of range gives null.
  const auto k = static_cast<std::int32_t>(kind);
  return k >= 0 && k < static_cast<std::int32_t>(sizeof kPositions / sizeof kPositions[0])
             ? qjt::kTypeNames[kPositions[k]].name
             : nullptr;
}
