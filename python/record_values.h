// The Python spelling of what a decoder delivers: each consumer call as a
// dict of the stream schema (schema/stream_schema.h) under its consumer name,
// {"call": "OnAddObject", "uid": [1003, 5000]}, or as the values of its
// fields for a consumer object's method. Keys and call names are interned
// once, so a record costs its dict and its values only. Needs the GIL.
#ifndef QJT_PYTHON_RECORD_VALUES_H
#define QJT_PYTHON_RECORD_VALUES_H

#include <Python.h>

#include <cstdint>

#include "python/texts.h"
#include "schema/stream_schema.h"

namespace qjt::python {

class RecordValues {
 public:
  explicit RecordValues(TextMode texts) : texts_(texts) {}

  // New references to the values of the fields of "r" (as many as its call
  // has; a transaction's clientProduct included), in the schema's order.
  // Returns the count, or -1 with a Python error set (nothing left to free);
  // a text that its mode cannot spell raises UnicodeDecodeError naming the
  // attribute and "call", the index of the record in the stream.
  int Fields(const schema::Record& r, std::uint64_t call, PyObject* values[2]);

  // A new dict for "r", or null with a Python error set.
  PyObject* Dict(const schema::Record& r, std::uint64_t call);

  // The consumer method name of each call: "on_add_object".
  static const char* MethodName(schema::Call call);

 private:
  PyObject* Value(const schema::Record& r, const schema::Field& field, std::uint64_t call);
  PyObject* Geometry(const QJT_Geometry& g);

  TextMode texts_;
};

}  // namespace qjt::python

#endif  // QJT_PYTHON_RECORD_VALUES_H
