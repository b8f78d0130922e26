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
  if (message == nullptr || receiver == nullptr) return 1;
  const std::size_t n = std::strlen(message);
  if (n < 3) return 1;  // too short to be a message: left as it is
  qjt::UnscrambleMessage(message, n, table);
  return qjt::ParseMessage(message, receiver, clientProduct, kinds->Get()) == qjt::kParseOk ? 0 : 1;
}
