// QJT_JsonStreamReader: one JSON line at a time, parsed with nlohmann-json's
// SAX parser into a LineDocument (no allocation per line once its lists have
// grown), checked field by field against the call table of stream_schema.h
// and kept as a schema record until Deliver.
#include <cassert>
#include <istream>
#include <memory>
#include <string>

#include "json/json_error.h"
#include "json/line_document.h"
#include "qjt/geometry.h"
#include "qjt/json.h"
#include "schema/stream_schema.h"
#include "schema/text_mode.h"

namespace {

using Json = qjt::json::Node;
using qjt::json::Fail;
using qjt::json::JsonError;
using qjt::json::Path;
using qjt::schema::Kind;

bool IsBlank(const std::string& line) {
  for (const char c : line) {
    if (c != ' ' && c != '\t' && c != '\r') return false;
  }
  return true;
}

}  // namespace

namespace qjt::json {

// Hidden, unlike the nested State of the exported class.
struct ReaderState {
  ReaderState(std::istream& in, QJT_JsonTexts texts) : in(in), mode(texts) {}

  // Parses "line" into the record; false for a line to skip.
  bool Parse();
  void Field(const qjt::schema::Field& field, const Json& value);
  QJT_UID Uid(const Json& value, const Path& where);
  void Vertices(QJT_Polyline* polyline, const Json& value, const Path& where);
  void Geometry(const Json& value);

  std::istream& in;
  const qjt::text::TextMode mode;
  std::string line;
  LineDocument document;
  std::int64_t lineNumber = 0;
  std::string error;
  const qjt::schema::CallShape* shape = nullptr;
  qjt::schema::Record record;
  std::string text;
  std::unique_ptr<QJT_Geometry> geometry;
};

QJT_UID ReaderState::Uid(const Json& value, const Path& where) {
  if (!value.is_array() || value.size() != 2) Fail(where, "expected [type, id]");
  return QJT_UID(
      static_cast<short>(qjt::json::Integer(value.First(), Kind::kShort, Path(where, std::size_t{0}))),
      qjt::json::Id(value.First().Following(), Path(where, std::size_t{1})));
}

void ReaderState::Vertices(QJT_Polyline* polyline, const Json& value, const Path& where) {
  if (!value.is_array()) Fail(where, "expected a list of vertices");
  std::int32_t n[qjt::schema::kArcVertexSize];
  Json vertex = value.empty() ? value : value.First();
  for (std::size_t i = 0; i < value.size(); ++i, vertex = vertex.Following()) {
    const Path at(where, i);
    if (!vertex.is_array() ||
        (vertex.size() != qjt::schema::kPlainVertexSize && vertex.size() != qjt::schema::kArcVertexSize)) {
      Fail(at, "expected a vertex [x, y] or an arc vertex [x, y, centreX, centreY, radius]");
    }
    Json number = vertex.First();
    for (std::size_t k = 0; k < vertex.size(); ++k, number = number.Following()) {
      n[k] = static_cast<std::int32_t>(qjt::json::Integer(number, Kind::kLong, at));
    }
    if (vertex.size() == qjt::schema::kPlainVertexSize) {
      polyline->AddVertex(n[0], n[1]);
    } else {
      polyline->AddArcVertex(QJT_Point(n[0], n[1]), QJT_Arc{QJT_Point(n[2], n[3]), n[4]});
    }
  }
}

void ReaderState::Geometry(const Json& value) {
  const Path where(qjt::schema::kGeometryField);
  if (!value.is_object()) Fail(where, "expected a geometry object");
  QJT_Geometry::geom_type type = QJT_Geometry::geom_path;
  Json typeField = value;
  if (!value.find(qjt::schema::kGeometryTypeField, typeField)) {
    Fail(where, "missing \"type\" (\"path\", \"closed\" or \"filled\")");
  }
  if (!typeField.is_string() || !qjt::schema::ParseGeometryType(typeField.text(), type)) {
    Fail(Path(where, qjt::schema::kGeometryTypeField), "expected \"path\", \"closed\" or \"filled\"");
  }
  geometry = std::make_unique<QJT_Geometry>(type);
  bool hasOutline = false;
  bool hasHoles = false;
  Json outline = value;
  Json holes = value;
  for (const auto item : value.items()) {
    const std::string_view key = item.key();
    if (key == qjt::schema::kGeometryTypeField) {
    } else if (key == qjt::schema::kLayerField) {
      geometry->SetLayer(static_cast<std::int32_t>(
          qjt::json::Integer(item.value(), Kind::kLong, Path(where, qjt::schema::kLayerField))));
    } else if (key == qjt::schema::kWidthField) {
      geometry->SetWidth(static_cast<std::int32_t>(
          qjt::json::Integer(item.value(), Kind::kLong, Path(where, qjt::schema::kWidthField))));
    } else if (key == qjt::schema::kOutlineField) {
      outline = item.value();
      hasOutline = !outline.is_null();
    } else if (key == qjt::schema::kHolesField) {
      holes = item.value();
      hasHoles = !holes.is_null();
    } else {
      Fail(where, "unknown field \"" + std::string(key) + "\"");
    }
  }
  if (hasOutline) Vertices(geometry->CreateOutline(), outline, Path(where, qjt::schema::kOutlineField));
  if (hasHoles) {
    const Path at(where, qjt::schema::kHolesField);
    if (!holes.is_array()) Fail(at, "expected a list of polylines");
    if (!holes.empty() && geometry->GetOutline() == nullptr) Fail(at, "holes need an outline");
    Json hole = holes.empty() ? holes : holes.First();
    for (std::size_t i = 0; i < holes.size(); ++i, hole = hole.Following()) {
      Vertices(geometry->AddHole(), hole, Path(at, i));
    }
  }
  record.geometry = geometry.get();
}

void ReaderState::Field(const qjt::schema::Field& field, const Json& value) {
  const Path where(field.name);
  switch (field.kind) {
    case Kind::kChar:
    case Kind::kShort:
    case Kind::kUnsignedShort:
    case Kind::kLong:
      qjt::schema::SetInteger(record, field, qjt::json::Integer(value, field.kind, where));
      break;
    case Kind::kId:
      break;  // only inside a uid
    case Kind::kNumber:
      record.number = qjt::json::Number(value, where);
      break;
    case Kind::kText: {
      if (!value.is_string()) Fail(where, "expected a text");
      text.clear();
      const std::size_t bad = qjt::text::TextFromString(value.text(), mode, text);
      if (bad != qjt::text::kValid) {
        Fail(where, "the character at byte " + std::to_string(bad) +
                        " of the text lies above U+00FF, outside the latin1 text mode");
      }
      record.text = text.c_str();
      break;
    }
    case Kind::kBool:
      if (!value.is_boolean()) Fail(where, "expected true or false");
      record.flag = value.get<bool>();
      break;
    case Kind::kPoint:
      if (!value.is_array() || value.size() != 2) Fail(where, "expected [x, y]");
      record.point = QJT_Point(static_cast<std::int32_t>(qjt::json::Integer(value.First(), Kind::kLong,
                                                                            Path(where, std::size_t{0}))),
                               static_cast<std::int32_t>(qjt::json::Integer(
                                   value.First().Following(), Kind::kLong, Path(where, std::size_t{1}))));
      break;
    case Kind::kUid:
      qjt::schema::UidOf(record, field) = Uid(value, where);
      break;
    case Kind::kGeometry:
      Geometry(value);
      break;
  }
}

bool ReaderState::Parse() {
  if (IsBlank(line)) return false;
  std::string parseError;
  std::size_t errorByte = 0;
  if (!document.Parse(line, parseError, errorByte)) {
    throw JsonError(qjt::json::ParseErrorText(parseError.c_str(), errorByte));
  }
  const Json doc = document.Root();
  if (!doc.is_object()) throw JsonError("expected a JSON object, one call per line");
  Json callField = doc;
  if (!doc.find(qjt::schema::kCallField, callField)) {
    if (doc.contains("result")) return false;  // the end of a decoded message
    throw JsonError("missing field \"call\"");
  }
  if (!callField.is_string()) Fail(qjt::schema::kCallField, "expected the name of a call");
  const std::string_view name = callField.text();
  bool consumer = false;
  shape = qjt::schema::FindAnyCall(name, consumer);
  if (shape == nullptr) Fail(qjt::schema::kCallField, "unknown call \"" + std::string(name) + "\"");
  record = qjt::schema::Record();
  record.call = shape->call;
  int found = 0;
  for (const auto item : doc.items()) {
    const std::string_view key = item.key();
    if (key == qjt::schema::kCallField || qjt::schema::IsNameField(key)) continue;
    int i = 0;
    while (i < shape->fieldCount && key != shape->fields[i].name) ++i;
    if (i == shape->fieldCount) {
      throw JsonError("unknown field \"" + std::string(key) + "\" for " + std::string(name));
    }
    Field(shape->fields[i], item.value());
    ++found;
  }
  if (found < shape->fieldCount) {
    for (int i = 0; i < shape->fieldCount; ++i) {
      if (!shape->fields[i].optional && !doc.contains(shape->fields[i].name)) {
        throw JsonError(std::string("missing field \"") + shape->fields[i].name + "\" for " +
                        std::string(name));
      }
    }
  }
  return true;
}

}  // namespace qjt::json

struct QJT_JsonStreamReader::State : qjt::json::ReaderState {
  using ReaderState::ReaderState;
};

QJT_JsonStreamReader::QJT_JsonStreamReader(std::istream& in, QJT_JsonTexts texts)
    : state(std::make_unique<State>(in, texts)) {}

QJT_JsonStreamReader::~QJT_JsonStreamReader() = default;

int QJT_JsonStreamReader::Next() {
  State& s = *state;
  s.shape = nullptr;
  while (std::getline(s.in, s.line)) {
    ++s.lineNumber;
    try {
      if (s.Parse()) return 1;
    } catch (const JsonError& e) {
      s.shape = nullptr;
      s.error = e.what();
      return -1;
    }
  }
  return 0;
}

int QJT_JsonStreamReader::Deliver(QJT_OutputInterface& out) {
  assert(state->shape != nullptr);  // the last Next gave 1
  return qjt::schema::Deliver(state->record, out);
}

int QJT_JsonStreamReader::ReadAll(QJT_OutputInterface& out) {
  int next;
  while ((next = Next()) == 1) Deliver(out);
  return next;
}

const char* QJT_JsonStreamReader::CallName() const { return state->shape ? state->shape->name : ""; }

bool QJT_JsonStreamReader::IsStartTransaction() const {
  return state->shape && state->shape->call == qjt::schema::Call::kStartTransaction;
}

bool QJT_JsonStreamReader::IsEndTransaction() const {
  return state->shape && state->shape->call == qjt::schema::Call::kEndTransaction;
}

unsigned short QJT_JsonStreamReader::ClientProduct() const {
  return static_cast<unsigned short>(state->record.clientProduct);
}

std::int64_t QJT_JsonStreamReader::Line() const { return state->lineNumber; }
const std::string& QJT_JsonStreamReader::Error() const { return state->error; }
