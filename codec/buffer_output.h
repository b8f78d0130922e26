// QJT_BufferOutput: the message writer. Each operation of the output
// interface appends one record to the message buffer; EndTransaction marks
// the finished text, which stays in the blocks until the next transaction
// and is copied out once, by the encoder.
// Created, owned and destroyed only by the encoder; driven by one thread at
// a time.
#ifndef QJT_CODEC_BUFFER_OUTPUT_H
#define QJT_CODEC_BUFFER_OUTPUT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "codec/msg_out.h"
#include "codec/scramble.h"
#include "format/base64.h"
#include "qjt/interfaces.h"

class QJT_BufferOutput : public QJT_OutputInterface, public qjt::cTMsgOut<qjt::cBase64> {
 public:
  QJT_BufferOutput() = default;
  ~QJT_BufferOutput() override;
  QJT_BufferOutput(const QJT_BufferOutput&) = delete;
  QJT_BufferOutput& operator=(const QJT_BufferOutput&) = delete;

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

  // The number written into every transaction header (0 until set).
  void SetClientProduct(unsigned short number) { clientProduct = number; }
  // The length of the text of the last EndTransaction: the message from the
  // start of the transaction up to the first NUL written since. 0 after
  // StartTransaction and ClearText, and before the first EndTransaction.
  std::size_t TextLength() const { return textLength; }
  // Copies those TextLength() bytes (no terminator) to "dst". The text stays
  // in the blocks: records written after EndTransaction go behind it.
  void CopyText(char* dst) const { CopyPrefix(dst, textLength); }
  // Copies them to "dst" through "mixer", which scrambles as it copies.
  // REQUIRES: "mixer" made for TextLength() bytes, none copied yet.
  void MixText(char* dst, qjt::MessageMixer& mixer) const {
    ForEachPiece(textLength, [&dst, &mixer](const char* bytes, std::size_t count) {
      mixer.Copy(bytes, dst, count);
      dst += count;
    });
  }
  // Byte "i" of the text. REQUIRES: i < TextLength().
  char TextByte(std::size_t i) const { return ByteAt(i); }
  // The same text as a string, for inspection.
  std::string Text() const;
  void ClearText();

 private:
  // Reserves "n" bytes and returns the write position; the record is
  // written through a local pointer and committed with Commit.
  char* Room(std::size_t n) {
    Reserve(n);
    return cur;
  }
  void Commit(char* p) { cur = p; }
  int CloseRecord();
  int ObjectRecord(short key, QJT_UID object);
  // S(attribute) "{" L(value) "}".
  int LongValueRecord(short attribute, std::int32_t value);
  int RelationRecord(short key, QJT_UID other);
  int TextRecord(short attribute, const char* value);

  static constexpr std::size_t kNotEnded = static_cast<std::size_t>(-1);

  unsigned short clientProduct = 0;
  std::size_t textLength = 0;
  // Offset of the first NUL written since the buffer was last reset, which
  // is where the text stops; kNotEnded before the first EndTransaction.
  std::size_t firstEnd = kNotEnded;
};

#endif  // QJT_CODEC_BUFFER_OUTPUT_H
