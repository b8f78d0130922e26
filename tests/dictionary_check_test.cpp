/*
 * Runs QJT_CheckDictionary over dictionaries built in memory and compares its findings, turned to
 * text by DescribeProblems, with the expected lines. The table-driven tests start each row from a
 * fresh fixture, alter it and compare the whole text, so an extra or misplaced problem fails as
 * well as a missing one. Another test decodes one encoded message with altered dictionaries to
 * show that the reported effects occur. The last builds random dictionaries from a fixed seed and
 * holds the check against the enumerator search, the dictionary copy and the filter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dictionary/enumerator_lookup.h"
#include "problem_text.h"
#include "qjt/decoder.h"
#include "qjt/dictionary.h"
#include "qjt/dictionary_builder.h"
#include "qjt/dictionary_check.h"
#include "qjt/encoder.h"
#include "qjt/filter.h"
#include "qjt/filter_builder.h"
#include "recorder.h"

namespace {

// A clean two-domain dictionary that each case breaks in one place.
struct Dictionary {
  // These belong to domain 1, so the entry at index j has number 1000 + j: Label is 1000 and Flags
  // is 1003. The last two types must match enumerator names below, or their attributes are of
  // unknown type.
  QJT_DTDAttribute attributes[4] = {
      {"Label", "string"}, {"Level", "short"}, {"Status", "NetE_Status"}, {"Flags", "NetE_Flags"}};
  // 1003 is left out on purpose of no rule: an attribute that no object lists is still a clean
  // dictionary.
  std::int32_t cableAttributes[3] = {1000, 1001, 1002};
  // The target 1001 is an object type number, not an attribute: domain 1, entry 1, which is Pole.
  QJT_DTDRelation relations[1] = {{7, 1001}};
  // Pole shows that a null array with a count of 0 is a valid empty array; null becomes a layout
  // problem when the count says otherwise.
  QJT_DTDObject objects[2] = {{"Cable", cableAttributes, 3, relations, 1}, {"Pole", nullptr, 0, nullptr, 0}};
  const char* statusValues[2] = {"Planned", "Built"};
  const char* flagValues[2] = {"Visible", "Damaged"};
  // The last field is the kind; 0 and 1 both pass the check, while 2 is reported.
  QJT_DTDEnumerator enumerators[2] = {{"NetE_Status", statusValues, 2, 0}, {"NetE_Flags", flagValues, 2, 1}};
  // The base must be the domain's index times 1000, hence 0 and 1000. The entries point into the
  // arrays above, so a mutation of those arrays shows through dtd without further wiring.
  QJT_DTDDomain domains[2] = {{"Sys", "System", 0, nullptr, 0, nullptr, 0, nullptr, 0},
                              {"Net", "Network", 1000, objects, 2, attributes, 4, enumerators, 2}};
  QJT_DTD dtd{domains, 2};

  // Copying is ruled out because the pointers in a copy would still lead to the arrays of the
  // original, so a mutation would reach the wrong object.
  Dictionary() = default;
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;
};

using qjt_test::DescribeProblems;

// Also fixes the lower limit: no domains at all, given as null with count 0, is clean.
TEST(DictionaryCheck, CleanDictionaryHasNoProblems) {
  Dictionary d;
  EXPECT_EQ("", DescribeProblems(QJT_CheckDictionary(d.dtd)));
  const QJT_DTD empty{nullptr, 0};
  EXPECT_EQ("", DescribeProblems(QJT_CheckDictionary(empty)));
}

// One row: mutate alters a fresh fixture and expected is the complete text, one problem to a line.
// A line gives the kind of problem, the domain after d, the table with entry and item in brackets,
// the number after n, then the other entry after o for duplicates and the quoted name. A -1 stands
// where an index or number does not apply.
struct BreakCase {
  const char* what;
  std::function<void(Dictionary&)> mutate;
  const char* expected;
};

TEST(DictionaryCheck, EachFaultIsReportedWhereItStands) {
  // Numbers follow from place: attribute[1] of domain 1 is 1 * 1000 + 1 = 1001. One change may
  // give several lines, since other entries depend on it: with the name of enumerators[1] gone,
  // attribute 1003 loses its type, and the attribute line comes before the enumerator line. The
  // two base rows differ in the mark after the kind: it is there for a domain with attributes and
  // absent for one without.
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
         // Domain 0 gets a table of one entry, the NetE_Flags entry of domain 1, so the name now
         // stands in both domains. A search in domain order meets the one in domain 0 first, which
         // is why the problem is placed on the later entry, in domain 1.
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
         // Four tables are broken at once to fix the order of the report: domain, object,
         // attribute, then enumerator value. The value line has n1, the index of the value in its
         // list, where objects and attributes have their full number.
         d.domains[0].name = nullptr;
         d.objects[1].name = nullptr;
         d.attributes[0].name = nullptr;
         d.statusValues[1] = nullptr;
       },
       "null name d0 domain[-1][-1] n-1\nnull name d1 object[1][-1] n1001\nnull name d1 attribute[0][-1] "
       "n1000\n"
       "null name d1 enumerator[0][1] n1"},
  };
  // The fixture is built inside the loop, so no mutation carries over into the next row.
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.what);
    Dictionary d;
    c.mutate(d);
    EXPECT_EQ(c.expected, DescribeProblems(QJT_CheckDictionary(d.dtd)));
  }
}

// Attribute 0 and 991..999 of domain 0 never reach a consumer as such: an
// empty place (no name, no type) is how a dictionary steps over them, and
// anything declared there is a problem that drops values.
TEST(DictionaryCheck, NumbersWithoutDeliveryStayEmpty) {
  // Name and type can each be null on their own, as either one alone makes the place count as
  // declared: the row for 999 has just a type, the row for 998 just a name. Number -1 declares
  // nothing extra and must be clean.
  struct Case {
    std::int32_t number;  // declared, besides 1 and 990
    const char* name;
    const char* type;
    const char* expected;
  };
  const Case cases[] = {
      {-1, nullptr, nullptr, ""},
      {0, "Zero", "long", "undelivered number! d0 attribute[0][-1] n0 'Zero'"},
      {991, "Head", "long", "undelivered number! d0 attribute[991][-1] n991 'Head'"},
      {995, "Parent", "QJT_UID", "undelivered number! d0 attribute[995][-1] n995 'Parent'"},
      {999, nullptr, "long", "undelivered number! d0 attribute[999][-1] n999"},
      {998, "Shape", nullptr, "undelivered number! d0 attribute[998][-1] n998 'Shape'"},
  };
  // The attributes keep c_str() pointers into these strings, so the vector gets its full size here
  // and must not grow or change afterwards. 991 elements make index 990 valid.
  std::vector<std::string> names(991);
  // Every name differs, as repeated names would add duplicate problems to the expected text.
  for (std::size_t j = 0; j < names.size(); ++j) names[j] = "a" + std::to_string(j);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    // A full thousand places, so that 991 to 999 exist as entries of the table. They start without
    // name and type, the form in which a dictionary steps over a number.
    std::vector<QJT_DTDAttribute> attributes(1000, QJT_DTDAttribute{nullptr, nullptr});
    for (std::size_t j = 1; j <= 990; ++j) attributes[j] = {names[j].c_str(), "long"};
    if (c.number >= 0) attributes[static_cast<std::size_t>(c.number)] = {c.name, c.type};
    // With one domain of base 0, the index in the table is the attribute number itself.
    QJT_DTDDomain domain{"", "Sys", 0, nullptr, 0, attributes.data(), 1000, nullptr, 0};
    EXPECT_EQ(c.expected, DescribeProblems(QJT_CheckDictionary(QJT_DTD{&domain, 1})));
  }
  // An object type listing such a number is warned of.
  QJT_DTDAttribute one[2] = {{nullptr, nullptr}, {"One", "long"}};
  // The table ends at 1, so 0 is an empty place and 997 lies past the end. Both are still reported
  // as undelivered numbers and not as unknown attributes, each at its position in the list, 1 and
  // 2. The listed 1 is found and gives no line.
  std::int32_t listed[3] = {1, 0, 997};
  QJT_DTDObject object{"Box", listed, 3, nullptr, 0};
  QJT_DTDDomain domain{"", "Sys", 0, &object, 1, one, 2, nullptr, 0};
  EXPECT_EQ("undelivered number d0 object[0][1] n0 'Box'\nundelivered number d0 object[0][2] n997 'Box'",
            DescribeProblems(QJT_CheckDictionary(QJT_DTD{&domain, 1})));
}

// An array is unreadable when its count is negative, or when its pointer is null while the count
// is not 0. The check must report it with the count as the number and go on as if the array were
// empty.
TEST(DictionaryCheck, UnreadableArraysAreReportedAndNotRead) {
  // Later lines show what treating the array as empty leads to: without attributes, the three
  // numbers Cable lists are unknown, and without enumerators the types of 1002 and 1003 are. Null
  // objects give a single line, since lists and relations are reached through them. A fault in the
  // domain array itself has no domain to name, hence d-1.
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

// Holds the full wording, which the other tables do not compare. The base problem comes first
// although it was made second, as a domain is reported before its attributes.
TEST(DictionaryCheck, MessagesNameTheEntryAndTheEffect) {
  Dictionary d;
  d.attributes[1].type = "point";
  d.domains[1].base = 1500;
  const std::vector<QJT_DictionaryProblem> problems = QJT_CheckDictionary(d.dtd);
  // Must be an ASSERT, because the elements are indexed below.
  ASSERT_EQ(2u, problems.size());
  EXPECT_EQ(
      "domain 1 \"Network\": base is 1500, not 1000; the decoder files the kinds of its attributes under "
      "1500 to "
      "1503, so attributes 1000 to 1003 take another entry's kind or none (and then their values are "
      "dropped), "
      "while those it lands on take its kinds unless a later domain files its own",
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
  // One message serves all the dictionaries, so a difference in what the decoder delivers can come
  // from the dictionary alone.
  cQJT_BufferEncoder encoder;
  QJT_OutputInterface* out = nullptr;
  encoder.EncodeBegin(1, out);
  out->StartTransaction();
  // Type 1000 is Cable. Its three attributes get a string, a short and an enumerated value, where
  // 1 is the index of "Built".
  out->ModifyObject(QJT_UID(1000, 1));
  out->SetAttributeString(1000, "a");
  out->SetAttributeShort(1001, 3);
  out->SetAttributeShort(1002, 1);
  out->EndObjectUpdate();
  out->EndTransaction();
  QJT_String message;
  encoder.EncodeEnd(message);
  const std::string sent(message);

  // Decode takes a writable buffer, so each run gets its own terminated copy and its own recorder.
  // It must return 0 for the altered dictionaries too: dropped values are no decoding error.
  auto decode = [&sent](const QJT_DTD& dtd) {
    qjt_test::Recorder recorder;
    std::vector<char> copy(sent.begin(), sent.end());
    copy.push_back('\0');
    cQJT_BufferDecoder decoder(0, dtd);
    EXPECT_EQ(0, decoder.Decode(copy.data(), &recorder));
    return recorder.log;
  };

  Dictionary clean;
  // The baseline: 1001 does arrive with the clean dictionary, which gives the absence tested below
  // its meaning.
  const std::string all = decode(clean.dtd);
  EXPECT_NE(std::string::npos, all.find("Short(1001,3)"));

  Dictionary unknown;
  unknown.attributes[1].type = "point";
  const std::string dropped = decode(unknown.dtd);
  // The pattern starts at the parenthesis, so 1001 must be missing whichever setter would have
  // delivered it. The next line shows that the neighbouring attribute is unharmed.
  EXPECT_EQ(std::string::npos, dropped.find("(1001,"));
  EXPECT_NE(std::string::npos, dropped.find("String(1000,"));

  Dictionary base;
  // The kinds are now filed under 1500 to 1503, so 1000 to 1002 have none and all three values
  // must vanish, not just one.
  base.domains[1].base = 1500;
  const std::string misfiled = decode(base.dtd);
  EXPECT_EQ(std::string::npos, misfiled.find("String(")) << misfiled;
  EXPECT_EQ(std::string::npos, misfiled.find("Short(")) << misfiled;

  Dictionary caseBlind;
  // The two lookups differ: the kind is found ignoring case, so the value still arrives as a
  // short, while EnumName compares exactly and finds no name for it.
  caseBlind.attributes[2].type = "nete_status";
  EXPECT_NE(std::string::npos, decode(caseBlind.dtd).find("Short(1002,1)"));
  EXPECT_STREQ("", static_cast<const char*>(cQJT_BufferDecoder(0, caseBlind.dtd).EnumName(1002, 1)));
  EXPECT_STREQ("Built", static_cast<const char*>(cQJT_BufferDecoder(0, clean.dtd).EnumName(1002, 1)));
}

// ---- dictionaries of any shape

// Random dictionaries, unreadable arrays and clashing names included: the
// check reads nothing it must not (the sanitizers watch), every problem's
// place lies inside the table it names, a copy of the dictionary, with its
// unreadable arrays made empty, has no layout problem left, and a filter
// built over the copy reads only inside its bits whatever a message holds.
TEST(DictionaryCheck, AnyShapeIsCheckedCopiedAndFilteredWithinBounds) {
  // The seed is fixed and the standard defines the output of mt19937, so a failing round, shown by
  // its trace, comes back on every run.
  std::mt19937 random(12345);
  // Gives 0 to n - 1; n must be above 0. Plain modulo is used, so the numbers do not depend on a
  // library's distribution.
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Both tables have nine entries, matching the pick(9) calls that index them; a change of length
  // must be made there too. So few names make clashes frequent, and some differ just in case or in
  // the E before the underscore.
  const char* const names[] = {nullptr, "", "A", "B", "NetE_A", "NetE_B", "netE_a", "Net_A", "E_A"};
  const char* const types[] = {nullptr,  "long", "LONG",  "point", "NetE_A",
                               "nete_b", "E_A",  "Net_A", "string"};
  auto name = [&] { return names[pick(9)]; };
  // One time in eight a negative count from -1 to -3, otherwise 0 to most inclusive.
  auto count = [&](int most) { return pick(8) == 0 ? -1 - pick(3) : pick(most + 1); };

  // Objects of the types around the domains' edges, each with attributes
  // around them, for decoding through a filter over each dictionary.
  cQJT_BufferEncoder encoder;
  QJT_OutputInterface* out = nullptr;
  encoder.EncodeBegin(1, out);
  out->StartTransaction();
  // A domain gets at most three objects and there are at most three domains, so 1003 is the first
  // number past a full table and 3000 the first past the last domain. The attribute numbers below
  // do the same for tables of up to four.
  for (short type : {-1, 0, 1, 2, 3, 4, 999, 1000, 1001, 1003, 1004, 2000, 2002, 2005, 3000, 3004, 4000}) {
    out->ModifyObject(QJT_UID(type, 1));
    for (short attribute : {0, 1, 4, 5, 999, 1000, 1003, 1004, 1005, 2000, 2004, 3001, 3005, 4000}) {
      out->SetAttributeLong(attribute, 1);
    }
    // The target is one type further on, so that 999 relates to 1000, across the edge between two
    // domains.
    out->AddChildRelation(QJT_UID(static_cast<short>(type + 1), 2));
    out->EndObjectUpdate();
  }
  out->EndTransaction();
  QJT_String message;
  encoder.EncodeEnd(message);
  const std::string sweep(message);

  // Counts the rounds that had objects in domain 1, so that the test cannot pass by building
  // nearly empty dictionaries.
  int filteredWithObjects = 0;
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    const int domainCount = pick(4);
    std::vector<QJT_DTDDomain> domains(static_cast<std::size_t>(domainCount));
    // These vectors own what the raw pointers in the domains lead to and must outlive every use of
    // dtd in the round.
    std::vector<std::vector<QJT_DTDObject>> objects(domains.size());
    std::vector<std::vector<QJT_DTDAttribute>> attributes(domains.size());
    std::vector<std::vector<QJT_DTDEnumerator>> enumerators(domains.size());
    std::vector<std::vector<std::int32_t>> lists;
    std::vector<std::vector<QJT_DTDRelation>> relations;
    std::vector<std::vector<const char*>> values;
    // At most nine objects and six enumerators arise in a round, so 64 keeps the outer vectors
    // from growing while pointers into them are held.
    lists.reserve(64);
    relations.reserve(64);
    values.reserve(64);
    for (std::size_t d = 0; d < domains.size(); ++d) {
      QJT_DTDDomain& domain = domains[d];
      const char* const prefixes[] = {nullptr, "", "Net", "Srv"};
      domain.prefix = prefixes[pick(4)];
      domain.name = name();
      // One base in five is arbitrary; the others are the correct index times 1000.
      domain.base = pick(5) == 0 ? pick(3000) : static_cast<std::int32_t>(d) * 1000;
      for (int j = pick(4); j > 0; --j) {
        lists.emplace_back();
        // Gives -500 to 3499, so lists hold negative numbers and numbers past the last domain as
        // well as plausible ones.
        for (int k = pick(4); k > 0; --k) lists.back().push_back(pick(4000) - 500);
        relations.emplace_back();
        for (int k = pick(3); k > 0; --k) relations.back().push_back({k, pick(4000) - 500});
        // A count may be negative or smaller than its array, never larger.
        const auto listed = static_cast<std::int32_t>(lists.back().size());
        // Capped at the real size because a count that is too large cannot be told from a pointer,
        // and the check would rightly read past the array.
        const std::int32_t listCount = pick(6) == 0 ? std::min(count(3), listed) : listed;
        objects[d].push_back({name(), pick(6) == 0 ? nullptr : lists.back().data(), listCount,
                              relations.back().data(), static_cast<std::int32_t>(relations.back().size())});
      }
      for (int j = pick(5); j > 0; --j) attributes[d].push_back({name(), types[pick(9)]});
      for (int j = pick(3); j > 0; --j) {
        values.emplace_back();
        for (int k = pick(4); k > 0; --k) values.back().push_back(name());
        enumerators[d].push_back({name(), pick(6) == 0 ? nullptr : values.back().data(),
                                  static_cast<std::int32_t>(values.back().size()), pick(4) - 1});
      }
      domain.objects = pick(8) == 0 ? nullptr : objects[d].data();
      domain.objectCount = pick(8) == 0 ? count(4) : static_cast<std::int32_t>(objects[d].size());
      // A count above the real size, say 4 for 2 objects, is turned into a null array, which the
      // check can recognise without reading.
      if (domain.objectCount > static_cast<std::int32_t>(objects[d].size())) domain.objects = nullptr;
      domain.attributes = pick(8) == 0 ? nullptr : attributes[d].data();
      domain.attributeCount = static_cast<std::int32_t>(attributes[d].size());
      domain.enumerators = enumerators[d].data();
      domain.enumeratorCount = pick(8) == 0 ? -1 : static_cast<std::int32_t>(enumerators[d].size());
    }
    const QJT_DTD dtd{domains.data(), domainCount};

    for (const QJT_DictionaryProblem& p : QJT_CheckDictionary(dtd)) {
      SCOPED_TRACE(p.message);
      ASSERT_LT(p.domain, domainCount);
      // Problems of the dictionary or of a whole domain have -1 here and no index to hold against
      // a table.
      if (p.domain < 0 || p.entry < 0) continue;
      const QJT_DTDDomain& domain = domains[static_cast<std::size_t>(p.domain)];
      switch (p.table) {
        case QJT_DictionaryTable::kObject:
        // For a relation, entry is the index of the object that holds it, so both share one limit.
        case QJT_DictionaryTable::kRelation:
          EXPECT_LT(p.entry, domain.objectCount);
          break;
        case QJT_DictionaryTable::kAttribute:
          EXPECT_LT(p.entry, domain.attributeCount);
          break;
        case QJT_DictionaryTable::kEnumerator:
          EXPECT_LT(p.entry, domain.enumeratorCount);
          break;
        // Domain problems are expected to have entry -1 and to be skipped above, so arriving here
        // is a failure.
        case QJT_DictionaryTable::kDomain:
          ADD_FAILURE() << "a domain problem with an entry";
          break;
      }
    }

    const QJT_Dictionary copy(dtd);
    for (const QJT_DictionaryProblem& p : QJT_CheckDictionary(copy.GetDTD())) {
      // The two forms of unreadable array are told by the message text, null and below 0; a layout
      // problem of another wording is let through.
      EXPECT_FALSE(p.kind == QJT_DictionaryProblemKind::kLayout &&
                   p.message.find("null") != std::string::npos)
          << p.message;
      EXPECT_EQ(std::string::npos, p.message.find("below 0")) << p.message;
    }

    // The check reports an enumerated type as not found exactly when
    // EnumName's own search finds another or none (a duplicate in its own
    // table is reported as that instead).
    const QJT_DTD& copied = copy.GetDTD();
    std::set<std::pair<std::int32_t, std::int32_t>> notFound, duplicates;
    for (const QJT_DictionaryProblem& p : QJT_CheckDictionary(copied)) {
      // Item -1 means the enumerated type itself; a problem with one of its values has the value's
      // index there.
      if (p.table != QJT_DictionaryTable::kEnumerator || p.item != -1) continue;
      if (p.kind == QJT_DictionaryProblemKind::kEnumeratorNotFound) notFound.insert({p.domain, p.entry});
      if (p.kind == QJT_DictionaryProblemKind::kDuplicateName) duplicates.insert({p.domain, p.entry});
    }
    // Walks all enumerators, not just the reported ones, so a missing report fails as surely as a
    // needless one.
    for (std::int32_t d = 0; d < copied.domainCount; ++d) {
      for (std::int32_t e = 0; e < copied.domains[d].enumeratorCount; ++e) {
        const QJT_DTDEnumerator& enumerator = copied.domains[d].enumerators[e];
        if (enumerator.name == nullptr || *enumerator.name == '\0' || duplicates.count({d, e}) != 0) continue;
        // Compares addresses, as a search that ends at another entry of the same name has also not
        // found this one.
        EXPECT_EQ(qjt::FindEnumerator(copied, enumerator.name) != &enumerator, notFound.count({d, e}) != 0)
            << d << "/" << e << " " << enumerator.name;
      }
    }

    // Filter bits built over the copy hold every bit a filter over it reads.
    QJT_FilterBuilder choice(copied);
    // Numbers are made from the indices and not from the base, which may be arbitrary here. About
    // half the domains also get an empty choice of global attributes, so both ways of building are
    // run.
    for (std::int32_t d = 0; d < copied.domainCount; ++d) {
      for (std::int32_t j = 0; j < copied.domains[d].objectCount; ++j) choice.AllowObject(d * 1000 + j);
      if (pick(2) == 0) choice.SetGlobalAttributes(d, {});
    }
    QJT_FilterBits bits;
    ASSERT_TRUE(choice.Build(&bits, nullptr));
    qjt_test::Recorder recorder;
    // The filter is given addresses of the recorder, the bits and the dictionary, all declared
    // earlier and so destroyed after it.
    QJT_Filter filter(&recorder, &bits.GetFilterData(), &copied);
    std::vector<char> text(sweep.begin(), sweep.end());
    text.push_back('\0');
    // The result is not looked at: a random dictionary need not suit the message, and what counts
    // is which memory is read on the way.
    cQJT_BufferDecoder(0, copied).Decode(text.data(), &filter);
    if (copied.domainCount > 1 && copied.domains[1].objectCount > 0) ++filteredWithObjects;
  }
  EXPECT_GT(filteredWithObjects, 50);
}

}  // namespace
