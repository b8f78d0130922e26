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

// The same from the bytes the keys must differ from: the message's first,
// second and last.
ScrambleKeys DrawScrambleKeys(char first, char second, char last, std::uint32_t seed);

// Scrambles or unscrambles a message of "n" bytes while it is copied in
// pieces, in order, from one place to another (or to the same place): one
// pass over the bytes instead of a copy and then a pass. Holds the running
// key between pieces, inside the object (it allocates only the key table of
// a long message with a period below 64, unless given room for it); used by
// one thread.
class MessageMixer {
 public:
  // Scrambles with "keys". REQUIRES: as for ScrambleWithKeys.
  MessageMixer(ScrambleKeys keys, std::size_t n, const QJT_ScrambleTable& table);
  // Unscrambles the message whose first, second and last bytes are given,
  // as UnscrambleMessage does; with n < 3 the bytes are copied unchanged.
  // A "keyRoom" of kKeyRoom bytes (which must outlive the mixer) holds the
  // key table of a short period instead of the heap.
  MessageMixer(char first, char second, char last, std::size_t n, const QJT_ScrambleTable& table,
               unsigned char* keyRoom = nullptr);
  // The most the key table of a period takes: 256 periods of 63 bytes and
  // one lane.
  static constexpr std::size_t kKeyRoom = 256 * 63 + 16;
  MessageMixer(const MessageMixer&) = delete;
  MessageMixer& operator=(const MessageMixer&) = delete;
  ~MessageMixer();

  // Writes the next "count" bytes of the message, read at "src", to "dst";
  // the two are the same or do not overlap.
  // REQUIRES: "count" no more than the bytes of the message not yet copied.
  void Copy(const char* src, char* dst, std::size_t count);
  // Whether a NUL was among the bytes read so far.
  bool SawNul() const;

 private:
  class Middle;
  static constexpr std::size_t kMiddleSize = 384;

  Middle* middle() { return hasMiddle_ ? reinterpret_cast<Middle*>(middle_) : nullptr; }
  const Middle* middle() const { return hasMiddle_ ? reinterpret_cast<const Middle*>(middle_) : nullptr; }

  std::size_t n_ = 0;
  std::size_t done_ = 0;              // bytes copied so far
  std::uint8_t ends_[3] = {0, 0, 0};  // keys of bytes 0, 1 and n - 1
  bool endNul_ = false;               // a NUL among the bytes mixed here
  bool hasMiddle_ = false;            // false when the bytes only copy
  // The middle step's state, built in place (its type lives in the .cpp).
  alignas(16) unsigned char middle_[kMiddleSize];
};

// Scrambles "m" (n bytes, no NUL) in place with "keys".
// REQUIRES: n >= 3; keys drawn for this text (k1 != m[0], k2 != m[1],
// k3 != m[n - 1], 2 <= k3 <= 254).
void ScrambleWithKeys(char* m, std::size_t n, ScrambleKeys keys, const QJT_ScrambleTable& table);

// Draws the keys and scrambles in one call. REQUIRES: n >= 3.
void ScrambleMessage(char* m, std::size_t n, std::uint32_t seed, const QJT_ScrambleTable& table);

// Recovers the keys from the text, assuming it began and ended with the
// framing bytes of format/format.h ("C{" .. "}"), and undoes the scrambling
// in place. Texts shorter than 3 bytes are left alone.
void UnscrambleMessage(char* m, std::size_t n, const QJT_ScrambleTable& table);

}  // namespace qjt

#endif  // QJT_CODEC_SCRAMBLE_H
