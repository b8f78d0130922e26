// QJT_DictionaryIndex: the decoder's own lookups (numbering.h, the kind
// table, the enumerator search of EnumName) gathered once into tables by
// number and maps by name.
#include "qjt/dictionary_index.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "dictionary/enumerator_lookup.h"
#include "dictionary/kind_table.h"
#include "dictionary/numbering.h"

namespace {

// The kind a code of the kind table delivers values in; false for none.
bool KindOfCode(std::uint8_t code, QJT_AttributeKind& kind) {
  // For a code outside the cases, kKindNone among them, the function returns false and leaves
  // "kind" as it was, so a caller may read "kind" only after true.
  switch (code) {
    case qjt::kKindChar:
      kind = QJT_AttributeKind::kChar;
      return true;
    case qjt::kKindShort:
      kind = QJT_AttributeKind::kShort;
      return true;
    case qjt::kKindLong:
      kind = QJT_AttributeKind::kLong;
      return true;
    case qjt::kKindString:
      kind = QJT_AttributeKind::kString;
      return true;
    case qjt::kKindDouble:
      kind = QJT_AttributeKind::kDouble;
      return true;
    case qjt::kKindPoint:
      kind = QJT_AttributeKind::kPoint;
      return true;
    case qjt::kKindUID:
      kind = QJT_AttributeKind::kUID;
      return true;
    case qjt::kKindDateTime:
      kind = QJT_AttributeKind::kDateTime;
      return true;
    case qjt::kKindBool:
      kind = QJT_AttributeKind::kBool;
      return true;
    case qjt::kKindMeasure:
      kind = QJT_AttributeKind::kMeasure;
      return true;
    case qjt::kKindDMeasure:
      kind = QJT_AttributeKind::kDMeasure;
      return true;
    case qjt::kKindAngle:
      kind = QJT_AttributeKind::kAngle;
      return true;
    default:
      return false;
  }
}

}  // namespace

// Everything the lookups share. The caller's dictionary is referred to, not copied, and the
// entries and map keys point at its strings, objects and enumerators, so it must outlive the
// index. The map values point into the two vectors, which must not be resized once the maps are
// filled.
struct QJT_DictionaryIndex::Tables {
  explicit Tables(const QJT_DTD& dtd) : dtd(dtd) {}

  const QJT_DTD& dtd;
  // By domain index, then by place in the domain's table.
  std::vector<std::vector<QJT_AttributeEntry>> attributes;
  std::vector<std::vector<QJT_ObjectTypeEntry>> objects;
  std::unordered_map<std::string_view, const QJT_AttributeEntry*> attributesByName;
  std::unordered_map<std::string_view, const QJT_ObjectTypeEntry*> objectsByName;
};

QJT_DictionaryIndex::QJT_DictionaryIndex(const QJT_DTD& dtd) : tables(std::make_unique<Tables>(dtd)) {
  qjt::KindTable kinds(dtd);
  const qjt::KindTable::Codes& codes = kinds.Get();
  const std::int32_t domains = qjt::ReadableCount(dtd.domainCount, dtd.domains);
  tables->attributes.resize(static_cast<std::size_t>(domains));
  tables->objects.resize(static_cast<std::size_t>(domains));
  for (std::int32_t d = 0; d < domains; ++d) {
    const QJT_DTDDomain& domain = dtd.domains[d];
    std::vector<QJT_AttributeEntry>& attributes = tables->attributes[static_cast<std::size_t>(d)];
    const std::int32_t attributeCount = qjt::ReadableCount(domain.attributeCount, domain.attributes);
    attributes.resize(static_cast<std::size_t>(attributeCount));
    for (std::int32_t j = 0; j < attributeCount; ++j) {
      QJT_AttributeEntry& entry = attributes[static_cast<std::size_t>(j)];
      // The number comes from position alone, so that ByNumber can split it back into d and j.
      entry.number = d * qjt::kNumbersPerDomain + j;
      entry.name = domain.attributes[j].name;
      entry.typeName = domain.attributes[j].type;
      // KindOfCode writes entry.kind only when it returns true. Lookup answers kKindNone for
      // number 0, so the first attribute of domain 0 is marked as not delivered whatever its type.
      entry.delivered = KindOfCode(qjt::KindTable::Lookup(codes, entry.number), entry.kind);
      entry.enumerator = qjt::FindEnumerator(dtd, entry.typeName);
      entry.prefix = domain.prefix;
    }
    std::vector<QJT_ObjectTypeEntry>& objects = tables->objects[static_cast<std::size_t>(d)];
    const std::int32_t objectCount = qjt::ReadableCount(domain.objectCount, domain.objects);
    objects.resize(static_cast<std::size_t>(objectCount));
    for (std::int32_t j = 0; j < objectCount; ++j) {
      QJT_ObjectTypeEntry& entry = objects[static_cast<std::size_t>(j)];
      entry.number = d * qjt::kNumbersPerDomain + j;
      entry.name = domain.objects[j].name;
      entry.type = &domain.objects[j];
      entry.prefix = domain.prefix;
    }
  }
  // Filled once the tables stand, so the pointers stay put; the first of a
  // name keeps it.
  for (const auto& domain : tables->attributes) {
    // Bound by reference because the entry's address is stored; a copy made by the loop would
    // leave the map with dangling pointers.
    for (const QJT_AttributeEntry& entry : domain) {
      // A null name cannot become a string_view key, so such an entry is found by number only.
      // emplace does not overwrite: with "Name" in domains 1 and 3, the entry of domain 1 is kept.
      if (entry.name != nullptr) tables->attributesByName.emplace(entry.name, &entry);
    }
  }
  for (const auto& domain : tables->objects) {
    for (const QJT_ObjectTypeEntry& entry : domain) {
      if (entry.name != nullptr) tables->objectsByName.emplace(entry.name, &entry);
    }
  }
}

// Defaulted here, where Tables is a complete type, as unique_ptr needs in order to delete it. A
// move hands over the pointer alone, so entry pointers given out earlier stay valid with the new
// owner, and the source is left with null tables.
QJT_DictionaryIndex::QJT_DictionaryIndex(QJT_DictionaryIndex&& other) noexcept = default;
QJT_DictionaryIndex& QJT_DictionaryIndex::operator=(QJT_DictionaryIndex&& other) noexcept = default;
QJT_DictionaryIndex::~QJT_DictionaryIndex() = default;

namespace {

// Both halves of the number are checked against the sizes, so an absent domain or a place past the
// domain's last entry gives null.
template <class Entry>
const Entry* ByNumber(const std::vector<std::vector<Entry>>& table, std::int32_t number) {
  if (number < 0) return nullptr;
  const auto d = static_cast<std::size_t>(qjt::DomainIndex(number));
  const auto l = static_cast<std::size_t>(qjt::LocalIndex(number));
  return d < table.size() && l < table[d].size() ? &table[d][l] : nullptr;
}

template <class Map>
auto ByName(const Map& map, std::string_view name) -> typename Map::mapped_type {
  const auto found = map.find(name);
  return found != map.end() ? found->second : nullptr;
}

}  // namespace

const QJT_AttributeEntry* QJT_DictionaryIndex::Attribute(std::int32_t number) const {
  // The null check covers an index that has been moved from.
  return tables ? ByNumber(tables->attributes, number) : nullptr;
}

const QJT_AttributeEntry* QJT_DictionaryIndex::Attribute(std::string_view name) const {
  return tables ? ByName(tables->attributesByName, name) : nullptr;
}

const QJT_ObjectTypeEntry* QJT_DictionaryIndex::ObjectType(std::int32_t number) const {
  return tables ? ByNumber(tables->objects, number) : nullptr;
}

const QJT_ObjectTypeEntry* QJT_DictionaryIndex::ObjectType(std::string_view name) const {
  return tables ? ByName(tables->objectsByName, name) : nullptr;
}

const QJT_DTDEnumerator* QJT_DictionaryIndex::Enumerator(std::string_view name) const {
  if (!tables) return nullptr;
  // The name is copied because FindEnumerator needs a terminating zero, which a string_view need
  // not have. The temporary lasts until the call returns, and the result points into the
  // dictionary, not into the copy.
  return qjt::FindEnumerator(tables->dtd, std::string(name).c_str());
}

// Calls "visit" once per name and returns the number of calls. For a list the value is an index: 2
// visits values[2]. For a bit set each set bit picks a name: 5 has bits 0 and 2, so values[0] and
// values[2] are visited and 2 is returned. Bits at or beyond the count are dropped without notice.
int QJT_DictionaryIndex::EnumeratedNames(const QJT_DTDEnumerator& enumerator, short value,
                                         void (*visit)(void* context, const char* name), void* context) {
  if (value < 0) return 0;
  const std::int32_t count = qjt::ReadableCount(enumerator.valueCount, enumerator.values);
  if (enumerator.kind == static_cast<std::int32_t>(QJT_EnumeratorKind::kList)) {
    if (value >= count) return 0;
    // A null name is visited as an empty string, so the callback need not test for null and the
    // returned count still includes it.
    const char* name = enumerator.values[value];
    visit(context, name != nullptr ? name : "");
    return 1;
  }
  if (enumerator.kind != static_cast<std::int32_t>(QJT_EnumeratorKind::kBitSet)) return 0;
  // A non-negative 16-bit value has bits 0 to 14 only.
  int given = 0;
  for (std::int32_t k = 0; k < count && k < 15; ++k) {
    if (((value >> k) & 1) == 0) continue;
    const char* name = enumerator.values[k];
    visit(context, name != nullptr ? name : "");
    ++given;
  }
  return given;
}
