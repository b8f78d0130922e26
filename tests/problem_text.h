// Dictionary problems as compact text, one line each, so that a test compares
// every problem's kind and place with one literal:
// "kind[!] d<domain> <table>[entry][item] n<number> [o<other>] ['name']",
// "!" marking a problem that drops values.
#ifndef QJT_TESTS_PROBLEM_TEXT_H
#define QJT_TESTS_PROBLEM_TEXT_H

#include <string>
#include <vector>

#include "qjt/dictionary_check.h"

namespace qjt_test {

inline std::string DescribeProblems(const std::vector<QJT_DictionaryProblem>& problems) {
  static const char* const kTables[] = {"domain", "object", "relation", "attribute", "enumerator"};
  std::string s;
  for (const QJT_DictionaryProblem& p : problems) {
    if (!s.empty()) s += "\n";
    s += std::string(QJT_DictionaryProblemKindName(p.kind)) + (p.dropsValues ? "!" : "") + " d" +
         std::to_string(p.domain) + " " + kTables[static_cast<int>(p.table)] + "[" + std::to_string(p.entry) +
         "][" + std::to_string(p.item) + "] n" + std::to_string(p.number);
    if (p.other != -1) s += " o" + std::to_string(p.other);
    if (!p.name.empty()) s += " '" + p.name + "'";
  }
  return s;
}

}  // namespace qjt_test

#endif  // QJT_TESTS_PROBLEM_TEXT_H
