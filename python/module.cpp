// The Python module qjt: encode, decode, inspect and filter messages from
// Python on the stream schema of the command-line tool. Its documentation is
// the stub qjt.pyi; each part's bindings live beside this file.
#include "python/bindings.h"
#include "python/docs.h"

PYBIND11_MODULE(qjt, m) {
  m.doc() = qjt::python::Doc("qjt");
  m.attr("__version__") = QJT_PYTHON_VERSION;
  qjt::python::AddEncoding(m);
  qjt::python::AddDecoding(m);
  qjt::python::AddVersions(m);
  qjt::python::AddFraming(m);
  qjt::python::AddView(m);
}
