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

// Raises TypeError naming the "on_" methods of "consumer" that no call
// reaches (a misspelt name would otherwise never be called), unless the
// consumer sets kAllowUnknownMethods.
void CheckMethodNames(const py::handle& consumer) {
  if (py::bool_(py::getattr(consumer, kAllowUnknownMethods, py::bool_(false)))) return;
  std::string unknown;
  py::list known;
  for (const std::string& m : Names().methods) known.append(m);
  for (py::handle item : py::reinterpret_steal<py::list>(PyObject_Dir(consumer.ptr()))) {
    const std::string name = py::str(item);
    if (name.rfind("on_", 0) != 0 || IsMethodName(name) || !PyCallable_Check(consumer.attr(item).ptr()))
      continue;
    unknown += (unknown.empty() ? "" : ", ") + name;
    py::list close = py::module_::import("difflib").attr("get_close_matches")(item, known, 1);
    if (!close.empty()) unknown += " (did you mean " + py::str(close[0]).cast<std::string>() + "?)";
  }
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
