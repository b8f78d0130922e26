/*
 * Takes each call through three steps: Begin opens a transaction or checks that one is open, the
 * call is made on guard_, and Made turns its result into a Step. Calls travel from guard_ through
 * check_ to the encoder's interface, a chain that Begin sets up anew for each transaction.
 * command_ and object_ hold the places of accepted calls only, and Refusal reads them to explain
 * what the chain refused.
 */
#include "schema/message_stream.h"

#include <utility>

namespace qjt::schema {
namespace {

// Relies on the order of Call: from kSetAttributeChar on come the setters, DeleteAttribute, the
// relations and the geometries. EndObjectUpdate stands earlier and is therefore named on its own.
bool IsItem(Call call) { return call >= Call::kSetAttributeChar || call == Call::kEndObjectUpdate; }

bool IsAttributeCall(Call call) { return call >= Call::kSetAttributeChar && call <= Call::kDeleteAttribute; }

// The attribute numbers "call" carries, as runs ("1..992 and 1000..32767"),
// worked out once from the rule itself.
const std::string& CarriedNumbers(QJT_AttributeCall call) {
  static const auto spell = [](QJT_AttributeCall c) {
    std::string runs;
    std::int32_t first = 0;
    bool in = false;
    // Runs one past the largest short: at 32768 carried is false without a look-up, which closes a
    // run that reaches 32767.
    for (std::int32_t n = -32768; n <= 32768; ++n) {
      const bool carried = n <= 32767 && QJT_CarriesAttribute(c, static_cast<short>(n));
      if (carried && !in) first = n;
      if (!carried && in) {
        runs += (runs.empty() ? "" : " and ") + std::to_string(first) + ".." + std::to_string(n - 1);
      }
      in = carried;
    }
    return runs;
  };
  static const std::string sets = spell(QJT_CallSetAttribute);
  static const std::string deletions = spell(QJT_CallDeleteAttribute);
  return call == QJT_CallDeleteAttribute ? deletions : sets;
}

}  // namespace

MessageStream::MessageStream(cQJT_BufferEncoder& encoder, bool plain, std::string unit,
                             const QJT_DTD* dictionary)
    : encoder_(encoder), plain_(plain), unit_(std::move(unit)), guard_(dictionary) {}

MessageStream::~MessageStream() = default;

MessageStream::Step MessageStream::Take(const Record& record, std::int64_t at) {
  return Take(record.call, static_cast<unsigned short>(record.clientProduct), at,
              [&record](QJT_OutputInterface& out) { return Deliver(record, out); });
}

bool MessageStream::Begin(Call call, unsigned short clientProduct, std::int64_t at) {
  error_.clear();
  if (!inTransaction_) {
    if (call != Call::kStartTransaction) {
      error_ =
          std::string(ShapeOf(call).name) + " outside a transaction: a message begins with StartTransaction";
      return false;
    }
    QJT_OutputInterface* out = nullptr;
    // The order matters: the encoder supplies out, the new check wraps it, and SetNext points the
    // guard at that check and drops the previous object's type.
    encoder_.EncodeBegin(clientProduct, out);
    check_.emplace(out);
    guard_.SetNext(&*check_);
    inTransaction_ = true;
    begun_ = at;
    command_.reset();
    object_.reset();
  } else if (call == Call::kStartTransaction) {
    error_ = "StartTransaction inside the transaction begun at " + Place(begun_);
    return false;
  }
  return true;
}

QJT_OutputInterface& MessageStream::Front() { return guard_; }

MessageStream::Step MessageStream::Made(Call call, std::int64_t at, int result) {
  if (result != 0) {
    error_ = Refusal(call);
    return Step::kRefused;
  }
  switch (call) {
    case Call::kStartCommand:
      command_ = at;
      break;
    case Call::kEndCommand:
      command_.reset();
      break;
    case Call::kAddObject:
    case Call::kModifyObject:
      object_ = at;
      break;
    case Call::kEndObjectUpdate:
      object_.reset();
      break;
    case Call::kEndTransaction: {
      // Closed before encoding, so that after a message that is too long the next StartTransaction
      // is still accepted.
      inTransaction_ = false;
      const int ended = plain_ ? encoder_.EncodeEndPlain(message_) : encoder_.EncodeEnd(message_);
      if (ended != 0) {
        error_ = "the message is too long for the encoder";
        return Step::kRefused;
      }
      return Step::kMessage;
    }
    default:
      break;
  }
  return Step::kTaken;
}

std::string MessageStream::Refusal(Call call) const {
  if (!guard_.Reason().empty()) return guard_.Reason();
  const std::string name = ShapeOf(call).name;
  // The innermost open group is blamed first: EndCommand with both an object and a command open
  // reports the missing EndObjectUpdate.
  if (object_) {
    if (IsAttributeCall(call)) {
      const QJT_AttributeCall kind =
          call == Call::kDeleteAttribute ? QJT_CallDeleteAttribute : QJT_CallSetAttribute;
      return name + " of attribute " + std::to_string(guard_.Attribute()) + ": no message carries it back (" +
             (kind == QJT_CallDeleteAttribute ? "a deletion" : "a set") + " carries attributes " +
             CarriedNumbers(kind) + ")";
    }
    return name + " inside the object begun at " + Place(*object_) + " (EndObjectUpdate missing)";
  }
  if (IsItem(call)) return name + " outside an object: AddObject or ModifyObject begins one";
  if (command_) return name + " inside the command begun at " + Place(*command_) + " (EndCommand missing)";
  // Left by elimination: no object or command is open, and the call is no item.
  return "EndCommand outside a command";
}

bool MessageStream::End() {
  error_.clear();
  if (!inTransaction_) return true;
  error_ = "the stream ends inside the transaction begun at " + Place(begun_) + " (EndTransaction missing)";
  return false;
}

}  // namespace qjt::schema
