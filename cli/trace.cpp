// qjt trace: the producer-side trace of a JSON Lines stream.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "cli/common_options.h"
#include "cli/files.h"
#include "cli/stream_input.h"
#include "cli/subcommand.h"
#include "cli/tool_error.h"
#include "qjt/encoder.h"

namespace qjt::cli::trace {

namespace {

// Parsing overwrites these fields; texts keeps its default when the option is absent.
struct Options {
  std::string input;
  std::string output;
  std::string texts = "utf-8";
};

int Run(const Options& options) {
  // Declared outside the block so that it outlives the encoder writing to its sink. The block ends
  // before Commit because the encoder completes the trace only when destroyed.
  OutputFile output(options.output);
  {
    cQJT_BufferEncoder encoder;  // closes the trace when it goes
    encoder.SetDump(output.Sink());
    // The finished messages are dropped, as only the dump is wanted. A refused stream throws past
    // Commit.
    EncodeStream(options.input, ParseTexts(options.texts), encoder, true, [](QJT_String&) {});
  }
  output.Commit();
  return kDone;
}

}  // namespace

RunSubcommand Declare(CLI::App& command) {
  // Shared with the returned function, since parsing and running both happen after Declare
  // returns.
  auto options = std::make_shared<Options>();
  command.footer(
      "Reads the stream as encode does, refusing what encode refuses, and writes the trace "
      "the encoder's SetDump writes instead of the messages.");
  AddInput(command, options->input, "The stream, JSON Lines");
  AddTexts(command, options->texts);
  AddOutput(command, options->output);
  return [options] { return Run(*options); };
}

}  // namespace qjt::cli::trace
