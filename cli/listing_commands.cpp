// dictionary and filter: the listings of the decoder, from JSON files.
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/dictionary_file.h"
#include "cli/files.h"
#include "cli/tool_error.h"
#include "qjt/decoder.h"
#include "qjt/json.h"

namespace qjt::cli {

QJT_Dictionary LoadDictionary(const std::string& path, std::vector<std::string>* problems) {
  InputFile file(path);
  QJT_Dictionary dictionary;
  std::vector<std::string> found;
  const bool loaded = QJT_JsonLoadDictionary(file.ReadAll(), &dictionary, &found);
  if (!loaded) {
    std::string lines;
    for (const std::string& p : found) lines += (lines.empty() ? "" : "\n") + file.Name() + ": " + p;
    throw ToolError(lines);
  }
  if (problems != nullptr) {
    *problems = std::move(found);
  } else {
    for (const std::string& p : found) std::cerr << file.Name() << ": " << p << "\n";
  }
  return dictionary;
}

int Dictionary(const Options& options) {
  std::vector<std::string> problems;
  const QJT_Dictionary dictionary = LoadDictionary(options.input, &problems);
  OutputFile output(options.output);
  const std::string name = options.input == "-" ? "<stdin>" : options.input;
  if (options.check) {
    std::ostream& out = output.Stream();
    for (const std::string& p : problems) out << name << ": " << p << "\n";
  } else {
    for (const std::string& p : problems) std::cerr << name << ": " << p << "\n";
    cQJT_BufferDecoder(0, dictionary.GetDTD()).DumpDTD(output.LibraryPath().c_str());
  }
  output.Commit();
  return kDone;
}

int Filter(const Options&) { throw ToolError("qjt filter: not available yet"); }

}  // namespace qjt::cli
