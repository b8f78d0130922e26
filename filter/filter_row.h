// The layout of a QJT_FilterTable and the tests that read it, inline for
// QJT_TableFilter: a row lookup per object header or relation, one bit test
// per attribute call.
#ifndef QJT_FILTER_FILTER_ROW_H
#define QJT_FILTER_FILTER_ROW_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dictionary/numbering.h"
#include "filter/filter_bits.h"
#include "format/format.h"
#include "qjt/filter_table.h"

// Whether the type passes, and a bit per attribute number from "first" on
// ("span" of them) for the attributes that pass with it.
struct QJT_FilterTable::Row {
  bool allowed = false;
  std::int32_t first = 0;
  std::uint32_t span = 0;
  const unsigned char* bits = nullptr;
};

// The rows of every domain's object types, one after another: those of
// domain d start at starts[d], counts[d] of them.
struct QJT_FilterTable::Storage {
  std::vector<Row> rows;
  std::vector<std::size_t> starts;
  std::vector<std::size_t> counts;
  std::vector<unsigned char> bits;  // every row's bits, one after another
};

namespace qjt {

// The row of object type "type", or null for a number the table's
// dictionary does not hold.
inline const QJT_FilterTable::Row* RowOf(const QJT_FilterTable::Storage* table, short type) {
  if (table == nullptr || type < 0) return nullptr;
  const auto d = static_cast<std::size_t>(DomainIndex(type));
  if (d >= table->counts.size()) return nullptr;
  const auto l = static_cast<std::size_t>(LocalIndex(type));
  return l < table->counts[d] ? &table->rows[table->starts[d] + l] : nullptr;
}

// QJT_FilterImpl::IsAttributeAllowed for the type of "row" (null for none):
// the format's own record keys always pass.
inline bool RowAllows(const QJT_FilterTable::Row* row, short attribute) {
  if (IsRecordKey(attribute)) return true;
  if (row == nullptr) return false;
  const auto offset = static_cast<std::uint32_t>(static_cast<std::int32_t>(attribute) - row->first);
  return offset < row->span && FilterBit(row->bits, static_cast<int>(offset));
}

}  // namespace qjt

#endif  // QJT_FILTER_FILTER_ROW_H
