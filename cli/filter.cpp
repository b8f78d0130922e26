// qjt filter: a filter's listing over its dictionary.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "cli/common_options.h"
#include "cli/dictionary_file.h"
#include "cli/files.h"
#include "cli/subcommand.h"
#include "cli/tool_error.h"
#include "qjt/decoder.h"

namespace qjt::cli::filter {

namespace {

struct Options {
  std::string input;
  std::string output;
  std::string dictionary;
};

int Run(const Options& options) {
  // The dictionary comes first because the filter is read over it. Both are loaded before the
  // output is set up, so a bad input file leaves the target untouched.
  const QJT_Dictionary dictionary = LoadDictionary(options.dictionary);
  const QJT_FilterBits bits = LoadFilter(options.input, dictionary);
  OutputFile output(options.output);
  // The decoder is a temporary needed just for its listing and decodes no message. The listing
  // goes through Sink into the output's stream, so Commit sees a failed write.
  cQJT_BufferDecoder(0, dictionary.GetDTD()).DumpFilter(&bits.GetFilterData(), output.Sink());
  output.Commit();
  return kDone;
}

}  // namespace

RunSubcommand Declare(CLI::App& command) {
  // Shared with the returned callback, which runs after this function has ended.
  auto options = std::make_shared<Options>();
  command.footer("Lists the filter as the decoder's DumpFilter does.");
  AddInput(command, options->input, "The filter, JSON");
  command.add_option("--dictionary", options->dictionary, "The dictionary the filter names, JSON (required)")
      ->required()
      ->option_text("FILE");
  AddOutput(command, options->output);
  return [options] { return Run(*options); };
}

}  // namespace qjt::cli::filter
