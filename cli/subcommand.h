// How a subcommand of the qjt tool is set up. The file cli/NAME.cpp defines
// qjt::cli::NAME::Declare, which gives the CLI11 subcommand its help and its
// options (bound to an options struct of its own) and returns the function
// that runs it once the command line is parsed. That function returns the
// exit status (kDone, or kFault for a message read with a fault) or throws
// ToolError (status 2) with the line that names the file, the place and the
// problem.
#ifndef QJT_CLI_SUBCOMMAND_H
#define QJT_CLI_SUBCOMMAND_H

#include <CLI/CLI.hpp>
#include <functional>

namespace qjt::cli {

using RunSubcommand = std::function<int()>;
using DeclareSubcommand = RunSubcommand (*)(CLI::App& command);

}  // namespace qjt::cli

#endif  // QJT_CLI_SUBCOMMAND_H
