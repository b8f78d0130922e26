#include "cli/files.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

namespace {

// "path" with every symbolic link along its last component followed: the
// file that writing to "path" would reach (it need not exist yet).
std::string FollowLinks(const std::string& path) {
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat link {};
    if (lstat(at.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return at;
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t n = readlink(at.c_str(), target.data(), target.size() - 1);
    if (n < 0) throw ToolError(path + ": cannot follow the link: " + std::strerror(errno));
    const std::string next(target.data(), static_cast<std::size_t>(n));
    // A relative link is read from the folder that holds it.
    const std::size_t slash = at.rfind('/');
    at = next[0] == '/' || slash == std::string::npos ? next : at.substr(0, slash + 1) + next;
  }
  throw ToolError(path + ": cannot follow the link: " + std::strerror(ELOOP));
}

std::string ScratchFolder() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir ? dir : "/tmp";
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : target_(path == "-" ? std::string() : path) {
  if (target_.empty()) {
    out_ = &std::cout;
    return;
  }
  final_ = FollowLinks(target_);
  existed_ = stat(final_.c_str(), &old_) == 0;
  if (existed_ && S_ISDIR(old_.st_mode)) throw ToolError(target_ + ": is a directory; -o names a file");
  replace_ = !existed_ || S_ISREG(old_.st_mode);
}

std::ostream& OutputFile::Stream() {
  if (out_ != nullptr) return *out_;
  if (replace_) {
    temporary_ = std::make_unique<TemporaryFile>(final_, existed_ ? &old_ : nullptr);
    file_.open(temporary_->Path(), std::ios::binary | std::ios::trunc);
  } else {
    file_.open(final_, std::ios::binary | std::ios::out);
  }
  if (!file_) throw ToolError(target_ + ": cannot write: " + std::strerror(errno));
  out_ = &file_;
  return file_;
}

const std::string& OutputFile::LibraryPath() {
  if (!temporary_) {
    if (replace_) {
      temporary_ = std::make_unique<TemporaryFile>(final_, existed_ ? &old_ : nullptr);
    } else {
      temporary_ = std::make_unique<TemporaryFile>(ScratchFolder() + "/qjt-output", nullptr);
    }
  }
  return temporary_->Path();
}

void OutputFile::Commit() {
  const std::string name = target_.empty() ? "<stdout>" : target_;
  if (!replace_) {
    // Standard output, a device or a FIFO: what the library wrote is copied
    // out, so that a write error is seen here too.
    std::ostream& out = Stream();
    if (temporary_) {
      std::ifstream copy(temporary_->Path(), std::ios::binary);
      if (copy.peek() != std::ifstream::traits_type::eof()) out << copy.rdbuf();
    }
    out.flush();
    if (file_.is_open()) file_.close();
    if (!out) throw ToolError(name + ": cannot write: " + std::strerror(errno));
    return;
  }
  if (!temporary_) Stream();  // nothing was written: an empty file
  if (file_.is_open()) {
    file_.close();
    if (file_.fail()) throw ToolError(name + ": cannot write: " + std::strerror(errno));
  }
  if (!temporary_->RenameTo(final_)) throw ToolError(name + ": cannot write: " + std::strerror(errno));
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
