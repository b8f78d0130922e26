#include "frame/crc32c.h"

#include <array>
#include <cassert>
#include <cstring>

#include "qjt/frame.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QJT_CRC32C_X86 1
#include <nmmintrin.h>
#endif

namespace qjt {

namespace {

constexpr std::uint32_t kPolynomial = 0x82F63B78;  // 0x1EDC6F41, bits reversed

// kTables[0] is the byte-at-a-time table; kTables[k][b] is the CRC of byte
// b followed by k zero bytes, so eight tables fold eight bytes at once.
constexpr std::array<std::array<std::uint32_t, 256>, 8> MakeTables() {
  std::array<std::array<std::uint32_t, 256>, 8> tables{};
  for (std::uint32_t b = 0; b < 256; ++b) {
    std::uint32_t crc = b;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) != 0 ? kPolynomial : 0);
    tables[0][b] = crc;
  }
  for (std::size_t k = 1; k < 8; ++k) {
    for (std::uint32_t b = 0; b < 256; ++b) {
      const std::uint32_t prev = tables[k - 1][b];
      tables[k][b] = (prev >> 8) ^ tables[0][prev & 0xFF];
    }
  }
  return tables;
}
constexpr auto kTables = MakeTables();

inline std::uint32_t Load32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

#if defined(QJT_CRC32C_X86)
// The register (not inverted) after "size" bytes at "p", one stream: each
// step waits for the one before.
__attribute__((target("sse4.2"))) std::uint64_t OneStream(const unsigned char* p, std::size_t size,
                                                          std::uint64_t c) {
  for (; size >= 8; p += 8, size -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    c = _mm_crc32_u64(c, w);
  }
  std::uint32_t c32 = static_cast<std::uint32_t>(c);
  for (; size > 0; --size) c32 = _mm_crc32_u8(c32, *p++);
  return c32;
}

// Long inputs go in blocks of three stripes whose registers are worked out
// side by side, as the instruction's latency is three times its issue
// rate. The register is linear in its start value, so the stripes join as
// shift(shift(r0) ^ r1) ^ r2, where shift is the register after a stripe of
// zeros: a fixed linear map, kept as four tables of 256 entries.
constexpr std::size_t kStripe = 512;

struct StripeShift {
  std::uint32_t t[4][256];
  std::uint32_t operator()(std::uint32_t r) const {
    return t[0][r & 0xFF] ^ t[1][(r >> 8) & 0xFF] ^ t[2][(r >> 16) & 0xFF] ^ t[3][r >> 24];
  }
};

const StripeShift& Shift() {
  static const StripeShift shift = [] {
    static const unsigned char zeros[kStripe] = {};
    StripeShift s{};
    for (int k = 0; k < 4; ++k) {
      for (std::uint32_t b = 0; b < 256; ++b) {
        s.t[k][b] = static_cast<std::uint32_t>(OneStream(zeros, kStripe, b << (8 * k)));
      }
    }
    return s;
  }();
  return shift;
}

__attribute__((target("sse4.2"))) std::uint32_t HardwareSteps(const unsigned char* p, std::size_t size,
                                                              std::uint32_t crc) {
  std::uint64_t c = crc;
  if (size >= 3 * kStripe) {
    const StripeShift& shift = Shift();
    for (; size >= 3 * kStripe; p += 3 * kStripe, size -= 3 * kStripe) {
      std::uint64_t c1 = 0, c2 = 0;
      for (std::size_t i = 0; i < kStripe; i += 8) {
        std::uint64_t w0, w1, w2;
        std::memcpy(&w0, p + i, 8);
        std::memcpy(&w1, p + kStripe + i, 8);
        std::memcpy(&w2, p + 2 * kStripe + i, 8);
        c = _mm_crc32_u64(c, w0);
        c1 = _mm_crc32_u64(c1, w1);
        c2 = _mm_crc32_u64(c2, w2);
      }
      c = shift(shift(static_cast<std::uint32_t>(c)) ^ static_cast<std::uint32_t>(c1)) ^
          static_cast<std::uint32_t>(c2);
    }
  }
  return static_cast<std::uint32_t>(OneStream(p, size, c));
}
#endif

}  // namespace

std::uint32_t Crc32cTable(const void* data, std::size_t size, std::uint32_t crc) {
  const auto* p = static_cast<const unsigned char*>(data);
  std::uint32_t c = ~crc;
  while (size >= 8) {
    const std::uint32_t lo = Load32(p) ^ c;
    const std::uint32_t hi = Load32(p + 4);
    c = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^
        kTables[4][lo >> 24] ^ kTables[3][hi & 0xFF] ^ kTables[2][(hi >> 8) & 0xFF] ^
        kTables[1][(hi >> 16) & 0xFF] ^ kTables[0][hi >> 24];
    p += 8;
    size -= 8;
  }
  while (size > 0) {
    c = (c >> 8) ^ kTables[0][(c ^ *p++) & 0xFF];
    --size;
  }
  return ~c;
}

bool HasHardwareCrc32c() {
#if defined(QJT_CRC32C_X86)
  static const bool has = __builtin_cpu_supports("sse4.2");
  return has;
#else
  return false;
#endif
}

std::uint32_t Crc32cHardware(const void* data, std::size_t size, std::uint32_t crc) {
  assert(HasHardwareCrc32c());
#if defined(QJT_CRC32C_X86)
  return ~HardwareSteps(static_cast<const unsigned char*>(data), size, ~crc);
#else
  return Crc32cTable(data, size, crc);
#endif
}

}  // namespace qjt

std::uint32_t QJT_Crc32c(const void* data, std::size_t size, std::uint32_t crc) {
  static const auto step = qjt::HasHardwareCrc32c() ? qjt::Crc32cHardware : qjt::Crc32cTable;
  return step(data, size, crc);
}
