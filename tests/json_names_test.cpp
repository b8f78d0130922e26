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

QJT_Dictionary Network() {
  using K = QJT_AttributeKind;
  QJT_DictionaryBuilder b;
  b.AddDomain(0, "Sys", "System");
  b.AddDomain(1, "Net", "Network");
  b.AddAttribute(1, "Label", K::kString);      // 1000
  b.AddAttribute(1, "Status", "NetE_Status");  // 1001
  b.AddAttribute(1, "Flags", "NetE_Flags");    // 1002
  b.AddAttribute(1, "Owner", K::kUID);         // 1003
  b.AddAttribute(1, nullptr, K::kLong);        // 1004, no name
  b.AddEnumerator(1, "NetE_Status", QJT_EnumeratorKind::kList, {"Planned", "Built"});
  b.AddEnumerator(1, "NetE_Flags", QJT_EnumeratorKind::kBitSet, {"Visible", "Damaged", "Verified"});
  b.AddObject(1, "Cable", {1000, 1001, 1002, 1003, 1004});  // 1000
  b.AddObject(1, "Pole");                                   // 1001
  QJT_Dictionary d;
  std::vector<QJT_DictionaryProblem> problems;
  EXPECT_TRUE(b.Build(&d, &problems));
  return d;
}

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
  const QJT_DictionaryIndex index(dictionary.GetDTD());
  std::ostringstream out;
  {
    QJT_JsonWriteOptions options;
    options.names = &index;
    QJT_JsonStreamWriter writer(out, options);
    qjt_test::Feed feed(&writer, 7);
    Script(feed);
  }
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
  QJT_JsonStreamReader reader(in);
  qjt_test::Recorder named;
  qjt_test::Feed feed(&named, 7);
  ASSERT_EQ(reader.ReadAll(feed), 0) << reader.Line() << ": " << reader.Error();
  qjt_test::Recorder direct;
  qjt_test::Feed directFeed(&direct, 7);
  Script(directFeed);
  EXPECT_EQ(named.log, direct.log);
}

}  // namespace
