// JSON Lines streams: the writer's spelling of every call, the reader's
// round trip back to the same calls, and one clear error per bad line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "every_call.h"
#include "qjt/json.h"
#include "recorder.h"
#include "testing/corpus.h"
#include "testing/feed.h"

namespace {

// The calls of "script" as JSON Lines under the producer's names.
template <typename Script>
std::string AsJsonLines(Script script, QJT_JsonTexts texts = QJT_JsonTexts::utf8) {
  std::ostringstream out;
  {
    // Passing true drops the "On" in front of the call names, giving "SetAttributeDouble" where
    // the default gives "OnSetAttributeDouble". The block around it ends the writer before the
    // text is taken.
    QJT_JsonStreamWriter writer(out, texts, true);
    qjt_test::Feed feed(&writer, 7);
    script(feed);
  }
  return out.str();
}

// What a recorder sees when "lines" is read into a feed in front of it.
std::string Replayed(const std::string& lines, QJT_JsonTexts texts = QJT_JsonTexts::utf8) {
  // The log shows the feed's client product 7 in transactions, whatever number the lines carry. A
  // failed read is reported together with the reader's line and message, and the log up to that
  // point is still returned.
  std::istringstream in(lines);
  QJT_JsonStreamReader reader(in, texts);
  qjt_test::Recorder recorder;
  qjt_test::Feed feed(&recorder, 7);
  EXPECT_EQ(reader.ReadAll(feed), 0) << reader.Line() << ": " << reader.Error();
  return recorder.log;
}

TEST(JsonStreamWriter, SpellsEveryCallUnderTheConsumersNames) {
  std::ostringstream out;
  {
    // With no further arguments the writer uses the names starting with "On" and the UTF-8 text
    // mode.
    QJT_JsonStreamWriter writer(out);
    qjt_test::Feed feed(&writer, 7);
    qjt_test::EveryCall(feed);
    // Given a plain number, the result line is just {"result":0}. Given a whole report, it carries
    // the counts too, as ResultLinesCarryTheReport shows.
    writer.WriteResult(0);
  }
  // Several values sit at the limits of their types: id 18446744073709551615 is the largest
  // unsigned 64-bit number, and -128, -32768 and -2147483648 are the smallest char, short and
  // long. A point is [x,y], and a vertex with five numbers is an arc, so [3,5,5,5,2] ends at (3,5)
  // on a circle around (5,5) with radius 2.
  EXPECT_EQ(out.str(),
            R"({"call":"OnStartTransaction","clientProduct":7}
{"call":"OnStartCommand","clientProduct":-2,"clientId":65535}
{"call":"OnAddObject","uid":[-1003,18446744073709551615]}
{"call":"OnSetAttributeChar","attribute":1,"value":-128}
{"call":"OnSetAttributeShort","attribute":2,"value":-32768}
{"call":"OnSetAttributeLong","attribute":3,"value":-2147483648}
{"call":"OnSetAttributeDouble","attribute":4,"value":0.1}
{"call":"OnSetAttributeString","attribute":5,"value":"a}b"}
{"call":"OnSetAttributePoint","attribute":6,"value":[-7,8]}
{"call":"OnSetAttributeBool","attribute":7,"value":true}
{"call":"OnSetAttributeMeasure","attribute":8,"value":9}
{"call":"OnSetAttributeDMeasure","attribute":9,"value":-2.5}
{"call":"OnSetAttributeAngle","attribute":10,"value":900000}
{"call":"OnSetAttributeUID","attribute":11,"value":[12,13]}
{"call":"OnSetAttributeDateTime","attribute":12,"value":"2024-01-02"}
{"call":"OnDeleteAttribute","attribute":-32768}
{"call":"OnAddChildRelation","uid":[1,2]}
{"call":"OnAddStrongChildRelation","uid":[3,4]}
{"call":"OnAddParentRelation","uid":[5,6]}
{"call":"OnAddStrongParentRelation","uid":[7,8]}
{"call":"OnDeleteRelation","uid":[9,10]}
{"call":"OnAddGeometry","geometry":{"type":"filled","layer":3,"width":0,"outline":[[0,0],[10,0],[10,10],[0,10],[0,0]],"holes":[[[7,5],[3,5,5,5,2],[7,5,5,5,2]]]}}
{"call":"OnDeleteGeometry"}
{"call":"OnEndObjectUpdate"}
{"call":"OnModifyObject","uid":[1,1]}
{"call":"OnEndObjectUpdate"}
{"call":"OnDeleteObject","uid":[1,2]}
{"call":"OnEndCommand"}
{"call":"OnEndTransaction","clientProduct":7}
{"result":0}
)");
}

// The script adds a larger produced corpus to the one example of each call. It runs twice, once
// directly into a recorder and once by way of JSON, and must therefore make the same calls both
// times.
TEST(JsonStreamReader, ReadsBackWhatTheWriterWrote) {
  auto script = [](QJT_OutputInterface& out) {
    qjt_test::EveryCall(out);
    qjt::bench::ProduceCorpus(out, 40);
  };
  qjt_test::Recorder direct;
  qjt_test::Feed feed(&direct, 7);
  script(feed);
  EXPECT_EQ(Replayed(AsJsonLines(script)), direct.log);
}

TEST(JsonStreamReader, NumbersAtTheEdgesOfDoublesComeBackExactly) {
  // Each value is hard for a different reason: 0.1 and 1/3 have no exact binary form, 5e-324 is
  // the smallest subnormal and 1.7976931348623157e308 the largest finite double, -0.0 must keep
  // its sign, and the last one exceeds 2^53, where not every integer is a double.
  const double values[] = {0.1, 1.0 / 3, 5e-324, 1.7976931348623157e308, -0.0, 123456789012345678.0};
  auto script = [&](QJT_OutputInterface& out) {
    for (double v : values) out.SetAttributeDouble(1, v);
    // JSON has no number for an infinity, so it is written as a string, "-Infinity" for the
    // negative one, and the reader has to accept that string for a double.
    out.SetAttributeDouble(2, std::numeric_limits<double>::infinity());
    out.SetAttributeDouble(2, -std::numeric_limits<double>::infinity());
  };
  qjt_test::Recorder direct;
  qjt_test::Feed feed(&direct, 7);
  script(feed);
  const std::string lines = AsJsonLines(script);
  EXPECT_NE(lines.find("\"value\":\"-Infinity\""), std::string::npos);
  EXPECT_EQ(Replayed(lines), direct.log);

  // NaN is checked by its text and its log entry, since a NaN never compares equal to itself.
  const std::string nan = AsJsonLines(
      [](QJT_OutputInterface& out) { out.SetAttributeDouble(1, std::numeric_limits<double>::quiet_NaN()); });
  EXPECT_EQ(nan, "{\"call\":\"SetAttributeDouble\",\"attribute\":1,\"value\":\"NaN\"}\n");
  EXPECT_EQ(Replayed(nan), "Double(1,nan)\n");
}

TEST(JsonStreamReader, TakesConsumerNamesAndSkipsBlankAndResultLines) {
  // Names with and without "On" are mixed, the blank line holds spaces and a carriage return, and
  // the last line has no newline. The file's client product 9 comes out as 7 because the feed puts
  // in its own, and the last StartTransaction may leave it out altogether.
  EXPECT_EQ(Replayed("\n"
                     "{\"call\":\"OnStartTransaction\",\"clientProduct\":9}\n"
                     "  \r\n"
                     "{\"call\":\"DeleteObject\",\"uid\":[5,6]}\n"
                     "{\"call\":\"OnEndTransaction\",\"clientProduct\":9}\n"
                     "{\"result\":1,\"fault\":{}}\n"
                     "{\"call\":\"StartTransaction\"}"),
            "StartTransaction(7)\nDeleteObject(5:6)\nEndTransaction(7)\nStartTransaction(7)\n");
}

TEST(JsonStreamReader, TransactionsTellTheirClientProduct) {
  std::istringstream in(
      "{\"call\":\"StartTransaction\",\"clientProduct\":65535}\n{\"call\":\"StartTransaction\"}\n");
  QJT_JsonStreamReader reader(in);
  // Next returns 1 when it has read a call, 0 at the end and -1 for a bad line. What the reader
  // tells about a call belongs to the line read last.
  ASSERT_EQ(reader.Next(), 1);
  EXPECT_TRUE(reader.IsStartTransaction());
  EXPECT_EQ(reader.ClientProduct(), 65535);
  EXPECT_STREQ(reader.CallName(), "StartTransaction");
  ASSERT_EQ(reader.Next(), 1);
  // A missing client product reads as 0 and must not keep the 65535 of the line before.
  EXPECT_EQ(reader.ClientProduct(), 0);
  EXPECT_EQ(reader.Next(), 0);
}

TEST(JsonStreamReader, EveryBadLineGetsOneClearError) {
  struct Row {
    const char* line;
    const char* error;
  };
  // Columns count from 1. A cut line is reported one past its end: the first row has 31
  // characters, hence column 32. A number is reported at its last character, so 1e400, which
  // starts at column 52, gives column 56. Errors found after parsing name the field instead, with
  // indexes from 0.
  const Row rows[] = {
      {"{\"call\":\"AddObject\",\"uid\":[1,2]",
       "column 32: syntax error while parsing object - unexpected end of input; expected '}'"},
      {"{\"call\":\"SetAttributeDouble\",\"attribute\":1,\"value\":1e400}",
       "column 56: number overflow parsing '1e400'"},
      // Too small to read is refused as too large is: neither is silently
      // another number. A subnormal still reads, and a zero is a zero.
      {"{\"call\":\"SetAttributeDouble\",\"attribute\":1,\"value\":1e-400}",
       "column 57: number underflow parsing '1e-400'"},
      {"{\"call\":\"SetAttributeDouble\",\"attribute\":1,\"value\":-25e-999}",
       "column 59: number underflow parsing '-25e-999'"},
      // A key given twice is refused, whichever would have won.
      {"{\"call\":\"AddObject\",\"uid\":[1,2],\"call\":\"DeleteObject\"}",
       "duplicate key \"call\" in one object"},
      {"{\"call\":\"SetAttributeLong\",\"attribute\":1,\"value\":1,\"value\":2}",
       "duplicate key \"value\" in one object"},
      {"{\"call\":\"AddGeometry\",\"geometry\":{\"type\":\"path\",\"type\":\"area\",\"outline\":[[0,0]]}}",
       "duplicate key \"type\" in one object"},
      {"[1,2]", "expected a JSON object, one call per line"},
      {"{\"uid\":[1,2]}", "missing field \"call\""},
      {"{\"call\":\"AddObjects\"}", "field \"call\": unknown call \"AddObjects\""},
      {"{\"call\":7}", "field \"call\": expected the name of a call"},
      {"{\"call\":\"AddObject\"}", "missing field \"uid\" for AddObject"},
      {"{\"call\":\"AddObject\",\"uid\":[1,2],\"colour\":3}", "unknown field \"colour\" for AddObject"},
      {"{\"call\":\"AddObject\",\"uid\":[32768,2]}",
       "field \"uid[0]\": 32768 is outside short's range -32768..32767"},
      {"{\"call\":\"AddObject\",\"uid\":[1,-2]}",
       "field \"uid[1]\": -2 is outside unsigned 64-bit's range 0..18446744073709551615"},
      {"{\"call\":\"AddObject\",\"uid\":[1]}", "field \"uid\": expected [type, id]"},
      {"{\"call\":\"SetAttributeChar\",\"attribute\":1,\"value\":128}",
       "field \"value\": 128 is outside char's range -128..127"},
      {"{\"call\":\"SetAttributeLong\",\"attribute\":1,\"value\":2147483648}",
       "field \"value\": 2147483648 is outside long's range -2147483648..2147483647"},
      {"{\"call\":\"SetAttributeLong\",\"attribute\":1,\"value\":1.5}",
       "field \"value\": 1.5 is outside long's range -2147483648..2147483647 or is not an integer"},
      {"{\"call\":\"SetAttributeShort\",\"attribute\":-32769,\"value\":1}",
       "field \"attribute\": -32769 is outside short's range -32768..32767"},
      {"{\"call\":\"StartCommand\",\"clientProduct\":1,\"clientId\":65536}",
       "field \"clientId\": 65536 is outside unsigned short's range 0..65535"},
      {"{\"call\":\"StartTransaction\",\"clientProduct\":-1}",
       "field \"clientProduct\": -1 is outside unsigned short's range 0..65535"},
      {"{\"call\":\"SetAttributeString\",\"attribute\":1,\"value\":5}", "field \"value\": expected a text"},
      {"{\"call\":\"SetAttributeBool\",\"attribute\":1,\"value\":1}",
       "field \"value\": expected true or false"},
      {"{\"call\":\"SetAttributeDouble\",\"attribute\":1,\"value\":\"1\"}",
       "field \"value\": expected a number, got string"},
      {"{\"call\":\"SetAttributePoint\",\"attribute\":1,\"value\":[1,2,3]}",
       "field \"value\": expected [x, y]"},
      {"{\"call\":\"AddGeometry\",\"geometry\":{\"layer\":1}}",
       "field \"geometry\": missing \"type\" (\"path\", \"closed\" or \"filled\")"},
      {"{\"call\":\"AddGeometry\",\"geometry\":{\"type\":\"round\"}}",
       "field \"geometry.type\": expected \"path\", \"closed\" or \"filled\""},
      {"{\"call\":\"AddGeometry\",\"geometry\":{\"type\":\"path\",\"outline\":[[0,0],[1,2,3]]}}",
       "field \"geometry.outline[1]\": expected a vertex [x, y] or an arc vertex [x, y, centreX, centreY, "
       "radius]"},
      {"{\"call\":\"AddGeometry\",\"geometry\":{\"type\":\"path\",\"holes\":[[[0,0]]]}}",
       "field \"geometry.holes\": holes need an outline"},
      {"{\"call\":\"AddGeometry\",\"geometry\":{\"type\":\"path\",\"outline\":[],\"holes\":[[[0,4294967296]]]"
       "}}",
       "field \"geometry.holes[0][0]\": 4294967296 is outside long's range -2147483648..2147483647"},
      {"{\"call\":\"AddGeometry\",\"geometry\":{\"type\":\"path\",\"colour\":1}}",
       "field \"geometry\": unknown field \"colour\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    // The bad line stands between two good ones, which shows both that the line count is right and
    // that the error does not spoil the line after it.
    std::istringstream in(std::string("{\"call\":\"EndCommand\"}\n") + row.line +
                          "\n{\"call\":\"EndCommand\"}\n");
    QJT_JsonStreamReader reader(in);
    EXPECT_EQ(reader.Next(), 1);
    EXPECT_EQ(reader.Next(), -1);
    // The message itself carries no line number, so callers join it with Line(), which counts from
    // 1.
    EXPECT_EQ(reader.Line(), 2);
    EXPECT_EQ(reader.Error(), row.error);
    EXPECT_EQ(reader.Next(), 1);  // reading goes on at the next line
    EXPECT_EQ(reader.Line(), 3);
  }
  // The numbers next to those refused still read.
  for (const char* value : {"1e-310", "0e-999", "-0.0", "1e308"}) {
    // 1e-310 is below the smallest normal double, about 2.2e-308, but still a subnormal. 0e-999
    // has a tiny exponent, yet its value is exactly zero, so it is no underflow. 1e308 stays below
    // the largest double.
    SCOPED_TRACE(value);
    std::istringstream in(std::string("{\"call\":\"SetAttributeDouble\",\"attribute\":1,\"value\":") + value +
                          "}\n");
    QJT_JsonStreamReader reader(in);
    EXPECT_EQ(reader.Next(), 1) << reader.Error();
  }
}

TEST(JsonTexts, Utf8TextsAreCheckedAndLatin1CarriesEveryByte) {
  std::string bytes;
  // The bytes start at 1 because the text is passed on as a C string, which a 0 would end.
  for (int b = 1; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  auto script = [&](QJT_OutputInterface& out) {
    // The object is opened so that the error can say where the text belongs: attribute 3 of object
    // (1, 2).
    out.AddObject(QJT_UID(1, 2));
    out.SetAttributeString(3, bytes.c_str());
  };

  std::ostringstream utf8;
  QJT_JsonStreamWriter writer(utf8);
  qjt_test::Feed feed(&writer, 7);
  script(feed);
  // This call comes after the bad text and must leave no line behind: once the writer has an error
  // it writes nothing further.
  writer.OnDeleteGeometry();
  writer.Flush();
  // The error does not surface from the setter itself. A caller learns of it by asking Good() and
  // then Error().
  EXPECT_FALSE(writer.Good());
  // The byte is counted from 0. As the text starts with the value 1, byte 127 holds 0x80, which
  // cannot begin a character in UTF-8; the 127 bytes before it are plain ASCII.
  EXPECT_EQ(writer.Error(),
            "the text of attribute 3 of object (1, 2) is not valid UTF-8 at byte 127; "
            "the latin1 text mode spells any bytes");
  EXPECT_EQ(utf8.str(), "{\"call\":\"OnAddObject\",\"uid\":[1,2]}\n");  // nothing after the bad text

  const std::string lines = AsJsonLines(script, QJT_JsonTexts::latin1);
  // The lines must be printable ASCII apart from the newline. The test holds whether char is
  // signed or not: a raw byte from 0x80 up is either negative and below 0x20, or above 0x7F.
  for (char c : lines) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << static_cast<int>(c);
  EXPECT_NE(lines.find(R"(\u0001\u0002)"), std::string::npos);
  // '~' is 0x7E, the last character written as it stands. 0x7F and the bytes above it become
  // escapes with the same number.
  EXPECT_NE(lines.find(R"(~\u007f\u0080)"), std::string::npos);
  qjt_test::Recorder direct;
  qjt_test::Feed directFeed(&direct, 7);
  script(directFeed);
  EXPECT_EQ(Replayed(lines, QJT_JsonTexts::latin1), direct.log);

  // The euro sign is U+20AC, far above the U+00FF that a single Latin-1 byte can hold. It follows
  // "ab", so it starts at byte 2, counted from 0.
  std::istringstream euro("{\"call\":\"SetAttributeString\",\"attribute\":1,\"value\":\"ab\u20ac\"}");
  QJT_JsonStreamReader reader(euro, QJT_JsonTexts::latin1);
  EXPECT_EQ(reader.Next(), -1);
  EXPECT_EQ(
      reader.Error(),
      "field \"value\": the character at byte 2 of the text lies above U+00FF, outside the latin1 text mode");
}

// A text ends at its first NUL, so one holding a NUL is refused, not cut
// (its position counted in characters), in either text mode.
TEST(JsonTexts, ATextHoldingANulIsRefused) {
  for (const QJT_JsonTexts texts : {QJT_JsonTexts::utf8, QJT_JsonTexts::latin1}) {
    std::istringstream in(
        "{\"call\":\"SetAttributeDateTime\",\"attribute\":1,\"value\":\"\u00e9b\\u0000cd\"}");
    QJT_JsonStreamReader reader(in, texts);
    EXPECT_EQ(reader.Next(), -1);
    EXPECT_EQ(reader.Error(),
              "field \"value\": holds a NUL at position 2, where a text would end: no message carries it");
  }
}

// One text of 4 MiB and one outline of 200000 vertices. No time is measured: a reader whose work
// grew with the square of the length would show by the test taking very long.
TEST(JsonStreamReader, LongLinesAndTextsReadInLinearTime) {
  const std::string text(4 << 20, 'x');
  std::string lines = "{\"call\":\"SetAttributeString\",\"attribute\":1,\"value\":\"" + text + "\"}\n";
  lines += "{\"call\":\"AddGeometry\",\"geometry\":{\"type\":\"path\",\"outline\":[";
  // The comma goes in front of each vertex but the first, so the list has no trailing comma, which
  // the parser would refuse.
  for (int i = 0; i < 200000; ++i) lines += i ? ",[1,2]" : "[1,2]";
  lines += "]}}\n";
  std::string expected = "String(1," + text + ")\nGeometry(path layer=0 width=0 [";
  for (int i = 0; i < 200000; ++i) expected += i ? " 1,2" : "1,2";
  EXPECT_EQ(Replayed(lines), expected + "])\n");
}

// A table is taken whole or not at all: too few entries, too many and bad syntax are each refused,
// and a refusal leaves the caller's table as it was.
TEST(ScrambleTableJson, ReadsTwoHundredFiftySixEntriesOrSaysWhereItFails) {
  std::string json = "[";
  // Multiplying by 257 spreads the entries over the full range, from 0 up to 255 * 257 = 65535,
  // the largest value allowed. The closing bracket is left off so that the text can be reused
  // below.
  for (int i = 0; i < 256; ++i) json += (i ? "," : "") + std::to_string(i * 257);
  QJT_ScrambleTable table{};
  std::string error;
  ASSERT_TRUE(QJT_JsonReadScrambleTable(json + "]", table, error)) << error;
  EXPECT_EQ(table[255], 255 * 257);
  EXPECT_FALSE(QJT_JsonReadScrambleTable("[1,2]", table, error));
  EXPECT_EQ(error, "expected an array of 256 integers 0..65535");
  // Adds a 257th entry, which must be refused and not ignored.
  EXPECT_FALSE(QJT_JsonReadScrambleTable(json + ",1]", table, error));
  // Position 1 is the '0' of the first entry, just behind the bracket. As a lone '-' it is no JSON
  // number, so the whole array fails.
  json[1] = '-';
  EXPECT_FALSE(QJT_JsonReadScrambleTable(json + "]", table, error));
  EXPECT_EQ(table[255], 255 * 257);  // unchanged by a failed read
}

}  // namespace

namespace {

TEST(JsonStreamWriter, ResultLinesCarryTheReport) {
  std::ostringstream out;
  QJT_JsonStreamWriter writer(out);
  // A report left at its defaults stands for a decode without a fault: its line has the counts and
  // no "fault" member.
  QJT_DecodeReport clean;
  writer.WriteResult(clean);
  QJT_DecodeReport report;
  report.result = 1;
  report.fault = QJT_FaultUnexpectedByte;
  report.offset = 1234;
  report.found = '\xE9';
  report.expected = '}';
  report.record = QJT_RecordAttribute;
  // The flag goes together with the object below, which the line shows as [1000,5].
  report.inObject = true;
  report.object = QJT_UID(1000, 5);
  report.attribute = 1003;
  report.calls = 17;
  report.noKindDropped = 2;
  report.firstNoKindAttribute = 1017;
  writer.WriteResult(report);
  writer.Flush();
  const std::string text = out.str();
  // The comparison stops ahead of "line", whose wording comes from QJT_ReportLine and is checked
  // against that function below.
  EXPECT_EQ(text.substr(0, text.find("\"line\":")),
            "{\"result\":0,\"calls\":0,\"noKindDropped\":0,\"formDropped\":0}\n"
            "{\"result\":1,\"fault\":{\"kind\":\"unexpected_byte\",\"offset\":1234,\"found\":\"\\u00e9\","
            "\"expected\":\"}\",\"record\":\"attribute\",\"object\":[1000,5],\"attribute\":1003,\"calls\":17,"
            "\"noKindDropped\":2,\"firstNoKindAttribute\":1017,\"formDropped\":0,\"skippedBytes\":0,");
  const std::string line(QJT_ReportLine(report));
  // The 8 skips the key, the colon and the opening quote. Comparing the first 20 characters is
  // enough to tell that the text is the report's own line.
  EXPECT_EQ(text.substr(text.find("\"line\":") + 8, 20), line.substr(0, 20));
  // These four characters close the string, the fault and the record, so "line" is the last
  // member.
  EXPECT_EQ(text.substr(text.size() - 4), "\"}}\n");
}

}  // namespace

namespace {

// Every prefix of a line with every kind of value, and every byte of it
// replaced by each of the JSON punctuation marks: the reader reports a bad
// line or reads a call, and never reads past what it was given.
TEST(JsonStreamReader, CutOrDamagedLinesAreReportedNotMisread) {
  const std::string line = R"({"call":"AddGeometry","geometry":{"type":"filled","layer":-3,"width":10,)"
                           R"("outline":[[0,0],[100,0,50,0,50]],"holes":[[[1,2]],[]]}})";
  std::vector<std::string> damaged;
  // The lengths run from 0 to one less than the whole, so the complete line is not among the
  // prefixes.
  for (std::size_t n = 0; n < line.size(); ++n) damaged.push_back(line.substr(0, n));
  for (std::size_t i = 0; i < line.size(); ++i) {
    for (char c : std::string("{}[],:\"0-e\\ ")) {
      // Each copy differs from the line in at most one byte. Where the byte already was that mark,
      // the copy is the good line again, and some other replacements, such as a digit turned into
      // 0, are still valid JSON.
      std::string copy = line;
      copy[i] = c;
      damaged.push_back(copy);
    }
  }
  int bad = 0;
  for (const std::string& text : damaged) {
    std::istringstream in(text);
    QJT_JsonStreamReader reader(in);
    qjt_test::Recorder recorder;
    qjt_test::Feed feed(&recorder, 7);
    const int next = reader.ReadAll(feed);
    // Both outcomes are allowed, since a damaged line may still spell a call. What matters is that
    // reading ends in one of these two ways.
    EXPECT_TRUE(next == 0 || next == -1) << text;
    if (next == -1) {
      ++bad;
      EXPECT_FALSE(reader.Error().empty()) << text;
      // A bad line must be refused before anything is passed on, so that no partial call reaches
      // the receiver.
      EXPECT_EQ(recorder.log, "") << text;
    }
  }
  // Guards against a loop that finds nothing wrong. There are line.size() prefixes and the empty
  // one simply ends the input, so prefixes alone cannot pass this bound: some of the copies with a
  // replaced byte have to be refused as well.
  EXPECT_GT(bad, static_cast<int>(line.size()));
}

}  // namespace
