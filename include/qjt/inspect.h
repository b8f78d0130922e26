// A raw view of a message's plain text, without a dictionary: every record
// with its byte offset, its key, what it is by its place in the grammar and
// its content as it stands in the text. It is how a report's "fault at byte
// N" is found in the text. Nothing is allocated or delivered; the records
// point into the caller's text and are valid for the visitor's call only.
// Pure functions: any thread, any number at once.
#ifndef QJT_INSPECT_H
#define QJT_INSPECT_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "qjt/dictionary_index.h"
#include "qjt/export.h"
#include "qjt/string.h"
#include "qjt/types.h"

// What a record is, from its key and where it stands. QJT_RawRecordName
// gives the name in brackets.
enum QJT_RawRecordKind : std::int32_t {
  QJT_RawTransaction = 0,            // [transaction] a group: its end is a QJT_RawEnd
  QJT_RawTransactionHeader = 1,      // [transaction_header]
  QJT_RawCommand = 2,                // [command] a group
  QJT_RawCommandHeader = 3,          // [command_header]
  QJT_RawAddedObject = 4,            // [added_object] a group
  QJT_RawModifiedObject = 5,         // [modified_object] a group
  QJT_RawObjectHeader = 6,           // [object_header]
  QJT_RawDeletedObject = 7,          // [deleted_object]
  QJT_RawAttribute = 8,              // [attribute] a value of attribute "key"
  QJT_RawDeletedAttribute = 9,       // [deleted_attribute] of attribute -1 - "key"
  QJT_RawChildRelation = 10,         // [child_relation]
  QJT_RawStrongChildRelation = 11,   // [strong_child_relation]
  QJT_RawParentRelation = 12,        // [parent_relation]
  QJT_RawStrongParentRelation = 13,  // [strong_parent_relation]
  QJT_RawDeletedRelation = 14,       // [deleted_relation]
  QJT_RawGeometry = 15,              // [geometry] "value" is kind, layer and width
  QJT_RawDeletedGeometry = 16,       // [deleted_geometry]
  QJT_RawVertex = 17,                // [vertex] of the geometry before it; no key
  QJT_RawArcVertex = 18,             // [arc_vertex] likewise
  QJT_RawEnd = 19,                   // [end] the "}" that closes a group
  QJT_RawPassedOver = 20,            // [passed_over] a record whose key has no meaning where it stands
  QJT_RawUnreadable = 21,            // [unreadable] the rest of the text, which no longer follows the grammar
};

// One record of the text, as QJT_WalkPlainText hands it out.
struct QJT_RawRecord {
  QJT_RawRecordKind kind = QJT_RawTransaction;  // what it is
  std::int32_t depth = 0;                       // nesting: 0 for a transaction, 1 for its steps, ...
  std::int64_t offset = 0;                      // of the record's first byte: its key, or a vertex's marker
  std::int32_t key = 0;                         // the key as read (0 for vertices, ends and unreadable bytes)
  std::string_view text;                        // the record as written: key, "{", content and "}" of a
                                                // leaf; key and "{" of a group; a vertex's marker and
                                                // numbers; an end's "}"; the unreadable bytes
  std::string_view keyText;                     // the key's digits as written (empty for a zero key)
  std::string_view value;                       // a leaf's content between "{" and "}", escapes kept; a
                                                // vertex's numbers; a group's or an end's is empty
  bool firstOfPolyline = false;                 // a vertex that starts a polyline (the outline or a hole)
  // An object header, a deleted object or a relation whose content is a
  // well-formed UID, read as the parser reads it.
  bool hasUid = false;
  QJT_UID uid;  // when "hasUid"
};

// Receives the records of QJT_WalkPlainText in text order.
class QJT_EXPORT QJT_RawVisitor {
 public:
  virtual ~QJT_RawVisitor();
  // One record; "record" and the text it points into are valid for the call.
  virtual void OnRecord(const QJT_RawRecord& record) = 0;
};

// The name of "kind", as in brackets above ("deleted_attribute").
QJT_EXPORT const char* QJT_RawRecordName(QJT_RawRecordKind kind);

// Walks the "length" bytes of the plain text at "text" (a message already
// unscrambled; a NUL ends it early) and gives every record to "visitor".
// The records' texts, one after another, are the text up to its NUL.
// Where the text stops following the grammar, the rest is one
// QJT_RawUnreadable record and the walk ends. Returns the number of bytes
// walked by the grammar (the whole "length" for a well-formed text).
// Time is linear in "length", whatever the text holds.
QJT_EXPORT std::size_t QJT_WalkPlainText(const char* text, std::size_t length, QJT_RawVisitor& visitor);

// What a record means, in a few words for a listing, or an empty text: a
// UID as "(1000, 5)", with its object type's name from "names" (may be
// null); with "names", an attribute as its name and the kind the decoder
// delivers it in ("label: string", "status: short (NetE_Status)", "no
// kind, not delivered", "not in the dictionary") and a deleted attribute
// as its name.
QJT_EXPORT QJT_String QJT_DescribeRawRecord(const QJT_RawRecord& record, const QJT_DictionaryIndex* names);

#endif  // QJT_INSPECT_H
