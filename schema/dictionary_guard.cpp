/*
 * Puts a filter in front of another output interface: object and attribute calls are compared with
 * a dictionary, then passed to next_ or refused with 2 and a text in reason_. Begin stores the
 * object's type entry in object_ once the interface behind accepts the step, and Fits tests
 * attribute calls against that entry until an accepted EndObjectUpdate. object_ is set only when
 * index_ holds a dictionary, so a non-null object_ also means that index_ can be dereferenced.
 * next_ is used unchecked and must be set before the first call.
 */
#include "schema/dictionary_guard.h"

#include <string>
#include <utility>

#include "qjt/order_check.h"
#include "schema/stream_schema.h"

namespace qjt::schema {
namespace {

// The setter that writes values of "kind", as the decoder delivers them.
Call SetterOf(QJT_AttributeKind kind) {
  switch (kind) {
    case QJT_AttributeKind::kChar:
      return Call::kSetAttributeChar;
    case QJT_AttributeKind::kShort:
      return Call::kSetAttributeShort;
    case QJT_AttributeKind::kLong:
      return Call::kSetAttributeLong;
    case QJT_AttributeKind::kString:
    case QJT_AttributeKind::kMultiString:
    case QJT_AttributeKind::kMultiDouble:
      return Call::kSetAttributeString;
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
  }
  return Call::kSetAttributeShort;
}

// Whether two setters give the consumer the same call: the two text setters
// do (a date-time arrives as a text, so a decoded stream sets it with
// SetAttributeString); every other setter only itself.
bool SameValues(Call a, Call b) {
  const auto text = [](Call c) { return c == Call::kSetAttributeString || c == Call::kSetAttributeDateTime; };
  return a == b || (text(a) && text(b));
}

// Spells a thing for a refusal text, with its name only if it has one: number 12 named Width gives
// attribute 12 "Width", and a null or empty name gives just attribute 12.
std::string Named(const char* what, std::int32_t number, const char* name) {
  std::string text = std::string(what) + " " + std::to_string(number);
  if (name != nullptr && *name != '\0') text += " \"" + std::string(name) + "\"";
  return text;
}

// Whether "value" of enumerated type "e" has a name: a list's value is an
// index of a named entry, a bit set's set bits are all named.
bool HasNames(const QJT_DTDEnumerator& e, short value) {
  const std::int32_t count = e.values != nullptr && e.valueCount > 0 ? e.valueCount : 0;
  if (e.kind == 1) {
    // Going through unsigned short keeps the sign from spreading: -32768 becomes 0x8000, which is
    // bit 15 alone.
    const auto bits = static_cast<std::uint32_t>(static_cast<unsigned short>(value));
    for (std::int32_t bit = 0; bit < 16; ++bit) {
      // With three named bits, 5 (bits 0 and 2) passes, while 8 (bit 3) fails at bit >= count
      // before values[3] is read. 0 sets no bit, so it passes for any bit set.
      if ((bits >> bit & 1u) != 0 && (bit >= count || e.values[bit] == nullptr)) return false;
    }
    return true;
  }
  // A list counts from 0: of three named values, 0 to 2 pass. The bounds are tested before the
  // array is read, and a null entry is a gap that fails.
  return value >= 0 && value < count && e.values[value] != nullptr;
}

}  // namespace

DictionaryGuard::DictionaryGuard(const QJT_DTD* dtd, QJT_OutputInterface* next) : next_(next) {
  // Without a dictionary index_ stays empty: KnownType then accepts any type and Begin never sets
  // object_, which turns off the attribute checks too.
  if (dtd != nullptr) index_.emplace(*dtd);
}

DictionaryGuard::~DictionaryGuard() = default;

void DictionaryGuard::SetNext(QJT_OutputInterface* next) {
  next_ = next;
  // Left in place, the old entry would have attribute calls of the new stream checked against an
  // object of the previous one.
  object_ = nullptr;
  reason_.clear();
}

int DictionaryGuard::Refuse(std::string reason) {
  reason_ = std::move(reason);
  return 2;
}

// Looks at the type half of the uid only, not at the id. It does not clear reason_, so the caller
// must do that first, or an earlier text would outlive an accepted call.
bool DictionaryGuard::KnownType(const char* call, QJT_UID object) {
  if (!index_ || index_->ObjectType(object.type) != nullptr) return true;
  Refuse(std::string(call) + " of " + Named("object type", object.type, nullptr) +
         ": the dictionary has no such object type");
  return false;
}

int DictionaryGuard::Begin(const char* call, QJT_UID object, int (QJT_OutputInterface::*step)(QJT_UID)) {
  reason_.clear();
  if (!KnownType(call, object)) return 2;
  const int result = (next_->*step)(object);
  // Set only after the interface behind has accepted: a refused ModifyObject inside an open object
  // leaves object_ at the type of the open one, to which later setters still belong.
  if (result == 0 && index_) object_ = index_->ObjectType(object.type);
  return result;
}

bool DictionaryGuard::Fits(const char* call, short attribute, const QJT_AttributeKind* kind) {
  reason_.clear();
  // Noted before any return, so that Attribute() has the number even when the call is passed on
  // and refused further back; MessageStream puts it in its error.
  attribute_ = attribute;
  // Outside an object, and for a number no message carries, the interface
  // behind says what is wrong.
  const QJT_AttributeCall carried = kind != nullptr ? QJT_CallSetAttribute : QJT_CallDeleteAttribute;
  if (object_ == nullptr || !QJT_CarriesAttribute(carried, attribute)) return true;
  const QJT_AttributeEntry* entry = index_->Attribute(attribute);
  const std::string what = std::string(call) + " on " +
                           Named("attribute", attribute, entry != nullptr ? entry->name : nullptr) + ": ";
  if (entry == nullptr || !entry->delivered) {
    Refuse(what + (entry == nullptr ? "the dictionary has no such attribute"
                                    : "the dictionary gives it no kind, so its values are never delivered"));
    return false;
  }
  // Setters are compared, not kinds: SetAttributeString passes kString and still fits a
  // kMultiString attribute, since both map to that setter. SetAttributeLong on a kDouble attribute
  // gives two different setters and is refused. A deletion writes no value and skips this step.
  if (kind != nullptr && !SameValues(SetterOf(*kind), SetterOf(entry->kind))) {
    Refuse(what + "its kind is " + QJT_AttributeTypeName(entry->kind) + ", which " +
           ShapeOf(SetterOf(entry->kind)).name + " sets");
    return false;
  }
  const QJT_DTDObject* type = object_->type;
  bool listed = false;
  // Stops at the first match. A null type or an empty attribute list leaves listed false, so the
  // attribute is refused.
  for (std::int32_t k = 0; type != nullptr && k < type->attributeCount && !listed; ++k) {
    listed = type->attributes[k] == attribute;
  }
  if (!listed) {
    Refuse(what + Named("object type", object_->number, object_->name) + " does not list it");
    return false;
  }
  return true;
}

int DictionaryGuard::StartTransaction() {
  // Cleared before forwarding, here and in the other calls that need no check: MessageStream takes
  // a non-empty Reason() as the guard's own refusal, so an old text would hide why the interface
  // behind refused.
  reason_.clear();
  return next_->StartTransaction();
}
int DictionaryGuard::EndTransaction() {
  reason_.clear();
  return next_->EndTransaction();
}
int DictionaryGuard::StartCommand(short clientProduct, unsigned short clientId) {
  reason_.clear();
  return next_->StartCommand(clientProduct, clientId);
}
int DictionaryGuard::EndCommand() {
  reason_.clear();
  return next_->EndCommand();
}
int DictionaryGuard::AddObject(QJT_UID object) {
  return Begin("AddObject", object, &QJT_OutputInterface::AddObject);
}
int DictionaryGuard::ModifyObject(QJT_UID object) {
  return Begin("ModifyObject", object, &QJT_OutputInterface::ModifyObject);
}
int DictionaryGuard::EndObjectUpdate() {
  reason_.clear();
  const int result = next_->EndObjectUpdate();
  // After a refused end the object still counts as open, and its attributes go on being checked.
  if (result == 0) object_ = nullptr;
  return result;
}
int DictionaryGuard::DeleteObject(QJT_UID object) {
  reason_.clear();
  return KnownType("DeleteObject", object) ? next_->DeleteObject(object) : 2;
}

// Setters: the attribute checked for the kind the call writes.

bool DictionaryGuard::Sets(const char* call, short attribute, QJT_AttributeKind kind) {
  return Fits(call, attribute, &kind);
}

int DictionaryGuard::SetAttributeChar(short attribute, char value) {
  return Sets("SetAttributeChar", attribute, QJT_AttributeKind::kChar)
             ? next_->SetAttributeChar(attribute, value)
             : 2;
}

int DictionaryGuard::SetAttributeShort(short attribute, short value) {
  if (!Sets("SetAttributeShort", attribute, QJT_AttributeKind::kShort)) return 2;
  // Fetched again because Fits checks the kind but not the value. Outside an object entry is null,
  // and the value goes on without a look at its names.
  const QJT_AttributeEntry* entry = object_ != nullptr ? index_->Attribute(attribute) : nullptr;
  if (entry != nullptr && entry->enumerator != nullptr && !HasNames(*entry->enumerator, value)) {
    return Refuse("SetAttributeShort on " + Named("attribute", attribute, entry->name) + ": " +
                  std::to_string(value) + " is no value of enumerated type \"" +
                  (entry->enumerator->name != nullptr ? entry->enumerator->name : "") + "\"");
  }
  return next_->SetAttributeShort(attribute, value);
}

int DictionaryGuard::SetAttributeLong(short attribute, std::int32_t value) {
  return Sets("SetAttributeLong", attribute, QJT_AttributeKind::kLong)
             ? next_->SetAttributeLong(attribute, value)
             : 2;
}

int DictionaryGuard::SetAttributeDouble(short attribute, double value) {
  return Sets("SetAttributeDouble", attribute, QJT_AttributeKind::kDouble)
             ? next_->SetAttributeDouble(attribute, value)
             : 2;
}

int DictionaryGuard::SetAttributeString(short attribute, const char* value) {
  return Sets("SetAttributeString", attribute, QJT_AttributeKind::kString)
             ? next_->SetAttributeString(attribute, value)
             : 2;
}

int DictionaryGuard::SetAttributePoint(short attribute, QJT_Point value) {
  return Sets("SetAttributePoint", attribute, QJT_AttributeKind::kPoint)
             ? next_->SetAttributePoint(attribute, value)
             : 2;
}

int DictionaryGuard::SetAttributeBool(short attribute, bool value) {
  return Sets("SetAttributeBool", attribute, QJT_AttributeKind::kBool)
             ? next_->SetAttributeBool(attribute, value)
             : 2;
}

int DictionaryGuard::SetAttributeMeasure(short attribute, QJT_Measure value) {
  return Sets("SetAttributeMeasure", attribute, QJT_AttributeKind::kMeasure)
             ? next_->SetAttributeMeasure(attribute, value)
             : 2;
}

int DictionaryGuard::SetAttributeDMeasure(short attribute, QJT_DMeasure value) {
  return Sets("SetAttributeDMeasure", attribute, QJT_AttributeKind::kDMeasure)
             ? next_->SetAttributeDMeasure(attribute, value)
             : 2;
}

int DictionaryGuard::SetAttributeAngle(short attribute, QJT_Angle value) {
  return Sets("SetAttributeAngle", attribute, QJT_AttributeKind::kAngle)
             ? next_->SetAttributeAngle(attribute, value)
             : 2;
}

int DictionaryGuard::SetAttributeUID(short attribute, QJT_UID value) {
  return Sets("SetAttributeUID", attribute, QJT_AttributeKind::kUID)
             ? next_->SetAttributeUID(attribute, value)
             : 2;
}

int DictionaryGuard::SetAttributeDateTime(short attribute, const char* value) {
  return Sets("SetAttributeDateTime", attribute, QJT_AttributeKind::kDateTime)
             ? next_->SetAttributeDateTime(attribute, value)
             : 2;
}

int DictionaryGuard::DeleteAttribute(short attribute) {
  // The null kind makes Fits ask for the numbers a deletion can carry and skip the kind, but the
  // attribute must still be delivered and listed by the object's type.
  return Fits("DeleteAttribute", attribute, nullptr) ? next_->DeleteAttribute(attribute) : 2;
}

// Relations and geometries name no attribute.

int DictionaryGuard::AddChildRelation(QJT_UID other) {
  reason_.clear();
  return next_->AddChildRelation(other);
}
int DictionaryGuard::AddStrongChildRelation(QJT_UID other) {
  reason_.clear();
  return next_->AddStrongChildRelation(other);
}
int DictionaryGuard::AddParentRelation(QJT_UID other) {
  reason_.clear();
  return next_->AddParentRelation(other);
}
int DictionaryGuard::AddStrongParentRelation(QJT_UID other) {
  reason_.clear();
  return next_->AddStrongParentRelation(other);
}
int DictionaryGuard::DeleteRelation(QJT_UID other) {
  reason_.clear();
  return next_->DeleteRelation(other);
}
int DictionaryGuard::AddGeometry(QJT_Geometry* geometry) {
  reason_.clear();
  return next_->AddGeometry(geometry);
}
int DictionaryGuard::DeleteGeometry() {
  reason_.clear();
  return next_->DeleteGeometry();
}

// Leaves reason_ alone, so asking for the product does not lose the text of the last refusal.
unsigned short DictionaryGuard::GetClientProduct() { return next_->GetClientProduct(); }

}  // namespace qjt::schema
