// The scramble table shared by encoder and decoder. Scrambling only keeps a
// message from being read at a glance and protects nothing: the keys travel
// in the message itself. Only the low 8 bits of each entry take part.
#ifndef QJT_SCRAMBLE_H
#define QJT_SCRAMBLE_H

#include <array>
#include <cstddef>
#include <cstdint>

#include "qjt/export.h"

// The 256 entries that drive the running key of the message's middle bytes.
using QJT_ScrambleTable = std::array<std::uint16_t, 256>;

// The default table of the message format; it never changes.
QJT_EXPORT const QJT_ScrambleTable& QJT_DefaultScrambleTable();

// Whether the "length" bytes at "text" are framed as a plain message: they
// begin "C{" and end "}". Only such a text comes back unchanged from
// QJT_ScrambleMessage and QJT_UnscrambleMessage.
QJT_EXPORT bool QJT_IsPlainMessage(const char* text, std::size_t length);

// Scrambles the plain message in the "length" bytes at "message" in place,
// with keys drawn from "seed" (the encoder takes the calendar time in whole
// seconds), as cQJT_BufferEncoder::EncodeEnd does. A text of fewer than 3
// bytes is left as it is. REQUIRES: no NUL among the bytes.
QJT_EXPORT void QJT_ScrambleMessage(char* message, std::size_t length, std::uint32_t seed,
                                    const QJT_ScrambleTable& table);

// Undoes the scrambling of the "length" bytes at "message" in place, as the
// decoder does before it reads a message. A text of fewer than 3 bytes is
// left as it is.
QJT_EXPORT void QJT_UnscrambleMessage(char* message, std::size_t length, const QJT_ScrambleTable& table);

// Scrambling keys chosen by the caller instead of drawn from the clock, so
// that the same stream gives the same bytes on every run: for tests and
// golden files that compare messages byte for byte, and needed nowhere
// else (the keys travel in the message either way). "first" and "second"
// take 0..254 and "period" 2..254, and none may equal the byte of the plain
// text it is applied to: every message begins "C{" and ends "}", so "first"
// is not 67, "second" not 123 and "period" not 125.
struct QJT_ScrambleKeys {
  std::uint8_t first;   // applied to the message's first byte, "C"
  std::uint8_t second;  // applied to its second byte, "{"
  std::uint8_t period;  // the running key's period, applied to the last byte, "}"
};

// Whether "keys" can scramble every message (see QJT_ScrambleKeys).
QJT_EXPORT bool QJT_ScrambleKeysFit(const QJT_ScrambleKeys& keys);

// Scrambles the plain message in the "length" bytes at "message" in place
// with "keys", as cQJT_BufferEncoder::EncodeEnd does when given them.
// Returns false, the bytes unchanged, when the keys do not fit
// (QJT_ScrambleKeysFit) or the bytes are not a plain message
// (QJT_IsPlainMessage). REQUIRES: no NUL among the bytes.
QJT_EXPORT bool QJT_ScrambleMessage(char* message, std::size_t length, const QJT_ScrambleKeys& keys,
                                    const QJT_ScrambleTable& table);

#endif  // QJT_SCRAMBLE_H
