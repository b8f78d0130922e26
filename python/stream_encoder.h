// StreamEncoder: the Python encoder's engine. A RecordTarget on a
// cQJT_BufferEncoder through the stream-to-messages loop every front end
// shares (schema/message_stream.h): it begins a message at each
// StartTransaction, refuses a call out of order or not carried back (and,
// given the consumer's dictionary, one that does not fit it) with the
// reason, and keeps each finished message, scrambled or plain, until it is
// taken. Owns its encoder; one thread at a time.
#ifndef QJT_PYTHON_STREAM_ENCODER_H
#define QJT_PYTHON_STREAM_ENCODER_H

#include <pybind11/pybind11.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "python/records.h"
#include "qjt/dictionary.h"
#include "qjt/encoder.h"
#include "qjt/scramble.h"
#include "qjt/text_sink.h"
#include "schema/message_stream.h"

namespace qjt::python {

class StreamEncoder : public RecordTarget {
 public:
  // "plain": keep the messages' plain texts instead of the scrambled ones;
  // else "keys", when given, scramble every message instead of keys from the
  // clock. "dictionary" (may be null) must outlive the encoder.
  // REQUIRES: not "plain" with "keys", and "keys" fit (QJT_ScrambleKeysFit).
  StreamEncoder(const QJT_ScrambleTable& table, bool plain, const std::optional<QJT_ScrambleKeys>& keys,
                const QJT_DTD* dictionary = nullptr);

  // Traces every call into "trace" (see cQJT_BufferEncoder::SetDump), which
  // must outlive the encoder; the trace is complete once it is destroyed.
  void TraceTo(std::string& trace) { encoder_.SetDump(QJT_TextSink{Append, &trace}); }

  // Needs the GIL: a message it ends is kept as bytes.
  bool Take(const schema::Record& record, std::size_t index, std::string& refusal) override;
  // The records ended: false, with "refusal" saying why, inside a
  // transaction.
  bool End(std::string& refusal);

  // The messages finished since the last TakeMessages, in order. Needs the GIL.
  std::vector<pybind11::bytes> TakeMessages();
  std::size_t PendingMessages() const { return messages_.size(); }

 private:
  static void Append(void* trace, const char* text, std::size_t length) {
    static_cast<std::string*>(trace)->append(text, length);
  }

  cQJT_BufferEncoder encoder_;
  schema::MessageStream stream_;  // plain texts when "keys_" scramble them
  std::optional<QJT_ScrambleKeys> keys_;
  QJT_ScrambleTable table_;
  std::vector<pybind11::bytes> messages_;
};

}  // namespace qjt::python

#endif  // QJT_PYTHON_STREAM_ENCODER_H
