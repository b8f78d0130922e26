// What decoding makes of one attribute of a dictionary: the kind code its
// type name resolves to, and the enumerated type whose value names EnumName
// gives for it. The fingerprint hashes exactly this, the comparison compares
// it, and the census judges values by it.
#ifndef QJT_DICTIONARY_ATTRIBUTE_MEANING_H
#define QJT_DICTIONARY_ATTRIBUTE_MEANING_H

#include <cstdint>

#include "dictionary/enumerator_lookup.h"
#include "dictionary/kind_table.h"
#include "qjt/dictionary.h"

namespace qjt {

struct AttributeMeaning {
  std::uint8_t kind = kKindNone;
  const QJT_DTDEnumerator* enumerator = nullptr;  // null when EnumName names no value
};

// REQUIRES: every array of "dtd" readable (as a QJT_Dictionary's are); "dtd"
// outlives this object.
class AttributeMeanings {
 public:
  explicit AttributeMeanings(const QJT_DTD& dtd) : dtd_(dtd), resolver_(dtd) {}

  AttributeMeaning Of(const QJT_DTDAttribute& attribute) {
    AttributeMeaning meaning;
    meaning.kind = resolver_.Resolve(attribute.type);
    if (meaning.kind == kKindShort) meaning.enumerator = FindEnumerator(dtd_, attribute.type);
    return meaning;
  }

 private:
  const QJT_DTD& dtd_;
  KindResolver resolver_;
};

}  // namespace qjt

#endif  // QJT_DICTIONARY_ATTRIBUTE_MEANING_H
