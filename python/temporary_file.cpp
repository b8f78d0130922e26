/*
 * Reserves a uniquely named file by creating it, hands out only its path for others to write to,
 * reads it back whole and removes it at the end.
 */
#include "python/temporary_file.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <unistd.h>

namespace qjt::python {

TemporaryFile::TemporaryFile() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qjt-XXXXXX").string();
  // mkstemp writes the final name over the X's in place, so "pattern" holds the real path
  // afterwards.
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("cannot create a temporary file in " + pattern);
  close(fd);
  path_ = pattern;
}

TemporaryFile::~TemporaryFile() { std::remove(path_.c_str()); }

std::string TemporaryFile::Read() const {
  std::string text;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path_.c_str(), "rb"), &std::fclose);
  if (!f) return text;
  char block[65536];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, f.get())) > 0) text.append(block, got);
  return text;
}

}  // namespace qjt::python
