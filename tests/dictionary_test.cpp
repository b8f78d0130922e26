/*
 * Checks how the decoder, the kind resolver and the kind table read a type dictionary, using small
 * dictionaries built by hand. Name lookups split a number by 1000 into a domain and a local index,
 * and an enumerated attribute leads on through its type name to the enumerator holding its value
 * names. KindResolver turns a type name into a code, and KindTable files such codes under the
 * domain's base plus the local index. The dump tests compare a whole listing as text. Several
 * tests share the constant tables, so a changed entry or count can alter expectations far from it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "dictionary/kind_table.h"
#include "listing.h"
#include "qjt/decoder.h"
#include "qjt/dictionary.h"
#include "scratch.h"

namespace {

using qjt_test::ReadFile;

// Opening for reading never creates the file, so the check does not disturb what it measures.
bool FileExists(const std::string& path) { return std::ifstream(path).good(); }

// ---------------------------------------------------------------- lookups

// Domain 0 "Base" with two object types and two attributes; domain 1 "Ext"
// with a nameless object type 1 and a nameless attribute 1.
const QJT_DTDObject kBaseObjects[] = {{"Point", nullptr, 0, nullptr, 0}, {"Line", nullptr, 0, nullptr, 0}};
const QJT_DTDAttribute kBaseAttributes[] = {{"x", "long"}, {"y", "long"}};
const QJT_DTDObject kExtObjects[] = {{"Sheet", nullptr, 0, nullptr, 0}, {nullptr, nullptr, 0, nullptr, 0}};
const QJT_DTDAttribute kExtAttributes[] = {{"title", "string"}, {nullptr, "int"}};
const QJT_DTDDomain kTwoDomains[] = {
    {"Base", "Basic", 0, kBaseObjects, 2, kBaseAttributes, 2, nullptr, 0},
    {"Ext", "Extended", 1000, kExtObjects, 2, kExtAttributes, 2, nullptr, 0},
};
const QJT_DTD kTwoDomainDtd = {kTwoDomains, 2};

// One row of a lookup table; "?" as the expected text is the decoder's answer for a number that
// leads to no name.
struct LookupCase {
  int number;
  const char* expected;
};

// Integer division truncates toward zero, so -999 / 1000 is 0 and still lands in "Base", while
// -1000 gives -1 and has no domain. At the upper end 1999 gives 1, but 2000 gives 2, one past the
// last domain.
TEST(DictionaryLookup, PrefixTakesTheDomainOfTheTruncatedQuotient) {
  cQJT_BufferDecoder decoder(1, kTwoDomainDtd);
  const LookupCase cases[] = {
      {0, "Base"},   {999, "Base"}, {-1, "Base"}, {-999, "Base"}, {1000, "Ext"},  {1500, "Ext"},
      {1999, "Ext"}, {2000, "?"},   {-1000, "?"}, {INT_MIN, "?"}, {INT_MAX, "?"},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_STREQ(c.expected, decoder.Prefix(c.number));
  }

  // A domain that exists but has a null prefix must answer "?" as well, never a null pointer.
  const QJT_DTDDomain nullPrefix[] = {{nullptr, "Nameless", 0, nullptr, 0, nullptr, 0, nullptr, 0}};
  const QJT_DTD bareDtd = {nullPrefix, 1};
  cQJT_BufferDecoder bare(1, bareDtd);
  EXPECT_STREQ("?", bare.Prefix(0));
}

// Finding the domain is not enough here: -1 has quotient 0, which Prefix accepts, but its
// remainder -1 is no valid index. 1001 passes both checks and still gives "?" because that
// object's name is null.
TEST(DictionaryLookup, ObjNameChecksDomainAndLocalIndex) {
  cQJT_BufferDecoder decoder(1, kTwoDomainDtd);
  const LookupCase cases[] = {
      {0, "Point"}, {1, "Line"}, {2, "?"},     {-1, "?"},   {1000, "Sheet"},
      {1001, "?"},  {1999, "?"}, {-1000, "?"}, {2000, "?"}, {INT_MIN, "?"},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_STREQ(c.expected, decoder.ObjName(c.number));
  }
}

// The upper half of the number is dropped before the split: 66536 is 65536 + 1000 and so reads as
// 1000, "title". INT_MIN and -65536 have sixteen low zero bits and read as 0, "x"; INT_MAX has
// sixteen low one bits and names nothing.
TEST(DictionaryLookup, AttrNameUsesOnlyTheLow16Bits) {
  cQJT_BufferDecoder decoder(1, kTwoDomainDtd);
  const LookupCase cases[] = {
      {0, "x"},     {1, "y"},     {2, "?"},      {-1, "?"},   {1000, "title"}, {66536, "title"}, {1001, "?"},
      {65536, "x"}, {65535, "?"}, {-65536, "x"}, {2000, "?"}, {INT_MIN, "x"},  {INT_MAX, "?"},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_STREQ(c.expected, decoder.AttrName(c.number));
  }
}

// ---------------------------------------------------------------- EnumName

const char* const kAbc[] = {"A", "B", "C"};
const char* const kX[] = {"x"};
const char* const kHoles[] = {nullptr, "B"};
const char* const kLater[] = {"Later"};
const char* const kFromOne[] = {"fromOne"};
const char* const kFromTwo[] = {"fromTwo"};
const char* const kAny[] = {"any"};
const char* const kNever[] = {"never"};

// The last number of each row is the enumerator's kind: 0 takes the value as an index into the
// names, 1 as a set of bits, and the 2 of "GE_Odd" is neither. The nameless last row must not
// upset a search by name.
const QJT_DTDEnumerator kGeneralEnums[] = {
    {"GE_List", kAbc, 3, 0}, {"GE_Bits", kAbc, 3, 1},    {"Ge_Lower", kX, 1, 0}, {"_GE", kX, 1, 0},
    {"GE_Odd", kX, 1, 2},    {"GE_Holes", kHoles, 2, 1}, {nullptr, kX, 1, 0},
};
// Local indices of the attributes below.
enum {
  // These constants must keep the order of kGeneralAttributes. The domain's base is 0, so the
  // local index is also the attribute number passed to EnumName.
  kList,
  kBits,
  kLower,
  kUnder,
  kOdd,
  kLong,
  kNullType,
  kShared,
  kAnyPrefix,
  kNullPrefix,
  kHolesAttr,
  kNoUnderscore,
};
const QJT_DTDAttribute kGeneralAttributes[] = {
    {"list", "GE_List"}, {"bits", "GE_Bits"}, {"lower", "Ge_Lower"}, {"under", "_GE"},
    {"odd", "GE_Odd"},   {"length", "long"},  {"nulltype", nullptr}, {"shared", "GXE_Shared"},
    {"any", "QE_Any"},   {"only", "NE_Only"}, {"holes", "GE_Holes"}, {"plain", "GE"},
};
// "GXE_Shared" is declared in two domains with different value names, so the text returned tells
// which domain answered.
const QJT_DTDEnumerator kGxEnums[] = {{"GXE_Shared", kFromOne, 1, 0}};
const QJT_DTDEnumerator kGxeEnums[] = {{"GXE_Shared", kFromTwo, 1, 0}};
// This second "GE_Odd" has a usable kind and would yield "Later" if the search went on past the
// first one.
const QJT_DTDEnumerator kEmptyPrefixEnums[] = {{"GE_Odd", kLater, 1, 0}, {"QE_Any", kAny, 1, 0}};
const QJT_DTDEnumerator kNullPrefixEnums[] = {{"NE_Only", kNever, 1, 0}};
const QJT_DTDDomain kEnumDomains[] = {
    {"G", "General", 0, nullptr, 0, kGeneralAttributes, 12, kGeneralEnums, 7},
    {"GX", "Extra", 1000, nullptr, 0, nullptr, 0, kGxEnums, 1},
    {"GXE", "More", 2000, nullptr, 0, nullptr, 0, kGxeEnums, 1},
    {"", "Everywhere", 3000, nullptr, 0, nullptr, 0, kEmptyPrefixEnums, 2},
    {nullptr, "Nowhere", 4000, nullptr, 0, nullptr, 0, kNullPrefixEnums, 1},
};
const QJT_DTD kEnumDtd = {kEnumDomains, 5};

// A list value is a zero-based index, so 3 is already past the three names. In a bit set each set
// bit adds its name, joined by "|": 13 is binary 1101, giving A for bit 0 and C for bit 2, while
// bit 3 has no name and is dropped. Negative values name nothing for either kind.
TEST(DictionaryEnumName, NamesListAndBitSetValues) {
  cQJT_BufferDecoder decoder(1, kEnumDtd);
  struct Case {
    short attribute;
    short value;
    const char* expected;
  };
  const Case cases[] = {
      {kList, 0, "A"},       {kList, 1, "B"},      {kList, 2, "C"},    {kList, 3, ""},
      {kList, -1, ""},       {kBits, 5, "A|C"},    {kBits, 2, "B"},    {kBits, 7, "A|B|C"},
      {kBits, 0, ""},        {kBits, 8, ""},       {kBits, 13, "A|C"},  // bit 3 is beyond the names
      {kBits, -1, ""},                                                  // every bit set, but negative
      {kBits, SHRT_MIN, ""}, {kHolesAttr, 0, ""},                       // a null list entry names nothing
      {kHolesAttr, 3, "|B"}, {kHolesAttr, 2, "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.attribute << " = " << c.value);
    // The returned string is a temporary that lives until the comparison has finished, so the
    // converted pointer stays valid for it.
    EXPECT_STREQ(c.expected, static_cast<const char*>(decoder.EnumName(c.attribute, c.value)));
  }
}

// "Ge_Lower" and "_GE" do have enumerators in the dictionary, so their empty answers come from the
// form of the type name, not from a failed search. The last three numbers have no attribute: 12 is
// one past the twelve of domain 0, -1 is negative, and domain 1 at 1000 declares none.
TEST(DictionaryEnumName, TypeNameMustMarkAnEnumeratedType) {
  cQJT_BufferDecoder decoder(1, kEnumDtd);
  const short attributes[] = {kLower, kUnder, kLong, kNullType, kNoUnderscore, 12, -1, 1000};
  for (short attribute : attributes) {
    SCOPED_TRACE(attribute);
    EXPECT_STREQ("", static_cast<const char*>(decoder.EnumName(attribute, 0)));
  }
  // The kind resolution is not as strict: any enumerator name in any case.
  qjt::KindResolver kinds(kEnumDtd);
  EXPECT_EQ(qjt::kKindShort, kinds.Resolve("Ge_Lower"));
  EXPECT_EQ(qjt::kKindShort, kinds.Resolve("_GE"));
  EXPECT_EQ(qjt::kKindShort, kinds.Resolve("ne_only"));
}

TEST(DictionaryEnumName, SearchesDomainsWhosePrefixBeginsTheName) {
  cQJT_BufferDecoder decoder(1, kEnumDtd);
  // "G" begins the name but lacks the enumerator; "GX" has it before "GXE".
  EXPECT_STREQ("fromOne", static_cast<const char*>(decoder.EnumName(kShared, 0)));
  // An empty prefix begins every name; a null one takes part in no search.
  EXPECT_STREQ("any", static_cast<const char*>(decoder.EnumName(kAnyPrefix, 0)));
  // The only "NE_Only" enumerator sits in the domain with the null prefix; "never" would show up
  // if that domain were searched.
  EXPECT_STREQ("", static_cast<const char*>(decoder.EnumName(kNullPrefix, 0)));
  // The first "GE_Odd" has kind 2: it names nothing and ends the search
  // before the one of the empty-prefix domain.
  EXPECT_STREQ("", static_cast<const char*>(decoder.EnumName(kOdd, 0)));
}

// Both domains hold a "GE_List", so value 1 would read "lowerB" if "g" were taken to begin the
// name, and reads "B" from domain 1. The type "GE_LIST" passes the prefix check for "G" but equals
// no enumerator name, so it stays empty.
TEST(DictionaryEnumName, PrefixAndNameCompareCaseSensitively) {
  const QJT_DTDAttribute attributes[] = {{"a", "GE_List"}, {"b", "GE_LIST"}};
  const char* const lowerValues[] = {"lowerA", "lowerB"};
  const QJT_DTDEnumerator lowerPrefix[] = {{"GE_List", lowerValues, 2, 0}};
  const QJT_DTDDomain domains[] = {
      {"g", "lower", 0, nullptr, 0, attributes, 2, lowerPrefix, 1},
      {"G", "upper", 1000, nullptr, 0, nullptr, 0, kGeneralEnums, 2},
  };
  // "g" does not begin "GE_List", so only domain 1 is searched.
  const QJT_DTD dtd = {domains, 2};
  cQJT_BufferDecoder decoder(1, dtd);
  EXPECT_STREQ("B", static_cast<const char*>(decoder.EnumName(0, 1)));
  EXPECT_STREQ("", static_cast<const char*>(decoder.EnumName(1, 1)));
}

// ---------------------------------------------------------------- kinds

TEST(DictionaryKind, TypeNamesResolveWithoutRegardToAsciiCase) {
  struct Case {
    const char* type;
    int code;
  };
  // The whole name has to match: "lon", "longs" and "long " with its trailing space all give 0.
  // Enumerator names give 2, the code of a short, in whatever domain they stand, even the one with
  // a null prefix. Bytes beyond ASCII count as ordinary differing characters, so the last row is
  // unknown.
  const Case cases[] = {
      {"char", 1},         {"CHAR", 1},
      {"Byte", 1},         {"short", 2},
      {"LONG", 3},         {"int", 3},
      {"qjt_uid", 7},      {"String", 4},
      {"multi string", 4}, {"MULTI DOUBLE", 4},
      {"double", 5},       {"qjt_point", 6},
      {"DATETIME", 8},     {"bool", 9},
      {"qjt_measure", 10}, {"QJT_DMEASURE", 11},
      {"qjt_angle", 12},   {"lon", 0},
      {"longs", 0},        {"long ", 0},
      {"unknown", 0},      {"ge_list", 2},
      {"GXE_SHARED", 2},   {"qe_any", 2},
      {"ne_only", 2},      {"GE_List\xC3\x89", 0},
  };
  // The resolver the decoder's kind table uses.
  qjt::KindResolver kinds(kEnumDtd);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(c.code, static_cast<int>(kinds.Resolve(c.type)));
  }
}

// A null type name resolves like an empty one, and a null enumerator name counts as empty too.
// Hence both null and "" find the nameless enumerator and give the short kind, while a dictionary
// without domains has nothing to match and gives none.
TEST(DictionaryKind, NullAndEmptyNamesAreEqual) {
  const QJT_DTD none = {nullptr, 0};
  qjt::KindResolver noKinds(none);
  EXPECT_EQ(qjt::kKindNone, noKinds.Resolve(nullptr));
  EXPECT_EQ(qjt::kKindNone, noKinds.Resolve("anything"));

  const QJT_DTDEnumerator nameless[] = {{nullptr, kX, 1, 0}};
  const QJT_DTDDomain domains[] = {{"P", "D", 0, nullptr, 0, nullptr, 0, nameless, 1}};
  const QJT_DTD dtd = {domains, 1};
  qjt::KindResolver kinds(dtd);
  EXPECT_EQ(qjt::kKindShort, kinds.Resolve(nullptr));
  EXPECT_EQ(qjt::kKindShort, kinds.Resolve(""));
  EXPECT_EQ(qjt::kKindNone, kinds.Resolve("x"));
}

// Codes filed by base + local index; later domains replace earlier ones and
// numbers outside 0..32767 are skipped.
const QJT_DTDEnumerator kColour[] = {{"CE_Colour", kAbc, 3, 0}};
const QJT_DTDAttribute kFirst[] = {{"a", "long"}, {"b", "short"}, {"c", "char"}};
// "ce_colour" is declared by another domain and in another case, yet still resolves to 2 at number
// 1002. "nothing" is unknown, so 1001 stays 0.
const QJT_DTDAttribute kSecond[] = {{"a", "bool"}, {"b", "nothing"}, {"c", "ce_colour"}};
// With base 1 this entry lands on number 1 and replaces the "short" filed there by the first
// domain.
const QJT_DTDAttribute kOverOne[] = {{"a", "double"}};
// Base -2 puts the entries at -2, -1 and 0: the first two are skipped, and the third replaces the
// "long" at 0 with code 12.
const QJT_DTDAttribute kBelowZero[] = {{"a", "int"}, {"b", "int"}, {"c", "QJT_Angle"}};
// Base 32766 puts the entries at 32766, 32767 and 32768; the last is one past the range and is
// skipped.
const QJT_DTDAttribute kAtTop[] = {{"a", "bool"}, {"b", "QJT_UID"}, {"c", "bool"}};
// The order matters, since a later domain overwrites an earlier one. The bases INT_MIN and INT_MAX
// must file nothing, and INT_MAX plus a local index of 1 does not fit an int, so the range test
// has to cope with that sum.
const QJT_DTDDomain kKindDomains[] = {
    {"C", "first", 0, nullptr, 0, kFirst, 3, kColour, 1},
    {"S", "second", 1000, nullptr, 0, kSecond, 3, nullptr, 0},
    {"O", "over one", 1, nullptr, 0, kOverOne, 1, nullptr, 0},
    {"B", "below zero", -2, nullptr, 0, kBelowZero, 3, nullptr, 0},
    {"T", "at top", 32766, nullptr, 0, kAtTop, 3, nullptr, 0},
    {"M", "far below", INT_MIN, nullptr, 0, kFirst, 3, nullptr, 0},
    {"X", "far above", INT_MAX, nullptr, 0, kFirst, 3, nullptr, 0},
};
const QJT_DTD kKindDtd = {kKindDomains, 7};

// Reduces the table to pairs of number and code, so one comparison also proves that no unexpected
// number was filled.
std::vector<std::pair<int, int>> NonZero(const qjt::KindTable::Codes& codes) {
  std::vector<std::pair<int, int>> entries;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] != 0) entries.emplace_back(static_cast<int>(i), codes[i]);
  }
  return entries;
}

// The codes array does hold 12 at index 0, but Lookup answers 0 for that number. Lookup also takes
// numbers on either side of the range, as 32768 and -1 show, whereas indexing the array directly
// has no such check.
TEST(DictionaryKindTable, FilesCodesByBaseAndLocalIndex) {
  qjt::KindTable table(kKindDtd);
  const qjt::KindTable::Codes& codes = table.Get();
  const std::vector<std::pair<int, int>> expected = {
      {0, 12}, {1, 5}, {2, 1}, {1000, 9}, {1002, 2}, {32766, 9}, {32767, 7},
  };
  EXPECT_EQ(expected, NonZero(codes));

  // Number 0 is never delivered, whatever the table holds.
  EXPECT_EQ(0, qjt::KindTable::Lookup(codes, 0));
  EXPECT_EQ(5, qjt::KindTable::Lookup(codes, 1));
  EXPECT_EQ(7, qjt::KindTable::Lookup(codes, 32767));
  EXPECT_EQ(0, qjt::KindTable::Lookup(codes, 32768));
  EXPECT_EQ(0, qjt::KindTable::Lookup(codes, -1));
}

TEST(DictionaryKindTable, ResolvesOnceWhenManyThreadsAskAtOnce) {
  qjt::KindTable table(kKindDtd);
  // The vector has its full size before any thread starts, so each thread writes its own slot and
  // nothing is reallocated under them.
  std::vector<const qjt::KindTable::Codes*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < seen.size(); ++t) {
    // The index is captured by value because the loop goes on changing its own; table and seen are
    // captured by reference and outlive the threads, which are joined below.
    threads.emplace_back([&table, &seen, t] { seen[t] = &table.Get(); });
  }
  for (std::thread& thread : threads) thread.join();
  for (const qjt::KindTable::Codes* codes : seen) {
    // Equal addresses show that every thread was given the same array, and the two codes checked
    // next, the first and the last filed, show that it was complete.
    ASSERT_EQ(&table.Get(), codes);
    EXPECT_EQ(12, (*codes)[0]);
    EXPECT_EQ(7, (*codes)[32767]);
  }
}

// The first table is read again after the second has been filled, so shared storage would show up
// as a changed code. Number 1001 has a code although its attribute has no name, because only the
// type name counts.
TEST(DictionaryKindTable, EachDictionaryHasItsOwnTable) {
  qjt::KindTable first(kKindDtd);
  qjt::KindTable second(kTwoDomainDtd);
  EXPECT_EQ(12, first.Get()[0]);
  const std::vector<std::pair<int, int>> expected = {{0, 3}, {1, 3}, {1000, 4}, {1001, 3}};
  EXPECT_EQ(expected, NonZero(second.Get()));
  EXPECT_EQ(7, first.Get()[32767]);
}

// ---------------------------------------------------------------- DumpDTD

const std::int32_t kPartAttributes[] = {0, 1001, 5000, -5};
// Each pair is a relation number and the object type it leads to. The targets cover a nameless
// object type (1), an index past the end of its domain (1999) and a named type in another domain
// (1000).
const QJT_DTDRelation kPartRelations[] = {{7, 1}, {12, 1999}, {3, 1000}};
const QJT_DTDObject kCoreObjects[] = {
    {"Part", kPartAttributes, 4, kPartRelations, 3},
    {nullptr, nullptr, 0, nullptr, 0},
};
const QJT_DTDAttribute kCoreAttributes[] = {{"length", "long"}, {nullptr, nullptr}};
const char* const kColourValues[] = {"Red", nullptr};
// The second enumerator has neither a name nor values, so its listing is the bare "CoreE_" line.
const QJT_DTDEnumerator kCoreEnums[] = {{"CoreE_Colour", kColourValues, 2, 0}, {nullptr, nullptr, 0, 1}};
const QJT_DTDObject kSheetObjects[] = {{"Sheet", nullptr, 0, nullptr, 0}};
const QJT_DTDAttribute kSheetAttributes[] = {{"title", "string"}, {"size", "int"}};
const QJT_DTDDomain kListedDomains[] = {
    {"Core", "Core", 0, kCoreObjects, 2, kCoreAttributes, 2, kCoreEnums, 2},
    {nullptr, nullptr, 1000, kSheetObjects, 1, kSheetAttributes, 2, nullptr, 0},
    {"E", "Empty", 2000, nullptr, 0, nullptr, 0, nullptr, 0},
};

// References inside an object are resolved across the whole dictionary, so 1001 finds "size" in
// the next domain and unresolved ones print "?". A null name in an entry's own line prints as
// nothing instead. Numbers are padded to four places with the sign counted, as in "-005". An
// enumerator's line puts the prefix and "E_" before its full name, which is why "CoreE_" appears
// twice.
TEST(DictionaryDumpDTD, ListsEveryDomainLineByLine) {
  const QJT_DTD dtd = {kListedDomains, 3};
  const cQJT_BufferDecoder decoder(1, dtd);
  const std::string listed =
      qjt_test::ListingInEveryForm("listing.txt", [&](auto&& target) { decoder.DumpDTD(target); });
  EXPECT_EQ(
      "0 Domain: Core Prefix: Core\n"
      "\n"
      "    *** Objects ***\n"
      "    0 Object: Part\n"
      "        0000 Attribute: length\n"
      "        1001 Attribute: size\n"
      "        5000 Attribute: ?\n"
      "        -005 Attribute: ?\n"
      "        0007 Relation to: 0001 ?\n"
      "        0012 Relation to: 1999 ?\n"
      "        0003 Relation to: 1000 Sheet\n"
      "    1 Object: \n"
      "\n"
      "    *** Attributes ***\n"
      "    0 length               Type: long\n"
      "    1                      Type: \n"
      "\n"
      "    *** Enumerators ***\n"
      "    CoreE_CoreE_Colour\n"
      "        000 = CoreE_Colour_Red\n"
      "        001 = CoreE_Colour_\n"
      "    CoreE_\n"
      "\n"
      "1 Domain:  Prefix: \n"
      "\n"
      "    *** Objects ***\n"
      "    1000 Object: Sheet\n"
      "\n"
      "    *** Attributes ***\n"
      "    1000 title                Type: string\n"
      "    1001 size                 Type: int\n"
      "\n"
      "    *** Enumerators ***\n"
      "\n"
      "2 Domain: Empty Prefix: E\n"
      "\n"
      "    *** Objects ***\n"
      "\n"
      "    *** Attributes ***\n"
      "\n"
      "    *** Enumerators ***\n"
      "\n",
      listed);
}

TEST(DictionaryDumpDTD, NoDomainsReplaceTheFileWithNothing) {
  const std::string path = qjt_test::ScratchPath("empty.txt");
  // The old content makes truncation visible. The stream is a temporary, so it is flushed and
  // closed at the end of this statement, before DumpDTD opens the same path.
  std::ofstream(path) << "old content\n";
  cQJT_BufferDecoder(1, QJT_DTD{nullptr, 0}).DumpDTD(path.c_str());
  // Both checks are needed: the file must still exist and be empty, so neither deleting it nor
  // leaving it untouched would pass.
  EXPECT_TRUE(FileExists(path));
  EXPECT_EQ("", ReadFile(path));
  std::remove(path.c_str());
}

// Opening a file for writing does not create a missing directory, so the first path cannot be
// opened. A null path must likewise return quietly, leaving the decoder usable and no file behind.
TEST(DictionaryDumpDTD, UnopenablePathWritesNothing) {
  const std::string path = qjt_test::ScratchPath("no-such-dir/listing.txt");
  const QJT_DTD dtd = {kListedDomains, 3};
  cQJT_BufferDecoder decoder(1, dtd);
  decoder.DumpDTD(path.c_str());
  decoder.DumpDTD(nullptr);
  EXPECT_FALSE(FileExists(path));
}

}  // namespace
