/*
 * Picks how stream texts appear in Python, converts them with CPython's codecs, and rewords a
 * failed decoding so that it says where the text was.
 */
#include "python/texts.h"

#include <cstring>

namespace qjt::python {

TextMode ParseTextMode(const std::string& name) {
  text::TextMode mode = text::TextMode::utf8;
  if (text::ParseTextMode(name, mode)) return mode;
  if (name == "bytes") return std::nullopt;
  const std::string utf8(text::TextModeName(text::TextMode::utf8));
  const std::string latin1(text::TextModeName(text::TextMode::latin1));
  PyErr_Format(PyExc_ValueError, "texts must be '%s', '%s' or 'bytes', not '%s'", utf8.c_str(),
               latin1.c_str(), name.c_str());
  // No return value is left to mean failure, since nullopt already stands for "bytes"; this utf8
  // is a filler beside the ValueError.
  return text::TextMode::utf8;
}

PyObject* TextToPython(const char* text, TextMode mode) {
  const auto n = static_cast<Py_ssize_t>(std::strlen(text));
  if (!mode) return PyBytes_FromStringAndSize(text, n);
  // The null error handler means strict: ill-formed bytes give null and an exception, not
  // replacement characters.
  if (*mode == text::TextMode::utf8) return PyUnicode_DecodeUTF8(text, n, nullptr);
  return PyUnicode_DecodeLatin1(text, n, nullptr);
}

void ExplainTextError(const std::string& where) {
  if (!PyErr_ExceptionMatches(PyExc_UnicodeDecodeError)) return;
  PyObject* type = nullptr;
  PyObject* error = nullptr;
  PyObject* trace = nullptr;
  // Fetching clears the pending error, so the calls below start without one, and makes the three
  // references ours. Normalizing turns "error" into the exception object that the getters need.
  PyErr_Fetch(&type, &error, &trace);
  PyErr_NormalizeException(&type, &error, &trace);
  Py_ssize_t start = 0;
  Py_ssize_t end = 0;
  PyObject* object = PyUnicodeDecodeError_GetObject(error);
  PyObject* reason = PyUnicodeDecodeError_GetReason(error);
  if (object != nullptr && reason != nullptr && PyUnicodeDecodeError_GetStart(error, &start) == 0 &&
      PyUnicodeDecodeError_GetEnd(error, &end) == 0) {
    const std::string explained =
        std::string(PyUnicode_AsUTF8(reason)) + " in " + where + " (texts='latin1' reads any byte string)";
    PyObject* replacement = PyUnicodeDecodeError_Create(
        "utf-8", PyBytes_AS_STRING(object), PyBytes_GET_SIZE(object), start, end, explained.c_str());
    if (replacement != nullptr) {
      PyErr_SetObject(PyExc_UnicodeDecodeError, replacement);
      Py_DECREF(replacement);
    }
  } else {
    // PyErr_Restore takes over the three references; nulling them keeps the releases below from
    // dropping them twice.
    PyErr_Restore(type, error, trace);
    type = error = trace = nullptr;
  }
  Py_XDECREF(object);
  Py_XDECREF(reason);
  Py_XDECREF(type);
  Py_XDECREF(error);
  Py_XDECREF(trace);
}

}  // namespace qjt::python
