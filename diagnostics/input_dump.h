// QJT_InputDump: a consumer-side trace. Every call is written to the trace
// file, then passed on to the receiver, whose result it returns. It owns its
// trace file only; the receiver must outlive it. Made and taken away by
// QJT_Debug::AddDump / RemoveDump. Not synchronised.
#ifndef QJT_DIAGNOSTICS_INPUT_DUMP_H
#define QJT_DIAGNOSTICS_INPUT_DUMP_H

#include "diagnostics/dump_writer.h"
#include "qjt/interfaces.h"

namespace qjt {

class QJT_InputDump : public QJT_InputInterface {
 public:
  // Traces to "out" (one that writes nowhere: no trace).
  // REQUIRES: "receiver" is not null.
  QJT_InputDump(QJT_InputInterface* receiver, TextOut out);
  QJT_InputDump(const QJT_InputDump&) = delete;
  QJT_InputDump& operator=(const QJT_InputDump&) = delete;
  ~QJT_InputDump() override;

  QJT_InputInterface* Receiver() const { return receiver; }

  int OnStartTransaction(unsigned short clientProduct) override;
  // A zero result of the receiver becomes 2 when the transaction is unbalanced.
  int OnEndTransaction(unsigned short clientProduct) override;
  int OnStartCommand(short clientProduct, unsigned short clientId) override;
  // A zero result of the receiver becomes 2 when the command is unbalanced.
  int OnEndCommand() override;
  int OnAddObject(QJT_UID object) override;
  int OnDeleteObject(QJT_UID object) override;
  int OnModifyObject(QJT_UID object) override;
  int OnEndObjectUpdate() override;
  int OnSetAttributeChar(short attribute, char value) override;
  int OnSetAttributeShort(short attribute, short value) override;
  int OnSetAttributeLong(short attribute, std::int32_t value) override;
  // A null text or geometry: 2, nothing written, the receiver is not called.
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
  QJT_DumpWriter writer;
  QJT_InputInterface* receiver;  // not owned, never null
};

}  // namespace qjt

#endif  // QJT_DIAGNOSTICS_INPUT_DUMP_H
