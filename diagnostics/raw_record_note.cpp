// QJT_DescribeRawRecord: the words a listing of raw records puts beside a
// record, from its UID and the dictionary index.
#include <string>

#include "qjt/inspect.h"

// Builds the note in two stages: the UID's words first, then, for an attribute or deleted
// attribute with a dictionary at hand, the attribute's words, which replace the first ones.
// Without "names" only the bare UID numbers can appear, and a record with neither gives an empty
// string.
QJT_String QJT_DescribeRawRecord(const QJT_RawRecord& r, const QJT_DictionaryIndex* names) {
  std::string note;
  if (r.hasUid) {
    note = "(" + std::to_string(r.uid.type) + ", " + std::to_string(r.uid.id) + ")";
    const QJT_ObjectTypeEntry* type = names != nullptr ? names->ObjectType(r.uid.type) : nullptr;
    if (type != nullptr && type->name != nullptr) note += std::string(" ") + type->name;
  }
  if (names != nullptr && (r.kind == QJT_RawAttribute || r.kind == QJT_RawDeletedAttribute)) {
    // A deleted attribute's key is the number mirrored below zero: key -6 gives -1 - (-6) = 5, and
    // key -1 gives 0.
    const std::int32_t number = r.kind == QJT_RawAttribute ? r.key : -1 - r.key;
    const QJT_AttributeEntry* entry = names->Attribute(number);
    if (entry == nullptr) return QJT_String("not in the dictionary");
    note = entry->name != nullptr ? entry->name : "(no name)";
    if (r.kind == QJT_RawAttribute) {
      note += ": ";
      note += entry->delivered ? QJT_AttributeTypeName(entry->kind) : "no kind, not delivered";
      if (entry->enumerator != nullptr) note += std::string(" (") + entry->typeName + ")";
    }
  }
  return QJT_String(note.c_str());
}
