// Running the built qjt tool from a test: its path, the example's files,
// and a shell command's exit status, standard output and standard error.
#ifndef QJT_TESTS_TOOL_RUN_H
#define QJT_TESTS_TOOL_RUN_H

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "scratch.h"

namespace qjt_test {

inline const std::string kTool = QJT_TOOL;
inline const std::string kExamples = QJT_EXAMPLES;
inline const std::string kDictionary = kExamples + "/dictionary.json";
inline const std::string kStream = kExamples + "/stream.jsonl";

// Writes the running test's scratch file "name" and returns its path.
inline std::string Write(const std::string& name, const std::string& content) {
  const std::string path = ScratchPath(name);
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

struct Result {
  int status;  // -1 when ended by a signal
  std::string out;
  std::string err;
};

// Runs the shell command "command" and collects its results.
inline Result Shell(const std::string& command) {
  const std::string out = ScratchPath("stdout");
  const std::string err = ScratchPath("stderr");
  const int raw = std::system(("(" + command + ") >" + out + " 2>" + err).c_str());
  return Result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
}

// Runs "qjt ARGS" (a shell word list) and collects its results.
inline Result Qjt(const std::string& args) { return Shell(kTool + " " + args); }

// Runs "qjt ARGS" and expects it refused: status 2, nothing written, and
// on standard error the one line "qjt: ERROR".
inline void ExpectRefused(const std::string& args, const std::string& error) {
  SCOPED_TRACE(args);
  const Result run = Qjt(args);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "qjt: " + error + "\n");
  EXPECT_EQ(run.out, "");
}

}  // namespace qjt_test

#endif  // QJT_TESTS_TOOL_RUN_H
