// How EnumName finds the enumerator of a type name. The dictionary check
// builds the same search for all names at once from the two predicates, so
// that it reports exactly what the lookup will not find (its test compares
// the two).
#ifndef QJT_DICTIONARY_ENUMERATOR_LOOKUP_H
#define QJT_DICTIONARY_ENUMERATOR_LOOKUP_H

#include <cstdint>
#include <cstring>

#include "qjt/dictionary.h"

namespace qjt {

// True when "type" has an upper-case 'E' just before its first '_', which is
// not its first character: the only names EnumName treats as enumerated.
inline bool HasEnumeratedForm(const char* type) {
  if (type == nullptr) return false;
  const char* underscore = std::strchr(type, '_');
  return underscore != nullptr && underscore != type && underscore[-1] == 'E';
}

// True when "domain" takes part in the search for "type": its prefix is not
// null and begins "type" (case-sensitively; an empty prefix begins all).
inline bool PrefixBegins(const QJT_DTDDomain& domain, const char* type) {
  return domain.prefix != nullptr && std::strncmp(type, domain.prefix, std::strlen(domain.prefix)) == 0;
}

// The enumerator EnumName uses for "type", or null: in the domains whose
// prefix begins the name, in index order, the first enumerator whose name
// equals it exactly.
inline const QJT_DTDEnumerator* FindEnumerator(const QJT_DTD& dtd, const char* type) {
  if (!HasEnumeratedForm(type)) return nullptr;
  for (std::int32_t d = 0; d < dtd.domainCount; ++d) {
    const QJT_DTDDomain& domain = dtd.domains[d];
    if (!PrefixBegins(domain, type)) continue;
    for (std::int32_t e = 0; e < domain.enumeratorCount; ++e) {
      const QJT_DTDEnumerator& enumerator = domain.enumerators[e];
      if (enumerator.name != nullptr && std::strcmp(enumerator.name, type) == 0) return &enumerator;
    }
  }
  return nullptr;
}

}  // namespace qjt

#endif  // QJT_DICTIONARY_ENUMERATOR_LOOKUP_H
