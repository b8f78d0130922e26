// The message parser: reads a plain (unscrambled) message text in one forward
// pass and replays it as calls on a QJT_InputInterface. The text's grammar is
// written at the top of the writer (codec/buffer_output.cpp).
//
// Faulty text never stops the parse below the top level: a faulty record is
// passed over and reading goes on, every group the receiver was told of is
// closed again (except a refused transaction). The first fault found, where
// it stood and the counts of what was delivered and lost go to a
// QJT_DecodeReport. Nothing past the terminating NUL (given the length of
// the buffer: past its last byte) is ever read.
#ifndef QJT_CODEC_PARSER_H
#define QJT_CODEC_PARSER_H

#include <cstddef>

#include "dictionary/kind_table.h"
#include "qjt/decode_report.h"
#include "qjt/decoder.h"
#include "qjt/interfaces.h"

namespace qjt {

// Parses the zero-terminated plain "text" onto "receiver", reading each
// attribute value in the kind that "kinds" gives its number. "clientProduct"
// only seeds the parse state. Texts and geometries handed to the receiver
// are lent for the duration of the call. A text value or geometry that
// passes "limits" is passed over without a call (its "messageBytes" is the
// decoder's to check). Fills every field of "report" but "result" and
// returns its fault (QJT_FaultNone: read without a fault).
// REQUIRES: "text" and "receiver" not null.
QJT_Fault ParseMessage(const char* text, QJT_InputInterface* receiver, unsigned short clientProduct,
                       const KindTable::Codes& kinds, QJT_DecodeReport& report,
                       const QJT_DecodeLimits& limits = QJT_DecodeLimits());

// Reads "text" as ParseMessage does, calling no receiver, and fills
// "report" alike (its "calls" stays 0). Returns the report's fault.
// REQUIRES: "text" not null.
QJT_Fault CheckMessage(const char* text, unsigned short clientProduct, const KindTable::Codes& kinds,
                       QJT_DecodeReport& report, const QJT_DecodeLimits& limits = QJT_DecodeLimits());

// The same for a caller that knows where the buffer ends: "text[length]"
// is a NUL, and every byte up to it may be read (the text read still ends
// at its first NUL). Reads runs of digits and text a block at a time.
QJT_Fault ParseMessage(const char* text, std::size_t length, QJT_InputInterface* receiver,
                       unsigned short clientProduct, const KindTable::Codes& kinds, QJT_DecodeReport& report,
                       const QJT_DecodeLimits& limits = QJT_DecodeLimits());
QJT_Fault CheckMessage(const char* text, std::size_t length, unsigned short clientProduct,
                       const KindTable::Codes& kinds, QJT_DecodeReport& report,
                       const QJT_DecodeLimits& limits = QJT_DecodeLimits());

}  // namespace qjt

#endif  // QJT_CODEC_PARSER_H
