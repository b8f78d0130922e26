// QJT_DumpWriter: the trace of a dump and its nesting level. One writing
// operation per trace record, shared by the output and the input dump so that
// both sides write the same text for the same calls. Owns where it writes (a
// file is closed by the destructor). Without a trace every operation does
// nothing, not even a change of level. Lines are indented by the level, up to 16 levels deep:
// the level itself goes on counting. Not synchronised.
#ifndef QJT_DIAGNOSTICS_DUMP_WRITER_H
#define QJT_DIAGNOSTICS_DUMP_WRITER_H

#include <cstdint>

#include "core/text_out.h"
#include "qjt/geometry.h"
#include "qjt/types.h"

namespace qjt {

class QJT_DumpWriter {
 public:
  // Writes the trace to "out" (a TextOut that writes nowhere: no trace).
  explicit QJT_DumpWriter(TextOut out);
  QJT_DumpWriter(const QJT_DumpWriter&) = delete;
  QJT_DumpWriter& operator=(const QJT_DumpWriter&) = delete;

  // The result of an end of transaction or command, given the receiver's
  // result and called after the closing line: a non-zero result as it is,
  // otherwise 2 when the trace is unbalanced. A command is balanced when it
  // leaves the level of its transaction's frame (1); a transaction, 0.
  // Without a trace nothing is unbalanced.
  int TransactionEndResult(int receiverResult) const;
  int CommandEndResult(int receiverResult) const;

  // The ends of transactions and commands flush the trace.
  void StartTransaction();
  void EndTransaction();
  void StartCommand(short clientProduct, unsigned short clientId);
  void EndCommand();
  void AddObject(QJT_UID object);
  void ModifyObject(QJT_UID object);
  void EndObjectUpdate();
  void DeleteObject(QJT_UID object);
  void Char(short attribute, char value);
  void Short(short attribute, short value);
  void Long(short attribute, std::int32_t value);
  void Double(short attribute, double value);
  // REQUIRES: "value" is not null (for String and DateTime).
  void String(short attribute, const char* value);
  void Point(short attribute, QJT_Point value);
  void Bool(short attribute, bool value);
  void Measure(short attribute, QJT_Measure value);
  void DMeasure(short attribute, QJT_DMeasure value);
  void Angle(short attribute, QJT_Angle value);
  void UID(short attribute, QJT_UID value);
  void DateTime(short attribute, const char* value);
  void DeleteAttribute(short attribute);
  void ChildRelation(QJT_UID other);
  void StrongChildRelation(QJT_UID other);
  void ParentRelation(QJT_UID other);
  void StrongParentRelation(QJT_UID other);
  void DeleteRelation(QJT_UID other);
  void Geometry(const QJT_Geometry& geometry);
  void DeleteGeometry();

 private:
  void Indent();
  // Indents, then prints (the start of) a line.
  void Line(const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;
  // Raise and lower the level; they wrap rather than overflow.
  void Open();
  void Close();
  void Relation(const char* name, QJT_UID other);
  void Polyline(const QJT_Polyline& polyline);

  TextOut out;
  std::int32_t level;
};

}  // namespace qjt

#endif  // QJT_DIAGNOSTICS_DUMP_WRITER_H
