// A file under a fresh name beside another, for an output that must appear
// whole or not at all. It is removed when the object goes unless it was
// renamed to its final name, and also when the tool is ended by SIGINT,
// SIGTERM or SIGHUP: a handler removes every pending temporary file and
// then ends the tool by the same signal. One thread.
#ifndef QJT_CLI_TEMPORARY_FILE_H
#define QJT_CLI_TEMPORARY_FILE_H

#include <sys/stat.h>

#include <string>

namespace qjt::cli {

class TemporaryFile {
 public:
  // Creates "beside" + ".qjt-XXXXXX". With "like", the file gets its mode
  // and (where allowed) its owner and group; without, the mode any new file
  // gets under the umask. Throws ToolError when it cannot be created.
  TemporaryFile(const std::string& beside, const struct stat* like);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& Path() const { return path_; }
  // Gives the file the name "target"; from then on it is not removed.
  // Returns false (errno set) when the rename fails.
  bool RenameTo(const std::string& target);

 private:
  std::string path_;
  int slot_;  // its place among the files the signal handler removes
};

}  // namespace qjt::cli

#endif  // QJT_CLI_TEMPORARY_FILE_H
