// What kind of file the tool was given, told from its first bytes, so that
// a file of the wrong kind is refused with one line saying what it looks
// like instead of being read as a damaged file of the right one. The first
// bytes settle it: a frame's magic, a plain message's "C{", a JSON Lines
// call or result, another JSON text, text, or the bytes of scrambled
// messages. Pure; any thread.
#ifndef QJT_CLI_SNIFF_H
#define QJT_CLI_SNIFF_H

#include <string>
#include <string_view>

namespace qjt::cli {

enum class FileKind {
  kEmpty,
  kFramed,         // messages in frames
  kPlainMessages,  // plain texts of messages, "C{...}"
  kMessages,       // scrambled messages, NUL-ended
  kJsonLines,      // a stream, or decode's output: {"call":..} or {"result":..} lines
  kJson,           // another JSON text (a dictionary, a filter, a table)
  kText,           // printable text that is none of the above
};

// The kind of a file whose first bytes are "head" (any number of them).
FileKind Sniff(std::string_view head);

// How a message names "kind": "JSON Lines", "a framed message file", ...
const char* KindName(FileKind kind);

// What a subcommand reads; "Refusal" says why a file of another kind is
// not one, or "" when "kind" may be one.
enum class Content {
  kMessages,       // scrambled messages, framed or NUL-ended
  kPlainMessages,  // plain messages, framed or NUL-ended
  kJsonLines,      // a stream
  kJson,           // a JSON document
};
std::string Refusal(Content wanted, FileKind kind);

}  // namespace qjt::cli

#endif  // QJT_CLI_SNIFF_H
