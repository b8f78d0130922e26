// The shared stream schema: its call table, its range checks and its two
// adapters (Deliver, RecordSink), and the text modes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "every_call.h"
#include "qjt/dictionary_builder.h"
#include "qjt/geometry.h"
#include "recorder.h"
#include "schema/dictionary_guard.h"
#include "schema/stream_schema.h"
#include "schema/text_mode.h"
#include "testing/corpus.h"
#include "testing/feed.h"

namespace {

using qjt::schema::Call;
using qjt::schema::Kind;

// Lookups are compared by address, not by content: a find must give the table's own entry, the one
// ShapeOf refers to. The cast from int relies on the calls being numbered from 0 to kCallCount - 1
// without a gap.
TEST(StreamSchema, EveryCallIsFoundUnderBothNamesAndNoOther) {
  for (int i = 0; i < qjt::schema::kCallCount; ++i) {
    const auto& shape = qjt::schema::ShapeOf(static_cast<Call>(i));
    SCOPED_TRACE(shape.name);
    EXPECT_EQ(std::string("On") + shape.name, shape.consumerName);
    EXPECT_EQ(qjt::schema::FindCall(shape.name), &shape);
    EXPECT_EQ(qjt::schema::FindConsumerCall(shape.consumerName), &shape);
    // Starts at the value the next lookup must change, so the check fails if FindAnyCall leaves it
    // unset. The second lookup then starts from the false of the first and must turn it back to
    // true.
    bool consumer = true;
    EXPECT_EQ(qjt::schema::FindAnyCall(shape.name, consumer), &shape);
    EXPECT_FALSE(consumer);
    EXPECT_EQ(qjt::schema::FindAnyCall(shape.consumerName, consumer), &shape);
    EXPECT_TRUE(consumer);
  }
  bool consumer;
  // Near misses: the bare prefix, a wrong first letter, a trailing blank, and a name in both
  // spellings that is no call of the schema. The match must therefore be exact. The flag is not
  // read here, since only the null result counts.
  for (const char* unknown :
       {"", "On", "addObject", "OnGetClientProduct", "GetClientProduct", "AddObject "}) {
    EXPECT_EQ(qjt::schema::FindAnyCall(unknown, consumer), nullptr) << unknown;
  }
}

TEST(StreamSchema, IntegerRangesMatchTheirCppTypes) {
  struct Row {
    Kind kind;
    // One less than min. For kLong this is -2147483649, which is why the field has 64 bits.
    std::int64_t below;
    std::int64_t min;
    std::uint64_t max;
  };
  const Row rows[] = {
      {Kind::kChar, -129, -128, 127},
      {Kind::kShort, -32769, -32768, 32767},
      {Kind::kUnsignedShort, -1, 0, 65535},
      {Kind::kLong, INT64_C(-2147483649), INT32_MIN, INT32_MAX},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(qjt::schema::KindName(row.kind));
    EXPECT_FALSE(qjt::schema::InRange(row.kind, row.below));
    EXPECT_TRUE(qjt::schema::InRange(row.kind, row.min));
    EXPECT_TRUE(qjt::schema::InRange(row.kind, static_cast<std::int64_t>(row.max)));
    // The cast passes the first value past the range as a signed 64-bit integer, the next line
    // passes the same value as an unsigned one. Both forms have to refuse it, for instance 128 for
    // kChar.
    EXPECT_FALSE(qjt::schema::InRange(row.kind, static_cast<std::int64_t>(row.max) + 1));
    EXPECT_FALSE(qjt::schema::InRange(row.kind, row.max + 1));
  }
  // An id takes the whole unsigned 64-bit range, yet a signed -1 is refused. The check must look
  // at the sign before any conversion, as -1 turned into an unsigned value would equal the
  // UINT64_MAX accepted here.
  EXPECT_TRUE(qjt::schema::InRange(Kind::kId, UINT64_MAX));
  EXPECT_FALSE(qjt::schema::InRange(Kind::kId, INT64_C(-1)));
  EXPECT_EQ(qjt::schema::RangeMessage(Kind::kChar, "300"), "300 is outside char's range -128..127");
}

// Passes each consumer call on as the producer call of the same record.
class Relay : public qjt::schema::RecordSink {
 public:
  explicit Relay(QJT_OutputInterface& out) : out_(out) {}
  // Deliver's result is returned as it is, so a failure behind the relay is not swallowed here.
  int OnRecord(const qjt::schema::Record& record) override { return qjt::schema::Deliver(record, out_); }

 private:
  // Not owned: the interface has to outlive the relay.
  QJT_OutputInterface& out_;
};

// Sends the same calls along two ways and compares the logs. The direct way is feed to recorder;
// the other is feed, relay (call to record), Deliver (record to call), second feed, recorder.
// Anything a record loses or alters shows up as a difference. Both ways need the same arguments, 7
// and 30, or the logs would differ for another reason.
TEST(StreamSchema, RecordsCarryEveryCallUnchanged) {
  qjt_test::Recorder direct;
  qjt_test::Feed directFeed(&direct, 7);
  qjt_test::EveryCall(directFeed);
  qjt::bench::ProduceCorpus(directFeed, 30);

  // The chain is built from its receiving end, because each link is given the next one when it is
  // constructed.
  qjt_test::Recorder relayed;
  qjt_test::Feed relayedFeed(&relayed, 7);
  Relay relay(relayedFeed);
  qjt_test::Feed toRelay(&relay, 7);
  qjt_test::EveryCall(toRelay);
  qjt::bench::ProduceCorpus(toRelay, 30);

  EXPECT_EQ(relayed.log, direct.log);
  // Two empty logs would be equal too, so one known call must be found in the log.
  EXPECT_NE(direct.log.find("DateTime(12,2024-01-02)"), std::string::npos);
}

// Goes from the name to the type, then through a real geometry back to the name, so the parser and
// the speller cannot drift apart. The last check shows that the parser minds upper and lower case.
TEST(StreamSchema, GeometryTypesSpellWhatTheConsumerSees) {
  for (const char* name : {"path", "closed", "filled"}) {
    QJT_Geometry::geom_type type{};
    ASSERT_TRUE(qjt::schema::ParseGeometryType(name, type)) << name;
    QJT_Geometry g(type);
    EXPECT_STREQ(qjt::schema::GeometryTypeName(g), name);
  }
  QJT_Geometry::geom_type type{};
  EXPECT_FALSE(qjt::schema::ParseGeometryType("Path", type));
}

using qjt::text::kValid;
using qjt::text::TextMode;

TEST(TextMode, Utf8ValidationNamesTheFirstBadByte) {
  struct Row {
    std::string bytes;
    // Index of the first byte of the first bad sequence, not of the byte that reveals it: in
    // "a\xC3z" it is 1, the lead byte, although only the z at 2 breaks the sequence. kValid when
    // nothing is wrong.
    std::size_t bad;
  };
  const Row rows[] = {
      {"plain", kValid},
      {"\xC3\xA9t\xC3\xA9", kValid},
      {"\xF0\x9F\x98\x80", kValid},
      {"ab\x80", 2},            // stray continuation byte
      {"a\xC3", 1},             // cut sequence
      {"a\xC3z", 1},            // sequence broken by ASCII
      {"\xC0\xAF", 0},          // overlong
      {"x\xED\xA0\x80", 1},     // surrogate
      {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
      {"\xFF", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    EXPECT_EQ(qjt::text::FindInvalidUtf8(row.bytes), row.bad);
    std::string out;
    // Converting in utf8 mode has to report the same index as the bare check.
    EXPECT_EQ(qjt::text::StringFromText(row.bytes, TextMode::utf8, out), row.bad);
  }
}

TEST(TextMode, Latin1SpellsEveryByteStringOnceAndBack) {
  std::string all;
  // Starts at 1 because a text ends at its first NUL; a 0 byte would cut off the rest.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string spelled;
  ASSERT_EQ(qjt::text::StringFromText(all, TextMode::latin1, spelled), kValid);
  EXPECT_EQ(qjt::text::FindInvalidUtf8(spelled), kValid);
  // Bytes 1 to 127 keep their one byte, and the 128 bytes from 128 to 255 take two each in UTF-8:
  // 127 + 256 = 383.
  EXPECT_EQ(spelled.size(), 127u + 2u * 128u);
  std::string back;
  ASSERT_EQ(qjt::text::TextFromString(spelled, TextMode::latin1, back), kValid);
  EXPECT_EQ(back, all);

  // Latin-1 ends at U+00FF, so U+0100 is the first character without a byte. The result is the
  // index of its lead byte, 2, after "ab".
  std::string out;
  EXPECT_EQ(qjt::text::TextFromString("ab\xC4\x80", TextMode::latin1, out), 2u);  // U+0100
  out.clear();
  EXPECT_EQ(qjt::text::TextFromString("\xE2\x82\xAC", TextMode::latin1, out), 0u);  // U+20AC
}

TEST(TextMode, TextsEndAtTheirFirstNul) {
  for (TextMode mode : {TextMode::utf8, TextMode::latin1}) {
    std::string out;
    // The length 6 is given because the constructor would otherwise stop at the NUL. What follows
    // the NUL is not judged either: \xC4\x80 is U+0100, which latin1 refuses elsewhere, but here
    // the result is kValid.
    EXPECT_EQ(qjt::text::TextFromString(std::string("ab\0c\xC4\x80", 6), mode, out), kValid);
    EXPECT_EQ(out, "ab");
  }
  TextMode mode;
  EXPECT_TRUE(qjt::text::ParseTextMode("latin1", mode));
  EXPECT_EQ(mode, TextMode::latin1);
  EXPECT_TRUE(qjt::text::ParseTextMode("utf-8", mode));
  EXPECT_EQ(mode, TextMode::utf8);
  EXPECT_FALSE(qjt::text::ParseTextMode("ascii", mode));
}

// Front ends list these names in help and errors: each parses to its mode,
// and a mode's own name is the one that parses back to it.
TEST(TextMode, EveryNameParsesToItsMode) {
  const struct {
    std::string_view name;
    TextMode mode;
  } rows[] = {{"utf-8", TextMode::utf8},
              {"utf8", TextMode::utf8},
              {"latin1", TextMode::latin1},
              {"latin-1", TextMode::latin1}};
  // Must hold before the loop, which uses one index for both lists. The rows also fix the order of
  // the spellings, not just their set.
  ASSERT_EQ(std::size(rows), qjt::text::kTextModeSpellings.size());
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(qjt::text::kTextModeSpellings[i], rows[i].name);
    // Starts with the other mode, so a parse that returns true without setting the mode is caught.
    TextMode mode = rows[i].mode == TextMode::utf8 ? TextMode::latin1 : TextMode::utf8;
    EXPECT_TRUE(qjt::text::ParseTextMode(rows[i].name, mode));
    EXPECT_EQ(mode, rows[i].mode);
  }
  EXPECT_EQ(qjt::text::TextModeName(TextMode::utf8), "utf-8");
  EXPECT_EQ(qjt::text::TextModeName(TextMode::latin1), "latin1");
}

// The dictionary's check of values: a bit set's value passes only with a
// name for every set bit, and the two text setters fit both text kinds,
// which arrive alike; what passes reaches the interface behind unchanged.
TEST(DictionaryGuard, EnumeratedBitsAndTextKinds) {
  // The builder numbers the attributes in the order they are added: flags is 1000, when 1001, name
  // 1002. The expected reasons and the log below spell these numbers out, so adding an attribute
  // before them changes those texts.
  QJT_DictionaryBuilder b;
  b.AddDomain(1, "Net", "Network");
  const std::int32_t flags = b.AddAttribute(1, "flags", "NetE_Flags");
  const std::int32_t when = b.AddAttribute(1, "when", QJT_AttributeKind::kDateTime);
  const std::int32_t name = b.AddAttribute(1, "name", QJT_AttributeKind::kString);
  // Three names cover the bits 1, 2 and 4. So 7 is the largest value that passes, 8 sets a bit
  // without a name, and -1 sets all bits. 0 sets none and passes.
  b.AddEnumerator(1, "NetE_Flags", QJT_EnumeratorKind::kBitSet, {"lit", "dim", "shut"});
  const std::int32_t box = b.AddObject(1, "Box", {flags, when, name});
  QJT_Dictionary dictionary;
  ASSERT_TRUE(b.Build(&dictionary, nullptr));

  qjt_test::Recorder recorder;
  qjt_test::Feed feed(&recorder, 0);
  // The guard stands between the caller and the feed. It gets the address of the dictionary's
  // data, so the dictionary is declared first and outlives it.
  qjt::schema::DictionaryGuard guard(&dictionary.GetDTD(), &feed);
  // The attributes set below belong to this object, which stays open for all rows.
  ASSERT_EQ(0, guard.AddObject(QJT_UID(static_cast<short>(box), 1)));
  struct Row {
    int result;
    std::function<int(QJT_OutputInterface&)> call;
    const char* reason;
  };
  const auto a = [](std::int32_t n) { return static_cast<short>(n); };
  const Row rows[] = {
      {0, [&](QJT_OutputInterface& o) { return o.SetAttributeShort(a(flags), 0); }, ""},
      {0, [&](QJT_OutputInterface& o) { return o.SetAttributeShort(a(flags), 7); }, ""},
      {2, [&](QJT_OutputInterface& o) { return o.SetAttributeShort(a(flags), 8); },
       "SetAttributeShort on attribute 1000 \"flags\": 8 is no value of enumerated type \"NetE_Flags\""},
      {2, [&](QJT_OutputInterface& o) { return o.SetAttributeShort(a(flags), -1); },
       "SetAttributeShort on attribute 1000 \"flags\": -1 is no value of enumerated type \"NetE_Flags\""},
      {0, [&](QJT_OutputInterface& o) { return o.SetAttributeString(a(when), "2026-12-25"); }, ""},
      {0, [&](QJT_OutputInterface& o) { return o.SetAttributeDateTime(a(name), "x"); }, ""},
      {2, [&](QJT_OutputInterface& o) { return o.SetAttributeLong(a(when), 1); },
       "SetAttributeLong on attribute 1001 \"when\": its kind is dateTime, which SetAttributeDateTime sets"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    EXPECT_EQ(row.result, row.call(guard));
    // A passed call leaves an empty reason, even right after a refused one: the string set on
    // "when" follows the refused -1. So the reason belongs to the last call alone.
    EXPECT_EQ(row.reason, guard.Reason());
  }
  // The object and the four accepted calls, and no trace of the three refused ones. Each setter
  // also keeps its own form: a string set on the dateTime attribute is not turned into a DateTime
  // call.
  EXPECT_EQ("AddObject(1000:1)\nShort(1000,0)\nShort(1000,7)\nString(1001,2026-12-25)\nDateTime(1002,x)\n",
            recorder.log);
}

}  // namespace
