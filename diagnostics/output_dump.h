// QJT_OutputDump: a producer-side trace. Every call is written to the trace
// file, then passed on to the receiver, whose result it returns. It owns its
// trace file only; the receiver must outlive it. Made and taken away by
// QJT_Debug::AddDump / RemoveDump. Not synchronised.
#ifndef QJT_DIAGNOSTICS_OUTPUT_DUMP_H
#define QJT_DIAGNOSTICS_OUTPUT_DUMP_H

#include "diagnostics/dump_writer.h"
#include "qjt/interfaces.h"

namespace qjt {

class QJT_OutputDump : public QJT_OutputInterface {
 public:
  // Traces to "out" (one that writes nowhere: no trace).
  // REQUIRES: "receiver" is not null.
  QJT_OutputDump(QJT_OutputInterface* receiver, TextOut out);
  QJT_OutputDump(const QJT_OutputDump&) = delete;
  QJT_OutputDump& operator=(const QJT_OutputDump&) = delete;
  ~QJT_OutputDump() override;

  QJT_OutputInterface* Receiver() const { return receiver; }

  int StartTransaction() override;
  // A zero result of the receiver becomes 2 when the transaction is unbalanced.
  int EndTransaction() override;
  int StartCommand(short clientProduct, unsigned short clientId) override;
  // A zero result of the receiver becomes 2 when the command is unbalanced.
  int EndCommand() override;
  int AddObject(QJT_UID object) override;
  int ModifyObject(QJT_UID object) override;
  int EndObjectUpdate() override;
  int DeleteObject(QJT_UID object) override;
  int SetAttributeChar(short attribute, char value) override;
  int SetAttributeShort(short attribute, short value) override;
  int SetAttributeLong(short attribute, std::int32_t value) override;
  int SetAttributeDouble(short attribute, double value) override;
  // A null text or geometry: 2, nothing written, the receiver is not called.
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
  // Writes nothing.
  unsigned short GetClientProduct() override;

 private:
  QJT_DumpWriter writer;
  QJT_OutputInterface* receiver;  // not owned, never null
};

}  // namespace qjt

#endif  // QJT_DIAGNOSTICS_OUTPUT_DUMP_H
