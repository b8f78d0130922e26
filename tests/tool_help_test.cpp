// The tool's help and the conventions of command-line tools, run as a
// program: every subcommand's help is short and fits 80 columns, what all
// of them share is said once, under qjt --help; qjt help SUBCOMMAND, --version,
// and a mistyped name answered with the nearest known one.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "qjt/version.h"
#include "tool_run.h"

namespace {

using qjt_test::Qjt;
using qjt_test::Result;
using qjt_test::Shell;

// The subcommands qjt --help lists, in its order.
std::vector<std::string> Subcommands() {
  const Result help = Qjt("--help");
  // 13 is the length of the heading with its newline, so reading starts at the first row below it.
  std::istringstream lines(help.out.substr(help.out.find("Subcommands:\n") + 13));
  std::vector<std::string> names;
  // The blank line after the list ends it. Each row gives its first word as a name, so a
  // description wrapped onto a second row would show up as a false subcommand.
  for (std::string line; std::getline(lines, line) && !line.empty();) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    names.push_back(name);
  }
  return names;
}

// Returns the offending lines rather than a count, so that a failed comparison with the empty list
// prints them. Length is counted in bytes, and a line of exactly 80 passes.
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
  // Names and order must both match. The manual page and completion tests take their names from
  // Subcommands(), so this is the list to extend when a subcommand is added.
  EXPECT_EQ(names, (std::vector<std::string>{"encode", "decode", "trace", "unscramble", "scramble", "verify",
                                             "dictionary", "census", "filter", "inspect", "render",
                                             "check-geometry", "help"}));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Result help = Qjt(name + " --help");
    EXPECT_EQ(help.status, 0);
    // The usage line tells three operand forms apart: several files for verify and census, an
    // optional name for help, and one file for the others.
    const bool files = name == "verify" || name == "census";
    const std::string operand = name == "help" ? "[SUBCOMMAND]" : files ? "FILE..." : "FILE";
    EXPECT_NE(help.out.find("Usage: qjt " + name + " [OPTIONS] " + operand + "\n"), std::string::npos)
        << help.out;
    EXPECT_EQ(Qjt("help " + name).out, help.out);
    EXPECT_EQ(LongLines(help.out), std::vector<std::string>());
    // The texts found in the main help above must be absent here; the closing line that points to
    // qjt --help stands in for them.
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
  // The header spells its version twice, as three numbers and as a string. Both must agree before
  // the tool's own answer is compared with them.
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
  // A near miss gets a suggestion, even with two letters swapped as in "ecnode", while
  // "frobnicate" and "-x" are close to nothing and get none. An unknown option after a subcommand
  // is reported under that subcommand's name and points to its help.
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
  for (const Row& row : rows) qjt_test::ExpectRefused(row.args, row.error);
}

// The option names of a subcommand's help ("-o,--output FILE", "--plain").
std::vector<std::string> OptionLabels(const std::string& help) {
  std::istringstream lines(help);
  std::vector<std::string> labels;
  for (std::string line; std::getline(lines, line);) {
    // Only lines indented by exactly two spaces before a dash start an option; deeper continuation
    // lines are passed over.
    if (line.rfind("  -", 0) != 0) continue;
    // The label ends at the first double space, or at the line's end if there is none. The next
    // step then drops the value's name: "  -o,--output FILE  ..." gives "-o,--output FILE", then
    // "-o,--output".
    std::string label = line.substr(2, line.find("  ", 2) - 2);
    labels.push_back(label.substr(0, label.find(' ')));
  }
  return labels;
}

// "text" as the manual page spells a name: its dashes as minus signs.
std::string Roff(std::string text) {
  // Each step moves past both the inserted backslash and its dash; moving by one would find the
  // same dash again without end. "-o,--output" becomes "\-o,\-\-output".
  for (std::size_t at = 0; (at = text.find('-', at)) != std::string::npos; at += 2) text.insert(at, "\\");
  return text;
}

TEST(ToolHelp, TheManualPageHasEverySubcommandAndOptionOfTheHelp) {
#if defined(QJT_MAN_PAGE)
  const std::string page = qjt_test::ReadFile(QJT_MAN_PAGE);
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page.rfind(".TH QJT 1 \"\" \"qjt " QJT_VERSION_STRING "\"", 0), 0u);
  for (const std::string& name : Subcommands()) {
    SCOPED_TRACE(name);
    // The space after the name keeps a longer name with the same beginning from matching.
    const std::size_t start = page.find(".SS \"qjt " + name + " ");
    ASSERT_NE(start, std::string::npos);
    // The section runs to the next heading of either kind, so an option described only under
    // another subcommand does not count. A heading that is not found gives npos, the largest
    // value, which min passes over; with neither found, the rest of the page is taken.
    const std::size_t end = std::min(page.find("\n.SS ", start + 1), page.find("\n.SH ", start + 1));
    const std::string section = page.substr(start, end - start);
    for (const std::string& label : OptionLabels(Qjt(name + " --help").out)) {
      EXPECT_NE(section.find("\\fB" + Roff(label) + "\\fR"), std::string::npos) << label;
    }
  }
  EXPECT_NE(page.find("Exit status: 0 done"), std::string::npos);
#else
  GTEST_SKIP() << "the manual page is made only when Python 3 is found";
#endif
}

TEST(ToolHelp, BashCompletionOffersWhatTheHelpNames) {
  // Runs the completion function as bash would for the words typed.
  const auto complete = [](const std::string& words) {
    // COMP_CWORD is the index of the last word: "decode --dict" makes three words with the tool,
    // so 2. The script stands in single quotes, so the words may hold double quotes, and "" gives
    // an empty last word. The offers are printed on one line, joined by spaces.
    return Shell("bash -c 'source " QJT_COMPLETION "; COMP_WORDS=(" + qjt_test::kTool + " " + words +
                 "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _qjt; echo \"${COMPREPLY[*]}\"'")
        .out;
  };
  struct Row {
    std::string words;  // after the tool; the last is the one completed ("" for none yet)
    std::string offered;
  };
  const Row rows[] = {
      {"dec", "decode\n"},
      {"help unscr", "unscramble\n"},
      {"--vers", "--version\n"},
      {"decode --dict", "--dictionary\n"},
      {"encode --pl", "--plain\n"},
      {"decode --texts \"\"", "utf-8 latin1\n"},
      {"decode --format \"\"", "jsonl trace\n"},
      {"encode " + qjt_test::kExamples + "/stream.j", qjt_test::kStream + "\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.words);
    EXPECT_EQ(complete(row.words), row.offered);
  }
  // Every subcommand of the help, and nothing else.
  std::string all;
  // Joined by single spaces in the help's order, as the completion prints its offers, so a
  // missing, extra or misplaced name fails the comparison.
  for (const std::string& name : Subcommands()) all += (all.empty() ? "" : " ") + name;
  EXPECT_EQ(complete("\"\""), all + "\n");
}

}  // namespace
