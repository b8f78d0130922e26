// The dictionary index answers as the decoder does: names as AttrName,
// ObjName and EnumName give them, kinds as values are delivered.
#include "qjt/dictionary_index.h"

#include <gtest/gtest.h>

#include <string>

#include "qjt/decoder.h"

namespace {

// The Net domain starts at 1000, so entry i answers to number 1000 + i: "Installed" is 1004,
// "Future" 1005 and the nameless entry 1006. The second "Label", at 1007, tests which duplicate a
// search by name returns.
const QJT_DTDAttribute kNetAttributes[] = {
    {"Label", "string"},       {"Length", "long"},   {"Status", "NetE_Status"}, {"Flags", "NetE_Flags"},
    {"Installed", "dateTime"}, {"Future", "int128"}, {nullptr, "short"},        {"Label", "long"},
};
const std::int32_t kCableAttributes[] = {1000, 1001, 1002};
const QJT_DTDObject kNetObjects[] = {{"Cable", kCableAttributes, 3, nullptr, 0},
                                     {nullptr, nullptr, 0, nullptr, 0}};
const char* const kStatusValues[] = {"Planned", "Built", nullptr};
const char* const kFlagValues[] = {"Visible", "Damaged", "Verified"};
const QJT_DTDEnumerator kNetEnums[] = {{"NetE_Status", kStatusValues, 3, 0},
                                       {"NetE_Flags", kFlagValues, 3, 1}};
const QJT_DTDDomain kDomains[] = {
    {"Sys", "System", 0, nullptr, 0, nullptr, 0, nullptr, 0},
    {"Net", "Network", 1000, kNetObjects, 2, kNetAttributes, 8, kNetEnums, 2},
};
const QJT_DTD kDTD = {kDomains, 2};

// Joins the reported names with a semicolon after each, so a null dictionary name, which must
// reach the callback as an empty string, still leaves a visible ";" while a value with no name
// leaves nothing.
std::string Names(const QJT_DTDEnumerator& e, short value) {
  std::string out;
  QJT_DictionaryIndex::EnumeratedNames(
      e, value, [](void* c, const char* name) { *static_cast<std::string*>(c) += std::string(name) + ";"; },
      &out);
  return out;
}

TEST(DictionaryIndexTest, LooksUpByNumberAndByName) {
  const QJT_DictionaryIndex index(kDTD);
  const QJT_AttributeEntry* status = index.Attribute(1002);
  ASSERT_NE(status, nullptr);
  EXPECT_STREQ(status->name, "Status");
  EXPECT_TRUE(status->delivered);
  EXPECT_EQ(status->kind, QJT_AttributeKind::kShort);
  // Comparing addresses requires the entry to refer to the dictionary's own enumerator, not to a
  // copy of it.
  EXPECT_EQ(status->enumerator, &kNetEnums[0]);
  EXPECT_STREQ(status->prefix, "Net");
  EXPECT_EQ(index.Attribute("Status"), status);
  // The first of a name keeps it; a date-time arrives as a text's kind.
  EXPECT_EQ(index.Attribute("Label")->number, 1000);
  EXPECT_EQ(index.Attribute(1004)->kind, QJT_AttributeKind::kDateTime);
  // A type the decoder does not deliver, and numbers that lead nowhere.
  EXPECT_FALSE(index.Attribute(1005)->delivered);
  // The eight attributes end at 1007, so 1008 is the first number past them; 5000 would need a
  // sixth domain where there are two.
  EXPECT_EQ(index.Attribute(1008), nullptr);
  EXPECT_EQ(index.Attribute(-1), nullptr);
  EXPECT_EQ(index.Attribute(5000), nullptr);
  EXPECT_EQ(index.Attribute("Nothing"), nullptr);

  EXPECT_STREQ(index.ObjectType(1000)->name, "Cable");
  EXPECT_EQ(index.ObjectType("Cable")->type, &kNetObjects[0]);
  EXPECT_EQ(index.ObjectType(1002), nullptr);
  EXPECT_EQ(index.Enumerator("NetE_Flags"), &kNetEnums[1]);
  EXPECT_EQ(index.Enumerator("Nothing"), nullptr);

  EXPECT_EQ(Names(kNetEnums[0], 1), "Built;");
  EXPECT_EQ(Names(kNetEnums[0], 2), ";");  // a null name in the dictionary
  EXPECT_EQ(Names(kNetEnums[0], 3), "");
  // 5 is binary 101, so bits 0 and 2 pick the first and third flag names.
  EXPECT_EQ(Names(kNetEnums[1], 5), "Visible;Verified;");
  EXPECT_EQ(Names(kNetEnums[1], -1), "");
}

TEST(DictionaryIndexTest, NamesAreTheDecodersOwn) {
  const QJT_DictionaryIndex index(kDTD);
  const cQJT_BufferDecoder decoder(0, kDTD);
  // The range takes in negative numbers, both domains and a stretch from 2000 on that belongs to
  // no domain.
  for (std::int32_t n = -5; n < 2100; ++n) {
    SCOPED_TRACE(n);
    const QJT_AttributeEntry* a = index.Attribute(n);
    EXPECT_STREQ(a != nullptr && a->name != nullptr ? a->name : "?", decoder.AttrName(n));
    const QJT_ObjectTypeEntry* o = index.ObjectType(n);
    EXPECT_STREQ(o != nullptr && o->name != nullptr ? o->name : "?", decoder.ObjName(n));
    if (a == nullptr || a->enumerator == nullptr) continue;
    // For the three flags, 0 to 7 cover every combination and 8 sets a bit without a name; for the
    // list, the same values run past its end.
    for (short v = -1; v < 9; ++v) {
      std::string joined;
      QJT_DictionaryIndex::EnumeratedNames(
          *a->enumerator, v,
          [](void* c, const char* name) {
            std::string& s = *static_cast<std::string*>(c);
            // The separator is written only once some text is there. This agrees with EnumName as
            // long as the first flag names are not null, since EnumName keeps the "|" after an
            // empty first name.
            s += (s.empty() ? "" : "|") + std::string(name);
          },
          &joined);
      // GetBuffer(0) may be null when there is no name, and a std::string must not be built from
      // null, so that case becomes an empty string first.
      EXPECT_EQ(joined, decoder.EnumName(static_cast<short>(n), v).GetBuffer(0) == nullptr
                            ? std::string()
                            : std::string(decoder.EnumName(static_cast<short>(n), v).GetBuffer(0)));
    }
  }
}

}  // namespace
