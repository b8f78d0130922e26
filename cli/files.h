// The tool's files. An input is a path or "-" for standard input, named in
// messages as given ("-" as "<stdin>"). An output is a path or standard
// output. A path naming a regular file (or nothing yet) is written under a
// temporary name beside it and renamed only by Commit, so a run that fails
// leaves nothing half-written; a replaced file keeps its mode and owner, and
// a symbolic link is followed, so the file it names is replaced and the link
// stays. A device or a FIFO is written directly, as a shell redirection
// would. A directory is refused. Each object owns its stream; one thread.
#ifndef QJT_CLI_FILES_H
#define QJT_CLI_FILES_H

#include <sys/stat.h>

#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "cli/sniff.h"
#include "cli/temporary_file.h"
#include "qjt/scramble.h"
#include "qjt/text_sink.h"

namespace qjt::cli {

// How messages name the input "path": as given, "-" as "<stdin>".
std::string DisplayName(const std::string& path);

class InputFile {
 public:
  // Throws ToolError when "path" cannot be opened, names a directory, is
  // "-" with standard input closed, or is "-" a second time (standard input
  // can be read only once).
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::istream& Stream() { return *stream_; }
  const std::string& Name() const { return name_; }
  // Throws ToolError, with one line saying what the file looks like, when
  // its first bytes show it is not "wanted" (see cli/sniff.h). Reads no
  // more than the bytes at hand (one read), which Stream still gives.
  // REQUIRES: nothing was read yet.
  void Expect(Content wanted);
  // The whole content (for JSON documents).
  std::string ReadAll();

 private:
  class Head;

  std::string name_;
  std::ifstream file_;
  std::istream* stream_;
  std::unique_ptr<Head> head_;  // after Expect: the first bytes, then the rest
  std::unique_ptr<std::istream> headed_;
};

class OutputFile {
 public:
  // "path" empty or "-": standard output. Throws ToolError, before anything
  // is written, when "path" is a directory.
  explicit OutputFile(const std::string& path);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::ostream& Stream();
  // Where the library writes a trace or a listing: into Stream, so that a
  // write error is seen as for any other output.
  QJT_TextSink Sink();
  // Flushes, and gives the output its name. Throws ToolError on a write error.
  void Commit();

 private:
  std::string target_;  // as given, for messages; empty: standard output
  // Where a replaced file goes: the target with its symbolic links followed.
  std::string final_;
  // An existing regular file is replaced, and its status kept for the new
  // one; standard output, a device or a FIFO is written as it is.
  bool replace_ = false;
  struct stat old_ {};
  bool existed_ = false;
  std::unique_ptr<TemporaryFile> temporary_;
  std::ofstream file_;
  std::ostream* out_ = nullptr;  // for a direct output, once open
};

// The scramble table of "--table PATH", or the default one for an empty path.
QJT_ScrambleTable LoadScrambleTable(const std::string& path);

}  // namespace qjt::cli

#endif  // QJT_CLI_FILES_H
