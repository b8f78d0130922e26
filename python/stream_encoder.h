// StreamEncoder: the Python encoder's engine. A RecordTarget on a
// cQJT_BufferEncoder that begins a message at each StartTransaction and keeps
// each finished message, scrambled or plain, until it is taken. Owns its
// encoder; one thread at a time.
#ifndef QJT_PYTHON_STREAM_ENCODER_H
#define QJT_PYTHON_STREAM_ENCODER_H

#include <pybind11/pybind11.h>

#include <vector>

#include "python/records.h"
#include "qjt/encoder.h"
#include "qjt/string.h"

namespace qjt::python {

class StreamEncoder : public RecordTarget {
 public:
  // "plain": keep the messages' plain texts instead of the scrambled ones.
  StreamEncoder(const QJT_ScrambleTable& table, bool plain);

  // Traces every call to the file "path" (see cQJT_BufferEncoder::SetDump);
  // the trace is complete once the encoder is destroyed.
  void TraceTo(const char* path) { encoder_.SetDump(path); }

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
  cQJT_BufferEncoder encoder_;
  QJT_OutputInterface* output_ = nullptr;
  QJT_ScrambleTable table_;
  bool plain_;
  bool inTransaction_ = false;
  QJT_String message_;  // reused: its buffer only grows
  std::vector<pybind11::bytes> messages_;
};

}  // namespace qjt::python

#endif  // QJT_PYTHON_STREAM_ENCODER_H
