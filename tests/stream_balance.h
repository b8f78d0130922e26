// Checks a recorded stream (qjt_test::Recorder's log) for balance: every
// transaction, command and object the receiver was told of is closed again,
// innermost first. An object whose header never arrived may still be closed.
#ifndef QJT_TESTS_STREAM_BALANCE_H
#define QJT_TESTS_STREAM_BALANCE_H

#include <gtest/gtest.h>

#include <string>

namespace qjt_test {

inline testing::AssertionResult Balanced(const std::string& log) {
  std::string open;  // T transaction, C command, O object
  const auto starts = [](const std::string& line, const char* word) { return line.rfind(word, 0) == 0; };
  std::size_t from = 0;
  while (from < log.size()) {
    std::size_t to = log.find('\n', from);
    if (to == std::string::npos) to = log.size();
    const std::string line = log.substr(from, to - from);
    from = to + 1;
    char closes = 0;
    if (starts(line, "StartTransaction")) {
      open += 'T';
    } else if (starts(line, "StartCommand")) {
      open += 'C';
    } else if (starts(line, "AddObject") || starts(line, "ModifyObject")) {
      open += 'O';
    } else if (line == "EndObjectUpdate") {
      if (!open.empty() && open.back() == 'O') open.pop_back();
    } else if (line == "EndCommand") {
      closes = 'C';
    } else if (starts(line, "EndTransaction")) {
      closes = 'T';
    }
    if (closes != 0) {
      if (open.empty() || open.back() != closes) return testing::AssertionFailure() << "unmatched " << line;
      open.pop_back();
    }
  }
  if (!open.empty()) return testing::AssertionFailure() << "left open: " << open;
  return testing::AssertionSuccess();
}

}  // namespace qjt_test

#endif  // QJT_TESTS_STREAM_BALANCE_H
