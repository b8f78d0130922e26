// The change-stream schema shared by every non-C++ spelling of a stream: the
// JSON Lines of the JSON component and the `qjt` tool, and the records of the
// Python module. It holds no JSON: a front end parses its own syntax, looks
// the call up here, checks each field with the range helpers below, fills a
// Record and hands it to Deliver; the other way, a RecordSink turns every
// consumer call into a Record that the front end spells. All tables are
// constant; everything may be used from any thread.
//
// One record is one call. "call" names it: the producer's name
// ("AddObject") for a stream to encode, the consumer's name ("OnAddObject")
// for what a decoder delivered. The other fields, by call:
//
//   StartTransaction, EndTransaction    clientProduct  unsigned short (optional
//                                       when producing: the encoder's number,
//                                       0 when absent; ignored on EndTransaction)
//   StartCommand                        clientProduct  short, clientId unsigned short
//   AddObject, ModifyObject,            uid            [type short, id unsigned 64-bit]
//   DeleteObject, the five relation
//   calls (AddChildRelation, ...)
//   SetAttributeChar/Short/Long/...     attribute      short, value by setter:
//       Char -128..127, Short short, Long, Measure, Angle signed 32-bit;
//       Double, DMeasure any number; String, DateTime text; Point [x, y]
//       signed 32-bit; Bool true/false; UID [type, id] as uid
//   DeleteAttribute                     attribute      short
//   AddGeometry                         geometry       {"type": "path" | "closed" |
//       "filled", "layer": long, "width": long, "outline": polyline or absent/null,
//       "holes": [polyline, ...] (optional)}; a polyline is a list of vertices,
//       a vertex [x, y] or [x, y, centreX, centreY, radius], all signed 32-bit
//   EndCommand, EndObjectUpdate,        no fields
//   DeleteGeometry
//
// A decoded geometry is spelled from what the consumer receives: "path" when
// IsPath, "filled" when IsFilled, else "closed".
#ifndef QJT_SCHEMA_STREAM_SCHEMA_H
#define QJT_SCHEMA_STREAM_SCHEMA_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "qjt/geometry.h"
#include "qjt/interfaces.h"
#include "qjt/types.h"

namespace qjt::schema {

// The calls, in the producer interface's order.
enum class Call : std::uint8_t {
  kStartTransaction,
  kEndTransaction,
  kStartCommand,
  kEndCommand,
  kAddObject,
  kModifyObject,
  kEndObjectUpdate,
  kDeleteObject,
  kSetAttributeChar,
  kSetAttributeShort,
  kSetAttributeLong,
  kSetAttributeDouble,
  kSetAttributeString,
  kSetAttributePoint,
  kSetAttributeBool,
  kSetAttributeMeasure,
  kSetAttributeDMeasure,
  kSetAttributeAngle,
  kSetAttributeUID,
  kSetAttributeDateTime,
  kDeleteAttribute,
  kAddChildRelation,
  kAddStrongChildRelation,
  kAddParentRelation,
  kAddStrongParentRelation,
  kDeleteRelation,
  kAddGeometry,
  kDeleteGeometry,
};
constexpr int kCallCount = 28;

// What a field holds. The integer kinds are range-checked (IntegerRange).
enum class Kind : std::uint8_t {
  kChar,           // -128..127
  kShort,          // -32768..32767
  kUnsignedShort,  // 0..65535
  kLong,           // signed 32-bit
  kId,             // unsigned 64-bit
  kNumber,         // any double
  kText,           // a text (see text_mode.h for its bytes)
  kBool,
  kPoint,     // [x, y], each kLong
  kUid,       // [type kShort, id kId]
  kGeometry,  // the geometry object above
};

// Where a field's value lives in a Record.
enum class Slot : std::uint8_t { kClientProduct, kClientId, kUid, kAttribute, kValue, kGeometry };

struct Field {
  const char* name;
  Kind kind;
  Slot slot;
  bool optional;  // may be absent when producing
};

struct CallShape {
  Call call;
  const char* name;          // producer's name, "AddObject"
  const char* consumerName;  // consumer's name, "OnAddObject"
  int fieldCount;            // 0..2
  Field fields[2];
};

// Field names, spelled once.
inline constexpr const char* kCallField = "call";
inline constexpr const char* kClientProductField = "clientProduct";
inline constexpr const char* kClientIdField = "clientId";
inline constexpr const char* kUidField = "uid";
inline constexpr const char* kAttributeField = "attribute";
inline constexpr const char* kValueField = "value";
inline constexpr const char* kGeometryField = "geometry";
// Inside a geometry.
inline constexpr const char* kGeometryTypeField = "type";
inline constexpr const char* kLayerField = "layer";
inline constexpr const char* kWidthField = "width";
inline constexpr const char* kOutlineField = "outline";
inline constexpr const char* kHolesField = "holes";
// Names a decoded record may carry beside its numbers, from the consumer's
// dictionary: the attribute's name and its domain's prefix, the object
// type's name of "uid" and of a UID value, and an enumerated value's name
// (a list's) or names (a bit set's). They say nothing the numbers do not,
// so readers pass over them and a named stream encodes again.
inline constexpr const char* kNameField = "name";
inline constexpr const char* kPrefixField = "prefix";
inline constexpr const char* kTypeNameField = "typeName";
inline constexpr const char* kValueTypeNameField = "valueTypeName";
inline constexpr const char* kValueNameField = "valueName";
inline constexpr const char* kValueNamesField = "valueNames";
// Whether "key" is one of the names above.
bool IsNameField(std::string_view key);
// Vertex arities: [x, y] and [x, y, centreX, centreY, radius].
constexpr int kPlainVertexSize = 2;
constexpr int kArcVertexSize = 5;

// The table entry of "call".
const CallShape& ShapeOf(Call call);
// The entry whose producer name (or, with "consumer", consumer name) is
// "name", or null.
const CallShape* FindCall(std::string_view name);
const CallShape* FindConsumerCall(std::string_view name);
// The entry named "name" under either name, or null; sets "consumer" to
// which name matched.
const CallShape* FindAnyCall(std::string_view name, bool& consumer);

// The geometry type names and their QJT_Geometry kinds.
// Sets "type" and returns true for "path", "closed" or "filled".
bool ParseGeometryType(std::string_view name, QJT_Geometry::geom_type& type);
// The name under which a geometry received by a consumer is spelled.
const char* GeometryTypeName(const QJT_Geometry& geometry);

// The range of an integer kind (kChar .. kId), and its name for messages
// ("char", "short", "unsigned short", "long", "unsigned 64-bit").
struct IntegerRange {
  std::int64_t min;
  std::uint64_t max;
};
IntegerRange RangeOf(Kind kind);
const char* KindName(Kind kind);
bool InRange(Kind kind, std::int64_t value);
bool InRange(Kind kind, std::uint64_t value);
// "300 is outside char's range -128..127": the one wording of a range error.
// "value" is the offending number as the input spelled it.
std::string RangeMessage(Kind kind, std::string_view value);

// One call with its values. Only the members the call's fields name are
// read; the others keep their defaults. Texts and the geometry are lent.
struct Record {
  Call call = Call::kEndCommand;
  std::int32_t clientProduct = 0;  // unsigned short for transactions, short for commands
  std::int32_t clientId = 0;
  QJT_UID uid;
  std::int32_t attribute = 0;
  // The value of a setter, by kind.
  std::int32_t integer = 0;  // Char, Short, Long, Measure, Angle
  double number = 0;         // Double, DMeasure
  const char* text = "";     // String, DateTime: zero-terminated, not null
  QJT_Point point;
  bool flag = false;
  QJT_UID uidValue;
  QJT_Geometry* geometry = nullptr;  // AddGeometry: not null
};

// The integer field "field" (kinds kChar .. kLong) of "record", and setting it.
std::int64_t GetInteger(const Record& record, const Field& field);
void SetInteger(Record& record, const Field& field, std::int64_t value);
// The uid field "field" (kind kUid) of "record".
QJT_UID& UidOf(Record& record, const Field& field);
const QJT_UID& UidOf(const Record& record, const Field& field);

// Makes the producer call of "record" on "out" and returns its result;
// StartTransaction and EndTransaction take no value there (the encoder
// carries clientProduct). REQUIRES: the values lie in their fields' ranges.
int Deliver(const Record& record, QJT_OutputInterface& out);

// An input interface that turns every consumer call into one Record and
// hands it to OnRecord, whose result it returns. Texts and the geometry in
// the record are lent for the call of OnRecord only.
class RecordSink : public QJT_InputInterface {
 public:
  RecordSink() = default;
  RecordSink(const RecordSink&) = delete;
  RecordSink& operator=(const RecordSink&) = delete;
  ~RecordSink() override;

  virtual int OnRecord(const Record& record) = 0;

  int OnStartTransaction(unsigned short clientProduct) override;
  int OnEndTransaction(unsigned short clientProduct) override;
  int OnStartCommand(short clientProduct, unsigned short clientId) override;
  int OnEndCommand() override;
  int OnAddObject(QJT_UID object) override;
  int OnDeleteObject(QJT_UID object) override;
  int OnModifyObject(QJT_UID object) override;
  int OnEndObjectUpdate() override;
  int OnSetAttributeChar(short attribute, char value) override;
  int OnSetAttributeShort(short attribute, short value) override;
  int OnSetAttributeLong(short attribute, std::int32_t value) override;
  int OnSetAttributeString(short attribute, const char* value) override;
  int OnSetAttributeDouble(short attribute, double value) override;
  int OnSetAttributePoint(short attribute, QJT_Point value) override;
  int OnSetAttributeDateTime(short attribute, const char* value) override;
  int OnSetAttributeBool(short attribute, bool value) override;
  int OnSetAttributeMeasure(short attribute, QJT_Measure value) override;
  int OnSetAttributeDMeasure(short attribute, QJT_DMeasure value) override;
  int OnSetAttributeAngle(short attribute, QJT_Angle value) override;
  int OnSetAttributeUID(short attribute, QJT_UID value) override;
  int OnDeleteAttribute(short attribute) override;
  int OnAddChildRelation(QJT_UID other) override;
  int OnAddStrongChildRelation(QJT_UID other) override;
  int OnAddParentRelation(QJT_UID other) override;
  int OnAddStrongParentRelation(QJT_UID other) override;
  int OnDeleteRelation(QJT_UID other) override;
  int OnAddGeometry(QJT_Geometry* geometry) override;
  int OnDeleteGeometry() override;

 private:
  int Plain(Call call);
  int Object(Call call, QJT_UID uid);
  int Attribute(Call call, short attribute);
  int Integer(Call call, short attribute, std::int32_t value);
  int Text(Call call, short attribute, const char* value);
};

}  // namespace qjt::schema

#endif  // QJT_SCHEMA_STREAM_SCHEMA_H
