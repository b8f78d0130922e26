#include "python/decode_targets.h"

#include <pybind11/pybind11.h>

#include <string>

#include "python/consumer.h"
#include "python/schema_names.h"

namespace py = pybind11;

namespace qjt::python {
namespace {

bool IsMethodName(const std::string& name) {
  for (const std::string& m : Names().methods) {
    if (m == name) return true;
  }
  return false;
}

// Adds to "unknown" each of "names" (str, from the consumer's class or its
// own dict) that begins "on_", is callable on "consumer" and is no consumer
// method, with the method name closest to it.
void FindUnknownMethods(const py::handle& consumer, const py::handle& names, std::string& unknown) {
  static PyObject* const prefix = PyUnicode_InternFromString("on_");
  for (py::handle item : names) {
    if (!PyUnicode_Check(item.ptr()) || PyUnicode_Tailmatch(item.ptr(), prefix, 0, 3, -1) != 1) continue;
    const std::string name = py::str(item);
    if (IsMethodName(name) || !PyCallable_Check(py::getattr(consumer, item, py::none()).ptr())) continue;
    py::list known;
    for (const std::string& m : Names().methods) known.append(m);
    py::list close = py::module_::import("difflib").attr("get_close_matches")(item, known, 1);
    unknown += (unknown.empty() ? "" : ", ") + name;
    if (!close.empty()) unknown += " (did you mean " + py::str(close[0]).cast<std::string>() + "?)";
  }
}

// Raises TypeError naming the "on_" methods of "consumer" that no call
// reaches (a misspelt name would otherwise never be called), unless the
// consumer sets kAllowUnknownMethods. A class found clean is remembered
// (weakly), so that decoding message after message looks at its
// attributes once; the instance's own are looked at every time.
void CheckMethodNames(const py::handle& consumer) {
  if (py::bool_(py::getattr(consumer, kAllowUnknownMethods, py::bool_(false)))) return;
  static py::object* const cleanTypes =
      new py::object(py::module_::import("weakref").attr("WeakKeyDictionary")());
  const py::handle type(reinterpret_cast<PyObject*>(Py_TYPE(consumer.ptr())));
  std::string unknown;
  const int known = PySequence_Contains(cleanTypes->ptr(), type.ptr());
  if (known < 0) throw py::error_already_set();
  if (known == 0) {
    FindUnknownMethods(consumer, py::reinterpret_steal<py::list>(PyObject_Dir(type.ptr())), unknown);
    if (unknown.empty() && PyObject_SetItem(cleanTypes->ptr(), type.ptr(), Py_True) != 0) PyErr_Clear();
  }
  const py::object own = py::getattr(consumer, "__dict__", py::none());
  if (PyDict_Check(own.ptr())) FindUnknownMethods(consumer, own, unknown);
  if (!unknown.empty()) {
    throw py::type_error("the consumer's " + unknown + " would never be called; set " +
                         std::string(kAllowUnknownMethods) + " = True in its class to keep such methods");
  }
}

}  // namespace

int RecordList::OnRecord(const schema::Record& record) {
  if (failed_) return 1;
  PyObject* dict = values_.Dict(record, calls_++);
  if (dict == nullptr || PyList_Append(list_, dict) != 0) failed_ = true;
  Py_XDECREF(dict);
  return failed_ ? 1 : 0;
}

MethodCaller::MethodCaller(PyObject* consumer, TextMode texts) : values_(texts) {
  try {
    CheckMethodNames(consumer);
  } catch (py::error_already_set& e) {
    e.restore();
    failed_ = true;
  }
  for (int i = 0; i < schema::kCallCount && !failed_; ++i) {
    const auto call = static_cast<schema::Call>(i);
    PyObject* method = PyObject_GetAttrString(consumer, RecordValues::MethodName(call));
    if (method == nullptr) {
      if (PyErr_ExceptionMatches(PyExc_AttributeError)) {
        PyErr_Clear();
      } else {
        failed_ = true;
      }
    } else if (IsBaseMethod(call, method)) {
      Py_CLEAR(method);  // qjt.Consumer's does nothing: no need to call it
    }
    methods_[i] = method;
  }
}

MethodCaller::~MethodCaller() {
  for (PyObject* method : methods_) Py_XDECREF(method);
}

int MethodCaller::OnRecord(const schema::Record& record) {
  if (failed_) return 1;
  const std::uint64_t call = calls_++;
  PyObject* method = methods_[static_cast<int>(record.call)];
  if (method == nullptr) return 0;
  PyObject* args[2] = {nullptr, nullptr};
  const int n = values_.Fields(record, call, args);
  if (n < 0) {
    failed_ = true;
    return 1;
  }
  PyObject* result = PyObject_Vectorcall(method, args, static_cast<std::size_t>(n), nullptr);
  for (int f = 0; f < n; ++f) Py_DECREF(args[f]);
  if (result == nullptr) {
    failed_ = true;
    return 1;
  }
  int refused = 0;
  if (record.call == schema::Call::kStartTransaction && result != Py_None) {
    if (PyLong_Check(result)) {
      refused = PyObject_IsTrue(result);  // any integer but 0, however large
    } else {
      PyErr_Format(PyExc_TypeError,
                   "on_start_transaction must return an int (not 0: refuse the transaction) or None, not %R",
                   result);
      failed_ = true;
      refused = 1;
    }
  }
  Py_DECREF(result);
  return refused;
}

}  // namespace qjt::python
