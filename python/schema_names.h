// What the Python module adds to the stream schema: Python's spelling of the
// schema's names, and the names as interned Python strings, shared by the
// reading and the writing side.
#ifndef QJT_PYTHON_SCHEMA_NAMES_H
#define QJT_PYTHON_SCHEMA_NAMES_H

#include <Python.h>

#include <string>

#include "schema/stream_schema.h"

namespace qjt::python {

// "SetAttributeDMeasure" -> "set_attribute_dmeasure", "clientId" -> "client_id".
inline std::string SnakeCase(const char* name) {
  std::string s;
  for (const char* p = name; *p != '\0'; ++p) {
    const bool upper = *p >= 'A' && *p <= 'Z';
    if (upper && p != name && p[-1] >= 'a' && p[-1] <= 'z') s += '_';
    s += upper ? static_cast<char>(*p - 'A' + 'a') : *p;
  }
  return s;
}

// The schema's names as interned Python strings, made on first use under the
// GIL and kept for the life of the process (a module is never unloaded).
struct SchemaNames {
  PyObject* call;                               // "call"
  PyObject* producerCalls;                      // dict: "AddObject" -> index into schema::Call
  PyObject* consumerNames[schema::kCallCount];  // "OnAddObject"
  std::string methods[schema::kCallCount];      // "on_add_object"
  PyObject* fields[schema::kCallCount][2];      // each call's field names
  // Inside a geometry.
  PyObject* type;
  PyObject* layer;
  PyObject* width;
  PyObject* outline;
  PyObject* holes;
};

// REQUIRES: the GIL is held.
const SchemaNames& Names();

}  // namespace qjt::python

#endif  // QJT_PYTHON_SCHEMA_NAMES_H
