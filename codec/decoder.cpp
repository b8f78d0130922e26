#include "qjt/decoder.h"

#include <cstring>

#include "codec/parser.h"
#include "codec/scramble.h"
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

int cQJT_BufferDecoder::Decode(char* message, QJT_InputInterface* receiver, QJT_DecodeReport* report,
                               QJT_Delivery delivery, const QJT_DecodeLimits& limits) {
  QJT_DecodeReport local;
  QJT_DecodeReport& r = report != nullptr ? *report : local;
  r = QJT_DecodeReport();
  r.result = 1;
  if (message == nullptr || receiver == nullptr) {
    r.fault = QJT_FaultNullArgument;
    return 1;
  }
  // Measured no further than one byte past the limit.
  const std::size_t n = limits.messageBytes == QJT_DecodeLimits::kOff
                            ? std::strlen(message)
                            : strnlen(message, limits.messageBytes + 1);
  // Too short to be a message, or too long: left as it is.
  if (n < 3) {
    r.fault = QJT_FaultTooShort;
    r.offset = static_cast<std::int64_t>(n);
    return 1;
  }
  if (n > limits.messageBytes) {
    r.fault = QJT_FaultLimit;
    r.offset = static_cast<std::int64_t>(limits.messageBytes);
    return 1;
  }
  qjt::UnscrambleMessage(message, n, table);
  const qjt::KindTable::Codes& codes = kinds->Get();
  // Clean only: a first read without delivery finds any fault or drop.
  const bool clean =
      delivery != QJT_DeliverCleanOnly ||
      (qjt::CheckMessage(message, clientProduct, codes, r, limits) == QJT_FaultNone && r.noKindDropped == 0);
  if (clean) qjt::ParseMessage(message, receiver, clientProduct, codes, r, limits);
  r.result = clean && r.fault == QJT_FaultNone ? 0 : 1;
  return r.result;
}
