// QJT_DictionaryIndex: a dictionary looked up by number and by name, for
// tools that show names beside the numbers of a decoded stream. It answers
// as the decoder does: an attribute's kind is the one its values are
// delivered in, and its names, object type names and enumerated names are
// those of the decoder's AttrName, ObjName and EnumName. Built once (its
// cost is linear in the dictionary), it refers to the QJT_DTD it was built
// from, which must outlive it; a built index is never changed, so any
// number of threads may read it at once.
#ifndef QJT_DICTIONARY_INDEX_H
#define QJT_DICTIONARY_INDEX_H

#include <cstdint>
#include <memory>
#include <string_view>

#include "qjt/dictionary.h"
#include "qjt/dictionary_builder.h"
#include "qjt/export.h"

// One attribute of the dictionary.
struct QJT_AttributeEntry {
  std::int32_t number = 0;         // domain index * 1000 + its place in the domain's table
  const char* name = nullptr;      // may be null
  const char* typeName = nullptr;  // as declared; may be null
  bool delivered = false;          // the decoder delivers its values (its type resolves to a kind)
  QJT_AttributeKind kind = QJT_AttributeKind::kShort;  // when delivered: the kind it arrives in
                                                       // (an enumerated type arrives as kShort)
  const QJT_DTDEnumerator* enumerator = nullptr;       // the enumerated type EnumName names its values by
  const char* prefix = nullptr;                        // its domain's prefix; may be null
};

// One object type of the dictionary.
struct QJT_ObjectTypeEntry {
  std::int32_t number = 0;              // domain index * 1000 + its place in the domain's table
  const char* name = nullptr;           // may be null
  const QJT_DTDObject* type = nullptr;  // its attribute list and relations
  const char* prefix = nullptr;         // its domain's prefix; may be null
};

class QJT_EXPORT QJT_DictionaryIndex {
 public:
  // Indexes "dtd" (not owned; it must outlive the index). Throws
  // std::bad_alloc.
  explicit QJT_DictionaryIndex(const QJT_DTD& dtd);
  QJT_DictionaryIndex(QJT_DictionaryIndex&& other) noexcept;
  QJT_DictionaryIndex& operator=(QJT_DictionaryIndex&& other) noexcept;
  QJT_DictionaryIndex(const QJT_DictionaryIndex&) = delete;
  QJT_DictionaryIndex& operator=(const QJT_DictionaryIndex&) = delete;
  ~QJT_DictionaryIndex();

  // The attribute "number", or null when the dictionary has none there.
  const QJT_AttributeEntry* Attribute(std::int32_t number) const;
  // The first attribute named "name" (exactly), in domain and table order.
  const QJT_AttributeEntry* Attribute(std::string_view name) const;
  // The object type "number", or null.
  const QJT_ObjectTypeEntry* ObjectType(std::int32_t number) const;
  // The first object type named "name" (exactly), in domain and table order.
  const QJT_ObjectTypeEntry* ObjectType(std::string_view name) const;
  // The enumerated type EnumName finds for the type name "name", or null.
  const QJT_DTDEnumerator* Enumerator(std::string_view name) const;

  // Calls "visit(context, name)" for each name of "value" of enumerated
  // type "enumerator", in order: value's own for a list, each set bit's
  // for a bit set; a null name in the dictionary is passed as "". Returns
  // how many were given; 0 when the value has no name. The same names
  // EnumName joins with "|".
  static int EnumeratedNames(const QJT_DTDEnumerator& enumerator, short value,
                             void (*visit)(void* context, const char* name), void* context);

 private:
  struct Tables;
  std::unique_ptr<Tables> tables;
};

#endif  // QJT_DICTIONARY_INDEX_H
