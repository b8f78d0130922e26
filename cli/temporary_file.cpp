#include "cli/temporary_file.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "cli/tool_error.h"

namespace qjt::cli {

namespace {

// The pending temporary files, as the signal handler sees them: a fixed
// table, so that the handler needs neither the heap nor a lock. A slot's
// path is written before it is marked used and cleared only after.
constexpr int kSlots = 8;
struct Slot {
  char path[PATH_MAX];
  volatile std::sig_atomic_t used;
};
Slot slots[kSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemovePendingAndEnd(int signal) {
  for (Slot& slot : slots) {
    if (slot.used != 0) unlink(slot.path);
  }
  // SA_RESETHAND restored the default action: the signal, blocked while
  // the handler runs, ends the tool once the handler returns.
  raise(signal);
}

// Installs the handler once, leaving alone a signal the tool was started
// with ignored (as nohup does with SIGHUP).
void InstallHandler() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (const int signal : kSignals) {
    struct sigaction was {};
    if (sigaction(signal, nullptr, &was) != 0 || was.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemovePendingAndEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
}

int Claim(const std::string& path) {
  InstallHandler();
  for (int i = 0; i < kSlots; ++i) {
    if (slots[i].used != 0) continue;
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].used = 1;
    return i;
  }
  return -1;  // more files than slots: the tool never opens that many
}

void Release(int slot) {
  if (slot >= 0) slots[slot].used = 0;
}

// Holds the signals back while a file is made or renamed and its slot is
// set, so that the handler never sees a file without its slot or a slot
// without its file.
class HoldSignals {
 public:
  HoldSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kSignals) sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &was_);
  }
  ~HoldSignals() { sigprocmask(SIG_SETMASK, &was_, nullptr); }
  HoldSignals(const HoldSignals&) = delete;
  HoldSignals& operator=(const HoldSignals&) = delete;

 private:
  sigset_t was_;
};

}  // namespace

TemporaryFile::TemporaryFile(const std::string& beside, const struct stat* like) {
  std::vector<char> name(beside.begin(), beside.end());
  const char suffix[] = ".qjt-XXXXXX";
  name.insert(name.end(), suffix, suffix + sizeof suffix);
  if (name.size() > PATH_MAX)
    throw ToolError(beside + ": cannot create a file beside it: the name is too long");
  int fd;
  {
    const HoldSignals hold;
    fd = mkstemp(name.data());
    if (fd < 0) throw ToolError(beside + ": cannot create a file beside it: " + std::strerror(errno));
    path_ = name.data();
    slot_ = Claim(path_);
  }
  mode_t mode;
  if (like != nullptr) {
    mode = like->st_mode & 07777;
    // Only root may give a file away; a file that cannot keep its owner
    // loses its set-user and set-group bits, as a copy would.
    if (fchown(fd, like->st_uid, like->st_gid) != 0) mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
  } else {
    // mkstemp makes the file private; a new output gets the mode any new file gets.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);
  close(fd);
}

TemporaryFile::~TemporaryFile() {
  if (path_.empty()) return;
  const HoldSignals hold;
  unlink(path_.c_str());
  Release(slot_);
}

bool TemporaryFile::RenameTo(const std::string& target) {
  const HoldSignals hold;
  if (std::rename(path_.c_str(), target.c_str()) != 0) return false;
  path_.clear();
  Release(slot_);
  return true;
}

}  // namespace qjt::cli
