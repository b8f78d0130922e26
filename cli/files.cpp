#include "cli/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <sstream>
#include <vector>

#include "cli/tool_error.h"
#include "qjt/json.h"

namespace qjt::cli {

std::string DisplayName(const std::string& path) { return path == "-" ? "<stdin>" : path; }

InputFile::InputFile(const std::string& path) : name_(DisplayName(path)), stream_(&std::cin) {
  if (path == "-") return;
  file_.open(path, std::ios::binary);
  if (!file_) throw ToolError(path + ": cannot open: " + std::strerror(errno));
  stream_ = &file_;
}

std::string InputFile::ReadAll() {
  std::ostringstream all;
  all << stream_->rdbuf();
  if (stream_->bad()) throw ToolError(name_ + ": cannot read: " + std::strerror(errno));
  return all.str();
}

OutputFile::OutputFile(const std::string& path)
    : target_(path == "-" ? std::string() : path), toStdout_(target_.empty()) {}

OutputFile::~OutputFile() {
  if (file_.is_open()) file_.close();
  if (!temporary_.empty() && (!committed_ || toStdout_)) std::remove(temporary_.c_str());
}

void OutputFile::OpenTemporary(const std::string& beside) {
  std::vector<char> name(beside.begin(), beside.end());
  const char suffix[] = ".qjt-XXXXXX";
  name.insert(name.end(), suffix, suffix + sizeof suffix);
  const int fd = mkstemp(name.data());
  if (fd < 0) throw ToolError(beside + ": cannot create a file beside it: " + std::strerror(errno));
  // mkstemp makes the file private; the output gets the mode any new file gets.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  temporary_ = name.data();
}

std::ostream& OutputFile::Stream() {
  if (toStdout_) return std::cout;
  if (!file_.is_open()) {
    OpenTemporary(target_);
    file_.open(temporary_, std::ios::binary | std::ios::trunc);
    if (!file_) throw ToolError(target_ + ": cannot write: " + std::strerror(errno));
  }
  return file_;
}

const std::string& OutputFile::LibraryPath() {
  if (temporary_.empty()) {
    const char* dir = std::getenv("TMPDIR");
    OpenTemporary(toStdout_ ? std::string(dir != nullptr && *dir ? dir : "/tmp") + "/stdout" : target_);
  }
  return temporary_;
}

void OutputFile::Commit() {
  committed_ = true;
  if (toStdout_) {
    if (!temporary_.empty()) {
      std::ifstream copy(temporary_, std::ios::binary);
      std::cout << copy.rdbuf();
    }
    std::cout.flush();
    if (!std::cout) throw ToolError("<stdout>: cannot write");
    return;
  }
  if (file_.is_open()) {
    file_.close();
    if (file_.fail()) throw ToolError(target_ + ": cannot write: " + std::strerror(errno));
  }
  if (temporary_.empty()) Stream();  // nothing was written: an empty file
  if (file_.is_open()) file_.close();
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    throw ToolError(target_ + ": cannot write: " + std::strerror(errno));
  }
  temporary_.clear();
}

QJT_ScrambleTable LoadScrambleTable(const std::string& path) {
  if (path.empty()) return QJT_DefaultScrambleTable();
  InputFile file(path);
  QJT_ScrambleTable table{};
  std::string error;
  if (!QJT_JsonReadScrambleTable(file.ReadAll(), table, error)) throw ToolError(file.Name() + ": " + error);
  return table;
}

}  // namespace qjt::cli
