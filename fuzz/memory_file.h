// A file in memory that the library's dumps and listings write to by path,
// for the fuzz targets: each writer reopens (empties) it.
#ifndef QJT_FUZZ_MEMORY_FILE_H
#define QJT_FUZZ_MEMORY_FILE_H

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <string>

namespace qjt_fuzz {

class MemoryFile {
 public:
  MemoryFile() : fd_(memfd_create("qjt-fuzz", 0)) {
    if (fd_ < 0) std::abort();
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  ~MemoryFile() { close(fd_); }

  const char* Path() const { return path_.c_str(); }
  std::size_t Size() const {
    struct stat s;
    if (fstat(fd_, &s) != 0) std::abort();
    return static_cast<std::size_t>(s.st_size);
  }

 private:
  int fd_;
  std::string path_;
};

}  // namespace qjt_fuzz

#endif  // QJT_FUZZ_MEMORY_FILE_H
