// The dictionary's fingerprint: the serialisation written out in
// qjt/dictionary_compare.h, hashed as it is produced (nothing is buffered).
#include <cstdint>
#include <cstring>

#include "dictionary/attribute_meaning.h"
#include "qjt/dictionary_builder.h"
#include "qjt/dictionary_compare.h"

namespace {

// 64-bit FNV-1a: xor each byte in, then multiply by the prime.
class Fnv1a64 {
 public:
  void Byte(std::uint8_t b) {
    hash_ ^= b;
    hash_ *= kPrime;
  }
  // Shifting feeds the low byte first, so the result does not depend on the machine's byte order:
  // 258 goes in as 02 01 00 00.
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void Count(std::int32_t n) { U32(static_cast<std::uint32_t>(n)); }
  // The length goes in before the characters, so that "ab", "c" and "a", "bc" give different
  // bytes. Null is hashed like the empty text, as length 0.
  void Text(const char* text) {
    const std::size_t n = text != nullptr ? std::strlen(text) : 0;
    U32(static_cast<std::uint32_t>(n));
    for (std::size_t i = 0; i < n; ++i) Byte(static_cast<std::uint8_t>(text[i]));
  }
  std::uint64_t Value() const { return hash_; }

 private:
  static constexpr std::uint64_t kOffsetBasis = 0xcbf29ce484222325ull;
  static constexpr std::uint64_t kPrime = 0x100000001b3ull;
  std::uint64_t hash_ = kOffsetBasis;
};

// The first byte hashed. Change it along with any change to what is hashed or in which order, to
// keep the two forms apart.
constexpr std::uint8_t kSerialisationVersion = 1;

}  // namespace

// Names of domains, attributes and objects are not hashed, nor are relation numbers, so two
// dictionaries that differ only in these share a fingerprint.
std::uint64_t QJT_DictionaryFingerprint(const QJT_DTD& source) {
  // The owning copy reads unreadable arrays as empty, so counts are >= 0.
  const QJT_Dictionary copy(source);
  const QJT_DTD& dtd = copy.GetDTD();
  qjt::AttributeMeanings meanings(dtd);
  Fnv1a64 h;
  h.Byte(kSerialisationVersion);
  h.Count(dtd.domainCount);
  for (std::int32_t d = 0; d < dtd.domainCount; ++d) {
    const QJT_DTDDomain& domain = dtd.domains[d];
    h.I32(domain.base);
    h.Count(domain.attributeCount);
    for (std::int32_t j = 0; j < domain.attributeCount; ++j) {
      const qjt::AttributeMeaning meaning = meanings.Of(domain.attributes[j]);
      h.Byte(meaning.kind);
      // This flag tells an attribute that ends here from one followed by its enumerator's data.
      h.Byte(meaning.enumerator != nullptr ? 1 : 0);
      if (meaning.enumerator == nullptr) continue;
      h.I32(meaning.enumerator->kind);
      h.Count(meaning.enumerator->valueCount);
      // The value names go in by position, since the position is what a stored value or bit refers
      // to.
      for (std::int32_t v = 0; v < meaning.enumerator->valueCount; ++v) h.Text(meaning.enumerator->values[v]);
    }
    h.Count(domain.objectCount);
    for (std::int32_t j = 0; j < domain.objectCount; ++j) {
      const QJT_DTDObject& object = domain.objects[j];
      h.Count(object.attributeCount);
      for (std::int32_t i = 0; i < object.attributeCount; ++i) h.I32(object.attributes[i]);
      h.Count(object.relationCount);
      for (std::int32_t i = 0; i < object.relationCount; ++i) h.I32(object.relations[i].target);
    }
  }
  return h.Value();
}
