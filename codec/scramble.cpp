#include "codec/scramble.h"

#include <array>
#include <cassert>
#include <memory>
#include <new>
#include <random>

#include "codec/format.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qjt {

namespace {

using Byte = unsigned char;

// The middle step works on bytes i = 2 .. n-2 of the message with a running
// key a: a += low byte of table[j] per byte; a byte equal to a stays, any
// other is XORed with a; after every i that is a multiple of the period, j
// advances. Within one period t = table[j] is constant, so 16 keys in a row
// are a + (t, 2t, ..., 16t): a broadcast plus a ramp from a table.

constexpr std::size_t kLanes = 16;

// kRamps[t] holds 16 zeros, then t, 2t, ..., 16t. Loading 16 bytes at
// 16 - r gives a ramp that starts after lane r.
constexpr std::array<std::array<Byte, 2 * kLanes>, 256> MakeRamps() {
  std::array<std::array<Byte, 2 * kLanes>, 256> ramps{};
  for (unsigned t = 0; t < 256; ++t) {
    for (unsigned l = 0; l < kLanes; ++l) ramps[t][kLanes + l] = static_cast<Byte>(t * (l + 1));
  }
  return ramps;
}
constexpr auto kRamps = MakeRamps();

// One byte: XOR with the key unless it equals it (which leaves it as it is).
inline Byte Mix(Byte x, Byte key) {
  const Byte y = static_cast<Byte>(x ^ key);
  return y != 0 ? y : key;
}

#if defined(__SSE2__)
inline __m128i Load(const Byte* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i Broadcast(Byte b) { return _mm_set1_epi8(static_cast<char>(b)); }

inline void Mix16(Byte* p, __m128i key) {
  const __m128i y = _mm_xor_si128(Load(p), key);
  const __m128i equal = _mm_cmpeq_epi8(y, _mm_setzero_si128());
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_or_si128(y, _mm_and_si128(equal, key)));
}
#endif

// Where the running key stands: key a, addend t = t8[j], and "rest" bytes
// left in the current period.
struct Cursor {
  Byte a;
  Byte j;
  Byte t;
  std::size_t rest;
};

// The definition itself, one byte at a time, for "count" bytes at "p".
void MixBytes(Byte* p, std::size_t count, Cursor& c, unsigned period, const Byte* t8) {
  for (; count != 0; --count, ++p) {
    if (c.rest == 0) {
      c.j = static_cast<Byte>(c.j + 1);
      c.t = t8[c.j];
      c.rest = period;
    }
    c.a = static_cast<Byte>(c.a + c.t);
    *p = Mix(*p, c.a);
    --c.rest;
  }
}

#if defined(__SSE2__)
// Periods of 16 bytes or more: a block of 16 bytes meets at most one period
// boundary, where the keys switch from one ramp to the next.
void MixLongPeriods(Byte*& p, std::size_t& count, Cursor& c, unsigned period, const Byte* t8) {
  static constexpr Byte kIndex[kLanes] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const __m128i index = Load(kIndex);
  // Inside a period the keys of the next 16 bytes are base + ramp, and base
  // moves by 16t; both are rebuilt only at the period boundaries.
  __m128i base = Broadcast(c.a);
  __m128i ramp = Load(kRamps[c.t].data() + kLanes);
  __m128i step = Broadcast(static_cast<Byte>(c.t * kLanes));
  for (; count >= kLanes; count -= kLanes, p += kLanes) {
    if (c.rest >= kLanes) {
      Mix16(p, _mm_add_epi8(base, ramp));
      base = _mm_add_epi8(base, step);
      c.a = static_cast<Byte>(c.a + c.t * kLanes);
      c.rest -= kLanes;
      continue;
    }
    // The boundary falls inside these 16 bytes (or right before them).
    const Byte boundary = static_cast<Byte>(c.a + c.t * c.rest);
    c.j = static_cast<Byte>(c.j + 1);
    c.t = t8[c.j];
    const __m128i next = _mm_add_epi8(Broadcast(boundary), Load(kRamps[c.t].data() + kLanes - c.rest));
    const __m128i inside = _mm_cmpgt_epi8(Broadcast(static_cast<Byte>(c.rest)), index);
    Mix16(p, _mm_or_si128(_mm_and_si128(inside, _mm_add_epi8(base, ramp)), _mm_andnot_si128(inside, next)));
    const std::size_t taken = kLanes - c.rest;
    c.a = static_cast<Byte>(boundary + c.t * taken);
    c.rest = period - taken;
    base = Broadcast(c.a);
    ramp = Load(kRamps[c.t].data() + kLanes);
    step = Broadcast(static_cast<Byte>(c.t * kLanes));
  }
}

// Periods below this length meet too many boundaries for MixLongPeriods.
constexpr unsigned kShortPeriod = 64;

// Short periods: the keys of one whole turn of j (256 periods) are computed
// once into "keys" (256 * period + kLanes bytes); every later turn repeats
// them shifted by the turn's total.
void MixShortPeriods(Byte* p, std::size_t count, Byte k1, Byte k2, unsigned period, const Byte* t8,
                     Byte* keys) {
  // Counting from the byte before the first (u = 0, i = 1), the key of byte
  // u is c0 + the sum of t8[k2 + u' / period] over u' = 0 .. u.
  const std::size_t turn = 256 * period;
  const Byte c0 = static_cast<Byte>(k1 - t8[k2]);
  Byte sum = c0;
  std::size_t u = 0;
  for (unsigned q = 0; q < 256; ++q) {
    const Byte t = t8[static_cast<Byte>(k2 + q)];
    for (unsigned r = 0; r < period; ++r) keys[u++] = sum = static_cast<Byte>(sum + t);
  }
  const Byte perTurn = static_cast<Byte>(sum - c0);
  for (std::size_t l = 0; l < kLanes; ++l) keys[turn + l] = static_cast<Byte>(keys[l] + perTurn);

  std::size_t offset = 1;
  Byte shift = 0;
  for (; count >= kLanes; count -= kLanes, p += kLanes) {
    Mix16(p, _mm_add_epi8(Load(&keys[offset]), Broadcast(shift)));
    offset += kLanes;
    if (offset >= turn) {
      offset -= turn;
      shift = static_cast<Byte>(shift + perTurn);
    }
  }
  for (; count != 0; --count, ++p) {
    *p = Mix(*p, static_cast<Byte>(keys[offset] + shift));
    if (++offset == turn) {
      offset = 0;
      shift = static_cast<Byte>(shift + perTurn);
    }
  }
}
#endif

void MixMiddle(Byte* m, std::size_t n, Byte k1, Byte k2, unsigned period, const QJT_ScrambleTable& table) {
  std::array<Byte, 256> t8;
  for (std::size_t j = 0; j < 256; ++j) t8[j] = static_cast<Byte>(table[j]);
  Byte* p = m + 2;
  std::size_t count = n - 3;
  // The first period ends at i = period, so it holds period - 1 bytes.
  Cursor c{k1, k2, t8[k2], period - 1u};
#if defined(__SSE2__)
  // The table of a turn lives on the heap, so that unscrambling fits small
  // thread stacks; it is made only for a message at least twice its size,
  // and without it the bytes are mixed one at a time.
  if (period < kShortPeriod && count >= 2 * 256 * period) {
    const std::unique_ptr<Byte[]> keys(new (std::nothrow) Byte[256 * period + kLanes]);
    if (keys != nullptr) {
      MixShortPeriods(p, count, k1, k2, period, t8.data(), keys.get());
      return;
    }
  }
  if (period >= kLanes) MixLongPeriods(p, count, c, period, t8.data());
#endif
  MixBytes(p, count, c, period, t8.data());
}

}  // namespace

ScrambleKeys DrawScrambleKeys(const char* m, std::size_t n, std::uint32_t seed) {
  assert(n >= 3);
  std::minstd_rand generator(seed);
  const auto differing = [&generator](unsigned modulus, unsigned offset, char byte) {
    unsigned key;
    do {
      key = static_cast<unsigned>(generator() % modulus) + offset;
    } while (key == static_cast<Byte>(byte));
    return static_cast<std::uint8_t>(key);
  };
  ScrambleKeys keys;
  keys.k1 = differing(255, 0, m[0]);
  keys.k2 = differing(255, 0, m[1]);
  keys.k3 = differing(253, 2, m[n - 1]);
  return keys;
}

void ScrambleWithKeys(char* m, std::size_t n, ScrambleKeys keys, const QJT_ScrambleTable& table) {
  assert(n >= 3 && keys.k3 >= 2 && keys.k3 <= 254);
  Byte* const b = reinterpret_cast<Byte*>(m);
  b[0] = static_cast<Byte>(b[0] ^ keys.k1);
  b[1] = static_cast<Byte>(b[1] ^ keys.k2);
  b[n - 1] = static_cast<Byte>(b[n - 1] ^ keys.k3);
  MixMiddle(b, n, keys.k1, keys.k2, keys.k3, table);
}

void ScrambleMessage(char* m, std::size_t n, std::uint32_t seed, const QJT_ScrambleTable& table) {
  ScrambleWithKeys(m, n, DrawScrambleKeys(m, n, seed), table);
}

void UnscrambleMessage(char* m, std::size_t n, const QJT_ScrambleTable& table) {
  if (n < 3) return;
  Byte* const b = reinterpret_cast<Byte*>(m);
  const Byte k1 = static_cast<Byte>(b[0] ^ kMessageFirst);
  const Byte k2 = static_cast<Byte>(b[1] ^ kMessageSecond);
  const Byte k3 = static_cast<Byte>(b[n - 1] ^ kMessageLast);
  b[0] = kMessageFirst;
  b[1] = kMessageSecond;
  unsigned period = 256;  // k3 0 or 1: not a key the scrambler draws
  if (k3 >= 2) {
    b[n - 1] = kMessageLast;
    period = k3;
  }
  MixMiddle(b, n, k1, k2, period, table);
}

}  // namespace qjt
