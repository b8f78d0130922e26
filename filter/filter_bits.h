// The bit layout of the filter data's sets: bit "bit" of a set is bit
// bit % 8 of byte bit / 8, the low bit first. The exported queries of
// QJT_FilterData and the filter's own tests both read the sets through this,
// and the filter builder writes them through it.
#ifndef QJT_FILTER_FILTER_BITS_H
#define QJT_FILTER_FILTER_BITS_H

#include <cstddef>
#include <cstdint>

namespace qjt {

// REQUIRES: "bits" holds at least bit / 8 + 1 bytes; bit >= 0.
inline bool FilterBit(const unsigned char* bits, int bit) { return ((bits[bit / 8] >> (bit % 8)) & 1u) != 0; }

// REQUIRES: as for FilterBit.
inline void SetFilterBit(unsigned char* bits, int bit) {
  bits[bit / 8] = static_cast<unsigned char>(bits[bit / 8] | (1u << (bit % 8)));
}

// The bytes of a set over "count" items: (count + 7) / 8, and at least one,
// so that even a set over no items has an address to give.
inline std::size_t FilterBytes(std::int32_t count) {
  return count > 8 ? (static_cast<std::size_t>(count) + 7) / 8 : 1;
}

}  // namespace qjt

#endif  // QJT_FILTER_FILTER_BITS_H
