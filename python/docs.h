// The module's docstrings. They are written once, in the stub qjt.pyi, where
// editors and type checkers read them; the build turns them into a table
// (python/stub_docs.py) that Doc looks them up in.
#ifndef QJT_PYTHON_DOCS_H
#define QJT_PYTHON_DOCS_H

#include <string_view>

namespace qjt::python {

// The stub's docstring of "name", dotted as Python spells it ("encode",
// "Encoder.finish", "Report.offset"; "qjt" for the module's own). Valid for
// the life of the process. Throws std::logic_error when the stub has none,
// so that a name documented nowhere stops the import.
const char* Doc(std::string_view name);

}  // namespace qjt::python

#endif  // QJT_PYTHON_DOCS_H
