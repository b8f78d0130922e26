// Scratch files of the tests. They live in the build tree's own folder, so
// that several builds testing at once (a plain and a sanitizer build, other
// worktrees) never share a file, and each name starts with the running
// test's suite and name, so that the tests CTest runs side by side never do.
#ifndef QJT_TESTS_SCRATCH_H
#define QJT_TESTS_SCRATCH_H

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

namespace qjt_test {

// The path of the running test's scratch file "name" (which may name a
// subfolder); the scratch folder exists, the file may be left from a former
// run. REQUIRES: a test is running.
inline std::string ScratchPath(const std::string& name) {
#if defined(QJT_TEST_SCRATCH)
  const std::string folder = QJT_TEST_SCRATCH;
#else
  const std::string folder = testing::TempDir() + "qjt_scratch/";
#endif
  ::mkdir(folder.c_str(), 0777);  // already there after the first test
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string test = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : test) {
    if (c == '/') c = '_';  // parameterised tests' names hold slashes
  }
  return folder + test + "." + name;
}

// The whole content of the file at "path", byte for byte; "" when it
// cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace qjt_test

#endif  // QJT_TESTS_SCRATCH_H
