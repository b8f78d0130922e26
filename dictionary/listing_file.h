// Shared pieces of the dictionary and filter listings: the listing file,
// closed when it goes out of scope, and the stand-in for a null stored text.
#ifndef QJT_DICTIONARY_LISTING_FILE_H
#define QJT_DICTIONARY_LISTING_FILE_H

#include <cstdio>
#include <memory>

namespace qjt {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using ListingFile = std::unique_ptr<std::FILE, FileCloser>;

// Opens "path" for writing, replacing any content; null when it cannot be
// opened (or "path" is null), which the listings do not report.
inline ListingFile OpenListing(const char* path) {
  return ListingFile(path != nullptr ? std::fopen(path, "w") : nullptr);
}

// Stored texts are listed as they are; a null one prints as nothing.
inline const char* Stored(const char* text) { return text != nullptr ? text : ""; }

}  // namespace qjt

#endif  // QJT_DICTIONARY_LISTING_FILE_H
