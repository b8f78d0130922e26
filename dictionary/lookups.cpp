// Name lookups of the decoder. Numbers split into domain index n / 1000 and
// local index n - (n / 1000) * 1000, truncating towards zero, so a negative
// number above -1000 still falls in domain 0 with a negative local index.
#include <cstring>
#include <string>

#include "dictionary/enumerator_lookup.h"
#include "dictionary/numbering.h"
#include "qjt/decoder.h"
#include "qjt/dictionary_index.h"

namespace {

constexpr const char kUnknown[] = "?";

const char* OrUnknown(const char* text) { return text != nullptr ? text : kUnknown; }

}  // namespace

const char* cQJT_BufferDecoder::Prefix(int number) const {
  const QJT_DTDDomain* domain = qjt::DomainOf(*dtd, number);
  return domain != nullptr ? OrUnknown(domain->prefix) : kUnknown;
}

const char* cQJT_BufferDecoder::ObjName(int number) const {
  const QJT_DTDObject* object = qjt::ObjectOf(*dtd, number);
  return object != nullptr ? OrUnknown(object->name) : kUnknown;
}

const char* cQJT_BufferDecoder::AttrName(int number) const {
  const QJT_DTDAttribute* attribute = qjt::AttributeOf(*dtd, qjt::Low16(number));
  return attribute != nullptr ? OrUnknown(attribute->name) : kUnknown;
}

QJT_String cQJT_BufferDecoder::EnumName(short attribute, short value) const {
  const QJT_DTDAttribute* record = qjt::AttributeOf(*dtd, attribute);
  if (record == nullptr || record->type == nullptr) return QJT_String();
  // The first enumerator of that name decides, whatever it yields.
  const QJT_DTDEnumerator* found = qjt::FindEnumerator(*dtd, record->type);
  if (found == nullptr) return QJT_String();
  struct Joined {
    std::string names;
    bool first = true;
  } joined;
  QJT_DictionaryIndex::EnumeratedNames(
      *found, value,
      [](void* context, const char* name) {
        Joined& j = *static_cast<Joined*>(context);
        if (!j.first) j.names += '|';
        j.first = false;
        j.names += name;
      },
      &joined);
  return joined.first ? QJT_String() : QJT_String(joined.names.c_str());
}
