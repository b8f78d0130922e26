// The tool's views of a capture for a person: names beside the numbers, one
// record per object, and the raw records of a message.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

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

std::string Calls(const std::string& lines) {
  std::istringstream in(lines);
  QJT_JsonStreamReader reader(in);
  qjt_test::Recorder recorder;
  qjt_test::Feed feed(&recorder, 7, qjt_test::Delivery{true, nullptr});
  EXPECT_EQ(reader.ReadAll(feed), 0) << reader.Line() << ": " << reader.Error();
  return recorder.log;
}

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
  EXPECT_EQ(Calls(named.out), Calls(plain.out));
  const std::string lines = qjt_test::Write("named.jsonl", named.out);
  EXPECT_EQ(Qjt("encode --plain " + lines).out, Qjt("encode --plain " + kStream).out);
}

TEST(ToolView, ObjectRecordsFindAnObjectByName) {
  const std::string message = Message();
  const Result objects = Qjt("decode " + message + " --dictionary " + kDictionary + " --objects");
  ASSERT_EQ(objects.status, 0) << objects.err;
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
    ++lines;
    EXPECT_EQ(line.rfind("{\"kind\":\"", 0), 0u) << line;
  }
  EXPECT_EQ(lines, 8);
  EXPECT_EQ(objects.out.substr(objects.out.size() - 29), "{\"kind\":\"result\",\"result\":0}\n");

  const Result trace =
      Qjt("decode " + message + " --dictionary " + kDictionary + " --objects --format trace");
  EXPECT_EQ(trace.status, 2);
  EXPECT_NE(trace.err.find("--objects: not with --format trace"), std::string::npos) << trace.err;
}

}  // namespace
