// The tool's files. An input is a path or "-" for standard input, named in
// messages as given ("-" as "<stdin>"). An output is a path or standard
// output; a path is written under a temporary name beside it and renamed
// only by Commit, so a run that fails leaves nothing half-written. Each
// object owns its stream; one thread.
#ifndef QJT_CLI_FILES_H
#define QJT_CLI_FILES_H

#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "qjt/scramble.h"

namespace qjt::cli {

// How messages name the input "path": as given, "-" as "<stdin>".
std::string DisplayName(const std::string& path);

class InputFile {
 public:
  // Throws ToolError when "path" cannot be opened.
  explicit InputFile(const std::string& path);
  std::istream& Stream() { return *stream_; }
  const std::string& Name() const { return name_; }
  // The whole content (for JSON documents).
  std::string ReadAll();

 private:
  std::string name_;
  std::ifstream file_;
  std::istream* stream_;
};

class OutputFile {
 public:
  // "path" empty or "-": standard output.
  explicit OutputFile(const std::string& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::ostream& Stream();
  // A path the library can write to itself (a trace or a listing): the
  // temporary file; for standard output a scratch file that Commit copies
  // out. Use either Stream or LibraryPath, not both.
  const std::string& LibraryPath();
  // Flushes, and gives the output its name. Throws ToolError on a write error.
  void Commit();

 private:
  void OpenTemporary(const std::string& beside);

  std::string target_;  // empty: standard output
  std::string temporary_;
  std::ofstream file_;
  bool toStdout_;
  bool committed_ = false;
};

// The scramble table of "--table PATH", or the default one for an empty path.
QJT_ScrambleTable LoadScrambleTable(const std::string& path);

}  // namespace qjt::cli

#endif  // QJT_CLI_FILES_H
