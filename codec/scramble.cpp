#include "codec/scramble.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <memory>
#include <new>
#include <random>

#include "format/format.h"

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

#endif

// Whether a NUL was among the bytes read: OR-ed in per lane or per byte as
// they pass, so that noticing one costs no pass of its own.
struct ZeroWatch {
#if defined(__SSE2__)
  __m128i lanes = _mm_setzero_si128();
#endif
  bool bytes = false;

  bool Seen() const {
#if defined(__SSE2__)
    if (_mm_movemask_epi8(lanes) != 0) return true;
#endif
    return bytes;
  }
};

#if defined(__SSE2__)
// The 16 bytes at "src" mixed with "key" into "dst" (which may be "src").
inline void Mix16(const Byte* src, Byte* dst, __m128i key, __m128i& nul) {
  const __m128i x = Load(src);
  nul = _mm_or_si128(nul, _mm_cmpeq_epi8(x, _mm_setzero_si128()));
  const __m128i y = _mm_xor_si128(x, key);
  const __m128i equal = _mm_cmpeq_epi8(y, _mm_setzero_si128());
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_or_si128(y, _mm_and_si128(equal, key)));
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

// The definition itself, one byte at a time, for "count" bytes from "src"
// to "dst". Every mixing function reads a byte before it writes it, so "dst"
// may be "src"; each advances both and leaves its state for the next call.
void MixBytes(const Byte*& src, Byte*& dst, std::size_t count, Cursor& c, unsigned period, const Byte* t8,
              ZeroWatch& zeros) {
  for (; count != 0; --count) {
    if (c.rest == 0) {
      c.j = static_cast<Byte>(c.j + 1);
      c.t = t8[c.j];
      c.rest = period;
    }
    c.a = static_cast<Byte>(c.a + c.t);
    zeros.bytes |= *src == 0;
    *dst++ = Mix(*src++, c.a);
    --c.rest;
  }
}

#if defined(__SSE2__)
// Periods of 16 bytes or more: a block of 16 bytes meets at most one period
// boundary, where the keys switch from one ramp to the next.
void MixLongPeriods(const Byte*& src, Byte*& dst, std::size_t& count, Cursor& c, unsigned period,
                    const Byte* t8, ZeroWatch& zeros) {
  static constexpr Byte kIndex[kLanes] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const __m128i index = Load(kIndex);
  // The state lives in locals for the loop: written through the references,
  // which may alias the bytes written, every step would wait on a store.
  const Byte* from = src;
  Byte* to = dst;
  std::size_t left = count;
  Cursor k = c;
  __m128i nul = zeros.lanes;
  // Inside a period the keys of the next 16 bytes are base + ramp, and base
  // moves by 16t; both are rebuilt only at the period boundaries.
  __m128i base = Broadcast(k.a);
  __m128i ramp = Load(kRamps[k.t].data() + kLanes);
  __m128i step = Broadcast(static_cast<Byte>(k.t * kLanes));
  while (left >= kLanes) {
    // The whole lanes before the boundary, without looking at it.
    std::size_t whole = (k.rest < left ? k.rest : left) / kLanes;
    k.a = static_cast<Byte>(k.a + k.t * kLanes * whole);
    k.rest -= kLanes * whole;
    left -= kLanes * whole;
    for (; whole != 0; --whole, from += kLanes, to += kLanes) {
      Mix16(from, to, _mm_add_epi8(base, ramp), nul);
      base = _mm_add_epi8(base, step);
    }
    if (left < kLanes) break;
    // The boundary falls inside these 16 bytes (or right before them).
    const Byte boundary = static_cast<Byte>(k.a + k.t * k.rest);
    k.j = static_cast<Byte>(k.j + 1);
    k.t = t8[k.j];
    const __m128i next = _mm_add_epi8(Broadcast(boundary), Load(kRamps[k.t].data() + kLanes - k.rest));
    const __m128i inside = _mm_cmpgt_epi8(Broadcast(static_cast<Byte>(k.rest)), index);
    Mix16(from, to,
          _mm_or_si128(_mm_and_si128(inside, _mm_add_epi8(base, ramp)), _mm_andnot_si128(inside, next)), nul);
    from += kLanes;
    to += kLanes;
    left -= kLanes;
    const std::size_t taken = kLanes - k.rest;
    k.a = static_cast<Byte>(boundary + k.t * taken);
    k.rest = period - taken;
    base = Broadcast(k.a);
    ramp = Load(kRamps[k.t].data() + kLanes);
    step = Broadcast(static_cast<Byte>(k.t * kLanes));
  }
  src = from;
  dst = to;
  count = left;
  c = k;
  zeros.lanes = nul;
}

// Periods below this length meet too many boundaries for MixLongPeriods.
constexpr unsigned kShortPeriod = 64;
static_assert(MessageMixer::kKeyRoom == 256 * (kShortPeriod - 1) + kLanes,
              "the key room holds every short period's");

// Short periods: the keys of one whole turn of j (256 periods) are computed
// once into "keys" (256 * period + kLanes bytes); every later turn repeats
// them shifted by the turn's total.
struct ShortPeriodKeys {
  Byte* keys = nullptr;  // null: none
  std::unique_ptr<Byte[]> owned;
  std::size_t turn = 0;
  Byte perTurn = 0;
  // Where the next byte's key stands: keys[offset] + shift.
  std::size_t offset = 1;
  Byte shift = 0;
};

// Fills "s.keys" (allocated by the caller) for the keys "k1" and "k2".
void MakeShortPeriodKeys(ShortPeriodKeys& s, Byte k1, Byte k2, unsigned period, const Byte* t8) {
  // Counting from the byte before the first (u = 0, i = 1), the key of byte
  // u is c0 + the sum of t8[k2 + u' / period] over u' = 0 .. u.
  Byte* const keys = s.keys;
  s.turn = 256 * period;
  const Byte c0 = static_cast<Byte>(k1 - t8[k2]);
  Byte sum = c0;
  std::size_t u = 0;
  for (unsigned q = 0; q < 256; ++q) {
    const Byte t = t8[static_cast<Byte>(k2 + q)];
    for (unsigned r = 0; r < period; ++r) keys[u++] = sum = static_cast<Byte>(sum + t);
  }
  s.perTurn = static_cast<Byte>(sum - c0);
  for (std::size_t l = 0; l < kLanes; ++l) keys[s.turn + l] = static_cast<Byte>(keys[l] + s.perTurn);
}

void MixShortPeriods(const Byte* src, Byte* dst, std::size_t count, ShortPeriodKeys& s, ZeroWatch& zeros) {
  // Locals for the loop, as in MixLongPeriods.
  const Byte* const keys = s.keys;
  const std::size_t turn = s.turn;
  std::size_t offset = s.offset;
  Byte shift = s.shift;
  __m128i nul = zeros.lanes;
  for (; count >= kLanes; count -= kLanes, src += kLanes, dst += kLanes) {
    Mix16(src, dst, _mm_add_epi8(Load(&keys[offset]), Broadcast(shift)), nul);
    offset += kLanes;
    if (offset >= turn) {
      offset -= turn;
      shift = static_cast<Byte>(shift + s.perTurn);
    }
  }
  zeros.lanes = nul;
  for (; count != 0; --count) {
    zeros.bytes |= *src == 0;
    *dst++ = Mix(*src++, static_cast<Byte>(keys[offset] + shift));
    if (++offset == turn) {
      offset = 0;
      shift = static_cast<Byte>(shift + s.perTurn);
    }
  }
  s.offset = offset;
  s.shift = shift;
}
#endif

}  // namespace

// The middle step over bytes 2 .. n-2, taken in pieces in order.
class MessageMixer::Middle {
 public:
  Middle(Byte k1, Byte k2, unsigned period, std::size_t count, const QJT_ScrambleTable& table, Byte* keyRoom)
      : period_(period), cursor_{k1, k2, 0, period - 1u} {
    for (std::size_t j = 0; j < 256; ++j) t8_[j] = static_cast<Byte>(table[j]);
    // The first period ends at i = period, so it holds period - 1 bytes.
    cursor_.t = t8_[k2];
#if defined(__SSE2__)
    // The keys of a turn live in the caller's room or on the heap, so that
    // unscrambling fits small thread stacks; they are made only for a
    // message at least twice their size, and without them the bytes are
    // mixed one at a time.
    if (period < kShortPeriod && count >= 2 * 256 * period) {
      if (keyRoom == nullptr) {
        shortKeys_.owned.reset(new (std::nothrow) Byte[256 * period + kLanes]);
        keyRoom = shortKeys_.owned.get();
      }
      shortKeys_.keys = keyRoom;
      if (keyRoom != nullptr) MakeShortPeriodKeys(shortKeys_, k1, k2, period, t8_.data());
    }
#else
    (void)count;
    (void)keyRoom;
#endif
  }

  void Mix(const Byte* src, Byte* dst, std::size_t count) {
#if defined(__SSE2__)
    if (shortKeys_.keys != nullptr) {
      MixShortPeriods(src, dst, count, shortKeys_, zeros_);
      return;
    }
    if (period_ >= kLanes) MixLongPeriods(src, dst, count, cursor_, period_, t8_.data(), zeros_);
#endif
    MixBytes(src, dst, count, cursor_, period_, t8_.data(), zeros_);
  }

  bool SawNul() const { return zeros_.Seen(); }

 private:
  unsigned period_;
  Cursor cursor_;
  std::array<Byte, 256> t8_;
#if defined(__SSE2__)
  ShortPeriodKeys shortKeys_;
#endif
  ZeroWatch zeros_;
};

MessageMixer::MessageMixer(ScrambleKeys keys, std::size_t n, const QJT_ScrambleTable& table) : n_(n) {
  static_assert(sizeof(Middle) <= kMiddleSize, "the middle step fits its room");
  static_assert(alignof(Middle) <= 16, "the middle step's room is aligned for it");
  assert(n >= 3 && keys.k3 >= 2 && keys.k3 <= 254);
  ends_[0] = keys.k1;
  ends_[1] = keys.k2;
  ends_[2] = keys.k3;
  new (middle_) Middle(keys.k1, keys.k2, keys.k3, n - 3, table, nullptr);
  hasMiddle_ = true;
}

MessageMixer::MessageMixer(char first, char second, char last, std::size_t n, const QJT_ScrambleTable& table,
                           unsigned char* keyRoom)
    : n_(n) {
  if (n < 3) return;  // left as it is: every byte copied unchanged
  const Byte k1 = static_cast<Byte>(static_cast<Byte>(first) ^ kMessageFirst);
  const Byte k2 = static_cast<Byte>(static_cast<Byte>(second) ^ kMessageSecond);
  const Byte k3 = static_cast<Byte>(static_cast<Byte>(last) ^ kMessageLast);
  ends_[0] = k1;
  ends_[1] = k2;
  // k3 0 or 1 is not a key the scrambler draws: the last byte stays, and
  // the period is taken as 256.
  ends_[2] = k3 >= 2 ? k3 : 0;
  new (middle_) Middle(k1, k2, k3 >= 2 ? k3 : 256u, n - 3, table, keyRoom);
  hasMiddle_ = true;
}

MessageMixer::~MessageMixer() {
  if (hasMiddle_) middle()->~Middle();
}

bool MessageMixer::SawNul() const { return endNul_ || (hasMiddle_ && middle()->SawNul()); }

void MessageMixer::Copy(const char* from, char* to, std::size_t count) {
  assert(count <= n_ - done_);
  const auto* src = reinterpret_cast<const Byte*>(from);
  auto* dst = reinterpret_cast<Byte*>(to);
  Middle* const middle = this->middle();
  if (middle == nullptr) {
    if (count != 0) {
      endNul_ = endNul_ || std::memchr(src, 0, count) != nullptr;
      if (src != dst) std::memmove(dst, src, count);
    }
    done_ += count;
    return;
  }
  while (count != 0) {
    if (done_ < 2 || done_ == n_ - 1) {
      const Byte key = ends_[done_ < 2 ? done_ : 2];
      endNul_ = endNul_ || *src == 0;
      *dst++ = static_cast<Byte>(*src++ ^ key);
      ++done_;
      --count;
      continue;
    }
    const std::size_t take = std::min(count, n_ - 1 - done_);
    middle->Mix(src, dst, take);
    src += take;
    dst += take;
    done_ += take;
    count -= take;
  }
}

ScrambleKeys DrawScrambleKeys(char first, char second, char last, std::uint32_t seed) {
  std::minstd_rand generator(seed);
  const auto differing = [&generator](unsigned modulus, unsigned offset, char byte) {
    unsigned key;
    do {
      key = static_cast<unsigned>(generator() % modulus) + offset;
    } while (key == static_cast<Byte>(byte));
    return static_cast<std::uint8_t>(key);
  };
  ScrambleKeys keys;
  keys.k1 = differing(255, 0, first);
  keys.k2 = differing(255, 0, second);
  keys.k3 = differing(253, 2, last);
  return keys;
}

ScrambleKeys DrawScrambleKeys(const char* m, std::size_t n, std::uint32_t seed) {
  assert(n >= 3);
  return DrawScrambleKeys(m[0], m[1], m[n - 1], seed);
}

void ScrambleWithKeys(char* m, std::size_t n, ScrambleKeys keys, const QJT_ScrambleTable& table) {
  MessageMixer(keys, n, table).Copy(m, m, n);
}

void ScrambleMessage(char* m, std::size_t n, std::uint32_t seed, const QJT_ScrambleTable& table) {
  ScrambleWithKeys(m, n, DrawScrambleKeys(m, n, seed), table);
}

void UnscrambleMessage(char* m, std::size_t n, const QJT_ScrambleTable& table) {
  if (n < 3) return;
  MessageMixer(m[0], m[1], m[n - 1], n, table).Copy(m, m, n);
}

}  // namespace qjt
