#include "qjt/decoder.h"

#include "dictionary/kind_table.h"

cQJT_BufferDecoder::cQJT_BufferDecoder(unsigned short clientProduct, const QJT_DTD& dtd)
    : cQJT_BufferDecoder(clientProduct, dtd, QJT_DefaultScrambleTable()) {}

cQJT_BufferDecoder::cQJT_BufferDecoder(unsigned short clientProduct, const QJT_DTD& dtd,
                                       const QJT_ScrambleTable& table)
    : clientProduct(clientProduct), dtd(&dtd), kinds(std::make_shared<qjt::KindTable>(dtd)), table(table) {}

cQJT_BufferDecoder::cQJT_BufferDecoder(const cQJT_BufferDecoder& other) = default;
cQJT_BufferDecoder& cQJT_BufferDecoder::operator=(const cQJT_BufferDecoder& other) = default;
cQJT_BufferDecoder::~cQJT_BufferDecoder() = default;

// Decode is being written; until then every message is refused.
int cQJT_BufferDecoder::Decode(char*, QJT_InputInterface*) { return 1; }
