/*
 * Turns decoded records into Python objects through the C API. Dict builds its dict from the
 * values that Fields makes, and Fields goes through the schema's slots, calling Value and Geometry
 * for those that are more than a plain integer or uid. Ownership is the rule to keep: the builders
 * return new references, List2 and Put consume the ones they are given, and a null or -1 result
 * means that what was built so far has been released.
 */
#include "python/record_values.h"

#include <string>

#include "python/schema_names.h"

namespace qjt::python {
namespace {

using schema::Call;
using schema::Kind;

// A new two-item list; steals both (null ones make it fail cleanly).
PyObject* List2(PyObject* a, PyObject* b) {
  PyObject* list = a != nullptr && b != nullptr ? PyList_New(2) : nullptr;
  if (list == nullptr) {
    Py_XDECREF(a);
    Py_XDECREF(b);
    return nullptr;
  }
  PyList_SET_ITEM(list, 0, a);
  PyList_SET_ITEM(list, 1, b);
  return list;
}

PyObject* UidList(QJT_UID uid) {
  return List2(PyLong_FromLong(uid.type), PyLong_FromUnsignedLongLong(uid.id));
}

PyObject* PolylineList(const QJT_Polyline& line) {
  Py_ssize_t n = 0;
  // Counted first, so the list is made at its full size and then filled by position.
  for (const QJT_Vertex* v = line.FirstVertex(); v != nullptr; v = v->NextVertex()) ++n;
  PyObject* list = PyList_New(n);
  if (list == nullptr) return nullptr;
  Py_ssize_t i = 0;
  for (const QJT_Vertex* v = line.FirstVertex(); v != nullptr; v = v->NextVertex(), ++i) {
    QJT_Arc arc;
    PyObject* vertex = nullptr;
    // An arc vertex becomes five numbers (x, y, centre and radius) and a plain one two; the length
    // is what tells a reader which it is.
    if (v->GetArcData(arc)) {
      vertex = Py_BuildValue("[iiiii]", v->x, v->y, arc.center.x, arc.center.y, arc.radius);
    } else {
      vertex = List2(PyLong_FromLong(v->x), PyLong_FromLong(v->y));
    }
    if (vertex == nullptr) {
      Py_DECREF(list);
      return nullptr;
    }
    PyList_SET_ITEM(list, i, vertex);
  }
  return list;
}

// Sets "key" of "dict" to "value", stealing it; false when anything failed.
bool Put(PyObject* dict, PyObject* key, PyObject* value) {
  if (value == nullptr) return false;
  const int rc = PyDict_SetItem(dict, key, value);
  Py_DECREF(value);
  return rc == 0;
}

}  // namespace

const char* RecordValues::MethodName(Call call) { return Names().methods[static_cast<int>(call)].c_str(); }

PyObject* RecordValues::Geometry(const QJT_Geometry& g) {
  const SchemaNames& k = Names();
  PyObject* dict = PyDict_New();
  if (dict == nullptr) return nullptr;
  PyObject* holes = PyList_New(0);
  bool ok = holes != nullptr;
  for (const QJT_Polyline* p = g.GetFirstHole(); ok && p != nullptr; p = p->NextPolyline()) {
    PyObject* hole = PolylineList(*p);
    // PyList_Append takes a reference of its own, so hole is released below whether it worked or
    // not.
    ok = hole != nullptr && PyList_Append(holes, hole) == 0;
    Py_XDECREF(hole);
  }
  PyObject* outline = g.GetOutline() != nullptr ? PolylineList(*g.GetOutline()) : Py_NewRef(Py_None);
  ok = ok && Put(dict, k.type, PyUnicode_InternFromString(schema::GeometryTypeName(g)));
  ok = ok && Put(dict, k.layer, PyLong_FromLong(g.GetLayer()));
  ok = ok && Put(dict, k.width, PyLong_FromLong(g.GetWidth()));
  // Put stands before ok here because outline and holes already exist: it has to run, and so
  // release them, even after a failure. The values above are made behind the &&, so after a
  // failure they are not made at all.
  ok = Put(dict, k.outline, outline) && ok;
  ok = Put(dict, k.holes, holes) && ok;
  if (!ok) Py_CLEAR(dict);
  return dict;
}

PyObject* RecordValues::Value(const schema::Record& r, const schema::Field& field, std::uint64_t call) {
  switch (field.kind) {
    case Kind::kNumber:
      return PyFloat_FromDouble(r.number);
    case Kind::kPoint:
      return List2(PyLong_FromLong(r.point.x), PyLong_FromLong(r.point.y));
    case Kind::kUid:
      return UidList(r.uidValue);
    case Kind::kBool:
      return Py_NewRef(r.flag ? Py_True : Py_False);
    case Kind::kText: {
      PyObject* text = TextToPython(r.text, texts_);
      if (text == nullptr) {
        ExplainTextError("the value of attribute " + std::to_string(r.attribute) + " in call " +
                         std::to_string(call) + " (" + schema::ShapeOf(r.call).consumerName + ")");
      }
      return text;
    }
    default:
      return PyLong_FromLong(r.integer);
  }
}

int RecordValues::Fields(const schema::Record& r, std::uint64_t call, PyObject* values[2]) {
  const schema::CallShape& shape = schema::ShapeOf(r.call);
  for (int f = 0; f < shape.fieldCount; ++f) {
    PyObject* v = nullptr;
    switch (shape.fields[f].slot) {
      case schema::Slot::kClientProduct:
        v = PyLong_FromLong(r.clientProduct);
        break;
      case schema::Slot::kClientId:
        v = PyLong_FromLong(r.clientId);
        break;
      case schema::Slot::kUid:
        v = UidList(r.uid);
        break;
      case schema::Slot::kAttribute:
        v = PyLong_FromLong(r.attribute);
        break;
      case schema::Slot::kGeometry:
        v = Geometry(*r.geometry);
        break;
      case schema::Slot::kValue:
        v = Value(r, shape.fields[f], call);
        break;
    }
    if (v == nullptr) {
      // Releases just the values stored before this one, 0 to f - 1; later entries of the array
      // were not written.
      for (int g = 0; g < f; ++g) Py_DECREF(values[g]);
      return -1;
    }
    values[f] = v;
  }
  return shape.fieldCount;
}

PyObject* RecordValues::Dict(const schema::Record& r, std::uint64_t call) {
  const SchemaNames& k = Names();
  const int c = static_cast<int>(r.call);
  PyObject* values[2] = {nullptr, nullptr};
  const int n = Fields(r, call, values);
  if (n < 0) return nullptr;
  PyObject* dict = PyDict_New();
  if (dict == nullptr) {
    for (int f = 0; f < n; ++f) Py_DECREF(values[f]);
    return nullptr;
  }
  // Not Put, which would release a reference to the name that this function does not own.
  bool ok = PyDict_SetItem(dict, k.call, k.consumerNames[c]) == 0;
  // As in Geometry, Put comes first so that each value is released even when one before it failed.
  for (int f = 0; f < n; ++f) ok = Put(dict, k.fields[c][f], values[f]) && ok;
  if (!ok) Py_CLEAR(dict);
  return dict;
}

}  // namespace qjt::python
