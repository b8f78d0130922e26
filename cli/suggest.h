// "Did you mean": the known name nearest to a mistyped one, for the tool's
// messages about an unknown subcommand or option. Pure; any thread.
#ifndef QJT_CLI_SUGGEST_H
#define QJT_CLI_SUGGEST_H

#include <string>
#include <vector>

namespace qjt::cli {

// The name of "names" nearest to "word": the one fewest single-character
// edits (insertions, deletions, substitutions, swaps of neighbours) away, at
// most 2 (1 for a word of up to 4 characters), or the only name that begins
// with "word". Empty when there is none or two are equally near.
std::string Nearest(const std::string& word, const std::vector<std::string>& names);

// "; did you mean \"NAME\"?" for Nearest's name, or "" when there is none.
std::string DidYouMean(const std::string& word, const std::vector<std::string>& names);

}  // namespace qjt::cli

#endif  // QJT_CLI_SUGGEST_H
