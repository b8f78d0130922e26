#include "python/consumer.h"

#include <pybind11/eval.h>

#include <string>

#include "python/docs.h"
#include "python/schema_names.h"

namespace py = pybind11;

namespace qjt::python {
namespace {

// The base's functions, by call; kept for the life of the process, as the
// module is never unloaded.
PyObject* baseFunctions[schema::kCallCount] = {};

}  // namespace

void AddConsumer(py::module_& m) {
  // A class of plain Python functions, so that each method shows its
  // parameters (the fields of its call) to help() and to editors.
  std::string source = "class Consumer:\n    " + std::string(kAllowUnknownMethods) + " = False\n";
  for (int i = 0; i < schema::kCallCount; ++i) {
    const schema::CallShape& shape = schema::ShapeOf(static_cast<schema::Call>(i));
    source += "    def " + Names().methods[i] + "(self";
    for (int f = 0; f < shape.fieldCount; ++f) source += ", " + SnakeCase(shape.fields[f].name);
    source += "):\n        return None\n";
  }
  py::dict scope;
  scope["__name__"] = m.attr("__name__");
  py::exec(source.c_str(), scope);
  py::object consumer = scope["Consumer"];
  consumer.attr("__doc__") = Doc("Consumer");
  for (int i = 0; i < schema::kCallCount; ++i) {
    const std::string& name = Names().methods[i];
    py::object function = consumer.attr("__dict__")[name.c_str()];
    function.attr("__doc__") = Doc("Consumer." + name);
    baseFunctions[i] = function.inc_ref().ptr();
  }
  m.attr("Consumer") = consumer;
}

bool IsBaseMethod(schema::Call call, PyObject* method) {
  return PyMethod_Check(method) && PyMethod_GET_FUNCTION(method) == baseFunctions[static_cast<int>(call)];
}

}  // namespace qjt::python
