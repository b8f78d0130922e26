// The benchmark corpus: its stream is the one its definition draws, and a
// message of it decodes into exactly what the generator produced, without
// allocating per record on either side.
#include <gtest/gtest.h>

#include <string>

#include "codec/scramble.h"
#include "qjt/decoder.h"
#include "qjt/encoder.h"
#include "qjt/filter.h"
#include "qjt/geometry.h"
#include "qjt/order_check.h"
#include "recorder.h"
#include "testing/alloc_count.h"
#include "testing/corpus.h"
#include "testing/feed.h"

namespace {

using qjt::bench::ChecksumConsumer;
using qjt::bench::kClientProduct;
using qjt::bench::ThreadAllocations;

// The first three steps, drawn by an independent implementation of the
// corpus definition.
const char kFirstSteps[] =
    "StartTransaction(7)\n"
    "StartCommand(1,0)\n"
    "AddObject(1011:5139283748462763858)\n"
    "Short(1001,-7276)\n"
    "Long(1002,608707570)\n"
    "Double(1003,868.22807654653229)\n"
    "String(1004,,6,fM29p)\n"
    "Point(1005,725875,-647462)\n"
    "Bool(1006,true)\n"
    "UID(1007,1007:12708817412199463008)\n"
    "Measure(1008,16872)\n"
    "Angle(1009,1487641)\n"
    "Child(1005:11433643108797302929)\n"
    "Geometry(path layer=1 width=97 [609786,-297714 -719266,-898065 -52023,957289@-790524,632250,29283 "
    "-796991,-493169 754692,-161586 -365139,235843@-721920,-574173,98483 -975362,-964183 401310,845778])\n"
    "EndObjectUpdate\n"
    "AddObject(1009:3477164335915683848)\n"
    "Short(1001,11556)\n"
    "Long(1002,-456749221)\n"
    "Double(1003,26.077688930506216)\n"
    "String(1004,GbVUWkifODx)\n"
    "Point(1005,986809,347278)\n"
    "Bool(1006,false)\n"
    "UID(1007,1006:12412851954075396187)\n"
    "Measure(1008,74130)\n"
    "Angle(1009,834284)\n"
    "Child(1010:15067394384252110749)\n"
    "EndObjectUpdate\n"
    "AddObject(1004:9157175173231285275)\n"
    "Short(1001,-26115)\n"
    "Long(1002,582161373)\n"
    "Double(1003,247.80684006130028)\n"
    "String(1004,DZBy1TPtr4Aem)\n"
    "Point(1005,-751185,-336398)\n"
    "Bool(1006,false)\n"
    "UID(1007,1006:2983285000724944447)\n"
    "Measure(1008,94368)\n"
    "Angle(1009,2130658)\n"
    "Child(1006:522636463380918111)\n"
    "EndObjectUpdate\n"
    "EndCommand\n"
    "EndTransaction(7)\n";

// Counted by the same independent implementation over the whole corpus.
constexpr std::uint64_t kCorpusCalls = 1116735;
constexpr std::uint64_t kCorpusGeometries = 22379;

TEST(BenchCorpusTest, DrawsTheDefinedStream) {
  qjt_test::Recorder head;
  qjt_test::Feed feed(&head, kClientProduct);
  qjt::bench::ProduceCorpus(feed, 3);
  EXPECT_EQ(head.log, kFirstSteps);

  ChecksumConsumer counter;
  qjt_test::Feed counted(&counter, kClientProduct);
  qjt::bench::ProduceCorpus(counted);
  EXPECT_EQ(counter.Calls(), kCorpusCalls);
  EXPECT_EQ(counter.Geometries(), kCorpusGeometries);
}

// The corpus calls in order: the order check passes every one on, even
// with object steps required inside commands.
TEST(BenchCorpusTest, PassesTheOrderCheckUnchanged) {
  ChecksumConsumer direct;
  qjt_test::Feed feed(&direct, kClientProduct);
  qjt::bench::ProduceCorpus(feed);

  ChecksumConsumer checked;
  qjt_test::Feed behind(&checked, kClientProduct);
  QJT_OrderCheck check(&behind, true);
  qjt::bench::ProduceCorpus(check);
  EXPECT_EQ(check.Refused(), 0u);
  EXPECT_EQ(checked.Calls(), direct.Calls());
  EXPECT_EQ(checked.Checksum(), direct.Checksum());
}

// The size rows' messages, geometry-heavy and text-heavy, decode into what
// their producer made, over several commands.
TEST(BenchCorpusTest, SizedMessagesRoundTrip) {
  for (qjt::bench::SizedMix mix : {qjt::bench::SizedMix::kGeometry, qjt::bench::SizedMix::kText}) {
    SCOPED_TRACE(static_cast<int>(mix));
    ChecksumConsumer expected;
    qjt_test::Feed feed(&expected, kClientProduct);
    qjt::bench::ProduceSized(feed, mix, 250);
    EXPECT_EQ(expected.Geometries(), mix == qjt::bench::SizedMix::kGeometry ? 250u : 0u);

    cQJT_BufferEncoder encoder;
    QJT_OutputInterface* out = nullptr;
    QJT_String message;
    ASSERT_EQ(encoder.EncodeBegin(kClientProduct, out), 0);
    qjt::bench::ProduceSized(*out, mix, 250);
    ASSERT_EQ(encoder.EncodeEnd(message), 0);
    cQJT_BufferDecoder decoder(kClientProduct, qjt::bench::CorpusDictionary());
    ChecksumConsumer decoded;
    EXPECT_EQ(decoder.Decode(message, static_cast<std::size_t>(message.GetLength()), &decoded), 0);
    EXPECT_EQ(decoded.Calls(), expected.Calls());
    EXPECT_EQ(decoded.Checksum(), expected.Checksum());
  }
}

// One encoder and one decoder, used for several messages as a steady
// producer and consumer would.
class CorpusRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    qjt_test::Feed feed(&expected, kClientProduct);
    qjt::bench::ProduceCorpus(feed);
  }

  // Encodes the corpus into "message"; the allocations made meanwhile.
  std::uint64_t Encode() {
    const std::uint64_t before = ThreadAllocations();
    QJT_OutputInterface* out = nullptr;
    EXPECT_EQ(encoder.EncodeBegin(kClientProduct, out), 0);
    qjt::bench::ProduceCorpus(*out);
    EXPECT_EQ(encoder.EncodeEnd(message), 0);
    return ThreadAllocations() - before;
  }

  // Decodes a copy of "message" onto "receiver"; the allocations of Decode.
  std::uint64_t Decode(QJT_InputInterface* receiver, int* result, QJT_DecodeReport* report = nullptr,
                       QJT_Delivery delivery = QJT_DeliverTolerant) {
    const char* text = message;
    std::string work(text, static_cast<std::size_t>(message.GetLength()));
    const std::uint64_t before = ThreadAllocations();
    *result = report != nullptr ? decoder.Decode(&work[0], receiver, report, delivery)
                                : decoder.Decode(&work[0], receiver);
    return ThreadAllocations() - before;
  }

  ChecksumConsumer expected;
  cQJT_BufferEncoder encoder;
  cQJT_BufferDecoder decoder{kClientProduct, qjt::bench::CorpusDictionary()};
  QJT_String message;
};

TEST_F(CorpusRoundTrip, DecodesIntoTheGeneratedStream) {
  Encode();
  ASSERT_GT(message.GetLength(), 3);

  ChecksumConsumer plain;
  int result = -1;
  Decode(&plain, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(plain.Calls(), expected.Calls());
  EXPECT_EQ(plain.Checksum(), expected.Checksum());

  ChecksumConsumer filtered;
  QJT_Filter filter(&filtered, qjt::bench::AllowAllFilterData(), &qjt::bench::CorpusDictionary());
  Decode(&filter, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(filtered.Calls(), expected.Calls());
  EXPECT_EQ(filtered.Checksum(), expected.Checksum());

  // The corpus is clean: delivered whole clean only, and reported so.
  ChecksumConsumer clean;
  QJT_DecodeReport report;
  Decode(&clean, &result, &report, QJT_DeliverCleanOnly);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(clean.Calls(), expected.Calls());
  EXPECT_EQ(clean.Checksum(), expected.Checksum());
  EXPECT_EQ(report.fault, QJT_FaultNone);
  EXPECT_EQ(report.calls, expected.Calls());
  EXPECT_EQ(report.noKindDropped + report.formDropped + report.skippedBytes, 0u);
}

// Over a million records per message: a per-record allocation on either side
// would exceed these bounds many times over.
TEST_F(CorpusRoundTrip, SteadyMessagesAllocateOnlyTextsAndGeometries) {
  qjt::bench::NullOutput sink;
  std::uint64_t before = ThreadAllocations();
  qjt::bench::ProduceCorpus(sink);
  const std::uint64_t generator = ThreadAllocations() - before;

  before = ThreadAllocations();
  {
    QJT_Geometry geometry(QJT_Geometry::geom_path);
    QJT_Polyline* outline = geometry.CreateOutline();
    for (int k = 0; k < 8; ++k) {
      if (k % 3 == 2) {
        outline->AddArcVertex(QJT_Point(k, k), QJT_Arc{QJT_Point(0, 0), 1});
      } else {
        outline->AddVertex(k, k);
      }
    }
  }
  const std::uint64_t perGeometry = ThreadAllocations() - before;

  Encode();  // fills the block pool
  const std::uint64_t encoderOwn = Encode() - generator;
  // The finished text taken out of the blocks, its copy kept by the writer,
  // the scrambled copy handed out, and a little slack.
  EXPECT_LE(encoderOwn, 8u);

  ChecksumConsumer consumer;
  int result = -1;
  Decode(&consumer, &result);
  const std::uint64_t decoderOwn = Decode(&consumer, &result);
  EXPECT_EQ(result, 0);
  // Each decoded geometry may also be a heap object of its own.
  EXPECT_LE(decoderOwn, kCorpusGeometries * (perGeometry + 1) + 8);

  // A read-only message: the copy's buffer grows on the first and is
  // reused by the second, which allocates as the in-place Decode does.
  const char* text = message;
  const auto n = static_cast<std::size_t>(message.GetLength());
  decoder.Decode(text, n, &consumer);
  before = ThreadAllocations();
  EXPECT_EQ(decoder.Decode(text, n, &consumer), 0);
  EXPECT_LE(ThreadAllocations() - before, decoderOwn);
}

TEST_F(CorpusRoundTrip, SteadyReadOnlyMessagesAllocateNothing) {
  // The corpus scrambled with a short period (whose unscrambling takes a
  // key table) and a long one: once the thread's buffer and the text and
  // geometry storage have grown, a message allocates nothing at all.
  Encode();
  std::string plain(static_cast<const char*>(message), static_cast<std::size_t>(message.GetLength()));
  qjt::UnscrambleMessage(&plain[0], plain.size(), QJT_DefaultScrambleTable());
  for (std::uint8_t period : {5, 200}) {
    SCOPED_TRACE(static_cast<int>(period));
    std::string scrambled = plain;
    qjt::ScrambleWithKeys(&scrambled[0], scrambled.size(), qjt::ScrambleKeys{1, 2, period},
                          QJT_DefaultScrambleTable());
    ChecksumConsumer consumer;
    EXPECT_EQ(decoder.Decode(scrambled.data(), scrambled.size(), &consumer), 0);
    consumer.Reset();
    const std::uint64_t before = ThreadAllocations();
    EXPECT_EQ(decoder.Decode(scrambled.data(), scrambled.size(), &consumer), 0);
    EXPECT_EQ(ThreadAllocations() - before, 0u);
    EXPECT_EQ(consumer.Checksum(), expected.Checksum());
  }
}

TEST_F(CorpusRoundTrip, ReadOnlyMessageDecodesAsInPlace) {
  Encode();
  const std::string kept(static_cast<const char*>(message), static_cast<std::size_t>(message.GetLength()));
  ChecksumConsumer fromPointer;
  ChecksumConsumer fromString;
  EXPECT_EQ(decoder.Decode(kept.data(), kept.size(), &fromPointer), 0);
  EXPECT_EQ(decoder.Decode(message, &fromString), 0);
  EXPECT_EQ(kept, static_cast<const char*>(message));  // still scrambled
  for (const ChecksumConsumer* c : {&fromPointer, &fromString}) {
    EXPECT_EQ(c->Calls(), expected.Calls());
    EXPECT_EQ(c->Checksum(), expected.Checksum());
  }
}

}  // namespace
