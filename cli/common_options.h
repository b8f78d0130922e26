// The options several subcommands share, declared alike on each: the file
// read, -o, --table, --keys and --texts.
#ifndef QJT_CLI_COMMON_OPTIONS_H
#define QJT_CLI_COMMON_OPTIONS_H

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "cli/message_file.h"
#include "qjt/json.h"
#include "qjt/scramble.h"

namespace qjt::cli {

// The subcommand's FILE, "-" for standard input; "what" says what it holds.
void AddInput(CLI::App& command, std::string& path, const char* what);
// -o FILE; "path" stays empty for standard output.
void AddOutput(CLI::App& command, std::string& path);
// --table FILE; "path" stays empty for the default table.
void AddTable(CLI::App& command, std::string& path);
// --texts MODE; "mode" should start as "utf-8".
void AddTexts(CLI::App& command, std::string& mode);

// --bare and --first-sequence N, how the messages written are framed.
void AddMessageForm(CLI::App& command, MessageForm& form);
// --keys K1,K2,K3; "keys" stays empty for keys from the clock.
void AddKeys(CLI::App& command, std::string& keys);

// The keys of "--keys", or nothing for an empty text. Throws ToolError for
// a text that is not three keys that fit every message.
std::optional<QJT_ScrambleKeys> ParseKeys(const std::string& text);

// The text mode of "--texts" (utf-8 or latin1).
QJT_JsonTexts ParseTexts(const std::string& name);

}  // namespace qjt::cli

#endif  // QJT_CLI_COMMON_OPTIONS_H
