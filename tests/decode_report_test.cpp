// The report's readable line and the stable names of its enumerations.
#include "qjt/decode_report.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Sets only what the rows share; the other fields keep their defaults, so a row's line shows just
// what that row adds.
QJT_DecodeReport At(QJT_Fault fault, std::int64_t offset, QJT_RecordKind record) {
  QJT_DecodeReport r;
  r.result = 1;
  r.fault = fault;
  r.offset = offset;
  r.record = record;
  return r;
}

TEST(DecodeReportTest, ReadableLine) {
  struct Row {
    const char* name;
    QJT_DecodeReport report;
    const char* line;
  };
  // Fills every part of the line at once: the fault with its place and expected byte, both kinds
  // of dropped values, the skipped bytes and the calls.
  QJT_DecodeReport value = At(QJT_FaultValueForm, 1234, QJT_RecordAttribute);
  value.found = '}';
  value.expected = ',';
  value.inObject = true;
  value.object = QJT_UID(1000, 5);
  value.attribute = 1003;
  value.noKindDropped = 2;
  value.firstNoKindAttribute = 1017;
  value.formDropped = 1;
  value.skippedBytes = 9;
  value.calls = 40;
  // Starts as a copy of "value". Without an expected byte, the same fault reads as a value too
  // wide for its kind, and the byte found is left out. Counts of one check the singular forms and
  // that "(the first)" disappears, and a count of zero removes its clause.
  QJT_DecodeReport wide = value;
  wide.expected = '\0';
  wide.noKindDropped = 1;
  wide.formDropped = 0;
  wide.skippedBytes = 1;
  wide.calls = 1;
  QJT_DecodeReport ends = At(QJT_FaultTextEnds, 77, QJT_RecordTransaction);
  ends.expected = '}';
  QJT_DecodeReport byte = At(QJT_FaultUnexpectedByte, 8, QJT_RecordGeometry);
  // A byte that cannot be printed appears as its hex code.
  byte.found = '\x01';
  byte.inObject = true;
  // The type is signed and the id unsigned; the largest 64-bit id must not print as -1.
  byte.object = QJT_UID(-3, 18446744073709551615u);
  // Here "inObject" stays unset, so the line says "an object" without an id, and a zero byte found
  // reads as the end of the text.
  QJT_DecodeReport header = At(QJT_FaultUnexpectedByte, 12, QJT_RecordObject);
  header.found = '\0';
  header.expected = ',';
  // Values can be dropped without any fault, and the line must still mention them.
  QJT_DecodeReport none;
  none.noKindDropped = 3;
  none.firstNoKindAttribute = 2001;
  const Row rows[] = {
      {"value", value,
       "fault at byte 1234: unexpected '}' in the value of attribute 1003 of object (1000, 5) (expected "
       "','); "
       "1 value dropped: their form did not fit their kind; 2 values dropped: attribute 1017 (the first) has "
       "no "
       "kind in the dictionary; 9 bytes skipped; 40 calls delivered"},
      {"too wide", wide,
       "fault at byte 1234: the value of attribute 1003 of object (1000, 5) is too wide for its kind; 1 "
       "value "
       "dropped: attribute 1017 has no kind in the dictionary; 1 byte skipped; 1 call delivered"},
      {"text ends", ends, "fault at byte 77: the text ends inside the transaction; 0 calls delivered"},
      {"control byte", byte,
       "fault at byte 8: unexpected byte 0x01 in a geometry of object (-3, 18446744073709551615); 0 calls "
       "delivered"},
      {"object before its header", header,
       "fault at byte 12: unexpected end of the text in an object (expected ','); 0 calls delivered"},
      {"number", At(QJT_FaultBadNumber, 5, QJT_RecordCommand),
       "fault at byte 5: a number too wide for its field in a command; 0 calls delivered"},
      {"refused", At(QJT_FaultRefused, 6, QJT_RecordTransaction),
       "fault at byte 6: the receiver refused the transaction; 0 calls delivered"},
      {"limit", At(QJT_FaultLimit, 9, QJT_RecordMessage),
       "fault at byte 9: a decode limit was reached in the message; 0 calls delivered"},
      {"no fault", none,
       "no fault; 3 values dropped: attribute 2001 (the first) has no kind in the dictionary; "
       "0 calls delivered"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The conversion to std::string makes this compare the text and not two addresses.
    EXPECT_EQ(row.line, std::string(QJT_ReportLine(row.report)));
  }
}

// Tools print the names as field values: each is its own, and a number
// that names no kind prints as "unknown" instead of failing.
TEST(DecodeReportTest, NamesAreDistinct) {
  // A set keeps equal names once, so two faults sharing a name would bring the size below 9. The
  // loop needs the enumerators to be consecutive, and a new one at either end needs new bounds and
  // a new count.
  std::set<std::string> faults;
  for (int f = QJT_FaultNone; f <= QJT_FaultNullArgument; ++f)
    faults.insert(QJT_FaultName(static_cast<QJT_Fault>(f)));
  EXPECT_EQ(9u, faults.size());
  // A single fault without a name would still be distinct, so "unknown" is ruled out separately.
  EXPECT_EQ(0u, faults.count("unknown"));
  EXPECT_STREQ("value_form", QJT_FaultName(QJT_FaultValueForm));
  EXPECT_STREQ("unknown", QJT_FaultName(static_cast<QJT_Fault>(99)));

  std::set<std::string> records;
  for (int r = QJT_RecordMessage; r <= QJT_RecordGeometry; ++r) {
    records.insert(QJT_RecordName(static_cast<QJT_RecordKind>(r)));
  }
  EXPECT_EQ(8u, records.size());
  EXPECT_STREQ("deleted_object", QJT_RecordName(QJT_RecordDeletedObject));
  EXPECT_STREQ("unknown", QJT_RecordName(static_cast<QJT_RecordKind>(-1)));
}

}  // namespace
