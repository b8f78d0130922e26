#include "python/decode_targets.h"

namespace qjt::python {

int RecordList::OnRecord(const schema::Record& record) {
  if (failed_) return 1;
  PyObject* dict = values_.Dict(record, calls_++);
  if (dict == nullptr || PyList_Append(list_, dict) != 0) failed_ = true;
  Py_XDECREF(dict);
  return failed_ ? 1 : 0;
}

MethodCaller::MethodCaller(PyObject* consumer, TextMode texts) : values_(texts) {
  for (int i = 0; i < schema::kCallCount && !failed_; ++i) {
    PyObject* method =
        PyObject_GetAttrString(consumer, RecordValues::MethodName(static_cast<schema::Call>(i)));
    if (method == nullptr) {
      if (PyErr_ExceptionMatches(PyExc_AttributeError)) {
        PyErr_Clear();
      } else {
        failed_ = true;
      }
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
  if (record.call == schema::Call::kStartTransaction && PyLong_Check(result)) {
    refused = PyLong_AsLong(result) != 0 ? 1 : 0;
    PyErr_Clear();  // an integer beyond long is still not 0
  }
  Py_DECREF(result);
  return refused;
}

}  // namespace qjt::python
