#include "cli/files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <vector>

#include "cli/tool_error.h"
#include "qjt/json.h"

namespace qjt::cli {

std::string DisplayName(const std::string& path) { return path == "-" ? "<stdin>" : path; }

// The first bytes of an input, read to tell its kind, and then the rest
// of it: a stream buffer that gives what it read and then reads on from
// "rest", as much as one read gives each time, so that a pipe is never
// waited on for more than it has.
class InputFile::Head : public std::streambuf {
 public:
  // A read error of "rest" throws ToolError naming "name"; the stream
  // reading through Head lets it through (its exceptions include badbit).
  Head(std::streambuf* rest, const std::string& name) : rest_(rest), name_(name) { Fill(); }
  std::string_view Bytes() const {
    return std::string_view(eback(), static_cast<std::size_t>(egptr() - eback()));
  }

 protected:
  int_type underflow() override {
    if (gptr() == egptr() && !Fill()) return traits_type::eof();
    return traits_type::to_int_type(*gptr());
  }

 private:
  static constexpr std::streamsize kMostAtOnce = 4096;

  bool Fill() {
    try {
      if (traits_type::eq_int_type(rest_->sgetc(), traits_type::eof())) return false;
      const std::streamsize ready = std::min(kMostAtOnce, std::max<std::streamsize>(1, rest_->in_avail()));
      buffer_.resize(static_cast<std::size_t>(ready));
      buffer_.resize(static_cast<std::size_t>(rest_->sgetn(buffer_.data(), ready)));
    } catch (const std::ios_base::failure&) {
      throw ToolError(name_ + ": cannot read: " + std::strerror(errno));
    }
    setg(buffer_.data(), buffer_.data(), buffer_.data() + buffer_.size());
    return !buffer_.empty();
  }

  std::streambuf* rest_;
  const std::string name_;
  std::vector<char> buffer_;
};

namespace {

// Whether the tool was started with standard input closed, seen before it
// opens a file of its own (which could take that descriptor).
const bool stdinClosed = fcntl(STDIN_FILENO, F_GETFD) == -1 && errno == EBADF;
bool stdinTaken = false;

}  // namespace

InputFile::InputFile(const std::string& path) : name_(DisplayName(path)), stream_(&std::cin) {
  struct stat status {};
  if (path == "-") {
    if (stdinTaken) throw ToolError("- is given twice: standard input can be read only once");
    stdinTaken = true;
    if (stdinClosed || fstat(STDIN_FILENO, &status) != 0)
      throw ToolError(name_ + ": standard input is closed");
    if (S_ISDIR(status.st_mode)) throw ToolError(name_ + ": is a directory, not a file");
    return;
  }
  if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    throw ToolError(path + ": is a directory, not a file");
  }
  file_.open(path, std::ios::binary);
  if (!file_) throw ToolError(path + ": cannot open: " + std::strerror(errno));
  stream_ = &file_;
}

InputFile::~InputFile() = default;

void InputFile::Expect(Content wanted) {
  head_ = std::make_unique<Head>(stream_->rdbuf(), name_);
  headed_ = std::make_unique<std::istream>(head_.get());
  headed_->exceptions(std::ios::badbit);
  stream_ = headed_.get();
  const std::string refusal = Refusal(wanted, Sniff(head_->Bytes()));
  if (!refusal.empty()) throw ToolError(name_ + ": " + refusal);
}

std::string InputFile::ReadAll() {
  std::ostringstream all;
  try {
    all << stream_->rdbuf();
  } catch (const std::ios_base::failure&) {
    throw ToolError(name_ + ": cannot read: " + std::strerror(errno));
  }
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

QJT_TextSink OutputFile::Sink() {
  const auto write = [](void* out, const char* text, std::size_t length) {
    static_cast<std::ostream*>(out)->write(text, static_cast<std::streamsize>(length));
  };
  return QJT_TextSink{write, &Stream()};
}

void OutputFile::Commit() {
  const std::string name = target_.empty() ? "<stdout>" : target_;
  if (!replace_) {
    // Standard output, a device or a FIFO.
    std::ostream& out = Stream();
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
  file.Expect(Content::kJson);
  QJT_ScrambleTable table{};
  std::string error;
  if (!QJT_JsonReadScrambleTable(file.ReadAll(), table, error)) throw ToolError(file.Name() + ": " + error);
  return table;
}

}  // namespace qjt::cli
