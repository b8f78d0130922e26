// The scramble table shared by encoder and decoder. Scrambling only keeps a
// message from being read at a glance and protects nothing: the keys travel
// in the message itself. Only the low 8 bits of each entry take part.
#ifndef QJT_SCRAMBLE_H
#define QJT_SCRAMBLE_H

#include <array>
#include <cstdint>

#include "qjt/export.h"

// The 256 entries that drive the running key of the message's middle bytes.
using QJT_ScrambleTable = std::array<std::uint16_t, 256>;

// The default table of the message format; it never changes.
QJT_EXPORT const QJT_ScrambleTable& QJT_DefaultScrambleTable();

#endif  // QJT_SCRAMBLE_H
