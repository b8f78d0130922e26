/*
 * Checks that a consumer derived from QJT_InputBase has to override only the calls it cares about,
 * since the base answers the others with 0. The test first makes the calls directly through the
 * interface, then encodes a small transaction and decodes it into Counting, whose overrides tally
 * what reaches them. The decoder works from the dictionary kDtd, so the attribute numbers used
 * while encoding have to fit that table.
 */
#include <gtest/gtest.h>

#include <string>

#include "qjt/decoder.h"
#include "qjt/encoder.h"
#include "qjt/geometry.h"
#include "qjt/input_base.h"

namespace {

// A consumer that wants only objects and long values.
class Counting : public QJT_InputBase {
 public:
  int objects = 0;
  std::int32_t sum = 0;
  // The comma operator counts first and then yields 0; returning the count itself would hand the
  // decoder a non-zero result.
  int OnAddObject(QJT_UID) override { return ++objects, 0; }
  int OnSetAttributeLong(short, std::int32_t value) override { return sum += value, 0; }
};

// Attribute 0 is never delivered; 1 to 3 are.
const QJT_DTDAttribute kAttributes[] = {{"zero", "long"}, {"n", "long"}, {"s", "string"}, {"p", "QJT_Point"}};
// The 4 is the length of kAttributes and has to be changed by hand along with that table.
const QJT_DTDDomain kDomains[] = {{"", "Only", 0, nullptr, 0, kAttributes, 4, nullptr, 0}};
const QJT_DTD kDtd = {kDomains, 1};

TEST(InputBase, EveryCallIsAcceptedAndOnlyOverridesAct) {
  QJT_InputBase base;
  QJT_InputInterface& in = base;
  QJT_Geometry geometry;
  const QJT_UID u(1, 2);
  const int results[] = {
      in.OnStartTransaction(1),
      in.OnEndTransaction(1),
      in.OnStartCommand(1, 2),
      in.OnEndCommand(),
      in.OnAddObject(u),
      in.OnDeleteObject(u),
      in.OnModifyObject(u),
      in.OnEndObjectUpdate(),
      in.OnSetAttributeChar(1, 'c'),
      in.OnSetAttributeShort(1, 2),
      in.OnSetAttributeLong(1, 2),
      in.OnSetAttributeString(1, nullptr),
      in.OnSetAttributeDouble(1, 2.5),
      in.OnSetAttributePoint(1, {}),
      in.OnSetAttributeDateTime(1, nullptr),
      in.OnSetAttributeBool(1, true),
      in.OnSetAttributeMeasure(1, {}),
      in.OnSetAttributeDMeasure(1, {}),
      in.OnSetAttributeAngle(1, {}),
      in.OnSetAttributeUID(1, u),
      in.OnDeleteAttribute(1),
      in.OnAddChildRelation(u),
      in.OnAddStrongChildRelation(u),
      in.OnAddParentRelation(u),
      in.OnAddStrongParentRelation(u),
      in.OnDeleteRelation(u),
      in.OnAddGeometry(&geometry),
      in.OnDeleteGeometry(),
  };
  // One result for each call listed above, so a call dropped from the list fails here.
  EXPECT_EQ(28u, sizeof results / sizeof results[0]);
  for (int result : results) EXPECT_EQ(0, result);

  // Through a decoder: the whole transaction arrives, and the two overrides
  // see their calls.
  cQJT_BufferEncoder encoder;
  QJT_OutputInterface* out = nullptr;
  encoder.EncodeBegin(1, out);
  out->StartTransaction();
  out->StartCommand(1, 1);
  // Three objects carry the long values 10, 20 and 30, which gives the count 3 and the sum 60
  // expected below.
  for (short id = 1; id <= 3; ++id) {
    out->AddObject(QJT_UID(0, id));
    out->SetAttributeLong(1, 10 * id);
    out->SetAttributeString(2, "x");
    out->SetAttributePoint(3, QJT_Point(1, 2));
    QJT_Geometry g;
    g.AddBox(QJT_Box{QJT_Point(0, 0), QJT_Point(1, 1)}, 0, 0);
    out->AddGeometry(&g);
    out->EndObjectUpdate();
  }
  out->EndCommand();
  out->EndTransaction();
  QJT_String message;
  encoder.EncodeEnd(message);
  Counting consumer;
  EXPECT_EQ(0, cQJT_BufferDecoder(0, kDtd).Decode(message.GetBuffer(0), &consumer));
  EXPECT_EQ(3, consumer.objects);
  EXPECT_EQ(60, consumer.sum);

  // The cast back from the interface is resolved at run time and gives null if the object holds no
  // QJT_InputBase.
  QJT_InputInterface* asInterface = &consumer;
  EXPECT_NE(nullptr, dynamic_cast<QJT_InputBase*>(asInterface));
}

}  // namespace
