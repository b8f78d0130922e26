// QJT_DecodeReport: what one Decode found, for a consumer to log or act on:
// its result, the first fault and where it stood, and counts of what was
// delivered and what was lost. A plain structure that the caller owns; a
// Decode given one overwrites every field. The name functions return static
// texts, stable from release to release (tools print them as field values).
#ifndef QJT_DECODE_REPORT_H
#define QJT_DECODE_REPORT_H

#include <cstdint>

#include "qjt/export.h"
#include "qjt/string.h"
#include "qjt/types.h"

// The kinds of fault. Every fault makes Decode return 1; only the first one
// of a message is reported. QJT_FaultName gives the name in brackets.
//
// A number wider than its field is never wrapped round into it: more digits
// than its form's most (char 2, short and unsigned short 3, long 6, id 11),
// an unsigned value past the width, an id's first digit above 15, or a key
// (a short read in the long form) outside -32767..32767. It is a fault at
// its first digit, judged once its record is read to its "}" (a record
// otherwise malformed reports that instead; the first wide number of a
// record is the one reported). A wide key passes over its whole record
// (bad_number, record: the group it stands in); a wide attribute value is
// dropped and counted in formDropped (value_form, record: attribute); a
// wide structural field (a header's numbers, a UID of an object header,
// deleted object or relation, a geometry's numbers and vertices) drops
// that record's call (bad_number). docs/formats.md says what the receiver
// still gets in each case.
enum QJT_Fault : std::int32_t {
  QJT_FaultNone = 0,            // [none]
  QJT_FaultTextEnds = 1,        // [text_ends] the text ends inside a record
  QJT_FaultUnexpectedByte = 2,  // [unexpected_byte] a byte other than "expected"
  QJT_FaultBadNumber = 3,       // [bad_number] a key or structural number wider than its field
  QJT_FaultValueForm = 4,       // [value_form] an attribute value whose form does not fit its kind,
                                // or a number of it wider than its field
  QJT_FaultRefused = 5,         // [refused] OnStartTransaction refused a transaction
  QJT_FaultTooShort = 6,        // [too_short] fewer than 3 bytes: not unscrambled, not read
  QJT_FaultLimit = 7,           // [limit] a decode limit cut a record short
  QJT_FaultNullArgument = 8,    // [null_argument] the message or the receiver is null
};

// What was being read where the fault stood. QJT_RecordName gives the name
// in brackets.
enum QJT_RecordKind : std::int32_t {
  QJT_RecordMessage = 0,        // [message] the top level, between transactions
  QJT_RecordTransaction = 1,    // [transaction] its header, or the end of one of its steps
  QJT_RecordCommand = 2,        // [command] likewise
  QJT_RecordObject = 3,         // [object] an added or modified object: header or framing
  QJT_RecordDeletedObject = 4,  // [deleted_object]
  QJT_RecordAttribute = 5,      // [attribute] an attribute value
  QJT_RecordRelation = 6,       // [relation]
  QJT_RecordGeometry = 7,       // [geometry]
};

struct QJT_DecodeReport {
  int result = 0;  // what Decode returned
  // The first fault, and where it stood.
  QJT_Fault fault = QJT_FaultNone;
  std::int64_t offset = 0;                    // byte offset in the plain text (0 without a fault)
  char found = '\0';                          // the byte at "offset"; '\0' at the end of the text
  char expected = '\0';                       // the byte expected there ('{', ',' or '}'), or '\0'
  QJT_RecordKind record = QJT_RecordMessage;  // what was being read there
  bool inObject = false;                      // the fault stood inside an object whose header was read:
  QJT_UID object;                             // that object's UID
  std::int32_t attribute = 0;                 // the attribute number being read, or 0
  // Counts for the whole message.
  std::uint64_t calls = 0;          // calls made on the receiver given to Decode
  std::uint64_t noKindDropped = 0;  // values not delivered: the dictionary gives their attribute no kind
  std::int32_t firstNoKindAttribute = 0;  // the first such attribute number (its key)
  std::uint64_t formDropped = 0;          // values not delivered: their form did not fit their kind
  std::uint64_t skippedBytes = 0;         // bytes passed over after faults, unread
};

// The name of "fault", as in brackets above ("text_ends").
QJT_EXPORT const char* QJT_FaultName(QJT_Fault fault);
// The name of "record", as in brackets above ("attribute").
QJT_EXPORT const char* QJT_RecordName(QJT_RecordKind record);

// One line for logs, without a line break, e.g. "fault at byte 1234:
// unexpected '}' in the value of attribute 1003 of object (1000, 5)
// (expected ','); 2 values dropped: attribute 1017 (the first) has no kind
// in the dictionary; 40 calls delivered". It names only the first attribute
// without a kind, and the object only when its header was read.
QJT_EXPORT QJT_String QJT_ReportLine(const QJT_DecodeReport& report);

#endif  // QJT_DECODE_REPORT_H
