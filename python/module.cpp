// The Python module qjt: encode, decode, inspect and filter messages from
// Python on the stream schema of the command-line tool. The module's
// documentation is its docstrings and qjt.pyi; the conversions live beside
// this file.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <unistd.h>

#include "python/bindings.h"
#include "python/stream_encoder.h"

namespace py = pybind11;

namespace qjt::python {

QJT_ScrambleTable TableArgument(const py::object& table) {
  QJT_ScrambleTable t{};
  if (!ReadScrambleTable(table.ptr(), t)) throw py::error_already_set();
  return t;
}

TextMode TextsArgument(const std::string& texts) {
  const TextMode mode = ParseTextMode(texts);
  if (PyErr_Occurred()) throw py::error_already_set();
  return mode;
}

TemporaryFile::TemporaryFile() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qjt-XXXXXX").string();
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

PYBIND11_MODULE(qjt, m) {
  m.doc() = R"(Encode, decode, inspect and filter qjt messages.

Records are dicts of the stream schema of the qjt command-line tool, the same
objects as its JSON Lines: {"call": "AddObject", "uid": [1003, 5000]}.
Messages are bytes.)";
  m.attr("__version__") = QJT_PYTHON_VERSION;
  qjt::python::AddEncoding(m);
  qjt::python::AddDecoding(m);
}
