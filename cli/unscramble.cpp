// qjt unscramble: messages into their plain texts.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "cli/common_options.h"
#include "cli/files.h"
#include "cli/message_file.h"
#include "cli/subcommand.h"
#include "cli/tool_error.h"
#include "qjt/scramble.h"

namespace qjt::cli::unscramble {

namespace {

// Holds the parsed paths and the table option until Run uses them.
struct Options {
  std::string input;
  std::string output;
  std::string table;
};

int Run(const Options& options) {
  // Loaded once for all messages; the callback below refers to it, so it has to outlive the
  // RewriteMessages call.
  const QJT_ScrambleTable table = LoadScrambleTable(options.table);
  // Plain texts are for reading and editing by hand: written NUL-ended.
  MessageForm bare;
  bare.bare = true;
  // Each message is unscrambled in place, within its n bytes. The status of RewriteMessages
  // becomes the subcommand's own.
  return RewriteMessages(options.input, options.output, false, bare,
                         [&table](char* m, std::size_t n) { QJT_UnscrambleMessage(m, n, table); });
}

}  // namespace

RunSubcommand Declare(CLI::App& command) {
  // Parsing writes into this object after Declare has returned, so the returned function shares
  // ownership of it.
  auto options = std::make_shared<Options>();
  command.footer(
      "Writes each message's plain text, NUL-ended, to read or edit by hand; scramble turns it back. "
      "A frame that fails its check is reported on standard error and left out (status 1).");
  AddInput(command, options->input, "The messages, framed or NUL-ended");
  AddTable(command, options->table);
  AddOutput(command, options->output);
  return [options] { return Run(*options); };
}

}  // namespace qjt::cli::unscramble
