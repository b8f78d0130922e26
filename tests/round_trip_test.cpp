// Encoder to decoder: a stream driven into the encoder comes out of the
// decoder as the same calls in the same order, and re-encoding what was
// decoded gives the same message text byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "codec/parser.h"
#include "dictionary/kind_table.h"
#include "qjt/decoder.h"
#include "qjt/encoder.h"
#include "qjt/geometry.h"
#include "qjt/order_check.h"
#include "recorder.h"
#include "stream_balance.h"
#include "testing/feed.h"

namespace {

using Script = std::function<void(QJT_OutputInterface&)>;

// Domain 1 holds one attribute of every kind; 1014 names no kind.
const QJT_DTDAttribute kAttributes[] = {
    {"a0", ""},
    {"a1", "char"},
    {"a2", "short"},
    {"a3", "long"},
    {"a4", "double"},
    {"a5", "string"},
    {"a6", "QJT_Point"},
    {"a7", "bool"},
    {"a8", "QJT_Measure"},
    {"a9", "QJT_DMeasure"},
    {"a10", "QJT_Angle"},
    {"a11", "QJT_UID"},
    {"a12", "dateTime"},
    {"a13", "RtE_Mode"},
    {"a14", "unheard of"},
};
const char* const kModes[] = {"off", "on"};
// The name equals the kind text of a13, which ties that attribute to these two values; the 2 is
// the length of kModes and must follow it.
const QJT_DTDEnumerator kEnumerators[] = {{"RtE_Mode", kModes, 2, 0}};
// The tests address entry n of kAttributes as 1000 + n, so a4, the double, is 1004. Inserting an
// entry shifts all later numbers, and the counts 15 and 1 are written by hand and must follow
// their arrays.
const QJT_DTDDomain kDomains[] = {
    {"", "zero", 0, nullptr, 0, nullptr, 0, nullptr, 0},
    {"Rt", "one", 1000, nullptr, 0, kAttributes, 15, kEnumerators, 1},
};
const QJT_DTD kDictionary = {kDomains, 2};
// The last entry of kAttributes, whose kind text is "unheard of". The encoder accepts a value for
// it and the decoder drops that value, so expected logs must leave it out too.
constexpr short kUnknownAttribute = 1014;

// The producer's calls as the decoder delivers them: date-times as texts,
// attributes the dictionary does not know left out.
constexpr qjt_test::Delivery kAsDelivered = {true, [](short a) { return a != kUnknownAttribute; }};

// Drives a producer's interface with what a decoder delivers.
class Reencoder : public QJT_InputInterface {
 public:
  // Only a reference is kept, so the output interface must outlive this object. Each handler
  // returns the producer's result, which hands an encoder's error back to the decoder that made
  // the call.
  explicit Reencoder(QJT_OutputInterface& out) : out_(out) {}

  // The client product has no place in the producer's call and is dropped here. Whoever re-encodes
  // must give the same number when beginning the message, or the two texts differ.
  int OnStartTransaction(unsigned short) override { return out_.StartTransaction(); }
  int OnEndTransaction(unsigned short) override { return out_.EndTransaction(); }
  int OnStartCommand(short a, unsigned short b) override { return out_.StartCommand(a, b); }
  int OnEndCommand() override { return out_.EndCommand(); }
  int OnAddObject(QJT_UID u) override { return out_.AddObject(u); }
  int OnDeleteObject(QJT_UID u) override { return out_.DeleteObject(u); }
  int OnModifyObject(QJT_UID u) override { return out_.ModifyObject(u); }
  int OnEndObjectUpdate() override { return out_.EndObjectUpdate(); }
  int OnSetAttributeChar(short a, char v) override { return out_.SetAttributeChar(a, v); }
  int OnSetAttributeShort(short a, short v) override { return out_.SetAttributeShort(a, v); }
  int OnSetAttributeLong(short a, std::int32_t v) override { return out_.SetAttributeLong(a, v); }
  int OnSetAttributeString(short a, const char* v) override { return out_.SetAttributeString(a, v); }
  int OnSetAttributeDouble(short a, double v) override { return out_.SetAttributeDouble(a, v); }
  int OnSetAttributePoint(short a, QJT_Point v) override { return out_.SetAttributePoint(a, v); }
  // The date-time goes on as the text received, with no conversion here that could change its
  // spelling.
  int OnSetAttributeDateTime(short a, const char* v) override { return out_.SetAttributeDateTime(a, v); }
  int OnSetAttributeBool(short a, bool v) override { return out_.SetAttributeBool(a, v); }
  int OnSetAttributeMeasure(short a, QJT_Measure v) override { return out_.SetAttributeMeasure(a, v); }
  int OnSetAttributeDMeasure(short a, QJT_DMeasure v) override { return out_.SetAttributeDMeasure(a, v); }
  int OnSetAttributeAngle(short a, QJT_Angle v) override { return out_.SetAttributeAngle(a, v); }
  int OnSetAttributeUID(short a, QJT_UID v) override { return out_.SetAttributeUID(a, v); }
  int OnDeleteAttribute(short a) override { return out_.DeleteAttribute(a); }
  int OnAddChildRelation(QJT_UID u) override { return out_.AddChildRelation(u); }
  int OnAddStrongChildRelation(QJT_UID u) override { return out_.AddStrongChildRelation(u); }
  int OnAddParentRelation(QJT_UID u) override { return out_.AddParentRelation(u); }
  int OnAddStrongParentRelation(QJT_UID u) override { return out_.AddStrongParentRelation(u); }
  int OnDeleteRelation(QJT_UID u) override { return out_.DeleteRelation(u); }
  int OnAddGeometry(QJT_Geometry* g) override { return out_.AddGeometry(g); }
  int OnDeleteGeometry() override { return out_.DeleteGeometry(); }

 private:
  QJT_OutputInterface& out_;
};

QJT_Point P(std::int32_t x, std::int32_t y) { return QJT_Point(x, y); }

// Nothing checks that centre and radius fit the vertices, so a test can also build arcs that are
// geometrically impossible.
QJT_Arc Arc(std::int32_t cx, std::int32_t cy, std::int32_t r) {
  QJT_Arc arc;
  arc.center = P(cx, cy);
  arc.radius = r;
  return arc;
}

// A stream that uses every operation, with the edge values of each kind;
// with "unknown", also an attribute the dictionary does not deliver.
void Stream(QJT_OutputInterface& out, bool unknown) {
  constexpr auto kLongMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kLongMax = std::numeric_limits<std::int32_t>::max();
  const QJT_UID object(1003, 5000);
  out.StartTransaction();
  // A negative short and the largest unsigned short: mixing up the signedness of the two arguments
  // would change one of them.
  out.StartCommand(-2, 65535);
  out.AddObject(object);
  out.SetAttributeChar(1001, static_cast<char>(-128));
  out.SetAttributeChar(1001, 127);
  out.SetAttributeChar(1001, 0);
  out.SetAttributeShort(1002, -32768);
  out.SetAttributeShort(1002, 32767);
  out.SetAttributeLong(1003, kLongMin);
  out.SetAttributeLong(1003, kLongMax);
  // The doubles are chosen for what a text form easily loses: 0.1 has no exact binary value, then
  // come a tiny and a large exponent, the sign of zero and the infinities. NaN has its own test,
  // since it needs another comparison.
  out.SetAttributeDouble(1004, 0.1);
  out.SetAttributeDouble(1004, -2.5e-300);
  out.SetAttributeDouble(1004, 1e20);
  out.SetAttributeDouble(1004, -0.0);
  out.SetAttributeDouble(1004, std::numeric_limits<double>::infinity());
  out.SetAttributeDouble(1004, -std::numeric_limits<double>::infinity());
  // Braces and the backslash have a meaning in the message text and must be escaped; a missed
  // escape would end the value early.
  out.SetAttributeString(1005, "a}b\\c{,d");
  out.SetAttributeString(1005, "");
  // The first two bytes form one UTF-8 character, while the later \xE9 stands alone and is not
  // valid UTF-8. Both must pass as plain bytes.
  out.SetAttributeString(1005, "\xC3\xA9t\xE9 ~`!@");
  out.SetAttributePoint(1006, P(kLongMin, kLongMax));
  out.SetAttributePoint(1006, P(0, 0));
  out.SetAttributeBool(1007, true);
  out.SetAttributeBool(1007, false);
  out.SetAttributeMeasure(1008, QJT_Measure(-7));
  out.SetAttributeDMeasure(1009, QJT_DMeasure(2.5));
  out.SetAttributeAngle(1010, QJT_Angle(900000));
  out.SetAttributeUID(1011, QJT_UID(-32768, std::numeric_limits<std::uint64_t>::max()));
  out.SetAttributeUID(1011, QJT_UID(0, 0));
  // The closing brace is no part of a date; it shows that date-time texts are escaped like
  // strings.
  out.SetAttributeDateTime(1012, "2024-02-29T23:59:59}");
  // An attribute of the enumerated kind is set through the short call, here with the value 1.
  out.SetAttributeShort(1013, 1);
  // The value sits in the middle of an update, so dropping it must leave the calls on both sides
  // intact.
  if (unknown) out.SetAttributeLong(kUnknownAttribute, 99);
  out.DeleteAttribute(1005);
  // The number 0 is not in kAttributes, yet the filter of kAsDelivered lets it through, and the
  // call is part of both variants of the stream.
  out.DeleteAttribute(0);
  out.AddChildRelation(QJT_UID(1003, 1));
  out.AddStrongChildRelation(QJT_UID(1003, 2));
  out.AddParentRelation(QJT_UID(1003, 3));
  out.AddStrongParentRelation(QJT_UID(1003, 4));
  out.DeleteRelation(QJT_UID(1003, 5));
  {
    // Both geometries die at the end of this block, so an output has to read what it needs from
    // them before then.
    QJT_Geometry shape(QJT_Geometry::geom_filled);
    shape.SetLayer(3);
    shape.SetWidth(-10);
    QJT_Polyline* outline = shape.CreateOutline();
    // A half circle from 0,0 to 100,0 around 50,0, closed along its diameter by repeating the
    // first point.
    outline->AddVertex(P(0, 0));
    outline->AddArcVertex(P(100, 0), Arc(50, 0, 50));
    outline->AddVertex(P(0, 0));
    shape.AddHole()->AddCircle(QJT_Circle{P(40, 10), 5});
    // This hole is no real shape: its arc does not fit its points and it is not closed. It only
    // carries the extreme coordinates and radius through the codec.
    QJT_Polyline* hole = shape.AddHole();
    hole->AddArcVertex(P(kLongMin, kLongMax), Arc(kLongMax, kLongMin, kLongMax));
    hole->AddVertex(P(1, 1));
    out.AddGeometry(&shape);
    // A geometry without any polyline must survive as well.
    QJT_Geometry empty;
    out.AddGeometry(&empty);
  }
  out.DeleteGeometry();
  out.EndObjectUpdate();
  // An update that changes nothing still has to arrive as a begin and an end.
  out.ModifyObject(QJT_UID(1003, 6));
  out.EndObjectUpdate();
  out.DeleteObject(QJT_UID(1003, 7));
  out.EndCommand();
  // From here on the calls stand directly in the transaction, outside any command, which must work
  // as well as inside one.
  out.AddObject(QJT_UID(1004, 8));
  out.SetAttributeShort(1002, 5);
  out.EndObjectUpdate();
  out.DeleteObject(QJT_UID(1004, 9));
  out.EndTransaction();
}

void EveryOperation(QJT_OutputInterface& out) { Stream(out, true); }
void EveryDeliveredOperation(QJT_OutputInterface& out) { Stream(out, false); }

// The message the encoder gives for "script", scrambled.
std::string Encode(cQJT_BufferEncoder& encoder, unsigned short clientProduct, const Script& script) {
  // EncodeBegin sets this pointer to the interface the script drives; the script has to finish
  // before EncodeEnd hands over the message.
  QJT_OutputInterface* out = nullptr;
  EXPECT_EQ(0, encoder.EncodeBegin(clientProduct, out));
  script(*out);
  QJT_String message;
  EXPECT_EQ(0, encoder.EncodeEnd(message));
  // The copy stops at the first NUL, which loses nothing because scrambling produces no NUL byte.
  // It also gives the test a buffer of its own that the decoder may overwrite.
  return std::string(static_cast<const char*>(message));
}

// The same script is run without encoder or decoder: the calls go through the feed straight to a
// recorder. That log is what a round trip has to reproduce, including the client product.
std::string Expected(unsigned short clientProduct, const Script& script) {
  qjt_test::Recorder recorder;
  qjt_test::Feed producer(&recorder, clientProduct, kAsDelivered);
  script(producer);
  return recorder.log;
}

// Each test gets a fresh encoder and decoder. Only the decoder is given the dictionary, so values
// without a kind are dropped on decoding, not on encoding.
class RoundTripTest : public ::testing::Test {
 protected:
  // Decodes "message" in place; "message" holds the plain text afterwards.
  std::string Decode(std::string& message, int expectedResult = 0) {
    qjt_test::Recorder recorder;
    EXPECT_EQ(expectedResult, decoder_.Decode(message.data(), &recorder));
    return recorder.log;
  }

  cQJT_BufferEncoder encoder_;
  cQJT_BufferDecoder decoder_{0, kDictionary};
};

TEST_F(RoundTripTest, EveryOperationArrivesAsItWasMade) {
  std::string message = Encode(encoder_, 4711, EveryOperation);
  // Decode overwrites its argument, so the scrambled form has to be saved first.
  std::string copy = message;
  // The result is 0 although the value of attribute 1014 is dropped: a tolerant decode does not
  // count that as a failure.
  EXPECT_EQ(Expected(4711, EveryOperation), Decode(message));
  // Searching backwards from position 0 can match only at 0, so this asks whether the plain text
  // begins with "C{e+{".
  EXPECT_EQ(0u, message.rfind("C{e+{", 0));
  EXPECT_NE(copy, message);  // it was scrambled

  // Decoded onto a second encoder, a stream of delivered attributes only
  // gives the same plain text.
  message = Encode(encoder_, 4711, EveryDeliveredOperation);
  // Here the copy is decoded again later, so it must stay scrambled while "message" becomes the
  // plain text to compare with. The stream leaves out attribute 1014, which the decoder would drop
  // and the second message would then lack.
  copy = message;
  Decode(message);
  cQJT_BufferEncoder again;
  // The decoding runs inside the second encoding: every call the decoder delivers goes through the
  // Reencoder into the message just begun.
  std::string second = Encode(again, 4711, [&](QJT_OutputInterface& out) {
    Reencoder reencoder(out);
    EXPECT_EQ(0, decoder_.Decode(copy.data(), &reencoder));
  });
  // Called only to unscramble the text in place; the log is not needed. Scrambled texts are not
  // compared, because they depend on the keys drawn.
  Decode(second);
  EXPECT_EQ(message, second);
}

// The round-trip streams are in order: through the order check they give
// the same calls and, encoded, the same plain text.
TEST_F(RoundTripTest, StreamsPassTheOrderCheckUnchanged) {
  for (const Script& script : {Script(EveryOperation), Script(EveryDeliveredOperation)}) {
    std::string plain = Encode(encoder_, 12, script);
    Decode(plain);
    // The check stands between the script and whichever output it is given. The lambda runs twice
    // per script, once onto the encoder and once onto the feed in Expected, and neither run may
    // have a call refused.
    const Script checked = [&](QJT_OutputInterface& out) {
      QJT_OrderCheck check(&out);
      script(check);
      EXPECT_EQ(0u, check.Refused());
    };
    std::string checkedPlain = Encode(encoder_, 12, checked);
    Decode(checkedPlain);
    EXPECT_EQ(plain, checkedPlain);
    EXPECT_EQ(Expected(12, script), Expected(12, checked));
  }
}

// Clean only, a stream of delivered attributes arrives exactly as a tolerant
// decode delivers it; one attribute without a kind keeps the whole message
// back, and the report names it.
TEST_F(RoundTripTest, CleanOnlyDeliversWhatTolerantDecodingDoes) {
  std::string message = Encode(encoder_, 4711, EveryDeliveredOperation);
  std::string copy = message;
  // The tolerant decode uses up the copy, leaving "message" scrambled for the second decode.
  const std::string tolerant = Decode(copy);
  qjt_test::Recorder clean;
  QJT_DecodeReport report;
  EXPECT_EQ(0, decoder_.Decode(message.data(), &clean, &report, QJT_DeliverCleanOnly));
  EXPECT_EQ(tolerant, clean.log);

  message = Encode(encoder_, 4711, EveryOperation);
  qjt_test::Recorder none;
  // The result is 1 where a tolerant decode of the same stream gives 0. Nothing at all is
  // delivered, not even the start of the transaction, and the report shows no fault, since a
  // missing kind is not an error in the text.
  EXPECT_EQ(1, decoder_.Decode(message.data(), &none, &report, QJT_DeliverCleanOnly));
  EXPECT_EQ("", none.log);
  EXPECT_EQ(QJT_FaultNone, report.fault);
  EXPECT_EQ(1u, report.noKindDropped);
  EXPECT_EQ(kUnknownAttribute, report.firstNoKindAttribute);
}

// NaN is unequal to itself and the printed text of its sign varies, so this test counts NaNs
// instead of comparing logs.
TEST_F(RoundTripTest, NanArrivesAsNan) {
  std::string message = Encode(encoder_, 0, [](QJT_OutputInterface& out) {
    out.StartTransaction();
    out.AddObject(QJT_UID(1003, 1));
    out.SetAttributeDouble(1004, std::numeric_limits<double>::quiet_NaN());
    out.SetAttributeDMeasure(1009, QJT_DMeasure(-std::numeric_limits<double>::quiet_NaN()));
    out.EndObjectUpdate();
    out.EndTransaction();
  });
  struct NanCheck : qjt_test::Recorder {
    int nans = 0;
    // The assignment binds tighter than the comma, so the count is raised first and the handler
    // then returns 0. The decoder thus never sees the count as an error code.
    int OnSetAttributeDouble(short, double v) override { return nans += std::isnan(v) ? 1 : 0, 0; }
    int OnSetAttributeDMeasure(short, QJT_DMeasure v) override {
      return nans += std::isnan(v.value) ? 1 : 0, 0;
    }
  } check;
  EXPECT_EQ(0, decoder_.Decode(message.data(), &check));
  EXPECT_EQ(2, check.nans);
}

// Geometries keep their kind: open and closed paths, filled, and neither.
TEST_F(RoundTripTest, GeometryKinds) {
  struct Case {
    QJT_Geometry::geom_type type;
    bool closed;
  };
  const Case cases[] = {{QJT_Geometry::geom_path, false},
                        {QJT_Geometry::geom_path, true},
                        {QJT_Geometry::geom_filled, true},
                        {QJT_Geometry::geom_closed, true}};
  // Recorder's text shows neither open against closed nor a closed geometry without fill, so this
  // consumer notes all three answers as letters, with "-" for no.
  struct Kinds : qjt_test::Recorder {
    std::string seen;
    int OnAddGeometry(QJT_Geometry* g) override {
      seen += std::string(g->IsPath() ? "P" : "-") + (g->IsFilled() ? "F" : "-") +
              (g->IsClosed() ? "C" : "-") + " ";
      return 0;
    }
  };
  std::string sent;
  std::string message = Encode(encoder_, 0, [&](QJT_OutputInterface& out) {
    out.StartTransaction();
    out.AddObject(QJT_UID(1003, 1));
    for (const Case& c : cases) {
      QJT_Geometry g(c.type);
      QJT_Polyline* line = g.CreateOutline();
      line->AddVertex(P(0, 0));
      line->AddVertex(P(10, 0));
      // Going back to the first point is what closes the line. The two path cases differ in this
      // vertex alone and give "P--" and "P-C".
      if (c.closed) line->AddVertex(P(0, 0));
      // The answers are taken from the geometry before it is encoded. The literal below pins them,
      // and the last comparison then shows that the decoded geometry answers alike.
      sent +=
          std::string(g.IsPath() ? "P" : "-") + (g.IsFilled() ? "F" : "-") + (g.IsClosed() ? "C" : "-") + " ";
      out.AddGeometry(&g);
    }
    out.EndObjectUpdate();
    out.EndTransaction();
  });
  Kinds kinds;
  EXPECT_EQ(0, decoder_.Decode(message.data(), &kinds));
  EXPECT_EQ("P-- P-C -FC --C ", sent);
  EXPECT_EQ(sent, kinds.seen);
}

// Anything left over from one message would show in the next, as client product, number of updates
// and values all change with n: for n = 2 the values are 2000 and 2001.
TEST_F(RoundTripTest, SeveralMessagesThroughOneEncoderAndDecoder) {
  for (unsigned short n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const Script script = [n](QJT_OutputInterface& out) {
      out.StartTransaction();
      for (unsigned short i = 0; i < n; ++i) {
        out.ModifyObject(QJT_UID(1003, i));
        out.SetAttributeLong(1003, n * 1000 + i);
        out.EndObjectUpdate();
      }
      out.EndTransaction();
    };
    std::string message = Encode(encoder_, n, script);
    EXPECT_EQ(Expected(n, script), Decode(message));
  }
}

TEST_F(RoundTripTest, MessageOfManyBlocks) {
  const Script script = [](QJT_OutputInterface& out) {
    out.StartTransaction();
    out.StartCommand(1, 2);
    for (std::uint64_t i = 0; i < 4000; ++i) {
      // The product wraps modulo 2^64, which is well defined for unsigned numbers. As the factor
      // is odd, the 4000 ids all differ, and they spread over short and long numbers.
      out.AddObject(QJT_UID(1003, i * 0x9E3779B97F4A7C15u));
      out.SetAttributeString(1005, "forty-odd bytes of text with } and \\ escaped");
      out.SetAttributeDouble(1004, static_cast<double>(i) * 0.25);
      out.SetAttributePoint(1006, P(static_cast<std::int32_t>(i), -static_cast<std::int32_t>(i)));
      out.EndObjectUpdate();
    }
    out.EndCommand();
    out.EndTransaction();
  };
  std::string message = Encode(encoder_, 9, script);
  // Guards the purpose of the test: 196608 bytes over 4000 updates ask for a little more than 49
  // bytes each, so a shorter string above could make the message too small.
  ASSERT_GT(message.size(), 3u * 65536u);
  EXPECT_EQ(Expected(9, script), Decode(message));
}

// Every cut-off plain text of a writer message faults and closes what it
// opened.
TEST_F(RoundTripTest, EveryPrefixOfAWriterMessage) {
  std::string message = Encode(encoder_, 4711, EveryOperation);
  // Needed for its side effect: the cuts below are made in the plain text.
  Decode(message);
  qjt::KindTable kinds(kDictionary);
  // The empty text and the whole message are left out; the latter decodes without a fault.
  for (std::size_t n = 1; n < message.size(); ++n) {
    SCOPED_TRACE(n);
    // Each round parses its own copy, ended by a NUL because the parser is given no length.
    std::vector<char> prefix(message.begin(), message.begin() + static_cast<std::ptrdiff_t>(n));
    prefix.push_back('\0');
    qjt_test::Recorder recorder;
    QJT_DecodeReport report;
    // The parser is called directly, as unscrambling would take the last byte of the cut text for
    // a key. Any fault will do, since its kind depends on where the cut falls.
    EXPECT_NE(QJT_FaultNone, qjt::ParseMessage(prefix.data(), &recorder, 0, kinds.Get(), report));
    EXPECT_TRUE(qjt_test::Balanced(recorder.log)) << recorder.log;
  }
}

}  // namespace
