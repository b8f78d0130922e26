// The decoder's listings as texts, for tests that compare two dictionaries
// or two filters by what DumpDTD and DumpFilter write. Each goes through the
// running test's scratch file "name" (tests/scratch.h).
#ifndef QJT_TESTS_LISTING_H
#define QJT_TESTS_LISTING_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "qjt/decoder.h"
#include "qjt/dictionary.h"
#include "qjt/string.h"
#include "qjt/text_sink.h"
#include "scratch.h"

namespace qjt_test {

// The listing that "list" writes to the scratch file "name", once it has
// also written it into a QJT_String (over an old text) and to a
// QJT_TextSink and both gave the same text as the file. "list" takes the
// path, the string or the sink, as DumpDTD and DumpFilter do.
template <typename List>
std::string ListingInEveryForm(const char* name, List list) {
  const std::string path = ScratchPath(name);
  list(path.c_str());
  const std::string listed = ReadFile(path);
  std::remove(path.c_str());
  QJT_String text = "left from before";
  list(text);
  EXPECT_EQ(std::string(static_cast<const char*>(text)), listed) << "listed into a QJT_String";
  std::string sunk;
  int pieces = 0;
  struct Sunk {
    std::string& text;
    int& pieces;
  } into{sunk, pieces};
  list(QJT_TextSink{[](void* context, const char* piece, std::size_t length) {
                      auto* s = static_cast<Sunk*>(context);
                      s->text.append(piece, length);
                      ++s->pieces;
                    },
                    &into});
  EXPECT_EQ(sunk, listed) << "listed to a QJT_TextSink";
  EXPECT_LE(pieces, 1) << "a listing reaches its sink in one piece";
  return listed;
}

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
