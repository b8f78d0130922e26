// cBase64: how every integer of a message is spelled in base-64 digits and
// read back. Writers put the digits at "dst" without any bound check (the
// caller reserved room: see the k*Max constants) and return the end. Readers
// take digits from "p" and leave "p" on the first byte that is not a digit;
// they never fail, never consume a non-digit (the terminating NUL included)
// and wrap around without limit on the number of digits.
//
// Unsigned forms: most significant digit first, no leading zeros, 0 writes
// nothing. Signed forms map v to 2v (v >= 0) or 1 - 2v (v < 0), modulo the
// width, and write that unsigned. Ids: one digit for bits 63..60, always
// written, then the low 60 bits in the unsigned form.
#ifndef QJT_FORMAT_BASE64_H
#define QJT_FORMAT_BASE64_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qjt {

namespace base64_detail {
constexpr char kAlphabet[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::uint8_t, 256> MakeReverse() {
  std::array<std::uint8_t, 256> table{};
  for (auto& entry : table) entry = 0xFF;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  return table;
}

constexpr std::array<std::uint8_t, 256> kReverse = MakeReverse();

// The two digits of every value below 64 * 64, high digit first.
constexpr std::array<char, 2 * 4096> MakePairs() {
  std::array<char, 2 * 4096> pairs{};
  for (std::size_t v = 0; v < 4096; ++v) {
    pairs[2 * v] = kAlphabet[v >> 6];
    pairs[2 * v + 1] = kAlphabet[v & 63];
  }
  return pairs;
}

constexpr std::array<char, 2 * 4096> kPairs = MakePairs();
}  // namespace base64_detail

class cBase64 {
  // Defined first: LongOfUnsigned, which uses it, builds constant tables.
  // Even z: z / 2; z == 1: the smallest value; other odd z: -((z - 1) / 2).
  // Computed in the unsigned type so that every z has a defined result, and
  // without a branch on the sign, which is as good as random in a message:
  // odd z negates z / 2 and sets the top bit, which -(z / 2) already has
  // unless z == 1.
  template <typename U>
  static constexpr U UnZigZag(U z) {
    const U half = static_cast<U>(z >> 1);
    const U odd = static_cast<U>(U{0} - static_cast<U>(z & 1u));  // all ones for odd z
    const U top = static_cast<U>(~static_cast<U>(static_cast<U>(~U{0}) >> 1));
    return static_cast<U>(static_cast<U>(static_cast<U>(half ^ odd) - odd) | static_cast<U>(odd & top));
  }

 public:
  static constexpr const char (&kAlphabet)[65] = base64_detail::kAlphabet;
  static constexpr std::uint8_t kNotDigit = 0xFF;

  // Longest spelling of each form.
  static constexpr int kCharMax = 2;
  static constexpr int kShortMax = 3;
  static constexpr int kUShortMax = 3;
  static constexpr int kLongMax = 6;
  static constexpr int kIdMax = 11;

  // Digit value of a byte (taken as unsigned), or kNotDigit.
  static std::uint8_t Digit(char c) { return kReverse[static_cast<unsigned char>(c)]; }

  static char* PutChar(char* dst, char v) { return PutUnsigned16(dst, ZigZag8(static_cast<std::int8_t>(v))); }
  static char* PutShort(char* dst, short v) { return PutUnsigned16(dst, ZigZag16(v)); }
  static char* PutUShort(char* dst, unsigned short v) { return PutUnsigned16(dst, v); }
  static char* PutLong(char* dst, std::int32_t v) { return PutUnsigned32(dst, ZigZag32(v)); }
  // An id drawn at random takes all ten digits below the top one but once
  // in 64: those are written as five pairs, without a loop.
  static char* PutId(char* dst, std::uint64_t v) {
    *dst++ = kAlphabet[v >> 60];
    const std::uint64_t low = v & ((std::uint64_t{1} << 60) - 1);
    if (low < (std::uint64_t{1} << 54)) return PutUnsigned(dst, low);
    for (int pair = 4; pair >= 0; --pair) {
      std::memcpy(dst + 2 * pair, &base64_detail::kPairs[2 * ((low >> (48 - 12 * pair)) & 4095)], 2);
    }
    return dst + 10;
  }

  static short GetShort(const char*& p) {
    return static_cast<short>(UnZigZag<std::uint16_t>(GetUnsigned<std::uint16_t>(p)));
  }
  static std::int32_t GetLong(const char*& p) { return LongOfUnsigned(GetUnsigned<std::uint32_t>(p)); }
  // The signed value whose unsigned form is "z", for a reader that gathered
  // the digits itself.
  static constexpr std::int32_t LongOfUnsigned(std::uint32_t z) {
    return static_cast<std::int32_t>(UnZigZag(z));
  }
  static std::uint64_t GetId(const char*& p) {
    const std::uint8_t top = Digit(*p);
    if (top == kNotDigit) return 0;
    ++p;
    return (std::uint64_t{top} << 60) + GetUnsigned<std::uint64_t>(p);
  }

  // The readers for fields that must hold what they read (and for chars and
  // unsigned shorts, the only ones): "overflow" is set (never cleared) when
  // the digits hold more than the field's width (the value returned is then
  // the wrapped one, as above).
  static char GetCharChecked(const char*& p, bool& overflow) {
    return static_cast<char>(
        static_cast<std::int8_t>(UnZigZag<std::uint8_t>(GetUnsignedChecked<std::uint8_t>(p, overflow))));
  }
  static short GetShortChecked(const char*& p, bool& overflow) {
    return static_cast<short>(UnZigZag<std::uint16_t>(GetUnsignedChecked<std::uint16_t>(p, overflow)));
  }
  static unsigned short GetUShortChecked(const char*& p, bool& overflow) {
    return GetUnsignedChecked<std::uint16_t>(p, overflow);
  }
  static std::int32_t GetLongChecked(const char*& p, bool& overflow) {
    return static_cast<std::int32_t>(UnZigZag<std::uint32_t>(GetUnsignedChecked<std::uint32_t>(p, overflow)));
  }
  // An id is too wide with a first digit above 15 (bits past 63) or more
  // than kIdMax digits.
  static std::uint64_t GetIdChecked(const char*& p, bool& overflow) {
    const char* const start = p;
    const std::uint64_t id = GetId(p);
    if (IdTooWide(start, p - start)) overflow = true;
    return id;
  }
  // Whether the "n" digits at "start" are too wide for an id.
  static bool IdTooWide(const char* start, std::ptrdiff_t n) {
    return n > kIdMax || (n != 0 && Digit(*start) > 15);
  }

  // The checked readers' judgement without the value, for a reader that
  // only checks a text: "p" is left where they leave it and "overflow" set
  // as they set it, from the number of digits and the first digit alone
  // (for ids, IdTooWide judges a run of digits found otherwise).
  static void SkipChar(const char*& p, bool& overflow) { SkipUnsigned<std::uint8_t>(p, overflow); }
  static void SkipShort(const char*& p, bool& overflow) { SkipUnsigned<std::uint16_t>(p, overflow); }
  static void SkipLong(const char*& p, bool& overflow) { SkipUnsigned<std::uint32_t>(p, overflow); }

  // Unsigned form of any width up to 64 bits.
  // Base-64 digits of "v" without leading zeros: 0 for 0.
  static int DigitCount(std::uint64_t v) {
#if defined(__GNUC__)
    return v == 0 ? 0 : (64 - __builtin_clzll(v) + 5) / 6;
#else
    int digits = 0;
    for (; v != 0; v >>= 6) ++digits;
    return digits;
#endif
  }

  // Two digits per step from a table of pairs, from the lowest up; an odd
  // count leaves one digit for the top.
  static char* PutUnsigned(char* dst, std::uint64_t v) {
    char* const end = dst + DigitCount(v);
    char* q = end;
    for (; q - dst >= 2; v >>= 12) {
      q -= 2;
      std::memcpy(q, &base64_detail::kPairs[2 * (v & 4095)], 2);
    }
    if (q != dst) *dst = kAlphabet[v];
    return end;
  }

  // The same for 32 bits (up to 6 digits), without a loop: the low pair,
  // the next pair above 4095, and what is left above 2^24.
  static char* PutUnsigned32(char* dst, std::uint32_t v) {
    if (v < 4096) return PutUnsigned16(dst, static_cast<std::uint16_t>(v));
    char* const end = dst + DigitCount(v);
    std::memcpy(end - 2, &base64_detail::kPairs[2 * (v & 4095)], 2);
    v >>= 12;
    if (v < 64) {
      *dst = kAlphabet[v];
      return end;
    }
    std::memcpy(end - 4, &base64_detail::kPairs[2 * (v & 4095)], 2);
    v >>= 12;
    if (v >= 64) {
      std::memcpy(dst, &base64_detail::kPairs[2 * v], 2);
    } else if (v != 0) {
      *dst = kAlphabet[v];
    }
    return end;
  }

  // The same for at most 16 bits (3 digits), without a loop: keys and most
  // values of a message are 1 to 3 digits long.
  static char* PutUnsigned16(char* dst, std::uint16_t v) {
    if (v < 64) {
      if (v != 0) *dst++ = kAlphabet[v];
      return dst;
    }
    if (v >= 4096) *dst++ = kAlphabet[v >> 12];
    std::memcpy(dst, &base64_detail::kPairs[2 * (v & 4095)], 2);
    return dst + 2;
  }

  template <typename U>
  static U GetUnsigned(const char*& p) {
    U value = 0;
    for (std::uint8_t d; (d = Digit(*p)) != kNotDigit; ++p) {
      value = static_cast<U>(static_cast<U>(value << 6) | d);
    }
    return value;
  }

  // Up to 32 bits: the digits are gathered in 64 bits, so that one compare
  // after the loop finds every value too wide, up to 10 digits; more digits
  // than any value of the width needs count as too wide by their number.
  template <typename U>
  static U GetUnsignedChecked(const char*& p, bool& overflow) {
    static_assert(sizeof(U) <= 4, "64-bit fields are read as ids");
    const char* const start = p;
    std::uint64_t value = 0;
    for (std::uint8_t d; (d = Digit(*p)) != kNotDigit; ++p) value = (value << 6) | d;
    constexpr int kMaxDigits = (static_cast<int>(sizeof(U)) * 8 + 5) / 6;
    if (value > U(~U{0}) || p - start > kMaxDigits) overflow = true;
    return static_cast<U>(value);
  }

  // A value of the width's most digits fits when its first digit holds no
  // bit past the width; fewer digits always fit.
  template <typename U>
  static void SkipUnsigned(const char*& p, bool& overflow) {
    static_assert(sizeof(U) <= 4, "64-bit fields are read as ids");
    constexpr int kBits = static_cast<int>(sizeof(U)) * 8;
    constexpr int kMaxDigits = (kBits + 5) / 6;
    constexpr unsigned kFirstBelow = 1u << (kBits - 6 * (kMaxDigits - 1));
    const char* const start = p;
    while (Digit(*p) != kNotDigit) ++p;
    const std::ptrdiff_t n = p - start;
    if (n > kMaxDigits || (n == kMaxDigits && Digit(*start) >= kFirstBelow)) overflow = true;
  }

 private:
  static constexpr std::uint8_t ZigZag8(std::int8_t v) {
    const auto u = static_cast<std::uint8_t>(v);
    return v >= 0 ? static_cast<std::uint8_t>(u << 1) : static_cast<std::uint8_t>(1u - (u << 1));
  }
  static constexpr std::uint16_t ZigZag16(std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    return v >= 0 ? static_cast<std::uint16_t>(u << 1) : static_cast<std::uint16_t>(1u - (u << 1));
  }
  static constexpr std::uint32_t ZigZag32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return v >= 0 ? u << 1 : 1u - (u << 1);
  }
  static constexpr const std::array<std::uint8_t, 256>& kReverse = base64_detail::kReverse;
};

}  // namespace qjt

#endif  // QJT_FORMAT_BASE64_H
