// Texts between Python and a change stream. A stream text is a NUL-ended
// byte string; Python sees it as str in one of the text modes of
// schema/text_mode.h, or as bytes. CPython's own UTF-8 and latin-1 codecs
// spell the texts: they follow the same rules as text_mode.h and fill the
// str in one pass. Needs the GIL.
#ifndef QJT_PYTHON_TEXTS_H
#define QJT_PYTHON_TEXTS_H

#include <Python.h>

#include <optional>
#include <string>

#include "schema/text_mode.h"

namespace qjt::python {

// A text mode of text_mode.h, or none for "bytes": texts as Python bytes.
using TextMode = std::optional<text::TextMode>;

// A text mode of text_mode.h, or "bytes"; anything else sets ValueError
// (the caller checks PyErr_Occurred).
TextMode ParseTextMode(const std::string& name);

// A new reference to the Python value of the NUL-ended "text", or null with
// the codec's UnicodeDecodeError set (its start is the byte position).
PyObject* TextToPython(const char* text, TextMode mode);

// Replaces the UnicodeDecodeError that TextToPython set by one that also says
// "where" the text was (e.g. "the value of attribute 1003 in call 12") and
// how to read any byte string.
void ExplainTextError(const std::string& where);

}  // namespace qjt::python

#endif  // QJT_PYTHON_TEXTS_H
