// The bit layout of the filter data's sets: bit "bit" of a set is bit
// bit % 8 of byte bit / 8, the low bit first. The exported queries of
// QJT_FilterData and the filter's own tests both read the sets through this.
#ifndef QJT_DICTIONARY_FILTER_BITS_H
#define QJT_DICTIONARY_FILTER_BITS_H

namespace qjt {

// REQUIRES: "bits" holds at least bit / 8 + 1 bytes; bit >= 0.
inline bool FilterBit(const unsigned char* bits, int bit) { return ((bits[bit / 8] >> (bit % 8)) & 1u) != 0; }

}  // namespace qjt

#endif  // QJT_DICTIONARY_FILTER_BITS_H
