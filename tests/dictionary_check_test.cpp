#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "problem_text.h"
#include "qjt/decoder.h"
#include "qjt/dictionary.h"
#include "qjt/dictionary_check.h"
#include "qjt/encoder.h"
#include "recorder.h"

namespace {

// A clean two-domain dictionary that each case breaks in one place.
struct Dictionary {
  QJT_DTDAttribute attributes[4] = {
      {"Label", "string"}, {"Level", "short"}, {"Status", "NetE_Status"}, {"Flags", "NetE_Flags"}};
  std::int32_t cableAttributes[3] = {1000, 1001, 1002};
  QJT_DTDRelation relations[1] = {{7, 1001}};
  QJT_DTDObject objects[2] = {{"Cable", cableAttributes, 3, relations, 1}, {"Pole", nullptr, 0, nullptr, 0}};
  const char* statusValues[2] = {"Planned", "Built"};
  const char* flagValues[2] = {"Visible", "Damaged"};
  QJT_DTDEnumerator enumerators[2] = {{"NetE_Status", statusValues, 2, 0}, {"NetE_Flags", flagValues, 2, 1}};
  QJT_DTDDomain domains[2] = {{"Sys", "System", 0, nullptr, 0, nullptr, 0, nullptr, 0},
                              {"Net", "Network", 1000, objects, 2, attributes, 4, enumerators, 2}};
  QJT_DTD dtd{domains, 2};

  Dictionary() = default;
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;
};

using qjt_test::DescribeProblems;

TEST(DictionaryCheck, CleanDictionaryHasNoProblems) {
  Dictionary d;
  EXPECT_EQ("", DescribeProblems(QJT_CheckDictionary(d.dtd)));
  const QJT_DTD empty{nullptr, 0};
  EXPECT_EQ("", DescribeProblems(QJT_CheckDictionary(empty)));
}

struct BreakCase {
  const char* what;
  std::function<void(Dictionary&)> mutate;
  const char* expected;
};

TEST(DictionaryCheck, EachFaultIsReportedWhereItStands) {
  const BreakCase cases[] = {
      {"unknown type", [](Dictionary& d) { d.attributes[1].type = "point"; },
       "unknown type! d1 attribute[1][-1] n1001 'point'"},
      {"null type", [](Dictionary& d) { d.attributes[0].type = nullptr; },
       "unknown type! d1 attribute[0][-1] n1000"},
      {"type known ignoring case", [](Dictionary& d) { d.attributes[1].type = "SHORT"; }, ""},
      {"enumerated type known only ignoring case",
       [](Dictionary& d) { d.attributes[2].type = "nete_status"; },
       "enumerated type not found d1 attribute[2][-1] n1002 'nete_status'"},
      {"enumerator without a name", [](Dictionary& d) { d.enumerators[1].name = nullptr; },
       "unknown type! d1 attribute[3][-1] n1003 'NetE_Flags'\nunnamed enumerated type d1 enumerator[1][-1] "
       "n-1"},
      {"enumerator without E before _",
       [](Dictionary& d) { d.enumerators[0].name = d.attributes[2].type = "Net_Status"; },
       "enumerated type not found d1 enumerator[0][-1] n-1 'Net_Status'"},
      {"enumerator outside its prefix",
       [](Dictionary& d) { d.enumerators[0].name = d.attributes[2].type = "OldE_Status"; },
       "enumerated type not found d1 enumerator[0][-1] n-1 'OldE_Status'"},
      {"domain without prefix", [](Dictionary& d) { d.domains[1].prefix = nullptr; },
       "null name d1 domain[-1][-1] n-1\n"
       "enumerated type not found d1 enumerator[0][-1] n-1 'NetE_Status'\n"
       "enumerated type not found d1 enumerator[1][-1] n-1 'NetE_Flags'"},
      {"enumerator shadowed by an earlier domain's",
       [](Dictionary& d) {
         d.domains[0].prefix = "";
         d.domains[0].enumerators = &d.enumerators[1];
         d.domains[0].enumeratorCount = 1;
       },
       "enumerated type not found d1 enumerator[1][-1] n-1 'NetE_Flags'"},
      {"enumerator kind", [](Dictionary& d) { d.enumerators[1].kind = 2; },
       "enumerated type kind d1 enumerator[1][-1] n2 'NetE_Flags'"},
      {"object lists an attribute nobody holds", [](Dictionary& d) { d.cableAttributes[2] = 1004; },
       "unknown attribute d1 object[0][2] n1004 'Cable'"},
      {"object lists an attribute beyond 16 bits", [](Dictionary& d) { d.cableAttributes[0] = 66536; },
       "unknown attribute d1 object[0][0] n66536 'Cable'"},
      {"relation to nothing", [](Dictionary& d) { d.relations[0].target = 1002; },
       "unknown relation target d1 relation[0][0] n1002 'Cable'"},
      {"base", [](Dictionary& d) { d.domains[1].base = 1500; }, "base! d1 domain[-1][-1] n1500"},
      {"base of a domain without attributes", [](Dictionary& d) { d.domains[0].base = 7; },
       "base d0 domain[-1][-1] n7"},
      {"duplicate attribute names", [](Dictionary& d) { d.attributes[3].name = "Level"; },
       "duplicate name d1 attribute[3][-1] n1003 o1 'Level'"},
      {"duplicate object names", [](Dictionary& d) { d.objects[1].name = "Cable"; },
       "duplicate name d1 object[1][-1] n1001 o0 'Cable'"},
      {"duplicate enumerator names", [](Dictionary& d) { d.enumerators[1].name = "NetE_Status"; },
       "unknown type! d1 attribute[3][-1] n1003 'NetE_Flags'\nduplicate name d1 enumerator[1][-1] n-1 o0 "
       "'NetE_Status'"},
      {"duplicate value names", [](Dictionary& d) { d.flagValues[1] = "Visible"; },
       "duplicate name d1 enumerator[1][1] n1 o0 'Visible'"},
      {"duplicate domain names", [](Dictionary& d) { d.domains[1].name = "System"; },
       "duplicate name d1 domain[-1][-1] n-1 o0 'System'"},
      {"null names",
       [](Dictionary& d) {
         d.domains[0].name = nullptr;
         d.objects[1].name = nullptr;
         d.attributes[0].name = nullptr;
         d.statusValues[1] = nullptr;
       },
       "null name d0 domain[-1][-1] n-1\nnull name d1 object[1][-1] n1001\nnull name d1 attribute[0][-1] "
       "n1000\n"
       "null name d1 enumerator[0][1] n1"},
  };
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.what);
    Dictionary d;
    c.mutate(d);
    EXPECT_EQ(c.expected, DescribeProblems(QJT_CheckDictionary(d.dtd)));
  }
}

TEST(DictionaryCheck, UnreadableArraysAreReportedAndNotRead) {
  const BreakCase cases[] = {
      {"negative attribute count", [](Dictionary& d) { d.domains[1].attributeCount = -1; },
       "layout! d1 domain[-1][-1] n-1\n"
       "unknown attribute d1 object[0][0] n1000 'Cable'\nunknown attribute d1 object[0][1] n1001 'Cable'\n"
       "unknown attribute d1 object[0][2] n1002 'Cable'"},
      {"null objects", [](Dictionary& d) { d.domains[1].objects = nullptr; }, "layout! d1 domain[-1][-1] n2"},
      {"null enumerators", [](Dictionary& d) { d.domains[1].enumerators = nullptr; },
       "layout! d1 domain[-1][-1] n2\nunknown type! d1 attribute[2][-1] n1002 'NetE_Status'\n"
       "unknown type! d1 attribute[3][-1] n1003 'NetE_Flags'"},
      {"null attribute list", [](Dictionary& d) { d.objects[0].attributes = nullptr; },
       "layout! d1 object[0][-1] n3"},
      {"null relations", [](Dictionary& d) { d.objects[0].relations = nullptr; },
       "layout! d1 relation[0][-1] n1"},
      {"null values", [](Dictionary& d) { d.enumerators[0].values = nullptr; },
       "layout! d1 enumerator[0][-1] n2"},
      {"null domains", [](Dictionary& d) { d.dtd.domains = nullptr; }, "layout! d-1 domain[-1][-1] n2"},
      {"negative domain count", [](Dictionary& d) { d.dtd.domainCount = -5; },
       "layout! d-1 domain[-1][-1] n-5"},
  };
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.what);
    Dictionary d;
    c.mutate(d);
    EXPECT_EQ(c.expected, DescribeProblems(QJT_CheckDictionary(d.dtd)));
  }
}

TEST(DictionaryCheck, MessagesNameTheEntryAndTheEffect) {
  Dictionary d;
  d.attributes[1].type = "point";
  d.domains[1].base = 1500;
  const std::vector<QJT_DictionaryProblem> problems = QJT_CheckDictionary(d.dtd);
  ASSERT_EQ(2u, problems.size());
  EXPECT_EQ(
      "domain 1 \"Network\": base is 1500, not 1000; the decoder files the kinds of its attributes under "
      "1500 to "
      "1503, so attributes 1000 to 1003 take another entry's kind or none, and then their values are dropped",
      problems[0].message);
  EXPECT_EQ(
      "domain 1 \"Network\": attribute 1001 \"Level\" has type \"point\", which names no kind; its values "
      "are "
      "dropped on every message",
      problems[1].message);
}

// What the problems say happens does happen: the decoder drops the values of
// an attribute of unknown type, and of a domain with a wrong base, and EnumName
// finds no name for an enumerated type the check reports as not found.
TEST(DictionaryCheck, ReportedEffectsHappenWhenDecoding) {
  cQJT_BufferEncoder encoder;
  QJT_OutputInterface* out = nullptr;
  encoder.EncodeBegin(1, out);
  out->StartTransaction();
  out->ModifyObject(QJT_UID(1000, 1));
  out->SetAttributeString(1000, "a");
  out->SetAttributeShort(1001, 3);
  out->SetAttributeShort(1002, 1);
  out->EndObjectUpdate();
  out->EndTransaction();
  QJT_String message;
  encoder.EncodeEnd(message);
  const std::string sent(message);

  auto decode = [&sent](const QJT_DTD& dtd) {
    qjt_test::Recorder recorder;
    std::vector<char> copy(sent.begin(), sent.end());
    copy.push_back('\0');
    cQJT_BufferDecoder decoder(0, dtd);
    EXPECT_EQ(0, decoder.Decode(copy.data(), &recorder));
    return recorder.log;
  };

  Dictionary clean;
  const std::string all = decode(clean.dtd);
  EXPECT_NE(std::string::npos, all.find("Short(1001,3)"));

  Dictionary unknown;
  unknown.attributes[1].type = "point";
  const std::string dropped = decode(unknown.dtd);
  EXPECT_EQ(std::string::npos, dropped.find("(1001,"));
  EXPECT_NE(std::string::npos, dropped.find("String(1000,"));

  Dictionary base;
  base.domains[1].base = 1500;
  const std::string misfiled = decode(base.dtd);
  EXPECT_EQ(std::string::npos, misfiled.find("String(")) << misfiled;
  EXPECT_EQ(std::string::npos, misfiled.find("Short(")) << misfiled;

  Dictionary caseBlind;
  caseBlind.attributes[2].type = "nete_status";
  EXPECT_NE(std::string::npos, decode(caseBlind.dtd).find("Short(1002,1)"));
  EXPECT_STREQ("", static_cast<const char*>(cQJT_BufferDecoder(0, caseBlind.dtd).EnumName(1002, 1)));
  EXPECT_STREQ("Built", static_cast<const char*>(cQJT_BufferDecoder(0, clean.dtd).EnumName(1002, 1)));
}

}  // namespace
