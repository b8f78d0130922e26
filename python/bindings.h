// The parts of the Python module, each adding its functions and classes to
// the module; module.cpp calls each once.
#ifndef QJT_PYTHON_BINDINGS_H
#define QJT_PYTHON_BINDINGS_H

#include <pybind11/pybind11.h>

#include "qjt/dictionary.h"

namespace qjt::python {

// Encoding: scramble, unscramble, Encoder, encode, trace.
void AddEncoding(pybind11::module_& m);
// Decoding: Problem, Dictionary, Filter, Report, decode, decode_report.
void AddDecoding(pybind11::module_& m);
// Versions: Dictionary.compare, Dictionary.fingerprint, Difference, census.
// REQUIRES: after AddDecoding, whose Dictionary it extends.
void AddVersions(pybind11::module_& m);
// The dictionary of the qjt.Dictionary "dictionary", valid while it lives;
// raises TypeError for anything else.
const QJT_DTD& DictionaryOf(pybind11::handle dictionary);
// Framing: frame, Frame, FrameProblem, FrameReader, MessageFile, read_messages.
void AddFraming(pybind11::module_& m);
// Geometry: render_svg, check_geometry, GeometryProblem, linearise,
// geometry_wkt, geometry_geojson.
void AddView(pybind11::module_& m);

}  // namespace qjt::python

#endif  // QJT_PYTHON_BINDINGS_H
