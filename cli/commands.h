// The subcommands of the qjt tool, one function each, called by main once
// CLI11 has parsed the options. Each returns the exit status (0 done, 1 a
// message read with a fault) or throws ToolError (status 2) with the line
// that names the file, the place and the problem.
#ifndef QJT_CLI_COMMANDS_H
#define QJT_CLI_COMMANDS_H

#include <string>

#include "qjt/decoder.h"
#include "qjt/json.h"

namespace qjt::cli {

struct Options {
  std::string input;   // the subcommand's file; "-" for standard input
  std::string output;  // "-o"; empty for standard output
  std::string table;   // "--table"
  std::string dictionary;
  std::string filter;
  std::string texts = "utf-8";
  std::string format = "jsonl";
  bool plain = false;
  bool cleanOnly = false;
  bool check = false;
  QJT_DecodeLimits limits;  // decode's "--max-..." options; each off unless given
};

// The text mode of "--texts" (utf-8 or latin1).
QJT_JsonTexts ParseTexts(const std::string& name);

int Encode(const Options& options);
int Trace(const Options& options);
int Unscramble(const Options& options);
int Scramble(const Options& options);
int Decode(const Options& options);
int Dictionary(const Options& options);
int Filter(const Options& options);

}  // namespace qjt::cli

#endif  // QJT_CLI_COMMANDS_H
