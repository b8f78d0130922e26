// Dictionaries across versions from Python: Dictionary.compare and
// Dictionary.fingerprint, the Difference objects compare gives, and census.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "python/arguments.h"
#include "python/bindings.h"
#include "python/docs.h"
#include "qjt/census.h"
#include "qjt/dictionary_compare.h"

namespace py = pybind11;

namespace qjt::python {
namespace {

// Both QJT_CensusNoObject and -1 mark an absent number and become None; 0 stays a number. The
// py::object around the int gives both arms of the conditional one type.
py::object NumberOrNone(std::int32_t n) {
  return n == QJT_CensusNoObject || n == -1 ? py::none() : py::object(py::int_(n));
}

// The census report as plain Python values, as qjt census --format json
// writes it, with snake_case keys.
py::dict ReportDict(const QJT_CensusReport& report) {
  // The keys set here are what Python callers look up, so renaming one breaks them. The four lists
  // are stored even when empty, so a caller can loop over each without testing for its key.
  py::dict out;
  out["messages"] = report.messages;
  py::list damaged;
  for (const QJT_CensusDamage& d : report.damaged) {
    // A new dict for each turn: the list keeps a reference, so one dict reused would show the last
    // entry's values everywhere.
    py::dict entry;
    entry["message"] = d.message;
    entry["fault"] = QJT_FaultName(d.report.fault);
    entry["offset"] = d.report.offset;
    entry["record"] = QJT_RecordName(d.report.record);
    damaged.append(entry);
  }
  out["damaged"] = damaged;
  py::list types;
  for (const QJT_CensusObjectType& t : report.objectTypes) {
    py::dict entry;
    entry["type"] = t.type;
    entry["added"] = t.added;
    entry["modified"] = t.modified;
    entry["deleted"] = t.deleted;
    types.append(entry);
  }
  out["object_types"] = types;
  py::list attributes;
  for (const QJT_CensusAttribute& a : report.attributes) {
    py::dict entry;
    entry["object_type"] = NumberOrNone(a.objectType);
    entry["attribute"] = a.attribute;
    entry["set"] = a.set;
    entry["deleted"] = a.deleted;
    attributes.append(entry);
  }
  out["attributes"] = attributes;
  py::list losses;
  for (const QJT_CensusFinding& f : report.findings) {
    py::dict entry;
    entry["loss"] = QJT_CensusLossName(f.loss);
    // A finding need not have all three numbers; whichever carries an absent mark shows as None.
    entry["object_type"] = NumberOrNone(f.objectType);
    entry["attribute"] = NumberOrNone(f.attribute);
    entry["target"] = NumberOrNone(f.target);
    entry["count"] = f.count;
    // One entry stands for "count" losses, and its message and offset come from firstMessage and
    // firstOffset: a loss counted 12 times still gives a single place.
    entry["message"] = f.firstMessage;
    entry["offset"] = f.firstOffset;
    losses.append(entry);
  }
  out["losses"] = losses;
  return out;
}

// Goes through "messages" once, adding each as it comes, so a generator works and the messages
// need not all be in memory. An exception on the way discards the whole census; there is no
// partial report.
py::dict Census(const py::iterable& messages, const py::handle& dictionary, bool plain,
                const py::object& table) {
  // Both arguments are converted before the first message is asked for, so an exception from
  // either leaves a generator unread.
  QJT_Census census(DictionaryOf(dictionary), TableArgument(table));
  for (py::handle m : messages) {
    // Also catches a single message passed in place of a list: iterating over b"ab" gives ints, so
    // the error reads "a message is bytes, not 97".
    if (!PyBytes_Check(m.ptr())) {
      throw py::type_error("a message is bytes, not " + py::repr(m).cast<std::string>());
    }
    char* data = nullptr;
    Py_ssize_t size = 0;
    // Asking for the size lets messages with NUL bytes through; without it Python would refuse
    // them. "data" points into the bytes object itself and is not freed here.
    if (PyBytes_AsStringAndSize(m.ptr(), &data, &size) != 0) throw py::error_already_set();
    if (plain) {
      census.AddPlain(data, static_cast<std::size_t>(size));
    } else {
      census.Add(data, static_cast<std::size_t>(size));
    }
  }
  return ReportDict(census.Report());
}

}  // namespace

// Has to run after the Dictionary class is on the module, since compare and fingerprint are
// attached to that existing class; otherwise the lookup of "Dictionary" raises AttributeError.
// Difference is bound here too, so that what compare finds can be handed to Python.
void AddVersions(py::module_& m) {
  py::class_<QJT_DictionaryDifference>(m, "Difference", Doc("Difference"))
      .def_property_readonly(
          "change", [](const QJT_DictionaryDifference& d) { return QJT_DictionaryChangeName(d.change); },
          Doc("Difference.change"))
      .def_readonly("breaking", &QJT_DictionaryDifference::breaking, Doc("Difference.breaking"))
      .def_readonly("domain", &QJT_DictionaryDifference::domain, Doc("Difference.domain"))
      .def_property_readonly(
          "old_number", [](const QJT_DictionaryDifference& d) { return NumberOrNone(d.oldNumber); },
          Doc("Difference.old_number"))
      .def_property_readonly(
          "new_number", [](const QJT_DictionaryDifference& d) { return NumberOrNone(d.newNumber); },
          Doc("Difference.new_number"))
      .def_readonly("name", &QJT_DictionaryDifference::name, Doc("Difference.name"))
      .def_readonly("message", &QJT_DictionaryDifference::message, Doc("Difference.message"))
      .def("__repr__", [](const QJT_DictionaryDifference& d) {
        return std::string("<Difference ") + (d.breaking ? "breaking: " : "compatible: ") + d.message + ">";
      });

  py::object dictionary = m.attr("Dictionary");
  // py::is_method makes Python pass the dictionary as "self" when the function is called on an
  // instance; a plain built-in function set on a class would not receive it.
  dictionary.attr("compare") = py::cpp_function(
      [](const py::handle& self, const py::handle& other) {
        return QJT_CompareDictionaries(DictionaryOf(self), DictionaryOf(other));
      },
      py::name("compare"), py::is_method(dictionary), py::arg("other"), Doc("Dictionary.compare"));
  dictionary.attr("fingerprint") =
      py::cpp_function([](const py::handle& self) { return QJT_DictionaryFingerprint(DictionaryOf(self)); },
                       py::name("fingerprint"), py::is_method(dictionary), Doc("Dictionary.fingerprint"));

  // After py::kw_only, "plain" and "table" can be given only by name, so a call cannot mix them up
  // by position.
  m.def("census", &Census, py::arg("messages"), py::arg("dictionary"), py::kw_only(),
        py::arg("plain") = false, py::arg("table") = py::none(), Doc("census"));
}

}  // namespace qjt::python
