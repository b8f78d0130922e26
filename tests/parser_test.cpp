// The message parser on plain texts: what each record delivers, how faults
// are passed over, and that every cut-off text still closes what it opened.
#include "codec/parser.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "recorder.h"
#include "stream_balance.h"

namespace {

using qjt::KindTable;
using qjt_test::Balanced;

// The plain text of the writer's example: a command with one added object
// (short 1001, string 1002, point 1004, bool 1005, a child relation) and a
// deleted object.
constexpr char kExample[] = "C{e+{H}I{fA{E,Es}C{fO{fW,ABOI}fS{L}fU{a\\}b}fY{DI,GR}fa{1}fK{fW,AR}}}G{fW,AE}}";

constexpr char kExampleCalls[] =
    "StartTransaction(7)\n"
    "StartCommand(2,300)\n"
    "AddObject(1003:5000)\n"
    "Short(1001,-5)\n"
    "String(1002,a}b)\n"
    "Point(1004,100,-200)\n"
    "Bool(1005,true)\n"
    "Child(1003:17)\n"
    "EndObjectUpdate\n"
    "EndCommand\n"
    "DeleteObject(1003:4)\n"
    "EndTransaction(7)\n";

class ParserTest : public ::testing::Test {
 protected:
  ParserTest() : kinds_(std::make_unique<KindTable::Codes>()) {
    // Digits of the keys: 1001 "fS", 1002 "fU", 1004 "fY", 1005 "fa",
    // 1006 "fc", 1007 "fe", 1008 "fg", 1009 "fi", 1010 "fk", 1011 "fm",
    // 1012 "fo", 1013 "fq". 1003 ("fW") is left unknown.
    Kind(1001, qjt::kKindShort);
    Kind(1002, qjt::kKindString);
    Kind(1004, qjt::kKindPoint);
    Kind(1005, qjt::kKindBool);
    Kind(1006, qjt::kKindChar);
    Kind(1007, qjt::kKindLong);
    Kind(1008, qjt::kKindDouble);
    Kind(1009, qjt::kKindUID);
    Kind(1010, qjt::kKindDateTime);
    Kind(1011, qjt::kKindMeasure);
    Kind(1012, qjt::kKindDMeasure);
    Kind(1013, qjt::kKindAngle);
    Kind(3000, qjt::kKindLong);  // "Bdw"
  }

  void Kind(int attribute, std::uint8_t code) { (*kinds_)[static_cast<std::size_t>(attribute)] = code; }

  // Parses a copy of exactly the text and its NUL, so that reading past the
  // terminator shows under the address sanitizer.
  QJT_Fault Parse(const std::string& text, const QJT_DecodeLimits& limits = QJT_DecodeLimits()) {
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    return qjt::ParseMessage(copy.data(), &recorder_, 0, *kinds_, report_, limits);
  }

  // Parses "text" (one object's items when "inObject") and compares the
  // calls and the fault, its offset counted from the start of "text".
  void Check(const struct TextCase& c, bool inObject);

  QJT_DecodeReport report_;

  std::unique_ptr<KindTable::Codes> kinds_;
  qjt_test::Recorder recorder_;
};

// One object in one transaction, around the given items.
std::string InObject(const std::string& items) { return "C{e+{}C{fO{fW,AB}" + items + "}}"; }
constexpr std::int64_t kItemsStart = 17;  // where InObject puts the items

std::string ObjectCalls(const std::string& items) {
  return "StartTransaction(0)\nAddObject(1003:1)\n" + items + "EndObjectUpdate\nEndTransaction(0)\n";
}

TEST_F(ParserTest, ExampleDeliversEveryCallInOrder) {
  ASSERT_EQ(77u, sizeof kExample - 1);
  EXPECT_EQ(QJT_FaultNone, Parse(kExample));
  EXPECT_EQ(kExampleCalls, recorder_.log);
}

struct TextCase {
  const char* name;
  std::string text;
  std::string calls;
  QJT_Fault fault;
  std::int64_t offset;  // of the first fault, from the start of "text"
};

void ParserTest::Check(const TextCase& c, bool inObject) {
  SCOPED_TRACE(c.name);
  recorder_.log.clear();
  const std::string text = inObject ? InObject(c.text) : c.text;
  const std::int64_t start = inObject ? kItemsStart : 0;
  EXPECT_EQ(QJT_FaultName(c.fault), std::string(QJT_FaultName(Parse(text))));
  EXPECT_EQ(c.fault == QJT_FaultNone ? 0 : c.offset, report_.offset - (c.fault == QJT_FaultNone ? 0 : start));
  EXPECT_EQ(inObject ? ObjectCalls(c.calls) : c.calls, recorder_.log);
}

TEST_F(ParserTest, MessageStructure) {
  const std::string example = kExample;
  const std::string cut = example.substr(0, example.size() - 1);
  const TextCase cases[] = {
      {"smallest message", "C{e+{}}", "StartTransaction(0)\nEndTransaction(0)\n", QJT_FaultNone, 0},
      {"transaction without header", "C{}", "", QJT_FaultNone, 0},
      {"empty text", "", "", QJT_FaultNone, 0},
      {"last brace cut off", cut, kExampleCalls, QJT_FaultTextEnds, 76},
      {"one brace too many", example + "}", kExampleCalls, QJT_FaultUnexpectedByte, 77},
      {"two transactions", "C{e+{C}}C{e+{E}}",
       "StartTransaction(2)\nEndTransaction(2)\nStartTransaction(4)\nEndTransaction(4)\n", QJT_FaultNone, 0},
      {"unknown top-level record skipped", "E{xyz}C{e+{C}}", "StartTransaction(2)\nEndTransaction(2)\n",
       QJT_FaultNone, 0},
      {"number that starts no record", "C{e+{}}C", "StartTransaction(0)\nEndTransaction(0)\n",
       QJT_FaultTextEnds, 8},
      {"stray key before a group's end", "C{e+{}C}", "StartTransaction(0)\nEndTransaction(0)\n",
       QJT_FaultUnexpectedByte, 7},
      {"top-level byte other than a brace", "C{e+{}},", "StartTransaction(0)\nEndTransaction(0)\n",
       QJT_FaultUnexpectedByte, 7},
      // Without its header the transaction delivers nothing; its object's
      // header is skipped by the top level, whose next follower is "}".
      {"transaction header missing", "C{C{fO{fW,AB}}}", "", QJT_FaultUnexpectedByte, 13},
      {"transaction header without its brace", "C{e+{C,}}", "", QJT_FaultUnexpectedByte, 6},
      {"command", "C{e+{}I{fA{D,C}G{fW,AC}}}",
       "StartTransaction(0)\nStartCommand(-1,2)\nDeleteObject(1003:2)\nEndCommand\nEndTransaction(0)\n",
       QJT_FaultNone, 0},
      // Commands do not nest: the inner one is skipped to its first "}".
      {"command inside a command", "C{e+{}I{fA{,}I{fA{,}}G{fW,AC}}}",
       "StartTransaction(0)\nStartCommand(0,0)\nEndCommand\nDeleteObject(1003:2)\nEndTransaction(0)\n",
       QJT_FaultUnexpectedByte, 30},
      {"command without header", "C{e+{}I{G{fW,AC}}}", "StartTransaction(0)\nEndTransaction(0)\n",
       QJT_FaultUnexpectedByte, 12},
      {"modified object", "C{e+{}E{fO{fW,AB}}}",
       "StartTransaction(0)\nModifyObject(1003:1)\nEndObjectUpdate\nEndTransaction(0)\n", QJT_FaultNone, 0},
      {"object without header", "C{e+{}C{fS{C}}}",
       "StartTransaction(0)\nShort(1001,1)\nEndObjectUpdate\nEndTransaction(0)\n", QJT_FaultNone, 0},
      {"object with two headers", "C{e+{}C{fO{fW,AB}fO{fW,AC}}}",
       "StartTransaction(0)\nAddObject(1003:1)\nAddObject(1003:2)\nEndObjectUpdate\nEndTransaction(0)\n",
       QJT_FaultNone, 0},
      {"unknown step skipped", "C{e+{}K{ab}G{fW,AC}}",
       "StartTransaction(0)\nDeleteObject(1003:2)\nEndTransaction(0)\n", QJT_FaultNone, 0},
  };
  for (const TextCase& c : cases) Check(c, false);
}

TEST_F(ParserTest, AttributeValuesByKind) {
  const TextCase cases[] = {
      {"char", "fc{D+}fc{B}fc{}", "Char(1006,127)\nChar(1006,-128)\nChar(1006,0)\n", QJT_FaultNone, 0},
      {"short", "fS{F}fS{B}", "Short(1001,-2)\nShort(1001,-32768)\n", QJT_FaultNone, 0},
      {"long", "fe{B}fe{}", "Long(1007,-2147483648)\nLong(1007,0)\n", QJT_FaultNone, 0},
      {"string with escapes", "fU{a\\}b\\\\c{,}fU{}", "String(1002,a}b\\c{,)\nString(1002,)\n", QJT_FaultNone,
       0},
      {"double", "fg{2.5}fg{1e+20}fg{-0.1}",
       "Double(1008,2.5)\nDouble(1008,1e+20)\nDouble(1008,-0.10000000000000001)\n", QJT_FaultNone, 0},
      {"double with nothing to read", "fg{}", "Double(1008,0)\n", QJT_FaultNone, 0},
      {"double with junk after it", "fg{1.5x}", "", QJT_FaultValueForm, 6},
      {"point", "fY{DI,GR}fY{,}", "Point(1004,100,-200)\nPoint(1004,0,0)\n", QJT_FaultNone, 0},
      {"point without comma", "fY{DI}fS{C}", "", QJT_FaultValueForm, 5},
      {"uid", "fi{fW,P//////////}fi{,}", "UID(1009,1003:18446744073709551615)\nUID(1009,0:0)\n",
       QJT_FaultNone, 0},
      {"date-time as a text", "fk{2024-01-02T03:04:05}", "String(1010,2024-01-02T03:04:05)\n", QJT_FaultNone,
       0},
      {"measure, dmeasure, angle", "fm{D}fo{0.25}fq{r8g}",
       "Measure(1011,-1)\nDMeasure(1012,0.25)\nAngle(1013,90000)\n", QJT_FaultNone, 0},
      {"bool true and false", "fa{1}fa{}", "Bool(1005,true)\nBool(1005,false)\n", QJT_FaultNone, 0},
      {"bool written 0", "fa{0}fa{1}", "Bool(1005,true)\n", QJT_FaultValueForm, 3},
      {"unknown attribute skipped", "fW{K}{K}fS{C}", "Short(1001,1)\n", QJT_FaultNone, 0},
      {"two digits of a short", "fS{LL}", "Short(1001,-357)\n", QJT_FaultNone, 0},
      // Digits that hold more than the kind's width drop the value.
      {"text sent to a short", "fS{abc}fS{C}", "Short(1001,1)\n", QJT_FaultValueForm, 3},
      {"widest short", "fS{P//}", "Short(1001,-32767)\n", QJT_FaultNone, 0},
      {"char of three digits", "fc{BAB}", "", QJT_FaultValueForm, 3},
      {"long of seven digits", "fe{BAAAAAA}", "", QJT_FaultValueForm, 3},
      {"long of 34 bits", "fe{gAAAAA}", "", QJT_FaultValueForm, 3},
      {"point with a wide y", "fY{C,BAAAAAA}", "", QJT_FaultValueForm, 5},
      {"uid with a wide type", "fi{BAAA,C}", "", QJT_FaultValueForm, 3},
      {"uid with a 12-digit id", "fi{C,PAAAAAAAAAAA}", "", QJT_FaultValueForm, 5},
      {"measure and angle", "fm{BAAAAAA}fq{BAAAAAA}", "", QJT_FaultValueForm, 3},
      {"deleted attribute", "fX{}D{}", "DeleteAttribute(1002)\nDeleteAttribute(0)\n", QJT_FaultNone, 0},
      {"deleted attribute skips its content", "fX{abc}fS{C}", "DeleteAttribute(1002)\nShort(1001,1)\n",
       QJT_FaultNone, 0},
      {"deleted attribute 998 is a deleted geometry", "fP{}", "DeleteGeometry\n", QJT_FaultNone, 0},
      // Keys of other lengths than the usual one or two digits.
      {"key of three digits", "Bdw{C}", "Long(3000,1)\n", QJT_FaultNone, 0},
      {"key with leading zero digits", "AAfS{C}AfX{}", "Short(1001,1)\nDeleteAttribute(1002)\n",
       QJT_FaultNone, 0},
      {"key without digits: attribute 0, of no kind", "{}fS{C}", "Short(1001,1)\n", QJT_FaultNone, 0},
  };
  for (const TextCase& c : cases) Check(c, true);
}

// Texts are unescaped run by run into one buffer: runs around escapes,
// escapes at either end, and a text longer than the buffer's first size.
TEST_F(ParserTest, TextValuesAreUnescapedWhole) {
  std::string longText;
  std::string longEscaped;
  for (int i = 0; i < 40; ++i) {
    longText += "abcdefgh}\\{";
    longEscaped += "abcdefgh\\}\\\\{";
  }
  const TextCase cases[] = {
      {"escapes at both ends", "fU{\\}x\\\\}", "String(1002,}x\\)\n", QJT_FaultNone, 0},
      {"escaped plain bytes", "fU{\\a\\b\\,}", "String(1002,ab,)\n", QJT_FaultNone, 0},
      {"longer than the first buffer", "fU{" + longEscaped + "}fU{z}",
       "String(1002," + longText + ")\nString(1002,z)\n", QJT_FaultNone, 0},
  };
  for (const TextCase& c : cases) Check(c, true);
  // At the end of the text, even right after a "\", the text ends there,
  // its expect fails and every open group meets the end in turn.
  for (const std::string text : {"C{e+{}C{fU{ab", "C{e+{}C{fU{ab\\"}) {
    SCOPED_TRACE(text);
    recorder_.log.clear();
    EXPECT_EQ(QJT_FaultTextEnds, Parse(text));
    EXPECT_EQ(static_cast<std::int64_t>(text.size()), report_.offset);
    EXPECT_EQ(QJT_RecordAttribute, report_.record);
    EXPECT_EQ("StartTransaction(0)\nEndObjectUpdate\nEndTransaction(0)\n", recorder_.log);
  }
}

TEST_F(ParserTest, RecordKeysInsideAnObjectAreNeverAttributes) {
  for (int key = 993; key <= 999; ++key) Kind(key, qjt::kKindLong);
  EXPECT_EQ(0, Parse(InObject("fK{fW,AC}fI{fW,AD}fG{fW,AE}fE{fW,AF}fC{fW,AG}fP{}")));
  EXPECT_EQ(ObjectCalls("Child(1003:2)\nStrongChild(1003:3)\nParent(1003:4)\nStrongParent(1003:5)\n"
                        "DeleteRelation(1003:6)\nDeleteGeometry\n"),
            recorder_.log);
}

// Where each fault stood: the record, the object whose header was read and
// the attribute; and the counts over the whole text.
TEST_F(ParserTest, ReportSaysWhereTheFaultStood) {
  struct Row {
    const char* name;
    std::string items;
    QJT_RecordKind record;
    bool inObject;
    std::int32_t attribute;
    char found;
    char expected;
  };
  const Row rows[] = {
      {"attribute value", "fg{1.5x}", QJT_RecordAttribute, true, 1008, 'x', '}'},
      {"too wide a value", "fS{abc}", QJT_RecordAttribute, true, 1001, 'a', '\0'},
      {"relation", "fK{fW}", QJT_RecordRelation, true, 0, '}', ','},
      {"geometry", "fM{E}", QJT_RecordGeometry, true, 0, '}', ','},
      {"stray key in the object", "C}", QJT_RecordObject, true, 0, '}', '{'},
      {"second header", "fO{fW}", QJT_RecordObject, true, 0, '}', ','},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_NE(QJT_FaultNone, Parse(InObject(row.items)));
    EXPECT_EQ(row.record, report_.record);
    EXPECT_EQ(row.inObject, report_.inObject);
    EXPECT_TRUE(report_.object == QJT_UID(1003, 1));
    EXPECT_EQ(row.attribute, report_.attribute);
    EXPECT_EQ(row.found, report_.found);
    EXPECT_EQ(row.expected, report_.expected);
  }
  // Before any header, and outside objects, no object is named.
  EXPECT_EQ(QJT_FaultValueForm, Parse("C{e+{}C{fS{$}fO{fW,AB}}}"));
  EXPECT_FALSE(report_.inObject);
  EXPECT_EQ(QJT_FaultUnexpectedByte, Parse("C{e+{}C{fO{fW,AB}}G{fW}}"));
  EXPECT_EQ(QJT_RecordDeletedObject, report_.record);
  EXPECT_FALSE(report_.inObject);

  // Only the first fault is kept; every loss is counted.
  recorder_.log.clear();
  EXPECT_EQ(QJT_FaultValueForm, Parse(InObject("fS{$}fW{K}fS{abc}fK{fW}fS{C}fW{}")));
  EXPECT_EQ(ObjectCalls(""), recorder_.log);
  EXPECT_EQ(kItemsStart + 3, report_.offset);
  EXPECT_EQ(2u, report_.formDropped);
  EXPECT_EQ(2u, report_.noKindDropped);  // 1003 and 1003
  EXPECT_EQ(1003, report_.firstNoKindAttribute);
  EXPECT_EQ(2u + 6u, report_.skippedBytes);  // "$}" and "}fS{C}"
  EXPECT_EQ(4u, report_.calls);

  // Dropped values without a kind are no fault.
  EXPECT_EQ(QJT_FaultNone, Parse(InObject("fW{K}")));
  EXPECT_EQ(1u, report_.noKindDropped);
  EXPECT_EQ(0u, report_.skippedBytes);
}

TEST_F(ParserTest, RelationWithoutIdLosesTheNextRecord) {
  // The mismatched "}" is taken unexamined, so the skip runs on through
  // "fS{L}" and only the second short arrives.
  EXPECT_EQ(QJT_FaultUnexpectedByte, Parse(InObject("fK{fW}fS{L}fS{C}")));
  EXPECT_EQ(ObjectCalls("Short(1001,1)\n"), recorder_.log);
  EXPECT_EQ(kItemsStart + 5, report_.offset);
  EXPECT_EQ(6u, report_.skippedBytes);  // "}fS{L}"
}

TEST_F(ParserTest, Geometries) {
  const TextCase cases[] = {
      {"writer's example", "fM{C,G,U!,~DI,,Bk,,Bk}", "Geometry(path layer=3 width=10 [0,0 100,0@50,0,50])\n",
       QJT_FaultNone, 0},
      {"no polylines", "fM{E,,}", "Geometry(filled layer=0 width=0)\n", QJT_FaultNone, 0},
      {"open path", "fM{,,!,`U,}", "Geometry(path layer=0 width=0 [0,0 10,0])\n", QJT_FaultNone, 0},
      {"neither path nor filled", "fM{G,,!,}", "Geometry(none layer=0 width=0 [0,0])\n", QJT_FaultNone, 0},
      {"unknown kind is a path", "fM{O,,!,}", "Geometry(path layer=0 width=0 [0,0])\n", QJT_FaultNone, 0},
      {"starts with an arc", "fM{E,,@C,E,G,I,K}", "Geometry(filled layer=0 width=0 [1,2@3,4,5])\n",
       QJT_FaultNone, 0},
      {"starts with a continuation marker", "fM{E,,`C,E~G,I,,,C}",
       "Geometry(filled layer=0 width=0 [1,2 3,4@0,0,1])\n", QJT_FaultNone, 0},
      {"starts with an arc continuation", "fM{E,,~C,E,,,}", "Geometry(filled layer=0 width=0 [1,2@0,0,0])\n",
       QJT_FaultNone, 0},
      {"holes", "fM{E,,!,`C,!E,@G,,,,!I,}",
       "Geometry(filled layer=0 width=0 [0,0 1,0] [2,0] [3,0@0,0,0] [4,0])\n", QJT_FaultNone, 0},
      {"unknown marker drops the geometry", "fM{E,,!,#}fS{C}", "Short(1001,1)\n", QJT_FaultUnexpectedByte, 8},
      {"unknown marker is a brace-free skip", "fM{E,,#abc}fS{C}", "Short(1001,1)\n", QJT_FaultUnexpectedByte,
       6},
      {"wide layer", "fM{E,BAAAAAA,}", "", QJT_FaultBadNumber, 5},
      {"wide vertex", "fM{E,,!,`BAAAAAA,}", "", QJT_FaultBadNumber, 9},
      {"missing comma in a vertex", "fM{E,,!C}fS{C}fS{E}", "Short(1001,2)\n", QJT_FaultUnexpectedByte, 8},
      {"missing comma in an arc", "fM{E,,@C,E,G}fS{C}", "", QJT_FaultUnexpectedByte, 12},
      {"header missing a comma", "fM{E}fS{C}", "", QJT_FaultUnexpectedByte, 4},
  };
  for (const TextCase& c : cases) Check(c, true);
}

// Every number the parser reads, at the widest its field holds (delivered)
// and one past it: a fault at the number's first digit naming the record,
// the object and the attribute. A wide key drops its item, a wide value its
// value (counted), a wide structural field its record; reading goes on.
TEST_F(ParserTest, EveryNumberWiderThanItsFieldIsAFaultAtItsFirstDigit) {
  Kind(32767, qjt::kKindLong);
  Kind(2047, qjt::kKindLong);
  struct Row {
    const char* name;
    bool inObject;  // "text" is one object's items (offsets from the first)
    std::string text;
    std::string calls;
    QJT_Fault fault;
    std::int64_t offset;
    QJT_RecordKind record;
    std::int32_t attribute;
  };
  const QJT_Fault kNone = QJT_FaultNone;
  const QJT_Fault kForm = QJT_FaultValueForm;
  const QJT_Fault kWide = QJT_FaultBadNumber;
  const QJT_RecordKind kValue = QJT_RecordAttribute;
  const QJT_RecordKind kObject = QJT_RecordObject;
  const QJT_RecordKind kGeometry = QJT_RecordGeometry;
  const Row rows[] = {
      // Keys: a short, read in the long form.
      {"key 32767", true, "P/+{C}", "Long(32767,1)\n", kNone, 0, kValue, 0},
      {"key -32767", true, "P//{}", "DeleteAttribute(32766)\n", kNone, 0, kValue, 0},
      {"key 32768", true, "QAA{C}fS{C}", "Short(1001,1)\n", kWide, 0, kObject, 0},
      {"key -32768, the short form's wrap", true, "fS{C}B{}", "Short(1001,1)\n", kWide, 5, kObject, 0},
      {"the same in two digits", true, "fS{C}AB{}", "Short(1001,1)\n", kWide, 5, kObject, 0},
      {"key 2047, the highest of two digits", true, "/+{C}", "Long(2047,1)\n", kNone, 0, kValue, 0},
      {"key -2047, the lowest of two digits", true, "//{}", "DeleteAttribute(2046)\n", kNone, 0, kValue, 0},
      {"key of seven digits ending as 1001", true, "BAAAAfS{C}", "", kWide, 0, kObject, 0},
      {"wide key closing the object", true, "QAA}", "", kWide, 0, kObject, 0},
      {"key between transactions", false, "QAA{}C{e+{}}", "StartTransaction(0)\nEndTransaction(0)\n", kWide,
       0, QJT_RecordMessage, 0},
      {"key of a transaction's step", false, "C{e+{}QAA{}G{C,AB}}",
       "StartTransaction(0)\nDeleteObject(1:1)\nEndTransaction(0)\n", kWide, 6, QJT_RecordTransaction, 0},
      {"key of a command's step", false, "C{e+{}I{fA{,}QAA{}}}",
       "StartTransaction(0)\nStartCommand(0,0)\nEndCommand\nEndTransaction(0)\n", kWide, 13,
       QJT_RecordCommand, 0},
      {"key of the transaction's header", false, "C{QAA{}}", "", kWide, 2, QJT_RecordTransaction, 0},
      // Structural fields: the record fails.
      {"transaction's product 65535", false, "C{e+{P//}}", "StartTransaction(65535)\nEndTransaction(65535)\n",
       kNone, 0, kValue, 0},
      {"transaction's product 65536", false, "C{e+{QAA}}", "", kWide, 5, QJT_RecordTransaction, 0},
      {"command's product", false, "C{e+{}I{fA{QAA,}}}", "StartTransaction(0)\nEndTransaction(0)\n", kWide,
       11, QJT_RecordCommand, 0},
      {"command's client id", false, "C{e+{}I{fA{,QAA}}}", "StartTransaction(0)\nEndTransaction(0)\n", kWide,
       12, QJT_RecordCommand, 0},
      {"id of 64 bits", false, "C{e+{}G{C,P//////////}}",
       "StartTransaction(0)\nDeleteObject(1:18446744073709551615)\nEndTransaction(0)\n", kNone, 0, kValue, 0},
      {"id past 64 bits", false, "C{e+{}G{C,QAAAAAAAAAA}}", "StartTransaction(0)\nEndTransaction(0)\n", kWide,
       10, QJT_RecordDeletedObject, 0},
      {"id of 12 digits", true, "fK{C,AAAAAAAAAAAA}", "", kWide, 5, QJT_RecordRelation, 0},
      {"object type", true, "fO{QAA,AB}", "", kWide, 3, kObject, 0},
      {"geometry at every width", true, "fM{D/////,D/////,D/////!D/////,D/////~C,C,D/////,D/////,D/////}",
       "Geometry(path layer=-2147483647 width=-2147483647 [-2147483647,-2147483647 "
       "1,1@-2147483647,-2147483647,-2147483647])\n",
       kNone, 0, kValue, 0},
      {"geometry kind", true, "fM{EAAAAA,,}", "", kWide, 3, kGeometry, 0},
      {"geometry layer", true, "fM{,EAAAAA,}", "", kWide, 4, kGeometry, 0},
      {"geometry width", true, "fM{,,EAAAAA}", "", kWide, 5, kGeometry, 0},
      {"vertex x", true, "fM{,,!,`EAAAAA,}", "", kWide, 8, kGeometry, 0},
      {"vertex y", true, "fM{,,!,`,EAAAAA}", "", kWide, 9, kGeometry, 0},
      {"arc centre x", true, "fM{,,@,,EAAAAA,,}", "", kWide, 8, kGeometry, 0},
      {"arc centre y", true, "fM{,,@,,,EAAAAA,}", "", kWide, 9, kGeometry, 0},
      {"arc radius", true, "fM{,,@,,,,EAAAAA}", "", kWide, 10, kGeometry, 0},
      {"the first wide number of a geometry", true, "fM{,,!,`EAAAAA,EAAAAA}", "", kWide, 8, kGeometry, 0},
      // Values: dropped and counted; the next item is read.
      {"char 255", true, "fc{D/}", "Char(1006,-127)\n", kNone, 0, kValue, 0},
      {"char 256", true, "fc{EA}fS{C}", "Short(1001,1)\n", kForm, 3, kValue, 1006},
      {"short 65536", true, "fS{QAA}", "", kForm, 3, kValue, 1001},
      {"long 2^32 - 1", true, "fe{D/////}", "Long(1007,-2147483647)\n", kNone, 0, kValue, 0},
      {"long 2^32", true, "fe{EAAAAA}", "", kForm, 3, kValue, 1007},
      {"long of seven zeros", true, "fe{AAAAAAA}", "", kForm, 3, kValue, 1007},
      {"point x", true, "fY{EAAAAA,C}", "", kForm, 3, kValue, 1004},
      {"point y", true, "fY{C,EAAAAA}", "", kForm, 5, kValue, 1004},
      {"uid type", true, "fi{QAA,AB}", "", kForm, 3, kValue, 1009},
      {"uid id", true, "fi{C,QAAAAAAAAAA}", "", kForm, 5, kValue, 1009},
      {"measure", true, "fm{EAAAAA}", "", kForm, 3, kValue, 1011},
      {"angle", true, "fq{EAAAAA}", "", kForm, 3, kValue, 1013},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    recorder_.log.clear();
    const std::string text = row.inObject ? InObject(row.text) : row.text;
    EXPECT_EQ(QJT_FaultName(row.fault), std::string(QJT_FaultName(Parse(text))));
    EXPECT_EQ(row.inObject ? ObjectCalls(row.calls) : row.calls, recorder_.log);
    if (row.fault == QJT_FaultNone) continue;
    EXPECT_EQ(row.offset + (row.inObject ? kItemsStart : 0), report_.offset);
    EXPECT_EQ(text[static_cast<std::size_t>(report_.offset)], report_.found);
    EXPECT_EQ(QJT_RecordName(row.record), std::string(QJT_RecordName(report_.record)));
    EXPECT_EQ(row.inObject, report_.inObject);
    if (row.inObject) {
      EXPECT_TRUE(report_.object == QJT_UID(1003, 1));
    }
    EXPECT_EQ(row.attribute, report_.attribute);
    EXPECT_EQ(row.fault == kForm ? 1u : 0u, report_.formDropped);
  }
}

// Each limit at its value lets the record through; one past it, the record
// is passed over to its "}" with the limit's fault, and the next one is read.
TEST_F(ParserTest, LimitsPassOverTheRecordsTheyCut) {
  QJT_DecodeLimits text;
  text.textBytes = 3;
  QJT_DecodeLimits noText;
  noText.textBytes = 0;
  QJT_DecodeLimits vertices;
  vertices.geometryVertices = 3;
  QJT_DecodeLimits polylines;
  polylines.geometryPolylines = 2;
  struct Case {
    const char* name;
    const QJT_DecodeLimits& limits;
    const char* text;
    const char* calls;
    QJT_Fault fault;
    std::int64_t offset;  // of the fault, from the first item
  };
  const Case cases[] = {
      {"text at the limit", text, "fU{abc}fU{a\\}c}", "String(1002,abc)\nString(1002,a}c)\n", QJT_FaultNone,
       0},
      {"text past the limit", text, "fU{abcd}fS{C}", "Short(1001,1)\n", QJT_FaultLimit, 3},
      {"escape past the limit", text, "fU{abc\\}}fS{C}", "Short(1001,1)\n", QJT_FaultLimit, 3},
      {"escaped brace in the skipped part", text, "fU{ab\\}cd}fS{C}", "Short(1001,1)\n", QJT_FaultLimit, 3},
      {"date-time past the limit", text, "fk{2024}fS{C}", "Short(1001,1)\n", QJT_FaultLimit, 3},
      {"no text at all", noText, "fU{}fU{a}fS{C}", "String(1002,)\nShort(1001,1)\n", QJT_FaultLimit, 7},
      {"vertices at the limit", vertices, "fM{,,!,`C,!E,}",
       "Geometry(path layer=0 width=0 [0,0 1,0] [2,0])\n", QJT_FaultNone, 0},
      {"vertices past the limit", vertices, "fM{,,!,`C,!E,~G,,,,}fS{C}", "Short(1001,1)\n", QJT_FaultLimit,
       13},
      {"polylines at the limit", polylines, "fM{,,!,`C,@E,,,,}",
       "Geometry(path layer=0 width=0 [0,0 1,0] [2,0@0,0,0])\n", QJT_FaultNone, 0},
      {"polylines past the limit", polylines, "fM{,,!,!C,!E,}fS{C}", "Short(1001,1)\n", QJT_FaultLimit, 10},
      {"a geometry per limit", polylines, "fM{,,!,!C,}fM{,,!E,}",
       "Geometry(path layer=0 width=0 [0,0] [1,0])\nGeometry(path layer=0 width=0 [2,0])\n", QJT_FaultNone,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_.log.clear();
    EXPECT_EQ(c.fault, Parse(InObject(c.text), c.limits));
    EXPECT_EQ(ObjectCalls(c.calls), recorder_.log);
    EXPECT_EQ(c.fault == QJT_FaultNone ? 0 : kItemsStart + c.offset, report_.offset);
  }
}

TEST_F(ParserTest, RefusedTransaction) {
  recorder_.startResult = 1;
  // The top level reads the refused transaction's steps and stops at the
  // first closing bracket; the refusal is the fault, where the steps begin.
  EXPECT_EQ(QJT_FaultRefused, Parse(kExample));
  EXPECT_EQ(7, report_.offset);
  EXPECT_EQ("StartTransaction(7)\n", recorder_.log);

  // Well formed once refused: only the refusal makes it fail.
  recorder_.log.clear();
  EXPECT_EQ(QJT_FaultRefused, Parse("C{e+{}"));
  EXPECT_EQ(6, report_.offset);
  EXPECT_EQ("StartTransaction(0)\n", recorder_.log);

  recorder_.startResult = 0;
  recorder_.log.clear();
  EXPECT_EQ(QJT_FaultTextEnds, Parse("C{e+{}"));
  EXPECT_EQ(6, report_.offset);
  EXPECT_EQ("StartTransaction(0)\nEndTransaction(0)\n", recorder_.log);
}

TEST_F(ParserTest, TextsEndingInsideAValue) {
  const TextCase cases[] = {
      {"escape before the end", "C{e+{}C{fU{ab\\",
       "StartTransaction(0)\nEndObjectUpdate\nEndTransaction(0)\n", QJT_FaultTextEnds, 14},
      {"inside a skip", "C{e+{}C{fW{ab\\", "StartTransaction(0)\nEndObjectUpdate\nEndTransaction(0)\n",
       QJT_FaultTextEnds, 14},
      // "1e" is the number 1 followed by a byte that is no "}".
      {"inside a double", "C{e+{}C{fg{1e", "StartTransaction(0)\nEndObjectUpdate\nEndTransaction(0)\n",
       QJT_FaultValueForm, 12},
      {"after a vertex marker", "C{e+{}C{fM{,,@", "StartTransaction(0)\nEndObjectUpdate\nEndTransaction(0)\n",
       QJT_FaultTextEnds, 14},
  };
  for (const TextCase& c : cases) Check(c, false);
}

// The geometry lent to the receiver is destroyed also when the receiver
// throws (the leak checker of the sanitizer build sees a leak otherwise).
TEST_F(ParserTest, GeometryIsFreedWhenTheReceiverThrows) {
  struct Throwing : qjt_test::Recorder {
    int OnAddGeometry(QJT_Geometry*) override { throw std::runtime_error("refused"); }
  } throwing;
  std::vector<char> text;
  const std::string message = InObject("fM{E,,!,`C,!E,@G,,,,}");
  text.assign(message.begin(), message.end());
  text.push_back('\0');
  EXPECT_THROW(qjt::ParseMessage(text.data(), &throwing, 0, *kinds_, report_), std::runtime_error);
}

TEST_F(ParserTest, EveryPrefixFaultsAndClosesWhatItOpened) {
  // A message with every kind of record, as the writer spells it.
  const std::string message =
      "C{e+{H}I{fA{E,Es}C{fO{fW,ABOI}fS{L}fU{a\\}b}fY{DI,GR}fa{1}fa{}fc{D+}fe{B}fg{2.5}fi{fW,AR}"
      "fk{x\\\\y}fm{D}fo{0.25}fq{r8g}fX{}fK{fW,AR}fI{fW,AS}fG{fW,AT}fE{fW,AU}fC{fW,AV}"
      "fM{C,G,U!,~DI,,Bk,,Bk!C,`E,}fP{}}E{fO{fW,AB}}}G{fW,AE}C{fO{fW,AC}}}";
  ASSERT_EQ(QJT_FaultNone, Parse(message));
  ASSERT_TRUE(Balanced(recorder_.log));
  // Wherever the text is cut, the fault is the cut itself, at its end.
  for (std::size_t n = 1; n < message.size(); ++n) {
    SCOPED_TRACE(message.substr(0, n));
    recorder_.log.clear();
    EXPECT_EQ(QJT_FaultTextEnds, Parse(message.substr(0, n)));
    EXPECT_EQ(static_cast<std::int64_t>(n), report_.offset);
    EXPECT_TRUE(Balanced(recorder_.log)) << recorder_.log;
  }
}

}  // namespace
