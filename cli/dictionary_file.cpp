/*
 * Loads the JSON dictionaries and filters the subcommands name, and ends the run with a ToolError
 * listing the problems when one does not load. A filter is read against a dictionary, which must
 * therefore be loaded first.
 */
#include "cli/dictionary_file.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/files.h"
#include "cli/tool_error.h"
#include "qjt/json.h"

namespace qjt::cli {

namespace {

// Goes by the text alone, so the JSON loader's messages must keep this marker.
bool IsWarning(const std::string& problem) { return problem.find(": warning: ") != std::string::npos; }

// Ends the run with every problem of "file", one line each.
[[noreturn]] void Refuse(const std::string& file, const std::vector<std::string>& problems) {
  std::string lines;
  for (const std::string& p : problems) lines += (lines.empty() ? "" : "\n") + file + ": " + p;
  throw ToolError(lines);
}

}  // namespace

QJT_Dictionary LoadDictionary(const std::string& path, std::vector<std::string>* problems, bool allowDrops) {
  InputFile file(path);
  file.Expect(Content::kJson);
  QJT_Dictionary dictionary;
  std::vector<std::string> found;
  const bool loaded = QJT_JsonLoadDictionary(file.ReadAll(), &dictionary, &found, allowDrops);
  if (problems != nullptr) {
    *problems = found;
  } else {
    // Warnings are for "qjt dictionary"; a run that goes on reports errors only.
    found.erase(std::remove_if(found.begin(), found.end(), IsWarning), found.end());
  }
  // The caller's list is already filled at this point, so it can be read after the throw.
  if (!loaded) Refuse(file.Name(), found);
  return dictionary;
}

std::string FingerprintText(std::uint64_t fingerprint) {
  // Sixteen digits and the final NUL. Leading zeros are kept: 255 gives 00000000000000ff.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016" PRIx64, fingerprint);
  return hex;
}

QJT_FilterBits LoadFilter(const std::string& path, const QJT_Dictionary& dictionary) {
  InputFile file(path);
  file.Expect(Content::kJson);
  QJT_FilterBits bits;
  std::vector<std::string> problems;
  if (!QJT_JsonLoadFilter(file.ReadAll(), dictionary.GetDTD(), &bits, &problems))
    Refuse(file.Name(), problems);
  return bits;
}

}  // namespace qjt::cli
