// qjt scramble: plain message texts back into messages.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "cli/common_options.h"
#include "cli/files.h"
#include "cli/message_file.h"
#include "cli/subcommand.h"
#include "cli/tool_error.h"
#include "qjt/scramble.h"

namespace qjt::cli::scramble {

namespace {

// The command line as parsed; Run turns the table and the keys from text into their usable forms.
struct Options {
  std::string input;
  std::string output;
  std::string table;
  MessageForm form;
  std::string keys;
};

int Run(const Options& options) {
  const QJT_ScrambleTable table = LoadScrambleTable(options.table);
  const std::optional<QJT_ScrambleKeys> given = ParseKeys(options.keys);
  // Taken once, outside the callback, so every message of a run without keys is scrambled from the
  // same seed.
  const std::uint32_t seed = ClockSeed();
  const std::string name = DisplayName(options.input);
  // The callback changes the n bytes at m in place and cannot alter a message's length. It borrows
  // the locals by reference, so they have to live until RewriteMessages returns.
  return RewriteMessages(options.input, options.output, true, options.form, [&](char* m, std::size_t n) {
    if (!given) {
      QJT_ScrambleMessage(m, n, seed, table);
      return;
    }
    // Keys fit the bytes of every plain message the writer makes.
    if (!QJT_ScrambleMessage(m, n, *given, table)) {
      throw ToolError(name + ": --keys needs plain messages, which begin with \"C{\" and end with \"}\"");
    }
  });
}

}  // namespace

RunSubcommand Declare(CLI::App& command) {
  // Held by shared pointer: the option bindings refer to it during parsing, and the returned
  // function reads it afterwards.
  auto options = std::make_shared<Options>();
  command.footer(
      "Scrambles plain texts (from unscramble or encode --plain, perhaps edited) so that they can be "
      "sent or decoded, each in a frame with its sequence number and a check (--bare: NUL-ended "
      "instead). Line ends after a message's closing brace (left by an editor) are dropped.");
  AddInput(command, options->input, "The plain messages, NUL-ended or framed");
  AddTable(command, options->table);
  AddMessageForm(command, options->form);
  AddKeys(command, options->keys);
  AddOutput(command, options->output);
  return [options] { return Run(*options); };
}

}  // namespace qjt::cli::scramble
