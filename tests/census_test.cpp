// The census of a capture: what each record costs under a dictionary, where
// it first stands, damaged messages told apart from misread ones, and the
// benchmark corpus under its own dictionary and under one with an attribute
// inserted.
#include "qjt/census.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "codec/buffer_output.h"
#include "codec/parser.h"
#include "codec/scramble.h"
#include "codec/value_form.h"
#include "qjt/dictionary_builder.h"
#include "qjt/encoder.h"
#include "testing/corpus.h"

namespace {

// Domain 1: Cable lists every attribute and relates to Pole only; Pole lists
// "label" and no relation, so it may relate to anything.
struct Dictionary {
  // Attributes are numbered from 1000 by their place in this table, so "label" is 1000 and "spare"
  // is 1004. The lists below and the test cases use these numbers; an entry added in the middle
  // would shift the later ones.
  QJT_DTDAttribute attributes[5] = {{"label", "string"},
                                    {"length", "long"},
                                    {"status", "NetE_Status"},
                                    {"flags", "NetE_Flags"},
                                    {"spare", "void"}};
  std::int32_t cableAttributes[5] = {1000, 1001, 1002, 1003, 1004};
  std::int32_t poleAttributes[1] = {1000};
  // Object types are numbered by their place too, so 1001 is Pole, the second entry of "objects".
  QJT_DTDRelation relations[1] = {{1, 1001}};
  QJT_DTDObject objects[2] = {{"Cable", cableAttributes, 5, relations, 1},
                              {"Pole", poleAttributes, 1, nullptr, 0}};
  const char* statusValues[2] = {"planned", "built"};
  const char* flagValues[2] = {"visible", "damaged"};
  // The last field tells a list of names (0) from a bit set (1). With two names each, NetE_Status
  // takes the index 0 or 1, while NetE_Flags takes any mix of two bits, 0 to 3.
  QJT_DTDEnumerator enumerators[2] = {{"NetE_Status", statusValues, 2, 0}, {"NetE_Flags", flagValues, 2, 1}};
  QJT_DTDDomain domains[2] = {{"", "base", 0, nullptr, 0, nullptr, 0, nullptr, 0},
                              {"Net", "network", 1000, objects, 2, attributes, 5, enumerators, 2}};
  // The tables point into this same struct, so a copy would still point at the arrays of the
  // original. The tests therefore build a Dictionary in place and pass on only "dtd".
  QJT_DTD dtd{domains, 2};
};

const QJT_UID kCable(1000, 1);
const QJT_UID kPole(1001, 2);

// The plain text of one transaction of the calls "write" makes.
std::string Plain(const std::function<void(QJT_OutputInterface&)>& write) {
  // Without a command around it, the first object begins at byte 8 and the first record inside
  // that object at byte 17, which is why these offsets recur in the expected findings.
  QJT_BufferOutput out;
  out.StartTransaction();
  write(out);
  out.EndTransaction();
  return out.Text();
}

// Findings as "loss type/attribute/target xcount first@message:offset".
std::string Describe(const std::vector<QJT_CensusFinding>& findings) {
  std::string s;
  for (const QJT_CensusFinding& f : findings) {
    if (!s.empty()) s += "\n";
    // A finding without an object type prints "-", but an attribute or target that does not apply
    // prints as the plain number it holds, -1 in the texts expected below.
    s += std::string(QJT_CensusLossName(f.loss)) + " " +
         (f.objectType == QJT_CensusNoObject ? std::string("-") : std::to_string(f.objectType)) + "/" +
         std::to_string(f.attribute) + "/" + std::to_string(f.target) + " x" + std::to_string(f.count) +
         " @" + std::to_string(f.firstMessage) + ":" + std::to_string(f.firstOffset);
  }
  return s;
}

// An empty "expected" stands for no loss at all, in the findings as well as in what AddPlain
// returns.
struct LossCase {
  const char* what;
  std::function<void(QJT_OutputInterface&)> write;
  const char* expected;
};

TEST(Census, EachLossIsCountedWhereItFirstStands) {
  const LossCase cases[] = {
      {"every value fits and is listed",
       [](QJT_OutputInterface& o) {
         o.AddObject(kCable);
         // The closing brace inside the value must not be taken for its end, or the records after
         // it would be misread.
         o.SetAttributeString(1000, "a}b");
         o.SetAttributeLong(1001, -5);
         // These are the highest values that fit: index 1 is the second of two names, and 3 sets
         // both bits.
         o.SetAttributeShort(1002, 1);
         o.SetAttributeShort(1003, 3);
         o.DeleteAttribute(1001);
         o.AddChildRelation(kPole);
         o.EndObjectUpdate();
         o.ModifyObject(kPole);
         // Pole lists no relation, so this one to Cable is no loss, though nothing in the
         // dictionary names it.
         o.AddParentRelation(kCable);
         o.EndObjectUpdate();
         o.DeleteObject(kPole);
       },
       ""},
      {"no kind",
       [](QJT_OutputInterface& o) {
         o.AddObject(kCable);
         // "spare" is of type "void", which gives no kind. Equal losses share one finding: the
         // count rises to 2 and the offset stays that of the first.
         o.SetAttributeLong(1004, 7);
         o.SetAttributeLong(1004, 8);
         o.EndObjectUpdate();
       },
       "no kind 1000/1004/-1 x2 @0:17"},
      {"value form",
       [](QJT_OutputInterface& o) {
         o.AddObject(kCable);
         // This record takes seven bytes: two for the attribute, two braces and the three of "a
         // b". The next one therefore stands at 17 + 7 = 24.
         o.SetAttributeString(1001, "a b");
         o.SetAttributeDouble(1002, 2.5);
         o.EndObjectUpdate();
       },
       "value form 1000/1001/-1 x1 @0:17\nvalue form 1000/1002/-1 x1 @0:24"},
      {"not listed, set or deleted",
       [](QJT_OutputInterface& o) {
         o.AddObject(kPole);
         o.SetAttributeLong(1001, 7);
         // A deletion carries no value, yet it still names an attribute Pole does not list, so it
         // counts like the set before it.
         o.DeleteAttribute(1001);
         o.EndObjectUpdate();
       },
       "not listed 1001/1001/-1 x2 @0:17"},
      {"unknown object types, stepped or related to",
       [](QJT_OutputInterface& o) {
         o.AddObject(QJT_UID(1005, 1));
         // Under an unknown object type the attribute gets no finding of its own; only the type is
         // reported.
         o.SetAttributeLong(1001, 7);
         o.EndObjectUpdate();
         o.DeleteObject(QJT_UID(3000, 4));
         o.AddObject(kPole);
         // Findings come in order of object type and not of position: 1007 at byte 43 is listed
         // before 3000 at byte 23.
         o.AddChildRelation(QJT_UID(1007, 1));
         o.EndObjectUpdate();
       },
       "unknown object type 1005/-1/-1 x1 @0:8\nunknown object type 1007/-1/-1 x1 @0:43\n"
       "unknown object type 3000/-1/-1 x1 @0:23"},
      {"beyond names, of a list and of a bit set",
       [](QJT_OutputInterface& o) {
         o.AddObject(kCable);
         // Two names allow only 0 and 1, so 2 and -1 are both beyond them. For the bit set below,
         // 4 is a third bit without a name, while 0 is merely no bit set and fits.
         o.SetAttributeShort(1002, 2);
         o.SetAttributeShort(1002, -1);
         o.SetAttributeShort(1003, 4);
         o.SetAttributeShort(1003, 0);
         o.EndObjectUpdate();
       },
       "beyond names 1000/1002/-1 x2 @0:17\nbeyond names 1000/1003/-1 x1 @0:27"},
      {"unrelated, only where the type lists relations",
       [](QJT_OutputInterface& o) {
         o.AddObject(kCable);
         o.AddStrongChildRelation(kCable);
         // Only adding the relation is a loss; deleting it adds nothing, so the count stays 1.
         o.DeleteRelation(kCable);
         o.EndObjectUpdate();
         o.AddObject(kPole);
         o.AddChildRelation(kPole);
         o.EndObjectUpdate();
       },
       "unrelated 1000/-1/1000 x1 @0:17"},
  };
  Dictionary d;
  for (const LossCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = Plain(c.write);
    // A new census for each case keeps the counts apart and makes every message number 0.
    QJT_Census census(d.dtd);
    // AddPlain returns 1 as soon as the message has a loss, even if its text is well formed.
    EXPECT_EQ(c.expected[0] == '\0' ? 0 : 1, census.AddPlain(text.data(), text.size()));
    EXPECT_EQ(c.expected, Describe(census.Report().findings)) << text;
  }
}

// The steps lie partly inside a command and partly outside it, and both must be counted alike.
TEST(Census, CountsStepsAndValuesByObjectType) {
  Dictionary d;
  const std::string text = Plain([](QJT_OutputInterface& o) {
    o.StartCommand(1, 2);
    o.AddObject(kCable);
    o.SetAttributeLong(1001, 1);
    o.SetAttributeLong(1001, 2);
    o.DeleteAttribute(1000);
    o.EndObjectUpdate();
    o.ModifyObject(kPole);
    o.SetAttributeString(1000, "x");
    o.EndObjectUpdate();
    o.EndCommand();
    o.DeleteObject(kPole);
    o.ModifyObject(kCable);
    o.SetAttributeLong(1001, 3);
    o.EndObjectUpdate();
  });
  QJT_Census census(d.dtd);
  EXPECT_EQ(0, census.AddPlain(text.data(), text.size()));
  // The same message again: counts add up over messages, so each expected number is twice what the
  // text holds.
  EXPECT_EQ(0, census.AddPlain(text.data(), text.size()));
  const QJT_CensusReport report = census.Report();
  EXPECT_EQ(2u, report.messages);
  std::string steps;
  for (const QJT_CensusObjectType& t : report.objectTypes) {
    steps += std::to_string(t.type) + " +" + std::to_string(t.added) + " ~" + std::to_string(t.modified) +
             " -" + std::to_string(t.deleted) + "\n";
  }
  EXPECT_EQ("1000 +2 ~2 -0\n1001 +0 ~2 -2\n", steps);
  std::string values;
  for (const QJT_CensusAttribute& a : report.attributes) {
    values += std::to_string(a.objectType) + "/" + std::to_string(a.attribute) + " set " +
              std::to_string(a.set) + " deleted " + std::to_string(a.deleted) + "\n";
  }
  // Cable's 1001 is set three times in a message, hence 6. Deletions are kept apart from values
  // set, so 1000/1000 shows none set and two deleted.
  EXPECT_EQ("1000/1000 set 0 deleted 2\n1000/1001 set 6 deleted 0\n1001/1000 set 2 deleted 0\n", values);
}

// A damaged message is told by the report's fault; what can be read of it
// is counted, and so are the messages after it. A value that does not fit
// is a loss, not damage, even though Decode reports it as a fault.
TEST(Census, DamagedMessagesAreCountedApartAndTheCensusGoesOn) {
  Dictionary d;
  const std::string good = Plain([](QJT_OutputInterface& o) {
    o.AddObject(kCable);
    o.SetAttributeString(1001, "a b");
    o.EndObjectUpdate();
  });
  // The last four bytes are the "b" of the value and three closing braces, so the text stops in
  // the middle of the value.
  const std::string cut = good.substr(0, good.size() - 4);
  std::string bad = good;
  // Unescaped braces replace "a" and "b". The new closing brace ends the value early, each later
  // brace closes one level too soon, and the last byte of the text is left over, which is the
  // fault expected at size - 1.
  bad[good.find("a b")] = '{';
  bad[good.find("a b") + 2] = '}';
  QJT_Census census(d.dtd);
  EXPECT_EQ(1, census.AddPlain(cut.data(), cut.size()));
  EXPECT_EQ(1, census.AddPlain("C{", 2));
  EXPECT_EQ(1, census.AddPlain(good.data(), good.size()));
  EXPECT_EQ(1, census.AddPlain(bad.data(), bad.size()));
  const QJT_CensusReport report = census.Report();
  EXPECT_EQ(4u, report.messages);
  std::string damage;
  for (const QJT_CensusDamage& m : report.damaged) {
    damage += std::to_string(m.message) + " " + QJT_FaultName(m.report.fault) + " at " +
              std::to_string(m.report.offset) + "\n";
  }
  EXPECT_EQ("0 text_ends at " + std::to_string(cut.size()) + "\n1 too_short at 2\n3 unexpected_byte at " +
                std::to_string(good.size() - 1) + "\n",
            damage);
  // The loss is counted in messages 2 and 3. Message 0 breaks off before its value is complete and
  // adds nothing, so the first place is in message 2.
  EXPECT_EQ("value form 1000/1001/-1 x2 @2:17", Describe(report.findings));
}

TEST(Census, ReadsScrambledMessagesWithItsTable) {
  Dictionary d;
  QJT_ScrambleTable table = QJT_DefaultScrambleTable();
  // A table other than the default one shows that the census reads with the table it was given.
  table[7] ^= 0x55;
  const std::string plain = Plain([](QJT_OutputInterface& o) {
    o.AddObject(kPole);
    o.SetAttributeLong(1001, 7);
    o.EndObjectUpdate();
  });
  std::string scrambled = plain;
  // Scrambling works in place and keeps the size, so the finding has the offset it would have in
  // the plain text.
  qjt::ScrambleMessage(&scrambled[0], scrambled.size(), 99, table);
  QJT_Census census(d.dtd, table);
  EXPECT_EQ(1, census.Add(scrambled.data(), scrambled.size()));
  EXPECT_EQ("not listed 1001/1001/-1 x1 @0:17", Describe(census.Report().findings));
}

// The corpus's domain 1 with "inserted" (a double) at the front of its
// attribute table: every later number shifts by one, and the object types,
// declared by name, list the shifted numbers.
QJT_Dictionary CorpusWithInsertedAttribute() {
  const QJT_DTD& corpus = qjt::bench::CorpusDictionary();
  const QJT_DTDDomain& bench = corpus.domains[1];
  // Only attributes and object types are carried over. No relations are declared, so no finding
  // here can come from one.
  QJT_DictionaryBuilder builder;
  builder.AddDomain(0, "", "core");
  builder.AddDomain(1, bench.prefix, bench.name);
  builder.AddAttribute(1, bench.attributes[0].name, bench.attributes[0].type);
  // Added second, "inserted" takes number 1001: the first attribute keeps 1000, and what was 1001
  // becomes 1002.
  builder.AddAttribute(1, "inserted", QJT_AttributeKind::kDouble);
  for (std::int32_t j = 1; j < bench.attributeCount; ++j) {
    builder.AddAttribute(1, bench.attributes[j].name, bench.attributes[j].type);
  }
  for (std::int32_t j = 0; j < bench.objectCount; ++j) {
    std::vector<QJT_EntryRef> listed;
    for (std::int32_t k = 0; k < bench.objects[j].attributeCount; ++k) {
      // The corpus lists attributes by number; subtracting 1000 gives the index of the name.
      // Passing the name lets the builder fill in the shifted number.
      listed.emplace_back(bench.attributes[bench.objects[j].attributes[k] - 1000].name);
    }
    builder.AddObject(1, bench.objects[j].name, listed);
  }
  QJT_Dictionary shifted;
  std::vector<QJT_DictionaryProblem> problems;
  EXPECT_TRUE(builder.Build(&shifted, &problems));
  return shifted;
}

// Encodes the whole corpus as one message. The output interface comes from EncodeBegin and is
// written to before EncodeEnd hands over the text.
std::string CorpusMessage() {
  cQJT_BufferEncoder encoder;
  QJT_OutputInterface* out = nullptr;
  QJT_String message;
  EXPECT_EQ(0, encoder.EncodeBegin(qjt::bench::kClientProduct, out));
  qjt::bench::ProduceCorpus(*out);
  EXPECT_EQ(0, encoder.EncodeEnd(message));
  // The length is passed explicitly so that a zero byte in the message would not cut the copy
  // short.
  return std::string(message, static_cast<std::size_t>(message.GetLength()));
}

TEST(Census, TheCorpusLosesNothingUnderItsOwnDictionary) {
  const std::string message = CorpusMessage();
  QJT_Census census(qjt::bench::CorpusDictionary());
  EXPECT_EQ(0, census.Add(message.data(), message.size()));
  const QJT_CensusReport report = census.Report();
  EXPECT_TRUE(report.damaged.empty());
  EXPECT_EQ("", Describe(report.findings));
  std::uint64_t steps = 0;
  // Each added, modified or deleted object is one step, so the sum must equal the number of steps
  // the corpus makes.
  for (const QJT_CensusObjectType& t : report.objectTypes) steps += t.added + t.modified + t.deleted;
  EXPECT_EQ(static_cast<std::uint64_t>(qjt::bench::kSteps), steps);
  EXPECT_EQ(20u * 9u, report.attributes.size());
}

TEST(Census, TheCorpusUnderAnInsertedAttributeShowsTheShift) {
  const std::string message = CorpusMessage();
  // A named local keeps the dictionary alive for as long as the census made from its tables.
  const QJT_Dictionary shifted = CorpusWithInsertedAttribute();
  QJT_Census census(shifted.GetDTD());
  EXPECT_EQ(1, census.Add(message.data(), message.size()));
  const QJT_CensusReport report = census.Report();
  EXPECT_TRUE(report.damaged.empty());
  // Per attribute of the message, the losses summed over the object types.
  std::map<std::string, std::uint64_t> losses;
  for (const QJT_CensusFinding& f : report.findings) {
    // One record can be lost in two ways: of the 90214 records of 1001 that are not listed, 90068
    // also have a value that does not fit. The sums of different losses must therefore not be
    // added up as lost values.
    losses[std::string(QJT_CensusLossName(f.loss)) + " " + std::to_string(f.attribute)] += f.count;
  }
  std::string s;
  for (const auto& entry : losses) s += entry.first + " x" + std::to_string(entry.second) + "\n";
  // 1001 is now "inserted", which no object type lists; each later number
  // is read in the kind of the attribute before it: a string where a point
  // was written (1005) and a measure where an angle was (1009) read without
  // a fault, so only a census that knows the producer's dictionary would
  // see those.
  EXPECT_EQ(
      "not listed 1001 x90214\nvalue form 1001 x90068\nvalue form 1002 x90214\nvalue form 1003 x90214\n"
      "value form 1004 x90214\nvalue form 1006 x90214\nvalue form 1007 x90214\nvalue form 1008 x90214\n",
      s);
}

// The census judges a value's form apart from the parser: the two must agree
// on every value of every kind.
TEST(Census, ValueFormAgreesWithTheParser) {
  // Empty, overlong, overflowing, comma-separated and escaped values, and spaces at either end.
  // The test does not say which kind takes which value, only that both judges answer alike.
  const char* const values[] = {"",       "A",     "AB",  "ABCDEFG", "//////", "1",  "2.5",
                                "-1e300", "1e999", "a b", "Ab,C",    "Ab,",    ",C", "A,ABCDEFGHIJKL",
                                "\\}",    "1,2,3", "nan", "0x10",    "1 ",     " 1", "AAAAAAAAAAAA"};
  for (std::uint8_t kind = qjt::kKindNone; kind <= qjt::kKindAngle; ++kind) {
    // Only attribute 1000, the one the message below sets, gets the kind under test.
    qjt::KindTable::Codes codes{};
    codes[1000] = kind;
    for (const char* value : values) {
      SCOPED_TRACE(std::string(qjt::KindName(kind)) + " " + value);
      const std::string text = std::string("C{e+{}C{fO{fQ,AB}fQ{") + value + "}}}";
      QJT_DecodeReport report;
      qjt::CheckMessage(text.c_str(), 0, codes, report);
      // A value without a kind is dropped without a fault, so the absence of a fault alone does
      // not mean that it was delivered.
      const bool parserDelivers = kind != qjt::kKindNone && report.fault == QJT_FaultNone;
      // The object's header holds "fQ," and not "fQ{", so the search finds the attribute record.
      // Adding 3 steps over "fQ{" to the first byte of the value.
      const char* const begin = text.c_str() + text.find("fQ{") + 3;
      // The scan takes a backslash and the byte after it as a pair, so an escaped brace does not
      // end the value.
      const char* end = begin;
      while (*end != '\0' && *end != '}') end += *end == '\\' ? 2 : 1;
      EXPECT_EQ(parserDelivers, qjt::ValueFits(kind, begin, end));
    }
  }
}

}  // namespace
