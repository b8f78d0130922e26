/*
 * Checks Python arguments and turns them into library values, with None giving the default table
 * or no keys. For the table and the keys, one flag stops the loop at the first bad item; any
 * Python error left by the probing is then cleared and replaced by a single ValueError.
 */
#include "python/arguments.h"

namespace py = pybind11;

namespace qjt::python {

QJT_ScrambleTable TableArgument(const py::object& table) {
  if (table.is_none()) return QJT_DefaultScrambleTable();
  QJT_ScrambleTable t{};
  // A new reference, released only after the last item is read, since the items are borrowed from
  // it.
  PyObject* fast = PySequence_Fast(table.ptr(), "table must be a sequence of 256 integers");
  if (fast == nullptr) throw py::error_already_set();
  bool ok = PySequence_Fast_GET_SIZE(fast) == 256;
  for (Py_ssize_t i = 0; ok && i < 256; ++i) {
    PyObject* item = PySequence_Fast_GET_ITEM(fast, i);
    // An integer too large for a long also comes back as -1, so it fails the same range test as a
    // non-integer.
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

std::optional<QJT_ScrambleKeys> KeysArgument(const py::object& keys) {
  if (keys.is_none()) return std::nullopt;
  std::uint8_t values[3] = {0, 0, 0};
  bool ok = PySequence_Check(keys.ptr()) && !PyUnicode_Check(keys.ptr()) && PySequence_Size(keys.ptr()) == 3;
  for (Py_ssize_t i = 0; ok && i < 3; ++i) {
    const py::object item = py::reinterpret_steal<py::object>(PySequence_GetItem(keys.ptr(), i));
    // A Python bool is also an int, so without its own test True would pass as 1.
    const long v =
        item && PyLong_Check(item.ptr()) && !PyBool_Check(item.ptr()) ? PyLong_AsLong(item.ptr()) : -1;
    ok = v >= 0 && v <= 255;
    values[i] = static_cast<std::uint8_t>(v);
  }
  PyErr_Clear();
  const QJT_ScrambleKeys k{values[0], values[1], values[2]};
  if (!ok || !QJT_ScrambleKeysFit(k)) {
    throw py::value_error(
        "keys must be three integers (first, second, period) that fit every message: "
        "first and second 0..254 and period 2..254, first not 67, second not 123, period "
        "not 125; not " +
        py::repr(keys).cast<std::string>());
  }
  return k;
}

}  // namespace qjt::python
