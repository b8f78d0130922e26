// Comparing dictionary versions and their fingerprints. Each case is the
// older dictionary with one fragment of its JSON replaced, so that a row
// shows the change itself and every line of difference it gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qjt/dictionary_compare.h"
#include "qjt/json.h"

namespace {

// The empty first domain puts network at index 1, so its numbers start at 1000: label, length and
// status are 1000 to 1002, Cable is 1000 and Pole 1001. The rows below find their fragments by
// exact text, so a change of spacing or line breaks here, or a second occurrence of a fragment,
// makes them fail.
constexpr const char* kOlder = R"({"domains": [
  {"name": "base", "prefix": ""},
  {"name": "network", "prefix": "Net",
   "objects": [
     {"name": "Cable", "attributes": [1000, 1001, 1002], "relations": [{"number": 1, "target": 1001}]},
     {"name": "Pole", "attributes": [1000]}],
   "attributes": [
     {"name": "label", "type": "string"},
     {"name": "length", "type": "long"},
     {"name": "status", "type": "NetE_Status"}],
   "enumerators": [
     {"name": "NetE_Status", "values": ["planned", "built", "retired"], "kind": 0}]}]})";

// Uses EXPECT because ASSERT needs a function that returns void. After a failed load the test
// therefore goes on with whatever the dictionary holds, and the printed JSON tells which text was
// refused.
QJT_Dictionary Load(const std::string& json) {
  QJT_Dictionary dictionary;
  std::vector<std::string> problems;
  EXPECT_TRUE(QJT_JsonLoadDictionary(json, &dictionary, &problems)) << json;
  return dictionary;
}

// "text" with its one occurrence of "from" replaced by "to".
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(std::string::npos, at) << from;
  // When the fragment was not found, at + 1 wraps round to 0 and this search fails again, so a
  // missing fragment is reported once and not also as a repeated one.
  EXPECT_EQ(std::string::npos, text.find(from, at + 1)) << from << " is not unique";
  // The guard is needed because replace throws when the position is past the end of the text.
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// QJT_EXAMPLES has to be a string literal, since it is joined to the file name at compile time. A
// file that cannot be opened leaves the text empty, which the check below turns into a failure.
std::string ExampleJson() {
  std::ifstream in(QJT_EXAMPLES "/dictionary.json");
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_FALSE(text.str().empty());
  return text.str();
}

// Puts one difference on a line, as its class, the name of the change and the message, without a
// newline at the end. No differences give an empty text, which is what the tests for equal
// dictionaries compare with.
std::string Describe(const std::vector<QJT_DictionaryDifference>& differences) {
  std::string s;
  for (const QJT_DictionaryDifference& d : differences) {
    if (!s.empty()) s += "\n";
    s += std::string(d.breaking ? "breaking " : "compatible ") + QJT_DictionaryChangeName(d.change) + ": " +
         d.message;
  }
  return s;
}

// The order of the arguments matters: the same pair swapped turns an addition into a removal. Both
// dictionaries stay in locals, so that they live until the comparison is done.
std::string Compare(const std::string& older, const std::string& newer) {
  const QJT_Dictionary a = Load(older);
  const QJT_Dictionary b = Load(newer);
  return Describe(QJT_CompareDictionaries(a.GetDTD(), b.GetDTD()));
}

// The edits are applied in turn, each to the result of the one before, and each fragment must then
// occur exactly once. A row needs a second edit where the first would leave a reference to
// something that is gone: taking out 'length' leaves two attributes, so Cable may no longer list
// 1002.
struct ChangeCase {
  std::vector<std::pair<std::string, std::string>> edits;  // fragments of kOlder and what replaces them
  const char* expected;
  bool reversed = false;  // the edited dictionary is the older one
};

TEST(DictionaryCompare, EachKindOfChangeIsClassedAndExplained) {
  // These fragments repeat the text of kOlder to the letter, including the line break and
  // indentation inside kEnumerators.
  const char* const kStatus = R"({"name": "status", "type": "NetE_Status"})";
  const char* const kCable = R"("attributes": [1000, 1001, 1002])";
  const char* const kPole = R"({"name": "Pole", "attributes": [1000]})";
  const char* const kValues = R"(["planned", "built", "retired"])";
  const char* const kEnumerators = R"("enumerators": [
     {"name": "NetE_Status")";
  // Numbers come from position, which decides the class of many rows. Adding 'load' at the end
  // gives it 1003, which no older message uses, so that is compatible. Inserting it after 'label'
  // gives it 1001 and moves 'length' to 1002, so older values of 1001 and 1002 are read as 'load'
  // and 'length', which is breaking. Object lists are compared by number: once 'length' is
  // removed, Cable is told to have lost 1002, even though 'status' lives on as 1001.
  const ChangeCase cases[] = {
      {{{kStatus, R"({"name": "status", "type": "NetE_Status"}, {"name": "load", "type": "double"})"}},
       R"(compatible attribute added: attribute 1003 'load' (double) added at the end: older messages do not use its number)"},
      {{{R"({"name": "label", "type": "string"},)",
         R"({"name": "label", "type": "string"}, {"name": "load", "type": "double"},)"}},
       R"(breaking attribute inserted: attribute 1001 'load' (double) inserted: values written as 1001..1002 ('length', 'status') under the older dictionary are read as 'load', 'length')"},
      {{{R"({"name": "length", "type": "long"},)", ""}, {kCable, R"("attributes": [1000, 1001])"}},
       R"(breaking attribute removed: attribute 1001 'length' (long) removed: values written as 1001..1002 ('length', 'status') under the older dictionary are read as 'status', nothing (dropped))"
       "\n"
       R"(breaking object attribute removed: object type 1000 'Cable' no longer lists attribute 1002 'status': a filter drops its values on these objects, and a census counts them as not listed)"},
      {{{R"("length")", R"("span")"}},
       R"(compatible attribute renamed: attribute 1001 'length' renamed to 'span': decoding does not use the name)"},
      {{{R"("type": "long")", R"("type": "string")"}},
       R"(breaking kind changed: attribute 1001 'length' changed from long to string: its values arrive as the text of their encoding)"},
      {{{kStatus, R"({"name": "status", "type": "short"})"}},
       R"(breaking enumeration changed: attribute 1002 'status' values no longer named by 'NetE_Status': EnumName gives "" for them)"},
      {{{kPole, std::string(kPole) + R"(, {"name": "Tower"})"}},
       R"(compatible object type added: object type 1002 'Tower' added at the end: older messages do not use its number)"},
      {{{R"({"name": "Pole")", R"({"name": "Tower"}, {"name": "Pole")"}},
       R"(breaking object type inserted: object type 1001 'Tower' inserted: objects written as 1001 ('Pole') under the older dictionary are read as 'Tower')"},
      {{{std::string(",\n     ") + kPole, ""}, {R"([{"number": 1, "target": 1001}])", "[]"}},
       R"(breaking relation removed: object type 1000 'Cable' no longer relates to object type 1001 'Pole': older messages' relations to it are not related by the dictionary)"
       "\n"
       R"(breaking object type removed: object type 1001 'Pole' removed: objects written as 1001 ('Pole') under the older dictionary are read as no type)"},
      {{{R"("Pole")", R"("Mast")"}},
       R"(compatible object type renamed: object type 1001 'Pole' renamed to 'Mast': decoding does not use the name)"},
      {{{kPole, R"({"name": "Pole", "attributes": [1000, 1001]})"}},
       R"(compatible object attribute added: object type 1001 'Pole' now lists attribute 1001 'length': older messages' values read as before)"},
      {{{kCable, R"("attributes": [1000, 1002])"}},
       R"(breaking object attribute removed: object type 1000 'Cable' no longer lists attribute 1001 'length': a filter drops its values on these objects, and a census counts them as not listed)"},
      {{{kCable, R"("attributes": [1000, 1002, 1001])"}},
       R"(breaking object attributes reordered: object type 1000 'Cable' lists its attributes in another order: filter bits given by position select others)"},
      {{{kPole, R"({"name": "Pole", "attributes": [1000], "relations": [{"number": 2, "target": 1000}]})"}},
       R"(compatible relation added: object type 1001 'Pole' now relates to object type 1000 'Cable': older messages read as before)"},
      {{{R"([{"number": 1, "target": 1001}])", "[]"}},
       R"(breaking relation removed: object type 1000 'Cable' no longer relates to object type 1001 'Pole': older messages' relations to it are not related by the dictionary)"},
      {{{kEnumerators, std::string(R"("enumerators": [{"name": "NetE_Phase", "values": ["a"]},)") + "\n" +
                           R"(     {"name": "NetE_Status")"}},
       R"(compatible enumerated type added: enumerated type 'NetE_Phase' added: older messages' values read as before)"},
      {{{kStatus, R"({"name": "status", "type": "short"})"},
        {R"(,
   "enumerators": [
     {"name": "NetE_Status", "values": ["planned", "built", "retired"], "kind": 0}])",
         ""}},
       R"(breaking enumeration changed: attribute 1002 'status' values no longer named by 'NetE_Status': EnumName gives "" for them)"
       "\n"
       R"(compatible enumerated type removed: enumerated type 'NetE_Status' removed: the attributes whose values it named are told above, by number)"},
      {{{R"("kind": 0)", R"("kind": 1)"}},
       R"(breaking enumerated type kind changed: enumerated type 'NetE_Status' of attribute 1002 'status' changed from a list to a bit set: EnumName names its values otherwise)"},
      {{{kValues, R"(["planned", "built", "retired", "scrapped"])"}},
       R"(compatible value added: enumerated type 'NetE_Status' of attribute 1002 'status': value 3 'scrapped' added: older messages name no value 3)"},
      {{{kValues, R"(["built", "planned", "retired"])"}},
       R"(breaking value renumbered: enumerated type 'NetE_Status' of attribute 1002 'status': value 'planned' renumbered from 0 to 1: older messages' value 0 now reads as 'built')"
       "\n"
       R"(breaking value renumbered: enumerated type 'NetE_Status' of attribute 1002 'status': value 'built' renumbered from 1 to 0: older messages' value 1 now reads as 'planned')"},
      {{{kValues, R"(["planned", "retired"])"}},
       R"(breaking value removed: enumerated type 'NetE_Status' of attribute 1002 'status': value 1 'built' removed: older messages' value 1 now reads as 'retired')"
       "\n"
       R"(breaking value renumbered: enumerated type 'NetE_Status' of attribute 1002 'status': value 'retired' renumbered from 2 to 1: older messages' value 2 now reads as no name)"},
      {{{R"("kind": 0}]})", R"("kind": 0}]}, {"name": "water", "prefix": "Wa"})"}},
       R"(compatible domain added: domain 2 'water' added: older messages use none of its numbers)"},
      {{{R"("kind": 0}]})", R"("kind": 0}]}, {"name": "water", "prefix": "Wa"})"}},
       R"(breaking domain removed: domain 2 'water' removed: values of its attributes are dropped and its object types are unknown)",
       true},
      {{{R"("network")", R"("net")"}},
       R"(compatible domain renamed: domain 1 renamed from 'network' to 'net': decoding does not use the name)"},
      {{{R"("prefix": "Net")", R"("prefix": "Nw")"}},
       R"(breaking prefix changed: domain 1 'network' prefix 'Net' changed to 'Nw': EnumName looks up its enumerated types by the prefix, so it may no longer find them (see the attributes below))"
       "\n"
       R"(breaking enumeration changed: attribute 1002 'status' values no longer named by 'NetE_Status': EnumName gives "" for them)"},
  };
  for (const ChangeCase& c : cases) {
    std::string edited = kOlder;
    // Each edit works on the result of the previous one, so the order within a row counts.
    for (const auto& edit : c.edits) edited = Replaced(edited, edit.first, edit.second);
    SCOPED_TRACE(edited);
    // A reversed row swaps the two sides, so the removal of a domain is tested with the very edit
    // that adds it.
    EXPECT_EQ(c.expected, c.reversed ? Compare(edited, kOlder) : Compare(kOlder, edited));
  }
}

// Raw dictionaries, as a consumer builds them by hand: where names repeat
// (or are missing) entries are matched by place, so a changed name is a
// rename; a base that is not the domain's index is a change of its own; an
// array the check calls unreadable reads as empty.
TEST(DictionaryCompare, RawDictionariesAreMatchedByPlaceWhereNamesDoNotIdentify) {
  // Since 'x' stands twice, a name cannot tell which entry is meant, and matching goes by index.
  // Entry 1 therefore counts as renamed from 'x' to 'y', and not as one attribute removed and
  // another added. Entry 2 has no name on either side, yet its change from string to double must
  // still be seen.
  QJT_DTDAttribute older[3] = {{"x", "long"}, {"x", "short"}, {nullptr, "string"}};
  QJT_DTDAttribute newer[3] = {{"x", "long"}, {"y", "short"}, {nullptr, "double"}};
  QJT_DTDDomain a[1] = {{"", "d", 0, nullptr, 0, older, 3, nullptr, 0}};
  QJT_DTDDomain b[1] = {{"", "d", 0, nullptr, 0, newer, 3, nullptr, 0}};
  EXPECT_EQ(
      "compatible attribute renamed: attribute 1 'x' renamed to 'y': decoding does not use the name\n"
      "breaking kind changed: attribute 2 (unnamed) changed from string to double: its values are misread, "
      "or "
      "dropped as value_form faults where their form does not fit",
      Describe(QJT_CompareDictionaries(QJT_DTD{a, 1}, QJT_DTD{b, 1})));
  // Both sides share the same attributes again, so the base is the one difference left.
  b[0].attributes = older;
  b[0].base = 1000;
  EXPECT_EQ(
      "breaking base changed: domain 0 'd' base 0 changed to 1000: the decoder files the kinds of its "
      "attributes under other numbers",
      Describe(QJT_CompareDictionaries(QJT_DTD{a, 1}, QJT_DTD{b, 1})));
  // The base is put back first, so that the differences below come from the count alone.
  b[0].base = 0;
  b[0].attributeCount = -4;  // unreadable: no attribute at all
  // Three attributes stand against none, so whatever is reported has to be a removal; an entry
  // read from the array in spite of its count of -4 could show up as another change.
  for (const QJT_DictionaryDifference& d : QJT_CompareDictionaries(QJT_DTD{a, 1}, QJT_DTD{b, 1})) {
    EXPECT_EQ(QJT_DictionaryChange::kAttributeRemoved, d.change) << d.message;
  }
  // Taken while the count is still -4, then compared with that of a true count of 0: the
  // fingerprint must treat an unreadable array as an empty one, just as the comparison does.
  const std::uint64_t unreadable = QJT_DictionaryFingerprint(QJT_DTD{b, 1});
  b[0].attributeCount = 0;
  EXPECT_EQ(QJT_DictionaryFingerprint(QJT_DTD{b, 1}), unreadable);
}

// Covers the small dictionary, the example file and one without domains, whose null array must not
// be read.
TEST(DictionaryCompare, ADictionaryComparedWithItselfHasNoDifference) {
  EXPECT_EQ("", Compare(kOlder, kOlder));
  const std::string example = ExampleJson();
  EXPECT_EQ("", Compare(example, example));
  const QJT_DTD empty{nullptr, 0};
  EXPECT_TRUE(QJT_CompareDictionaries(empty, empty).empty());
}

// "text" with every occurrence of "from" replaced by "to".
std::string ReplacedEverywhere(std::string text, const std::string& from, const std::string& to) {
  // Without this, a row that expects an unchanged fingerprint would pass when its fragment no
  // longer occurs and nothing was replaced.
  EXPECT_NE(std::string::npos, text.find(from)) << from;
  // The search resumes behind the inserted text. Several replacements contain the fragment they
  // replace, such as the one that puts "Mast" in front of "Pole", and searching from the same
  // place would find it again without end.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The loaded dictionary is a temporary that lasts until the end of the full expression, so it is
// still there while the fingerprint is computed.
std::uint64_t Fingerprint(const std::string& json) { return QJT_DictionaryFingerprint(Load(json).GetDTD()); }

// A row has no expected value: the test that uses it decides whether the fingerprint must stay or
// change.
struct FingerprintCase {
  const char* what;
  const char* from;  // replaced everywhere in the example dictionary
  const char* to;
};

// The values were worked out from the documented serialisation by a separate
// script, so they hold the byte layout and the hash, not only stability.
TEST(DictionaryFingerprint, IsFixedForTheExampleDictionary) {
  // Fixed values catch a change in the byte layout or the hash that moves all fingerprints alike,
  // which the two tests below cannot see, as they compare fingerprints made by the same code. A
  // failure here means that fingerprints stored or exchanged earlier no longer match.
  EXPECT_EQ(0x36e682b36f480bcaull, Fingerprint(ExampleJson()));
  // A dictionary without domains has a fingerprint of its own and not 0.
  const QJT_DTD empty{nullptr, 0};
  EXPECT_EQ(0xd80d6caea7dc7eecull, QJT_DictionaryFingerprint(empty));
}

// Each edit changes the text of the dictionary but nothing a decoded value depends on, so the
// fingerprint must be equal, not merely similar in effect.
TEST(DictionaryFingerprint, IgnoresWhatDecodingDoesNotUse) {
  // Replacing everywhere keeps related names in step: "Net" becomes "Nw" in the prefix and in the
  // enumerated type's name alike, so the type is still found, while the domain name "network" in
  // lower case is left alone. The unused enumerated type goes in front of the used one, which
  // moves the used one to another index; that index must therefore not enter the fingerprint.
  const FingerprintCase cases[] = {
      {"attribute renamed", R"("label")", R"("tag")"},
      {"object type renamed", R"("Pole")", R"("Mast")"},
      {"domain renamed", R"("network")", R"("grid")"},
      {"relation number", R"("number": 1)", R"("number": 7)"},
      {"enumerated type renamed with its attributes", "NetE_Status", "NetE_State"},
      {"prefix changed with the enumerated type's name", "Net", "Nw"},
      {"type name spelt in capitals", R"("type": "long")", R"("type": "LONG")"},
      {"enumerated type no attribute uses, before the used one", R"("enumerators": [)",
       R"("enumerators": [{"name": "NetE_Phase", "values": ["a", "b"], "kind": 1},)"},
  };
  // Computed once from the unedited file and used as the reference for all rows.
  const std::uint64_t example = Fingerprint(ExampleJson());
  for (const FingerprintCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(example, Fingerprint(ReplacedEverywhere(ExampleJson(), c.from, c.to)));
  }
}

TEST(DictionaryFingerprint, ChangesWithWhatDecodingDependsOn) {
  // The prefix row shows the contrast with the test above: its fragment covers the prefix alone,
  // so the enumerated type's name no longer begins with it and the values lose their names. Value
  // names count, as in "built" to "made", because EnumName returns them, whereas the names of
  // attributes and object types do not.
  const FingerprintCase cases[] = {
      {"kind changed", R"("type": "long")", R"("type": "double")"},
      {"attribute appended", R"({"name": "anchor", "type": "QJT_Point"})",
       R"({"name": "anchor", "type": "QJT_Point"}, {"name": "spare", "type": "long"})"},
      {"attribute inserted", R"({"name": "label", "type": "string"},)",
       R"({"name": "label", "type": "string"}, {"name": "spare", "type": "long"},)"},
      {"object type appended", R"({"name": "Pole", )", R"({"name": "Mast"}, {"name": "Pole", )"},
      {"object type's attributes reordered", R"(["energised", "anchor"])", R"(["anchor", "energised"])"},
      {"relation target", R"("target": "Pole")", R"("target": "Cable")"},
      {"value renamed", R"("built")", R"("made")"},
      {"values reordered", R"(["planned", "built")", R"(["built", "planned")"},
      {"value appended", R"("retired"])", R"("retired", "scrapped"])"},
      {"list made a bit set", R"("kind": 0)", R"("kind": 1)"},
      {"prefix no longer begins the enumerated type's name", R"("prefix": "Net")", R"("prefix": "Nw")"},
      {"domain appended", R"("kind": 0}]}]})", R"("kind": 0}]}, {"name": "spare", "prefix": "Sp"}]})"},
  };
  // Starts with the example and then collects the fingerprint of each row, so every edit must
  // differ from all the earlier ones as well as from the original. Two kinds of change that led to
  // the same fingerprint would be caught here.
  std::vector<std::uint64_t> seen = {Fingerprint(ExampleJson())};
  for (const FingerprintCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint64_t f = Fingerprint(ReplacedEverywhere(ExampleJson(), c.from, c.to));
    EXPECT_EQ(seen.end(), std::find(seen.begin(), seen.end(), f));
    seen.push_back(f);
  }
}

}  // namespace
