// The tool's help and the conventions of command-line tools, run as a
// program: every subcommand's help is short and fits 80 columns, what all
// of them share is said once, under qjt --help; qjt help SUBCOMMAND, --version,
// and a mistyped name answered with the nearest known one.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "qjt/version.h"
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
  EXPECT_EQ(names, (std::vector<std::string>{"encode", "decode", "trace", "unscramble", "scramble", "verify",
                                             "dictionary", "census", "filter", "inspect", "render",
                                             "check-geometry", "help"}));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Result help = Qjt(name + " --help");
    EXPECT_EQ(help.status, 0);
    const bool files = name == "verify" || name == "census";
    const std::string operand = name == "help" ? "[SUBCOMMAND]" : files ? "FILE..." : "FILE";
    EXPECT_NE(help.out.find("Usage: qjt " + name + " [OPTIONS] " + operand + "\n"), std::string::npos)
        << help.out;
    EXPECT_EQ(Qjt("help " + name).out, help.out);
    EXPECT_EQ(LongLines(help.out), std::vector<std::string>());
    EXPECT_EQ(help.out.find("Exit status:"), std::string::npos);
    EXPECT_EQ(help.out.find("Formats ("), std::string::npos);
    EXPECT_NE(help.out.find("qjt --help: files, formats and exit status."), std::string::npos);
  }
}

TEST(ToolHelp, HelpWithoutASubcommandIsTheToolsHelp) {
  const Result help = Qjt("help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, Qjt("--help").out);
}

TEST(ToolHelp, VersionIsTheHeadersVersion) {
  const std::string numbers = std::to_string(QJT_VERSION_MAJOR) + "." + std::to_string(QJT_VERSION_MINOR) +
                              "." + std::to_string(QJT_VERSION_PATCH);
  EXPECT_EQ(std::string(QJT_VERSION_STRING), numbers);
  const Result version = Qjt("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "qjt " + numbers + "\n");
}

TEST(ToolHelp, AMistakeInTheCommandLineNamesTheNearestNameAndTheHelpToRead) {
  const std::string file = qjt_test::kStream;
  struct Row {
    std::string args;
    std::string error;  // the whole of standard error, after "qjt: "
  };
  const Row rows[] = {
      {"decod " + file, "unknown subcommand \"decod\"; did you mean \"decode\"? (qjt --help lists them)"},
      {"ecnode " + file, "unknown subcommand \"ecnode\"; did you mean \"encode\"? (qjt --help lists them)"},
      {"frobnicate", "unknown subcommand \"frobnicate\" (qjt --help lists them)"},
      {"help decod", "help: unknown subcommand \"decod\"; did you mean \"decode\"? (qjt --help lists them)"},
      {"--verison", "unknown option \"--verison\"; did you mean \"--version\"? (qjt --help says more)"},
      // A misspelt required option is named, not reported missing.
      {"decode " + file + " --dictonary " + file,
       "decode: unknown option \"--dictonary\"; did you mean \"--dictionary\"? (qjt decode --help says "
       "more)"},
      {"encode " + file + " --plian",
       "encode: unknown option \"--plian\"; did you mean \"--plain\"? (qjt encode "
       "--help says more)"},
      {"encode " + file + " --texts=latin9 -x",
       "encode: unknown option \"-x\" (qjt encode --help says more)"},
      {"encode", "FILE is required (qjt encode --help says more)"},
      {"", "A subcommand is required (qjt --help says more)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args);
    const Result run = Qjt(row.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "qjt: " + row.error + "\n");
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
