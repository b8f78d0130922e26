// QJT_JsonStreamReader: one JSON line at a time, parsed with nlohmann-json's
// SAX parser into a LineDocument (no allocation per line once its lists have
// grown), checked field by field against the call table of stream_schema.h
// and kept as a schema record until Deliver.
#include <cassert>
#include <istream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// Reads a stream of JSON lines and offers it as single calls, each made ready by Next and handed
// on by Deliver. A line with a "call" member fills one record, checked against the shape of that
// call. A line with a "kind" member stands for several calls, which are queued in "pending" and
// made ready one by one before another line is read. Either way the ready call is the shared
// record, text and geometry, with "shape" set; the next call overwrites them, so Deliver has to
// come before the following Next. Bad input is raised as JsonError and becomes -1 in Next.
bool IsBlank(const std::string& line) {
  for (const char c : line) {
    // The carriage return is let through because getline leaves it in place at the end of a CRLF
    // line.
    if (c != ' ' && c != '\t' && c != '\r') return false;
  }
  return true;
}

}  // namespace

namespace qjt::json {

// Hidden, unlike the nested State of the exported class.
struct ReaderState {
  ReaderState(std::istream& in, const QJT_JsonReadOptions& options)
      : in(in), mode(options.texts), names(options.names) {}

  // Parses "line" into the record; false for a line to skip.
  bool Parse();
  // An object record's calls into "pending", the first of them made ready.
  void ObjectRecord(const Json& doc, std::string_view kind);
  void Queue(qjt::schema::Call call);
  void QueueAttribute(std::string_view key, const Json& value, const Path& where);
  std::int32_t AttributeNumber(std::string_view key, const Path& where) const;
  void TakePending();
  void Field(const qjt::schema::Field& field, const Json& value);
  QJT_UID Uid(const Json& value, const Path& where);
  void Vertices(QJT_Polyline* polyline, const Json& value, const Path& where);
  void Geometry(const Json& value);

  std::istream& in;
  // Decides how Field converts texts, and so which characters it refuses.
  const qjt::text::TextMode mode;
  std::string line;
  LineDocument document;
  std::int64_t lineNumber = 0;
  std::string error;
  // Null while no call is ready. Next clears it first and again after an error, since Parse may
  // have set it before a field failed.
  const qjt::schema::CallShape* shape = nullptr;
  // Holds bare pointers into "text" and "geometry" below, so whoever moves or changes those must
  // set the pointers again, as TakePending does.
  qjt::schema::Record record;
  std::string text;
  // Owns what record.geometry points to; reading or taking another geometry frees the one before.
  std::unique_ptr<QJT_Geometry> geometry;

  // Object records.
  const QJT_DictionaryIndex* const names;
  // One queued call together with what its record points to, because the reader's own text and
  // geometry are reused for the next one.
  struct Pending {
    qjt::schema::Record record;
    std::string text;  // the record's text, when it has one
    std::unique_ptr<QJT_Geometry> geometry;
  };
  std::vector<Pending> pending;  // the calls of the last object record
  std::size_t nextPending = 0;   // the next of them to make ready
};

// The members of an object record (docs/formats.md), spelled once.
namespace record {
constexpr const char* kKind = "kind";
constexpr const char* kOperation = "operation";
constexpr const char* kUid = "uid";
constexpr const char* kType = "type";
constexpr const char* kAttributes = "attributes";
constexpr const char* kEnumerated = "enumerated";
constexpr const char* kRelations = "relations";
constexpr const char* kRelation = "relation";
constexpr const char* kGeometries = "geometries";
constexpr const char* kDeletedAttributes = "deletedAttributes";
constexpr const char* kDeletedGeometry = "deletedGeometry";
}  // namespace record

// The setter that carries a value of "kind".
qjt::schema::Call SetterOf(QJT_AttributeKind kind) {
  using qjt::schema::Call;
  switch (kind) {
    case QJT_AttributeKind::kChar:
      return Call::kSetAttributeChar;
    case QJT_AttributeKind::kShort:
      return Call::kSetAttributeShort;
    case QJT_AttributeKind::kLong:
      return Call::kSetAttributeLong;
    case QJT_AttributeKind::kDouble:
      return Call::kSetAttributeDouble;
    case QJT_AttributeKind::kPoint:
      return Call::kSetAttributePoint;
    case QJT_AttributeKind::kUID:
      return Call::kSetAttributeUID;
    case QJT_AttributeKind::kDateTime:
      return Call::kSetAttributeDateTime;
    case QJT_AttributeKind::kBool:
      return Call::kSetAttributeBool;
    case QJT_AttributeKind::kMeasure:
      return Call::kSetAttributeMeasure;
    case QJT_AttributeKind::kDMeasure:
      return Call::kSetAttributeDMeasure;
    case QJT_AttributeKind::kAngle:
      return Call::kSetAttributeAngle;
    // Takes the kinds not listed above, which are set as texts.
    default:
      return Call::kSetAttributeString;
  }
}

// The call of a relation's name, or false.
bool RelationCall(std::string_view name, qjt::schema::Call& call) {
  using qjt::schema::Call;
  // The names must stay the same as those RelationName writes in object_writer.cpp. For another
  // name "call" is left as it was.
  if (name == "child") {
    call = Call::kAddChildRelation;
  } else if (name == "strong_child") {
    call = Call::kAddStrongChildRelation;
  } else if (name == "parent") {
    call = Call::kAddParentRelation;
  } else if (name == "strong_parent") {
    call = Call::kAddStrongParentRelation;
  } else if (name == "deleted") {
    call = Call::kDeleteRelation;
  } else {
    return false;
  }
  return true;
}

// Moves the record being read, with its text and geometry, to the end of
// "pending".
void ReaderState::Queue(qjt::schema::Call call) {
  record.call = call;
  Pending p;
  p.record = record;
  p.text = text;
  // Moving the pointer leaves the geometry itself at the same address, and leaves the reader
  // without one for the next call.
  p.geometry = std::move(geometry);
  pending.push_back(std::move(p));
  // The record is reset so that no value of this call, such as its attribute number, shows up in
  // the next.
  const QJT_UID uid = record.uid;
  record = qjt::schema::Record();
  record.uid = uid;  // the object's, for the calls after its header
}

// Makes the next pending call the ready one.
void ReaderState::TakePending() {
  // REQUIRES: a call is left. Next checks this, and ObjectRecord has queued at least one when it
  // gets here.
  Pending& p = pending[nextPending++];
  record = p.record;
  // Trades buffers instead of copying the text a second time.
  text.swap(p.text);
  if (record.call == qjt::schema::Call::kSetAttributeString ||
      record.call == qjt::schema::Call::kSetAttributeDateTime) {
    // The queued pointer referred to the text as it was while the line was read. The characters
    // now live in another string, so the pointer is taken afresh.
    record.text = text.c_str();
  }
  geometry = std::move(p.geometry);
  record.geometry = geometry.get();
  // Set last, when the record is complete; CallName and the transaction tests read it.
  shape = &qjt::schema::ShapeOf(record.call);
}

// Takes a key of digits and hyphens for a number and any other for a name, the same split that
// AttributeKey makes when writing. REQUIRES: "names" is not null, which ObjectRecord checks before
// any call to this.
std::int32_t ReaderState::AttributeNumber(std::string_view key, const Path& where) const {
  const bool digits = !key.empty() && key.find_first_not_of("-0123456789") == std::string_view::npos;
  const QJT_AttributeEntry* entry = nullptr;
  if (digits) {
    std::int64_t n = 0;
    const bool negative = key[0] == '-';
    // The bound keeps a long run of digits from overflowing: 99999999999 stops at 99999 and is
    // refused below. It lets 32768 itself go on, so that "-327680" grows to 327680 and is refused;
    // stopping at 32768 would take it for -32768.
    for (std::size_t i = negative ? 1 : 0; i < key.size() && n <= 32768; ++i) {
      // A hyphen is allowed only in front, so "5-3" is refused here.
      if (key[i] == '-') Fail(where, "\"" + std::string(key) + "\" is no attribute number");
      n = n * 10 + (key[i] - '0');
    }
    if (negative) n = -n;
    if (n < -32768 || n > 32767) Fail(where, "attribute " + std::string(key) + " is outside short's range");
    entry = names->Attribute(static_cast<std::int32_t>(n));
    if (entry == nullptr) Fail(where, "the dictionary has no attribute " + std::string(key));
  } else {
    entry = names->Attribute(key);
    if (entry == nullptr) Fail(where, "the dictionary has no attribute named \"" + std::string(key) + "\"");
  }
  return entry->number;
}

// Reads a value the way its setter would. The JSON value does not say whether 5 is a short, a long
// or a double, so the dictionary's kind chooses the setter, whose shape then gives the check.
void ReaderState::QueueAttribute(std::string_view key, const Json& value, const Path& where) {
  const std::int32_t number = AttributeNumber(key, where);
  const QJT_AttributeEntry* entry = names->Attribute(number);
  if (!entry->delivered) {
    Fail(where, "the dictionary gives attribute " + std::to_string(number) + " no kind to set it by");
  }
  const qjt::schema::Call call = SetterOf(entry->kind);
  const qjt::schema::CallShape& setter = qjt::schema::ShapeOf(call);
  record.attribute = number;
  try {
    // Relies on each setter having its value as its second field. The attribute number is already
    // in the record.
    Field(setter.fields[1], value);
  } catch (const JsonError& e) {
    // The value's own path, in place of the setter's field name.
    std::string message = e.what();
    const std::string prefix = std::string("field \"") + setter.fields[1].name + "\": ";
    // Field names the setter's field, which does not occur in an object record. That prefix is cut
    // off and the attribute's path used in its place; a message that starts otherwise is kept
    // whole.
    if (message.rfind(prefix, 0) == 0) message.erase(0, prefix.size());
    Fail(where, message);
  }
  Queue(call);
}

// Breaks one record into the calls it stands for, puts them in "pending" and makes the first
// ready. An object with one attribute becomes an add or modify call, a setter and the end of the
// update, and Next hands these out in three turns.
void ReaderState::ObjectRecord(const Json& doc, std::string_view kind) {
  using qjt::schema::Call;
  if (names == nullptr) {
    throw JsonError("an object record (\"kind\":\"" + std::string(kind) +
                    "\") is read with the dictionary only, which gives each attribute its kind");
  }
  // Nothing undelivered is lost here: Next reads a new line only when the queue is used up.
  pending.clear();
  nextPending = 0;
  record = qjt::schema::Record();
  // Node has no empty state, so a variable to be filled by find starts as a copy of "doc". The
  // same is done for the other nodes below.
  Json operation = doc;
  std::string_view op;
  if (doc.find(record::kOperation, operation)) {
    if (!operation.is_string()) Fail(record::kOperation, "expected a text");
    op = operation.text();
  }
  auto refuse = [&](std::string_view key) {
    throw JsonError("unknown field \"" + std::string(key) + "\" in a record of kind \"" + std::string(kind) +
                    "\"");
  };
  if (kind == "transaction" || kind == "command") {
    const bool start = op == "start";
    // A record without an operation leaves "op" empty and is refused here too.
    if (!start && op != "end") Fail(record::kOperation, "expected \"start\" or \"end\"");
    const bool transaction = kind == "transaction";
    const Call call = transaction ? (start ? Call::kStartTransaction : Call::kEndTransaction)
                                  : (start ? Call::kStartCommand : Call::kEndCommand);
    const qjt::schema::CallShape& s = qjt::schema::ShapeOf(call);
    for (const auto item : doc.items()) {
      const std::string_view key = item.key();
      // These two have been dealt with and are not fields of the call, so the search below would
      // refuse them.
      if (key == record::kKind || key == record::kOperation) continue;
      int i = 0;
      while (i < s.fieldCount && key != s.fields[i].name) ++i;
      if (i == s.fieldCount) refuse(key);
      Field(s.fields[i], item.value());
    }
    Queue(call);
  } else if (kind == "object") {
    Json uid = doc;
    // Looked for ahead of the member loop because the header call needs it, wherever it stands in
    // the line.
    if (!doc.find(record::kUid, uid)) throw JsonError("missing field \"uid\" for an object record");
    record.uid = Uid(uid, record::kUid);
    if (op == "delete") {
      for (const auto item : doc.items()) {
        const std::string_view key = item.key();
        if (key != record::kKind && key != record::kOperation && key != record::kUid &&
            key != record::kType) {
          // A deletion takes no content: attributes or relations given with it are refused, not
          // skipped.
          refuse(key);
        }
      }
      Queue(Call::kDeleteObject);
    } else {
      if (op != "add" && op != "modify") {
        Fail(record::kOperation, "expected \"add\", \"modify\" or \"delete\"");
      }
      // Queued before any content, so that it is delivered first.
      Queue(op == "add" ? Call::kAddObject : Call::kModifyObject);
      Json attributes = doc, relations = doc, geometries = doc, deleted = doc;
      bool hasAttributes = false, hasRelations = false, hasGeometries = false, hasDeleted = false;
      // The loop below only notes where each group is. JSON members may come in any order, and the
      // calls are queued afterwards in a fixed one: attributes, relations, geometries, deleted
      // attributes, deleted geometry, end.
      bool deletesGeometry = false;
      for (const auto item : doc.items()) {
        const std::string_view key = item.key();
        if (key == record::kKind || key == record::kOperation || key == record::kUid ||
            key == record::kType || key == record::kEnumerated) {
          // "type" and "enumerated" repeat in words what the uid and the attribute numbers say.
          // They are not read, so changing them in a line has no effect.
          continue;
        } else if (key == record::kAttributes) {
          attributes = item.value();
          hasAttributes = true;
        } else if (key == record::kRelations) {
          relations = item.value();
          hasRelations = true;
        } else if (key == record::kGeometries) {
          geometries = item.value();
          hasGeometries = true;
        } else if (key == record::kDeletedAttributes) {
          deleted = item.value();
          hasDeleted = true;
        } else if (key == record::kDeletedGeometry) {
          if (!item.value().is_boolean()) Fail(std::string(key), "expected true or false");
          deletesGeometry = item.value().get<bool>();
        } else {
          refuse(key);
        }
      }
      if (hasAttributes) {
        if (!attributes.is_object()) Fail(record::kAttributes, "expected an object");
        const Path at(record::kAttributes);
        std::string key;
        for (const auto item : attributes.items()) {
          // Path takes a C string, and a string_view does not promise a closing NUL, so the key is
          // copied. One string serves the whole loop and keeps its buffer.
          key = item.key();
          QueueAttribute(item.key(), item.value(), Path(at, key.c_str()));
        }
      }
      if (hasRelations) {
        const Path at(record::kRelations);
        if (!relations.is_array()) Fail(at, "expected a list");
        // First may not be called on an empty list; the list itself then fills the place and is
        // not read.
        Json r = relations.empty() ? relations : relations.First();
        // The count ends the loop. Following on the last element gives a position outside the
        // list, which is harmless because it is not read.
        for (std::size_t i = 0; i < relations.size(); ++i, r = r.Following()) {
          const Path where(at, i);
          Json name = r, other = r;
          // is_object comes first because find requires an object. Further members, such as the
          // "type" that the writer adds, are not looked at.
          if (!r.is_object() || !r.find(record::kRelation, name) || !r.find(record::kUid, other)) {
            Fail(where, "expected {\"relation\": ..., \"uid\": [type, id]}");
          }
          Call call = Call::kAddChildRelation;
          if (!name.is_string() || !RelationCall(name.text(), call)) {
            Fail(Path(where, record::kRelation),
                 "expected \"child\", \"strong_child\", \"parent\", \"strong_parent\" or \"deleted\"");
          }
          // In a relation call the record's uid is that of the other object, not of the one being
          // updated.
          record.uid = Uid(other, Path(where, record::kUid));
          Queue(call);
        }
      }
      if (hasGeometries) {
        if (!geometries.is_array()) Fail(record::kGeometries, "expected a list");
        Json g = geometries.empty() ? geometries : geometries.First();
        for (std::size_t i = 0; i < geometries.size(); ++i, g = g.Following()) {
          // Leaves the result in "geometry", from where Queue moves it into the list.
          Geometry(g);
          Queue(Call::kAddGeometry);
        }
      }
      if (hasDeleted) {
        const Path at(record::kDeletedAttributes);
        if (!deleted.is_array()) Fail(at, "expected a list of attribute names or numbers");
        Json a = deleted.empty() ? deleted : deleted.First();
        for (std::size_t i = 0; i < deleted.size(); ++i, a = a.Following()) {
          // Numbers are expected as texts too, "42" and not 42, which is how the writer spells
          // them.
          if (!a.is_string()) Fail(Path(at, i), "expected an attribute's name or number, as a text");
          record.attribute = AttributeNumber(a.text(), Path(at, i));
          Queue(Call::kDeleteAttribute);
        }
      }
      // A "deletedGeometry" of false queues nothing, the same as leaving it out.
      if (deletesGeometry) Queue(Call::kDeleteGeometry);
      Queue(Call::kEndObjectUpdate);
    }
  } else {
    Fail(record::kKind, "unknown record kind \"" + std::string(kind) + "\"");
  }
  // Parse reports a ready call by returning true, so the first one is taken at once; Next takes
  // the rest.
  TakePending();
}

QJT_UID ReaderState::Uid(const Json& value, const Path& where) {
  // The size check must precede First and Following, which do not test whether an element is
  // there.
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
    // Also keeps "k" below within "n", and rules out an empty vertex before First is called.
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
      // [10, 20, 30, 40, 5] becomes the point (10, 20) with an arc of centre (30, 40) and radius
      // 5.
      polyline->AddArcVertex(QJT_Point(n[0], n[1]), QJT_Arc{QJT_Point(n[2], n[3]), n[4]});
    }
  }
}

// Builds the geometry in two passes. The type is looked up first because the constructor needs it,
// and the outline and holes are kept until all members have been seen, since a hole can be added
// only after the outline, whatever their order in the JSON.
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
      // A null outline counts as none given; the same goes for the holes.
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
    // An empty list of holes is accepted without an outline.
    if (!holes.empty() && geometry->GetOutline() == nullptr) Fail(at, "holes need an outline");
    Json hole = holes.empty() ? holes : holes.First();
    for (std::size_t i = 0; i < holes.size(); ++i, hole = hole.Following()) {
      Vertices(geometry->AddHole(), hole, Path(at, i));
    }
  }
  // The record only borrows the geometry, which the reader goes on owning.
  record.geometry = geometry.get();
}

// Checks one JSON value against the field's kind and stores it in the record. Both call lines and
// object records come through here, so a value is held to the same limits in either form.
void ReaderState::Field(const qjt::schema::Field& field, const Json& value) {
  const Path where(field.name);
  switch (field.kind) {
    case Kind::kChar:
    case Kind::kShort:
    case Kind::kUnsignedShort:
    case Kind::kLong:
      // Integer gets the field's own kind, so the value is checked against that kind before it is
      // stored.
      qjt::schema::SetInteger(record, field, qjt::json::Integer(value, field.kind, where));
      break;
    case Kind::kId:
      break;  // only inside a uid
    case Kind::kNumber:
      record.number = qjt::json::Number(value, where);
      break;
    case Kind::kText: {
      if (!value.is_string()) Fail(where, "expected a text");
      // The text is handed on as a C string, which would end at an embedded NUL, so one is refused
      // with a message instead of cutting the text short.
      const std::size_t nul = qjt::text::FindNul(value.text(), true);
      if (nul != qjt::text::kValid) Fail(where, qjt::text::NulProblem(nul));
      text.clear();
      const std::size_t bad = qjt::text::TextFromString(value.text(), mode, text);
      if (bad != qjt::text::kValid) {
        Fail(where, "the character at byte " + std::to_string(bad) +
                        " of the text lies above U+00FF, outside the latin1 text mode");
      }
      // Taken after the conversion, because a growing string may move its buffer. The pointer
      // holds until "text" changes again, and as there is one such buffer, a call can carry one
      // text.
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
      // UidOf gives the record's slot for this field, so a call may have more than one uid.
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
    // Errors such as a key given twice belong to a whole object, so there is no byte to name.
    if (errorByte == qjt::json::LineDocument::kNoByte) throw JsonError(parseError);
    throw JsonError(qjt::json::ParseErrorText(parseError.c_str(), errorByte));
  }
  const Json doc = document.Root();
  // find and items below require an object; a list or a bare number stops here.
  if (!doc.is_object()) throw JsonError("expected a JSON object, one call per line");
  Json callField = doc;
  if (!doc.find(qjt::schema::kCallField, callField)) {
    // Tested before "kind" because the writer's result line has both members, and "result" is not
    // a kind that ObjectRecord knows.
    if (doc.contains("result")) return false;  // the end of a decoded message
    Json kind = doc;
    if (doc.find(record::kKind, kind) && kind.is_string()) {
      // Reached only without a "call" member; a line that has both is read as a call.
      ObjectRecord(doc, kind.text());
      return true;
    }
    throw JsonError("missing field \"call\"");
  }
  if (!callField.is_string()) Fail(qjt::schema::kCallField, "expected the name of a call");
  const std::string_view name = callField.text();
  bool consumer = false;
  shape = qjt::schema::FindAnyCall(name, consumer);
  if (shape == nullptr) Fail(qjt::schema::kCallField, "unknown call \"" + std::string(name) + "\"");
  // Starts from a fresh record, so an optional field left out has its default and not the value of
  // an earlier line.
  record = qjt::schema::Record();
  record.call = shape->call;
  int found = 0;
  for (const auto item : doc.items()) {
    const std::string_view key = item.key();
    // Members that IsNameField accepts are passed over and not counted.
    if (key == qjt::schema::kCallField || qjt::schema::IsNameField(key)) continue;
    int i = 0;
    while (i < shape->fieldCount && key != shape->fields[i].name) ++i;
    if (i == shape->fieldCount) {
      throw JsonError("unknown field \"" + std::string(key) + "\" for " + std::string(name));
    }
    Field(shape->fields[i], item.value());
    ++found;
  }
  // The document refuses a key given twice, so "found" counts different fields, and a full count
  // proves that none is missing. Only a short count needs the search: with three fields, one of
  // them optional, a line giving the other two has 2 of 3 and passes.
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

// Without a dictionary this reader takes call lines only and refuses object records.
QJT_JsonStreamReader::QJT_JsonStreamReader(std::istream& in, QJT_JsonTexts texts)
    : QJT_JsonStreamReader(in, QJT_JsonReadOptions{texts, nullptr}) {}

QJT_JsonStreamReader::QJT_JsonStreamReader(std::istream& in, const QJT_JsonReadOptions& options)
    : state(std::make_unique<State>(in, options)) {}

// Defined here, where State is complete, because unique_ptr needs the full type to delete it.
QJT_JsonStreamReader::~QJT_JsonStreamReader() = default;

// Returns 1 with a call ready, 0 when getline gives no more lines and -1 with Error set for a bad
// line. Several turns may come from one line, and Line stays the same for them.
int QJT_JsonStreamReader::Next() {
  State& s = *state;
  s.shape = nullptr;
  if (s.nextPending < s.pending.size()) {
    s.TakePending();
    return 1;
  }
  while (std::getline(s.in, s.line)) {
    // Blank and skipped lines count too, so the number matches the line in the input, starting at
    // 1.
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

// REQUIRES: the last Next returned 1. The text and geometry passed on belong to the reader and may
// be gone after the following Next, so a receiver that keeps them needs its own copy.
int QJT_JsonStreamReader::Deliver(QJT_OutputInterface& out) {
  assert(state->shape != nullptr);  // the last Next gave 1
  return qjt::schema::Deliver(state->record, out);
}

// Returns 0 at the end of the input or -1 at the first bad line; the calls ready before that have
// already been delivered.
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

// Read from the record without a look at "shape", so it has meaning only while a call that carries
// a client product is ready.
unsigned short QJT_JsonStreamReader::ClientProduct() const {
  return static_cast<unsigned short>(state->record.clientProduct);
}

// 0 until the first line has been read; after an error, the number of the bad line.
std::int64_t QJT_JsonStreamReader::Line() const { return state->lineNumber; }
const std::string& QJT_JsonStreamReader::Error() const { return state->error; }
