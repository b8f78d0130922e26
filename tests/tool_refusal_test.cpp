// The streams of tests/data/refused_streams.txt, each refused at the same
// record for the same reason by the JSON component's reader through the
// shared stream-to-messages loop and by `qjt encode` (the Python module's
// test reads the same file); and a well-formed stream passes the
// dictionary's check unchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qjt/dictionary_builder.h"
#include "qjt/encoder.h"
#include "qjt/json.h"
#include "schema/message_stream.h"
#include "schema/stream_schema.h"
#include "tool_run.h"

namespace {

using qjt_test::kDictionary;
using qjt_test::Qjt;

struct RefusedStream {
  bool dictionary = false;
  std::int64_t refused = -1;  // the record refused, from 0; -1: the stream's end
  std::string reason;         // with {J} for the place of record J
  std::vector<std::string> records;
};

std::vector<RefusedStream> ReadRefusedStreams() {
  std::ifstream in(qjt_test::kExamples + "/../tests/data/refused_streams.txt");
  std::vector<RefusedStream> streams;
  RefusedStream next;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') {
      if (!next.records.empty()) streams.push_back(next);
      if (!next.records.empty() || line.empty()) next = RefusedStream();
    } else if (line == "dictionary") {
      next.dictionary = true;
    } else if (line.rfind("refused ", 0) == 0) {
      const std::size_t colon = line.find(": ");
      const std::string at = line.substr(8, colon - 8);
      next.refused = at == "end" ? -1 : std::stoll(at);
      next.reason = line.substr(colon + 2);
    } else {
      next.records.push_back(line);
    }
  }
  if (!next.records.empty()) streams.push_back(next);
  return streams;
}

// "reason" with each {J} spelled as the tool's line of record J.
std::string InLines(std::string reason) {
  for (std::size_t open; (open = reason.find('{')) != std::string::npos;) {
    const std::size_t close = reason.find('}', open);
    const std::int64_t record = std::stoll(reason.substr(open + 1, close - open - 1));
    reason.replace(open, close - open + 1, "line " + std::to_string(record + 1));
  }
  return reason;
}

TEST(FrontEnds, RefuseTheSameStreamsForTheSameReasons) {
  std::ifstream dictionaryFile(kDictionary);
  const std::string dictionaryJson((std::istreambuf_iterator<char>(dictionaryFile)), {});
  QJT_Dictionary dictionary;
  ASSERT_TRUE(QJT_JsonLoadDictionary(dictionaryJson, &dictionary, nullptr));
  const std::vector<RefusedStream> streams = ReadRefusedStreams();
  ASSERT_GE(streams.size(), 20u);
  for (const RefusedStream& s : streams) {
    SCOPED_TRACE(s.reason);
    std::string lines;
    for (const std::string& record : s.records) lines += record + "\n";
    const std::int64_t refusedLine =
        s.refused < 0 ? static_cast<std::int64_t>(s.records.size()) : s.refused + 1;

    // The JSON component's reader through the shared loop.
    std::istringstream in(lines);
    QJT_JsonStreamReader reader(in);
    cQJT_BufferEncoder encoder;
    qjt::schema::MessageStream stream(encoder, false, "line", s.dictionary ? &dictionary.GetDTD() : nullptr);
    std::int64_t line = 0;
    std::string error;
    while (error.empty() && reader.Next() == 1) {
      line = reader.Line();
      const auto step =
          stream.Take(qjt::schema::FindCall(reader.CallName())->call, reader.ClientProduct(), line,
                      [&reader](QJT_OutputInterface& out) { return reader.Deliver(out); });
      if (step == qjt::schema::MessageStream::Step::kRefused) error = stream.Error();
    }
    if (error.empty() && !stream.End()) error = stream.Error();
    EXPECT_EQ(refusedLine, line);
    EXPECT_EQ(InLines(s.reason), error);

    // The tool.
    const std::string file = qjt_test::Write("refused.jsonl", lines);
    const qjt_test::Result run = Qjt("encode " + file + (s.dictionary ? " --dictionary " + kDictionary : "") +
                                     " -o " + qjt_test::ScratchPath("never.msg"));
    EXPECT_EQ(2, run.status);
    EXPECT_EQ("qjt: " + file + ":" + std::to_string(refusedLine) + ": " + InLines(s.reason) + "\n", run.err);
  }
}

// The example stream fits the example dictionary: with its check the
// messages are byte for byte the same, and so are those of its decoded
// calls encoded again.
TEST(FrontEnds, AWellFormedStreamPassesTheDictionarysCheckUnchanged) {
  const qjt_test::Result plain = Qjt("encode --plain " + qjt_test::kStream);
  ASSERT_EQ(0, plain.status) << plain.err;
  const std::string checked = qjt_test::ScratchPath("checked.msg");
  const qjt_test::Result encode =
      Qjt("encode --dictionary " + kDictionary + " " + qjt_test::kStream + " -o " + checked);
  ASSERT_EQ(0, encode.status) << encode.err;
  EXPECT_EQ(plain.out, Qjt("unscramble " + checked).out);

  // Decoded, its date-times arrive as texts, which the check takes as well.
  const qjt_test::Result decoded = Qjt("decode " + checked + " --dictionary " + kDictionary);
  ASSERT_EQ(0, decoded.status) << decoded.err;
  const std::string lines = qjt_test::Write("decoded.jsonl", decoded.out);
  const std::string again = qjt_test::ScratchPath("again.msg");
  const qjt_test::Result reencode = Qjt("encode --dictionary " + kDictionary + " " + lines + " -o " + again);
  ASSERT_EQ(0, reencode.status) << reencode.err;
  EXPECT_EQ(plain.out, Qjt("unscramble " + again).out);
}

}  // namespace
