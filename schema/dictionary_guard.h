// DictionaryGuard: a producer's check of each call against the consumer's
// dictionary, in front of another output interface; it also notes the
// attribute number of the last attribute call, for the errors of those
// behind it. With a dictionary it refuses with 2, and says why:
// - a setter that is not the one of its attribute's kind (a SetAttributeLong
//   to a double; either text setter fits a text or a date-time attribute,
//   whose values arrive alike);
// - an attribute, set or deleted, that the dictionary does not hold with a
//   kind or that the object's type does not list;
// - AddObject, ModifyObject or DeleteObject of an object type the
//   dictionary does not have;
// - a SetAttributeShort of an enumerated attribute without a name (a list's
//   value that indexes no named entry, a bit set's bit that has none).
// Everything else goes to the interface behind unchanged: so do all calls
// without a dictionary, calls outside an object, and attribute calls on a
// number no message carries, which QJT_OrderCheck refuses. It follows the
// object being updated from the calls the interface behind accepted, and
// refers to the dictionary (which must outlive it) through an index of its
// own; one stream, one thread at a time.
#ifndef QJT_SCHEMA_DICTIONARY_GUARD_H
#define QJT_SCHEMA_DICTIONARY_GUARD_H

#include <cstdint>
#include <optional>
#include <string>

#include "qjt/dictionary.h"
#include "qjt/dictionary_index.h"
#include "qjt/interfaces.h"

namespace qjt::schema {

class DictionaryGuard : public QJT_OutputInterface {
 public:
  // Checks against "dtd" (not owned; null: checks nothing); calls go on to
  // "next" (not owned), which may be set later. Throws std::bad_alloc.
  explicit DictionaryGuard(const QJT_DTD* dtd, QJT_OutputInterface* next = nullptr);
  DictionaryGuard(const DictionaryGuard&) = delete;
  DictionaryGuard& operator=(const DictionaryGuard&) = delete;
  ~DictionaryGuard() override;

  // The interface behind, and a new stream: no object is being updated.
  void SetNext(QJT_OutputInterface* next);
  // Why the last call was refused here; empty when it was not.
  const std::string& Reason() const { return reason_; }
  // The attribute number of the last attribute call.
  short Attribute() const { return attribute_; }

  int StartTransaction() override;
  int EndTransaction() override;
  int StartCommand(short clientProduct, unsigned short clientId) override;
  int EndCommand() override;
  int AddObject(QJT_UID object) override;
  int ModifyObject(QJT_UID object) override;
  int EndObjectUpdate() override;
  int DeleteObject(QJT_UID object) override;
  int SetAttributeChar(short attribute, char value) override;
  int SetAttributeShort(short attribute, short value) override;
  int SetAttributeLong(short attribute, std::int32_t value) override;
  int SetAttributeDouble(short attribute, double value) override;
  int SetAttributeString(short attribute, const char* value) override;
  int SetAttributePoint(short attribute, QJT_Point value) override;
  int SetAttributeBool(short attribute, bool value) override;
  int SetAttributeMeasure(short attribute, QJT_Measure value) override;
  int SetAttributeDMeasure(short attribute, QJT_DMeasure value) override;
  int SetAttributeAngle(short attribute, QJT_Angle value) override;
  int SetAttributeUID(short attribute, QJT_UID value) override;
  int SetAttributeDateTime(short attribute, const char* value) override;
  int DeleteAttribute(short attribute) override;
  int AddChildRelation(QJT_UID other) override;
  int AddStrongChildRelation(QJT_UID other) override;
  int AddParentRelation(QJT_UID other) override;
  int AddStrongParentRelation(QJT_UID other) override;
  int DeleteRelation(QJT_UID other) override;
  int AddGeometry(QJT_Geometry* geometry) override;
  int DeleteGeometry() override;
  unsigned short GetClientProduct() override;

 private:
  // Refuses with 2 for "reason".
  int Refuse(std::string reason);
  // Whether "call" on "attribute" fits the dictionary (else refused, with
  // the reason); "kind" is the kind the setter writes (null for
  // DeleteAttribute). Outside an object everything fits here.
  bool Fits(const char* call, short attribute, const QJT_AttributeKind* kind);
  bool Sets(const char* call, short attribute, QJT_AttributeKind kind);
  bool KnownType(const char* call, QJT_UID object);
  // An object step: the type known, then passed on.
  int Begin(const char* call, QJT_UID object, int (QJT_OutputInterface::*step)(QJT_UID));

  std::optional<QJT_DictionaryIndex> index_;
  QJT_OutputInterface* next_;
  const QJT_ObjectTypeEntry* object_ = nullptr;  // the type of the object being updated
  short attribute_ = 0;
  std::string reason_;
};

}  // namespace qjt::schema

#endif  // QJT_SCHEMA_DICTIONARY_GUARD_H
