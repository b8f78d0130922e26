// Decoded JSON Lines with the dictionary's names beside the numbers: every
// kind of named member, nothing where the dictionary names nothing, and a
// named stream that the reader takes back to the same calls.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "qjt/dictionary_index.h"
#include "qjt/json.h"
#include "recorder.h"
#include "testing/feed.h"

namespace {

// Numbers are given out in the order of the Add calls, per domain and separately for attributes
// and objects. Inserting an entry in the middle shifts those after it, and with them the numbers
// in the scripts and the expected lines.
QJT_Dictionary Network() {
  using K = QJT_AttributeKind;
  QJT_DictionaryBuilder b;
  b.AddDomain(0, "Sys", "System");
  b.AddDomain(1, "Net", "Network");
  b.AddAttribute(1, "Label", K::kString);      // 1000
  // The type is given as an enumerator's name before that enumerator is added below, so the
  // builder has to match the two later.
  b.AddAttribute(1, "Status", "NetE_Status");  // 1001
  b.AddAttribute(1, "Flags", "NetE_Flags");    // 1002
  b.AddAttribute(1, "Owner", K::kUID);         // 1003
  b.AddAttribute(1, nullptr, K::kLong);        // 1004, no name
  // In a list the value is a position counted from 0, so 0 is "Planned", 1 is "Built" and 7 has no
  // name.
  b.AddEnumerator(1, "NetE_Status", QJT_EnumeratorKind::kList, {"Planned", "Built"});
  // In a bit set the n-th name belongs to bit n, counted from 0. The value 5 is binary 101 and
  // gives "Visible" and "Verified", while 6 is binary 110 and gives "Damaged" and "Verified".
  b.AddEnumerator(1, "NetE_Flags", QJT_EnumeratorKind::kBitSet, {"Visible", "Damaged", "Verified"});
  b.AddObject(1, "Cable", {1000, 1001, 1002, 1003, 1004});  // 1000
  b.AddObject(1, "Pole");                                   // 1001
  QJT_Dictionary d;
  std::vector<QJT_DictionaryProblem> problems;
  // This must be an EXPECT: GoogleTest's ASSERT macros return without a value and so do not
  // compile in a function that returns a dictionary.
  EXPECT_TRUE(b.Build(&d, &problems));
  return d;
}

// Shared by the writing and the direct run of the test below, so both see identical calls. It
// pairs members that have names with values or types that have none.
void Script(QJT_OutputInterface& out) {
  out.StartTransaction();
  out.AddObject(QJT_UID(1000, 1));
  out.SetAttributeString(1000, "Main feed");
  out.SetAttributeShort(1001, 1);
  out.SetAttributeShort(1001, 7);  // beyond the names
  out.SetAttributeShort(1002, 5);
  out.SetAttributeShort(1002, 0);  // no bit set
  out.SetAttributeUID(1003, QJT_UID(1001, 9));
  out.SetAttributeLong(1004, 3);
  out.SetAttributeLong(4000, 3);  // no such domain
  out.AddChildRelation(QJT_UID(1001, 9));
  out.DeleteAttribute(1000);
  out.EndObjectUpdate();
  out.DeleteObject(QJT_UID(1500, 2));  // no such type
  out.EndTransaction();
}

TEST(JsonNames, EveryNamedMemberBesideTheNumbers) {
  const QJT_Dictionary dictionary = Network();
  // The index is built from the dictionary's DTD, so the dictionary is kept in a local of its own
  // that outlives the index.
  const QJT_DictionaryIndex index(dictionary.GetDTD());
  std::ostringstream out;
  {
    QJT_JsonWriteOptions options;
    options.names = &index;
    // The enclosing block ends the feed and the writer before the stream's text is examined, so
    // output still held by the writer has reached it by then.
    QJT_JsonStreamWriter writer(out, options);
    qjt_test::Feed feed(&writer, 7);
    Script(feed);
  }
  // Names fall away one step at a time. Attribute 1004 has a domain but no name and keeps just the
  // prefix, and 4000 has no domain and gets neither. The short value 7 lacks a "valueName",
  // whereas 0 in the bit set still gets an empty "valueNames", since no bits set is a valid value.
  EXPECT_EQ(out.str(), R"({"call":"OnStartTransaction","clientProduct":7}
{"call":"OnAddObject","uid":[1000,1],"typeName":"Cable"}
{"call":"OnSetAttributeString","attribute":1000,"value":"Main feed","name":"Label","prefix":"Net"}
{"call":"OnSetAttributeShort","attribute":1001,"value":1,"name":"Status","prefix":"Net","valueName":"Built"}
{"call":"OnSetAttributeShort","attribute":1001,"value":7,"name":"Status","prefix":"Net"}
{"call":"OnSetAttributeShort","attribute":1002,"value":5,"name":"Flags","prefix":"Net","valueNames":["Visible","Verified"]}
{"call":"OnSetAttributeShort","attribute":1002,"value":0,"name":"Flags","prefix":"Net","valueNames":[]}
{"call":"OnSetAttributeUID","attribute":1003,"value":[1001,9],"name":"Owner","prefix":"Net","valueTypeName":"Pole"}
{"call":"OnSetAttributeLong","attribute":1004,"value":3,"prefix":"Net"}
{"call":"OnSetAttributeLong","attribute":4000,"value":3}
{"call":"OnAddChildRelation","uid":[1001,9],"typeName":"Pole"}
{"call":"OnDeleteAttribute","attribute":1000,"name":"Label","prefix":"Net"}
{"call":"OnEndObjectUpdate"}
{"call":"OnDeleteObject","uid":[1500,2]}
{"call":"OnEndTransaction","clientProduct":7}
)");

  // The names change nothing the reader makes of the lines.
  std::istringstream in(out.str());
  // No dictionary is handed to this reader, so the numbers alone must be enough to rebuild the
  // calls.
  QJT_JsonStreamReader reader(in);
  qjt_test::Recorder named;
  qjt_test::Feed feed(&named, 7);
  ASSERT_EQ(reader.ReadAll(feed), 0) << reader.Line() << ": " << reader.Error();
  // The reference log comes from running the script straight into a second recorder behind a feed
  // with the same client product.
  qjt_test::Recorder direct;
  qjt_test::Feed directFeed(&direct, 7);
  Script(directFeed);
  EXPECT_EQ(named.log, direct.log);
}

}  // namespace

namespace {

// Runs a script through the object writer and returns its lines, ending with a result line. With a
// null index the records are keyed by number.
std::string Objects(const QJT_DictionaryIndex* index, void (*script)(QJT_OutputInterface&)) {
  std::ostringstream out;
  QJT_JsonWriteOptions options;
  options.names = index;
  QJT_JsonObjectWriter writer(out, options);
  // The feed drives the receiver that the writer hands out, not the writer itself as with the
  // stream writer.
  qjt_test::Feed feed(writer.Receiver(), 7);
  script(feed);
  // The report is left at its defaults and is not filled from the script, which is why the result
  // line says "calls":0 although calls were made.
  QJT_DecodeReport clean;
  writer.WriteResult(clean);
  // The writer is still alive when the text is taken, so it has to be flushed first.
  writer.Flush();
  return out.str();
}

// A command with an object of every part, a modified object whose
// attribute is set twice, a deleted object, and a step outside the command.
void ObjectScript(QJT_OutputInterface& out) {
  out.StartTransaction();
  out.StartCommand(1, 42);
  out.AddObject(QJT_UID(1000, 1));
  out.SetAttributeString(1000, "Main feed");
  // The relation is placed between two attributes to show that a record groups its parts: in the
  // record, and after reading back, it follows the last attribute.
  out.AddChildRelation(QJT_UID(1001, 9));
  out.SetAttributeShort(1001, 1);
  out.SetAttributeShort(1002, 6);
  out.SetAttributeLong(1004, 3);  // no name: keyed by number
  QJT_Geometry g(QJT_Geometry::geom_filled);
  QJT_Polyline* outline = g.CreateOutline();
  outline->AddVertex(0, 0);
  // An arc vertex is spelled as x, y, centre x, centre y and radius, so this one becomes
  // [10,0,5,0,5], while a plain vertex stays [x,y].
  outline->AddArcVertex(QJT_Point(10, 0), QJT_Arc{QJT_Point(5, 0), 5});
  g.AddHole()->AddVertex(2, 1);
  out.AddGeometry(&g);
  out.AddStrongParentRelation(QJT_UID(1500, 3));  // a type without a name
  out.DeleteRelation(QJT_UID(1001, 8));
  out.DeleteAttribute(1003);
  // Geometry is both added and deleted in this update. The record keeps the two apart, as an entry
  // in "geometries" and as "deletedGeometry":true.
  out.DeleteGeometry();
  out.EndObjectUpdate();
  out.EndCommand();
  out.ModifyObject(QJT_UID(1001, 9));
  out.SetAttributeString(1000, "first");
  // The record holds one value per attribute and the later one stays, so "first" appears neither
  // in the JSON nor in the calls read back.
  out.SetAttributeString(1000, "last");
  out.EndObjectUpdate();
  // A deletion has no EndObjectUpdate and becomes a short record with no lists of parts.
  out.DeleteObject(QJT_UID(1000, 7));
  out.EndTransaction();
}

TEST(JsonObjects, OneRecordPerObjectKeyedByName) {
  const QJT_Dictionary dictionary = Network();
  const QJT_DictionaryIndex index(dictionary.GetDTD());
  // Values stay numeric under "attributes", with their names apart under "enumerated". Parts
  // without a name fall back: attribute 1004 is keyed "1004", and the relation to type 1500 has no
  // "type" member.
  EXPECT_EQ(Objects(&index, ObjectScript),
            R"({"kind":"transaction","operation":"start","clientProduct":7}
{"kind":"command","operation":"start","clientProduct":1,"clientId":42}
{"kind":"object","operation":"add","uid":[1000,1],"type":"Cable","attributes":{"Label":"Main feed","Status":1,"Flags":6,"1004":3},"enumerated":{"Status":"Built","Flags":["Damaged","Verified"]},"relations":[{"relation":"child","uid":[1001,9],"type":"Pole"},{"relation":"strong_parent","uid":[1500,3]},{"relation":"deleted","uid":[1001,8],"type":"Pole"}],"geometries":[{"type":"filled","layer":0,"width":0,"outline":[[0,0],[10,0,5,0,5]],"holes":[[[2,1]]]}],"deletedAttributes":["Owner"],"deletedGeometry":true}
{"kind":"command","operation":"end"}
{"kind":"object","operation":"modify","uid":[1001,9],"type":"Pole","attributes":{"Label":"last"},"enumerated":{},"relations":[],"geometries":[],"deletedAttributes":[],"deletedGeometry":false}
{"kind":"object","operation":"delete","uid":[1000,7],"type":"Cable"}
{"kind":"transaction","operation":"end","clientProduct":7}
{"kind":"result","result":0,"calls":0,"noKindDropped":0,"formDropped":0}
)");
}

TEST(JsonObjects, WithoutADictionaryEverythingIsKeyedByNumber) {
  const std::string lines = Objects(nullptr, ObjectScript);
  // The text searched for runs from "uid" straight into "attributes", so it also proves that no
  // "type" stands between them. "enumerated" is empty because nothing says which attributes are
  // enumerated.
  EXPECT_NE(lines.find(R"("uid":[1000,1],"attributes":{"1000":"Main feed","1001":1,"1002":6,"1004":3},)"
                       R"("enumerated":{},"relations":[{"relation":"child","uid":[1001,9]},)"),
            std::string::npos)
      << lines;
  // A deleted attribute without a name is still written as a string, so the list has one element
  // type with or without a dictionary.
  EXPECT_NE(lines.find(R"("deletedAttributes":["1003"])"), std::string::npos) << lines;
}

}  // namespace

namespace {

// Returns the log of the calls read from the lines. Without an error pointer a failed read fails
// the test. With one, it receives "line: message", or an empty string on success.
std::string ReadBack(const std::string& lines, const QJT_DictionaryIndex* index,
                     std::string* error = nullptr) {
  std::istringstream in(lines);
  QJT_JsonReadOptions options;
  options.names = index;
  QJT_JsonStreamReader reader(in, options);
  qjt_test::Recorder recorder;
  qjt_test::Feed feed(&recorder, 7);
  const int result = reader.ReadAll(feed);
  // Reading gives 0 at the end of the input and a negative value at a bad line, and the line
  // number and message are then fetched from the reader.
  if (error != nullptr) {
    *error = result < 0 ? std::to_string(reader.Line()) + ": " + reader.Error() : std::string();
  } else {
    EXPECT_EQ(result, 0) << reader.Line() << ": " << reader.Error();
  }
  return recorder.log;
}

TEST(JsonObjects, ObjectRecordsReadBackAsTheirCalls) {
  const QJT_Dictionary dictionary = Network();
  const QJT_DictionaryIndex index(dictionary.GetDTD());
  // The calls the records carry: an attribute set twice arrives once, and
  // an update's parts come grouped.
  EXPECT_EQ(ReadBack(Objects(&index, ObjectScript), &index),
            "StartTransaction(7)\n"
            "StartCommand(1,42)\n"
            "AddObject(1000:1)\n"
            "String(1000,Main feed)\n"
            "Short(1001,1)\n"
            "Short(1002,6)\n"
            "Long(1004,3)\n"
            "Child(1001:9)\n"
            "StrongParent(1500:3)\n"
            "DeleteRelation(1001:8)\n"
            "Geometry(filled layer=0 width=0 [0,0 10,0@5,0,5] [2,1])\n"
            "DeleteAttribute(1003)\n"
            "DeleteGeometry\n"
            "EndObjectUpdate\n"
            "EndCommand\n"
            "ModifyObject(1001:9)\n"
            "String(1000,last)\n"
            "EndObjectUpdate\n"
            "DeleteObject(1000:7)\n"
            "EndTransaction(7)\n");
}

TEST(JsonObjects, ABadObjectRecordNamesItsField) {
  const QJT_Dictionary dictionary = Network();
  const QJT_DictionaryIndex index(dictionary.GetDTD());
  // The opening shared by the cases below. It is left unfinished, so each case supplies its last
  // member and the closing brace.
  const std::string object = R"({"kind":"object","operation":"add","uid":[1000,1],)";
  struct Case {
    std::string line;
    const QJT_DictionaryIndex* index;
    const char* error;
  };
  // The attribute's kind decides what is accepted, even when the key is a number: 1000 is a string
  // attribute and refuses 5. "Status" is an enumerator, carried as a short, so 70000 exceeds its
  // limit of 32767.
  const Case cases[] = {
      {object + R"("attributes":{}})", nullptr,
       "1: an object record (\"kind\":\"object\") is read with the dictionary only, which gives each "
       "attribute "
       "its kind"},
      {object + R"("attributes":{"Colour":1}})", &index,
       "1: field \"attributes.Colour\": the dictionary has no attribute named \"Colour\""},
      {object + R"("attributes":{"1000":5}})", &index, "1: field \"attributes.1000\": expected a text"},
      {object + R"("attributes":{"Status":70000}})", &index,
       "1: field \"attributes.Status\": 70000 is outside short's range -32768..32767"},
      {object + R"("relations":[{"relation":"cousin","uid":[1,2]}]})", &index,
       "1: field \"relations[0].relation\": expected \"child\", \"strong_child\", \"parent\", "
       "\"strong_parent\" or \"deleted\""},
      {object + R"("colour":1})", &index, "1: unknown field \"colour\" in a record of kind \"object\""},
      {R"({"kind":"table"})", &index, "1: field \"kind\": unknown record kind \"table\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string error;
    // The returned log is not needed here. Each input holds a single line, so the expected errors
    // begin with "1: ".
    ReadBack(c.line + "\n", c.index, &error);
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
