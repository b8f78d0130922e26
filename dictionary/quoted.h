// How the dictionary check and the builders quote a name in a problem's
// text: in double quotes, or (null) for a missing one, so that an empty
// name and no name read apart.
#ifndef QJT_DICTIONARY_QUOTED_H
#define QJT_DICTIONARY_QUOTED_H

#include <string>

namespace qjt {

inline std::string Quoted(const char* text) {
  return text != nullptr ? "\"" + std::string(text) + "\"" : "(null)";
}

}  // namespace qjt

#endif  // QJT_DICTIONARY_QUOTED_H
