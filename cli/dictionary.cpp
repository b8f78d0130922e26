// qjt dictionary: a dictionary's listing, or only its problems; what
// changed from an older version; its fingerprint.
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
#include "qjt/dictionary_compare.h"

namespace qjt::cli::dictionary {

namespace {

struct Options {
  std::string input;
  std::string output;
  bool check = false;
  std::string older;  // --compare
  bool fingerprint = false;
  bool quiet = false;
};

// Adds the plural "s" for every number but one: "1 warning", "2 warnings".
std::string Count(std::size_t n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// Every difference from the dictionary "options.older" to "options.input",
// a line each; status 1 when one is breaking.
int Compare(const Options& options) {
  // Both files must load. The first that does not ends the run with its problems, and warnings in
  // either are not shown.
  const QJT_Dictionary older = LoadDictionary(options.older);
  const QJT_Dictionary newer = LoadDictionary(options.input);
  const std::vector<QJT_DictionaryDifference> differences =
      QJT_CompareDictionaries(older.GetDTD(), newer.GetDTD());
  OutputFile output(options.output);
  for (const QJT_DictionaryDifference& d : differences) {
    output.Stream() << (d.breaking ? "breaking: " : "compatible: ") << d.message << "\n";
  }
  output.Commit();
  // Compatible differences are listed but leave the status at 0.
  return QJT_IsBreaking(differences) ? kFault : kDone;
}

int Fingerprint(const Options& options) {
  const QJT_Dictionary dictionary = LoadDictionary(options.input);
  OutputFile output(options.output);
  output.Stream() << "fingerprint: " << FingerprintText(QJT_DictionaryFingerprint(dictionary.GetDTD()))
                  << "\n";
  output.Commit();
  return kDone;
}

int Run(const Options& options) {
  // Each condition counts as 0 or 1, so the sum is the number of modes asked for: --check with
  // --compare makes 2 and is refused, none makes 0 and gives the listing.
  if (options.check + !options.older.empty() + options.fingerprint > 1) {
    throw ToolError("--check, --compare and --fingerprint: one at a time");
  }
  if (!options.older.empty()) return Compare(options);
  if (options.fingerprint) return Fingerprint(options);
  // Outside the try block, because the handler reads what LoadDictionary stored here before it
  // threw.
  std::vector<std::string> problems;
  OutputFile output(options.output);
  const std::string name = DisplayName(options.input);
  if (options.check) {
    std::ostream& out = output.Stream();
    try {
      LoadDictionary(options.input, &problems);
    } catch (const ToolError&) {
      // The problems are the result asked for, so they go to the output and are committed before
      // the new throw. That error then carries only their number, not the list again.
      for (const std::string& p : problems) out << name << ": " << p << "\n";
      output.Commit();
      throw ToolError(name + ": the dictionary does not load (" + std::to_string(problems.size()) +
                      " problems listed)");
    }
    // --quiet silences only a dictionary that loads, warnings included; the problems of one that
    // does not are listed above all the same.
    if (!options.quiet) {
      for (const std::string& p : problems) out << name << ": " << p << "\n";
      out << name << ": the dictionary loads ("
          << (problems.empty() ? std::string("no problems") : Count(problems.size(), "warning") + " listed")
          << ")\n";
    }
  } else {
    // A dictionary that does not load throws from here, with its problems in the message. What
    // remains to print are the warnings, sent to standard error to keep them out of the listing.
    const QJT_Dictionary dictionary = LoadDictionary(options.input, &problems);
    for (const std::string& p : problems) std::cerr << name << ": " << p << "\n";
    // The decoder is built only to print the dictionary; it decodes nothing.
    cQJT_BufferDecoder(0, dictionary.GetDTD()).DumpDTD(output.Sink());
  }
  output.Commit();
  return kDone;
}

}  // namespace

// Binds the fields of a shared Options, which the returned callable keeps alive until the parse
// has filled them and Run has read them.
RunSubcommand Declare(CLI::App& command) {
  auto options = std::make_shared<Options>();
  command.footer(
      "Lists the dictionary as the decoder's DumpDTD does, or with --check only its problems, each with "
      "its place in the file. A dictionary whose problems would drop values does not load (status 2).\n"
      "With --compare OLD, lists what changed from OLD to FILE, one line each, compatible (appended at "
      "the end, renamed, widened) or breaking (messages written under OLD read otherwise under FILE), "
      "and exits 1 when a change is breaking. --fingerprint prints the 64-bit fingerprint of what "
      "decoding depends on, as 16 hex digits.");
  AddInput(command, options->input, "The dictionary, JSON");
  CLI::Option* check = command.add_flag(
      "--check", options->check, "List the problems only, then a line saying that the dictionary loads");
  // With needs, CLI11 itself refuses --quiet without --check, so Run has no test for it.
  command
      .add_flag("--quiet", options->quiet,
                "With --check, print nothing when the dictionary loads: the exit status says it")
      ->needs(check);
  command.add_option("--compare", options->older, "Compare with the older dictionary OLD")
      ->option_text("OLD");
  command.add_flag("--fingerprint", options->fingerprint, "Print the fingerprint only");
  AddOutput(command, options->output);
  return [options] { return Run(*options); };
}

}  // namespace qjt::cli::dictionary
