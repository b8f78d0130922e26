#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "codec/scramble.h"
#include "qjt/decoder.h"
#include "qjt/dictionary.h"
#include "qjt/encoder.h"
#include "qjt/filter.h"
#include "qjt/filter_table.h"
#include "recorder.h"
#include "stream_balance.h"

namespace {

// Domain 0: object type 0 "Root" carrying 5 and 1001.
// Domain 1: 1000 "Part" carrying 1000, 1001, 1002, 5, 1003 (1004 is in the
// table but not in the list); 1001 "Hidden" (not allowed); 1002 "Note"
// (allowed, without a per-object set).
// Domain 2: 2000 "Other" carrying 2000 and 1002; no global set.
const std::int32_t kRootList[] = {5, 1001};
const std::int32_t kPartList[] = {1000, 1001, 1002, 5, 1003};
const std::int32_t kHiddenList[] = {1000};
const std::int32_t kOtherList[] = {2000, 1002};
const QJT_DTDObject kObjects0[] = {{"Root", kRootList, 2, nullptr, 0}};
const QJT_DTDObject kObjects1[] = {
    {"Part", kPartList, 5, nullptr, 0},
    {"Hidden", kHiddenList, 1, nullptr, 0},
    {"Note", kHiddenList, 1, nullptr, 0},
};
const QJT_DTDObject kObjects2[] = {{"Other", kOtherList, 2, nullptr, 0}};
const QJT_DTDAttribute kAttributes0[] = {{"a0", "long"}, {"a1", "long"}, {"a2", "long"}, {"a3", "long"},
                                         {"a4", "long"}, {"a5", "long"}, {"a6", "long"}, {"a7", "long"}};
const QJT_DTDAttribute kAttributes1[] = {
    {"name", "string"}, {"size", "long"}, {"colour", "short"}, {"secret", "long"}, {"free", "long"}};
const QJT_DTDAttribute kAttributes2[] = {{"x", "long"}};
const QJT_DTDDomain kDomains[] = {
    {"R", "Root", 0, kObjects0, 1, kAttributes0, 8, nullptr, 0},
    {"P", "Parts", 1000, kObjects1, 3, kAttributes1, 5, nullptr, 0},
    {"O", "Others", 2000, kObjects2, 1, kAttributes2, 1, nullptr, 0},
};
const QJT_DTD kDtd = {kDomains, 3};

const unsigned char kRootObjects[] = {0x01};
const unsigned char kRootPositions[] = {0x03};
const unsigned char* const kRootEntries[] = {kRootPositions};
const unsigned char kRootGlobal[] = {0x20};  // attribute 5 only

const unsigned char kPartObjects[] = {0x05};    // Part and Note
const unsigned char kPartPositions[] = {0x0B};  // 1000, 1001 and 5
const unsigned char kAll[] = {0xFF};
const unsigned char* const kPartEntries[] = {kPartPositions, kAll, nullptr};
const unsigned char kPartGlobal[] = {0x15};  // 1000, 1002 and 1004

const unsigned char kOtherObjects[] = {0x01};
const unsigned char* const kOtherEntries[] = {kAll};

const QJT_FilterData kFilterData[] = {
    {kRootObjects, kRootEntries, kRootGlobal},
    {kPartObjects, kPartEntries, kPartGlobal},
    {kOtherObjects, kOtherEntries, nullptr},
};

TEST(FilterImpl, ObjectTypes) {
  QJT_FilterImpl impl;
  impl.SetFD(kFilterData);
  impl.SetDTD(&kDtd);
  struct Case {
    short type;
    bool allowed;
  };
  const Case cases[] = {
      {0, true},    {1, false},    {999, false},  {1000, true}, {1001, false},  {1002, true},   {1003, false},
      {2000, true}, {2001, false}, {3000, false}, {-1, false},  {-1000, false}, {32767, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(c.allowed, impl.IsObjectAllowed(c.type));
  }
}

TEST(FilterImpl, AttributesNeedTheGlobalAndThePerObjectSet) {
  QJT_FilterImpl source;
  source.SetFD(kFilterData);
  source.SetDTD(&kDtd);
  QJT_FilterImpl impl;
  impl = source;
  struct Case {
    short type;
    short attribute;
    bool allowed;
  };
  const Case cases[] = {
      {1000, 1000, true},                        // both sets allow it
      {1000, 1001, false},                       // per-object set only
      {1000, 1002, false},                       // global set only
      {1000, 5, true},                           // other domain: its global set and Part's own set agree
      {1000, 1003, false},                       // neither
      {1000, 1004, false},                       // not in Part's list, though the global set allows it
      {0, 5, true},        {0, 1001, false},     // domain 1's global set decides against it
      {2000, 2000, true},                        // no global set in domain 2
      {2000, 1002, true},  {1002, 1000, false},  // Note has no per-object set
      {1001, 1000, true},                        // whether the object type is allowed is not asked
      {-1, 1000, false},   {3000, 1000, false}, {1000, -1, false},
      {1000, 3000, false}, {1000, 1005, false},  // beyond domain 1's attribute table
      {1000, 991, true},   {-1, 999, true},     {3000, 995, true},
      {1000, 990, false},  {1000, 1991, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << "/" << c.attribute);
    EXPECT_EQ(c.allowed, impl.IsAttributeAllowed(c.type, c.attribute));
  }
}

// A list longer than a byte of bits, with attribute 3 at positions 2 and 9:
// the first position decides, and bits past the first byte are found.
TEST(FilterImpl, FirstPositionInTheListDecides) {
  const std::int32_t list[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 3, 10, 11};
  const QJT_DTDObject objects[] = {{"Long", list, 12, nullptr, 0}};
  const QJT_DTDAttribute attributes[] = {{"a", "long"}};
  const QJT_DTDDomain domains[] = {{"L", "Long", 0, objects, 1, attributes, 1, nullptr, 0}};
  const QJT_DTD dtd = {domains, 1};
  const unsigned char positions[] = {0xFB, 0x07};  // all but 2, then 8 to 10 but not 11
  const unsigned char* const entries[] = {positions};
  const unsigned char allowed[] = {0x01};
  const QJT_FilterData data[] = {{allowed, entries, nullptr}};
  QJT_FilterImpl impl;
  impl.SetFD(data);
  impl.SetDTD(&dtd);
  struct Case {
    short attribute;
    bool allowed;
  };
  const Case cases[] = {{1, true}, {3, false}, {9, true}, {10, true}, {11, false}, {12, false}};
  const QJT_FilterTable table(data, dtd);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attribute);
    EXPECT_EQ(c.allowed, impl.IsAttributeAllowed(0, c.attribute));
    EXPECT_EQ(c.allowed, table.IsAttributeAllowed(0, c.attribute));
  }
}

// The table gives QJT_FilterImpl's answers for every type and attribute
// around the dictionary's numbers and the record keys, whether the type is
// allowed, unknown or out of range; an empty table allows nothing.
TEST(FilterTable, AnswersAsTheTestsDo) {
  QJT_FilterImpl impl;
  impl.SetFD(kFilterData);
  impl.SetDTD(&kDtd);
  const QJT_FilterTable table(kFilterData, kDtd);
  const short types[] = {-1000, -1, 0, 1, 999, 1000, 1001, 1002, 1003, 1999, 2000, 2001, 3000, 32767};
  std::vector<short> attributes = {-32768, -1, 3000, 32767};
  for (int a = 0; a <= 12; ++a) attributes.push_back(static_cast<short>(a));
  for (int a = 985; a <= 1010; ++a) attributes.push_back(static_cast<short>(a));
  for (int a = 1995; a <= 2002; ++a) attributes.push_back(static_cast<short>(a));
  for (short type : types) {
    SCOPED_TRACE(type);
    EXPECT_EQ(impl.IsObjectAllowed(type), table.IsObjectAllowed(type));
    for (short attribute : attributes) {
      SCOPED_TRACE(attribute);
      EXPECT_EQ(impl.IsAttributeAllowed(type, attribute), table.IsAttributeAllowed(type, attribute));
    }
  }
  const QJT_FilterTable empty;
  EXPECT_FALSE(empty.IsObjectAllowed(1000));
  EXPECT_FALSE(empty.IsAttributeAllowed(1000, 1000));
  EXPECT_TRUE(empty.IsAttributeAllowed(1000, 995));
}

// A recorder whose attribute calls return a result of their own, to show
// that a forwarded call returns it and a dropped one returns 0.
class Receiver : public qjt_test::Recorder {
 public:
  int OnSetAttributeLong(short a, std::int32_t v) override { return Recorder::OnSetAttributeLong(a, v) + 5; }
  int OnAddObject(QJT_UID u) override { return Recorder::OnAddObject(u) + 6; }
  int OnEndObjectUpdate() override { return Recorder::OnEndObjectUpdate() + 8; }
};

// The stream tests run against both filters: QJT_Filter over the filter
// data and QJT_TableFilter over its table.
const QJT_FilterTable& Table() {
  static const QJT_FilterTable table(kFilterData, kDtd);
  return table;
}
struct PlainFilter {
  using Type = QJT_Filter;
  static QJT_Filter Make(QJT_InputInterface* receiver) { return QJT_Filter(receiver, kFilterData, &kDtd); }
};
struct TableFilter {
  using Type = QJT_TableFilter;
  static QJT_TableFilter Make(QJT_InputInterface* receiver) { return QJT_TableFilter(receiver, Table()); }
};
using Filters = testing::Types<PlainFilter, TableFilter>;
class FilterNames {
 public:
  template <class T>
  static std::string GetName(int) {
    return std::is_same<T, PlainFilter>::value ? "Plain" : "Table";
  }
};

template <class F>
class FilterStream : public testing::Test {
 protected:
  Receiver receiver;
  typename F::Type filter = F::Make(&receiver);
};
TYPED_TEST_SUITE(FilterStream, Filters, FilterNames);

TYPED_TEST(FilterStream, FrameAlwaysPassesWithTheReceiversResults) {
  this->receiver.startResult = 7;
  EXPECT_EQ(7, this->filter.OnStartTransaction(3));
  EXPECT_EQ(0, this->filter.OnStartCommand(-2, 9));
  EXPECT_EQ(0, this->filter.OnAddObject(QJT_UID(1001, 1)));
  EXPECT_EQ(0, this->filter.OnEndObjectUpdate());
  EXPECT_EQ(0, this->filter.OnEndCommand());
  EXPECT_EQ(0, this->filter.OnEndTransaction(3));
  EXPECT_EQ(
      "StartTransaction(3)\n"
      "StartCommand(-2,9)\n"
      "EndCommand\n"
      "EndTransaction(3)\n",
      this->receiver.log);
}

TYPED_TEST(FilterStream, DisallowedObjectVanishesWithAllItsCalls) {
  EXPECT_EQ(0, this->filter.OnAddObject(QJT_UID(1001, 1)));
  EXPECT_EQ(0, this->filter.OnSetAttributeLong(1000, 1));
  this->filter.OnSetAttributeString(998, "key");
  this->filter.OnDeleteAttribute(991);
  this->filter.OnAddChildRelation(QJT_UID(1000, 2));
  this->filter.OnDeleteRelation(QJT_UID(0, 2));
  this->filter.OnAddGeometry(nullptr);
  this->filter.OnDeleteGeometry();
  EXPECT_EQ(0, this->filter.OnEndObjectUpdate());

  this->filter.OnModifyObject(QJT_UID(1000, 3));
  EXPECT_EQ(5, this->filter.OnSetAttributeLong(1000, 4));
  this->filter.OnAddGeometry(nullptr);
  EXPECT_EQ(8, this->filter.OnEndObjectUpdate());
  EXPECT_EQ(
      "ModifyObject(1000:3)\n"
      "Long(1000,4)\n"
      "Geometry(null)\n"
      "EndObjectUpdate\n",
      this->receiver.log);
}

TYPED_TEST(FilterStream, EveryAttributeOperationFollowsTheAttributeRule) {
  EXPECT_EQ(6, this->filter.OnAddObject(QJT_UID(1000, 1)));
  // Allowed number, then one that Part's own set allows but the global does not.
  for (short attribute : {short{1000}, short{1001}}) {
    this->filter.OnSetAttributeChar(attribute, 'c');
    this->filter.OnSetAttributeShort(attribute, -2);
    this->filter.OnSetAttributeLong(attribute, 3);
    this->filter.OnSetAttributeString(attribute, "s");
    this->filter.OnSetAttributeDouble(attribute, 0.5);
    this->filter.OnSetAttributePoint(attribute, QJT_Point(1, 2));
    this->filter.OnSetAttributeDateTime(attribute, "t");
    this->filter.OnSetAttributeBool(attribute, true);
    this->filter.OnSetAttributeMeasure(attribute, QJT_Measure(4));
    this->filter.OnSetAttributeDMeasure(attribute, QJT_DMeasure(1.25));
    this->filter.OnSetAttributeAngle(attribute, QJT_Angle(90));
    this->filter.OnSetAttributeUID(attribute, QJT_UID(1001, 9));
    this->filter.OnDeleteAttribute(attribute);
  }
  // The message format's own keys pass whatever the filter data says.
  this->filter.OnDeleteAttribute(998);
  this->filter.OnSetAttributeString(991, "k");
  this->filter.OnSetAttributeLong(990, 0);
  this->filter.OnSetAttributeLong(5, 0);
  this->filter.OnSetAttributeLong(1002, 0);
  this->filter.OnSetAttributeLong(1004, 0);
  this->filter.OnEndObjectUpdate();
  EXPECT_EQ(
      "AddObject(1000:1)\n"
      "Char(1000,99)\n"
      "Short(1000,-2)\n"
      "Long(1000,3)\n"
      "String(1000,s)\n"
      "Double(1000,0.5)\n"
      "Point(1000,1,2)\n"
      "DateTime(1000,t)\n"
      "Bool(1000,true)\n"
      "Measure(1000,4)\n"
      "DMeasure(1000,1.25)\n"
      "Angle(1000,90)\n"
      "UID(1000,1001:9)\n"
      "DeleteAttribute(1000)\n"
      "DeleteAttribute(998)\n"
      "String(991,k)\n"
      "Long(5,0)\n"
      "EndObjectUpdate\n",
      this->receiver.log);
}

TYPED_TEST(FilterStream, AttributesFollowTheCurrentObjectType) {
  this->filter.OnAddObject(QJT_UID(2000, 1));
  this->filter.OnSetAttributeLong(2000, 1);
  this->filter.OnSetAttributeLong(1002, 2);
  this->filter.OnSetAttributeLong(1000, 3);
  this->filter.OnEndObjectUpdate();
  this->filter.OnAddObject(QJT_UID(0, 1));
  this->filter.OnSetAttributeLong(5, 4);
  this->filter.OnSetAttributeLong(1001, 5);
  this->filter.OnEndObjectUpdate();
  this->filter.OnAddObject(QJT_UID(1002, 1));
  this->filter.OnSetAttributeLong(1000, 6);
  this->filter.OnSetAttributeChar(995, 'x');
  this->filter.OnEndObjectUpdate();
  EXPECT_EQ(
      "AddObject(2000:1)\n"
      "Long(2000,1)\n"
      "Long(1002,2)\n"
      "EndObjectUpdate\n"
      "AddObject(0:1)\n"
      "Long(5,4)\n"
      "EndObjectUpdate\n"
      "AddObject(1002:1)\n"
      "Char(995,120)\n"
      "EndObjectUpdate\n",
      this->receiver.log);
}

TYPED_TEST(FilterStream, RelationsAreJudgedByTheirTargetsType) {
  this->filter.OnAddObject(QJT_UID(1000, 1));
  this->filter.OnAddChildRelation(QJT_UID(1001, 2));
  this->filter.OnAddChildRelation(QJT_UID(2000, 3));
  this->filter.OnAddStrongChildRelation(QJT_UID(1000, 4));
  this->filter.OnAddParentRelation(QJT_UID(-1, 5));
  this->filter.OnAddParentRelation(QJT_UID(0, 6));
  this->filter.OnAddStrongParentRelation(QJT_UID(3000, 7));
  this->filter.OnAddStrongParentRelation(QJT_UID(1002, 8));
  this->filter.OnDeleteRelation(QJT_UID(1001, 9));
  this->filter.OnDeleteRelation(QJT_UID(1000, 10));
  this->filter.OnEndObjectUpdate();
  // Outside an object the targets decide alone; geometry passes.
  this->filter.OnAddChildRelation(QJT_UID(1000, 11));
  this->filter.OnAddChildRelation(QJT_UID(1001, 12));
  this->filter.OnAddGeometry(nullptr);
  this->filter.OnDeleteGeometry();
  EXPECT_EQ(
      "AddObject(1000:1)\n"
      "Child(2000:3)\n"
      "StrongChild(1000:4)\n"
      "Parent(0:6)\n"
      "StrongParent(1002:8)\n"
      "DeleteRelation(1000:10)\n"
      "EndObjectUpdate\n"
      "Child(1000:11)\n"
      "Geometry(null)\n"
      "DeleteGeometry\n",
      this->receiver.log);
}

TYPED_TEST(FilterStream, DeletionsStandOnTheirOwn) {
  this->filter.OnAddObject(QJT_UID(1001, 1));
  this->filter.OnDeleteObject(QJT_UID(1000, 2));
  this->filter.OnDeleteObject(QJT_UID(1001, 3));
  this->filter.OnSetAttributeLong(1000, 4);
  this->filter.OnEndObjectUpdate();
  this->filter.OnAddObject(QJT_UID(1000, 5));
  this->filter.OnDeleteObject(QJT_UID(1001, 6));
  this->filter.OnDeleteObject(QJT_UID(2000, 7));
  this->filter.OnSetAttributeLong(1000, 8);  // still judged for Part
  this->filter.OnEndObjectUpdate();
  EXPECT_EQ(
      "DeleteObject(1000:2)\n"
      "AddObject(1000:5)\n"
      "DeleteObject(2000:7)\n"
      "Long(1000,8)\n"
      "EndObjectUpdate\n",
      this->receiver.log);
}

// Whatever headers an object record carries, the receiver gets its end
// exactly when it got one of its headers, and never two headers in a row;
// the object after it arrives whole.
TYPED_TEST(FilterStream, AnObjectEndsExactlyWhenAHeaderPassed) {
  struct Case {
    const char* name;
    void (*headers)(QJT_InputInterface&);
    const char* calls;  // before the next object's
  };
  const Case cases[] = {
      {"allowed, then dropped",
       [](QJT_InputInterface& f) {
         f.OnAddObject(QJT_UID(1000, 1));
         f.OnAddObject(QJT_UID(1001, 2));
       },
       "AddObject(1000:1)\nEndObjectUpdate\n"},
      {"dropped, then allowed",
       [](QJT_InputInterface& f) {
         f.OnAddObject(QJT_UID(1001, 2));
         f.OnAddObject(QJT_UID(1000, 1));
       },
       "AddObject(1000:1)\nEndObjectUpdate\n"},
      {"modified, dropped, then allowed",
       [](QJT_InputInterface& f) {
         f.OnModifyObject(QJT_UID(1001, 2));
         f.OnModifyObject(QJT_UID(1000, 1));
       },
       "ModifyObject(1000:1)\nEndObjectUpdate\n"},
      {"allowed twice",
       [](QJT_InputInterface& f) {
         f.OnAddObject(QJT_UID(1000, 1));
         f.OnModifyObject(QJT_UID(1002, 2));
       },
       "AddObject(1000:1)\nLong(1000,3)\nEndObjectUpdate\n"},
      {"dropped only", [](QJT_InputInterface& f) { f.OnAddObject(QJT_UID(1001, 2)); }, ""},
      {"no header", [](QJT_InputInterface&) {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Receiver to;
    auto f = TypeParam::Make(&to);
    c.headers(f);
    f.OnSetAttributeLong(1000, 3);
    f.OnEndObjectUpdate();
    f.OnModifyObject(QJT_UID(1000, 4));
    f.OnSetAttributeLong(1000, 5);
    f.OnEndObjectUpdate();
    EXPECT_EQ(std::string(c.calls) + "ModifyObject(1000:4)\nLong(1000,5)\nEndObjectUpdate\n", to.log);
    EXPECT_TRUE(qjt_test::Balanced(to.log));
  }
}

// A passed end returns the receiver's result; a dropped one 0.
TYPED_TEST(FilterStream, AnEndReturnsTheReceiversResultWhenItPasses) {
  this->filter.OnAddObject(QJT_UID(1001, 1));
  EXPECT_EQ(6, this->filter.OnAddObject(QJT_UID(1000, 2)));
  EXPECT_EQ(0, this->filter.OnSetAttributeLong(1000, 3));
  EXPECT_EQ(8, this->filter.OnEndObjectUpdate());
  this->filter.OnAddObject(QJT_UID(1001, 1));
  EXPECT_EQ(0, this->filter.OnEndObjectUpdate());
}

TYPED_TEST(FilterStream, AttributesOutsideObjectsPassOnlyAsRecordKeys) {
  this->filter.OnSetAttributeLong(1000, 1);
  this->filter.OnSetAttributeLong(998, 2);
  this->filter.OnAddObject(QJT_UID(1000, 3));
  this->filter.OnEndObjectUpdate();
  this->filter.OnSetAttributeLong(1000, 4);
  this->filter.OnDeleteAttribute(990);
  this->filter.OnDeleteAttribute(991);
  EXPECT_EQ(
      "Long(998,2)\n"
      "AddObject(1000:3)\n"
      "EndObjectUpdate\n"
      "DeleteAttribute(991)\n",
      this->receiver.log);
}

TYPED_TEST(FilterStream, CopiesCarryThePassStateAndGoOnAlone) {
  this->filter.OnAddObject(QJT_UID(1001, 1));
  typename TypeParam::Type copy(this->filter);
  copy.OnSetAttributeLong(998, 1);  // still inside the dropped object
  copy.OnEndObjectUpdate();
  copy.OnAddObject(QJT_UID(1000, 2));
  copy.OnSetAttributeLong(1000, 3);
  this->filter.OnSetAttributeLong(998, 4);  // the original is still inside it too
  this->filter.OnEndObjectUpdate();
  this->filter.OnSetAttributeLong(998, 5);

  // Assignment takes over the current type as well.
  Receiver other;
  auto assigned = TypeParam::Make(&other);
  assigned = copy;
  assigned.OnSetAttributeLong(1000, 6);
  assigned.OnEndObjectUpdate();
  EXPECT_EQ(
      "AddObject(1000:2)\n"
      "Long(1000,3)\n"
      "Long(998,5)\n"
      "Long(1000,6)\n"
      "EndObjectUpdate\n",
      this->receiver.log);
  EXPECT_EQ("", other.log);
}

template <class F>
class FilterDecode : public testing::Test {};
TYPED_TEST_SUITE(FilterDecode, Filters, FilterNames);

// The whole road: encoder, decoder, filter, consumer. Only the allowed part
// of the stream arrives, inside the full transaction and command frame.
TYPED_TEST(FilterDecode, DeliversExactlyTheAllowedPartOfAMessage) {
  cQJT_BufferEncoder encoder;
  QJT_OutputInterface* out = nullptr;
  ASSERT_EQ(0, encoder.EncodeBegin(7, out));
  out->StartTransaction();
  out->StartCommand(1, 2);
  out->AddObject(QJT_UID(1000, 1));
  out->SetAttributeString(1000, "n");        // passes both sets
  out->SetAttributeLong(1001, 5);            // clear in the global set
  out->SetAttributeShort(1002, 3);           // clear in Part's own set
  out->SetAttributeLong(5, 7);               // another domain's attribute, allowed by both
  out->AddChildRelation(QJT_UID(1001, 9));   // target type not allowed
  out->AddParentRelation(QJT_UID(2000, 4));  // target type allowed
  out->EndObjectUpdate();
  out->AddObject(QJT_UID(1001, 2));  // not allowed: vanishes with its calls
  out->SetAttributeString(1000, "x");
  out->AddParentRelation(QJT_UID(2000, 4));
  out->EndObjectUpdate();
  out->DeleteObject(QJT_UID(1001, 3));
  out->DeleteObject(QJT_UID(2000, 5));
  out->EndCommand();
  out->EndTransaction();
  QJT_String message;
  ASSERT_EQ(0, encoder.EncodeEnd(message));

  cQJT_BufferDecoder decoder(0, kDtd);
  qjt_test::Recorder consumer;
  auto filter = TypeParam::Make(&consumer);
  EXPECT_EQ(0, decoder.Decode(message.GetBuffer(0), &filter));
  EXPECT_EQ(
      "StartTransaction(7)\n"
      "StartCommand(1,2)\n"
      "AddObject(1000:1)\n"
      "String(1000,n)\n"
      "Long(5,7)\n"
      "Parent(2000:4)\n"
      "EndObjectUpdate\n"
      "DeleteObject(2000:5)\n"
      "EndCommand\n"
      "EndTransaction(7)\n",
      consumer.log);
}

// A message of one Part (1000:1) with its name, a child relation to a Hidden
// object (1001:9) and its name again, as plain text; the relation's key 997
// ("fK") is one bit away from the object header's 999 ("fO").
constexpr char kPartWithRelation[] = "C{e+{H}C{fO{fQ,AB}fQ{n}fK{fS,AJ}fQ{m}}}";
constexpr char kPartWithRelationCalls[] =
    "StartTransaction(7)\nAddObject(1000:1)\nString(1000,n)\nString(1000,m)\nEndObjectUpdate\n"
    "EndTransaction(7)\n";

// Decodes the plain "text" through "filter" after scrambling it.
int DecodeThrough(QJT_InputInterface& filter, std::string text) {
  qjt::ScrambleMessage(text.data(), text.size(), 99, QJT_DefaultScrambleTable());
  cQJT_BufferDecoder decoder(0, kDtd);
  return decoder.Decode(text.data(), &filter);
}

TYPED_TEST(FilterDecode, OneFlippedBitLeavesNoObjectOpen) {
  qjt_test::Recorder consumer;
  auto filter = TypeParam::Make(&consumer);
  ASSERT_EQ(0, DecodeThrough(filter, kPartWithRelation));
  EXPECT_EQ(kPartWithRelationCalls, consumer.log);

  std::string flipped = kPartWithRelation;
  const std::size_t at = flipped.find("fK{");
  ASSERT_NE(std::string::npos, at);
  flipped[at + 1] = static_cast<char>(flipped[at + 1] ^ 0x04);  // "fK" becomes "fO"
  consumer.log.clear();
  EXPECT_EQ(0, DecodeThrough(filter, flipped));
  // What follows the dropped header is dropped with it; the end is not.
  EXPECT_EQ("StartTransaction(7)\nAddObject(1000:1)\nString(1000,n)\nEndObjectUpdate\nEndTransaction(7)\n",
            consumer.log);
  EXPECT_TRUE(qjt_test::Balanced(consumer.log));
}

// A receiver that throws from the first OnAddObject it gets.
class ThrowingOnce : public qjt_test::Recorder {
 public:
  int OnAddObject(QJT_UID u) override {
    if (!thrown_) {
      thrown_ = true;
      throw std::runtime_error("consumer fault");
    }
    return Recorder::OnAddObject(u);
  }

 private:
  bool thrown_ = false;
};

// The receiver throws inside an object whose first header was dropped; the
// next message still arrives as a fresh filter would pass it.
TYPED_TEST(FilterDecode, NextMessageAfterAThrowArrivesWhole) {
  ThrowingOnce consumer;
  auto filter = TypeParam::Make(&consumer);
  EXPECT_THROW(DecodeThrough(filter, "C{e+{H}C{fO{fS,AC}fO{fQ,AB}fQ{n}}}}"), std::runtime_error);

  consumer.log.clear();
  EXPECT_EQ(0, DecodeThrough(filter, kPartWithRelation));
  EXPECT_EQ(kPartWithRelationCalls, consumer.log);
}

}  // namespace
