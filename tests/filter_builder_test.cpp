/*
 * Builds filter bits from named or numbered choices and checks them against records written by
 * hand, expected problem texts and the calls that survive filtering of a decoded message. The
 * usual path is dictionary, builder calls, Build, then reading the result through its records or
 * its table. A failed choice is remembered by the builder, so Build fails too and reports it.
 * Expected bit strings follow positions in an object type's list or a domain's table, not
 * attribute numbers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "listing.h"
#include "qjt/decoder.h"
#include "qjt/dictionary_builder.h"
#include "qjt/encoder.h"
#include "qjt/filter.h"
#include "qjt/filter_builder.h"
#include "qjt/filter_table.h"
#include "recorder.h"

namespace {

// Domain 1 holds 10 attributes, so that sets cross a byte; "Cable" lists all
// ten, "Pole" four, "Duct" none; domain 2 has one object type.
QJT_Dictionary MakeDictionary() {
  using K = QJT_AttributeKind;
  // Numbers follow from the order of the calls: the attributes of domain 1 become 1000 to 1009 and
  // those of domain 2 become 2000 and 2001. Object types count separately, so Cable is 1000, Pole
  // 1001, Duct 1002 and Marker 2000. Reordering the calls changes the numbers the tests below use.
  QJT_DictionaryBuilder b;
  b.AddDomain(0, "Sys", "System");
  b.AddDomain(1, "Net", "Network");
  b.AddDomain(2, "Srv", "Survey");
  const char* const names[] = {"Label", "Code",  "Level", "Length", "Weight",
                               "Owner", "Place", "Span",  "Notes",  "Mark"};
  for (const char* name : names) b.AddAttribute(1, name, K::kLong);
  b.AddAttribute(2, "Height", K::kLong);
  b.AddAttribute(2, "Depth", K::kLong);
  b.AddObject(1, "Cable", {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009});
  // Height (2000) belongs to domain 2, so Pole's list mixes domains. Its bits 0 to 3 stand for
  // Label, Height, Owner and Mark, which shows that a position is not a number.
  b.AddObject(1, "Pole", {1000, 2000, 1005, 1009});
  b.AddObject(1, "Duct");
  b.AddObject(2, "Marker", {2000, 2001});
  QJT_Dictionary dictionary;
  std::vector<QJT_DictionaryProblem> problems;
  // The ASSERT macros need a function returning void, so this helper can only use EXPECT.
  EXPECT_TRUE(b.Build(&dictionary, &problems));
  return dictionary;
}

// Every bit the filter and the listing can read, with the queries.
std::string AllBits(const QJT_DTD& dtd, const QJT_FilterData* records) {
  // Records are read by domain index, so the array needs one for each domain of the dictionary,
  // including those without object types.
  std::string s;
  for (std::int32_t d = 0; d < dtd.domainCount; ++d) {
    const QJT_DTDDomain& domain = dtd.domains[d];
    const QJT_FilterData& r = records[d];
    s += "d" + std::to_string(d) + " objects ";
    for (std::int32_t j = 0; j < domain.objectCount; ++j) {
      s += r.IsObjectAllowed(j) ? '1' : '0';
      s += "[";
      // These bits are read even when the object type itself is not allowed, so stray attribute
      // bits of a disallowed type show up as well.
      for (std::int32_t k = 0; k < domain.objects[j].attributeCount; ++k)
        s += r.IsObjAttrAllowed(j, k) ? '1' : '0';
      s += "]";
    }
    s += r.HasGlobalAttributes() ? " global " : " no global";
    // Without a global set every attribute counts as allowed, so printing the bits would make a
    // missing set look like a full one.
    if (r.HasGlobalAttributes()) {
      for (std::int32_t j = 0; j < domain.attributeCount; ++j) s += r.IsAttributeAllowed(j) ? '1' : '0';
    }
    s += "\n";
  }
  return s;
}

TEST(FilterBuilder, BitsEqualHandMadeOnesForTheSameChoice) {
  const QJT_Dictionary dictionary = MakeDictionary();
  const QJT_DTD& dtd = dictionary.GetDTD();

  // By hand: cables without Weight (position 4) and Mark (position 9), poles
  // whole, no ducts; the network's global set without Owner (5); markers.
  const unsigned char none[] = {0x00};
  const unsigned char netObjects[] = {0x03};
  // 0xEF clears only bit 4 of the first byte. In the second byte 0x01 sets position 8 (Notes) and
  // leaves position 9 (Mark) clear.
  const unsigned char cableBits[] = {0xEF, 0x01};
  const unsigned char poleBits[] = {0x0F};
  const unsigned char* const netLists[] = {cableBits, poleBits, none};
  // 0xDF clears bit 5 (Owner), and 0x03 sets positions 8 and 9.
  const unsigned char netGlobal[] = {0xDF, 0x03};
  const unsigned char srvObjects[] = {0x01};
  const unsigned char markerBits[] = {0x03};
  const unsigned char* const srvLists[] = {markerBits};
  const QJT_FilterData byHand[] = {
      {none, nullptr, nullptr}, {netObjects, netLists, netGlobal}, {srvObjects, srvLists, nullptr}};

  QJT_FilterBuilder b(dtd);
  EXPECT_TRUE(b.RestrictAttributes(
      "Cable", {"Label", "Code", 1002, "Length", "Owner", "Place", 1007, "Notes"}));  // by name and number
  // Allowing a type without restricting it passes its whole list, here all four positions of Pole.
  EXPECT_TRUE(b.AllowObject(1001));
  EXPECT_TRUE(
      b.SetGlobalAttributes("Network", {1000, 1001, 1002, 1003, 1004, "Place", "Span", "Notes", "Mark"}));
  EXPECT_TRUE(b.AllowObject("Marker"));
  QJT_FilterBits bits;
  std::vector<QJT_FilterProblem> problems;
  ASSERT_TRUE(b.Build(&bits, &problems));
  EXPECT_TRUE(problems.empty());
  // Domain 0 gets a record although nothing was chosen for it, because records are found by domain
  // index.
  ASSERT_EQ(3, bits.GetDomainCount());

  EXPECT_EQ(AllBits(dtd, byHand), AllBits(dtd, &bits.GetFilterData()));
  // The literal text pins the bits themselves. Comparing the two sets alone would not show that
  // both hold the intended choice.
  EXPECT_EQ(
      "d0 objects  no global\n"
      "d1 objects 1[1111011110]1[1111]0[] global 1111101111\n"
      "d2 objects 1[11] no global\n",
      AllBits(dtd, &bits.GetFilterData()));
  EXPECT_EQ(qjt_test::FilterListing(dtd, byHand, "hand"),
            qjt_test::FilterListing(dtd, &bits.GetFilterData(), "built"));
}

TEST(FilterBuilder, LaterChoicesOfATypeReplaceItsAttributes) {
  const QJT_Dictionary dictionary = MakeDictionary();
  const QJT_DTD& dtd = dictionary.GetDTD();
  QJT_FilterBuilder b(dtd);
  b.RestrictAttributes("Pole", {"Label"});
  // Height and 1009 are at positions 1 and 3 of Pole's list, which gives 0101. Label, at position
  // 0, came from the earlier call and is gone.
  b.RestrictAttributes("Pole", {"Height", 1009});
  b.AllowObject("Pole");             // keeps the restriction
  b.RestrictAttributes("Duct", {});  // allowed, bare
  b.SetGlobalAttributes(2, {});      // nothing of domain 2 passes
  QJT_FilterBits bits;
  // The problem list is optional, and null is accepted for it.
  ASSERT_TRUE(b.Build(&bits, nullptr));
  // Cable was never chosen, so its object bit and all ten attribute bits are clear. The empty
  // choice for domain 2 still makes a global set, which differs from having none.
  EXPECT_EQ(
      "d0 objects  no global\n"
      "d1 objects 0[0000000000]1[0101]1[] no global\n"
      "d2 objects 0[00] global 00\n",
      AllBits(dtd, &bits.GetFilterData()));
}

// In the expected text, item is the position in the attribute list, or -1 when the problem is not
// about a list item. The number is -1 when the choice was given by name.
struct ErrorCase {
  const char* what;
  std::function<bool(QJT_FilterBuilder&)> choose;
  const char* expected;  // "kind call item number name: message"
};

std::string Describe(const std::vector<QJT_FilterProblem>& problems) {
  // The kind's numeric value is the index here, so these texts must stay in the order of the
  // enumerators.
  static const char* const kKinds[] = {"unknown number", "unknown name", "ambiguous name", "not in list"};
  std::string s;
  for (const QJT_FilterProblem& p : problems) {
    if (!s.empty()) s += "\n";
    s += std::string(kKinds[static_cast<int>(p.kind)]) + " " + std::to_string(p.call) + " " +
         std::to_string(p.item) + " " + std::to_string(p.number) + " '" + p.name + "': " + p.message;
  }
  return s;
}

TEST(FilterBuilder, UnknownNamesAndNumbersAreErrorsNamingThem) {
  const ErrorCase cases[] = {
      {"object type number", [](QJT_FilterBuilder& b) { return b.AllowObject(1003); },
       "unknown number 1 -1 1003 '': object type 1003 is not in the dictionary"},
      {"negative object type", [](QJT_FilterBuilder& b) { return b.AllowObject(-1); },
       "unknown number 1 -1 -1 '': object type -1 is not in the dictionary"},
      {"object type name", [](QJT_FilterBuilder& b) { return b.AllowObject("Tower"); },
       "unknown name 1 -1 -1 'Tower': object type \"Tower\" is not in the dictionary"},
      {"attribute not listed",
       [](QJT_FilterBuilder& b) {
         // Item 0 is fine and item 1 fails, so the item is 1. The number 1001 appears twice in the
         // message because it is both Pole's object type number and the missing attribute's
         // number.
         return b.RestrictAttributes("Pole", {1000, 1001});
       },
       "not in list 1 1 1001 '': object type 1001 \"Pole\" does not list attribute 1001"},
      {"attribute name not listed",
       [](QJT_FilterBuilder& b) { return b.RestrictAttributes(2000, {"Label"}); },
       "unknown name 1 0 -1 'Label': object type 2000 \"Marker\" does not list attribute \"Label\""},
      {"global attribute of another domain",
       [](QJT_FilterBuilder& b) { return b.SetGlobalAttributes(2, {1000}); },
       "unknown number 1 0 1000 '': domain 2 \"Survey\" has no attribute 1000 in its table"},
      {"global attribute name",
       [](QJT_FilterBuilder& b) {
         // Depth is found, so the problem points at the second name, item 1.
         return b.SetGlobalAttributes("Survey", {"Depth", "Hight"});
       },
       "unknown name 1 1 -1 'Hight': domain 2 \"Survey\" has no attribute \"Hight\" in its table"},
      {"domain name", [](QJT_FilterBuilder& b) { return b.SetGlobalAttributes("Sea", {}); },
       "unknown name 1 -1 -1 'Sea': domain \"Sea\" is not in the dictionary"},
      {"domain number", [](QJT_FilterBuilder& b) { return b.SetGlobalAttributes(3, {}); },
       "unknown number 1 -1 3 '': domain 3 is not in the dictionary"},
  };
  const QJT_Dictionary dictionary = MakeDictionary();
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh builder for each case keeps problems from carrying over and makes the call numbers
    // start at 0 again.
    QJT_FilterBuilder b(dictionary.GetDTD());
    // A good call first shows that successful calls are counted too, and that one valid choice is
    // not enough to make the build succeed.
    EXPECT_TRUE(b.AllowObject("Cable"));  // call 0
    EXPECT_FALSE(c.choose(b));            // call 1
    QJT_FilterBits bits;
    std::vector<QJT_FilterProblem> problems;
    EXPECT_FALSE(b.Build(&bits, &problems));
    EXPECT_EQ(c.expected, Describe(problems));
    // A failed build leaves no partial result behind: the bits hold no domains.
    EXPECT_EQ(0, bits.GetDomainCount());
  }
}

TEST(FilterBuilder, NameOfTwoListedAttributesIsAmbiguous) {
  QJT_DictionaryBuilder db;
  db.AddDomain(0, "A", "A");
  db.AddDomain(1, "B", "B");
  // The first attribute of domain 0 gets number 1, while that of domain 1 gets 1000. Both are in
  // the list of the first Both, so Tag alone cannot pick one.
  db.AddAttribute(0, "Tag", QJT_AttributeKind::kLong);
  db.AddAttribute(1, "Tag", QJT_AttributeKind::kLong);
  db.AddObject(1, "Both", {1, 1000});
  db.AddObject(1, "Both");
  QJT_Dictionary dictionary;
  ASSERT_TRUE(db.Build(&dictionary, nullptr));
  QJT_FilterBuilder b(dictionary.GetDTD());
  // The type is given by number because its name is ambiguous as well; a name here would fail
  // before the attribute was looked at.
  EXPECT_FALSE(b.RestrictAttributes(1000, {"Tag"}));
  EXPECT_FALSE(b.AllowObject("Both"));
  std::vector<QJT_FilterProblem> problems;
  QJT_FilterBits bits;
  // The first failure does not stop the collecting: both problems arrive in the order of their
  // calls.
  EXPECT_FALSE(b.Build(&bits, &problems));
  EXPECT_EQ(
      "ambiguous name 0 0 -1 'Tag': object type 1000 \"Both\": attribute \"Tag\" stands for attributes 1 and "
      "1000 of its list\n"
      "ambiguous name 1 -1 -1 'Both': object type \"Both\" stands for object types 1000, 1001",
      Describe(problems));
}

// The filter reads only inside the built sets, which hold exactly the bytes
// their counts need (the sanitizers catch a read past one): at the last
// object type, the last attribute of a table and of a list, an object type
// with an empty list, and the numbers just past them.
TEST(FilterBuilder, FilterStaysInsideTheBitsAtTheEdges) {
  const QJT_Dictionary dictionary = MakeDictionary();
  const QJT_DTD& dtd = dictionary.GetDTD();
  QJT_FilterBuilder b(dtd);
  b.AllowObject("Cable");
  b.AllowObject("Duct");
  b.AllowObject("Marker");
  // Mark is position 9, so the only set bit is in the second byte of the global set.
  b.SetGlobalAttributes("Network", {"Mark"});
  b.SetGlobalAttributes("Survey", {"Depth"});
  QJT_FilterBits bits;
  ASSERT_TRUE(b.Build(&bits, nullptr));

  cQJT_BufferEncoder encoder;
  QJT_OutputInterface* out = nullptr;
  encoder.EncodeBegin(1, out);
  out->StartTransaction();
  // 1003 and 2001 lie just past the last object type of their domains, and 3000 lies past the last
  // domain. None of the three may reach the receiver.
  for (short type : {1000, 1002, 1003, 2000, 2001, 3000}) {
    out->ModifyObject(QJT_UID(type, 1));
    // Each value repeats its attribute number. 1010 and 2002 are just past the ends of the two
    // tables.
    for (short attribute : {1000, 1009, 1010, 2000, 2001, 2002}) out->SetAttributeLong(attribute, attribute);
    out->AddChildRelation(QJT_UID(2000, 5));
    // The target type 2001 does not exist, so this relation is dropped from every object, while
    // the one to 2000 stays.
    out->AddChildRelation(QJT_UID(2001, 5));
    out->EndObjectUpdate();
  }
  out->EndTransaction();
  QJT_String message;
  encoder.EncodeEnd(message);

  const std::string scrambled(static_cast<const char*>(message));  // the Decode below unscrambles it
  qjt_test::Recorder recorder;
  QJT_Filter filter(&recorder, &bits.GetFilterData(), &dtd);
  cQJT_BufferDecoder decoder(0, dtd);
  EXPECT_EQ(0, decoder.Decode(message.GetBuffer(0), &filter));
  // The expected log comes from calling a second recorder directly, so the test does not depend on
  // how the recorder spells its calls.
  qjt_test::Recorder expected;
  expected.OnStartTransaction(1);
  expected.OnModifyObject(QJT_UID(1000, 1));  // Cable: of its list only Mark passes the global set
  expected.OnSetAttributeLong(1009, 1009);
  expected.OnAddChildRelation(QJT_UID(2000, 5));
  expected.OnEndObjectUpdate();
  expected.OnModifyObject(QJT_UID(1002, 1));  // Duct: nothing listed
  expected.OnAddChildRelation(QJT_UID(2000, 5));
  expected.OnEndObjectUpdate();
  expected.OnModifyObject(QJT_UID(2000, 1));  // Marker: Depth, the last of its list and its table
  expected.OnSetAttributeLong(2001, 2001);
  expected.OnAddChildRelation(QJT_UID(2000, 5));
  expected.OnEndObjectUpdate();
  expected.OnEndTransaction(1);
  EXPECT_EQ(expected.log, recorder.log);

  // The bits' table lets the same calls through.
  qjt_test::Recorder throughTable;
  QJT_TableFilter tableFilter(&throughTable, bits.GetTable());
  // This form takes the text with its size and reads from a const string, so it can use the copy
  // made before the first decoding.
  EXPECT_EQ(0, decoder.Decode(scrambled.data(), scrambled.size(), &tableFilter));
  EXPECT_EQ(expected.log, throughTable.log);
}

TEST(FilterBuilder, MovingKeepsTheRecordsInPlace) {
  const QJT_Dictionary dictionary = MakeDictionary();
  QJT_FilterBuilder b(dictionary.GetDTD());
  b.AllowObject("Pole");
  QJT_FilterBits bits;
  ASSERT_TRUE(b.Build(&bits, nullptr));
  // The addresses are taken before the move, so pointers already handed to a filter can be
  // compared with the new owner's.
  const QJT_FilterData* records = &bits.GetFilterData();
  const QJT_FilterTable* table = &bits.GetTable();
  QJT_FilterBits moved(std::move(bits));
  EXPECT_EQ(records, &moved.GetFilterData());
  EXPECT_EQ(table, &moved.GetTable());
  // The record is asked by position within domain 1, the table by full number: position 1 and type
  // 1001 are both Pole.
  EXPECT_TRUE(records[1].IsObjectAllowed(1));
  EXPECT_TRUE(moved.GetTable().IsObjectAllowed(1001));
  // The moved-from object can still be read: it has no domains, and both its record and its table
  // allow nothing.
  EXPECT_EQ(0, bits.GetDomainCount());
  EXPECT_FALSE(bits.GetFilterData().IsObjectAllowed(0));
  EXPECT_FALSE(bits.GetTable().IsObjectAllowed(1001));
}

}  // namespace
