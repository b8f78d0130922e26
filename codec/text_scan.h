// Runs of bytes in a message text whose end is known: 16 bytes at a time
// while 16 remain up to the end (its terminator included), one at a time
// after that. "end" points at a NUL, and no byte past it is read; a NUL
// before it ends a run as any other stop byte does.
#ifndef QJT_CODEC_TEXT_SCAN_H
#define QJT_CODEC_TEXT_SCAN_H

#include <cstddef>
#include <cstdint>

#include "format/base64.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qjt {

#if defined(__SSE2__)
namespace text_scan_detail {

constexpr std::ptrdiff_t kBlock = 16;

inline __m128i Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i Splat(int c) { return _mm_set1_epi8(static_cast<char>(c)); }

// All ones in the bytes of "x" from "lo" to "hi" (unsigned compare).
inline __m128i InRange(__m128i x, int lo, int hi) {
  const __m128i t = _mm_sub_epi8(x, Splat(lo));
  return _mm_cmpeq_epi8(_mm_min_epu8(t, Splat(hi - lo)), t);
}

// Bit i set where byte i of "x" is a base-64 digit.
inline unsigned DigitMask(__m128i x) {
  // Bit 5 folds the capitals onto the small letters; no other byte lands there.
  const __m128i letters = InRange(_mm_or_si128(x, Splat(0x20)), 'a', 'z');
  const __m128i figures = InRange(x, '0', '9');
  const __m128i signs = _mm_or_si128(_mm_cmpeq_epi8(x, Splat('+')), _mm_cmpeq_epi8(x, Splat('/')));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letters, figures), signs)));
}

// Bit i set where byte i of "x" is "}", "\" or NUL.
inline unsigned TextStopMask(__m128i x) {
  const __m128i stops = _mm_or_si128(_mm_cmpeq_epi8(x, Splat('}')), _mm_cmpeq_epi8(x, Splat('\\')));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_or_si128(stops, _mm_cmpeq_epi8(x, _mm_setzero_si128()))));
}

}  // namespace text_scan_detail
#endif

#if defined(__SSE2__)
namespace text_scan_detail {

// Bit i set where byte i of "x" is a decimal digit.
inline unsigned DecimalMask(__m128i x) {
  return static_cast<unsigned>(_mm_movemask_epi8(InRange(x, '0', '9')));
}

// From "p", block by block while a whole block lies up to the terminator:
// the first byte whose bit "stops" sets, and true; or where fewer than a
// block are left, and false.
template <class Stops>
inline bool BlockScan(const char*& p, const char* end, Stops stops) {
  while (end + 1 - p >= kBlock) {
    const unsigned found = stops(Load(p)) & 0xFFFFu;
    if (found != 0) {
      p += __builtin_ctz(found);
      return true;
    }
    p += kBlock;
  }
  return false;
}

}  // namespace text_scan_detail
#endif

// The first byte at or after "p" that is no base-64 digit.
inline const char* SkipDigits(const char* p, const char* end) {
#if defined(__SSE2__)
  if (text_scan_detail::BlockScan(p, end, [](__m128i x) { return ~text_scan_detail::DigitMask(x); }))
    return p;
#else
  static_cast<void>(end);
#endif
  while (cBase64::Digit(*p) != cBase64::kNotDigit) ++p;
  return p;
}

// The first byte at or after "p" that is no decimal digit.
inline const char* SkipDecimalDigits(const char* p, const char* end) {
#if defined(__SSE2__)
  if (text_scan_detail::BlockScan(p, end, [](__m128i x) { return ~text_scan_detail::DecimalMask(x); }))
    return p;
#else
  static_cast<void>(end);
#endif
  while (*p >= '0' && *p <= '9') ++p;
  return p;
}

// The first "}", "\" or NUL at or after "p".
inline const char* SkipTextRun(const char* p, const char* end) {
#if defined(__SSE2__)
  if (text_scan_detail::BlockScan(p, end, text_scan_detail::TextStopMask)) return p;
#else
  static_cast<void>(end);
#endif
  for (char c; (c = *p) != '\0' && c != '}' && c != '\\';) ++p;
  return p;
}

}  // namespace qjt

#endif  // QJT_CODEC_TEXT_SCAN_H
