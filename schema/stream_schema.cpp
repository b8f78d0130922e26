/*
 * Describes the calls of the stream in one table and converts between calls and Records in both
 * directions. Deliver makes the producer call that a Record describes, while RecordSink turns
 * consumer callbacks into Records and hands them to OnRecord. Both use the same members for the
 * same values, so a Record from the sink can go straight to Deliver. The look-ups, ranges and
 * integer or uid accessors serve code that reads or writes Records field by field, guided by a
 * CallShape.
 */
#include "schema/stream_schema.h"

#include <cassert>
#include <limits>

namespace qjt::schema {

namespace {

// Pads the unused places of a shape's two fields. Its name is null, so a reader must stop at the
// shape's field count.
constexpr Field kNoField{nullptr, Kind::kBool, Slot::kValue, false};
constexpr Field kAttribute{kAttributeField, Kind::kShort, Slot::kAttribute, false};
constexpr Field kUid{kUidField, Kind::kUid, Slot::kUid, false};

// The number in the shape is how many of its two field places are used: 0 here, 1 in One, 2 in
// Setter.
constexpr CallShape Plain(Call call, const char* name, const char* consumerName) {
  return CallShape{call, name, consumerName, 0, {kNoField, kNoField}};
}
constexpr CallShape One(Call call, const char* name, const char* consumerName, Field field) {
  return CallShape{call, name, consumerName, 1, {field, kNoField}};
}
// The attribute number comes first and the value second, in Slot::kValue; GetInteger and UidOf
// choose the record's member by that slot.
constexpr CallShape Setter(Call call, const char* name, const char* consumerName, Kind value) {
  return CallShape{call, name, consumerName, 2, {kAttribute, Field{kValueField, value, Slot::kValue, false}}};
}

constexpr Field kTransactionProduct{kClientProductField, Kind::kUnsignedShort, Slot::kClientProduct, true};

// In the order of Call.
constexpr CallShape kCalls[kCallCount] = {
    One(Call::kStartTransaction, "StartTransaction", "OnStartTransaction", kTransactionProduct),
    One(Call::kEndTransaction, "EndTransaction", "OnEndTransaction", kTransactionProduct),
    CallShape{Call::kStartCommand,
              "StartCommand",
              "OnStartCommand",
              2,
              {Field{kClientProductField, Kind::kShort, Slot::kClientProduct, false},
               Field{kClientIdField, Kind::kUnsignedShort, Slot::kClientId, false}}},
    Plain(Call::kEndCommand, "EndCommand", "OnEndCommand"),
    One(Call::kAddObject, "AddObject", "OnAddObject", kUid),
    One(Call::kModifyObject, "ModifyObject", "OnModifyObject", kUid),
    Plain(Call::kEndObjectUpdate, "EndObjectUpdate", "OnEndObjectUpdate"),
    One(Call::kDeleteObject, "DeleteObject", "OnDeleteObject", kUid),
    Setter(Call::kSetAttributeChar, "SetAttributeChar", "OnSetAttributeChar", Kind::kChar),
    Setter(Call::kSetAttributeShort, "SetAttributeShort", "OnSetAttributeShort", Kind::kShort),
    Setter(Call::kSetAttributeLong, "SetAttributeLong", "OnSetAttributeLong", Kind::kLong),
    Setter(Call::kSetAttributeDouble, "SetAttributeDouble", "OnSetAttributeDouble", Kind::kNumber),
    Setter(Call::kSetAttributeString, "SetAttributeString", "OnSetAttributeString", Kind::kText),
    Setter(Call::kSetAttributePoint, "SetAttributePoint", "OnSetAttributePoint", Kind::kPoint),
    Setter(Call::kSetAttributeBool, "SetAttributeBool", "OnSetAttributeBool", Kind::kBool),
    Setter(Call::kSetAttributeMeasure, "SetAttributeMeasure", "OnSetAttributeMeasure", Kind::kLong),
    Setter(Call::kSetAttributeDMeasure, "SetAttributeDMeasure", "OnSetAttributeDMeasure", Kind::kNumber),
    Setter(Call::kSetAttributeAngle, "SetAttributeAngle", "OnSetAttributeAngle", Kind::kLong),
    Setter(Call::kSetAttributeUID, "SetAttributeUID", "OnSetAttributeUID", Kind::kUid),
    Setter(Call::kSetAttributeDateTime, "SetAttributeDateTime", "OnSetAttributeDateTime", Kind::kText),
    One(Call::kDeleteAttribute, "DeleteAttribute", "OnDeleteAttribute", kAttribute),
    One(Call::kAddChildRelation, "AddChildRelation", "OnAddChildRelation", kUid),
    One(Call::kAddStrongChildRelation, "AddStrongChildRelation", "OnAddStrongChildRelation", kUid),
    One(Call::kAddParentRelation, "AddParentRelation", "OnAddParentRelation", kUid),
    One(Call::kAddStrongParentRelation, "AddStrongParentRelation", "OnAddStrongParentRelation", kUid),
    One(Call::kDeleteRelation, "DeleteRelation", "OnDeleteRelation", kUid),
    One(Call::kAddGeometry, "AddGeometry", "OnAddGeometry",
        Field{kGeometryField, Kind::kGeometry, Slot::kGeometry, false}),
    Plain(Call::kDeleteGeometry, "DeleteGeometry", "OnDeleteGeometry"),
};

// Checks at compile time that entry i describes the call numbered i. ShapeOf indexes the table by
// that number, so two swapped rows would give one call the names and fields of the other.
constexpr bool TableInCallOrder() {
  for (int i = 0; i < kCallCount; ++i) {
    if (static_cast<int>(kCalls[i].call) != i) return false;
  }
  return true;
}
static_assert(TableInCallOrder(), "kCalls must list the calls in the order of Call");

struct GeometryTypeEntry {
  const char* name;
  QJT_Geometry::geom_type type;
};
// GeometryTypeName picks names by position (0, 1, 2), so a new order here must be matched there;
// ParseGeometryType searches and does not depend on it.
constexpr GeometryTypeEntry kGeometryTypes[] = {
    {"path", QJT_Geometry::geom_path},
    {"closed", QJT_Geometry::geom_closed},
    {"filled", QJT_Geometry::geom_filled},
};

}  // namespace

// A plain index without a bounds check, so "call" must be one of the enumerators. The table is
// static, and the reference stays valid.
const CallShape& ShapeOf(Call call) { return kCalls[static_cast<int>(call)]; }

namespace {

// The names with their lengths, measured once: a look-up compares lengths
// before bytes (it runs once per line of a stream).
struct Names {
  std::string_view producer[kCallCount];
  std::string_view consumer[kCallCount];
  // The views point at the literals in kCalls, which live as long as the program. Both arrays keep
  // the order of kCalls, so Find can use one index for name and shape.
  Names() {
    for (int i = 0; i < kCallCount; ++i) {
      producer[i] = kCalls[i].name;
      consumer[i] = kCalls[i].consumerName;
    }
  }
};

// A linear search for the exact name, upper and lower case distinct. The result points into kCalls
// and is null for an unknown name.
const CallShape* Find(const std::string_view (&names)[kCallCount], std::string_view name) {
  for (int i = 0; i < kCallCount; ++i) {
    if (names[i].size() == name.size() && names[i] == name) return &kCalls[i];
  }
  return nullptr;
}

const Names& CallNames() {
  static const Names names;
  return names;
}

}  // namespace

const CallShape* FindCall(std::string_view name) { return Find(CallNames().producer, name); }

const CallShape* FindConsumerCall(std::string_view name) { return Find(CallNames().consumer, name); }

// The prefix alone picks the list, which works because no producer name begins with "On".
// "OnAddObject" sets consumer and finds the same shape as "AddObject"; a bare "On" is too short
// for the prefix test, is searched among the producer names and gives null. consumer is written
// even when nothing is found.
const CallShape* FindAnyCall(std::string_view name, bool& consumer) {
  consumer = name.size() > 2 && name[0] == 'O' && name[1] == 'n';
  return consumer ? FindConsumerCall(name) : FindCall(name);
}

// Leaves "type" untouched when it returns false, so the caller has to test the result. The match
// is exact: "Path" is not "path".
bool ParseGeometryType(std::string_view name, QJT_Geometry::geom_type& type) {
  for (const GeometryTypeEntry& entry : kGeometryTypes) {
    if (name == entry.name) {
      type = entry.type;
      return true;
    }
  }
  return false;
}

const char* GeometryTypeName(const QJT_Geometry& geometry) {
  if (geometry.IsPath()) return kGeometryTypes[0].name;
  if (geometry.IsFilled()) return kGeometryTypes[2].name;
  return kGeometryTypes[1].name;
}

bool IsNameField(std::string_view key) {
  return key == kNameField || key == kPrefixField || key == kTypeNameField || key == kValueTypeNameField ||
         key == kValueNameField || key == kValueNamesField;
}

// min is signed and max unsigned, so that one type holds both the negative minimum of kLong and
// the largest 64-bit number of kId. Only the five integer kinds have a range; another kind trips
// the assert, or gets 0..0 where asserts are compiled out.
IntegerRange RangeOf(Kind kind) {
  switch (kind) {
    case Kind::kChar:
      return {-128, 127};
    case Kind::kShort:
      return {-32768, 32767};
    case Kind::kUnsignedShort:
      return {0, 65535};
    case Kind::kLong:
      return {std::numeric_limits<std::int32_t>::min(),
              static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())};
    case Kind::kId:
      return {0, std::numeric_limits<std::uint64_t>::max()};
    default:
      assert(false && "not an integer kind");
      return {0, 0};
  }
}

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kChar:
      return "char";
    case Kind::kShort:
      return "short";
    case Kind::kUnsignedShort:
      return "unsigned short";
    case Kind::kLong:
      return "long";
    case Kind::kId:
      return "unsigned 64-bit";
    case Kind::kNumber:
      return "number";
    case Kind::kText:
      return "text";
    case Kind::kBool:
      return "boolean";
    case Kind::kPoint:
      return "point [x, y]";
    case Kind::kUid:
      return "uid [type, id]";
    case Kind::kGeometry:
      return "geometry object";
  }
  return "?";
}

bool InRange(Kind kind, std::int64_t value) {
  const IntegerRange range = RangeOf(kind);
  // A negative value is settled by min alone, since the cast would turn it into a huge number that
  // fails against max. For kShort, -1 passes and 40000 fails at max; for kId, -1 already fails at
  // min.
  return value >= range.min && (value < 0 || static_cast<std::uint64_t>(value) <= range.max);
}

// Only the upper bound needs a test: an unsigned value cannot lie below min, as each range starts
// at 0 or lower.
bool InRange(Kind kind, std::uint64_t value) { return value <= RangeOf(kind).max; }

// Repeats the value as the text it was given, so it can also report a number too large for any
// integer type. "70000" for kShort gives: 70000 is outside short's range -32768..32767.
std::string RangeMessage(Kind kind, std::string_view value) {
  const IntegerRange range = RangeOf(kind);
  std::string message(value);
  message += " is outside ";
  message += KindName(kind);
  message += "'s range ";
  message += std::to_string(range.min);
  message += "..";
  message += std::to_string(range.max);
  return message;
}

std::int64_t GetInteger(const Record& record, const Field& field) {
  switch (field.slot) {
    case Slot::kClientProduct:
      return record.clientProduct;
    case Slot::kClientId:
      return record.clientId;
    case Slot::kAttribute:
      return record.attribute;
    default:
      return record.integer;
  }
}

void SetInteger(Record& record, const Field& field, std::int64_t value) {
  // Narrows without a check, so the value must have passed InRange first: 4294967297 would be
  // stored as 1. The integer kinds used in kCalls fit in 32 bits; the upper part of kId's range
  // does not.
  const auto v = static_cast<std::int32_t>(value);
  switch (field.slot) {
    case Slot::kClientProduct:
      record.clientProduct = v;
      break;
    case Slot::kClientId:
      record.clientId = v;
      break;
    case Slot::kAttribute:
      record.attribute = v;
      break;
    default:
      record.integer = v;
  }
}

// A record keeps two uids apart: uid is the object of the call or the other end of a relation,
// uidValue is what SetAttributeUID writes. Any slot but kUid means the value.
QJT_UID& UidOf(Record& record, const Field& field) {
  return field.slot == Slot::kUid ? record.uid : record.uidValue;
}

const QJT_UID& UidOf(const Record& record, const Field& field) {
  return field.slot == Slot::kUid ? record.uid : record.uidValue;
}

// Makes r.call on "out" and returns its result, ignoring members the call does not use. Those it
// uses must already be in range, because the casts drop what does not fit: attribute 65537 would
// arrive as 1.
int Deliver(const Record& r, QJT_OutputInterface& out) {
  const auto attribute = static_cast<short>(r.attribute);
  switch (r.call) {
    case Call::kStartTransaction:
      // No product number is passed, since the producer's call takes none; MessageStream gives it
      // to the encoder in EncodeBegin instead.
      return out.StartTransaction();
    case Call::kEndTransaction:
      return out.EndTransaction();
    case Call::kStartCommand:
      return out.StartCommand(static_cast<short>(r.clientProduct), static_cast<unsigned short>(r.clientId));
    case Call::kEndCommand:
      return out.EndCommand();
    case Call::kAddObject:
      return out.AddObject(r.uid);
    case Call::kModifyObject:
      return out.ModifyObject(r.uid);
    case Call::kEndObjectUpdate:
      return out.EndObjectUpdate();
    case Call::kDeleteObject:
      return out.DeleteObject(r.uid);
    case Call::kSetAttributeChar:
      return out.SetAttributeChar(attribute, static_cast<char>(r.integer));
    case Call::kSetAttributeShort:
      return out.SetAttributeShort(attribute, static_cast<short>(r.integer));
    case Call::kSetAttributeLong:
      return out.SetAttributeLong(attribute, r.integer);
    case Call::kSetAttributeDouble:
      return out.SetAttributeDouble(attribute, r.number);
    case Call::kSetAttributeString:
      return out.SetAttributeString(attribute, r.text);
    case Call::kSetAttributePoint:
      return out.SetAttributePoint(attribute, r.point);
    case Call::kSetAttributeBool:
      return out.SetAttributeBool(attribute, r.flag);
    case Call::kSetAttributeMeasure:
      // Measures and angles share r.integer with the plain integers, and a DMeasure shares
      // r.number with the doubles. The call alone tells them apart, and the wrapper type is put
      // back here.
      return out.SetAttributeMeasure(attribute, QJT_Measure(r.integer));
    case Call::kSetAttributeDMeasure:
      return out.SetAttributeDMeasure(attribute, QJT_DMeasure(r.number));
    case Call::kSetAttributeAngle:
      return out.SetAttributeAngle(attribute, QJT_Angle(r.integer));
    case Call::kSetAttributeUID:
      return out.SetAttributeUID(attribute, r.uidValue);
    case Call::kSetAttributeDateTime:
      return out.SetAttributeDateTime(attribute, r.text);
    case Call::kDeleteAttribute:
      return out.DeleteAttribute(attribute);
    case Call::kAddChildRelation:
      return out.AddChildRelation(r.uid);
    case Call::kAddStrongChildRelation:
      return out.AddStrongChildRelation(r.uid);
    case Call::kAddParentRelation:
      return out.AddParentRelation(r.uid);
    case Call::kAddStrongParentRelation:
      return out.AddStrongParentRelation(r.uid);
    case Call::kDeleteRelation:
      return out.DeleteRelation(r.uid);
    case Call::kAddGeometry:
      return out.AddGeometry(r.geometry);
    case Call::kDeleteGeometry:
      return out.DeleteGeometry();
  }
  return 2;
}

RecordSink::~RecordSink() = default;

// This and the helpers below fill a local Record and return the result of OnRecord as that of the
// callback. The record is gone once OnRecord returns, so no address of it may be kept.
int RecordSink::Plain(Call call) {
  Record r;
  r.call = call;
  return OnRecord(r);
}

int RecordSink::Object(Call call, QJT_UID uid) {
  Record r;
  r.call = call;
  r.uid = uid;
  return OnRecord(r);
}

int RecordSink::Attribute(Call call, short attribute) {
  Record r;
  r.call = call;
  r.attribute = attribute;
  return OnRecord(r);
}

// The narrower types widen to 32 bits without loss, and the casts in Deliver bring back the same
// value.
int RecordSink::Integer(Call call, short attribute, std::int32_t value) {
  Record r;
  r.call = call;
  r.attribute = attribute;
  r.integer = value;
  return OnRecord(r);
}

int RecordSink::Text(Call call, short attribute, const char* value) {
  // Refused before OnRecord, which so never gets a null text from these callbacks; an empty one is
  // passed on.
  if (value == nullptr) return 2;
  Record r;
  r.call = call;
  r.attribute = attribute;
  r.text = value;
  return OnRecord(r);
}

int RecordSink::OnStartTransaction(unsigned short clientProduct) {
  Record r;
  r.call = Call::kStartTransaction;
  r.clientProduct = clientProduct;
  return OnRecord(r);
}

int RecordSink::OnEndTransaction(unsigned short clientProduct) {
  Record r;
  r.call = Call::kEndTransaction;
  r.clientProduct = clientProduct;
  return OnRecord(r);
}

int RecordSink::OnStartCommand(short clientProduct, unsigned short clientId) {
  Record r;
  r.call = Call::kStartCommand;
  r.clientProduct = clientProduct;
  r.clientId = clientId;
  return OnRecord(r);
}

int RecordSink::OnEndCommand() { return Plain(Call::kEndCommand); }
int RecordSink::OnAddObject(QJT_UID object) { return Object(Call::kAddObject, object); }
int RecordSink::OnDeleteObject(QJT_UID object) { return Object(Call::kDeleteObject, object); }
int RecordSink::OnModifyObject(QJT_UID object) { return Object(Call::kModifyObject, object); }
int RecordSink::OnEndObjectUpdate() { return Plain(Call::kEndObjectUpdate); }

int RecordSink::OnSetAttributeChar(short attribute, char value) {
  // Where plain char is unsigned, the byte 0xFF would widen to 255, outside the range of kChar;
  // through signed char it is -1 on every platform.
  return Integer(Call::kSetAttributeChar, attribute, static_cast<signed char>(value));
}
int RecordSink::OnSetAttributeShort(short attribute, short value) {
  return Integer(Call::kSetAttributeShort, attribute, value);
}
int RecordSink::OnSetAttributeLong(short attribute, std::int32_t value) {
  return Integer(Call::kSetAttributeLong, attribute, value);
}
int RecordSink::OnSetAttributeString(short attribute, const char* value) {
  return Text(Call::kSetAttributeString, attribute, value);
}

int RecordSink::OnSetAttributeDouble(short attribute, double value) {
  Record r;
  r.call = Call::kSetAttributeDouble;
  r.attribute = attribute;
  r.number = value;
  return OnRecord(r);
}

int RecordSink::OnSetAttributePoint(short attribute, QJT_Point value) {
  Record r;
  r.call = Call::kSetAttributePoint;
  r.attribute = attribute;
  r.point = value;
  return OnRecord(r);
}

int RecordSink::OnSetAttributeDateTime(short attribute, const char* value) {
  return Text(Call::kSetAttributeDateTime, attribute, value);
}

int RecordSink::OnSetAttributeBool(short attribute, bool value) {
  Record r;
  r.call = Call::kSetAttributeBool;
  r.attribute = attribute;
  r.flag = value;
  return OnRecord(r);
}

int RecordSink::OnSetAttributeMeasure(short attribute, QJT_Measure value) {
  return Integer(Call::kSetAttributeMeasure, attribute, value.value);
}

int RecordSink::OnSetAttributeDMeasure(short attribute, QJT_DMeasure value) {
  Record r;
  r.call = Call::kSetAttributeDMeasure;
  r.attribute = attribute;
  r.number = value.value;
  return OnRecord(r);
}

int RecordSink::OnSetAttributeAngle(short attribute, QJT_Angle value) {
  return Integer(Call::kSetAttributeAngle, attribute, value.value);
}

int RecordSink::OnSetAttributeUID(short attribute, QJT_UID value) {
  Record r;
  r.call = Call::kSetAttributeUID;
  r.attribute = attribute;
  // Stored in uidValue and not in uid, because Deliver and UidOf look there for the value of a
  // setter.
  r.uidValue = value;
  return OnRecord(r);
}

int RecordSink::OnDeleteAttribute(short attribute) { return Attribute(Call::kDeleteAttribute, attribute); }
int RecordSink::OnAddChildRelation(QJT_UID other) { return Object(Call::kAddChildRelation, other); }
int RecordSink::OnAddStrongChildRelation(QJT_UID other) {
  return Object(Call::kAddStrongChildRelation, other);
}
int RecordSink::OnAddParentRelation(QJT_UID other) { return Object(Call::kAddParentRelation, other); }
int RecordSink::OnAddStrongParentRelation(QJT_UID other) {
  return Object(Call::kAddStrongParentRelation, other);
}
int RecordSink::OnDeleteRelation(QJT_UID other) { return Object(Call::kDeleteRelation, other); }

int RecordSink::OnAddGeometry(QJT_Geometry* geometry) {
  // As with texts, null ends here with 2. The record carries the pointer, so the geometry must
  // stay alive until OnRecord returns.
  if (geometry == nullptr) return 2;
  Record r;
  r.call = Call::kAddGeometry;
  r.geometry = geometry;
  return OnRecord(r);
}

int RecordSink::OnDeleteGeometry() { return Plain(Call::kDeleteGeometry); }

}  // namespace qjt::schema
