// StreamEncoder: the Python encoder's engine. A RecordTarget on a
// cQJT_BufferEncoder that begins a message at each StartTransaction and keeps
// each finished message, scrambled or plain, until it is taken. Owns its
// encoder; one thread at a time.
#ifndef QJT_PYTHON_STREAM_ENCODER_H
#define QJT_PYTHON_STREAM_ENCODER_H

#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>
#include <vector>

#include "python/records.h"
#include "qjt/encoder.h"
#include "qjt/string.h"
#include "qjt/text_sink.h"

namespace qjt::python {

class StreamEncoder : public RecordTarget {
 public:
  // "plain": keep the messages' plain texts instead of the scrambled ones.
  StreamEncoder(const QJT_ScrambleTable& table, bool plain);

  // Traces every call into "trace" (see cQJT_BufferEncoder::SetDump), which
  // must outlive the encoder; the trace is complete once it is destroyed.
  void TraceTo(std::string& trace) { encoder_.SetDump(QJT_TextSink{Append, &trace}); }

  QJT_OutputInterface& Output() override { return *output_; }
  void StartTransaction(unsigned short clientProduct) override;
  void EndTransaction() override;

  // The messages finished since the last TakeMessages, in order. Needs the
  // GIL, as do StartTransaction and EndTransaction.
  std::vector<pybind11::bytes> TakeMessages();
  std::size_t PendingMessages() const { return messages_.size(); }
  // Between a StartTransaction and its EndTransaction.
  bool InTransaction() const { return inTransaction_; }

 private:
  static void Append(void* trace, const char* text, std::size_t length) {
    static_cast<std::string*>(trace)->append(text, length);
  }

  cQJT_BufferEncoder encoder_;
  QJT_OutputInterface* output_ = nullptr;
  bool plain_;
  bool inTransaction_ = false;
  QJT_String message_;  // reused: its buffer only grows
  std::vector<pybind11::bytes> messages_;
};

}  // namespace qjt::python

#endif  // QJT_PYTHON_STREAM_ENCODER_H
