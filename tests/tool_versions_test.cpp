// qjt dictionary --compare and --fingerprint, and qjt census: their lines and
// exit statuses on the example's files and on versions of its dictionary.
#include <gtest/gtest.h>

#include <string>

#include "scratch.h"
#include "tool_run.h"

namespace {

using qjt_test::kDictionary;
using qjt_test::kStream;
using qjt_test::Qjt;
using qjt_test::Result;
using qjt_test::Write;

// The example dictionary with its one occurrence of "from" replaced.
std::string Edited(const std::string& name, const std::string& from, const std::string& to) {
  // Only the first match is replaced and nothing looks for a second, so "from" must be long enough
  // to be unique in the dictionary. A missing "from" is reported with EXPECT, because ASSERT
  // cannot be used in a function that returns a value; the dictionary is then written unedited and
  // the caller goes on.
  std::string text = qjt_test::ReadFile(kDictionary);
  const std::size_t at = text.find(from);
  EXPECT_NE(std::string::npos, at) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return Write(name, text);
}

// The example dictionary with "extra" (a double) inserted after "label":
// every later attribute's number grows by one.
std::string Inserted() {
  // 'label' is attribute 1000, so 'extra' takes 1001: 'length' moves from 1001 to 1002 and
  // 'energised' from 1005 to 1006. The tests below expect reports of just these shifts.
  return Edited("inserted.json", R"({"name": "label", "type": "string"},)",
                R"({"name": "label", "type": "string"}, {"name": "extra", "type": "double"},)");
}

// Exit status 0 stands for no change or a compatible one, 1 for a breaking one, and 2 for a
// dictionary that cannot be parsed.
TEST(ToolVersions, CompareExitsByTheClassOfTheChanges) {
  struct Row {
    std::string newer;
    int status;
    const char* out;
  };
  // The Edited calls run while the table is built, so each file exists before the loop names it on
  // a command line.
  const Row rows[] = {
      {kDictionary, 0, ""},
      {Edited("appended.json", R"({"name": "anchor", "type": "QJT_Point"})",
              R"({"name": "anchor", "type": "QJT_Point"}, {"name": "span", "type": "long"})"),
       0,
       "compatible: attribute 1007 'span' (long) added at the end: older messages do not use its number\n"},
      {Edited("kind.json", R"("type": "long")", R"("type": "double")"), 1,
       "breaking: attribute 1001 'length' changed from long to double: its values are misread, or dropped as "
       "value_form faults where their form does not fit\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.newer);
    const Result r = Qjt("dictionary --compare " + kDictionary + " " + row.newer);
    EXPECT_EQ(row.status, r.status) << r.err;
    EXPECT_EQ(row.out, r.out);
  }
  const Result inserted = Qjt("dictionary --compare " + kDictionary + " " + Inserted());
  EXPECT_EQ(1, inserted.status);
  // Position 0 means that the output starts with this line; whatever follows it is left open. Six
  // numbers change meaning, 1001 to 1006, but the line names five attributes of each dictionary at
  // most and ends the list with "...".
  EXPECT_EQ(0u,
            inserted.out.find("breaking: attribute 1001 'extra' (double) inserted: values written as "
                              "1001..1006 ('length', 'load', 'status', 'laid', 'energised', ...) under the "
                              "older dictionary are read as 'extra', 'length', 'load', 'status', 'laid', "
                              "...\n"))
      << inserted.out;
  const std::string bad = Write("bad.json", "{\"domains\": [\n");
  const Result refused = Qjt("dictionary --compare " + bad + " " + kDictionary);
  EXPECT_EQ(2, refused.status);
  EXPECT_EQ(0u, refused.err.find("qjt: " + bad + ": line 2, column 1: syntax error")) << refused.err;
}

TEST(ToolVersions, FingerprintIsTheLibrarys) {
  const Result r = Qjt("dictionary --fingerprint " + kDictionary);
  EXPECT_EQ(0, r.status) << r.err;
  // The same value is spelled out in the next test's warning text; a change to the example
  // dictionary that moves the fingerprint must update both places.
  EXPECT_EQ("fingerprint: 36e682b36f480bca\n", r.out);
  // The fingerprint does not depend on this name, so the renamed dictionary must print the
  // identical line.
  const Result renamed = Qjt("dictionary --fingerprint " + Edited("renamed.json", "\"network\"", "\"grid\""));
  EXPECT_EQ(r.out, renamed.out);
}

// encode --dictionary gives every frame the dictionary's fingerprint as its
// schema id; decode under another dictionary warns, and --strict fails each
// such message.
TEST(ToolVersions, FramesCarryTheFingerprintThatDecodeChecks) {
  const std::string message = qjt_test::ScratchPath("schema.msg");
  // ASSERT, since every check below reads the message this command writes.
  ASSERT_EQ(0, Qjt("encode " + kStream + " --dictionary " + kDictionary + " -o " + message).status);
  const Result same = Qjt("decode " + message + " --dictionary " + kDictionary + " --strict");
  EXPECT_EQ(0, same.status) << same.err;
  EXPECT_EQ("", same.err);
  const std::string appended =
      Edited("appended.json", R"({"name": "anchor", "type": "QJT_Point"})",
             R"({"name": "anchor", "type": "QJT_Point"}, {"name": "span", "type": "long"})");
  // "fingerprint: " is 13 characters long, and the 16 after it are the hexadecimal digits; the
  // count also leaves out the newline. Output shorter than 13 characters would make substr throw.
  const std::string newer = Qjt("dictionary --fingerprint " + appended).out.substr(13, 16);
  const std::string told = "written under the dictionary of fingerprint 36e682b36f480bca, decoded under " +
                           newer + " (qjt dictionary --compare tells the change)";
  const Result other = Qjt("decode " + message + " --dictionary " + appended);
  EXPECT_EQ(0, other.status) << other.err;
  // Appending an attribute moves no existing number, so the decoded calls are the same as under
  // the original dictionary and the difference shows on the error stream alone.
  EXPECT_EQ(same.out, other.out);
  EXPECT_EQ(message + ": message 1 (byte 0): warning: " + told + "\n", other.err);
  // With --strict the same mismatch turns into result 1 and exit status 1, and the error stream
  // still holds the explanation.
  const Result strict = Qjt("decode " + message + " --dictionary " + appended + " --strict");
  EXPECT_EQ(1, strict.status);
  EXPECT_NE(std::string::npos, strict.out.find("{\"result\":1")) << strict.out;
  EXPECT_NE(std::string::npos, strict.err.find(told)) << strict.err;
  // Unframed messages carry no schema id, but the dictionary still checks
  // their calls.
  const Result plain = Qjt("encode " + kStream + " --plain --dictionary " + kDictionary);
  EXPECT_EQ(0, plain.status) << plain.err;
  // The dictionary is used for checking alone here: the plain bytes equal those written without
  // it.
  EXPECT_EQ(Qjt("encode " + kStream + " --plain").out, plain.out);
}

TEST(ToolVersions, CensusOfTheExampleUnderItsDictionaryAndAShiftedOne) {
  const std::string message = qjt_test::ScratchPath("example.msg");
  ASSERT_EQ(0, Qjt("encode " + kStream + " -o " + message).status);
  const Result own = Qjt("census " + message + " --dictionary " + kDictionary);
  EXPECT_EQ(0, own.status) << own.err;
  EXPECT_EQ(
      "1 messages, 0 damaged\n"
      "object type 1000 'Cable': 1 added, 0 modified, 1 deleted\n"
      "  attribute 1000 'label' (string): 1 set, 0 deleted\n"
      "  attribute 1001 'length' (long): 1 set, 0 deleted\n"
      "  attribute 1002 'load' (double): 1 set, 0 deleted\n"
      "  attribute 1003 'status' (NetE_Status): 1 set, 0 deleted\n"
      "  attribute 1004 'laid' (dateTime): 1 set, 0 deleted\n"
      "object type 1001 'Pole': 0 added, 1 modified, 0 deleted\n"
      "  attribute 1005 'energised' (bool): 1 set, 0 deleted\n"
      "  attribute 1006 'anchor' (QJT_Point): 1 set, 0 deleted\n",
      own.out);

  // The message still uses the original numbers. Its 1001, written for 'length', now means
  // 'extra', which the object type 'Cable' does not list; its 1006, written as a point for
  // 'anchor', now means the bool 'energised'. Either finding is a loss, and the exit status
  // becomes 1.
  const Result shifted = Qjt("census " + message + " --dictionary " + Inserted());
  EXPECT_EQ(1, shifted.status) << shifted.err;
  // The expected text stops before the byte offset, so this check does not depend on where the
  // record lies in the message.
  EXPECT_NE(std::string::npos,
            shifted.out.find("not listed: attribute 1001 'extra' (double) of object type 1000 'Cable': the "
                             "object type does not list it; 1 time, first in " +
                             message + " message 1 at byte "))
      << shifted.out;
  EXPECT_NE(std::string::npos,
            shifted.out.find("value form: attribute 1006 'energised' (bool) of object type "
                             "1001 'Pole': the values' form does not fit the kind"))
      << shifted.out;
}

TEST(ToolVersions, CensusCountsDamagedMessagesAndGoesOn) {
  const std::string message = qjt_test::ScratchPath("example.msg");
  ASSERT_EQ(0, Qjt("encode " + kStream + " -o " + message).status);
  const Result plain = Qjt("unscramble " + message);
  ASSERT_EQ(0, plain.status);
  // Takes the text up to its NUL, so that the cut below falls inside the first message and a NUL
  // can be put there by hand.
  const std::string text = plain.out.substr(0, plain.out.find('\0'));
  // The first message breaks off after 20 bytes. The second is whole: it adds object (1000, 1) and
  // sets attribute 1002 to an empty value, which stands for zero. The NULs are added as
  // std::string(1, '\0') because a string literal converted to std::string would end at one.
  const std::string two = Write("two.plain", text.substr(0, 20) + std::string(1, '\0') +
                                                 "C{e+{}C{fO{fQ,AB}fU{}}}" + std::string(1, '\0'));
  const Result r = Qjt("census --plain " + two + " --dictionary " + kDictionary + " --format json");
  // The losses list is empty, so the damaged message alone accounts for status 1. It is included
  // in the 2 messages, its fault lies at the cut, byte 20, and the one object and one attribute
  // counted are those of the second message.
  EXPECT_EQ(1, r.status) << r.err;
  EXPECT_EQ(
      "{\"messages\":2,\"damaged\":[{\"file\":\"" + two +
          "\",\"message\":1,\"fault\":\"text_ends\",\"offset\":20,\"record\":\"object\"}],"
          "\"objectTypes\":[{\"type\":1000,\"name\":\"Cable\",\"added\":1,\"modified\":0,\"deleted\":0}],"
          "\"attributes\":[{\"objectType\":1000,\"attribute\":1002,\"name\":\"load\",\"set\":1,\"deleted\":0}"
          "],"
          "\"losses\":[]}\n",
      r.out);
}

}  // namespace
