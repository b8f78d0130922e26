// QJT_JsonStreamWriter: each consumer call becomes a schema record, which is
// spelled field by field from the call table of stream_schema.h.
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "json/json_text.h"
#include "json/value_json.h"
#include "qjt/geometry.h"
#include "qjt/json.h"
#include "schema/stream_schema.h"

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
  // The stream and the dictionary index are held by reference and pointer, so both must outlive
  // this state: names are looked up as late as the last record.
  WriterState(std::ostream& out, const QJT_JsonWriteOptions& options)
      : out(out),
        latin1(options.texts == QJT_JsonTexts::latin1),
        producerNames(options.producerNames),
        names(options.names) {
    // After EndLine the buffer holds at most 65535 bytes, so with 69632 reserved a line of up to
    // 4096 bytes normally needs no reallocation.
    line.reserve(kFlushSize + 4096);
  }

  int OnRecord(const Record& record) override;
  bool Text(const Record& record);
  void Names(const Record& record, const qjt::schema::CallShape& shape);
  void AttributeNames(std::int32_t attribute);
  void TypeName(const char* member, short type);
  void NameMember(const char* member, const char* name);
  void EnumeratedNames(std::int32_t attribute, std::int32_t value);
  void EndLine();

  std::ostream& out;
  // Fixed for the life of the state, because the spelled names below are cached in this mode.
  const bool latin1;
  const bool producerNames;
  const QJT_DictionaryIndex* const names;  // null: numbers only
  // The name members of each attribute number (0..32767) and the quoted
  // name of each object type, spelled on first use: most lines then copy
  // one short string.
  struct Spelled {
    std::vector<std::string> text;
    // Kept apart from the text, as an empty string is a valid outcome: the number was looked up
    // and the dictionary has no name for it.
    std::vector<bool> done;
  };
  Spelled attributeNames;
  Spelled typeNames;
  // False from the first text that cannot be spelled until ClearError; meanwhile records and
  // result lines are dropped.
  bool good = true;
  std::string error;
  // Between calls this holds whole lines only: a record that fails is cut off again before
  // OnRecord returns.
  std::string line;  // lines not yet handed to the stream
  QJT_UID object;    // the current object, for error messages
};

// On failure nothing is appended here, yet the line's opening and the member name are already in
// the buffer; OnRecord, which knows where the line starts, takes them out.
bool WriterState::Text(const Record& r) {
  std::size_t bad = 0;
  if (qjt::json::AppendText(line, r.text, latin1, &bad)) return true;
  good = false;
  error = qjt::json::TextError(r.attribute, object, bad);
  return false;
}

// A member "member" holding "name", unless the dictionary has none.
void WriterState::NameMember(const char* member, const char* name) {
  if (name == nullptr) return;
  line += ",\"";
  line += member;
  line += "\":";
  qjt::json::AppendName(line, name, latin1);
}

// Looked up each time and not cached, since the result depends on the value as well as the
// attribute. Like the other lookups it dereferences "names", so it may run only after OnRecord has
// found that non-null.
void WriterState::EnumeratedNames(std::int32_t attribute, std::int32_t value) {
  const QJT_AttributeEntry* entry = names->Attribute(attribute);
  if (entry == nullptr || entry->enumerator == nullptr) return;
  const bool bits = entry->enumerator->kind == static_cast<std::int32_t>(QJT_EnumeratorKind::kBitSet);
  // The member name goes in before it is known whether the value has a name. With the line at 100
  // bytes, a list value without one takes it back to 100, and the record has no such member.
  const std::size_t start = line.size();
  line += ",\"";
  line += bits ? qjt::schema::kValueNamesField : qjt::schema::kValueNameField;
  line += "\":";
  if (!qjt::json::AppendEnumeratedNames(line, *entry->enumerator, static_cast<short>(value), latin1)) {
    line.resize(start);  // a list value without a name
  }
}

// Whether entry "n" is spelled already; when not, makes room for it and
// counts it as spelled from now on.
static bool Ready(std::vector<std::string>& text, std::vector<bool>& done, std::size_t n) {
  if (text.empty()) {
    // Every non-negative short: the numbers a decoder delivers.
    constexpr std::size_t kNumbers = std::size_t{std::numeric_limits<short>::max()} + 1;
    text.resize(kNumbers);
    done.resize(kNumbers);
  }
  if (done[n]) return true;
  // The mark is set before the text exists, so a caller that gets false must fill text[n] at once,
  // or the number would stay nameless from then on.
  done[n] = true;
  return false;
}

// The first use spells the members straight into the line and copies that tail, leading commas
// included, into the cache; later uses append the copy. An attribute the dictionary lacks caches
// an empty string.
void WriterState::AttributeNames(std::int32_t attribute) {
  if (attribute < 0) return;  // no decoder delivers such a number
  // Must follow the sign test: -1 would become the largest size_t, far outside the 32768 entries.
  const auto n = static_cast<std::size_t>(attribute);
  if (!Ready(attributeNames.text, attributeNames.done, n)) {
    const std::size_t start = line.size();
    const QJT_AttributeEntry* entry = names->Attribute(attribute);
    if (entry != nullptr) {
      NameMember(qjt::schema::kNameField, entry->name);
      NameMember(qjt::schema::kPrefixField, entry->prefix);
    }
    attributeNames.text[n].assign(line, start, std::string::npos);
    return;
  }
  line += attributeNames.text[n];
}

// Caches the quoted name without the member around it, because the same type can appear under two
// member names: one for the call's own UID and one for a UID value.
void WriterState::TypeName(const char* member, short type) {
  if (type < 0) {
    const QJT_ObjectTypeEntry* entry = names->ObjectType(type);
    if (entry != nullptr) NameMember(member, entry->name);
    return;
  }
  const auto n = static_cast<std::size_t>(type);
  if (!Ready(typeNames.text, typeNames.done, n)) {
    const QJT_ObjectTypeEntry* entry = names->ObjectType(type);
    if (entry != nullptr && entry->name != nullptr)
      qjt::json::AppendName(typeNames.text[n], entry->name, latin1);
  }
  const std::string& quoted = typeNames.text[n];
  // Empty can only mean that there is no name: even a zero-length one is cached with its two
  // quotes.
  if (quoted.empty()) return;
  line += ",\"";
  line += member;
  line += "\":";
  line += quoted;
}

void WriterState::Names(const Record& r, const qjt::schema::CallShape& shape) {
  for (int i = 0; i < shape.fieldCount; ++i) {
    const qjt::schema::Field& field = shape.fields[i];
    if (field.slot == qjt::schema::Slot::kAttribute) {
      AttributeNames(r.attribute);
    } else if (field.slot == qjt::schema::Slot::kUid) {
      TypeName(qjt::schema::kTypeNameField, r.uid.type);
    } else if (field.slot == qjt::schema::Slot::kValue && field.kind == Kind::kUid) {
      TypeName(qjt::schema::kValueTypeNameField, r.uidValue.type);
    } else if (field.slot == qjt::schema::Slot::kValue && r.call == Call::kSetAttributeShort) {
      EnumeratedNames(r.attribute, r.integer);
    }
  }
}

// The size is tested after a complete line, so the stream is handed whole lines. A buffer of 65500
// bytes that gains a line of 80 reaches 65580, passes the mark of 65536 and is written; one that
// gains 20 waits for a later line or for Flush.
void WriterState::EndLine() {
  line += '\n';
  if (line.size() >= kFlushSize) {
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    line.clear();
  }
}

// Writes one record as one line: the call's name, its fields in table order, then the dictionary's
// names. It returns 0 even when a text fails, so a failure shows only through Good() and Error().
int WriterState::OnRecord(const Record& r) {
  if (!good) return 0;
  const qjt::schema::CallShape& shape = qjt::schema::ShapeOf(r.call);
  // Set by these two calls and kept until the next of them, so that a bad text in a following
  // attribute call is reported with its object.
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
          // Drops the partial line from its opening brace on; earlier lines stay.
          line.resize(start);
          return 0;
        }
        break;
      case Kind::kBool:
        line += r.flag ? "true" : "false";
        break;
      case Kind::kPoint:
        qjt::json::AppendPoint(line, r.point);
        break;
      case Kind::kUid:
        qjt::json::AppendUid(line, qjt::schema::UidOf(r, field));
        break;
      case Kind::kGeometry:
        qjt::json::AppendGeometry(line, *r.geometry);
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

// The stream must still be alive here, as lines below the flush mark are written only now.
QJT_JsonStreamWriter::~QJT_JsonStreamWriter() { Flush(); }

void QJT_JsonStreamWriter::WriteResult(int result) {
  if (!state->good) return;
  state->line += "{\"result\":";
  qjt::json::AppendInteger(state->line, result);
  state->line += '}';
  state->EndLine();
}

void QJT_JsonStreamWriter::WriteResult(const QJT_DecodeReport& report) {
  if (!state->good) return;
  std::string& line = state->line;
  line += "{\"result\":";
  qjt::json::AppendInteger(line, report.result);
  if (report.result == 0) {
    qjt::json::AppendCounts(line, report);
  } else {
    // AppendCounts starts with its own comma, whereas AppendFault starts with a brace, so only
    // this branch writes one. The two shapes are {"result":0,"calls":12,...} and
    // {"result":1,"fault":{...}}.
    line += ",\"fault\":";
    qjt::json::AppendFault(line, report);
  }
  line += '}';
  state->EndLine();
}

// Does not test "good": lines completed before a failure are still written. With an empty buffer
// the write is skipped, but the stream is flushed all the same.
void QJT_JsonStreamWriter::Flush() {
  std::string& line = state->line;
  if (!line.empty()) state->out.write(line.data(), static_cast<std::streamsize>(line.size()));
  line.clear();
  state->out.flush();
}

bool QJT_JsonStreamWriter::Good() const { return state->good; }
const std::string& QJT_JsonStreamWriter::Error() const { return state->error; }
// Lets later records through again. The record that failed is not kept, so its line stays absent.
void QJT_JsonStreamWriter::ClearError() {
  state->good = true;
  state->error.clear();
}

// This and the consumer calls after it pass their arguments on to the RecordSink base of the
// state, which turns them into a Record for OnRecord.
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
