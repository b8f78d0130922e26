#include "python/arguments.h"

namespace py = pybind11;

namespace qjt::python {

QJT_ScrambleTable TableArgument(const py::object& table) {
  if (table.is_none()) return QJT_DefaultScrambleTable();
  QJT_ScrambleTable t{};
  PyObject* fast = PySequence_Fast(table.ptr(), "table must be a sequence of 256 integers");
  if (fast == nullptr) throw py::error_already_set();
  bool ok = PySequence_Fast_GET_SIZE(fast) == 256;
  for (Py_ssize_t i = 0; ok && i < 256; ++i) {
    PyObject* item = PySequence_Fast_GET_ITEM(fast, i);
    const long v = PyLong_Check(item) ? PyLong_AsLong(item) : -1;
    ok = v >= 0 && v <= 65535;
    if (ok) t[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(v);
  }
  Py_DECREF(fast);
  if (!ok) {
    PyErr_Clear();
    throw py::value_error("table must be a sequence of 256 integers, each 0..65535");
  }
  return t;
}

TextMode TextsArgument(const std::string& texts) {
  const TextMode mode = ParseTextMode(texts);
  if (PyErr_Occurred()) throw py::error_already_set();
  return mode;
}

}  // namespace qjt::python
