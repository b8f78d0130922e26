/*
 * Finds the one known name a mistyped word probably means and phrases it as the tail of an error
 * line. DidYouMean asks Nearest, which scores each name with Distance and, when no single name is
 * near enough, looks for a name the word begins. An ambiguous word yields an empty string, which
 * DidYouMean passes on as no hint.
 */
#include "cli/suggest.h"

#include <algorithm>
#include <cstddef>

namespace qjt::cli {

namespace {

// The edit distance of "a" and "b", counting a swap of neighbours as one
// edit ("decdoe" is one from "decode").
std::size_t Distance(const std::string& a, const std::string& b) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  // d[i][j] is the distance between the first i characters of a and the first j of b; row and
  // column 0 stand for the empty beginning.
  std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
  for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // For "decdoe" and "decode" this holds at i = j = 5: d[3][3] + 1 gives 1, where two
      // substitutions would give 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[n][m];
}

}  // namespace

std::string Nearest(const std::string& word, const std::vector<std::string>& names) {
  const std::size_t most = word.size() <= 4 ? 1 : 2;
  std::string best;
  // One past the limit, so that a name has to be within the limit to become best.
  std::size_t bestDistance = most + 1;
  bool tie = false;
  for (const std::string& name : names) {
    const std::size_t distance = Distance(word, name);
    if (distance < bestDistance) {
      best = name;
      bestDistance = distance;
      tie = false;
    } else if (distance == bestDistance) {
      tie = true;
    }
  }
  if (!best.empty() && !tie) return best;
  // A beginning of one name only ("dec" for "decode").
  std::string begun;
  for (const std::string& name : names) {
    // An empty word begins every name, so it is given no match.
    if (word.empty() || name.compare(0, word.size(), word) != 0) continue;
    if (!begun.empty()) return std::string();
    begun = name;
  }
  return begun;
}

std::string DidYouMean(const std::string& word, const std::vector<std::string>& names) {
  const std::string name = Nearest(word, names);
  return name.empty() ? std::string() : "; did you mean \"" + name + "\"?";
}

}  // namespace qjt::cli
