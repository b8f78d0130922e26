// The tool's views of a capture for a person: names beside the numbers, one
// record per object, and the raw records of a message.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "qjt/decoder.h"
#include "qjt/input_base.h"
#include "qjt/json.h"
#include "recorder.h"
#include "scratch.h"
#include "testing/feed.h"
#include "tool_run.h"

namespace {

using qjt_test::kDictionary;
using qjt_test::kStream;
using qjt_test::Qjt;
using qjt_test::Result;

// Reduces JSON Lines to the log of the calls they make, by replaying them through a Feed into a
// Recorder. Two outputs that differ only in fields the reader does not pass on give equal logs. A
// read error is reported with its line, and the log so far is still returned.
std::string Calls(const std::string& lines) {
  std::istringstream in(lines);
  QJT_JsonStreamReader reader(in);
  qjt_test::Recorder recorder;
  qjt_test::Feed feed(&recorder, 7, qjt_test::Delivery{true, nullptr});
  EXPECT_EQ(reader.ReadAll(feed), 0) << reader.Line() << ": " << reader.Error();
  return recorder.log;
}

// Encodes the example stream without a dictionary and returns the message's path. Each call writes
// view.msg anew with the same content. EXPECT is used because the function returns a value, so a
// failed encode shows up again in the caller's checks.
std::string Message() {
  const std::string message = qjt_test::ScratchPath("view.msg");
  const Result encode = Qjt("encode " + kStream + " -o " + message);
  EXPECT_EQ(encode.status, 0) << encode.err;
  return message;
}

TEST(ToolView, NamesStandBesideTheNumbersAndEncodeAgain) {
  const std::string message = Message();
  const Result named = Qjt("decode " + message + " --dictionary " + kDictionary + " --names");
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_NE(named.out.find(R"({"call":"OnSetAttributeShort","attribute":1003,"value":1,"name":"status",)"
                           R"("prefix":"Net","valueName":"built"})"),
            std::string::npos)
      << named.out;
  EXPECT_NE(named.out.find(R"({"call":"OnAddObject","uid":[1000,1],"typeName":"Cable"})"), std::string::npos);
  const Result plain = Qjt("decode " + message + " --dictionary " + kDictionary);
  // The texts differ by the added names, so the calls are compared instead: the names must change
  // nothing for a reader of the lines.
  EXPECT_EQ(Calls(named.out), Calls(plain.out));
  const std::string lines = qjt_test::Write("named.jsonl", named.out);
  // Encoding the named lines must give the very bytes of the original stream, which shows that
  // --names output can be edited and encoded again.
  EXPECT_EQ(Qjt("encode --plain " + lines).out, Qjt("encode --plain " + kStream).out);
}

TEST(ToolView, ObjectRecordsFindAnObjectByName) {
  const std::string message = Message();
  const Result objects = Qjt("decode " + message + " --dictionary " + kDictionary + " --objects");
  ASSERT_EQ(objects.status, 0) << objects.err;
  // The search stops after the second attribute, so later attributes can change without touching
  // this check.
  EXPECT_NE(objects.out.find(R"({"kind":"object","operation":"add","uid":[1000,1],"type":"Cable",)"
                             R"("attributes":{"label":"Main feed","length":125000,)"),
            std::string::npos)
      << objects.out;
  EXPECT_NE(objects.out.find(R"({"kind":"object","operation":"delete","uid":[1000,7],"type":"Cable"})"),
            std::string::npos);
  // Every line has a kind, the result included.
  std::istringstream in(objects.out);
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    // rfind with position 0 can match only at the start of the line, so this is a test for a
    // prefix.
    ++lines;
    EXPECT_EQ(line.rfind("{\"kind\":\"", 0), 0u) << line;
  }
  EXPECT_EQ(lines, 8);
  // Takes the last result record. Were there none, rfind would give npos and substr would throw,
  // ending the test with an error. The next check leaves the number of calls open.
  const std::string result = objects.out.substr(objects.out.rfind("{\"kind\":\"result\""));
  EXPECT_EQ(result.rfind("{\"kind\":\"result\",\"result\":0,\"calls\":", 0), 0u) << result;

  const Result trace =
      Qjt("decode " + message + " --dictionary " + kDictionary + " --objects --format trace");
  // Status 2 marks a refused combination of options, as opposed to 1 for faults found in the
  // input.
  EXPECT_EQ(trace.status, 2);
  EXPECT_NE(trace.err.find("--objects: not with --format trace"), std::string::npos) << trace.err;
}

}  // namespace

namespace {

// How often "what" stands in "text".
int Count(const std::string& text, const std::string& what) {
  // The search resumes one character after each match, so overlapping matches count too: "**" is
  // found twice in "***". "what" must not be empty, since an empty string matches at every
  // position.
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ToolView, InspectListsEveryRecordWithItsOffset) {
  const std::string plain = Qjt("encode --plain " + kStream).out;
  const std::string text = plain.substr(0, plain.find('\0'));
  const Result listed = Qjt("inspect " + Message());
  ASSERT_EQ(listed.status, 0) << listed.err;
  // The input is a framed message, yet the heading gives the length of the plain text without its
  // NUL, which is why the size is taken from the --plain encoding.
  EXPECT_EQ(listed.out.rfind("message 1 (byte 0), " + std::to_string(text.size()) + " bytes\n", 0), 0u)
      << listed.out;
  // Each line holds the byte offset, an indent by depth, the record's name, its key and its text.
  // The header stands at offset 2, right after the two characters "C{", and one level deeper.
  EXPECT_NE(listed.out.find("\n       0  transaction 1  C{\n       2    transaction_header 991  e+{H}\n"),
            std::string::npos)
      << listed.out;
  EXPECT_NE(listed.out.find("      object_header 999  fO{fQ,AB}  (1000, 1)\n"), std::string::npos)
      << listed.out;
  // "**" introduces a fault line, so a whole message must show none.
  EXPECT_EQ(Count(listed.out, "**"), 0);
  // With a dictionary: names and kinds.
  const Result named = Qjt("inspect " + Message() + " --dictionary " + kDictionary);
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_NE(named.out.find("(1000, 1) Cable\n"), std::string::npos) << named.out;
  EXPECT_NE(named.out.find("  label: string\n"), std::string::npos) << named.out;
  EXPECT_NE(named.out.find("  status: short (NetE_Status)\n"), std::string::npos) << named.out;
}

TEST(ToolView, InspectMarksTheFaultOfACutOrFlippedMessage) {
  // Both cases are made from the plain text, where an edit at a known offset hits a known record.
  // Offsets 100 and 130 depend on the example stream and have to be chosen again if its earlier
  // records change length.
  const std::string plain = Qjt("encode --plain " + kStream).out;
  const std::string text = plain.substr(0, plain.find('\0'));
  struct Case {
    std::string name;
    std::string bytes;
  };
  std::string flipped = text;
  flipped[100] = '#';  // a geometry's first vertex marker
  const Case cases[] = {{"cut", text.substr(0, 130)}, {"flipped", flipped}};
  // An empty table is enough here: the decoder is wanted only for the fault and its offset.
  const QJT_DTD none = {nullptr, 0};
  const cQJT_BufferDecoder decoder(0, none);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = qjt_test::Write(c.name + ".plain", c.bytes);
    const Result listed = Qjt("inspect --plain " + file);
    EXPECT_EQ(listed.status, 1) << listed.err;
    // The fault line gives the report's own offset.
    QJT_InputBase nothing;
    QJT_DecodeReport report;
    // A fresh copy of the decoder serves each case, so nothing carries over from one to the next.
    // The length is passed along because the bytes hold no NUL.
    cQJT_BufferDecoder(decoder).DecodePlain(c.bytes.data(), c.bytes.size(), &nothing, &report);
    // Guards the comparison below: without a fault in the report, its offset would mean nothing.
    ASSERT_NE(report.fault, QJT_FaultNone);
    EXPECT_EQ(Count(listed.out, "** fault at byte " + std::to_string(report.offset) + ":"), 1) << listed.out;
  }
  // Scripts get the same as JSON Lines.
  const std::string cut = qjt_test::Write("cut.plain", text.substr(0, 130));
  const Result json = Qjt("inspect --plain --format jsonl " + cut);
  EXPECT_EQ(json.status, 1);
  EXPECT_NE(
      json.out.find(
          R"({"offset":0,"depth":0,"kind":"transaction","key":1,"keyText":"C","value":"","text":"C{"})"),
      std::string::npos)
      << json.out;
  // The cut leaves records open, so the text ends too early, and that fault must be listed exactly
  // once.
  EXPECT_EQ(Count(json.out, R"("kind":"fault","fault":"text_ends")"), 1) << json.out;
}

}  // namespace
