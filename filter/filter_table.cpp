// QJT_FilterTable: every object type's answers, asked of QJT_FilterImpl once
// while the table is built. A type's row covers the attribute numbers from
// the smallest to the largest of its list that pass with it, so its bits are
// at most 4 KiB and usually a few bytes; a number outside them fails the
// row's range test, as one outside the type's list fails QJT_FilterImpl's.
#include "qjt/filter_table.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "dictionary/numbering.h"
#include "filter/filter_bits.h"
#include "filter/filter_row.h"
#include "qjt/filter.h"

QJT_FilterTable::QJT_FilterTable() = default;
QJT_FilterTable::QJT_FilterTable(QJT_FilterTable&& other) noexcept = default;
QJT_FilterTable& QJT_FilterTable::operator=(QJT_FilterTable&& other) noexcept = default;
QJT_FilterTable::~QJT_FilterTable() = default;

QJT_FilterTable::QJT_FilterTable(const QJT_FilterData* data, const QJT_DTD& dtd) : storage(new Storage) {
  QJT_FilterImpl impl;
  impl.SetFD(data);
  impl.SetDTD(&dtd);
  const std::int32_t domainCount = dtd.domainCount > 0 && dtd.domains != nullptr ? dtd.domainCount : 0;
  // The type numbers reach domain 32 only: beyond it no short names a type.
  const std::int32_t reachable = std::min(domainCount, qjt::DomainIndex(32767) + 1);
  std::vector<std::size_t> offsets;  // of each row's bits, until all are placed
  for (std::int32_t d = 0; d < reachable; ++d) {
    const QJT_DTDDomain& domain = dtd.domains[d];
    const std::int32_t objectCount = qjt::ReadableCount(domain.objectCount, domain.objects);
    const std::int32_t reach =
        d == qjt::DomainIndex(32767) ? qjt::LocalIndex(32767) + 1 : qjt::kNumbersPerDomain;
    const std::int32_t count = std::min(objectCount, reach);
    storage->starts.push_back(storage->rows.size());
    storage->counts.push_back(static_cast<std::size_t>(count));
    for (std::int32_t l = 0; l < count; ++l) {
      const auto type = static_cast<short>(d * qjt::kNumbersPerDomain + l);
      const QJT_DTDObject& object = domain.objects[l];
      storage->rows.emplace_back();
      Row& row = storage->rows.back();
      row.allowed = impl.IsObjectAllowed(type);
      // The attributes of the list that pass with the type; numbers outside
      // a short, negative ones and record keys are answered without the row.
      std::vector<short> passing;
      const std::int32_t listCount = qjt::ReadableCount(object.attributeCount, object.attributes);
      for (std::int32_t k = 0; k < listCount; ++k) {
        const std::int32_t a = object.attributes[k];
        if (a < 0 || a > 32767 || qjt::IsRecordKey(a)) continue;
        if (impl.IsAttributeAllowed(type, static_cast<short>(a))) passing.push_back(static_cast<short>(a));
      }
      offsets.push_back(storage->bits.size());
      if (passing.empty()) continue;
      const auto [low, high] = std::minmax_element(passing.begin(), passing.end());
      row.first = *low;
      row.span = static_cast<std::uint32_t>(*high - *low + 1);
      const std::size_t start = storage->bits.size();
      storage->bits.resize(start + qjt::FilterBytes(static_cast<std::int32_t>(row.span)), 0);
      for (short a : passing) qjt::SetFilterBit(&storage->bits[start], a - row.first);
    }
  }
  // The bits have their final place only now.
  for (std::size_t i = 0; i < storage->rows.size(); ++i)
    storage->rows[i].bits = storage->bits.data() + offsets[i];
}

const QJT_FilterTable::Row* QJT_FilterTable::RowOf(short type) const {
  return qjt::RowOf(storage.get(), type);
}

bool QJT_FilterTable::IsObjectAllowed(short type) const {
  const Row* row = RowOf(type);
  return row != nullptr && row->allowed;
}

bool QJT_FilterTable::IsAttributeAllowed(short type, short attribute) const {
  return qjt::RowAllows(RowOf(type), attribute);
}
