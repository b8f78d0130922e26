// Attribute kind codes: what an attribute's type name resolves to, and so how
// the decoder reads and delivers its value. A KindTable holds the codes of one
// dictionary by attribute number; it is resolved once, on first use, safely
// when several threads decode at once, and shared by copies of a decoder.
#ifndef QJT_DICTIONARY_KIND_TABLE_H
#define QJT_DICTIONARY_KIND_TABLE_H

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>

#include "format/format.h"
#include "qjt/dictionary.h"

namespace qjt {

enum AttributeKind : std::uint8_t {
  kKindNone = 0,  // not delivered
  kKindChar = 1,
  kKindShort = 2,  // also every enumerated type
  kKindLong = 3,
  kKindString = 4,
  kKindDouble = 5,
  kKindPoint = 6,
  kKindUID = 7,
  kKindDateTime = 8,
  kKindBool = 9,
  kKindMeasure = 10,
  kKindDMeasure = 11,
  kKindAngle = 12,
};

// The type name that "code" stands for (the first of the table that gives
// it; "short" for an enumerated type), or "no kind" for kKindNone and any
// number that is no code.
const char* KindName(std::uint8_t code);

// The one resolution of type names to kind codes, for one dictionary. The
// code of a name (null counts as empty) is that of the table of type names,
// compared without regard to ASCII case, else kKindShort when any enumerator
// of any domain bears that name (same comparison), else kKindNone.
class KindResolver {
 public:
  // Gathers the dictionary's folded enumerator names once, so that each
  // name costs the table comparisons and one hash lookup. Throws
  // std::bad_alloc; "dtd" is not referred to afterwards.
  explicit KindResolver(const QJT_DTD& dtd);

  std::uint8_t Resolve(const char* typeName);

 private:
  std::unordered_set<std::string> enumeratorNames_;
  std::string folded_;  // scratch, reused from name to name
};

class KindTable {
 public:
  using Codes = std::array<std::uint8_t, kHighestNumber + 1>;

  explicit KindTable(const QJT_DTD& dtd) : dtd_(&dtd) {}

  // The codes by attribute number 0..32767, resolved on the first call.
  // Domains in index order, entries in order; a later domain replaces what
  // an earlier one stored; numbers outside 0..32767 are skipped.
  const Codes& Get() {
    if (!resolved_.load(std::memory_order_acquire)) ResolveOnce();
    return codes_;
  }

  // The code for an attribute number: 1..32767 from the table, else 0.
  static std::uint8_t Lookup(const Codes& codes, std::int32_t attribute) {
    return attribute >= 1 && attribute <= kHighestNumber ? codes[static_cast<std::size_t>(attribute)]
                                                         : std::uint8_t{kKindNone};
  }

 private:
  // Resolves under the lock unless another thread got there first. If
  // resolving throws (std::bad_alloc), the next Get tries again.
  void ResolveOnce();
  void Resolve();

  const QJT_DTD* dtd_;
  std::mutex mutex_;
  std::atomic<bool> resolved_{false};
  Codes codes_{};
};

}  // namespace qjt

#endif  // QJT_DICTIONARY_KIND_TABLE_H
