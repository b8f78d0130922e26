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
  }

  void Kind(int attribute, std::uint8_t code) { (*kinds_)[static_cast<std::size_t>(attribute)] = code; }

  // Parses a copy of exactly the text and its NUL, so that reading past the
  // terminator shows under the address sanitizer.
  int Parse(const std::string& text, const QJT_DecodeLimits& limits = QJT_DecodeLimits()) {
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    return qjt::ParseMessage(copy.data(), &recorder_, 0, *kinds_, limits);
  }

  std::unique_ptr<KindTable::Codes> kinds_;
  qjt_test::Recorder recorder_;
};

// One object in one transaction, around the given items.
std::string InObject(const std::string& items) { return "C{e+{}C{fO{fW,AB}" + items + "}}"; }

std::string ObjectCalls(const std::string& items) {
  return "StartTransaction(0)\nAddObject(1003:1)\n" + items + "EndObjectUpdate\nEndTransaction(0)\n";
}

TEST_F(ParserTest, ExampleDeliversEveryCallInOrder) {
  ASSERT_EQ(77u, sizeof kExample - 1);
  EXPECT_EQ(qjt::kParseOk, Parse(kExample));
  EXPECT_EQ(kExampleCalls, recorder_.log);
}

struct TextCase {
  const char* name;
  std::string text;
  std::string calls;
  int error;
};

TEST_F(ParserTest, MessageStructure) {
  const std::string example = kExample;
  const std::string cut = example.substr(0, example.size() - 1);
  const TextCase cases[] = {
      {"smallest message", "C{e+{}}", "StartTransaction(0)\nEndTransaction(0)\n", 0},
      {"transaction without header", "C{}", "", 0},
      {"empty text", "", "", 0},
      {"last brace cut off", cut, kExampleCalls, qjt::kErrNoOpenBrace},
      {"one brace too many", example + "}", kExampleCalls, qjt::kErrNoOpenBrace},
      {"two transactions", "C{e+{C}}C{e+{E}}",
       "StartTransaction(2)\nEndTransaction(2)\nStartTransaction(4)\nEndTransaction(4)\n", 0},
      {"unknown top-level record skipped", "E{xyz}C{e+{C}}", "StartTransaction(2)\nEndTransaction(2)\n", 0},
      {"number that starts no record", "C{e+{}}C", "StartTransaction(0)\nEndTransaction(0)\n",
       qjt::kErrStrayKey},
      {"stray key before a group's end", "C{e+{}C}", "StartTransaction(0)\nEndTransaction(0)\n",
       qjt::kErrStrayKey},
      {"top-level byte other than a brace", "C{e+{}},", "StartTransaction(0)\nEndTransaction(0)\n",
       qjt::kErrNoOpenBrace},
      // Without its header the transaction delivers nothing; its object's
      // header is skipped by the top level, whose next follower is "}".
      {"transaction header missing", "C{C{fO{fW,AB}}}", "", qjt::kErrNoOpenBrace},
      {"transaction header without its brace", "C{e+{C,}}", "", qjt::kErrNoOpenBrace},
      {"command", "C{e+{}I{fA{D,C}G{fW,AC}}}",
       "StartTransaction(0)\nStartCommand(-1,2)\nDeleteObject(1003:2)\nEndCommand\nEndTransaction(0)\n", 0},
      // Commands do not nest: the inner one is skipped to its first "}".
      {"command inside a command", "C{e+{}I{fA{,}I{fA{,}}G{fW,AC}}}",
       "StartTransaction(0)\nStartCommand(0,0)\nEndCommand\nDeleteObject(1003:2)\nEndTransaction(0)\n",
       qjt::kErrNoOpenBrace},
      {"command without header", "C{e+{}I{G{fW,AC}}}", "StartTransaction(0)\nEndTransaction(0)\n",
       qjt::kErrNoOpenBrace},
      {"modified object", "C{e+{}E{fO{fW,AB}}}",
       "StartTransaction(0)\nModifyObject(1003:1)\nEndObjectUpdate\nEndTransaction(0)\n", 0},
      {"object without header", "C{e+{}C{fS{C}}}",
       "StartTransaction(0)\nShort(1001,1)\nEndObjectUpdate\nEndTransaction(0)\n", 0},
      {"object with two headers", "C{e+{}C{fO{fW,AB}fO{fW,AC}}}",
       "StartTransaction(0)\nAddObject(1003:1)\nAddObject(1003:2)\nEndObjectUpdate\nEndTransaction(0)\n", 0},
      {"unknown step skipped", "C{e+{}K{ab}G{fW,AC}}",
       "StartTransaction(0)\nDeleteObject(1003:2)\nEndTransaction(0)\n", 0},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_.log.clear();
    EXPECT_EQ(c.error, Parse(c.text));
    EXPECT_EQ(c.calls, recorder_.log);
  }
}

TEST_F(ParserTest, AttributeValuesByKind) {
  const TextCase cases[] = {
      {"char", "fc{D+}fc{B}fc{}", "Char(1006,127)\nChar(1006,-128)\nChar(1006,0)\n", 0},
      {"short", "fS{F}fS{B}", "Short(1001,-2)\nShort(1001,-32768)\n", 0},
      {"long", "fe{B}fe{}", "Long(1007,-2147483648)\nLong(1007,0)\n", 0},
      {"string with escapes", "fU{a\\}b\\\\c{,}fU{}", "String(1002,a}b\\c{,)\nString(1002,)\n", 0},
      {"double", "fg{2.5}fg{1e+20}fg{-0.1}",
       "Double(1008,2.5)\nDouble(1008,1e+20)\nDouble(1008,-0.10000000000000001)\n", 0},
      {"double with nothing to read", "fg{}", "Double(1008,0)\n", 0},
      {"double with junk after it", "fg{1.5x}", "", qjt::kErrNoCloseBrace},
      {"point", "fY{DI,GR}fY{,}", "Point(1004,100,-200)\nPoint(1004,0,0)\n", 0},
      {"point without comma", "fY{DI}fS{C}", "", qjt::kErrNoComma},
      {"uid", "fi{fW,P//////////}fi{,}", "UID(1009,1003:18446744073709551615)\nUID(1009,0:0)\n", 0},
      {"date-time as a text", "fk{2024-01-02T03:04:05}", "String(1010,2024-01-02T03:04:05)\n", 0},
      {"measure, dmeasure, angle", "fm{D}fo{0.25}fq{r8g}",
       "Measure(1011,-1)\nDMeasure(1012,0.25)\nAngle(1013,90000)\n", 0},
      {"bool true and false", "fa{1}fa{}", "Bool(1005,true)\nBool(1005,false)\n", 0},
      {"bool written 0", "fa{0}fa{1}", "Bool(1005,true)\n", qjt::kErrNoCloseBrace},
      {"unknown attribute skipped", "fW{K}{K}fS{C}", "Short(1001,1)\n", 0},
      {"value too long for its kind", "fS{LL}", "Short(1001,-357)\n", 0},
      {"deleted attribute", "fX{}D{}", "DeleteAttribute(1002)\nDeleteAttribute(0)\n", 0},
      {"deleted attribute skips its content", "fX{abc}fS{C}", "DeleteAttribute(1002)\nShort(1001,1)\n", 0},
      {"deleted attribute 998 is a deleted geometry", "fP{}", "DeleteGeometry\n", 0},
      {"key B reads as the smallest long", "B{}", "DeleteAttribute(-1)\n", 0},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_.log.clear();
    EXPECT_EQ(c.error, Parse(InObject(c.text)));
    EXPECT_EQ(ObjectCalls(c.calls), recorder_.log);
  }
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
      {"escapes at both ends", "fU{\\}x\\\\}", "String(1002,}x\\)\n", 0},
      {"escaped plain bytes", "fU{\\a\\b\\,}", "String(1002,ab,)\n", 0},
      {"longer than the first buffer", "fU{" + longEscaped + "}fU{z}",
       "String(1002," + longText + ")\nString(1002,z)\n", 0},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_.log.clear();
    EXPECT_EQ(c.error, Parse(InObject(c.text)));
    EXPECT_EQ(ObjectCalls(c.calls), recorder_.log);
  }
  // At the end of the text, even right after a "\", the text ends there,
  // its expect fails and every open group meets the end in turn.
  for (const char* text : {"C{e+{}C{fU{ab", "C{e+{}C{fU{ab\\"}) {
    SCOPED_TRACE(text);
    recorder_.log.clear();
    EXPECT_EQ(qjt::kErrNoOpenBrace, Parse(text));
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

TEST_F(ParserTest, RelationWithoutIdLosesTheNextRecord) {
  // The mismatched "}" is taken unexamined, so the skip runs on through
  // "fS{L}" and only the second short arrives.
  EXPECT_EQ(qjt::kErrNoComma, Parse(InObject("fK{fW}fS{L}fS{C}")));
  EXPECT_EQ(ObjectCalls("Short(1001,1)\n"), recorder_.log);
}

TEST_F(ParserTest, Geometries) {
  const TextCase cases[] = {
      {"writer's example", "fM{C,G,U!,~DI,,Bk,,Bk}", "Geometry(path layer=3 width=10 [0,0 100,0@50,0,50])\n",
       0},
      {"no polylines", "fM{E,,}", "Geometry(filled layer=0 width=0)\n", 0},
      {"open path", "fM{,,!,`U,}", "Geometry(path layer=0 width=0 [0,0 10,0])\n", 0},
      {"neither path nor filled", "fM{G,,!,}", "Geometry(none layer=0 width=0 [0,0])\n", 0},
      {"unknown kind is a path", "fM{O,,!,}", "Geometry(path layer=0 width=0 [0,0])\n", 0},
      {"starts with an arc", "fM{E,,@C,E,G,I,K}", "Geometry(filled layer=0 width=0 [1,2@3,4,5])\n", 0},
      {"starts with a continuation marker", "fM{E,,`C,E~G,I,,,C}",
       "Geometry(filled layer=0 width=0 [1,2 3,4@0,0,1])\n", 0},
      {"starts with an arc continuation", "fM{E,,~C,E,,,}", "Geometry(filled layer=0 width=0 [1,2@0,0,0])\n",
       0},
      {"holes", "fM{E,,!,`C,!E,@G,,,,!I,}",
       "Geometry(filled layer=0 width=0 [0,0 1,0] [2,0] [3,0@0,0,0] [4,0])\n", 0},
      {"unknown marker drops it silently", "fM{E,,!,#}fS{C}", "Short(1001,1)\n", 0},
      {"unknown marker is a brace-free skip", "fM{E,,#abc}fS{C}", "Short(1001,1)\n", 0},
      {"missing comma in a vertex", "fM{E,,!C}fS{C}fS{E}", "Short(1001,2)\n", qjt::kErrNoComma},
      {"missing comma in an arc", "fM{E,,@C,E,G}fS{C}", "", qjt::kErrNoComma},
      {"header missing a comma", "fM{E}fS{C}", "", qjt::kErrNoComma},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_.log.clear();
    EXPECT_EQ(c.error, Parse(InObject(c.text)));
    EXPECT_EQ(ObjectCalls(c.calls), recorder_.log);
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
    int error;
  };
  const Case cases[] = {
      {"text at the limit", text, "fU{abc}fU{a\\}c}", "String(1002,abc)\nString(1002,a}c)\n", 0},
      {"text past the limit", text, "fU{abcd}fS{C}", "Short(1001,1)\n", qjt::kErrLimit},
      {"escape past the limit", text, "fU{abc\\}}fS{C}", "Short(1001,1)\n", qjt::kErrLimit},
      {"escaped brace in the skipped part", text, "fU{ab\\}cd}fS{C}", "Short(1001,1)\n", qjt::kErrLimit},
      {"date-time past the limit", text, "fk{2024}fS{C}", "Short(1001,1)\n", qjt::kErrLimit},
      {"no text at all", noText, "fU{}fU{a}fS{C}", "String(1002,)\nShort(1001,1)\n", qjt::kErrLimit},
      {"vertices at the limit", vertices, "fM{,,!,`C,!E,}",
       "Geometry(path layer=0 width=0 [0,0 1,0] [2,0])\n", 0},
      {"vertices past the limit", vertices, "fM{,,!,`C,!E,~G,,,,}fS{C}", "Short(1001,1)\n", qjt::kErrLimit},
      {"polylines at the limit", polylines, "fM{,,!,`C,@E,,,,}",
       "Geometry(path layer=0 width=0 [0,0 1,0] [2,0@0,0,0])\n", 0},
      {"polylines past the limit", polylines, "fM{,,!,!C,!E,}fS{C}", "Short(1001,1)\n", qjt::kErrLimit},
      {"a geometry per limit", polylines, "fM{,,!,!C,}fM{,,!E,}",
       "Geometry(path layer=0 width=0 [0,0] [1,0])\nGeometry(path layer=0 width=0 [2,0])\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_.log.clear();
    EXPECT_EQ(c.error, Parse(InObject(c.text), c.limits));
    EXPECT_EQ(ObjectCalls(c.calls), recorder_.log);
  }
}

TEST_F(ParserTest, RefusedTransaction) {
  recorder_.startResult = 1;
  // The top level reads the refused transaction's steps and stops at the
  // first closing bracket.
  EXPECT_NE(qjt::kParseOk, Parse(kExample));
  EXPECT_EQ("StartTransaction(7)\n", recorder_.log);

  // Well formed once refused: only the refusal makes it fail.
  recorder_.log.clear();
  EXPECT_EQ(qjt::kErrRefused, Parse("C{e+{}"));
  EXPECT_EQ("StartTransaction(0)\n", recorder_.log);

  recorder_.startResult = 0;
  recorder_.log.clear();
  EXPECT_EQ(qjt::kErrNoOpenBrace, Parse("C{e+{}"));
  EXPECT_EQ("StartTransaction(0)\nEndTransaction(0)\n", recorder_.log);
}

TEST_F(ParserTest, TextsEndingInsideAValue) {
  const TextCase cases[] = {
      {"escape before the end", "C{e+{}C{fU{ab\\",
       "StartTransaction(0)\nEndObjectUpdate\nEndTransaction(0)\n", qjt::kErrNoOpenBrace},
      {"inside a skip", "C{e+{}C{fW{ab\\", "StartTransaction(0)\nEndObjectUpdate\nEndTransaction(0)\n",
       qjt::kErrNoOpenBrace},
      {"inside a double", "C{e+{}C{fg{1e", "StartTransaction(0)\nEndObjectUpdate\nEndTransaction(0)\n",
       qjt::kErrNoOpenBrace},
      {"after a vertex marker", "C{e+{}C{fM{,,@", "StartTransaction(0)\nEndObjectUpdate\nEndTransaction(0)\n",
       qjt::kErrNoOpenBrace},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_.log.clear();
    EXPECT_EQ(c.error, Parse(c.text));
    EXPECT_EQ(c.calls, recorder_.log);
  }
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
  EXPECT_THROW(qjt::ParseMessage(text.data(), &throwing, 0, *kinds_), std::runtime_error);
}

TEST_F(ParserTest, EveryPrefixFaultsAndClosesWhatItOpened) {
  // A message with every kind of record, as the writer spells it.
  const std::string message =
      "C{e+{H}I{fA{E,Es}C{fO{fW,ABOI}fS{L}fU{a\\}b}fY{DI,GR}fa{1}fa{}fc{D+}fe{B}fg{2.5}fi{fW,AR}"
      "fk{x\\\\y}fm{D}fo{0.25}fq{r8g}fX{}fK{fW,AR}fI{fW,AS}fG{fW,AT}fE{fW,AU}fC{fW,AV}"
      "fM{C,G,U!,~DI,,Bk,,Bk!C,`E,}fP{}}E{fO{fW,AB}}}G{fW,AE}C{fO{fW,AC}}}";
  ASSERT_EQ(qjt::kParseOk, Parse(message));
  ASSERT_TRUE(Balanced(recorder_.log));
  for (std::size_t n = 1; n < message.size(); ++n) {
    SCOPED_TRACE(message.substr(0, n));
    recorder_.log.clear();
    EXPECT_NE(qjt::kParseOk, Parse(message.substr(0, n)));
    EXPECT_TRUE(Balanced(recorder_.log)) << recorder_.log;
  }
}

}  // namespace
