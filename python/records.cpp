/*
 * Checks a Python record and turns it into a schema::Record for a RecordTarget. Write finds the
 * call by its name, refuses fields the call does not take, reads the others in the schema's order
 * through a helper for their kind, and hands the result to Take. The helpers throw FieldError with
 * the path of the field, and Write turns that into a ValueError. They clear a Python error of
 * their own before they throw, because Write lets one that is still set take precedence. Geometry
 * and text go on as pointers, which a target must not keep after Take.
 */
#include "python/records.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "python/schema_names.h"
#include "schema/text_mode.h"

namespace qjt::python {
namespace {

using schema::Call;
using schema::Kind;

// A fault in one field of a record; Write turns it into the ValueError.
struct FieldError {
  std::string field;  // empty: the record as a whole
  std::string problem;
};

// Gives a value's repr for an error message, cut to 60 bytes: one of 61 keeps its first 57 and
// gets "...". A repr that raises gives "?", and its error is cleared because the caller is about
// to report its own.
std::string Describe(PyObject* value) {
  PyObject* r = PyObject_Repr(value);
  if (r == nullptr) {
    PyErr_Clear();
    return "?";
  }
  std::string s = PyUnicode_AsUTF8(r);
  Py_DECREF(r);
  return s.size() > 60 ? s.substr(0, 57) + "..." : s;
}

// bool is a subclass of int in Python, so without the second test True would pass as 1.
bool IsInteger(PyObject* v) { return PyLong_Check(v) && !PyBool_Check(v); }

// An integer of an integer kind, range-checked with the schema's wording.
std::int64_t Integer(PyObject* v, Kind kind, const std::string& field) {
  if (!IsInteger(v)) throw FieldError{field, "must be an integer, not " + Describe(v)};
  int overflow = 0;
  const long long x = PyLong_AsLongLongAndOverflow(v, &overflow);
  // A value beyond 64 bits sets overflow and no Python error. InRange then checks it against the
  // narrower kind, which the callers rely on when they cast the result to short or 32 bits.
  if (overflow != 0 || !schema::InRange(kind, static_cast<std::int64_t>(x))) {
    throw FieldError{field, schema::RangeMessage(kind, Describe(v))};
  }
  return x;
}

std::uint64_t Id(PyObject* v, const std::string& field) {
  if (!IsInteger(v)) throw FieldError{field, "must be an integer, not " + Describe(v)};
  const unsigned long long x = PyLong_AsUnsignedLongLong(v);
  // 2**64 - 1 passes as an id and is also what the call returns on failure, so a pending error is
  // what marks a fault. A negative number ends here too.
  if (x == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
    PyErr_Clear();
    throw FieldError{field, schema::RangeMessage(Kind::kId, Describe(v))};
  }
  return x;
}

double Number(PyObject* v, const std::string& field) {
  // An exact float needs no further check. Ints and float subclasses go through PyFloat_AsDouble,
  // which can fail, as it does for 10**400.
  if (PyFloat_CheckExact(v)) return PyFloat_AS_DOUBLE(v);
  if (PyBool_Check(v) || !(PyLong_Check(v) || PyFloat_Check(v))) {
    throw FieldError{field, "must be a number, not " + Describe(v)};
  }
  const double d = PyFloat_AsDouble(v);
  if (d == -1.0 && PyErr_Occurred()) {
    PyErr_Clear();
    throw FieldError{field, Describe(v) + " is too large for a double"};
  }
  return d;
}

// The items of a list or tuple; "size" receives their number.
PyObject* const* Items(PyObject* v, Py_ssize_t& size) {
  // The pointer leads into the container's own storage and the items are borrowed, so neither may
  // be used once the container is gone or changed. An empty container gives size 0 and null; a
  // value that is neither list nor tuple gives size -1.
  if (PyList_Check(v)) {
    size = PyList_GET_SIZE(v);
    return size > 0 ? &PyList_GET_ITEM(v, 0) : nullptr;
  }
  if (PyTuple_Check(v)) {
    size = PyTuple_GET_SIZE(v);
    return size > 0 ? &PyTuple_GET_ITEM(v, 0) : nullptr;
  }
  size = -1;
  return nullptr;
}

// A list or tuple of exactly "n" items.
PyObject* const* Pair(PyObject* v, const std::string& field, const char* shape) {
  Py_ssize_t size = 0;
  PyObject* const* item = Items(v, size);
  // The size wanted is fixed at 2. The -1 from Items fails the same test, so a value of the wrong
  // type and a list of the wrong length get the same message.
  if (size != 2) throw FieldError{field, std::string("must be ") + shape + ", not " + Describe(v)};
  return item;
}

QJT_UID Uid(PyObject* v, const std::string& field) {
  PyObject* const* item = Pair(v, field, "[type, id]");
  return QJT_UID(static_cast<short>(Integer(item[0], Kind::kShort, field + ".type")),
                 Id(item[1], field + ".id"));
}

QJT_Point Point(PyObject* v, const std::string& field) {
  PyObject* const* item = Pair(v, field, "[x, y]");
  return QJT_Point(static_cast<std::int32_t>(Integer(item[0], Kind::kLong, field + ".x")),
                   static_cast<std::int32_t>(Integer(item[1], Kind::kLong, field + ".y")));
}

std::int32_t Long(PyObject* v, const std::string& field) {
  return static_cast<std::int32_t>(Integer(v, Kind::kLong, field));
}

void Polyline(PyObject* v, QJT_Polyline& line, const std::string& field) {
  Py_ssize_t n = 0;
  PyObject* const* vertices = Items(v, n);
  if (n < 0) throw FieldError{field, "must be a list of vertices, not " + Describe(v)};
  for (Py_ssize_t i = 0; i < n; ++i) {
    const std::string where = field + "[" + std::to_string(i) + "]";
    Py_ssize_t size = 0;
    PyObject* const* c = Items(vertices[i], size);
    // Also catches the -1 for a vertex that is no list or tuple, before its items are touched.
    if (size != schema::kPlainVertexSize && size != schema::kArcVertexSize) {
      throw FieldError{where,
                       "must be [x, y] or [x, y, centreX, centreY, radius], not " + Describe(vertices[i])};
    }
    const QJT_Point p(Long(c[0], where), Long(c[1], where));
    if (size == schema::kPlainVertexSize) {
      line.AddVertex(p);
    } else {
      QJT_Arc arc;
      arc.center = QJT_Point(Long(c[2], where), Long(c[3], where));
      arc.radius = Long(c[4], where);
      line.AddArcVertex(p, arc);
    }
  }
}

// A field of a dict that may be absent; a lookup error counts as absent.
PyObject* Optional(PyObject* dict, PyObject* key) {
  PyObject* v = PyDict_GetItemWithError(dict, key);
  if (v == nullptr && PyErr_Occurred()) PyErr_Clear();
  return v;
}

// Whether "key" is one of the names a decoded record may carry beside its
// numbers (schema::IsNameField), which a reader passes over.
bool IsNameKey(PyObject* key) {
  if (!PyUnicode_Check(key)) return false;
  Py_ssize_t n = 0;
  const char* text = PyUnicode_AsUTF8AndSize(key, &n);
  if (text == nullptr) {
    PyErr_Clear();
    return false;
  }
  return schema::IsNameField(std::string_view(text, static_cast<std::size_t>(n)));
}

// The first key of "dict" that is none of "known" (null entries are
// skipped) nor, with "names", a name field, or null.
PyObject* UnknownKey(PyObject* dict, std::initializer_list<PyObject*> known, bool names = false) {
  Py_ssize_t pos = 0;
  PyObject* key = nullptr;
  PyObject* value = nullptr;
  while (PyDict_Next(dict, &pos, &key, &value)) {
    bool found = false;
    for (PyObject* name : known)
      found = found || (name != nullptr && PyObject_RichCompareBool(key, name, Py_EQ) == 1);
    PyErr_Clear();
    if (!found && names && IsNameKey(key)) found = true;
    if (!found) return key;
  }
  return nullptr;
}

// Refuses a record with a field its call does not take (the names a decoded
// record carries beside its numbers are passed over). The count alone
// decides for a well-formed record; only a larger count walks the keys (a
// missing field is named where it is read).
void CheckFields(PyObject* record, int call) {
  const SchemaNames& k = Names();
  const schema::CallShape& shape = schema::ShapeOf(static_cast<Call>(call));
  if (PyDict_GET_SIZE(record) <= 1 + shape.fieldCount) return;
  // More keys than fields is no fault by itself: a decoded record may carry name fields, and if
  // the extra keys are all of that sort, UnknownKey returns null and the record passes.
  if (PyObject* key = UnknownKey(record, {k.call, k.fields[call][0], k.fields[call][1]}, true)) {
    throw FieldError{
        "", std::string("has the field ") + Describe(key) + ", which " + shape.name + " does not take"};
  }
}

void Geometry(PyObject* v, QJT_Geometry& g, const std::string& field) {
  const SchemaNames& k = Names();
  if (!PyDict_Check(v)) throw FieldError{field, "must be a dict, not " + Describe(v)};
  PyObject* type = Optional(v, k.type);
  Py_ssize_t size = 0;
  const char* name =
      type != nullptr && PyUnicode_Check(type) ? PyUnicode_AsUTF8AndSize(type, &size) : nullptr;
  QJT_Geometry::geom_type kind = QJT_Geometry::geom_path;
  // A missing type, one that is no str and an unknown name all end here. The error is cleared
  // because a str with a lone surrogate makes PyUnicode_AsUTF8AndSize fail with one set.
  if (name == nullptr ||
      !schema::ParseGeometryType(std::string_view(name, static_cast<std::size_t>(size)), kind)) {
    PyErr_Clear();
    throw FieldError{field + ".type", "must be \"path\", \"closed\" or \"filled\", not " +
                                          (type != nullptr ? Describe(type) : std::string("missing"))};
  }
  g.SetGeometryType(kind);
  PyObject* layer = Optional(v, k.layer);
  PyObject* width = Optional(v, k.width);
  PyObject* outline = Optional(v, k.outline);
  PyObject* holes = Optional(v, k.holes);
  // The 1 stands for type, known to be there by now. With only type and width found, present is 2,
  // so a dict of three keys holds a stranger, and only then are the keys walked to name it.
  const Py_ssize_t present =
      1 + (layer != nullptr) + (width != nullptr) + (outline != nullptr) + (holes != nullptr);
  if (PyDict_GET_SIZE(v) > present) {
    if (PyObject* key = UnknownKey(v, {k.type, k.layer, k.width, k.outline, k.holes})) {
      throw FieldError{field, "has the key " + Describe(key) + ", which a geometry does not take"};
    }
  }
  if (layer != nullptr) g.SetLayer(Long(layer, field + ".layer"));
  if (width != nullptr) g.SetWidth(Long(width, field + ".width"));
  // None counts as absent, which is how RecordValues writes a geometry that has no outline.
  if (outline != nullptr && outline != Py_None) Polyline(outline, *g.CreateOutline(), field + ".outline");
  if (holes != nullptr && holes != Py_None) {
    Py_ssize_t n = 0;
    PyObject* const* hole = Items(holes, n);
    if (n < 0) throw FieldError{field + ".holes", "must be a list of polylines, not " + Describe(holes)};
    // An empty list passes without an outline, since RecordValues writes a holes list for such a
    // geometry too.
    if (n > 0 && g.GetOutline() == nullptr) throw FieldError{field + ".holes", "need an outline"};
    for (Py_ssize_t i = 0; i < n; ++i) {
      Polyline(hole[i], *g.AddHole(), field + ".holes[" + std::to_string(i) + "]");
    }
  }
}

}  // namespace

bool RecordReader::Write(PyObject* record, std::size_t index, RecordTarget& target) {
  const SchemaNames& k = Names();
  const char* callName = "?";
  try {
    if (!PyDict_Check(record)) throw FieldError{"", "is not a dict but " + Describe(record)};
    PyObject* name = Optional(record, k.call);
    if (name == nullptr) throw FieldError{schema::kCallField, "is missing"};
    // A name that cannot be hashed, such as a list, makes the lookup fail; Optional clears that
    // error, and the name is refused like an unknown one.
    PyObject* number = Optional(k.producerCalls, name);
    if (number == nullptr) throw FieldError{schema::kCallField, Describe(name) + " is not a producer call"};
    const int call = static_cast<int>(PyLong_AsLong(number));
    const schema::CallShape& shape = schema::ShapeOf(static_cast<Call>(call));
    callName = shape.name;
    CheckFields(record, call);

    schema::Record r;
    r.call = shape.call;
    // Declared outside the loop because r.geometry points into it until Take has returned.
    std::optional<QJT_Geometry> geometry;
    for (int f = 0; f < shape.fieldCount; ++f) {
      const schema::Field& field = shape.fields[f];
      PyObject* v = Optional(record, k.fields[call][f]);
      if (v == nullptr) {
        // The field keeps the value that a new Record has.
        if (field.optional) continue;
        throw FieldError{field.name, "is missing"};
      }
      switch (field.slot) {
        case schema::Slot::kClientProduct:
          r.clientProduct = static_cast<std::int32_t>(Integer(v, field.kind, field.name));
          break;
        case schema::Slot::kClientId:
          r.clientId = static_cast<std::int32_t>(Integer(v, field.kind, field.name));
          break;
        case schema::Slot::kUid:
          r.uid = Uid(v, field.name);
          break;
        case schema::Slot::kAttribute:
          r.attribute = static_cast<std::int32_t>(Integer(v, field.kind, field.name));
          break;
        case schema::Slot::kGeometry:
          geometry.emplace();
          Geometry(v, *geometry, field.name);
          r.geometry = &*geometry;
          break;
        case schema::Slot::kValue:
          switch (field.kind) {
            case Kind::kNumber:
              r.number = Number(v, field.name);
              break;
            case Kind::kPoint:
              r.point = Point(v, field.name);
              break;
            case Kind::kUid:
              r.uidValue = Uid(v, field.name);
              break;
            case Kind::kBool:
              if (!PyBool_Check(v)) throw FieldError{field.name, "must be True or False, not " + Describe(v)};
              r.flag = v == Py_True;
              break;
            case Kind::kText:
              r.text = Text(v, field.name);
              break;
            default:
              // The remaining kinds are read as integers and differ here only in the range that
              // Integer checks.
              r.integer = static_cast<std::int32_t>(Integer(v, field.kind, field.name));
              break;
          }
          break;
      }
    }
    std::string refusal;
    const bool taken = target.Take(r, index, refusal);
    // Tested before taken, so a Python error raised during Take wins over the refusal text and is
    // not lost even if the record was taken.
    if (PyErr_Occurred()) return false;
    if (!taken) {
      PyErr_Format(PyExc_ValueError, "record %zu (%s): %s", index, callName, refusal.c_str());
      return false;
    }
  } catch (const FieldError& e) {
    if (PyErr_Occurred()) return false;
    // Without a field the problem reads on as a sentence: "record 0 (?) is not a dict but 5",
    // where ? means that the call was not known yet.
    if (e.field.empty()) {
      PyErr_Format(PyExc_ValueError, "record %zu (%s) %s", index, callName, e.problem.c_str());
    } else {
      PyErr_Format(PyExc_ValueError, "record %zu (%s): field '%s' %s", index, callName, e.field.c_str(),
                   e.problem.c_str());
    }
    return false;
  }
  return true;
}

// The pointer returned leads into v itself or into scratch_, which the next converted text
// overwrites, so it must be used before then and while v lives. It carries no length, so a NUL
// inside would cut the text short; both branches refuse one.
const char* RecordReader::Text(PyObject* v, const char* field) {
  if (PyBytes_Check(v)) {  // as given
    const std::string_view bytes(PyBytes_AS_STRING(v), static_cast<std::size_t>(PyBytes_GET_SIZE(v)));
    const std::size_t nul = text::FindNul(bytes, false);
    if (nul != text::kValid) throw FieldError{field, text::NulProblem(nul)};
    return bytes.data();
  }
  if (!PyUnicode_Check(v)) {
    throw FieldError{field, std::string("must be a str or bytes, not ") + Py_TYPE(v)->tp_name};
  }
  Py_ssize_t size = 0;
  // The UTF-8 form is cached in the object; an ASCII str is its own.
  const char* utf8 = PyUnicode_AsUTF8AndSize(v, &size);
  if (utf8 == nullptr) {
    PyErr_Clear();
    throw FieldError{field, "holds a lone surrogate, which no text can carry"};
  }
  const std::size_t nul = text::FindNul(std::string_view(utf8, static_cast<std::size_t>(size)), true);
  if (nul != text::kValid) throw FieldError{field, text::NulProblem(nul)};
  // ASCII text has the same bytes in UTF-8 and Latin-1, so only a text with other characters needs
  // converting.
  if (texts_ != text::TextMode::latin1 || PyUnicode_IS_ASCII(v)) return utf8;
  scratch_.clear();
  const std::size_t bad = text::TextFromString(std::string_view(utf8, static_cast<std::size_t>(size)),
                                               text::TextMode::latin1, scratch_);
  if (bad != text::kValid) {
    std::size_t position = 0;  // characters before the bad one
    // bad is a byte offset, but the message counts characters, so UTF-8 continuation bytes
    // (10xxxxxx) are left out. In "aé€" the € starts at byte 3; of the bytes before it, 61 and C3
    // count and A9 does not, which gives position 2.
    for (std::size_t i = 0; i < bad; ++i) position += (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
    throw FieldError{field, "holds a character above U+00FF at position " + std::to_string(position) +
                                ", which texts='latin1' cannot carry"};
  }
  return scratch_.c_str();
}

}  // namespace qjt::python
