// QJT_JsonStreamWriter: each consumer call becomes a schema record, which is
// spelled field by field from the call table of stream_schema.h.
#include <ostream>
#include <string>

#include "json/json_text.h"
#include "qjt/geometry.h"
#include "qjt/json.h"
#include "schema/stream_schema.h"
#include "schema/text_mode.h"

namespace {

using qjt::schema::Call;
using qjt::schema::Kind;
using qjt::schema::Record;

// Output is handed to the stream in pieces of about this size.
constexpr std::size_t kFlushSize = 1 << 16;

}  // namespace

namespace qjt::json {

// Hidden, unlike the nested State of the exported class.
struct WriterState : qjt::schema::RecordSink {
  WriterState(std::ostream& out, const QJT_JsonWriteOptions& options)
      : out(out),
        latin1(options.texts == QJT_JsonTexts::latin1),
        producerNames(options.producerNames),
        names(options.names) {
    line.reserve(kFlushSize + 4096);
  }

  int OnRecord(const Record& record) override;
  void Uid(QJT_UID uid);
  void Point(QJT_Point point);
  void Polyline(const QJT_Polyline* polyline);
  void Geometry(const QJT_Geometry& geometry);
  bool Text(const Record& record);
  void Names(const Record& record, const qjt::schema::CallShape& shape);
  void NameMember(const char* member, const char* name);
  void EnumeratedNames(std::int32_t attribute, std::int32_t value);
  void EndLine();

  std::ostream& out;
  const bool latin1;
  const bool producerNames;
  const QJT_DictionaryIndex* const names;  // null: numbers only
  bool good = true;
  std::string error;
  std::string line;  // lines not yet handed to the stream
  QJT_UID object;    // the current object, for error messages
};

void WriterState::Uid(QJT_UID uid) {
  line += '[';
  qjt::json::AppendInteger(line, uid.type);
  line += ',';
  qjt::json::AppendUnsigned(line, uid.id);
  line += ']';
}

void WriterState::Point(QJT_Point point) {
  line += '[';
  qjt::json::AppendInteger(line, point.x);
  line += ',';
  qjt::json::AppendInteger(line, point.y);
  line += ']';
}

void WriterState::Polyline(const QJT_Polyline* polyline) {
  line += '[';
  for (const QJT_Vertex* v = polyline->FirstVertex(); v != nullptr; v = v->NextVertex()) {
    if (v != polyline->FirstVertex()) line += ',';
    line += '[';
    qjt::json::AppendInteger(line, v->x);
    line += ',';
    qjt::json::AppendInteger(line, v->y);
    QJT_Arc arc;
    if (v->GetArcData(arc)) {
      line += ',';
      qjt::json::AppendInteger(line, arc.center.x);
      line += ',';
      qjt::json::AppendInteger(line, arc.center.y);
      line += ',';
      qjt::json::AppendInteger(line, arc.radius);
    }
    line += ']';
  }
  line += ']';
}

void WriterState::Geometry(const QJT_Geometry& g) {
  line += "{\"";
  line += qjt::schema::kGeometryTypeField;
  line += "\":\"";
  line += qjt::schema::GeometryTypeName(g);
  line += "\",\"";
  line += qjt::schema::kLayerField;
  line += "\":";
  qjt::json::AppendInteger(line, g.GetLayer());
  line += ",\"";
  line += qjt::schema::kWidthField;
  line += "\":";
  qjt::json::AppendInteger(line, g.GetWidth());
  line += ",\"";
  line += qjt::schema::kOutlineField;
  line += "\":";
  if (g.GetOutline() == nullptr) {
    line += "null";
  } else {
    Polyline(g.GetOutline());
  }
  line += ",\"";
  line += qjt::schema::kHolesField;
  line += "\":[";
  for (const QJT_Polyline* hole = g.GetFirstHole(); hole != nullptr; hole = hole->NextPolyline()) {
    if (hole != g.GetFirstHole()) line += ',';
    Polyline(hole);
  }
  line += "]}";
}

bool WriterState::Text(const Record& r) {
  const std::string_view bytes(r.text);
  if (latin1) {
    qjt::json::AppendString(line, bytes, true);
    return true;
  }
  const std::size_t bad = qjt::text::FindInvalidUtf8(bytes);
  if (bad == qjt::text::kValid) {
    qjt::json::AppendString(line, bytes);
    return true;
  }
  good = false;
  error = "the text of attribute " + std::to_string(r.attribute) + " of object (" +
          std::to_string(object.type) + ", " + std::to_string(object.id) + ") is not valid UTF-8 at byte " +
          std::to_string(bad) + "; the latin1 text mode spells any bytes";
  return false;
}

// A member "member" holding "name", unless the dictionary has none. Names
// are the dictionary's bytes, spelled as latin-1 so that any of them can be.
void WriterState::NameMember(const char* member, const char* name) {
  if (name == nullptr) return;
  line += ",\"";
  line += member;
  line += "\":";
  qjt::json::AppendString(line, name, latin1 || qjt::text::FindInvalidUtf8(name) != qjt::text::kValid);
}

void WriterState::EnumeratedNames(std::int32_t attribute, std::int32_t value) {
  const QJT_AttributeEntry* entry = names->Attribute(attribute);
  if (entry == nullptr || entry->enumerator == nullptr) return;
  const bool bits = entry->enumerator->kind == static_cast<std::int32_t>(QJT_EnumeratorKind::kBitSet);
  const std::size_t start = line.size();
  line += ",\"";
  line += bits ? qjt::schema::kValueNamesField : qjt::schema::kValueNameField;
  line += bits ? "\":[" : "\":";
  const std::size_t first = line.size();
  struct Context {
    WriterState* self;
    std::size_t first;
  } context{this, first};
  const int given = QJT_DictionaryIndex::EnumeratedNames(
      *entry->enumerator, static_cast<short>(value),
      [](void* c, const char* name) {
        auto& ctx = *static_cast<Context*>(c);
        std::string& out = ctx.self->line;
        if (out.size() != ctx.first) out += ',';
        qjt::json::AppendString(out, name,
                                ctx.self->latin1 || qjt::text::FindInvalidUtf8(name) != qjt::text::kValid);
      },
      &context);
  if (given == 0 && !bits) {
    line.resize(start);  // a list value without a name
    return;
  }
  if (bits) line += ']';
}

void WriterState::Names(const Record& r, const qjt::schema::CallShape& shape) {
  for (int i = 0; i < shape.fieldCount; ++i) {
    const qjt::schema::Field& field = shape.fields[i];
    if (field.slot == qjt::schema::Slot::kAttribute) {
      const QJT_AttributeEntry* entry = names->Attribute(r.attribute);
      if (entry == nullptr) continue;
      NameMember(qjt::schema::kNameField, entry->name);
      NameMember(qjt::schema::kPrefixField, entry->prefix);
    } else if (field.slot == qjt::schema::Slot::kUid) {
      const QJT_ObjectTypeEntry* type = names->ObjectType(r.uid.type);
      if (type != nullptr) NameMember(qjt::schema::kTypeNameField, type->name);
    } else if (field.slot == qjt::schema::Slot::kValue && field.kind == Kind::kUid) {
      const QJT_ObjectTypeEntry* type = names->ObjectType(r.uidValue.type);
      if (type != nullptr) NameMember(qjt::schema::kValueTypeNameField, type->name);
    } else if (field.slot == qjt::schema::Slot::kValue && r.call == Call::kSetAttributeShort) {
      EnumeratedNames(r.attribute, r.integer);
    }
  }
}

void WriterState::EndLine() {
  line += '\n';
  if (line.size() >= kFlushSize) {
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    line.clear();
  }
}

int WriterState::OnRecord(const Record& r) {
  if (!good) return 0;
  const qjt::schema::CallShape& shape = qjt::schema::ShapeOf(r.call);
  if (r.call == Call::kAddObject || r.call == Call::kModifyObject) object = r.uid;
  const std::size_t start = line.size();
  line += "{\"call\":\"";
  line += producerNames ? shape.name : shape.consumerName;
  line += '"';
  for (int i = 0; i < shape.fieldCount; ++i) {
    const qjt::schema::Field& field = shape.fields[i];
    line += ",\"";
    line += field.name;
    line += "\":";
    switch (field.kind) {
      case Kind::kChar:
      case Kind::kShort:
      case Kind::kUnsignedShort:
      case Kind::kLong:
        qjt::json::AppendInteger(line, qjt::schema::GetInteger(r, field));
        break;
      case Kind::kId:
        break;  // only inside a uid
      case Kind::kNumber:
        qjt::json::AppendDouble(line, r.number);
        break;
      case Kind::kText:
        if (!Text(r)) {
          line.resize(start);
          return 0;
        }
        break;
      case Kind::kBool:
        line += r.flag ? "true" : "false";
        break;
      case Kind::kPoint:
        Point(r.point);
        break;
      case Kind::kUid:
        Uid(qjt::schema::UidOf(r, field));
        break;
      case Kind::kGeometry:
        Geometry(*r.geometry);
        break;
    }
  }
  if (names != nullptr) Names(r, shape);
  line += '}';
  EndLine();
  return 0;
}

}  // namespace qjt::json

struct QJT_JsonStreamWriter::State : qjt::json::WriterState {
  using WriterState::WriterState;
};

QJT_JsonStreamWriter::QJT_JsonStreamWriter(std::ostream& out, QJT_JsonTexts texts, bool producerNames)
    : QJT_JsonStreamWriter(out, QJT_JsonWriteOptions{texts, producerNames, nullptr}) {}

QJT_JsonStreamWriter::QJT_JsonStreamWriter(std::ostream& out, const QJT_JsonWriteOptions& options)
    : state(std::make_unique<State>(out, options)) {}

QJT_JsonStreamWriter::~QJT_JsonStreamWriter() { Flush(); }

void QJT_JsonStreamWriter::WriteResult(int result) {
  if (!state->good) return;
  state->line += "{\"result\":";
  qjt::json::AppendInteger(state->line, result);
  state->line += '}';
  state->EndLine();
}

void QJT_JsonStreamWriter::WriteResult(const QJT_DecodeReport& report) {
  if (report.result == 0) {
    WriteResult(0);
    return;
  }
  if (!state->good) return;
  std::string& line = state->line;
  auto field = [&line](const char* name) {
    line += ",\"";
    line += name;
    line += "\":";
  };
  auto byte = [&line](char c) {
    qjt::json::AppendString(line, c == '\0' ? std::string_view() : std::string_view(&c, 1), true);
  };
  line += "{\"result\":";
  qjt::json::AppendInteger(line, report.result);
  line += ",\"fault\":{\"kind\":\"";
  line += QJT_FaultName(report.fault);
  line += '"';
  field("offset");
  qjt::json::AppendInteger(line, report.offset);
  field("found");
  byte(report.found);
  if (report.expected != '\0') {
    field("expected");
    byte(report.expected);
  }
  field("record");
  qjt::json::AppendString(line, QJT_RecordName(report.record));
  if (report.inObject) {
    field("object");
    state->Uid(report.object);
  }
  if (report.attribute != 0) {
    field("attribute");
    qjt::json::AppendInteger(line, report.attribute);
  }
  field("calls");
  qjt::json::AppendUnsigned(line, report.calls);
  field("noKindDropped");
  qjt::json::AppendUnsigned(line, report.noKindDropped);
  if (report.noKindDropped != 0) {
    field("firstNoKindAttribute");
    qjt::json::AppendInteger(line, report.firstNoKindAttribute);
  }
  field("formDropped");
  qjt::json::AppendUnsigned(line, report.formDropped);
  field("skippedBytes");
  qjt::json::AppendUnsigned(line, report.skippedBytes);
  field("line");
  const QJT_String readable = QJT_ReportLine(report);
  qjt::json::AppendString(line, static_cast<const char*>(readable), true);
  line += "}}";
  state->EndLine();
}

void QJT_JsonStreamWriter::Flush() {
  std::string& line = state->line;
  if (!line.empty()) state->out.write(line.data(), static_cast<std::streamsize>(line.size()));
  line.clear();
  state->out.flush();
}

bool QJT_JsonStreamWriter::Good() const { return state->good; }
const std::string& QJT_JsonStreamWriter::Error() const { return state->error; }

int QJT_JsonStreamWriter::OnStartTransaction(unsigned short clientProduct) {
  return state->OnStartTransaction(clientProduct);
}
int QJT_JsonStreamWriter::OnEndTransaction(unsigned short clientProduct) {
  return state->OnEndTransaction(clientProduct);
}
int QJT_JsonStreamWriter::OnStartCommand(short clientProduct, unsigned short clientId) {
  return state->OnStartCommand(clientProduct, clientId);
}
int QJT_JsonStreamWriter::OnEndCommand() { return state->OnEndCommand(); }
int QJT_JsonStreamWriter::OnAddObject(QJT_UID object) { return state->OnAddObject(object); }
int QJT_JsonStreamWriter::OnDeleteObject(QJT_UID object) { return state->OnDeleteObject(object); }
int QJT_JsonStreamWriter::OnModifyObject(QJT_UID object) { return state->OnModifyObject(object); }
int QJT_JsonStreamWriter::OnEndObjectUpdate() { return state->OnEndObjectUpdate(); }
int QJT_JsonStreamWriter::OnSetAttributeChar(short attribute, char value) {
  return state->OnSetAttributeChar(attribute, value);
}
int QJT_JsonStreamWriter::OnSetAttributeShort(short attribute, short value) {
  return state->OnSetAttributeShort(attribute, value);
}
int QJT_JsonStreamWriter::OnSetAttributeLong(short attribute, std::int32_t value) {
  return state->OnSetAttributeLong(attribute, value);
}
int QJT_JsonStreamWriter::OnSetAttributeString(short attribute, const char* value) {
  return state->OnSetAttributeString(attribute, value);
}
int QJT_JsonStreamWriter::OnSetAttributeDouble(short attribute, double value) {
  return state->OnSetAttributeDouble(attribute, value);
}
int QJT_JsonStreamWriter::OnSetAttributePoint(short attribute, QJT_Point value) {
  return state->OnSetAttributePoint(attribute, value);
}
int QJT_JsonStreamWriter::OnSetAttributeDateTime(short attribute, const char* value) {
  return state->OnSetAttributeDateTime(attribute, value);
}
int QJT_JsonStreamWriter::OnSetAttributeBool(short attribute, bool value) {
  return state->OnSetAttributeBool(attribute, value);
}
int QJT_JsonStreamWriter::OnSetAttributeMeasure(short attribute, QJT_Measure value) {
  return state->OnSetAttributeMeasure(attribute, value);
}
int QJT_JsonStreamWriter::OnSetAttributeDMeasure(short attribute, QJT_DMeasure value) {
  return state->OnSetAttributeDMeasure(attribute, value);
}
int QJT_JsonStreamWriter::OnSetAttributeAngle(short attribute, QJT_Angle value) {
  return state->OnSetAttributeAngle(attribute, value);
}
int QJT_JsonStreamWriter::OnSetAttributeUID(short attribute, QJT_UID value) {
  return state->OnSetAttributeUID(attribute, value);
}
int QJT_JsonStreamWriter::OnDeleteAttribute(short attribute) { return state->OnDeleteAttribute(attribute); }
int QJT_JsonStreamWriter::OnAddChildRelation(QJT_UID other) { return state->OnAddChildRelation(other); }
int QJT_JsonStreamWriter::OnAddStrongChildRelation(QJT_UID other) {
  return state->OnAddStrongChildRelation(other);
}
int QJT_JsonStreamWriter::OnAddParentRelation(QJT_UID other) { return state->OnAddParentRelation(other); }
int QJT_JsonStreamWriter::OnAddStrongParentRelation(QJT_UID other) {
  return state->OnAddStrongParentRelation(other);
}
int QJT_JsonStreamWriter::OnDeleteRelation(QJT_UID other) { return state->OnDeleteRelation(other); }
int QJT_JsonStreamWriter::OnAddGeometry(QJT_Geometry* geometry) { return state->OnAddGeometry(geometry); }
int QJT_JsonStreamWriter::OnDeleteGeometry() { return state->OnDeleteGeometry(); }
