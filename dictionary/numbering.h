// Splitting object type and attribute numbers into a domain index and a local
// index (division by 1000 truncating towards zero) and finding their records
// in a dictionary. Each lookup returns null when the number leads nowhere.
#ifndef QJT_DICTIONARY_NUMBERING_H
#define QJT_DICTIONARY_NUMBERING_H

#include <cstdint>

#include "format/format.h"
#include "qjt/dictionary.h"

namespace qjt {

constexpr int kNumbersPerDomain = 1000;
static_assert(kLastDomain * kNumbersPerDomain <= kHighestNumber &&
                  (kLastDomain + 1) * kNumbersPerDomain > kHighestNumber,
              "the last domain holds the highest number");

// The low 16 bits of "number" as a signed 16-bit attribute number.
inline int Low16(int number) {
  const std::uint32_t low = static_cast<std::uint32_t>(number) & 0xFFFFu;
  return low >= 0x8000u ? static_cast<int>(low) - 0x10000 : static_cast<int>(low);
}

inline int DomainIndex(int number) { return number / kNumbersPerDomain; }
inline int LocalIndex(int number) { return number - DomainIndex(number) * kNumbersPerDomain; }

// The domain of "number"; the local index is not examined.
inline const QJT_DTDDomain* DomainOf(const QJT_DTD& dtd, int number) {
  const int d = DomainIndex(number);
  return d >= 0 && d < dtd.domainCount ? &dtd.domains[d] : nullptr;
}

inline const QJT_DTDObject* ObjectOf(const QJT_DTD& dtd, int number) {
  const QJT_DTDDomain* domain = DomainOf(dtd, number);
  const int l = LocalIndex(number);
  return domain != nullptr && l >= 0 && l < domain->objectCount ? &domain->objects[l] : nullptr;
}

inline const QJT_DTDAttribute* AttributeOf(const QJT_DTD& dtd, int number) {
  const QJT_DTDDomain* domain = DomainOf(dtd, number);
  const int l = LocalIndex(number);
  return domain != nullptr && l >= 0 && l < domain->attributeCount ? &domain->attributes[l] : nullptr;
}

// An attribute number whose values no message delivers as such: 0, and
// the message format's own keys 991..999. A dictionary leaves these places
// of its attribute table empty (no name, no type); the builder numbers
// around them.
inline bool IsUndeliveredAttribute(int number) { return number == 0 || IsRecordKey(number); }

// The position among the declared attributes of domain "d" of its entry
// "entry", the empty places before it not counted: the inverse of the
// builder's numbering.
inline int DeclaredPosition(int d, int entry) {
  int position = entry;
  for (int j = 0; j < entry; ++j) {
    if (IsUndeliveredAttribute(d * kNumbersPerDomain + j)) --position;
  }
  return position;
}

// The number of entries that may be read from an array of "count" entries:
// none when the count is negative or the array is null.
inline std::int32_t ReadableCount(std::int32_t count, const void* array) {
  return count > 0 && array != nullptr ? count : 0;
}

}  // namespace qjt

#endif  // QJT_DICTIONARY_NUMBERING_H
