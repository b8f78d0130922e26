// Dictionaries from JSON: the same listing as the raw structures they spell,
// and every problem named by its place in the document; filters likewise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing.h"
#include "qjt/decoder.h"
#include "qjt/filter_builder.h"
#include "qjt/json.h"

namespace {

// The raw form of kJson below.
const std::int32_t kLineAttributes[] = {1000, 1001};
// Each pair is a relation number and the type number of its target. With the base 1000 of the
// domain below, 1001 is the second core object, "Arc", and 1000 is "Line" itself.
const QJT_DTDRelation kLineRelations[] = {{1, 1001}, {2, 1000}};
// An object's number is its domain's base plus its position here, so "Line" is 1000 and "Arc" is
// 1001. Reordering the entries would change what the relations and kJson point at. The counts
// beside the pointers must match the arrays, and a null pointer goes with a count of 0.
const QJT_DTDObject kCoreObjects[] = {{"Line", kLineAttributes, 2, kLineRelations, 2},
                                      {"Arc", nullptr, 0, nullptr, 0}};
// The second string is either a built-in kind such as "long" or the name of an enumerator, so
// "CoE_Colour" must match the entry in kCoreEnumerators. Numbering follows position as for
// objects: "width" is 1000 and "colour" is 1001.
const QJT_DTDAttribute kCoreAttributes[] = {{"width", "long"}, {"colour", "CoE_Colour"}};
const char* const kColours[] = {"red", "green"};
const QJT_DTDEnumerator kCoreEnumerators[] = {{"CoE_Colour", kColours, 2, 0}};
// The prefix comes before the name here, while kJson spells the name first. The blank entry holds
// index 0, which puts "core" at index 1 and makes its base 1 * 1000 = 1000.
const QJT_DTDDomain kDomains[] = {
    {"", "", 0, nullptr, 0, nullptr, 0, nullptr, 0},
    {"Co", "core", 1000, kCoreObjects, 2, kCoreAttributes, 2, kCoreEnumerators, 1},
};

// References are mixed on purpose, so that both spellings get resolved: "width" beside 1001 among
// the attributes, "Arc" beside 1000 among the targets. The objects also stand ahead of the
// attribute list in the text, so "width" is used before it is defined.
constexpr const char* kJson = R"({"domains":[
  {"name":"","prefix":""},
  {"name":"core","prefix":"Co","base":1000,
   "objects":[{"name":"Line","attributes":["width",1001],
               "relations":[{"number":1,"target":"Arc"},{"number":2,"target":1000}]},
              {"name":"Arc"}],
   "attributes":[{"name":"width","type":"long"},{"name":"colour","type":"CoE_Colour"}],
   "enumerators":[{"name":"CoE_Colour","values":["red","green"],"kind":0}]}]})";

TEST(JsonDictionary, ListsAsTheRawStructuresItSpells) {
  QJT_Dictionary dictionary;
  std::vector<std::string> problems;
  ASSERT_TRUE(QJT_JsonLoadDictionary(kJson, &dictionary, &problems));
  // GoogleTest evaluates the streamed operand only when the expectation fails, so front() is not
  // called on an empty vector.
  EXPECT_TRUE(problems.empty()) << problems.front();
  // Comparing listings instead of structures makes the test independent of where each dictionary
  // keeps its arrays and strings.
  EXPECT_EQ(qjt_test::DictionaryListing(dictionary.GetDTD(), "json"),
            qjt_test::DictionaryListing(QJT_DTD{kDomains, 2}, "raw"));
}

// Each document is loaded twice, first strictly and then with drops allowed. The two loads must
// find the same number of problems. What may differ is whether the load succeeds and whether a
// problem counts as a warning.
TEST(JsonDictionary, EveryProblemNamesItsPlace) {
  struct Row {
    const char* json;
    bool loads;
    // The complete text of the single problem expected, or null where the wording is the builder's
    // and just its place and severity are checked.
    const char* problems;
    bool onlyDrops = false;  // loads when drops are allowed
  };
  // Columns count from 1: in the first row's second line the two spaces take columns 1 and 2, and
  // the stray '}' after the comma is at column 15. The last row is the one that loads, because a
  // repeated attribute name only earns a warning.
  const Row rows[] = {
      {"{\"domains\":[\n  {\"name\":\"a\",}]}", false,
       "line 2, column 15: syntax error while parsing object key - unexpected '}'; expected string literal"},
      {"[]", false, "field \"document\": expected an object"},
      // A key given twice would be taken silently (the last wins), and so
      // would a number too small to be anything but 0.
      {"{\"domains\":[{\"name\":\"a\",\"prefix\":\"\",\"name\":\"b\"}]}", false,
       "field \"domains[0]\": duplicate key \"name\" in one object"},
      {"{\"domains\":[{\"name\":\"a\",\"attributes\":[{\"name\":\"x\",\"type\":\"long\"},"
       "{\"type\":\"long\",\"name\":\"y\",\"type\":\"text\"}]}]}",
       false, "field \"domains[0].attributes[1]\": duplicate key \"type\" in one object"},
      {"{\"domains\":[{\"name\":\"a\",\"base\":1e-999}]}", false,
       "field \"domains[0].base\": number underflow parsing '1e-999'"},
      {"{}", false, "field \"domains\": expected the list of domains"},
      {"{\"domains\":[{\"name\":\"a\",\"objetcs\":[]}]}", false,
       "field \"domains[0]\": unknown field \"objetcs\""},
      {"{\"domains\":[{\"name\":\"a\"},{\"name\":\"b\",\"base\":2000}]}", false,
       "field \"domains[1].base\": 2000 is not the domain's index times 1000 (1000); leave it out"},
      {"{\"domains\":[{\"name\":\"a\",\"prefix\":\"A\",\"attributes\":[{\"name\":\"w\",\"type\":\"point\"}]}]"
       "}",
       false, nullptr, true},
      {"{\"domains\":[{\"name\":\"a\",\"prefix\":\"A\",\"objects\":[{\"name\":\"L\",\"attributes\":[\"x\"]}]}"
       "]}",
       false, nullptr},
      {"{\"domains\":[{\"name\":\"a\",\"prefix\":\"A\",\"objects\":[{\"name\":\"L\",\"attributes\":[1.5]}]}]"
       "}",
       false,
       "field \"domains[0].objects[0].attributes[0]\": 1.5 is outside long's range -2147483648..2147483647 "
       "or is "
       "not an integer"},
      {"{\"domains\":[{\"name\":\"a\",\"prefix\":\"A\",\"attributes\":[{\"name\":\"w\",\"type\":\"long\"},"
       "{\"name\":\"w\",\"type\":\"long\"}]}]}",
       true, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.json);
    QJT_Dictionary dictionary;
    std::vector<std::string> problems;
    EXPECT_EQ(QJT_JsonLoadDictionary(row.json, &dictionary, &problems), row.loads);
    // The row that loads must report something too, and front() below needs an element, hence an
    // assertion that ends the test.
    ASSERT_FALSE(problems.empty());
    if (row.problems != nullptr) {
      EXPECT_EQ(problems.size(), 1u);
      EXPECT_EQ(problems.front(), row.problems);
    } else {
      // The builder's own wording, behind the place of the entry.
      for (const std::string& p : problems) {
        // Giving rfind the position 0 turns it into a prefix test, since a match can then start
        // nowhere but at the beginning.
        EXPECT_EQ(p.rfind("field \"domains[0].", 0), 0u) << p;
        EXPECT_EQ(p.find("warning: ") != std::string::npos, row.loads) << p;
      }
    }
    // Allowing drops loads what only drops values, and its problems are
    // then warnings.
    std::vector<std::string> allowed;
    // The attribute of type "point" is refused strictly but loads once drops are allowed. The
    // object naming the undefined attribute "x" fails both ways, so its problems must not turn
    // into warnings.
    const bool loadsAllowing = row.loads || row.onlyDrops;
    EXPECT_EQ(QJT_JsonLoadDictionary(row.json, &dictionary, &allowed, true), loadsAllowing);
    EXPECT_EQ(allowed.size(), problems.size());
    if (row.problems == nullptr) {
      for (const std::string& p : allowed)
        EXPECT_EQ(p.find("warning: ") != std::string::npos, loadsAllowing) << p;
    }
  }
}

}  // namespace

namespace {

// The JSON picks "Line", "colour" and "core" by name and 1001 by number, and the builder calls
// make the same choices. In the object list 1001 means "Arc", in the attribute list it means
// "colour".
TEST(JsonFilter, ChoosesAsTheBuilderDoesByNameOrNumber) {
  const QJT_DTD dtd{kDomains, 2};
  QJT_FilterBits fromJson;
  std::vector<std::string> problems;
  ASSERT_TRUE(QJT_JsonLoadFilter(
      R"({"objects":[{"type":"Line","attributes":["colour"]},1001],"domains":[{"domain":"core","attributes":[1001]}]})",
      dtd, &fromJson, &problems))
      << problems.front();
  QJT_FilterBuilder builder(dtd);
  builder.RestrictAttributes("Line", {"colour"});
  builder.AllowObject(1001);
  // The builder takes the domain by its index, 1, where the JSON says "core".
  builder.SetGlobalAttributes(1, {1001});
  QJT_FilterBits built;
  ASSERT_TRUE(builder.Build(&built, nullptr));
  // Both filters are listed against the same dtd, so a difference can come only from the choices
  // they hold.
  EXPECT_EQ(qjt_test::FilterListing(dtd, &fromJson.GetFilterData(), "json"),
            qjt_test::FilterListing(dtd, &built.GetFilterData(), "builder"));
}

TEST(JsonFilter, EveryProblemNamesItsEntry) {
  const QJT_DTD dtd{kDomains, 2};
  struct Row {
    const char* json;
    const char* start;  // how the one problem begins
  };
  // Indexes in a place count from 0, so "hue", the third attribute, is attributes[2]. Syntax
  // errors give a line and column instead: the ']' after the comma is column 8, and "1e400" after
  // two spaces ends at column 7.
  const Row rows[] = {
      {R"({"objects":["Line","Lime"]})", "field \"objects[1]\": "},
      {R"({"objects":[{"type":"Line","attributes":["width","colour","hue"]}]})",
       "field \"objects[0].attributes[2]\": "},
      {R"({"objects":[{"attributes":[]}]})", "field \"objects[0]\": missing \"type\""},
      {R"({"domains":[{"domain":"outer","attributes":[]}]})", "field \"domains[0]\": "},
      {R"({"object":[]})", "field \"document\": unknown field \"object\""},
      {"{\"objects\":[\n\"Line\",]}", "line 2, column 8: syntax error"},
      // A number beyond a double's range once left as nlohmann's own exception.
      {"{\"objects\":[\n  1e400]}", "line 2, column 7: number overflow parsing '1e400'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.json);
    QJT_FilterBits bits;
    std::vector<std::string> problems;
    EXPECT_FALSE(QJT_JsonLoadFilter(row.json, dtd, &bits, &problems));
    // Exactly one problem is due for each document, and the next check takes front(), so a
    // different count ends the test here.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems.front().rfind(row.start, 0), 0u) << problems.front();
  }
}

}  // namespace
