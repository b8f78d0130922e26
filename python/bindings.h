// What the two halves of the Python module's bindings share: argument
// conversions, a temporary file for the listings and traces that the library
// writes to files, and the functions that add each half to the module.
#ifndef QJT_PYTHON_BINDINGS_H
#define QJT_PYTHON_BINDINGS_H

#include <pybind11/pybind11.h>

#include <string>

#include "python/texts.h"
#include "qjt/scramble.h"

namespace qjt::python {

// The scramble table argument (None: the default); raises ValueError.
QJT_ScrambleTable TableArgument(const pybind11::object& table);
// The texts argument; raises ValueError.
TextMode TextsArgument(const std::string& texts);

// A file under the temporary directory, removed with its holder.
class TemporaryFile {
 public:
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

// Encoding: scramble, unscramble, Encoder, encode, trace.
void AddEncoding(pybind11::module_& m);
// Decoding: Dictionary, Filter, Report, decode, decode_report.
void AddDecoding(pybind11::module_& m);

}  // namespace qjt::python

#endif  // QJT_PYTHON_BINDINGS_H
