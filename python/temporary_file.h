// A file under the temporary directory, removed with its holder: where the
// Python module has the library write the listings and traces that it writes
// only to a path.
#ifndef QJT_PYTHON_TEMPORARY_FILE_H
#define QJT_PYTHON_TEMPORARY_FILE_H

#include <string>

namespace qjt::python {

class TemporaryFile {
 public:
  // Throws std::runtime_error when no file can be made.
  TemporaryFile();
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& Path() const { return path_; }
  // The file's bytes ("" when it cannot be read).
  std::string Read() const;

 private:
  std::string path_;
};

}  // namespace qjt::python

#endif  // QJT_PYTHON_TEMPORARY_FILE_H
