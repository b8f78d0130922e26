// The decoder front object: argument checks, unscrambling in place, the
// attribute kinds of its own dictionary and its scramble table.
#include "qjt/decoder.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "codec/scramble.h"
#include "geometry/node_pool.h"
#include "qjt/input_base.h"
#include "recorder.h"

namespace {

// Domain 1 of a dictionary: attributes 1000.. with the given type names.
struct Dictionary {
  // Attribute i of the list gets the number 1000 + i, so a type at index 4 describes attribute
  // 1004. The array pointers are taken after the push_back loop has ended, because growth of
  // attributes_ would move the elements.
  explicit Dictionary(std::vector<const char*> types) : types_(std::move(types)) {
    for (const char* type : types_) attributes_.push_back({"attribute", type});
    domains_[0] = {"", "zero", 0, nullptr, 0, nullptr, 0, nullptr, 0};
    domains_[1] = {"Dm",
                   "one",
                   1000,
                   nullptr,
                   0,
                   attributes_.data(),
                   static_cast<std::int32_t>(attributes_.size()),
                   &enumerator_,
                   1};
    dtd = {domains_, 2};
  }
  // dtd, domains_[1] and the enumerator pointer refer to members of this same object. A copy would
  // keep pointing into its source, so copying is ruled out and tests hold the dictionary as a
  // local that outlives its decoders.
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;

  // Points at domains_ and is valid for as long as this object lives. The constructor fills it
  // last.
  QJT_DTD dtd{};

 private:
  std::vector<const char*> types_;
  std::vector<QJT_DTDAttribute> attributes_;
  // Has a name but no values, which is enough for an attribute type to refer to it.
  // EachDecoderUsesItsOwnDictionary relies on it through the type "dme_colour".
  QJT_DTDEnumerator enumerator_{"DmE_Colour", nullptr, 0, 0};
  QJT_DTDDomain domains_[2]{};
};

// Short 1001, string 1002, point 1004, bool 1005 and the example message.
const std::vector<const char*> kExampleTypes = {"", "short", "string", "", "QJT_Point", "bool"};

// Kept at 77 bytes; tests below cut and patch it at fixed offsets (30, 34, 35, 38), so any edit
// here means working those out again. The backslash in the text record keeps the following brace
// from closing it: the four bytes a\}b arrive as the three-byte string a}b.
constexpr char kExample[] = "C{e+{H}I{fA{E,Es}C{fO{fW,ABOI}fS{L}fU{a\\}b}fY{DI,GR}fa{1}fK{fW,AR}}}G{fW,AE}}";

// The log that the recorder must hold after kExample, one line per call. It has twelve lines, the
// number that the report tests expect in report.calls.
constexpr char kExampleCalls[] =
    "StartTransaction(7)\nStartCommand(2,300)\nAddObject(1003:5000)\nShort(1001,-5)\nString(1002,a}b)\n"
    "Point(1004,100,-200)\nBool(1005,true)\nChild(1003:17)\nEndObjectUpdate\nEndCommand\n"
    "DeleteObject(1003:4)\nEndTransaction(7)\n";

// Works on a copy, so the plain constant stays usable for comparison. With the fixed default seed
// the same plain text gives the same scrambled bytes on each run, which keeps failures repeatable.
std::string Scrambled(const std::string& plain, const QJT_ScrambleTable& table = QJT_DefaultScrambleTable(),
                      std::uint32_t seed = 12345) {
  std::string text = plain;
  qjt::ScrambleMessage(text.data(), text.size(), seed, table);
  return text;
}

// Overwrites text with its unscrambled form, so a test that wants to decode the same message twice
// has to scramble it again first.
int Decode(cQJT_BufferDecoder& decoder, std::string& text, qjt_test::Recorder& recorder) {
  return decoder.Decode(text.data(), &recorder);
}

TEST(DecoderTest, RefusesItsArgumentsWithoutTouchingAnything) {
  Dictionary dictionary(kExampleTypes);
  cQJT_BufferDecoder decoder(0, dictionary.dtd);
  qjt_test::Recorder recorder;
  char text[] = "C{e+{}}";
  EXPECT_EQ(1, decoder.Decode(nullptr, &recorder));
  EXPECT_EQ(1, decoder.Decode(text, nullptr));
  EXPECT_STREQ("C{e+{}}", text);
  // Lengths 0, 1 and 2 lie just below the three-byte minimum; "C{}" is the shortest message that
  // gets past this check.
  for (const char* shortText : {"", "C", "C{"}) {
    SCOPED_TRACE(shortText);
    std::string copy = shortText;
    EXPECT_EQ(1, Decode(decoder, copy, recorder));
    EXPECT_EQ(shortText, copy);
  }
  EXPECT_EQ("", recorder.log);
}

TEST(DecoderTest, UnscramblesInPlaceAndDelivers) {
  Dictionary dictionary(kExampleTypes);
  cQJT_BufferDecoder decoder(55, dictionary.dtd);  // 55 never reaches the receiver
  qjt_test::Recorder recorder;
  std::string text = Scrambled(kExample);
  // Guards the test itself: were the scrambled text equal to the plain one, the comparison after
  // Decode would prove nothing.
  ASSERT_NE(kExample, text);
  EXPECT_EQ(0, Decode(decoder, text, recorder));
  EXPECT_EQ(kExampleCalls, recorder.log);
  EXPECT_EQ(kExample, text);

  // The plain text decoded again is scrambled, not delivered again.
  recorder.log.clear();
  // The result is ignored on purpose. Decode cannot tell that the text is already plain and
  // unscrambles it once more, and what such garbled bytes return is not part of the contract; the
  // checks ask just that the known values are gone.
  Decode(decoder, text, recorder);
  EXPECT_NE(kExample, text);
  EXPECT_EQ(std::strlen(kExample), text.size());
  EXPECT_EQ(std::string::npos, recorder.log.find("Short(1001,-5)"));
}

// Every way of reading the same bytes, each with its report: the in-place
// Decode of a copy, and the read-only forms, which must leave them alone.
struct Readings {
  // Each string joins the return value, the call log and the report line, so one comparison
  // between two forms covers all three at once.
  std::string inPlace, pointer, string;
};

// The explicit operator call yields a const char*, which std::string can append. The append
// happens within the same full expression, so a temporary report line is still alive when it is
// read.
std::string Reading(int result, const qjt_test::Recorder& recorder, const QJT_DecodeReport& report) {
  return std::to_string(result) + "\n" + recorder.log + QJT_ReportLine(report).operator const char*();
}

// Decodes the same bytes in three ways with a new recorder for each, so no log leaks into the
// next. The one report is shared, which works because a decode overwrites what an earlier one left
// there.
Readings ReadAllWays(cQJT_BufferDecoder& decoder, const std::string& bytes, QJT_Delivery delivery,
                     const QJT_DecodeLimits& limits) {
  Readings out;
  QJT_DecodeReport report;
  {
    qjt_test::Recorder recorder;
    std::string copy = bytes;
    // This form gets no length, so the text ends at the first NUL. A private copy is passed
    // because the buffer is rewritten.
    const int result = decoder.Decode(&copy[0], &recorder, &report, delivery, limits);
    out.inPlace = Reading(result, recorder, report);
  }
  {
    qjt_test::Recorder recorder;
    const std::string kept = bytes;
    // Here the full length is given, NULs included. To agree with the in-place form, the decoder
    // itself has to stop at the first NUL.
    const int result = decoder.Decode(kept.data(), kept.size(), &recorder, &report, delivery, limits);
    EXPECT_EQ(kept, bytes);
    out.pointer = Reading(result, recorder, report);
  }
  {
    qjt_test::Recorder recorder;
    const QJT_String kept(bytes.c_str());
    const int result = decoder.Decode(kept, &recorder, &report, delivery, limits);
    // Building the QJT_String from c_str() already drops what follows a NUL. Without a NUL, find
    // returns npos and substr takes the whole of bytes.
    EXPECT_EQ(bytes.substr(0, bytes.find('\0')), static_cast<const char*>(kept));
    out.string = Reading(result, recorder, report);
  }
  return out;
}

TEST(DecoderTest, ReadOnlyMessagesDecodeAsInPlace) {
  Dictionary dictionary(kExampleTypes);
  cQJT_BufferDecoder decoder(0, dictionary.dtd);
  const std::string example = Scrambled(kExample);
  std::string nulInside = example;
  nulInside[40] = '\0';  // the in-place Decode ends the text there, with its keys
  QJT_DecodeLimits shortLimit;
  // Equal to the index of the NUL above. In the row "NUL within the length limit" 60 bytes are
  // passed but 40 count, which is exactly the limit, so the length limit must be applied to the
  // text before the NUL and not to the length given.
  shortLimit.messageBytes = 40;
  QJT_DecodeLimits textLimit;
  textLimit.textBytes = 2;
  const struct {
    const char* name;
    std::string bytes;
    QJT_Delivery delivery;
    QJT_DecodeLimits limits;
  } rows[] = {
      {"whole", example, QJT_DeliverTolerant, {}},
      {"clean only", example, QJT_DeliverCleanOnly, {}},
      {"cut short", example.substr(0, 50), QJT_DeliverTolerant, {}},
      {"cut short, clean only", example.substr(0, 50), QJT_DeliverCleanOnly, {}},
      {"NUL inside", nulInside, QJT_DeliverTolerant, {}},
      {"NUL at 2", example.substr(0, 2) + std::string(1, '\0') + example.substr(3), QJT_DeliverTolerant, {}},
      {"too short", example.substr(0, 2), QJT_DeliverTolerant, {}},
      {"two NULs", std::string(2, '\0'), QJT_DeliverTolerant, {}},
      {"a NUL first", std::string(1, '\0') + example, QJT_DeliverTolerant, {}},
      {"over the length limit", example, QJT_DeliverTolerant, shortLimit},
      {"NUL within the length limit", nulInside.substr(0, 60), QJT_DeliverTolerant, shortLimit},
      {"text limit", example, QJT_DeliverTolerant, textLimit},
      {"plain, not scrambled", kExample, QJT_DeliverTolerant, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Readings r = ReadAllWays(decoder, row.bytes, row.delivery, row.limits);
    // The in-place reading is the reference. Rows that are refused or garbled count as well: the
    // forms must agree on the result, the calls and the report even where nothing useful is
    // decoded.
    EXPECT_EQ(r.pointer, r.inPlace);
    EXPECT_EQ(r.string, r.inPlace);
  }
  // Agreement alone would also hold if the three forms failed alike, so one reading is pinned to
  // the known calls. The substr skips the two characters "0\n" that Reading puts before the log.
  EXPECT_EQ(
      ReadAllWays(decoder, example, QJT_DeliverTolerant, {}).pointer.substr(2, std::strlen(kExampleCalls)),
      kExampleCalls);
}

// A plain message reads as its scrambled form does, and is left as it is;
// what is refused for its length is refused as Decode refuses it.
TEST(DecoderTest, PlainTextsDecodeAsTheirScrambledForms) {
  Dictionary dictionary(kExampleTypes);
  cQJT_BufferDecoder decoder(0, dictionary.dtd);
  std::string damaged = kExample;
  // The replacement has the same length, so the offsets of later records, and with them the
  // reported ones, stay as in the undamaged example.
  damaged.replace(damaged.find("fS{L}"), 5, "fS{?}");
  QJT_DecodeLimits shortLimit;
  shortLimit.messageBytes = 40;
  QJT_DecodeLimits textLimit;
  textLimit.textBytes = 2;
  const struct {
    const char* name;
    std::string plain;
    QJT_Delivery delivery;
    QJT_DecodeLimits limits;
  } rows[] = {
      {"whole", kExample, QJT_DeliverTolerant, {}},
      {"clean only", kExample, QJT_DeliverCleanOnly, {}},
      {"a damaged record", damaged, QJT_DeliverTolerant, {}},
      {"a damaged record, clean only", damaged, QJT_DeliverCleanOnly, {}},
      {"over the length limit", kExample, QJT_DeliverTolerant, shortLimit},
      {"text limit", kExample, QJT_DeliverTolerant, textLimit},
      {"the shortest", "C{}", QJT_DeliverTolerant, {}},
      {"too short", "C}", QJT_DeliverTolerant, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QJT_DecodeReport report;
    std::string scrambled = row.plain;
    QJT_ScrambleMessage(scrambled.data(), scrambled.size(), 99, QJT_DefaultScrambleTable());
    qjt_test::Recorder fromScrambled;
    // The scrambled form decoded in place sets the expectation; no row states its outcome by hand.
    // A new row needs just a plain text and its settings.
    const int result = decoder.Decode(scrambled.data(), &fromScrambled, &report, row.delivery, row.limits);
    const std::string expected = Reading(result, fromScrambled, report);
    qjt_test::Recorder fromPointer;
    const std::string kept = row.plain;
    // The decode is an argument next to the recorder and the report it fills. Arguments are
    // evaluated in no fixed order, but those two are passed by reference and read inside Reading,
    // after the decode has returned.
    EXPECT_EQ(Reading(decoder.DecodePlain(kept.data(), kept.size(), &fromPointer, &report, row.delivery,
                                          row.limits),
                      fromPointer, report),
              expected);
    EXPECT_EQ(kept, row.plain);
    qjt_test::Recorder fromString;
    const QJT_String string(row.plain.c_str());
    EXPECT_EQ(Reading(decoder.DecodePlain(string, &fromString, &report, row.delivery, row.limits), fromString,
                      report),
              expected);
  }
  qjt_test::Recorder recorder;
  QJT_DecodeReport report;
  // The length 3 would satisfy the minimum, so the null pointer is the one thing left to refuse.
  EXPECT_EQ(decoder.DecodePlain(nullptr, 3, &recorder, &report), 1);
  EXPECT_EQ(report.fault, QJT_FaultNullArgument);
  EXPECT_EQ(decoder.DecodePlain(kExample, std::strlen(kExample), nullptr, &report), 1);
  EXPECT_EQ(report.fault, QJT_FaultNullArgument);
  EXPECT_EQ(recorder.log, "");
}

// Decodes "inner" read-only from inside its first call, on the same thread.
class NestingRecorder : public qjt_test::Recorder {
 public:
  NestingRecorder(cQJT_BufferDecoder& decoder, const std::string& inner) : decoder_(decoder), inner_(inner) {}
  // Takes the inner text into a local and empties inner_ before decoding, so a further start of a
  // transaction does not decode it again and the bytes stay alive during the nested call. The
  // outer call is logged after the nested decode has finished.
  int OnStartTransaction(unsigned short cp) override {
    if (!inner_.empty()) {
      const std::string once = inner_;
      inner_.clear();
      innerResult = decoder_.Decode(once.data(), once.size(), &innerRecorder);
    }
    return Recorder::OnStartTransaction(cp);
  }
  qjt_test::Recorder innerRecorder;
  // Stays -1 if the nested decode did not run, which the test can tell apart from the results 0
  // and 1.
  int innerResult = -1;

 private:
  cQJT_BufferDecoder& decoder_;
  std::string inner_;
};

// The inner decode starts and ends while the outer message has delivered nothing but its first
// call. If the two shared working memory on the thread, the rest of the outer message would be
// overwritten; the complete outer log shows that it survives.
TEST(DecoderTest, ReadOnlyDecodeFromInsideAReceiver) {
  Dictionary dictionary(kExampleTypes);
  cQJT_BufferDecoder decoder(0, dictionary.dtd);
  const std::string outer = Scrambled(kExample);
  const std::string inner = Scrambled("C{e+{H}G{fW,AE}}");
  NestingRecorder recorder(decoder, inner);
  EXPECT_EQ(decoder.Decode(outer.data(), outer.size(), &recorder), 0);
  EXPECT_EQ(recorder.log, kExampleCalls);
  EXPECT_EQ(recorder.innerResult, 0);
  EXPECT_EQ(recorder.innerRecorder.log, "StartTransaction(7)\nDeleteObject(1003:4)\nEndTransaction(7)\n");
}

TEST(DecoderTest, RefusedTransactionFails) {
  Dictionary dictionary(kExampleTypes);
  cQJT_BufferDecoder decoder(0, dictionary.dtd);
  qjt_test::Recorder recorder;
  // Makes the receiver answer the start of the transaction with 1, a refusal. The three messages
  // are an empty transaction, one that lacks its closing brace and the full example, so the
  // refusal must decide the result whatever follows.
  recorder.startResult = 1;
  for (const char* plain : {"C{e+{}}", "C{e+{}", kExample}) {
    SCOPED_TRACE(plain);
    recorder.log.clear();
    std::string text = Scrambled(plain);
    EXPECT_EQ(1, Decode(decoder, text, recorder));
    EXPECT_EQ(0u, recorder.log.find("StartTransaction("));
    // The first line break is also the last character, which means the log has exactly one line:
    // after the refusal no further call was made, not even the end of the transaction.
    EXPECT_EQ(recorder.log.find('\n') + 1, recorder.log.size()) << recorder.log;
  }
}

// Each decoder reads values in the kinds of its own dictionary, whichever
// decodes first; copies and assignment carry the dictionary's kinds along.
TEST(DecoderTest, EachDecoderUsesItsOwnDictionary) {
  // The message carries attributes 1001, 1002 and 1006. Here 1002 has the unknown type "nothing",
  // so its value is dropped without failing the decode, and "LONG" shows that the case of a type
  // name does not matter.
  Dictionary shorts({"", "short", "nothing", "", "", "", "LONG"});
  // Now 1001 has no type and its value is dropped, while 1002 is a string. "dme_colour" matches
  // the enumerator DmE_Colour regardless of case, so the same bytes that gave Long(1006,2) arrive
  // as Short(1006,2).
  Dictionary texts({"", "", "STRING", "", "", "", "dme_colour"});
  cQJT_BufferDecoder first(0, shorts.dtd);
  cQJT_BufferDecoder second(0, texts.dtd);
  const std::string plain = "C{e+{}C{fO{fW,AB}fS{L}fU{abc}fc{E}}}";
  const auto decoded = [&](cQJT_BufferDecoder& decoder) {
    qjt_test::Recorder recorder;
    std::string text = Scrambled(plain);
    EXPECT_EQ(0, Decode(decoder, text, recorder));
    return recorder.log;
  };
  const std::string shortCalls =
      "StartTransaction(0)\nAddObject(1003:1)\nShort(1001,-5)\nLong(1006,2)\nEndObjectUpdate\nEndTransaction("
      "0)\n";
  const std::string textCalls =
      "StartTransaction(0)\nAddObject(1003:1)\nString(1002,abc)\nShort(1006,2)"
      "\nEndObjectUpdate\nEndTransaction(0)\n";
  EXPECT_EQ(shortCalls, decoded(first));
  EXPECT_EQ(textCalls, decoded(second));
  // Decoding with the first decoder again, after the second has run, shows that the second one's
  // kinds did not replace those of the first.
  EXPECT_EQ(shortCalls, decoded(first));

  cQJT_BufferDecoder copy(second);
  EXPECT_EQ(textCalls, decoded(copy));
  // The copy has already decoded with the kinds of texts, so assignment must replace kinds that
  // are in use, not merely fill in missing ones.
  copy = first;
  EXPECT_EQ(shortCalls, decoded(copy));
}

TEST(DecoderTest, ScrambleTableOfItsOwn) {
  QJT_ScrambleTable table{};
  // Any table different from the default will do, as long as both sides use it: the entries run
  // 11, 48, 85 and so on, with the cast keeping the low 16 bits.
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint16_t>(i * 37 + 11);
  Dictionary dictionary(kExampleTypes);
  cQJT_BufferDecoder own(0, dictionary.dtd, table);
  cQJT_BufferDecoder standard(0, dictionary.dtd);

  qjt_test::Recorder recorder;
  std::string text = Scrambled(kExample, table);
  EXPECT_EQ(0, Decode(own, text, recorder));
  EXPECT_EQ(kExampleCalls, recorder.log);

  text = Scrambled(kExample, table);
  recorder.log.clear();
  // The result is left unchecked, as the wrong table turns the message into arbitrary bytes. What
  // counts is that neither the plain text nor the calls come out.
  Decode(standard, text, recorder);
  EXPECT_NE(kExample, text);
  EXPECT_NE(kExampleCalls, recorder.log);
}

TEST(DecoderTest, ReportOfAMessageWithoutFault) {
  Dictionary dictionary(kExampleTypes);
  cQJT_BufferDecoder decoder(0, dictionary.dtd);
  qjt_test::Recorder recorder;
  std::string text = Scrambled(kExample);
  QJT_DecodeReport report;
  // Stale values from an earlier decode. If Decode merely added to the report, the fault would
  // remain and the calls would come to 111 instead of 12.
  report.fault = QJT_FaultLimit;  // overwritten
  report.calls = 99;
  EXPECT_EQ(0, decoder.Decode(text.data(), &recorder, &report));
  EXPECT_EQ(kExampleCalls, recorder.log);
  EXPECT_EQ(0, report.result);
  EXPECT_EQ(QJT_FaultNone, report.fault);
  EXPECT_EQ(12u, report.calls);
  // The three counters are unsigned, so they cannot cancel each other out; a sum of 0 means that
  // nothing was dropped or skipped.
  EXPECT_EQ(0u, report.noKindDropped + report.formDropped + report.skippedBytes);
  EXPECT_STREQ("no fault; 12 calls delivered", QJT_ReportLine(report));
}

TEST(DecoderTest, ReportOfArgumentsRefused) {
  Dictionary dictionary(kExampleTypes);
  cQJT_BufferDecoder decoder(0, dictionary.dtd);
  qjt_test::Recorder recorder;
  QJT_DecodeReport report;
  char text[] = "C{";
  EXPECT_EQ(1, decoder.Decode(text, &recorder, &report, QJT_DeliverCleanOnly));
  EXPECT_EQ(QJT_FaultTooShort, report.fault);
  // For a message that is too short the offset is its length, the place where the missing third
  // byte would have been.
  EXPECT_EQ(2, report.offset);
  EXPECT_STREQ("fault: the message has 2 bytes, fewer than 3; 0 calls delivered", QJT_ReportLine(report));
  // The text is still too short here, yet the null receiver is the fault reported: arguments are
  // checked for null before the length is looked at.
  EXPECT_EQ(1, decoder.Decode(text, nullptr, &report));
  EXPECT_EQ(QJT_FaultNullArgument, report.fault);
  EXPECT_EQ(1, report.result);
  EXPECT_EQ(1, decoder.Decode(nullptr, &recorder, nullptr));
  EXPECT_STREQ("C{", text);
  EXPECT_EQ("", recorder.log);
}

// Damaged copies of the example: a tolerant decode delivers what it can,
// a clean-only one nothing; both report the same first fault.
TEST(DecoderTest, CleanOnlyDeliversNothingOfADamagedMessage) {
  // 1003 gets no kind: "" in the type list.
  Dictionary dictionary(kExampleTypes);
  cQJT_BufferDecoder decoder(0, dictionary.dtd);
  const std::string example = kExample;
  // One way of harming kExample, with the first fault and byte offset expected from both ways of
  // delivery. Offsets count in the plain text, not in the scrambled one.
  struct Damage {
    const char* name;
    std::string plain;
    QJT_Fault fault;
    std::int64_t offset;
  };
  // Byte 34 is the brace that closes fS{L}. Cutting after it leaves 35 bytes and a fault at 35,
  // where the text ends; replacing it with "$" puts the fault at 34. The third row inserts a value
  // for 1003 at byte 30, between two records, so the message stays well formed.
  const Damage damages[] = {
      // Unscrambling takes the last byte for a "}": the cut is right after one.
      {"cut short", example.substr(0, 35), QJT_FaultTextEnds, 35},
      {"value of the wrong form", example.substr(0, 34) + "$" + example.substr(35), QJT_FaultValueForm, 34},
      {"attribute without a kind", example.substr(0, 30) + "fW{K}" + example.substr(30), QJT_FaultNone, 0},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    qjt_test::Recorder tolerant;
    QJT_DecodeReport report;
    std::string text = Scrambled(d.plain);
    const int tolerantResult = decoder.Decode(text.data(), &tolerant, &report);
    EXPECT_EQ(d.fault, report.fault);
    EXPECT_EQ(d.offset, report.offset);
    EXPECT_NE("", tolerant.log);
    // A value without a kind is dropped but is no fault, so the tolerant decode still returns 0
    // for that row.
    EXPECT_EQ(d.fault == QJT_FaultNone ? 0 : 1, tolerantResult);

    qjt_test::Recorder clean;
    text = Scrambled(d.plain);
    // Clean only is stricter than "no fault": the row with the dropped value also returns 1 and
    // delivers nothing, although its report says QJT_FaultNone.
    EXPECT_EQ(1, decoder.Decode(text.data(), &clean, &report, QJT_DeliverCleanOnly));
    EXPECT_EQ("", clean.log);
    EXPECT_EQ(1, report.result);
    EXPECT_EQ(d.fault, report.fault);
    EXPECT_EQ(d.offset, report.offset);
    EXPECT_EQ(0u, report.calls);
  }

  // A clean message is delivered whole, exactly as tolerant decoding does.
  qjt_test::Recorder clean;
  QJT_DecodeReport report;
  std::string text = Scrambled(kExample);
  EXPECT_EQ(0, decoder.Decode(text.data(), &clean, &report, QJT_DeliverCleanOnly));
  EXPECT_EQ(kExampleCalls, clean.log);
  EXPECT_EQ(12u, report.calls);

  // A refusal is the receiver's own: clean only, it still fails the decode.
  clean.log.clear();
  // The message itself is clean, so delivery does begin, and the refusal comes with the first
  // call. This is why one line is logged here, unlike for the damaged messages above.
  clean.startResult = 1;
  text = Scrambled(kExample);
  EXPECT_EQ(1, decoder.Decode(text.data(), &clean, &report, QJT_DeliverCleanOnly));
  EXPECT_EQ(QJT_FaultRefused, report.fault);
  EXPECT_EQ("StartTransaction(7)\n", clean.log);
}

// The first Decode resolves the kinds; several threads may do it at once.
TEST(DecoderTest, ThreadsDecodeAtOnce) {
  Dictionary dictionary(kExampleTypes);
  cQJT_BufferDecoder decoder(0, dictionary.dtd);
  // Sized before the threads start, since each thread holds a reference to its own element and a
  // growing vector would move them. No two threads write to the same string.
  std::vector<std::string> logs(4);
  std::vector<std::thread> threads;
  for (std::string& log : logs) {
    threads.emplace_back([&decoder, &log] {
      // The threads share just the original decoder, which they copy at the same time; each then
      // decodes with its own copy.
      cQJT_BufferDecoder copy(decoder);
      for (int i = 0; i < 50; ++i) {
        qjt_test::Recorder recorder;
        std::string text = Scrambled(kExample);
        copy.Decode(text.data(), &recorder);
        log = recorder.log;
      }
    });
  }
  // Joining first makes the logs complete and visible to this thread before they are compared.
  for (std::thread& thread : threads) thread.join();
  for (const std::string& log : logs) EXPECT_EQ(kExampleCalls, log);
}

// The message-length limit: at its value the message decodes; one byte
// short of it, Decode returns 1 without a call and leaves the text alone.
// The parser's limits come through as well.
TEST(DecoderTest, LimitsAtAndPastTheirValues) {
  Dictionary dictionary(kExampleTypes);
  cQJT_BufferDecoder decoder(0, dictionary.dtd);
  qjt_test::Recorder recorder;
  QJT_DecodeLimits limits;
  limits.messageBytes = std::strlen(kExample);
  std::string text = Scrambled(kExample);
  EXPECT_EQ(0, decoder.Decode(text.data(), &recorder, limits));
  EXPECT_EQ(kExampleCalls, recorder.log);

  recorder.log.clear();
  // From 77 to 76. The report below then gives offset 76, the index of the first byte that no
  // longer fits.
  --limits.messageBytes;
  // Kept unchanged for two uses: to compare with the text after a refusal and to refill the
  // buffer, which a successful unscrambling leaves plain.
  const std::string scrambled = Scrambled(kExample);
  text = scrambled;
  EXPECT_EQ(1, decoder.Decode(text.data(), &recorder, limits));
  EXPECT_EQ("", recorder.log);
  EXPECT_EQ(scrambled, text);

  // The string "a}b" (3 bytes) is passed over; everything else arrives.
  QJT_DecodeLimits shortTexts;
  shortTexts.textBytes = 2;
  text = scrambled;
  // Returns 1 although the remaining calls arrive: a value lost to a limit counts as a fault even
  // in tolerant delivery, unlike a value whose attribute has no kind.
  EXPECT_EQ(1, decoder.Decode(text.data(), &recorder, shortTexts));
  std::string withoutText = kExampleCalls;
  withoutText.erase(withoutText.find("String(1002,a}b)\n"), std::strlen("String(1002,a}b)\n"));
  EXPECT_EQ(withoutText, recorder.log);

  // Clean only, a record cut by a limit keeps the whole message back, and
  // so does a message past its length limit; both are reported as limits,
  // at the start of the text and at the message's first byte past its limit.
  struct Row {
    const char* name;
    QJT_DecodeLimits limits;
    std::int64_t offset;
  };
  // Offset 38 is the byte after "fU{", which starts at 35: the first byte of the text that is too
  // long.
  const Row rows[] = {{"text", shortTexts, 38},
                      {"message", limits, static_cast<std::int64_t>(limits.messageBytes)}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    qjt_test::Recorder clean;
    QJT_DecodeReport report;
    text = scrambled;
    EXPECT_EQ(1, decoder.Decode(text.data(), &clean, &report, QJT_DeliverCleanOnly, row.limits));
    EXPECT_EQ("", clean.log);
    EXPECT_EQ(QJT_FaultLimit, report.fault);
    EXPECT_EQ(row.offset, report.offset);
    EXPECT_EQ(0u, report.calls);
  }
}

// Decode on a thread with a 16 KiB stack, of messages whose periods are
// short (each turn of the key table costs the unscrambler 256 * period
// bytes), long and the longest.
TEST(DecoderTest, DecodesOnASmallThreadStack) {
  // What the test and its thread exchange through one pointer. The long strings belong to the
  // test's frame, so the small stack does not have to carry them.
  struct Job {
    const cQJT_BufferDecoder* decoder;
    std::string text;
    std::string log;
    int result = -1;
  };
  Dictionary dictionary(kExampleTypes);
  const cQJT_BufferDecoder decoder(0, dictionary.dtd);
  const std::string plain = "C{e+{H}C{fO{fW,AB}fU{" + std::string(40000, 'x') + "}fM{E,,!,`C,@E,,,,}}}";
  const std::string calls =
      "StartTransaction(7)\nAddObject(1003:1)\nString(1002," + std::string(40000, 'x') +
      ")\nGeometry(filled layer=0 width=0 [0,0 1,0] [2,0@0,0,0])\nEndObjectUpdate\nEndTransaction(7)\n";
  // With 256 * period bytes per turn, period 2 turns the key table every 512 bytes, many times
  // within the roughly 40,000 bytes here, 64 every 16,384, and 254 after 65,024, which this
  // message does not reach.
  for (const std::uint8_t period : {2, 5, 63, 64, 254}) {
    SCOPED_TRACE(static_cast<int>(period));
    Job job{&decoder, plain, "", -1};
    // Sets the period directly. Scrambled takes a seed instead, which does not let the test choose
    // it.
    qjt::ScrambleWithKeys(job.text.data(), job.text.size(), qjt::ScrambleKeys{1, 2, period},
                          QJT_DefaultScrambleTable());
    pthread_attr_t attributes;
    ASSERT_EQ(0, pthread_attr_init(&attributes));
    // A size below PTHREAD_STACK_MIN is rejected by pthread_attr_setstacksize, so the larger of
    // the two is used. The template argument is spelled out because the macro need not have the
    // type size_t.
    ASSERT_EQ(0, pthread_attr_setstacksize(&attributes, std::max<std::size_t>(16384, PTHREAD_STACK_MIN)));
    pthread_t thread;
    const auto run = [](void* argument) -> void* {
      Job& j = *static_cast<Job*>(argument);
      qjt_test::Recorder recorder;
      // The decoder in the job is const, so the thread decodes with a copy, which takes its own
      // space on the small stack.
      j.result = cQJT_BufferDecoder(*j.decoder).Decode(j.text.data(), &recorder);
      j.log = std::move(recorder.log);
      return nullptr;
    };
    ASSERT_EQ(0, pthread_create(&thread, &attributes, run, &job));
    // The job is a local of this loop and is written by the thread, so the thread has to end
    // before the results are read and the job goes out of scope.
    ASSERT_EQ(0, pthread_join(thread, nullptr));
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(0, job.result);
    EXPECT_EQ(calls, job.log);
  }
}

// The heap that a geometry being read holds, as decoder.h states it: 48
// bytes a vertex and 48 a polyline (a 40-byte node each, with the
// allocator's overhead), so 48 times the message for one-vertex polylines
// and 24 times for plain vertices, each two bytes in the text. Measured
// from the allocator's own count, which the sanitizers replace.
TEST(DecoderTest, GeometryHeapIsTheStatedBytesANode) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator keeps no such count";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the sanitizer's allocator keeps no such count";
#endif
#endif
  // Receives the geometry while its nodes are still allocated; by the time Decode has returned
  // they may be gone. So the heap is read inside the call and kept in held.
  struct Measure : QJT_InputBase {
    std::size_t held = 0;
    int OnAddGeometry(QJT_Geometry*) override {
      held = mallinfo2().uordblks;
      return 0;
    }
  };
  constexpr std::size_t kNodes = 20000;
  struct Row {
    const char* name;
    std::string vertices;  // kNodes / 2 nodes' worth
    std::size_t nodes;
    std::size_t heapPerByte;  // as decoder.h states it
  };
  std::string polylines;
  std::string vertices = "!,";
  for (std::size_t i = 0; i < kNodes / 2; ++i) polylines += "!,";
  // Starts at 1 because "!," already opens the polyline with its first vertex. The result is
  // 20,000 vertices in one polyline, 20,001 nodes in 40,000 bytes of text.
  for (std::size_t i = 1; i < kNodes; ++i) vertices += "`,";
  // The first row has 10,000 polylines of one vertex, 20,000 nodes in 20,000 bytes, hence 48 heap
  // bytes per byte of text. The second has about one node per two bytes, hence 24.
  const Row rows[] = {{"one-vertex polylines", polylines, kNodes, 48},
                      {"plain vertices", vertices, kNodes + 1, 24}};
  Dictionary dictionary(kExampleTypes);
  cQJT_BufferDecoder decoder(0, dictionary.dtd);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string text = Scrambled("C{e+{}C{fO{fW,AB}fM{E,," + row.vertices + "}}}");
    Measure measure;
    // Nodes kept from an earlier decode would already be counted in before and be reused without
    // raising the count, making held too small. The text is built before this point for a like
    // reason: its memory belongs in before.
    qjt::ReleaseFreeNodes();
    const std::size_t before = mallinfo2().uordblks;
    ASSERT_EQ(0, decoder.Decode(text.data(), &measure));
    const std::size_t held = measure.held - before;
    const std::size_t perNode = held / row.nodes;
    // The lower bound shows that the nodes really were on the heap at the moment of measuring;
    // without it, a count of 0 would pass the upper bounds.
    EXPECT_GE(perNode, qjt::kNodeSize);
    EXPECT_LE(perNode, 48u);
    // The 4096 bytes leave room for what the decode allocates besides nodes. Both rows come to the
    // same ceiling: 48 * 20,000 or 24 * 40,000, plus 4096, is 964,096 bytes.
    EXPECT_LE(held, row.heapPerByte * row.vertices.size() + 4096);
  }
}

}  // namespace
