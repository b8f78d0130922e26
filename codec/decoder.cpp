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
  return Decode(message, receiver, QJT_DecodeLimits());
}

int cQJT_BufferDecoder::Decode(char* message, QJT_InputInterface* receiver, const QJT_DecodeLimits& limits) {
  if (message == nullptr || receiver == nullptr) return 1;
  // Measured no further than one byte past the limit.
  const std::size_t n = limits.messageBytes == QJT_DecodeLimits::kOff
                            ? std::strlen(message)
                            : strnlen(message, limits.messageBytes + 1);
  if (n < 3) return 1;                    // too short to be a message: left as it is
  if (n > limits.messageBytes) return 1;  // the message-length limit: left as it is
  qjt::UnscrambleMessage(message, n, table);
  return qjt::ParseMessage(message, receiver, clientProduct, kinds->Get(), limits) == qjt::kParseOk ? 0 : 1;
}
