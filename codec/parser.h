// The message parser: reads a plain (unscrambled) message text in one forward
// pass and replays it as calls on a QJT_InputInterface. The text's grammar is
// written at the top of the writer (codec/buffer_output.cpp).
//
// Faulty text never stops the parse below the top level: a faulty record is
// passed over and reading goes on, every group the receiver was told of is
// closed again (except a refused transaction), and the last fault found is
// returned. Nothing past the terminating NUL is ever read.
#ifndef QJT_CODEC_PARSER_H
#define QJT_CODEC_PARSER_H

#include "dictionary/kind_table.h"
#include "qjt/decoder.h"
#include "qjt/interfaces.h"

namespace qjt {

// The kind of the last fault found, replacing any earlier one.
enum ParseError : int {
  kParseOk = 0,
  kErrStrayKey = 1,      // a non-zero key right before "}" or the end of the text
  kErrNoOpenBrace = 2,   // after a key, neither "{" nor the end of its group
  kErrNoComma = 3,       // the "," between two fields is missing
  kErrNoCloseBrace = 4,  // the "}" after a value is missing
  kErrRefused = 5,       // OnStartTransaction refused a transaction
  kErrLimit = 6,         // a record passed one of the QJT_DecodeLimits
};

// Parses the zero-terminated plain "text" onto "receiver", reading each
// attribute value in the kind that "kinds" gives its number. "clientProduct"
// only seeds the parse state. Texts and geometries handed to the receiver
// are lent for the duration of the call. A text value or geometry that
// passes "limits" is passed over without a call (its "messageBytes" is the
// decoder's to check). Returns a ParseError.
// REQUIRES: "text" and "receiver" not null.
int ParseMessage(const char* text, QJT_InputInterface* receiver, unsigned short clientProduct,
                 const KindTable::Codes& kinds, const QJT_DecodeLimits& limits = QJT_DecodeLimits());

}  // namespace qjt

#endif  // QJT_CODEC_PARSER_H
