// QJT_JsonObjectWriter: the calls of one object update gathered into one
// record. Each consumer call arrives as a schema record (stream_schema.h);
// an object's values, relations, geometries and deletions are spelled into
// buffers kept from object to object, and the line is put together at
// EndObjectUpdate, so a steady stream allocates nothing per object.
#include <ostream>
#include <string>
#include <vector>

#include "json/json_text.h"
#include "json/value_json.h"
#include "qjt/json.h"
#include "schema/stream_schema.h"

namespace {

using qjt::schema::Call;
using qjt::schema::Record;

// Turns a run of schema records into JSON lines, with one line for an object however many calls
// build it. Transaction, command and delete records go straight into "line"; an add or modify
// record opens an object whose parts collect in separate buffers, because the calls may come mixed
// while the line needs them grouped. The record that ends the update joins those buffers, and
// finished lines leave in blocks of about kFlushSize bytes. A text that cannot be spelled clears
// "good", and records are then dropped until ClearError. The stream and the dictionary are
// borrowed and must outlive the writer.
constexpr std::size_t kFlushSize = 1 << 16;

// The record members, spelled once.
constexpr const char* kKindMember = "kind";
constexpr const char* kOperationMember = "operation";

const char* RelationName(Call call) {
  switch (call) {
    case Call::kAddChildRelation:
      return "child";
    case Call::kAddStrongChildRelation:
      return "strong_child";
    case Call::kAddParentRelation:
      return "parent";
    case Call::kAddStrongParentRelation:
      return "strong_parent";
    default:
      // OnRecord asks for the five relation calls alone, so what arrives here is kDeleteRelation.
      // A new relation call needs its own case, or it would be written as a deletion.
      return "deleted";
  }
}

}  // namespace

namespace qjt::json {

struct ObjectWriterState : qjt::schema::RecordSink {
  ObjectWriterState(std::ostream& out, const QJT_JsonWriteOptions& options)
      : out(out), latin1(options.texts == QJT_JsonTexts::latin1), names(options.names) {
    // The extra room lets the line that crosses kFlushSize end without the buffer growing, as long
    // as it overshoots by no more than 4096 bytes.
    line.reserve(kFlushSize + 4096);
  }

  int OnRecord(const Record& record) override;

  void Begin(const char* kind, const char* operation);
  void TypeName(QJT_UID uid);
  void AttributeKey(std::string& to, std::int32_t attribute);
  bool SetValue(const Record& r);
  void Enumerated(const Record& r);
  void StartObject(const Record& r, const char* operation);
  void EndObject();
  void EndLine();

  std::ostream& out;
  const bool latin1;
  // Null when there is no dictionary: attributes are then keyed by number, and type and enumerated
  // names are left out.
  const QJT_DictionaryIndex* const names;
  // Goes false when SetValue meets a text it cannot spell, and stays so until ClearError.
  bool good = true;
  std::string error;
  std::string line;  // lines not yet handed to the stream

  // The object being gathered.
  bool inObject = false;
  QJT_UID object;
  // Points to a string literal handed over by OnRecord, so nothing has to be copied or freed.
  const char* operation = "";
  struct Entry {
    std::int32_t attribute;
    std::size_t start;  // in "values": the key and the value, spelled
    std::size_t end;
    bool live;  // false once a later value of the attribute replaced it
  };
  // In the order the values were set. A replaced entry stays in the list, marked as not live,
  // because the offsets of the later ones refer to the same buffer.
  std::vector<Entry> valueList;
  std::string values;
  std::string enumerated;  // "key":name members
  std::string relations;   // {...} items
  std::string geometries;  // geometry items
  std::string deleted;     // deleted attribute keys
  bool deletedGeometry = false;
};

// Closes the brace that Begin opened. With 65500 bytes held, a line of 300 brings the buffer to
// 65800, past 65536, and all of it is written at once. Clearing keeps the capacity for the next
// block.
void ObjectWriterState::EndLine() {
  line += "}\n";
  if (line.size() >= kFlushSize) {
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    line.clear();
  }
}

// Leaves the object open so that the caller can add members, each starting with its own comma;
// EndLine must follow. A null "op" leaves the operation member out, as the result line needs.
void ObjectWriterState::Begin(const char* kind, const char* op) {
  line += "{\"";
  line += kKindMember;
  line += "\":\"";
  line += kind;
  line += '"';
  if (op != nullptr) {
    line += ",\"";
    line += kOperationMember;
    line += "\":\"";
    line += op;
    line += '"';
  }
}

// ,"type":"Cable" after a uid, where the dictionary names its type.
void ObjectWriterState::TypeName(QJT_UID uid) {
  if (names == nullptr) return;
  const QJT_ObjectTypeEntry* type = names->ObjectType(uid.type);
  if (type == nullptr || type->name == nullptr) return;
  line += ",\"type\":";
  AppendName(line, type->name, latin1);
}

// An attribute's key: its name where the dictionary has one that leads
// back to it, else its number; a key of digits is always a number.
void ObjectWriterState::AttributeKey(std::string& to, std::int32_t attribute) {
  // Comparing entries catches a name shared by two attributes: the one that the name does not lead
  // back to is written by number. A name made of digits and hyphens alone, such as "7" for
  // attribute 42, is written as "42", since the stream reader takes such a key for a number.
  const QJT_AttributeEntry* entry = names != nullptr ? names->Attribute(attribute) : nullptr;
  if (entry != nullptr && entry->name != nullptr && *entry->name != '\0' &&
      names->Attribute(entry->name) == entry &&
      std::string_view(entry->name).find_first_not_of("-0123456789") != std::string_view::npos) {
    AppendName(to, entry->name, latin1);
    return;
  }
  to += '"';
  AppendInteger(to, attribute);
  to += '"';
}

// Spells the key and value at the end of "values" and records their range. Without a dictionary,
// setting attribute 5 to 1 and then to 2 leaves "5":1 at 0..5, no longer live, and "5":2 at 5..10,
// so the line holds only the second, at the place of the last call.
bool ObjectWriterState::SetValue(const Record& r) {
  for (Entry& v : valueList) {
    if (v.attribute == r.attribute) v.live = false;
  }
  const std::size_t start = values.size();
  AttributeKey(values, r.attribute);
  values += ':';
  switch (r.call) {
    case Call::kSetAttributeDouble:
    case Call::kSetAttributeDMeasure:
      AppendDouble(values, r.number);
      break;
    case Call::kSetAttributeString:
    case Call::kSetAttributeDateTime: {
      std::size_t bad = 0;
      // On failure the key already spelled stays in "values", but no entry covers it, so EndObject
      // does not copy it.
      if (!AppendText(values, r.text, latin1, &bad)) {
        good = false;
        error = TextError(r.attribute, object, bad);
        return false;
      }
      break;
    }
    case Call::kSetAttributePoint:
      AppendPoint(values, r.point);
      break;
    case Call::kSetAttributeBool:
      values += r.flag ? "true" : "false";
      break;
    case Call::kSetAttributeUID:
      AppendUid(values, r.uidValue);
      break;
    default:
      // The remaining setters carry their value in "integer". A setter with a value elsewhere in
      // the record needs a case above.
      AppendInteger(values, r.integer);
      break;
  }
  valueList.push_back(Entry{r.attribute, start, values.size(), true});
  // Only short values are looked up as enumerators. The number itself stays under "attributes";
  // the names are an addition.
  if (r.call == Call::kSetAttributeShort) Enumerated(r);
  return true;
}

// The name or names of an enumerated value, under the attribute's key.
void ObjectWriterState::Enumerated(const Record& r) {
  if (names == nullptr) return;
  const QJT_AttributeEntry* entry = names->Attribute(r.attribute);
  if (entry == nullptr || entry->enumerator == nullptr) return;
  const std::size_t start = enumerated.size();
  if (!enumerated.empty()) enumerated += ',';
  AttributeKey(enumerated, r.attribute);
  enumerated += ':';
  if (!AppendEnumeratedNames(enumerated, *entry->enumerator, static_cast<short>(r.integer), latin1)) {
    // Cutting back to "start" also removes the comma and the key, so the list stays valid JSON.
    enumerated.resize(start);  // a list value without a name
  }
}

// Empties the buffers but keeps their capacity. An object still open at this point is dropped
// without a line, because only EndObject writes one.
void ObjectWriterState::StartObject(const Record& r, const char* op) {
  inObject = true;
  object = r.uid;
  operation = op;
  valueList.clear();
  values.clear();
  enumerated.clear();
  relations.clear();
  geometries.clear();
  deleted.clear();
  deletedGeometry = false;
}

// Writes every group even when it is empty, so each add or modify line has the same members in the
// same order.
void ObjectWriterState::EndObject() {
  inObject = false;
  Begin("object", operation);
  line += ",\"uid\":";
  AppendUid(line, object);
  TypeName(object);
  line += ",\"attributes\":{";
  bool first = true;
  for (const Entry& v : valueList) {
    if (!v.live) continue;
    if (!first) line += ',';
    // Kept apart from the loop index because entries that are not live are skipped: the first one
    // written may be any of them, and it takes no comma.
    first = false;
    line.append(values, v.start, v.end - v.start);
  }
  line += "},\"enumerated\":{";
  line += enumerated;
  line += "},\"relations\":[";
  line += relations;
  line += "],\"geometries\":[";
  line += geometries;
  line += "],\"deletedAttributes\":[";
  line += deleted;
  line += "],\"deletedGeometry\":";
  line += deletedGeometry ? "true" : "false";
  EndLine();
}

int ObjectWriterState::OnRecord(const Record& r) {
  // Returns 0 here as everywhere else, so a refused text shows only through Good and Error.
  if (!good) return 0;
  switch (r.call) {
    case Call::kStartTransaction:
    case Call::kEndTransaction:
      Begin("transaction", r.call == Call::kStartTransaction ? "start" : "end");
      line += ",\"clientProduct\":";
      AppendInteger(line, r.clientProduct);
      EndLine();
      return 0;
    case Call::kStartCommand:
      Begin("command", "start");
      line += ",\"clientProduct\":";
      AppendInteger(line, r.clientProduct);
      line += ",\"clientId\":";
      AppendInteger(line, r.clientId);
      EndLine();
      return 0;
    case Call::kEndCommand:
      Begin("command", "end");
      EndLine();
      return 0;
    case Call::kAddObject:
      StartObject(r, "add");
      return 0;
    case Call::kModifyObject:
      StartObject(r, "modify");
      return 0;
    case Call::kDeleteObject:
      Begin("object", "delete");
      line += ",\"uid\":";
      AppendUid(line, r.uid);
      TypeName(r.uid);
      EndLine();
      return 0;
    case Call::kEndObjectUpdate:
      // An end with no object open is ignored, so it cannot write the previous object a second
      // time.
      if (inObject) EndObject();
      return 0;
    default:
      break;
  }
  // The calls below add to an open object; outside one they have nowhere to go and are ignored.
  if (!inObject) return 0;
  switch (r.call) {
    case Call::kDeleteAttribute:
      if (!deleted.empty()) deleted += ',';
      AttributeKey(deleted, r.attribute);
      break;
    case Call::kDeleteGeometry:
      deletedGeometry = true;
      break;
    case Call::kAddGeometry:
      if (!geometries.empty()) geometries += ',';
      AppendGeometry(geometries, *r.geometry);
      break;
    case Call::kAddChildRelation:
    case Call::kAddStrongChildRelation:
    case Call::kAddParentRelation:
    case Call::kAddStrongParentRelation:
    case Call::kDeleteRelation: {
      if (!relations.empty()) relations += ',';
      relations += "{\"relation\":\"";
      relations += RelationName(r.call);
      relations += "\",\"uid\":";
      AppendUid(relations, r.uid);
      // The type name, as TypeName spells it, into the relation item.
      std::swap(line, relations);
      // TypeName appends to "line", so the two buffers trade places around the call. Without the
      // second swap, the pending lines and the relation items would stay exchanged.
      TypeName(r.uid);
      std::swap(line, relations);
      relations += '}';
      break;
    }
    default:
      // Every call not named above is taken for a setter, so a new call of another sort needs its
      // own case. The result can be ignored because SetValue keeps the failure in "good" and
      // "error".
      SetValue(r);
      break;
  }
  return 0;
}

}  // namespace qjt::json

struct QJT_JsonObjectWriter::State : qjt::json::ObjectWriterState {
  using ObjectWriterState::ObjectWriterState;
};

QJT_JsonObjectWriter::QJT_JsonObjectWriter(std::ostream& out, const QJT_JsonWriteOptions& options)
    : state(std::make_unique<State>(out, options)) {}

// Hands over the lines still held, so the stream must be alive when the writer is destroyed.
QJT_JsonObjectWriter::~QJT_JsonObjectWriter() { Flush(); }

// The writer keeps ownership; the pointer is valid for as long as the writer lives.
QJT_InputInterface* QJT_JsonObjectWriter::Receiver() { return state.get(); }

// Result 0 is followed by the counts, any other by a "fault" member. QJT_JsonStreamReader
// recognises the line by its "result" member and skips it. Nothing is written while an error
// stands.
void QJT_JsonObjectWriter::WriteResult(const QJT_DecodeReport& report) {
  if (!state->good) return;
  state->Begin("result", nullptr);
  state->line += ",\"result\":";
  qjt::json::AppendInteger(state->line, report.result);
  if (report.result == 0) {
    qjt::json::AppendCounts(state->line, report);
  } else {
    state->line += ",\"fault\":";
    qjt::json::AppendFault(state->line, report);
  }
  state->EndLine();
}

// Between calls "line" holds whole lines only, so this does not cut one in half. An object not yet
// ended is in the other buffers and is not written.
void QJT_JsonObjectWriter::Flush() {
  std::string& line = state->line;
  if (!line.empty()) state->out.write(line.data(), static_cast<std::streamsize>(line.size()));
  line.clear();
  state->out.flush();
}

bool QJT_JsonObjectWriter::Good() const { return state->good; }
const std::string& QJT_JsonObjectWriter::Error() const { return state->error; }
// Lets records through again. Those dropped in the meantime do not come back, and an object that
// was open stays open.
void QJT_JsonObjectWriter::ClearError() {
  state->good = true;
  state->error.clear();
}
