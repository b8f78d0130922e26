/*
 * Checks how a filter record answers from its raw bit sets, and how the decoder writes a filter as
 * a readable listing. The first tests use small byte arrays directly. The listing tests share one
 * constant dictionary and a matching array of records, with null names, null sets and an empty
 * domain placed where the output has to cope with them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "listing.h"
#include "qjt/decoder.h"
#include "qjt/dictionary.h"
#include "scratch.h"

namespace {

using qjt_test::ReadFile;

TEST(FilterDataBits, BitZeroIsTheLowBitOfTheFirstByte) {
  // The value 2 sets bit 1 of the second byte, which is bit 8 + 1 = 9 of the whole set.
  const unsigned char bits[] = {1, 2};
  const QJT_FilterData data = {bits, nullptr, nullptr};
  for (int b = 0; b < 16; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(b == 0 || b == 9, data.GetBit(bits, b));
    EXPECT_EQ(b == 0 || b == 9, data.IsObjectAllowed(b));
  }
  // Bit 7 is the top of the first byte and bit 16 the lowest of the third, with an empty byte
  // between them.
  const unsigned char high[] = {0x80, 0x00, 0x01};
  EXPECT_TRUE(data.GetBit(high, 7));
  EXPECT_TRUE(data.GetBit(high, 16));
  EXPECT_FALSE(data.GetBit(high, 15));
}

TEST(FilterDataBits, GlobalAttributesNullAllowsAllAndZeroAllowsNone) {
  const unsigned char objects[] = {0};
  const QJT_FilterData open = {objects, nullptr, nullptr};
  EXPECT_FALSE(open.HasGlobalAttributes());

  const unsigned char zero[] = {0, 0};
  const QJT_FilterData closed = {objects, nullptr, zero};
  EXPECT_TRUE(closed.HasGlobalAttributes());

  // 0x04 sets attribute 2, and 0x01 in the next byte sets attribute 8.
  const unsigned char some[] = {0x04, 0x01};
  const QJT_FilterData partial = {objects, nullptr, some};
  for (int a = 0; a < 16; ++a) {
    SCOPED_TRACE(a);
    EXPECT_TRUE(open.IsAttributeAllowed(a));
    EXPECT_FALSE(closed.IsAttributeAllowed(a));
    EXPECT_EQ(a == 2 || a == 8, partial.IsAttributeAllowed(a));
  }
}

TEST(FilterDataBits, ObjectAttributesNeedTheArrayAndTheEntry) {
  const unsigned char objects[] = {0x07};
  const unsigned char first[] = {0x05};
  // Object 1 has a null entry, so none of its attributes pass, although its object bit is set. A
  // null global set works the other way and allows everything.
  const unsigned char* const entries[] = {first, nullptr};
  const QJT_FilterData data = {objects, entries, nullptr};
  const QJT_FilterData none = {objects, nullptr, nullptr};
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(k == 0 || k == 2, data.IsObjAttrAllowed(0, k));
    EXPECT_FALSE(data.IsObjAttrAllowed(1, k));
    EXPECT_FALSE(none.IsObjAttrAllowed(0, k));
    EXPECT_FALSE(none.IsObjAttrAllowed(1, k));
  }
}

// Domain 0 is never listed, so everything it allows stays out of the file.
const std::int32_t kRootAttributes[] = {0};
const QJT_DTDObject kRootObjects[] = {{"Root", kRootAttributes, 1, nullptr, 0}};
const QJT_DTDAttribute kRootTable[] = {{"id", "long"}};

// The numbers 7 and 1500 fall outside the attribute tables of their domains, so the listing shows
// a question mark for their names and pads 7 to 0007.
const std::int32_t kWallAttributes[] = {1000, 1001, 7, 1500};
const std::int32_t kDoorAttributes[] = {1000};
const QJT_DTDObject kWallObjects[] = {
    {"Wall", kWallAttributes, 4, nullptr, 0},
    {"Door", kDoorAttributes, 1, nullptr, 0},
    {nullptr, kDoorAttributes, 1, nullptr, 0},
};
// The nameless third entry is listed under its number 1002 with an empty name and type.
const QJT_DTDAttribute kWallTable[] = {{"height", "long"}, {"width", "double"}, {nullptr, nullptr}};

const std::int32_t kRoofAttributes[] = {2000};
const QJT_DTDObject kRoofObjects[] = {{"Roof", kRoofAttributes, 1, nullptr, 0}};
const QJT_DTDAttribute kRoofTable[] = {{"pitch", "QJT_Angle"}};

const QJT_DTDDomain kDomains[] = {
    {"R", "Root", 0, kRootObjects, 1, kRootTable, 1, nullptr, 0},
    {"W", "Walls", 1000, kWallObjects, 3, kWallTable, 3, nullptr, 0},
    {nullptr, "Roofs", 2000, kRoofObjects, 1, kRoofTable, 1, nullptr, 0},
    {"E", "Empty", 3000, nullptr, 0, nullptr, 0, nullptr, 0},
};

const unsigned char kAll[] = {0xFF};
const unsigned char kNone[] = {0x00};
const unsigned char* const kRootEntries[] = {kAll};
const unsigned char kWallsAllowed[] = {0x05};   // Wall and the nameless type, not Door
const unsigned char kWallPositions[] = {0x0D};  // positions 0, 2 and 3
// Door has a full set but is not allowed, so neither it nor its attributes may be listed. The
// nameless type is allowed with a null entry and gets a line without attributes.
const unsigned char* const kWallEntries[] = {kWallPositions, kAll, nullptr};
const unsigned char kWallGlobal[] = {0x05};  // height and the nameless attribute

// One record for each domain, in the same order as kDomains. Roofs has no global set, so that
// heading is left out; Empty has one with no bits, so its heading appears with nothing below.
const QJT_FilterData kFilter[] = {
    {kAll, kRootEntries, kAll},
    {kWallsAllowed, kWallEntries, kWallGlobal},
    {kAll, nullptr, nullptr},
    {kNone, nullptr, kNone},
};

TEST(FilterDataDump, ListsAllowedItemsFromDomainOne) {
  const QJT_DTD dtd = {kDomains, 4};
  const cQJT_BufferDecoder decoder(1, dtd);
  // The lambda is generic because the helper passes it different kinds of target.
  const std::string listed = qjt_test::ListingInEveryForm(
      "listing.txt", [&](auto&& target) { decoder.DumpFilter(kFilter, target); });
  EXPECT_EQ(
      "1 Domain: Walls Prefix: W\n"
      "\n"
      "    *** Allowed Objects and Attibutes ***\n"
      "    1000 Object: Wall\n"
      "        1000 Attribute: height\n"
      "        0007 Attribute: ?\n"
      "        1500 Attribute: ?\n"
      "    1002 Object: \n"
      "\n"
      "    *** Allowed Global Attributes ***\n"
      "    1000 height               Type: long\n"
      "    1002                      Type: \n"
      "2 Domain: Roofs Prefix: \n"
      "\n"
      "    *** Allowed Objects and Attibutes ***\n"
      "    2000 Object: Roof\n"
      "3 Domain: Empty Prefix: E\n"
      "\n"
      "    *** Allowed Objects and Attibutes ***\n"
      "\n"
      "    *** Allowed Global Attributes ***\n",
      listed);
}

TEST(FilterDataDump, SingleDomainGivesAnEmptyFile) {
  const std::string path = qjt_test::ScratchPath("single.txt");
  // The temporary stream closes at the end of this statement, so the old text is on disk before
  // the dump must replace it.
  std::ofstream(path) << "old content\n";
  cQJT_BufferDecoder(1, QJT_DTD{kDomains, 1}).DumpFilter(kFilter, path.c_str());
  // This tells an emptied file from one that was never created or was removed.
  EXPECT_TRUE(std::ifstream(path).good());
  EXPECT_EQ("", ReadFile(path));
  std::remove(path.c_str());
}

TEST(FilterDataDump, UnopenablePathWritesNothing) {
  // Opening a file for writing does not create missing directories, so this path cannot be opened.
  const std::string path = qjt_test::ScratchPath("no-such-dir/listing.txt");
  const QJT_DTD dtd = {kDomains, 4};
  cQJT_BufferDecoder decoder(1, dtd);
  decoder.DumpFilter(kFilter, path.c_str());
  // A null path has to be tolerated as well, without a crash.
  decoder.DumpFilter(kFilter, nullptr);
  EXPECT_FALSE(std::ifstream(path).good());
}

}  // namespace
