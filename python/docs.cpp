/*
 * Finds a docstring by binary search in a table built into the module, which works only while the
 * entries stand in ascending order of name.
 */
#include "python/docs.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

namespace qjt::python {
namespace {

struct DocEntry {
  std::string_view name;
  const char* text;
};

constexpr DocEntry kDocs[] = {
#include "stub_docs.inc"
};

}  // namespace

const char* Doc(std::string_view name) {
  const DocEntry* end = std::end(kDocs);
  const DocEntry* found = std::lower_bound(std::begin(kDocs), end, name,
                                           [](const DocEntry& e, std::string_view n) { return e.name < n; });
  // For a name that is not there, lower_bound gives its successor or end, hence both tests.
  if (found == end || found->name != name)
    throw std::logic_error("qjt.pyi has no docstring for " + std::string(name));
  return found->text;
}

}  // namespace qjt::python
