// Loading the tool's dictionary and filter files: problems that keep the dictionary
// from loading end the run (status 2), each on its own line naming the file;
// warnings go to standard error and the run goes on.
#ifndef QJT_CLI_DICTIONARY_FILE_H
#define QJT_CLI_DICTIONARY_FILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "qjt/dictionary_builder.h"
#include "qjt/filter_builder.h"

namespace qjt::cli {

// The dictionary in the JSON file "path". With "problems", every problem
// (warnings included) is stored there instead of being printed. With
// "allowDrops", problems that only drop values do not stop the load
// (QJT_DictionaryBuilder::SetAllowDrops).
QJT_Dictionary LoadDictionary(const std::string& path, std::vector<std::string>* problems = nullptr,
                              bool allowDrops = false);

// A dictionary fingerprint as the tool prints it: 16 lower-case hex digits.
std::string FingerprintText(std::uint64_t fingerprint);

// The filter in the JSON file "path", over "dictionary".
QJT_FilterBits LoadFilter(const std::string& path, const QJT_Dictionary& dictionary);

}  // namespace qjt::cli

#endif  // QJT_CLI_DICTIONARY_FILE_H
