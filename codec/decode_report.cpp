// Names and the readable line of a QJT_DecodeReport.
#include "qjt/decode_report.h"

#include <string>

namespace {

// A byte as a reader of the line sees it: 'c' for printable ASCII, else its
// code; the terminator as the end of the text.
std::string ByteText(char c) {
  if (c == '\0') return "end of the text";
  // Where plain char is signed, a byte of 0x80 or more is negative; unsigned, it fails the
  // printable test and gives valid indexes into kHex: 0xE9 becomes "byte 0xe9".
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x20 && u < 0x7F) return std::string("'") + c + "'";
  static const char kHex[] = "0123456789abcdef";
  return std::string("byte 0x") + kHex[u >> 4] + kHex[u & 15];
}

// The first four kinds return at once, so their text never names an object. The others build a
// phrase and add the object when inObject is set: attribute 12 in object (3, 7) gives "the value
// of attribute 12 of object (3, 7)".
std::string Where(const QJT_DecodeReport& r) {
  std::string where;
  switch (r.record) {
    case QJT_RecordMessage:
      return "the message";
    case QJT_RecordTransaction:
      return "the transaction";
    case QJT_RecordCommand:
      return "a command";
    case QJT_RecordDeletedObject:
      return "a deleted object";
    // Left empty inside an object, so that the suffix alone names it, "object (3, 7)", without a
    // leading " of ".
    case QJT_RecordObject:
      where = r.inObject ? "" : "an object";
      break;
    case QJT_RecordAttribute:
      where = "the value of attribute " + std::to_string(r.attribute);
      break;
    case QJT_RecordRelation:
      where = "a relation";
      break;
    case QJT_RecordGeometry:
      where = "a geometry";
      break;
  }
  if (r.inObject) {
    if (!where.empty()) where += " of ";
    where += "object (" + std::to_string(r.object.type) + ", " + std::to_string(r.object.id) + ")";
  }
  return where;
}

std::string FaultText(const QJT_DecodeReport& r) {
  const std::string at = "fault at byte " + std::to_string(r.offset) + ": ";
  switch (r.fault) {
    case QJT_FaultNone:
      return "no fault";
    case QJT_FaultTextEnds:
      return at + "the text ends inside " + Where(r);
    // Both faults share this branch because either can carry an expected byte. A NUL in "expected"
    // means that there is none to name.
    case QJT_FaultUnexpectedByte:
    case QJT_FaultValueForm:
      if (r.expected != '\0') {
        return at + "unexpected " + ByteText(r.found) + " in " + Where(r) + " (expected " +
               ByteText(r.expected) + ")";
      }
      if (r.fault == QJT_FaultValueForm) return at + Where(r) + " is too wide for its kind";
      return at + "unexpected " + ByteText(r.found) + " in " + Where(r);
    case QJT_FaultBadNumber:
      return at + "a number too wide for its field in " + Where(r);
    case QJT_FaultRefused:
      return at + "the receiver refused the transaction";
    // Here "offset" holds the message length, as Admitted in the decoder stores it, and not a
    // position; hence no "at byte" prefix.
    case QJT_FaultTooShort:
      return "fault: the message has " + std::to_string(r.offset) + " bytes, fewer than 3";
    case QJT_FaultLimit:
      return at + "a decode limit was reached in " + Where(r);
    case QJT_FaultNullArgument:
      return "fault: the message or the receiver is null";
  }
  // Reached only by a value outside the cases above, such as an integer cast to the enum; its
  // number is kept in the text.
  return at + "unknown fault " + std::to_string(static_cast<int>(r.fault));
}

std::string Values(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " value" : " values"); }

}  // namespace

// Returns string literals, which the caller must not free; a value outside the cases gives
// "unknown" and not null.
const char* QJT_FaultName(QJT_Fault fault) {
  switch (fault) {
    case QJT_FaultNone:
      return "none";
    case QJT_FaultTextEnds:
      return "text_ends";
    case QJT_FaultUnexpectedByte:
      return "unexpected_byte";
    case QJT_FaultBadNumber:
      return "bad_number";
    case QJT_FaultValueForm:
      return "value_form";
    case QJT_FaultRefused:
      return "refused";
    case QJT_FaultTooShort:
      return "too_short";
    case QJT_FaultLimit:
      return "limit";
    case QJT_FaultNullArgument:
      return "null_argument";
  }
  return "unknown";
}

const char* QJT_RecordName(QJT_RecordKind record) {
  switch (record) {
    case QJT_RecordMessage:
      return "message";
    case QJT_RecordTransaction:
      return "transaction";
    case QJT_RecordCommand:
      return "command";
    case QJT_RecordObject:
      return "object";
    case QJT_RecordDeletedObject:
      return "deleted_object";
    case QJT_RecordAttribute:
      return "attribute";
    case QJT_RecordRelation:
      return "relation";
    case QJT_RecordGeometry:
      return "geometry";
  }
  return "unknown";
}

// Joins the fault and the nonzero counts with "; ". The line can start with "no fault" although
// Decode returned 1: under QJT_DeliverCleanOnly a value dropped for want of a kind is enough to
// stop delivery.
QJT_String QJT_ReportLine(const QJT_DecodeReport& report) {
  std::string line = FaultText(report);
  if (report.formDropped != 0)
    line += "; " + Values(report.formDropped) + " dropped: their form did not fit their kind";
  // Only the first such attribute is recorded, so the wording depends on the count: two drops
  // starting at attribute 40 read "2 values dropped: attribute 40 (the first) has no kind in the
  // dictionary".
  if (report.noKindDropped != 0) {
    line += "; " + Values(report.noKindDropped) + " dropped: attribute " +
            std::to_string(report.firstNoKindAttribute) +
            (report.noKindDropped == 1 ? " has" : " (the first) has") + " no kind in the dictionary";
  }
  if (report.skippedBytes != 0)
    line += "; " + std::to_string(report.skippedBytes) + (report.skippedBytes == 1 ? " byte" : " bytes") +
            " skipped";
  // Added even when zero, so a reader can tell that nothing reached the receiver.
  line += "; " + std::to_string(report.calls) + (report.calls == 1 ? " call" : " calls") + " delivered";
  return QJT_String(line.c_str());
}
