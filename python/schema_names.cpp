/*
 * Builds, on the first call of Names, the one table of interned names that later calls return by
 * reference, indexed throughout by a call's number in schema::Call.
 */
#include "python/schema_names.h"

namespace qjt::python {

const SchemaNames& Names() {
  static const SchemaNames names = [] {
    // The braces null every pointer, so a call with fewer than two fields leaves null slots in
    // "fields".
    SchemaNames n{};
    n.call = PyUnicode_InternFromString(schema::kCallField);
    n.producerCalls = PyDict_New();
    for (int i = 0; i < schema::kCallCount; ++i) {
      const schema::CallShape& shape = schema::ShapeOf(static_cast<schema::Call>(i));
      PyObject* number = PyLong_FromLong(i);
      PyDict_SetItemString(n.producerCalls, shape.name, number);
      // The dict holds its own reference to the number, so this one is dropped.
      Py_DECREF(number);
      n.consumerNames[i] = PyUnicode_InternFromString(shape.consumerName);
      n.methods[i] = "on_" + SnakeCase(shape.name);
      for (int f = 0; f < shape.fieldCount; ++f) {
        n.fields[i][f] = PyUnicode_InternFromString(shape.fields[f].name);
      }
    }
    n.type = PyUnicode_InternFromString(schema::kGeometryTypeField);
    n.layer = PyUnicode_InternFromString(schema::kLayerField);
    n.width = PyUnicode_InternFromString(schema::kWidthField);
    n.outline = PyUnicode_InternFromString(schema::kOutlineField);
    n.holes = PyUnicode_InternFromString(schema::kHolesField);
    return n;
  }();
  return names;
}

}  // namespace qjt::python
