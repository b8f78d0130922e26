/*
 * Checks the dictionary builder, the copying and moving of built dictionaries, and what happens to
 * entries that do not fit together. One dictionary of three domains is written twice, as raw
 * structures in kRaw and as builder calls in Declare, and the two must give the same listing and
 * the same calls for one encoded message. Most builder tests start from Declare, add a wrong or
 * doubtful entry and compare the problems that Build lists with a compact text. Names and numbers
 * are matched when Build runs, not when an entry is added, so declarations may refer to later
 * ones. The remaining tests deal with the numbering of attributes at the ends of a domain and with
 * arrays that cannot be read.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dictionary/kind_table.h"
#include "listing.h"
#include "problem_text.h"
#include "qjt/decoder.h"
#include "qjt/dictionary_builder.h"
#include "qjt/encoder.h"
#include "recorder.h"

namespace {

// ---- one dictionary, written both ways

const QJT_DTDAttribute kNetAttributes[] = {
    {"Label", "string"},       {"Code", "char"},          {"Level", "short"},
    {"Length", "long"},        {"Weight", "double"},      {"Position", "QJT_Point"},
    {"Owner", "QJT_UID"},      {"Installed", "dateTime"}, {"Active", "bool"},
    {"Span", "QJT_Measure"},   {"Sag", "QJT_DMeasure"},   {"Bearing", "QJT_Angle"},
    {"Status", "NetE_Status"}, {"Notes", "multi string"}, {"Series", "multi double"},
};
const QJT_DTDAttribute kSrvAttributes[] = {{"Height", "long"}, {"Flags", "SrvE_Flags"}};
// Lists the fifteen attributes of its own domain and then 2000, which is Height in the third
// domain: an object type may use attributes from elsewhere.
const std::int32_t kCableAttributes[] = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007,
                                         1008, 1009, 1010, 1011, 1012, 1013, 1014, 2000};
const std::int32_t kPoleAttributes[] = {1000, 1005, 2001};
const std::int32_t kMarkerAttributes[] = {2000, 2001};
// Pairs of a relation number and the number of the object type it leads to: 1001 is Pole, the
// second type of its domain, and 2000 is Marker in the domain after it.
const QJT_DTDRelation kCableRelations[] = {{1, 1001}, {2, 2000}};
// The counts are written by hand and must match the arrays. Duct shows the empty case, a null
// array with the count 0.
const QJT_DTDObject kNetObjects[] = {
    {"Cable", kCableAttributes, 16, kCableRelations, 2},
    {"Pole", kPoleAttributes, 3, nullptr, 0},
    {"Duct", nullptr, 0, nullptr, 0},
};
const QJT_DTDObject kSrvObjects[] = {{"Marker", kMarkerAttributes, 2, nullptr, 0}};
const char* const kStatusValues[] = {"Planned", "Built", "Removed"};
const char* const kFlagValues[] = {"Visible", "Damaged", "Verified"};
// The last field separates the two forms of enumerator: 0 here for a list, where a value is an
// index, and 1 in kSrvEnums for a set of bits.
const QJT_DTDEnumerator kNetEnums[] = {{"NetE_Status", kStatusValues, 3, 0}};
const QJT_DTDEnumerator kSrvEnums[] = {{"SrvE_Flags", kFlagValues, 3, 1}};
// The base of a domain is its index times 1000, and an entry's number is that base plus its place
// in the array.
const QJT_DTDDomain kDomains[] = {
    {"Sys", "System", 0, nullptr, 0, nullptr, 0, nullptr, 0},
    {"Net", "Network", 1000, kNetObjects, 3, kNetAttributes, 15, kNetEnums, 1},
    {"Srv", "Survey", 2000, kSrvObjects, 1, kSrvAttributes, 2, kSrvEnums, 1},
};
const QJT_DTD kRaw = {kDomains, 3};

// The same dictionary through the builder: attributes of every kind, lists
// by number and by name, names found in another domain, a relation to a type
// declared later.
QJT_DictionaryBuilder Declare() {
  using K = QJT_AttributeKind;
  QJT_DictionaryBuilder b;
  b.AddDomain(0, "Sys", "System");
  b.AddDomain(1, "Net", "Network");
  b.AddDomain(2, "Srv", "Survey");
  b.AddAttribute(1, "Label", K::kString);
  b.AddAttribute(1, "Code", K::kChar);
  b.AddAttribute(1, "Level", K::kShort);
  b.AddAttribute(1, "Length", K::kLong);
  b.AddAttribute(1, "Weight", K::kDouble);
  b.AddAttribute(1, "Position", K::kPoint);
  b.AddAttribute(1, "Owner", K::kUID);
  b.AddAttribute(1, "Installed", K::kDateTime);
  b.AddAttribute(1, "Active", K::kBool);
  b.AddAttribute(1, "Span", K::kMeasure);
  b.AddAttribute(1, "Sag", K::kDMeasure);
  b.AddAttribute(1, "Bearing", K::kAngle);
  // Names an enumerator that is added three calls later; a type given by name is looked up in
  // Build.
  b.AddAttribute(1, "Status", "NetE_Status");
  b.AddAttribute(1, "Notes", K::kMultiString);
  b.AddAttribute(1, "Series", K::kMultiDouble);
  b.AddEnumerator(1, "NetE_Status", QJT_EnumeratorKind::kList, {"Planned", "Built", "Removed"});
  // AddObject returns the number of the new type, here 1000, which the first relation uses below.
  // "Height" is not in this domain, nor declared yet; Build finds it in domain 2 as 2000.
  const std::int32_t cable = b.AddObject(1, "Cable",
                                         {"Label", 1001, "Level", 1003, 1004, "Position", 1006, 1007, 1008,
                                          1009, 1010, 1011, "Status", 1013, 1014, "Height"});
  // Mixes a number, a name of its own domain and a name of another one. "Flags" must come out as
  // 2001, as in kPoleAttributes.
  b.AddObject(1, "Pole", {1000, "Position", "Flags"});
  b.AddObject(1, "Duct");
  b.AddRelation(cable, 1, "Pole");
  b.AddRelation("Cable", 2, "Marker");  // declared below
  b.AddAttribute(2, "Height", K::kLong);
  b.AddAttribute(2, "Flags", "SrvE_Flags");
  b.AddEnumerator(2, "SrvE_Flags", QJT_EnumeratorKind::kBitSet, {"Visible", "Damaged", "Verified"});
  b.AddObject(2, "Marker", {"Height", "Flags"});
  return b;
}

// A message with a value of every kind of the dictionary above.
std::string Message() {
  cQJT_BufferEncoder encoder;
  QJT_OutputInterface* out = nullptr;
  encoder.EncodeBegin(3, out);
  out->StartTransaction();
  out->AddObject(QJT_UID(1000, 1));
  out->SetAttributeString(1000, "text");
  out->SetAttributeChar(1001, 'K');
  out->SetAttributeShort(1002, -3);
  out->SetAttributeLong(1003, 125000);
  out->SetAttributeDouble(1004, 17.25);
  out->SetAttributePoint(1005, QJT_Point(-1200, 3400));
  out->SetAttributeUID(1006, QJT_UID(1001, 7));
  out->SetAttributeDateTime(1007, "2026-12-22T10:30:00");
  out->SetAttributeBool(1008, true);
  out->SetAttributeMeasure(1009, QJT_Measure(80));
  out->SetAttributeDMeasure(1010, QJT_DMeasure(0.125));
  out->SetAttributeAngle(1011, QJT_Angle(450000));
  // Index 1 in the list of NetE_Status, which is "Built".
  out->SetAttributeShort(1012, 1);
  out->SetAttributeString(1013, "a|b");
  out->SetAttributeString(1014, "1.5|2");
  out->SetAttributeLong(2000, 12);
  // 5 is 1 + 4, the first and third bits, so the name of this value is "Visible|Verified".
  out->SetAttributeShort(2001, 5);
  out->AddChildRelation(QJT_UID(1001, 7));
  out->EndObjectUpdate();
  out->EndTransaction();
  QJT_String message;
  encoder.EncodeEnd(message);
  return std::string(message);
}

// Besides the calls, the result holds the names of the two enumerated values in the message. Equal
// strings therefore mean that the attribute kinds and the enumerators of two dictionaries agree.
std::string Decode(const QJT_DTD& dtd) {
  std::string text = Message();
  qjt_test::Recorder recorder;
  cQJT_BufferDecoder decoder(0, dtd);
  EXPECT_EQ(0, decoder.Decode(&text[0], &recorder));
  return recorder.log + "|" + static_cast<const char*>(decoder.EnumName(1012, 1)) + "|" +
         static_cast<const char*>(decoder.EnumName(2001, 5));
}

TEST(DictionaryBuilder, BuildsWhatTheRawStructuresSay) {
  QJT_Dictionary built;
  std::vector<QJT_DictionaryProblem> problems;
  ASSERT_TRUE(Declare().Build(&built, &problems));
  // The message after << is evaluated only if the expectation fails, so front() is not called on
  // an empty vector.
  EXPECT_TRUE(problems.empty()) << problems.front().message;

  EXPECT_EQ(qjt_test::DictionaryListing(kRaw, "raw"), qjt_test::DictionaryListing(built.GetDTD(), "built"));
  const std::string expected = Decode(kRaw);
  // Makes sure that the shared expectation is a real one; two dictionaries that both failed to
  // name their values would otherwise compare equal.
  EXPECT_NE(std::string::npos, expected.find("Built|Visible|Verified"));
  EXPECT_EQ(expected, Decode(built.GetDTD()));

  // A copy of the raw structures is the same dictionary as well.
  const QJT_Dictionary copy(kRaw);
  // Different addresses show that the copy has arrays of its own and does not borrow those of
  // kRaw.
  EXPECT_NE(kRaw.domains, copy.GetDTD().domains);
  EXPECT_EQ(qjt_test::DictionaryListing(kRaw, "raw"), qjt_test::DictionaryListing(copy.GetDTD(), "copy"));
  EXPECT_EQ(expected, Decode(copy.GetDTD()));
}

TEST(DictionaryBuilder, EveryKindNamesATypeOfThatKind) {
  using K = QJT_AttributeKind;
  const struct {
    K kind;
    std::uint8_t code;
  } cases[] = {
      {K::kChar, qjt::kKindChar},
      {K::kShort, qjt::kKindShort},
      {K::kLong, qjt::kKindLong},
      {K::kString, qjt::kKindString},
      {K::kMultiString, qjt::kKindString},
      {K::kMultiDouble, qjt::kKindString},
      {K::kDouble, qjt::kKindDouble},
      {K::kPoint, qjt::kKindPoint},
      {K::kUID, qjt::kKindUID},
      {K::kDateTime, qjt::kKindDateTime},
      {K::kBool, qjt::kKindBool},
      {K::kMeasure, qjt::kKindMeasure},
      {K::kDMeasure, qjt::kKindDMeasure},
      {K::kAngle, qjt::kKindAngle},
  };
  // The resolver gets an empty dictionary, so the type names must be known by themselves and not
  // through a declared enumerator. Both multi kinds resolve to the string code.
  qjt::KindResolver resolver(QJT_DTD{nullptr, 0});
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // Checked first, and fatally, because the name is handed to the resolver in the next step.
    ASSERT_NE(nullptr, QJT_AttributeTypeName(c.kind));
    EXPECT_EQ(c.code, resolver.Resolve(QJT_AttributeTypeName(c.kind)));
  }
  // The table above has fourteen kinds, so 14 is the first value past the enumeration and -1 the
  // one before it; both get a null name instead of a read outside the names.
  EXPECT_EQ(nullptr, QJT_AttributeTypeName(static_cast<K>(14)));
  EXPECT_EQ(nullptr, QJT_AttributeTypeName(static_cast<K>(-1)));
}

// The dictionary and everything it points to stay where they are when the
// dictionary moves; a decoder built on it goes on working.
TEST(DictionaryBuilder, MovingKeepsTheDictionaryInPlace) {
  QJT_Dictionary built;
  ASSERT_TRUE(Declare().Build(&built, nullptr));
  // Compared by address below. A decoder or caller that holds this pointer depends on it staying
  // the same through moves.
  const QJT_DTD* dtd = &built.GetDTD();
  const std::string expected = Decode(*dtd);

  std::vector<QJT_Dictionary> kept;
  kept.push_back(std::move(built));
  kept.emplace_back(kRaw);
  kept.emplace_back(kRaw);  // the vector grows and moves its elements
  EXPECT_EQ(dtd, &kept[0].GetDTD());
  // Reads the source of the move on purpose: it must remain a usable dictionary without domains,
  // not one that still points to what it gave away.
  EXPECT_EQ(0, built.GetDTD().domainCount);
  EXPECT_EQ(expected, Decode(kept[0].GetDTD()));

  QJT_Dictionary assigned;
  assigned = std::move(kept[0]);
  EXPECT_EQ(dtd, &assigned.GetDTD());
  EXPECT_EQ(expected, Decode(assigned.GetDTD()));
}

// ---- refusals

using qjt_test::DescribeProblems;

struct RefusalCase {
  const char* what;
  std::function<void(QJT_DictionaryBuilder&)> declare;
  // One line per problem, as DescribeProblems writes it. For example "unknown name d2 object[1][1]
  // n-1 'Heigth'" means domain 2, its second object type, position 1 in that type's list, no
  // number, and the name in question; -1 stands where a part does not apply.
  const char* expected;
  bool onlyDrops = false;  // SetAllowDrops(true) lets it build
};

TEST(DictionaryBuilder, RefusesAndNamesTheEntry) {
  const RefusalCase cases[] = {
      {"domain index", [](QJT_DictionaryBuilder& b) { b.AddDomain(33, "X", "Far"); },
       "invalid d33 domain[-1][-1] n33 'Far'"},
      {"domain twice", [](QJT_DictionaryBuilder& b) { b.AddDomain(1, "Net", "Again"); },
       "invalid d1 domain[-1][-1] n1 'Again'"},
      {"undeclared domain",
       [](QJT_DictionaryBuilder& b) { b.AddAttribute(4, "Depth", QJT_AttributeKind::kLong); },
       "unknown number d4 attribute[-1][-1] n4 'Depth'"},
      {"unknown type", [](QJT_DictionaryBuilder& b) { b.AddAttribute(2, "Where", "point"); },
       "unknown type! d2 attribute[2][-1] n2002 'point'", true},
      {"enumerated type never declared",
       [](QJT_DictionaryBuilder& b) { b.AddAttribute(2, "Mode", "SrvE_Mode"); },
       "unknown type! d2 attribute[2][-1] n2002 'SrvE_Mode'", true},

      {"kind outside the enumeration",
       [](QJT_DictionaryBuilder& b) { b.AddAttribute(2, "Odd", static_cast<QJT_AttributeKind>(99)); },
       "invalid d2 attribute[-1][-1] n99 'Odd'"},
      {"enumerator kind",
       [](QJT_DictionaryBuilder& b) {
         b.AddEnumerator(2, "SrvE_Mode", static_cast<QJT_EnumeratorKind>(2), {"A"});
       },
       "invalid d2 enumerator[1][-1] n2 'SrvE_Mode'"},
      {"unknown attribute name",
       [](QJT_DictionaryBuilder& b) {
         // "Height" at position 0 is found, so the misspelled "Heigth" is reported at position 1.
         // Stake follows Marker in the domain, which makes it object[1].
         b.AddObject(2, "Stake", {"Height", "Heigth"});
       },
       "unknown name d2 object[1][1] n-1 'Heigth'"},
      {"unknown attribute number",
       [](QJT_DictionaryBuilder& b) {
         // Domain 2 has just 2000 and 2001, so 2002 is the first number without an attribute.
         b.AddObject(2, "Stake", {2000, 2002});
       },
       "unknown number d2 object[1][1] n2002"},
      {"attribute name in two other domains",
       [](QJT_DictionaryBuilder& b) {
         // With "Height" now in domains 0 and 2, a type in domain 1 can no longer tell which is
         // meant. That hits Cable's existing entry at position 15 as well as the new Mast. Marker
         // is not listed, since a name found in its own domain is not ambiguous.
         b.AddAttribute(0, "Height", QJT_AttributeKind::kLong);
         b.AddObject(1, "Mast", {"Height"});
       },
       "ambiguous name d1 object[0][15] n-1 'Height'\nambiguous name d1 object[3][0] n-1 'Height'"},
      {"relation of an unknown object type",
       [](QJT_DictionaryBuilder& b) { b.AddRelation("Tower", 3, "Pole"); },
       "unknown name d-1 relation[-1][-1] n-1 'Tower'"},
      {"relation to an unknown object type", [](QJT_DictionaryBuilder& b) { b.AddRelation(2000, 3, 2007); },
       "unknown number d2 relation[0][0] n2007"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    QJT_DictionaryBuilder b = Declare();
    c.declare(b);
    // Starts out filled so that the checks after the failed Build can see whether it was touched:
    // the same address and still three domains.
    QJT_Dictionary out(kRaw);
    const QJT_DTD* before = &out.GetDTD();
    std::vector<QJT_DictionaryProblem> problems;
    EXPECT_FALSE(b.Build(&out, &problems));
    EXPECT_EQ(c.expected, DescribeProblems(problems));
    for (const QJT_DictionaryProblem& problem : problems)
      EXPECT_TRUE(QJT_DictionaryProblemStopsBuild(problem));
    EXPECT_EQ(before, &out.GetDTD());
    EXPECT_EQ(3, out.GetDTD().domainCount);

    // Allowing drops builds only where every problem drops values alone,
    // and lists the same problems.
    b.SetAllowDrops(true);
    std::vector<QJT_DictionaryProblem> allowed;
    EXPECT_EQ(c.onlyDrops, b.Build(&out, &allowed));
    EXPECT_EQ(c.expected, DescribeProblems(allowed));
    // Asks the builder, whose answer depends on the drops setting, whereas the free function used
    // above judges by the strict rule.
    for (const QJT_DictionaryProblem& problem : allowed) EXPECT_EQ(!c.onlyDrops, b.StopsBuild(problem));
  }
}

// A dictionary with an attribute of a type the library does not know (one
// of a newer version, say) decodes everything else; the attribute's values
// are dropped and counted.
TEST(DictionaryBuilder, AllowingDropsDecodesAllButTheDroppedValues) {
  QJT_DictionaryBuilder b = Declare();
  b.AddAttribute(2, "Depth", "QJT_Volume");  // 2002
  // Becomes object type 2001, after Marker, and is the type used for the object in the message.
  b.AddObject(2, "Stake", {"Depth", "Height"});
  QJT_Dictionary strict;
  EXPECT_FALSE(b.Build(&strict, nullptr));
  b.SetAllowDrops(true);
  QJT_Dictionary allowing;
  ASSERT_TRUE(b.Build(&allowing, nullptr));

  cQJT_BufferEncoder encoder;
  QJT_OutputInterface* out = nullptr;
  encoder.EncodeBegin(3, out);
  out->StartTransaction();
  out->AddObject(QJT_UID(2001, 1));
  // Its type has no known kind, so this value is the one to be dropped. The one after it must
  // still arrive, which shows that the decoder finds its place again behind a value it cannot
  // read.
  out->SetAttributeLong(2002, 7);
  out->SetAttributeLong(2000, 12);
  out->EndObjectUpdate();
  out->EndTransaction();
  QJT_String message;
  encoder.EncodeEnd(message);

  qjt_test::Recorder recorder;
  QJT_DecodeReport report;
  EXPECT_EQ(0, cQJT_BufferDecoder(0, allowing.GetDTD()).Decode(message, &recorder, &report));
  EXPECT_EQ("StartTransaction(3)\nAddObject(2001:1)\nLong(2000,12)\nEndObjectUpdate\nEndTransaction(3)\n",
            recorder.log);
  EXPECT_EQ(1u, report.noKindDropped);
  EXPECT_EQ(2002, report.firstNoKindAttribute);
}

TEST(DictionaryBuilder, MessagesSayWhatIsWrongWithWhichEntry) {
  QJT_DictionaryBuilder b = Declare();
  b.AddObject(2, "Stake", {"Height", "Heigth"});
  // Declared after Stake but reported before it: problems come in the order of the object types,
  // 2000 before 2001, not in the order of the calls.
  b.AddRelation(2000, 3, "Tower");
  std::vector<QJT_DictionaryProblem> problems;
  QJT_Dictionary out;
  EXPECT_FALSE(b.Build(&out, &problems));
  ASSERT_EQ(2u, problems.size());
  EXPECT_EQ(
      "domain 2 \"Survey\": object type 2000 \"Marker\": relation 3 leads to object type \"Tower\", which no "
      "domain declares",
      problems[0].message);
  EXPECT_EQ(
      "domain 2 \"Survey\": object type 2001 \"Stake\" lists at position 1 attribute \"Heigth\", which no "
      "domain declares",
      problems[1].message);
}

// Problems that lose no value are listed but do not stop the build.
TEST(DictionaryBuilder, BuildsDespiteWarningsAndListsThem) {
  QJT_DictionaryBuilder b = Declare();
  // The second "Code" takes the next place, entry 15 with number 1015, and the problem's o1 is the
  // entry of the first one, 1001. Numbers stay distinct, so no value is lost and the entry is
  // kept, for sixteen attributes in all.
  b.AddAttribute(1, "Code", QJT_AttributeKind::kDouble);  // a second "Code" in domain 1
  b.AddEnumerator(2, "Srv_Mode", QJT_EnumeratorKind::kList, {"On", "Off"});
  QJT_Dictionary out;
  std::vector<QJT_DictionaryProblem> problems;
  ASSERT_TRUE(b.Build(&out, &problems));
  EXPECT_EQ(
      "duplicate name d1 attribute[15][-1] n1015 o1 'Code'\nenumerated type not found d2 enumerator[1][-1] "
      "n-1 "
      "'Srv_Mode'",
      DescribeProblems(problems));
  EXPECT_EQ(16, out.GetDTD().domains[1].attributeCount);
  for (const QJT_DictionaryProblem& problem : problems)
    EXPECT_FALSE(QJT_DictionaryProblemStopsBuild(problem));
}

TEST(DictionaryBuilder, DomainsLeftOutAreEmpty) {
  QJT_DictionaryBuilder b;
  b.AddDomain(2, nullptr, "Late");
  // The comma operator runs the three calls from left to right and yields the last result. They
  // get 2000, 2001 and 2002, so the comparison is with the third.
  EXPECT_EQ(2002, (b.AddAttribute(2, "a", QJT_AttributeKind::kLong),
                   b.AddAttribute(2, "b", QJT_AttributeKind::kLong),
                   b.AddAttribute(2, "c", QJT_AttributeKind::kLong)));
  QJT_Dictionary out;
  std::vector<QJT_DictionaryProblem> problems;
  ASSERT_TRUE(b.Build(&out, &problems));
  EXPECT_EQ("null name d2 domain[-1][-1] n-1", DescribeProblems(problems));
  const QJT_DTD& dtd = out.GetDTD();
  // The count runs to the highest declared index, 2, so the two domains left out are present as
  // empty ones with their usual bases. The null prefix given for domain 2 is listed as a problem
  // but is kept as null.
  ASSERT_EQ(3, dtd.domainCount);
  EXPECT_STREQ("", dtd.domains[0].name);
  EXPECT_STREQ("", dtd.domains[1].prefix);
  EXPECT_EQ(1000, dtd.domains[1].base);
  EXPECT_EQ(nullptr, dtd.domains[2].prefix);
  EXPECT_EQ(2000, dtd.domains[2].base);
}

TEST(DictionaryBuilder, DomainThirtyTwoEndsAt32767) {
  QJT_DictionaryBuilder b;
  b.AddDomain(32, "Last", "Last");
  std::int32_t last = -1;
  // Domain 32 starts at 32000, so 768 attributes take 32000 to 32767, the largest signed 16-bit
  // number.
  for (int i = 0; i < 768; ++i) last = b.AddAttribute(32, "a", QJT_AttributeKind::kLong);
  EXPECT_EQ(32767, last);
  // Running out of numbers returns -1 at once, and Build also fails later with entry 768, so a
  // caller who ignores the return value still learns of it.
  EXPECT_EQ(-1, b.AddAttribute(32, "over", QJT_AttributeKind::kLong));
  std::vector<QJT_DictionaryProblem> problems;
  QJT_Dictionary out;
  EXPECT_FALSE(b.Build(&out, &problems));
  ASSERT_FALSE(problems.empty());
  EXPECT_EQ(QJT_DictionaryProblemKind::kInvalid, problems[0].kind);
  EXPECT_EQ(768, problems[0].entry);
}

// Domain 0 numbers its attributes around 0 and 991..999, whose values no
// message delivers, and leaves their places empty: what it builds checks
// clean, and the domain still ends at 999.
TEST(DictionaryBuilder, NeverNumbersAnAttributeThatIsNotDelivered) {
  QJT_DictionaryBuilder b;
  b.AddDomain(0, "", "Sys");
  std::vector<std::int32_t> numbers;
  // Number 0 is passed over, so i = 0 gets 1 and i = 989 gets 990. The next call would need 991,
  // which is held back, hence the -1 below although 991 to 999 are free.
  for (int i = 0; i < 990; ++i) {
    numbers.push_back(b.AddAttribute(0, ("a" + std::to_string(i)).c_str(), QJT_AttributeKind::kLong));
  }
  EXPECT_EQ(1, numbers.front());
  EXPECT_EQ(990, numbers.back());
  EXPECT_EQ(-1, b.AddAttribute(0, "over", QJT_AttributeKind::kLong));
  b.AddDomain(1, "", "Net");
  EXPECT_EQ(1000, b.AddAttribute(1, "first", QJT_AttributeKind::kLong));

  QJT_DictionaryBuilder fits;
  fits.AddDomain(0, "", "Sys");
  fits.AddAttribute(0, "one", QJT_AttributeKind::kLong);
  QJT_Dictionary out;
  std::vector<QJT_DictionaryProblem> problems;
  ASSERT_TRUE(fits.Build(&out, &problems));
  EXPECT_EQ("", DescribeProblems(problems));
  const QJT_DTDDomain& sys = out.GetDTD().domains[0];
  // One attribute gives a count of 2, because a number is the base plus the place in the array:
  // "one" has number 1 and needs an empty place before it. Code that walks these arrays must
  // expect null names and types.
  ASSERT_EQ(2, sys.attributeCount);
  EXPECT_EQ(nullptr, sys.attributes[0].name);
  EXPECT_EQ(nullptr, sys.attributes[0].type);
  EXPECT_STREQ("one", sys.attributes[1].name);
  EXPECT_EQ("", DescribeProblems(QJT_CheckDictionary(out.GetDTD())));
}

// Arrays the check cannot read are copied as empty, not read.
TEST(DictionaryCopy, UnreadableArraysBecomeEmpty) {
  // A local copy of the first two domains, so that they can be damaged without changing the
  // constants that other tests share.
  QJT_DTDDomain domains[] = {kDomains[0], kDomains[1]};
  // The count still says 3, so a copy that trusted it would read through the null pointer.
  domains[1].objects = nullptr;
  domains[1].enumeratorCount = -2;
  const QJT_Dictionary copy(QJT_DTD{domains, 2});
  const QJT_DTD& dtd = copy.GetDTD();
  ASSERT_EQ(2, dtd.domainCount);
  EXPECT_EQ(0, dtd.domains[1].objectCount);
  EXPECT_EQ(0, dtd.domains[1].enumeratorCount);
  // The damage stays confined to the arrays concerned: the attributes of the same domain are
  // copied in full.
  EXPECT_EQ(15, dtd.domains[1].attributeCount);
  EXPECT_STREQ("NetE_Status", dtd.domains[1].attributes[12].type);
  // Compares the pointers, not the text: the strings are copied too, so the copy does not depend
  // on the lifetime of its source.
  EXPECT_NE(kNetAttributes[12].type, dtd.domains[1].attributes[12].type);
  EXPECT_EQ(0, QJT_Dictionary(QJT_DTD{nullptr, 4}).GetDTD().domainCount);
}

}  // namespace
