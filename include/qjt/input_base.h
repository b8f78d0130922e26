// QJT_InputBase: an input interface that accepts every call and does
// nothing, so that a consumer derives from it and overrides only the calls it
// needs. It holds no state: any number of streams and threads may use one.
#ifndef QJT_INPUT_BASE_H
#define QJT_INPUT_BASE_H

#include <cstdint>

#include "qjt/export.h"
#include "qjt/interfaces.h"

class QJT_EXPORT QJT_InputBase : public QJT_InputInterface {
 public:
  QJT_InputBase() = default;
  QJT_InputBase(const QJT_InputBase&) = default;
  QJT_InputBase& operator=(const QJT_InputBase&) = default;
  ~QJT_InputBase() override;

  // Each returns 0 (accepted) and does nothing.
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
};

#endif  // QJT_INPUT_BASE_H
