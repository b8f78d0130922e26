// qjt unscramble: messages into their plain texts.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "cli/common_options.h"
#include "cli/files.h"
#include "cli/message_file.h"
#include "cli/subcommand.h"
#include "cli/tool_error.h"
#include "codec/scramble.h"

namespace qjt::cli::unscramble {

namespace {

struct Options {
  std::string input;
  std::string output;
  std::string table;
};

int Run(const Options& options) {
  const QJT_ScrambleTable table = LoadScrambleTable(options.table);
  RewriteMessages(options.input, options.output, false,
                  [&table](char* m, std::size_t n) { UnscrambleMessage(m, n, table); });
  return kDone;
}

}  // namespace

RunSubcommand Declare(CLI::App& command) {
  auto options = std::make_shared<Options>();
  command.footer("Writes each message's plain text, to read or edit by hand; scramble turns it back.");
  AddInput(command, options->input, "The messages, each ended by a NUL byte");
  AddTable(command, options->table);
  AddOutput(command, options->output);
  return [options] { return Run(*options); };
}

}  // namespace qjt::cli::unscramble
