// cQJT_BufferEncoder: the producer's entry. It owns one message writer (and
// the trace dump in front of it, if asked for), hands out the output
// interface, and gives back each finished message scrambled, or plain with
// EncodeEndPlain. One thread at a time per encoder; independent encoders may
// run on different threads.
//
// WARNING: a message holds one transaction, the last one begun before
// EncodeEnd. A StartTransaction after an EndTransaction discards the
// transaction before it, silently; end each message with EncodeEnd before
// the next StartTransaction. QJT_OrderCheck (qjt/order_check.h) in front of
// the output refuses that call and every other one out of order.
#ifndef QJT_ENCODER_H
#define QJT_ENCODER_H

#include "qjt/export.h"
#include "qjt/interfaces.h"
#include "qjt/scramble.h"
#include "qjt/string.h"
#include "qjt/text_sink.h"

class QJT_BufferOutput;

class QJT_EXPORT cQJT_BufferEncoder {
 public:
  cQJT_BufferEncoder();
  // Uses "table" in place of the default scramble table.
  explicit cQJT_BufferEncoder(const QJT_ScrambleTable& table);
  ~cQJT_BufferEncoder();
  cQJT_BufferEncoder(const cQJT_BufferEncoder&) = delete;
  cQJT_BufferEncoder& operator=(const cQJT_BufferEncoder&) = delete;

  // Creates the writer if needed; with a "path", replaces any dump by a new
  // one tracing to that file (one that cannot be opened traces nothing).
  // Returns 0; a failed allocation throws std::bad_alloc.
  int SetDump(const char* path);
  // The same, tracing into "trace" (see QJT_Debug::AddDump), which must
  // outlive the dump: until the next SetDump or the encoder's end.
  int SetDump(QJT_String& trace);
  // The same, handing the trace to "trace". REQUIRES: "trace.write" not null.
  int SetDump(const QJT_TextSink& trace);
  // Prepares the next message: stores "clientProduct", empties the finished
  // text and sets "output" to the interface to drive. Returns 0; a failed
  // allocation of the writer throws std::bad_alloc.
  int EncodeBegin(unsigned short clientProduct, QJT_OutputInterface*& output);
  // Gives the text of the last EndTransaction, scrambled when it has at
  // least 3 bytes. Returns 1 (message unchanged) before any writer exists,
  // and for a text too long for a QJT_String (2 GiB or more).
  int EncodeEnd(QJT_String& message);
  // The same, giving the plain text as the writer made it: what EncodeEnd
  // gives, unscrambled.
  int EncodeEndPlain(QJT_String& message);
  // The same with "keys" instead of keys drawn from the clock, so that the
  // same stream gives the same message: for tests and golden files (see
  // QJT_ScrambleKeys). Returns 1 also, with "message" unchanged, when the
  // keys do not fit (QJT_ScrambleKeysFit).
  int EncodeEnd(QJT_String& message, const QJT_ScrambleKeys& keys);
  // The interface handed out (the writer or the dump), or null.
  QJT_OutputInterface* GetOutput() const;
  // Uses "table" (copied) for the messages that follow.
  void SetScrambleTable(const QJT_ScrambleTable& table);

 private:
  QJT_OutputInterface* output;     // the writer, or an owned dump in front of it
  QJT_BufferOutput* bufferOutput;  // owned; deleted only by the destructor
  QJT_ScrambleTable table;
};

#endif  // QJT_ENCODER_H
