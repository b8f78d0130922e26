// The call-order check: what it refuses, that it passes everything else on
// unchanged, and that a refusal by the interface behind it changes nothing.
#include "qjt/order_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codec/buffer_output.h"
#include "codec/parser.h"
#include "dictionary/kind_table.h"
#include "qjt/geometry.h"
#include "recorder.h"
#include "testing/feed.h"

namespace {

using Calls = std::function<void(QJT_OutputInterface&, std::string&)>;

// Appends each result as one digit, so one literal shows a whole sequence.
void R(std::string& results, int result) { results += static_cast<char>('0' + result); }

// What one sequence of calls gave: a digit per call in "results", where 0 is accepted and 2 is
// refused by the check.
struct Driven {
  std::string results;
  std::string passed;  // what reached the interface behind, as recorded
  std::uint64_t refused = 0;
};

// Sends the calls through check, feed and recorder, all new for each run, so no state carries over
// from one case to the next. The feed's 7 is the number seen in the logged StartTransaction(7).
Driven Drive(const Calls& calls, bool objectsInCommands = false) {
  qjt_test::Recorder recorder;
  qjt_test::Feed feed(&recorder, 7);
  QJT_OrderCheck check(&feed, objectsInCommands);
  Driven run;
  calls(check, run.results);
  run.passed = recorder.log;
  run.refused = check.Refused();
  return run;
}

TEST(OrderCheckTest, RefusesCallsOutOfOrder) {
  struct Case {
    const char* name;
    Calls calls;
    const char* results;
    const char* passed;
  };
  // Declared outside the table because the first case's lambda holds it by reference and runs only
  // in the loop below.
  QJT_Geometry geometry;
  const Case cases[] = {
      {"every item outside an object",
       [&](QJT_OutputInterface& o, std::string& r) {
         // The 25 digits read: the transaction opens, 20 items are refused, the command opens, one
         // more item is refused, and both groups close.
         R(r, o.StartTransaction());
         R(r, o.SetAttributeChar(1001, 'c'));
         R(r, o.SetAttributeShort(1001, 5));
         R(r, o.SetAttributeLong(1001, 5));
         R(r, o.SetAttributeDouble(1001, 0.5));
         R(r, o.SetAttributeString(1002, "x"));
         R(r, o.SetAttributePoint(1001, QJT_Point(1, 2)));
         R(r, o.SetAttributeBool(1001, true));
         R(r, o.SetAttributeMeasure(1001, QJT_Measure(3)));
         R(r, o.SetAttributeDMeasure(1001, QJT_DMeasure(0.25)));
         R(r, o.SetAttributeAngle(1001, QJT_Angle(90)));
         R(r, o.SetAttributeUID(1001, QJT_UID(1003, 1)));
         R(r, o.SetAttributeDateTime(1002, "2026-12-23"));
         R(r, o.DeleteAttribute(1001));
         R(r, o.AddChildRelation(QJT_UID(1003, 1)));
         R(r, o.AddStrongChildRelation(QJT_UID(1003, 1)));
         R(r, o.AddParentRelation(QJT_UID(1003, 1)));
         R(r, o.AddStrongParentRelation(QJT_UID(1003, 1)));
         R(r, o.DeleteRelation(QJT_UID(1003, 1)));
         R(r, o.AddGeometry(&geometry));
         R(r, o.DeleteGeometry());
         R(r, o.StartCommand(1, 2));
         R(r, o.SetAttributeLong(1001, 5));  // a command is no object either
         R(r, o.EndCommand());
         R(r, o.EndTransaction());
       },
       "0222222222222222222220200",
       "StartTransaction(7)\nStartCommand(1,2)\nEndCommand\nEndTransaction(7)\n"},
      {"object steps outside a transaction",
       [](QJT_OutputInterface& o, std::string& r) {
         // With no transaction open every step is refused, so nothing at all reaches the recorder.
         R(r, o.AddObject(QJT_UID(1003, 1)));
         R(r, o.ModifyObject(QJT_UID(1003, 1)));
         R(r, o.DeleteObject(QJT_UID(1003, 1)));
         R(r, o.StartCommand(1, 2));
         R(r, o.EndObjectUpdate());
       },
       "22222", ""},
      {"nested transaction, command and object",
       [](QJT_OutputInterface& o, std::string& r) {
         // Each group opens once and its repetition is refused. The refused steps leave the first
         // object open, which is why the closing EndObjectUpdate is still accepted.
         R(r, o.StartTransaction());
         R(r, o.StartTransaction());
         R(r, o.StartCommand(1, 2));
         R(r, o.StartCommand(3, 4));
         R(r, o.AddObject(QJT_UID(1003, 1)));
         R(r, o.AddObject(QJT_UID(1003, 2)));
         R(r, o.ModifyObject(QJT_UID(1003, 2)));
         R(r, o.DeleteObject(QJT_UID(1003, 2)));
         R(r, o.StartCommand(3, 4));
         R(r, o.EndObjectUpdate());
       },
       "0202022220", "StartTransaction(7)\nStartCommand(1,2)\nAddObject(1003:1)\nEndObjectUpdate\n"},
      {"ends without a beginning",
       [](QJT_OutputInterface& o, std::string& r) {
         // An open transaction doesn't make the other two ends valid: each end needs its own
         // group, so only the StartTransaction gets a 0.
         R(r, o.EndTransaction());
         R(r, o.EndCommand());
         R(r, o.EndObjectUpdate());
         R(r, o.StartTransaction());
         R(r, o.EndCommand());
         R(r, o.EndObjectUpdate());
       },
       "222022", "StartTransaction(7)\n"},
      {"ends with an inner group open",
       [](QJT_OutputInterface& o, std::string& r) {
         // Groups close from the inside out. EndTransaction is refused twice, first under the open
         // command and then under the open object, and both refusals leave the groups as they
         // were, so the last three ends succeed.
         R(r, o.StartTransaction());
         R(r, o.StartCommand(1, 2));
         R(r, o.EndTransaction());
         R(r, o.ModifyObject(QJT_UID(1003, 1)));
         R(r, o.EndCommand());
         R(r, o.EndTransaction());
         R(r, o.EndObjectUpdate());
         R(r, o.EndCommand());
         R(r, o.EndTransaction());
       },
       "002022000",
       "StartTransaction(7)\nStartCommand(1,2)\nModifyObject(1003:1)\nEndObjectUpdate\nEndCommand\n"
       "EndTransaction(7)\n"},
      {"second transaction before EncodeEnd",
       [](QJT_OutputInterface& o, std::string& r) {
         // A finished transaction still blocks a second one. The StartCommand after it is refused
         // too, as no transaction is open by then.
         R(r, o.StartTransaction());
         R(r, o.EndTransaction());
         R(r, o.StartTransaction());
         R(r, o.StartCommand(1, 2));
       },
       "0022", "StartTransaction(7)\nEndTransaction(7)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Driven run = Drive(c.calls);
    EXPECT_EQ(c.results, run.results);
    EXPECT_EQ(c.passed, run.passed);
    // Ties the counter to the results: each 2 a caller sees must have been counted once, and
    // nothing else may be.
    EXPECT_EQ(static_cast<std::uint64_t>(std::count(run.results.begin(), run.results.end(), '2')),
              run.refused);
  }
}

// The message format carries object steps directly in a transaction; only
// with "objectsInCommands" are they refused there.
TEST(OrderCheckTest, ObjectsOutsideCommandsOnlyWhenAsked) {
  // In strict mode the digits are 02220000. EndObjectUpdate is refused along with AddObject
  // because the refused object never opened, while the same DeleteObject passes once the command
  // is open.
  const Calls calls = [](QJT_OutputInterface& o, std::string& r) {
    R(r, o.StartTransaction());
    R(r, o.AddObject(QJT_UID(1003, 1)));
    R(r, o.EndObjectUpdate());
    R(r, o.DeleteObject(QJT_UID(1003, 2)));
    R(r, o.StartCommand(1, 2));
    R(r, o.DeleteObject(QJT_UID(1003, 2)));
    R(r, o.EndCommand());
    R(r, o.EndTransaction());
  };
  EXPECT_EQ("00000000", Drive(calls).results);
  const Driven strict = Drive(calls, true);
  EXPECT_EQ("02220000", strict.results);
  EXPECT_EQ("StartTransaction(7)\nStartCommand(1,2)\nDeleteObject(1003:2)\nEndCommand\nEndTransaction(7)\n",
            strict.passed);
}

// A call refused behind the check changes no state; Reset starts the next
// message, and the client product is asked of the interface behind.
TEST(OrderCheckTest, StateFollowsAcceptedCallsOnly) {
  qjt_test::Recorder recorder;
  // Makes the interface behind the check turn down StartTransaction with 1, a result distinct from
  // the check's own 2.
  recorder.startResult = 1;
  qjt_test::Feed feed(&recorder, 9);
  QJT_OrderCheck check(&feed);
  EXPECT_EQ(1, check.StartTransaction());
  // The 1 above came from behind, so no transaction is open and the check itself refuses the
  // command.
  EXPECT_EQ(2, check.StartCommand(1, 2));
  recorder.startResult = 0;
  // Accepted on the second try: had the failed start counted as the message's one transaction,
  // this would be a 2.
  EXPECT_EQ(0, check.StartTransaction());
  EXPECT_EQ(0, check.EndTransaction());
  EXPECT_EQ(2, check.StartTransaction());
  // Counts the StartCommand and the second StartTransaction, but not the 1 that came from behind.
  EXPECT_EQ(2u, check.Refused());
  // Clears the count and also the memory of the finished transaction, without which the next start
  // would be refused.
  check.Reset();
  EXPECT_EQ(0u, check.Refused());
  EXPECT_EQ(0, check.StartTransaction());
  EXPECT_EQ(feed.GetClientProduct(), check.GetClientProduct());
}

// Ascending "numbers" as runs: "-3..0 7".
std::string Ranges(const std::vector<std::int32_t>& numbers) {
  std::string text;
  // Has no step of its own: the body moves "i" past the run it wrote. For -3 -2 -1 0 7, "j" stops
  // at index 3 and gives "-3..0", then "i" is 4 and gives "7".
  for (std::size_t i = 0; i < numbers.size();) {
    std::size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    if (!text.empty()) text += ' ';
    text += std::to_string(numbers[i]);
    if (j != i) text += ".." + std::to_string(numbers[j]);
    i = j + 1;
  }
  return text;
}

// Every number of every attribute call, through the check into the writer
// and back through the parser (with a dictionary that gives every number the
// call's kind): the check passes a call only when the consumer receives that
// very call, and the numbers it refuses are exactly these.
TEST(OrderCheckTest, PassesOnlyAttributeCallsThatComeBackAsSent) {
  using Make = std::function<int(QJT_OutputInterface&, short)>;
  struct Case {
    const char* name;
    std::uint8_t kind;  // how the parser reads the value back
    Make call;
    // For DeleteAttribute these differ from the setters'. The parser reads a deletion of n from
    // key -(n+1): a negative n would give a key that isn't negative, 998 gives the key of a
    // deleted geometry, and 32767 gives -32768, which the parser rejects as too wide.
    const char* refused;  // the numbers refused, as ranges
  };
  // Inside an object the keys 993 to 999 belong to relations, geometry and the object's header,
  // and a negative key is read as a deletion, so a value sent under one of these would come back
  // as another call.
  const char* const kSetRefused = "-32768..0 993..999";
  const Case cases[] = {
      {"Char", qjt::kKindChar, [](QJT_OutputInterface& o, short a) { return o.SetAttributeChar(a, -5); },
       kSetRefused},
      {"Short", qjt::kKindShort, [](QJT_OutputInterface& o, short a) { return o.SetAttributeShort(a, -300); },
       kSetRefused},
      {"Long", qjt::kKindLong, [](QJT_OutputInterface& o, short a) { return o.SetAttributeLong(a, 1 << 30); },
       kSetRefused},
      {"Double", qjt::kKindDouble,
       [](QJT_OutputInterface& o, short a) { return o.SetAttributeDouble(a, -0.125); }, kSetRefused},
      {"String", qjt::kKindString,
       [](QJT_OutputInterface& o, short a) { return o.SetAttributeString(a, "a}b\\"); }, kSetRefused},
      {"Point", qjt::kKindPoint,
       [](QJT_OutputInterface& o, short a) { return o.SetAttributePoint(a, QJT_Point(1003, 7)); },
       kSetRefused},
      {"Bool", qjt::kKindBool, [](QJT_OutputInterface& o, short a) { return o.SetAttributeBool(a, true); },
       kSetRefused},
      {"Measure", qjt::kKindMeasure,
       [](QJT_OutputInterface& o, short a) { return o.SetAttributeMeasure(a, QJT_Measure(-9)); },
       kSetRefused},
      {"DMeasure", qjt::kKindDMeasure,
       [](QJT_OutputInterface& o, short a) { return o.SetAttributeDMeasure(a, QJT_DMeasure(2.5)); },
       kSetRefused},
      {"Angle", qjt::kKindAngle,
       [](QJT_OutputInterface& o, short a) { return o.SetAttributeAngle(a, QJT_Angle(900000)); },
       kSetRefused},
      {"UID", qjt::kKindUID,
       [](QJT_OutputInterface& o, short a) { return o.SetAttributeUID(a, QJT_UID(1003, 7)); }, kSetRefused},
      {"DateTime", qjt::kKindDateTime,
       [](QJT_OutputInterface& o, short a) { return o.SetAttributeDateTime(a, "2026-12-25"); }, kSetRefused},
      {"DeleteAttribute", qjt::kKindLong,
       [](QJT_OutputInterface& o, short a) { return o.DeleteAttribute(a); }, "-32768..-1 998 32767"},
  };
  const QJT_UID object(1003, 1);
  auto kinds = std::make_unique<qjt::KindTable::Codes>();
  QJT_BufferOutput writer;
  qjt_test::Recorder expected;
  qjt_test::Recorder received;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Gives every number this case's kind, so the parser can't drop a value for want of a kind and
    // hide a difference.
    kinds->fill(c.kind);
    std::vector<std::int32_t> refused;
    // Counts in 32 bits because a short could never exceed 32767, and the loop would not end.
    for (std::int32_t n = -32768; n <= 32767; ++n) {
      const auto a = static_cast<short>(n);
      // A new check per number, since one check lets only a single transaction through until it is
      // Reset. The writer stays the same throughout.
      QJT_OrderCheck check(&writer);
      ASSERT_EQ(0, check.StartTransaction());
      ASSERT_EQ(0, check.AddObject(object));
      const int result = c.call(check, a);
      if (result != 0) {
        // Only the check's own refusal is allowed here. Any other result would mean that the check
        // passed a call which the writer then turned down.
        ASSERT_EQ(2, result) << n;
        refused.push_back(n);
        // Leaves the writer with an open object and transaction. The next round starts over on it,
        // and its first assertions show that this works.
        continue;
      }
      ASSERT_EQ(0, check.EndObjectUpdate());
      ASSERT_EQ(0, check.EndTransaction());
      expected.log.clear();
      // The same calls, sent past the check and the text straight to a recorder, give the log that
      // the parsed message has to reproduce.
      qjt_test::Feed feed(&expected, 0, qjt_test::Delivery{true, nullptr});
      feed.StartTransaction();
      feed.AddObject(object);
      c.call(feed, a);
      feed.EndObjectUpdate();
      feed.EndTransaction();
      received.log.clear();
      QJT_DecodeReport report;
      const std::string text = writer.Text();
      EXPECT_EQ(QJT_FaultNone, qjt::ParseMessage(text.c_str(), &received, 0, *kinds, report)) << n;
      // Stops at the first difference, as a mistake common to many numbers would otherwise be
      // reported thousands of times.
      ASSERT_EQ(expected.log, received.log) << "attribute " << n << ", message " << text;
    }
    // Holds the refused set from both sides: a number refused without need widens a range, and one
    // passed by mistake leaves a gap.
    EXPECT_EQ(c.refused, Ranges(refused));
  }
}

// A text ends at its first NUL: only one without a NUL comes back whole.
TEST(OrderCheckTest, CarriesTextsWithoutNul) {
  // A null pointer is fine with length 0, as there is no byte to look at.
  EXPECT_TRUE(QJT_CarriesText(nullptr, 0));
  EXPECT_TRUE(QJT_CarriesText("a}b\\", 4));
  EXPECT_FALSE(QJT_CarriesText("a\0b", 3));
  // The length decides what belongs to the text, so a NUL as its last byte counts as well: only
  // "ab" would come back.
  EXPECT_FALSE(QJT_CarriesText("ab\0", 3));
}

}  // namespace
