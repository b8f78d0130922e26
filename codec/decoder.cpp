#include "qjt/decoder.h"

#include <cstring>
#include <memory>

#include "codec/parser.h"
#include "codec/scramble.h"
#include "core/thread_loan.h"
#include "dictionary/kind_table.h"

cQJT_BufferDecoder::cQJT_BufferDecoder(unsigned short clientProduct, const QJT_DTD& dtd)
    : cQJT_BufferDecoder(clientProduct, dtd, QJT_DefaultScrambleTable()) {}

cQJT_BufferDecoder::cQJT_BufferDecoder(unsigned short clientProduct, const QJT_DTD& dtd,
                                       const QJT_ScrambleTable& table)
    : clientProduct(clientProduct), dtd(&dtd), kinds(std::make_shared<qjt::KindTable>(dtd)), table(table) {}

cQJT_BufferDecoder::cQJT_BufferDecoder(const cQJT_BufferDecoder& other) = default;
cQJT_BufferDecoder& cQJT_BufferDecoder::operator=(const cQJT_BufferDecoder& other) = default;
cQJT_BufferDecoder::~cQJT_BufferDecoder() = default;

int cQJT_BufferDecoder::Decode(char* message, QJT_InputInterface* receiver) {
  return Decode(message, receiver, nullptr, QJT_DeliverTolerant, QJT_DecodeLimits());
}

int cQJT_BufferDecoder::Decode(char* message, QJT_InputInterface* receiver, const QJT_DecodeLimits& limits) {
  return Decode(message, receiver, nullptr, QJT_DeliverTolerant, limits);
}

namespace {

// The report a Decode fills, "report" or else "local", set to a read that
// failed until it is done.
QJT_DecodeReport& StartReport(QJT_DecodeReport* report, QJT_DecodeReport& local) {
  QJT_DecodeReport& r = report != nullptr ? *report : local;
  r = QJT_DecodeReport();
  r.result = 1;
  return r;
}

// False, with the fault in "r", when the message or the receiver is missing.
bool HasArguments(const char* message, const QJT_InputInterface* receiver, QJT_DecodeReport& r) {
  if (message != nullptr && receiver != nullptr) return true;
  r.fault = QJT_FaultNullArgument;
  return false;
}

// A message of "n" bytes is read only when it has at least 3 and at most
// the limit; otherwise the report says why and it is left as it is.
bool Admitted(std::size_t n, const QJT_DecodeLimits& limits, QJT_DecodeReport& r) {
  if (n < 3) {
    r.fault = QJT_FaultTooShort;
    r.offset = static_cast<std::int64_t>(n);
    return false;
  }
  if (n > limits.messageBytes) {
    r.fault = QJT_FaultLimit;
    r.offset = static_cast<std::int64_t>(limits.messageBytes);
    return false;
  }
  return true;
}

// Reads the plain "text", whose byte "n" is a NUL, onto "receiver" as
// "delivery" says, filling "r"; returns Decode's result.
int Replay(const char* text, std::size_t n, QJT_InputInterface* receiver, unsigned short clientProduct,
           const qjt::KindTable::Codes& codes, QJT_DecodeReport& r, QJT_Delivery delivery,
           const QJT_DecodeLimits& limits) {
  // Clean only: a first read without delivery finds any fault or drop.
  const bool clean =
      delivery != QJT_DeliverCleanOnly ||
      (qjt::CheckMessage(text, n, clientProduct, codes, r, limits) == QJT_FaultNone && r.noKindDropped == 0);
  if (clean) qjt::ParseMessage(text, n, receiver, clientProduct, codes, r, limits);
  r.result = clean && r.fault == QJT_FaultNone ? 0 : 1;
  return r.result;
}

// Unscrambles the "n" bytes at "src" into "dst", with the key table of a
// short period in "keyRoom"; true when a NUL was among them. Its own frame
// holds the mixer.
bool UnscrambleCopy(const char* src, std::size_t n, char* dst, unsigned char* keyRoom,
                    const QJT_ScrambleTable& table) {
  qjt::MessageMixer mixer(src[0], src[1], src[n - 1], n, table, keyRoom);
  mixer.Copy(src, dst, n);
  return mixer.SawNul();
}

// A copy of a read-only message, with room for the unscrambler's key table
// after it; the calling thread keeps one for the next message (see
// ThreadLoan).
struct MessageCopy {
  std::unique_ptr<char[]> bytes;
  std::size_t capacity = 0;  // text bytes, terminator included
};

// Room for "n" bytes and a terminator, and for the key table, while this
// object lives.
class CopyRoom {
 public:
  explicit CopyRoom(std::size_t n) {
    MessageCopy& copy = loan_.get();
    if (copy.capacity < n + 1) {
      copy.bytes.reset();  // the old text is not needed: freed before the new one is taken
      copy.capacity = 0;
      copy.bytes.reset(new char[n + 1 + qjt::MessageMixer::kKeyRoom]);
      copy.capacity = n + 1;
    }
    bytes_ = copy.bytes.get();
    keys_ = bytes_ + copy.capacity;
  }
  CopyRoom(const CopyRoom&) = delete;
  CopyRoom& operator=(const CopyRoom&) = delete;

  char* bytes() const { return bytes_; }
  unsigned char* keys() const { return reinterpret_cast<unsigned char*>(keys_); }

 private:
  qjt::ThreadLoan<MessageCopy, CopyRoom> loan_;
  char* bytes_ = nullptr;
  char* keys_ = nullptr;
};

}  // namespace

int cQJT_BufferDecoder::Decode(char* message, QJT_InputInterface* receiver, QJT_DecodeReport* report,
                               QJT_Delivery delivery, const QJT_DecodeLimits& limits) {
  QJT_DecodeReport local;
  QJT_DecodeReport& r = StartReport(report, local);
  if (!HasArguments(message, receiver, r)) return 1;
  // Measured no further than one byte past the limit.
  const std::size_t n = limits.messageBytes == QJT_DecodeLimits::kOff
                            ? std::strlen(message)
                            : strnlen(message, limits.messageBytes + 1);
  if (!Admitted(n, limits, r)) return 1;
  qjt::UnscrambleMessage(message, n, table);
  return Replay(message, n, receiver, clientProduct, kinds->Get(), r, delivery, limits);
}

int cQJT_BufferDecoder::Decode(const char* message, std::size_t length, QJT_InputInterface* receiver) {
  return Decode(message, length, receiver, nullptr, QJT_DeliverTolerant, QJT_DecodeLimits());
}

int cQJT_BufferDecoder::Decode(const char* message, std::size_t length, QJT_InputInterface* receiver,
                               const QJT_DecodeLimits& limits) {
  return Decode(message, length, receiver, nullptr, QJT_DeliverTolerant, limits);
}

int cQJT_BufferDecoder::Decode(const char* message, std::size_t length, QJT_InputInterface* receiver,
                               QJT_DecodeReport* report, QJT_Delivery delivery,
                               const QJT_DecodeLimits& limits) {
  QJT_DecodeReport local;
  QJT_DecodeReport& r = StartReport(report, local);
  if (!HasArguments(message, receiver, r)) return 1;
  // A message refused for its length is measured as the in-place Decode
  // measures it, up to a NUL: at most 3 bytes, or one past the limit.
  std::size_t n = length;
  if (n < 3) n = strnlen(message, n);
  if (n > limits.messageBytes) n = strnlen(message, limits.messageBytes + 1);
  if (!Admitted(n, limits, r)) return 1;
  const CopyRoom room(n);
  char* const plain = room.bytes();
  if (UnscrambleCopy(message, n, plain, room.keys(), table)) {
    // The in-place Decode stops at the NUL and takes the keys of the text
    // before it: unscrambled again, up to there.
    n = strnlen(message, n);
    if (!Admitted(n, limits, r)) return 1;
    UnscrambleCopy(message, n, plain, room.keys(), table);
  }
  plain[n] = '\0';
  return Replay(plain, n, receiver, clientProduct, kinds->Get(), r, delivery, limits);
}

int cQJT_BufferDecoder::Decode(const QJT_String& message, QJT_InputInterface* receiver) {
  return Decode(message, receiver, nullptr, QJT_DeliverTolerant, QJT_DecodeLimits());
}

int cQJT_BufferDecoder::Decode(const QJT_String& message, QJT_InputInterface* receiver,
                               const QJT_DecodeLimits& limits) {
  return Decode(message, receiver, nullptr, QJT_DeliverTolerant, limits);
}

int cQJT_BufferDecoder::Decode(const QJT_String& message, QJT_InputInterface* receiver,
                               QJT_DecodeReport* report, QJT_Delivery delivery,
                               const QJT_DecodeLimits& limits) {
  const char* const text = message;
  return Decode(text, static_cast<std::size_t>(message.GetLength()), receiver, report, delivery, limits);
}

int cQJT_BufferDecoder::DecodePlain(const char* message, std::size_t length, QJT_InputInterface* receiver,
                                    QJT_DecodeReport* report, QJT_Delivery delivery,
                                    const QJT_DecodeLimits& limits) {
  QJT_DecodeReport local;
  QJT_DecodeReport& r = StartReport(report, local);
  if (!HasArguments(message, receiver, r)) return 1;
  if (!Admitted(length, limits, r)) return 1;
  // The parser reads a zero-terminated text, which it ends at a NUL before
  // "length" as it would after unscrambling.
  const CopyRoom room(length);
  char* const plain = room.bytes();
  std::memcpy(plain, message, length);
  plain[length] = '\0';
  return Replay(plain, length, receiver, clientProduct, kinds->Get(), r, delivery, limits);
}

int cQJT_BufferDecoder::DecodePlain(const QJT_String& message, QJT_InputInterface* receiver,
                                    QJT_DecodeReport* report, QJT_Delivery delivery,
                                    const QJT_DecodeLimits& limits) {
  const char* const text = message;
  return DecodePlain(text, static_cast<std::size_t>(message.GetLength()), receiver, report, delivery, limits);
}
