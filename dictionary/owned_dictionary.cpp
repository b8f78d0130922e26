// QJT_Dictionary: a deep copy of a QJT_DTD. Every array lives in a vector that
// is filled once and never changed again, held in a deque (whose elements do
// not move as it grows), so the pointers of the copy stay valid; the storage
// sits behind one pointer, so moving the dictionary moves nothing else.
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "dictionary/numbering.h"
#include "qjt/dictionary_builder.h"

struct QJT_Dictionary::Storage {
  std::deque<std::unique_ptr<char[]>> texts;
  std::deque<std::vector<const char*>> values;
  std::deque<std::vector<QJT_DTDEnumerator>> enumerators;
  std::deque<std::vector<QJT_DTDAttribute>> attributes;
  std::deque<std::vector<std::int32_t>> attributeLists;
  std::deque<std::vector<QJT_DTDRelation>> relations;
  std::deque<std::vector<QJT_DTDObject>> objects;
  std::vector<QJT_DTDDomain> domains;
  QJT_DTD dtd{nullptr, 0};

  // A copy of "text" owned here; null stays null.
  const char* Keep(const char* text) {
    if (text == nullptr) return nullptr;
    const std::size_t size = std::strlen(text) + 1;
    texts.emplace_back(new char[size]);
    std::memcpy(texts.back().get(), text, size);
    return texts.back().get();
  }

  // A copy of the readable entries of "array", each passed through "copy".
  template <typename T, typename Copy>
  const T* KeepArray(std::deque<std::vector<T>>& store, const T* array, std::int32_t& count, Copy copy) {
    count = qjt::ReadableCount(count, array);
    store.emplace_back();
    std::vector<T>& kept = store.back();
    kept.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) kept.push_back(copy(array[i]));
    return kept.data();
  }

  void CopyFrom(const QJT_DTD& source) {
    const std::int32_t domainCount = qjt::ReadableCount(source.domainCount, source.domains);
    domains.reserve(static_cast<std::size_t>(domainCount));
    for (std::int32_t d = 0; d < domainCount; ++d) domains.push_back(CopyDomain(source.domains[d]));
    dtd = QJT_DTD{domains.data(), domainCount};
  }

  QJT_DTDDomain CopyDomain(QJT_DTDDomain domain) {
    domain.prefix = Keep(domain.prefix);
    domain.name = Keep(domain.name);
    domain.objects = KeepArray(objects, domain.objects, domain.objectCount, [this](QJT_DTDObject object) {
      object.name = Keep(object.name);
      object.attributes = KeepArray(attributeLists, object.attributes, object.attributeCount,
                                    [](std::int32_t number) { return number; });
      object.relations = KeepArray(relations, object.relations, object.relationCount,
                                   [](const QJT_DTDRelation& relation) { return relation; });
      return object;
    });
    domain.attributes =
        KeepArray(attributes, domain.attributes, domain.attributeCount, [this](QJT_DTDAttribute attribute) {
          attribute.name = Keep(attribute.name);
          attribute.type = Keep(attribute.type);
          return attribute;
        });
    domain.enumerators = KeepArray(
        enumerators, domain.enumerators, domain.enumeratorCount, [this](QJT_DTDEnumerator enumerator) {
          enumerator.name = Keep(enumerator.name);
          enumerator.values = KeepArray(values, enumerator.values, enumerator.valueCount,
                                        [this](const char* value) { return Keep(value); });
          return enumerator;
        });
    return domain;
  }
};

QJT_Dictionary::QJT_Dictionary() = default;

QJT_Dictionary::QJT_Dictionary(const QJT_DTD& dtd) : storage(new Storage) { storage->CopyFrom(dtd); }

QJT_Dictionary::QJT_Dictionary(QJT_Dictionary&& other) noexcept = default;
QJT_Dictionary& QJT_Dictionary::operator=(QJT_Dictionary&& other) noexcept = default;
QJT_Dictionary::~QJT_Dictionary() = default;

const QJT_DTD& QJT_Dictionary::GetDTD() const {
  static const QJT_DTD kEmpty{nullptr, 0};
  return storage != nullptr ? storage->dtd : kEmpty;
}
