// qjt: look into, author and replay qjt messages from the command line.
//
// Each subcommand lives in a file of its own, cli/NAME.cpp, named after it:
// an options struct, the run function, and qjt::cli::NAME::Declare, which
// declares the options and the help on the CLI11 subcommand and returns the
// run function bound to them (cli/subcommand.h). To add a subcommand, write
// that file and add its line, with the one-line summary qjt --help shows,
// to cli/subcommands.def: the table below and the tool's sources in
// cli/CMakeLists.txt are both made from that list. Its help says what is its
// own; what all subcommands share (files, formats, exit status) is said once,
// in kFooter. Every failure leaves through ToolError or a CLI11 error, as
// exit status 2.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/help.h"
#include "cli/subcommand.h"
#include "cli/suggest.h"
#include "cli/tool_error.h"
#include "qjt/version.h"

#define QJT_SUBCOMMAND(name, summary)       \
  namespace qjt::cli::name {                \
  RunSubcommand Declare(CLI::App& command); \
  }
#include "cli/subcommands.def"
#undef QJT_SUBCOMMAND

namespace {

struct Subcommand {
  const char* name;
  const char* summary;
  qjt::cli::DeclareSubcommand declare;
};

constexpr Subcommand kSubcommands[] = {
#define QJT_SUBCOMMAND(name, summary) {#name, summary, &qjt::cli::name::Declare},
#include "cli/subcommands.def"
#undef QJT_SUBCOMMAND
};

constexpr const char* kFooter =
    "Each subcommand reads one FILE (- for standard input) and writes to standard\n"
    "output unless -o FILE is given; qjt SUBCOMMAND --help lists its options. An\n"
    "output file is written under a temporary name beside it and renamed at the\n"
    "end, so a failed run leaves nothing half-written; it keeps its mode and owner,\n"
    "and a symbolic link is followed. A device or a FIFO (-o /dev/null) is written\n"
    "directly. Diagnostics go to standard error.\n"
    "\n"
    "Formats (docs/formats.md in the source, share/doc/qjt/formats.md installed,\n"
    "has an example of each):\n"
    "  stream      JSON Lines, one call per line under the producer's name, e.g.\n"
    "              {\"call\":\"AddObject\",\"uid\":[1003,5000]}; decode writes the\n"
    "              consumer's names (\"OnAddObject\") and ends each message with\n"
    "              {\"result\":0,\"calls\":N,...} or {\"result\":1,...}.\n"
    "  messages    framed: each message in a frame with its sequence number and a\n"
    "              CRC32C, which encode and scramble write unless --bare; or\n"
    "              NUL-ended (the last one's NUL may be missing). Readers tell\n"
    "              the two apart by the first byte.\n"
    "  dictionary  the QJT_DTD layout in JSON: {\"domains\":[{\"name\":..,\"prefix\":..,\n"
    "              \"objects\":[..],\"attributes\":[..],\"enumerators\":[..]}]},\n"
    "              domains by position.\n"
    "  filter      {\"objects\":[..],\"domains\":[..]}: the allowed object types, by\n"
    "              name or number.\n"
    "  table       a scramble table: a JSON array of 256 integers 0..65535.\n"
    "  texts       --texts utf-8 (default): JSON strings are UTF-8 and a text holds\n"
    "              their bytes; --texts latin1: U+0000..U+00FF stand for one byte\n"
    "              each, so any bytes round-trip.\n"
    "\n"
    "Exit status: 0 done; 1 a message was read with a fault (what was readable was\n"
    "still written, unless --clean-only); 2 bad usage or bad input, with one line\n"
    "naming the file, the line (and column or field) and what is wrong.";

// Where a subcommand's help sends the reader for what it does not repeat.
constexpr const char* kSeeMain = "qjt --help: files, formats and exit status.";

std::vector<std::string> SubcommandNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
    names.push_back(command->get_name());
  }
  return names;
}

// Every spelling of the options of "command": "--output", "-o", ...
std::vector<std::string> OptionNames(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

// The subcommand the command line names (its first word that is no
// option), or null when it names none; "word" gets that word.
CLI::App* Named(CLI::App& app, const std::vector<std::string>& args, std::string& word) {
  for (const std::string& arg : args) {
    if (arg.empty() || arg[0] == '-') continue;
    word = arg;
    try {
      return app.get_subcommand(arg);
    } catch (const CLI::OptionNotFound&) {
      return nullptr;
    }
  }
  return nullptr;
}

// The one line for a command line CLI11 refused: it names the subcommand's
// help, and for a mistyped subcommand or option the nearest known one.
std::string Refusal(CLI::App& app, const std::vector<std::string>& args, const CLI::ParseError& error) {
  std::string word;
  CLI::App* command = Named(app, args, word);
  if (command == nullptr && !word.empty()) {
    return "unknown subcommand \"" + word + "\"" + qjt::cli::DidYouMean(word, SubcommandNames(app)) +
           " (qjt --help lists them)";
  }
  const CLI::App& scope = command != nullptr ? *command : app;
  const std::string where = command != nullptr ? command->get_name() + ": " : std::string();
  const std::string help = command != nullptr ? " (qjt " + command->get_name() + " --help says more)"
                                              : std::string(" (qjt --help says more)");
  // An unknown option is named first: CLI11 may complain of a missing one
  // that was only misspelt.
  const std::vector<std::string> known = OptionNames(scope);
  for (const std::string& arg : args) {
    if (arg == "--") break;
    // "-" is standard input and a negative number a value, not an option.
    if (arg.size() < 2 || arg[0] != '-' || std::strchr("0123456789.", arg[1]) != nullptr) continue;
    const std::string name = arg.substr(0, arg.find('='));
    if (std::find(known.begin(), known.end(), name) != known.end()) continue;
    return where + "unknown option \"" + name + "\"" + qjt::cli::DidYouMean(name, known) + help;
  }
  return std::string(error.what()) + help;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  CLI::App app{"qjt: look into, author and replay qjt messages without writing C++.", "qjt"};
  app.formatter(std::make_shared<qjt::cli::HelpFormatter>());
  app.set_version_flag("--version", std::string("qjt ") + QJT_VERSION_STRING, "Print the version and exit");
  app.require_subcommand(1);
  qjt::cli::RunSubcommand run;
  for (const Subcommand& entry : kSubcommands) {
    std::string name = entry.name;
    std::replace(name.begin(), name.end(), '_', '-');
    CLI::App* command = app.add_subcommand(name, entry.summary);
    const qjt::cli::RunSubcommand declared = entry.declare(*command);
    command->footer(command->get_footer() + "\n\n" + kSeeMain);
    command->callback([&run, declared] { run = declared; });
  }
  // qjt help [SUBCOMMAND]: the help of the tool or of one subcommand.
  std::string helpOf;
  CLI::App* help = app.add_subcommand("help", "Show the help of the tool or of SUBCOMMAND");
  help->add_option("SUBCOMMAND", helpOf, "The subcommand whose help to show")->option_text("");
  help->footer(kSeeMain);
  help->callback([&] {
    run = [&app, &helpOf] {
      if (helpOf.empty()) {
        std::cout << app.get_formatter()->make_help(&app, "qjt", CLI::AppFormatMode::Normal);
        return qjt::cli::kDone;
      }
      const std::vector<std::string> names = SubcommandNames(app);
      if (std::find(names.begin(), names.end(), helpOf) == names.end()) {
        throw qjt::cli::ToolError("help: unknown subcommand \"" + helpOf + "\"" +
                                  qjt::cli::DidYouMean(helpOf, names) + " (qjt --help lists them)");
      }
      std::cout << app.get_subcommand(helpOf)->help("qjt");
      return qjt::cli::kDone;
    };
  });
  app.footer(kFooter);

  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
    std::cout.flush();
    std::cerr << "qjt: " << Refusal(app, args, e) << "\n";
    return qjt::cli::kBadInput;
  }

  try {
    return run();
  } catch (const qjt::cli::ToolError& e) {
    std::cout.flush();
    std::cerr << "qjt: " << e.what() << "\n";
    return e.Status();
  } catch (const std::exception& e) {
    std::cerr << "qjt: " << e.what() << "\n";
    return qjt::cli::kBadInput;
  }
}
