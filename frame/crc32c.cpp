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
__attribute__((target("sse4.2"))) std::uint32_t HardwareSteps(const unsigned char* p, std::size_t size,
                                                              std::uint32_t crc) {
  std::uint64_t c = crc;
  while (size >= 32) {
    std::uint64_t w[4];
    std::memcpy(w, p, sizeof w);
    c = _mm_crc32_u64(c, w[0]);
    c = _mm_crc32_u64(c, w[1]);
    c = _mm_crc32_u64(c, w[2]);
    c = _mm_crc32_u64(c, w[3]);
    p += 32;
    size -= 32;
  }
  while (size >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    c = _mm_crc32_u64(c, w);
    p += 8;
    size -= 8;
  }
  std::uint32_t c32 = static_cast<std::uint32_t>(c);
  while (size > 0) {
    c32 = _mm_crc32_u8(c32, *p++);
    --size;
  }
  return c32;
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
