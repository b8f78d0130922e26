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
#include <iostream>
#include <memory>
#include <string>

#include "cli/help.h"
#include "cli/subcommand.h"
#include "cli/tool_error.h"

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
    "              {\"result\":0} or {\"result\":1,...}.\n"
    "  messages    one or more messages, each ended by a NUL byte (the last one's\n"
    "              may be missing).\n"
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

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  CLI::App app{"qjt: look into, author and replay qjt messages without writing C++.", "qjt"};
  app.formatter(std::make_shared<qjt::cli::HelpFormatter>());
  app.require_subcommand(1);
  app.failure_message([](const CLI::App*, const CLI::Error& e) {
    return "qjt: " + std::string(e.what()) + " (qjt --help says more)\n";
  });
  qjt::cli::RunSubcommand run;
  for (const Subcommand& entry : kSubcommands) {
    CLI::App* command = app.add_subcommand(entry.name, entry.summary);
    const qjt::cli::RunSubcommand declared = entry.declare(*command);
    command->footer(command->get_footer() + "\n\n" + kSeeMain);
    command->callback([&run, declared] { run = declared; });
  }
  app.footer(kFooter);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);
    return status == 0 ? qjt::cli::kDone : qjt::cli::kBadInput;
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
