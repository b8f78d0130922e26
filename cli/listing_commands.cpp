// dictionary and filter: the listings of the decoder, from JSON files.
#include <algorithm>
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

namespace {

// The loader gives its problems as plain strings, so the severity is told by this marker in the
// text.
bool IsWarning(const std::string& problem) { return problem.find(": warning: ") != std::string::npos; }

// Ends the run with every problem of "file", one line each.
[[noreturn]] void Refuse(const std::string& file, const std::vector<std::string>& problems) {
  std::string lines;
  // The line break goes before each line but the first, so the text ends without one: main prints
  // it after "qjt: " and adds the last line break itself.
  for (const std::string& p : problems) lines += (lines.empty() ? "" : "\n") + file + ": " + p;
  throw ToolError(lines);
}

}  // namespace

QJT_Dictionary LoadDictionary(const std::string& path, std::vector<std::string>* problems) {
  InputFile file(path);
  QJT_Dictionary dictionary;
  std::vector<std::string> found;
  const bool loaded = QJT_JsonLoadDictionary(file.ReadAll(), &dictionary, &found);
  // The caller's list is filled, warnings included, before Refuse can throw, so Dictionary still
  // has the problems to print after it catches the error.
  if (problems != nullptr) {
    *problems = found;
  } else {
    // Warnings are for "qjt dictionary"; a run that goes on reports errors only.
    found.erase(std::remove_if(found.begin(), found.end(), IsWarning), found.end());
  }
  if (!loaded) Refuse(file.Name(), found);
  return dictionary;
}

int Dictionary(const Options& options) {
  std::vector<std::string> problems;
  OutputFile output(options.output);
  const std::string name = DisplayName(options.input);
  if (options.check) {
    std::ostream& out = output.Stream();
    try {
      LoadDictionary(options.input, &problems);
    } catch (const ToolError&) {
      for (const std::string& p : problems) out << name << ": " << p << "\n";
      // Committed before the throw: the list of problems is the result of a check and must reach
      // the output although the run ends with an error.
      output.Commit();
      throw ToolError(name + ": the dictionary does not load (" + std::to_string(problems.size()) +
                      " problems listed)");
    }
    for (const std::string& p : problems) out << name << ": " << p << "\n";
  } else {
    const QJT_Dictionary dictionary = LoadDictionary(options.input, &problems);
    for (const std::string& p : problems) std::cerr << name << ": " << p << "\n";
    cQJT_BufferDecoder(0, dictionary.GetDTD()).DumpDTD(output.LibraryPath().c_str());
  }
  output.Commit();
  return kDone;
}

// The filter is read against the DTD of "dictionary", so that must be loaded first, and the bits
// are then used with the same one, as Filter and Decode do.
QJT_FilterBits LoadFilter(const std::string& path, const QJT_Dictionary& dictionary) {
  InputFile file(path);
  QJT_FilterBits bits;
  std::vector<std::string> problems;
  if (!QJT_JsonLoadFilter(file.ReadAll(), dictionary.GetDTD(), &bits, &problems))
    Refuse(file.Name(), problems);
  return bits;
}

int Filter(const Options& options) {
  const QJT_Dictionary dictionary = LoadDictionary(options.dictionary);
  const QJT_FilterBits bits = LoadFilter(options.input, dictionary);
  // Opened after both loads, so a bad dictionary or filter ends the run before the output is
  // opened.
  OutputFile output(options.output);
  cQJT_BufferDecoder(0, dictionary.GetDTD()).DumpFilter(&bits.GetFilterData(), output.LibraryPath().c_str());
  output.Commit();
  return kDone;
}

}  // namespace qjt::cli
