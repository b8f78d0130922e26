// qjt.Consumer: the base class of consumer objects, with a do-nothing method
// for every call, so that a consumer that overrides a few of them type-checks
// against the stub. Its methods are never called: a consumer's method that is
// still the base's is treated as absent. Needs the GIL.
#ifndef QJT_PYTHON_CONSUMER_H
#define QJT_PYTHON_CONSUMER_H

#include <pybind11/pybind11.h>

#include "schema/stream_schema.h"

namespace qjt::python {

// The name of the class attribute by which a consumer keeps "on_" methods of
// its own that no call reaches.
inline constexpr const char* kAllowUnknownMethods = "qjt_allow_unknown_methods";

// Adds the class qjt.Consumer to "m".
void AddConsumer(pybind11::module_& m);

// True when "method" (the result of looking the method of "call" up on a
// consumer) is qjt.Consumer's own, bound to that consumer.
bool IsBaseMethod(schema::Call call, PyObject* method);

}  // namespace qjt::python

#endif  // QJT_PYTHON_CONSUMER_H
