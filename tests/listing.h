// The decoder's listings as texts, for tests that compare two dictionaries
// or two filters by what DumpDTD and DumpFilter write. Each goes through the
// running test's scratch file "name" (tests/scratch.h).
#ifndef QJT_TESTS_LISTING_H
#define QJT_TESTS_LISTING_H

#include <string>

#include "qjt/decoder.h"
#include "qjt/dictionary.h"
#include "scratch.h"

namespace qjt_test {

// What DumpDTD lists of "dtd".
inline std::string DictionaryListing(const QJT_DTD& dtd, const char* name) {
  const std::string path = ScratchPath(name);
  cQJT_BufferDecoder(0, dtd).DumpDTD(path.c_str());
  return ReadFile(path);
}

// What DumpFilter lists of "records" (one per domain of "dtd").
inline std::string FilterListing(const QJT_DTD& dtd, const QJT_FilterData* records, const char* name) {
  const std::string path = ScratchPath(name);
  cQJT_BufferDecoder(0, dtd).DumpFilter(records, path.c_str());
  return ReadFile(path);
}

}  // namespace qjt_test

#endif  // QJT_TESTS_LISTING_H
