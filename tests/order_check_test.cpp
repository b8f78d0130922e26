// The call-order check: what it refuses, that it passes everything else on
// unchanged, and that a refusal by the interface behind it changes nothing.
#include "qjt/order_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "qjt/geometry.h"
#include "recorder.h"
#include "testing/feed.h"

namespace {

using Calls = std::function<void(QJT_OutputInterface&, std::string&)>;

// Appends each result as one digit, so one literal shows a whole sequence.
void R(std::string& results, int result) { results += static_cast<char>('0' + result); }

struct Driven {
  std::string results;
  std::string passed;  // what reached the interface behind, as recorded
  std::uint64_t refused = 0;
};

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
  QJT_Geometry geometry;
  const Case cases[] = {
      {"every item outside an object",
       [&](QJT_OutputInterface& o, std::string& r) {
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
         R(r, o.AddObject(QJT_UID(1003, 1)));
         R(r, o.ModifyObject(QJT_UID(1003, 1)));
         R(r, o.DeleteObject(QJT_UID(1003, 1)));
         R(r, o.StartCommand(1, 2));
         R(r, o.EndObjectUpdate());
       },
       "22222", ""},
      {"nested transaction, command and object",
       [](QJT_OutputInterface& o, std::string& r) {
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
    EXPECT_EQ(static_cast<std::uint64_t>(std::count(run.results.begin(), run.results.end(), '2')),
              run.refused);
  }
}

// The message format carries object steps directly in a transaction; only
// with "objectsInCommands" are they refused there.
TEST(OrderCheckTest, ObjectsOutsideCommandsOnlyWhenAsked) {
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
  recorder.startResult = 1;
  qjt_test::Feed feed(&recorder, 9);
  QJT_OrderCheck check(&feed);
  EXPECT_EQ(1, check.StartTransaction());
  EXPECT_EQ(2, check.StartCommand(1, 2));
  recorder.startResult = 0;
  EXPECT_EQ(0, check.StartTransaction());
  EXPECT_EQ(0, check.EndTransaction());
  EXPECT_EQ(2, check.StartTransaction());
  EXPECT_EQ(2u, check.Refused());
  check.Reset();
  EXPECT_EQ(0u, check.Refused());
  EXPECT_EQ(0, check.StartTransaction());
  EXPECT_EQ(feed.GetClientProduct(), check.GetClientProduct());
}

}  // namespace
