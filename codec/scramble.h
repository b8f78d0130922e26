// Scrambling of a finished message and its inverse. A message of n >= 3
// bytes is keyed by its first two bytes (k1, k2: 0..254, each different from
// the byte it is applied to) and its last byte (the period k3: 2..254); the
// bytes in between take a running key drawn from the table. No byte of the
// result is NUL. The keys travel in the message: this hides, it does not
// protect.
#ifndef QJT_CODEC_SCRAMBLE_H
#define QJT_CODEC_SCRAMBLE_H

#include <cstddef>
#include <cstdint>

#include "qjt/scramble.h"

namespace qjt {

struct ScrambleKeys {
  std::uint8_t k1;
  std::uint8_t k2;
  std::uint8_t k3;
};

// Draws keys for the message "m" of "n" bytes from a generator seeded with
// "seed" (the calendar time in whole seconds at EncodeEnd), so the same text
// and the same second give the same keys.
// REQUIRES: n >= 3.
ScrambleKeys DrawScrambleKeys(const char* m, std::size_t n, std::uint32_t seed);

// Scrambles "m" (n bytes, no NUL) in place with "keys".
// REQUIRES: n >= 3; keys drawn for this text (k1 != m[0], k2 != m[1],
// k3 != m[n - 1], 2 <= k3 <= 254).
void ScrambleWithKeys(char* m, std::size_t n, ScrambleKeys keys, const QJT_ScrambleTable& table);

// Draws the keys and scrambles in one call. REQUIRES: n >= 3.
void ScrambleMessage(char* m, std::size_t n, std::uint32_t seed, const QJT_ScrambleTable& table);

// Recovers the keys from the text, assuming it began and ended with the
// framing bytes of codec/format.h ("C{" .. "}"), and undoes the scrambling
// in place. Texts shorter than 3 bytes are left alone.
void UnscrambleMessage(char* m, std::size_t n, const QJT_ScrambleTable& table);

}  // namespace qjt

#endif  // QJT_CODEC_SCRAMBLE_H
