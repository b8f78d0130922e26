// Arguments that several functions of the Python module take, turned into
// the library's values: the scramble table and keys, and the text mode. Each raises
// ValueError (as a pybind11 exception) for a value it cannot take. Needs the
// GIL.
#ifndef QJT_PYTHON_ARGUMENTS_H
#define QJT_PYTHON_ARGUMENTS_H

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

#include "python/texts.h"
#include "qjt/scramble.h"

namespace qjt::python {

// "table": None (the default table) or a sequence of 256 integers 0..65535.
QJT_ScrambleTable TableArgument(const pybind11::object& table);
// "texts": a text mode name or "bytes".
TextMode TextsArgument(const std::string& texts);
// "keys": None (keys from the clock) or three integers (first, second,
// period) that fit every message (QJT_ScrambleKeysFit).
std::optional<QJT_ScrambleKeys> KeysArgument(const pybind11::object& keys);

}  // namespace qjt::python

#endif  // QJT_PYTHON_ARGUMENTS_H
