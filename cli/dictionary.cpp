// qjt dictionary: a dictionary's listing, or only its problems.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/common_options.h"
#include "cli/dictionary_file.h"
#include "cli/files.h"
#include "cli/subcommand.h"
#include "cli/tool_error.h"
#include "qjt/decoder.h"

namespace qjt::cli::dictionary {

namespace {

struct Options {
  std::string input;
  std::string output;
  bool check = false;
};

int Run(const Options& options) {
  std::vector<std::string> problems;
  OutputFile output(options.output);
  const std::string name = DisplayName(options.input);
  if (options.check) {
    std::ostream& out = output.Stream();
    try {
      LoadDictionary(options.input, &problems);
    } catch (const ToolError&) {
      for (const std::string& p : problems) out << name << ": " << p << "\n";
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

}  // namespace

RunSubcommand Declare(CLI::App& command) {
  auto options = std::make_shared<Options>();
  command.footer(
      "Lists the dictionary as the decoder's DumpDTD does, or with --check only its problems, each with "
      "its place in the file. A dictionary whose problems would drop values does not load (status 2).");
  AddInput(command, options->input, "The dictionary, JSON");
  command.add_flag("--check", options->check, "List the problems only");
  AddOutput(command, options->output);
  return [options] { return Run(*options); };
}

}  // namespace qjt::cli::dictionary
