// MessageStream: the one loop from a stream of producer calls to messages,
// for every front end (the JSON Lines of the JSON component and the `qjt`
// tool, the Python module's records, the fuzz targets). A message begins at
// StartTransaction and ends at EndTransaction; every call passes
// QJT_OrderCheck, which refuses what comes out of order and what no message
// carries back, and, given the consumer's dictionary, a DictionaryGuard. A
// call refused is named with the reason and the group it breaks, in the
// front end's words for a call's place ("line 3", "record 3"). It refers to
// the encoder and the dictionary, which must outlive it; one stream, one
// thread at a time. Per call it allocates nothing but an error's text.
#ifndef QJT_SCHEMA_MESSAGE_STREAM_H
#define QJT_SCHEMA_MESSAGE_STREAM_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "qjt/dictionary.h"
#include "qjt/encoder.h"
#include "qjt/interfaces.h"
#include "qjt/order_check.h"
#include "qjt/string.h"
#include "schema/dictionary_guard.h"
#include "schema/stream_schema.h"

namespace qjt::schema {

class MessageStream {
 public:
  // What became of a call.
  enum class Step {
    kTaken,    // made on the encoder
    kMessage,  // made, and it ended a message: Message() holds it
    kRefused,  // nothing was made of it: Error() says why
  };

  // Messages of "encoder" (not owned): scrambled, or with "plain" their plain
  // texts. "unit" names a call's place in errors ("line"). "dictionary" (may
  // be null; not owned) adds the dictionary's check. Throws std::bad_alloc.
  MessageStream(cQJT_BufferEncoder& encoder, bool plain, std::string unit,
                const QJT_DTD* dictionary = nullptr);
  MessageStream(const MessageStream&) = delete;
  MessageStream& operator=(const MessageStream&) = delete;
  ~MessageStream();

  // Takes "record", the call at place "at" (increasing along the stream).
  Step Take(const Record& record, std::int64_t at);
  // The same for a call that "deliver" makes on the interface it is given
  // (returning the call's result), as a reader of its own does: "call" is
  // that call, "clientProduct" a StartTransaction's number.
  template <typename Deliver>
  Step Take(Call call, unsigned short clientProduct, std::int64_t at, Deliver&& deliver) {
    if (!Begin(call, clientProduct, at)) return Step::kRefused;
    return Made(call, at, deliver(Front()));
  }
  // The stream ended: false, with Error() set, when a transaction is still
  // open.
  bool End();

  // The message of the last kMessage, until the next Take.
  QJT_String& Message() { return message_; }
  // Why the last call was refused (without its place, which the front end
  // spells): "EndCommand outside a command".
  const std::string& Error() const { return error_; }
  bool InTransaction() const { return inTransaction_; }

 private:
  // Opens the message at a StartTransaction; false (Error set) for a call
  // that cannot come where it stands.
  bool Begin(Call call, unsigned short clientProduct, std::int64_t at);
  // The first interface a call is made on.
  QJT_OutputInterface& Front();
  // What became of "call", made with "result".
  Step Made(Call call, std::int64_t at, int result);
  std::string Place(std::int64_t at) const { return unit_ + " " + std::to_string(at); }
  // Why the order check refused "call".
  std::string Refusal(Call call) const;

  cQJT_BufferEncoder& encoder_;
  bool plain_;
  std::string unit_;
  DictionaryGuard guard_;  // in front of the order check
  std::optional<QJT_OrderCheck> check_;
  // The places of the open transaction, command and object.
  bool inTransaction_ = false;
  std::int64_t begun_ = 0;
  std::optional<std::int64_t> command_;
  std::optional<std::int64_t> object_;
  QJT_String message_;
  std::string error_;
};

}  // namespace qjt::schema

#endif  // QJT_SCHEMA_MESSAGE_STREAM_H
