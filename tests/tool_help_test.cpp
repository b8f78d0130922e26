// The tool's help, run as a program: every subcommand's help is short and
// fits 80 columns, and what all of them share is said once, under
// qjt --help.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tool_run.h"

namespace {

using qjt_test::Qjt;
using qjt_test::Result;

// The subcommands qjt --help lists, in its order.
std::vector<std::string> Subcommands() {
  const Result help = Qjt("--help");
  std::istringstream lines(help.out.substr(help.out.find("Subcommands:\n") + 13));
  std::vector<std::string> names;
  for (std::string line; std::getline(lines, line) && !line.empty();) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    names.push_back(name);
  }
  return names;
}

std::vector<std::string> LongLines(const std::string& text) {
  std::istringstream lines(text);
  std::vector<std::string> found;
  for (std::string line; std::getline(lines, line);) {
    if (line.size() > 80) found.push_back(line);
  }
  return found;
}

TEST(ToolHelp, EveryHelpFitsEightyColumnsAndSharedTextIsSaidOnce) {
  const Result main = Qjt("--help");
  ASSERT_EQ(main.status, 0);
  EXPECT_EQ(LongLines(main.out), std::vector<std::string>());
  EXPECT_NE(main.out.find("Exit status: 0 done; 1 a message was read with a fault"), std::string::npos);
  EXPECT_NE(main.out.find("Formats ("), std::string::npos);
  const std::vector<std::string> names = Subcommands();
  EXPECT_EQ(names, (std::vector<std::string>{"encode", "decode", "trace", "unscramble", "scramble",
                                             "dictionary", "filter"}));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Result help = Qjt(name + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: qjt " + name + " [OPTIONS] FILE\n"), std::string::npos) << help.out;
    EXPECT_EQ(LongLines(help.out), std::vector<std::string>());
    EXPECT_EQ(help.out.find("Exit status:"), std::string::npos);
    EXPECT_EQ(help.out.find("Formats ("), std::string::npos);
    EXPECT_NE(help.out.find("qjt --help: files, formats and exit status."), std::string::npos);
  }
}

}  // namespace
