// The qjt tool, run as a program: round trips through its subcommands, and
// for every subcommand a small bad file with its exit status and the one
// line that names the problem.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "codec/scramble.h"
#include "qjt/json.h"
#include "qjt/scramble.h"
#include "recorder.h"
#include "scratch.h"
#include "testing/feed.h"
#include "tool_run.h"

namespace {

using qjt_test::kDictionary;
using qjt_test::kExamples;
using qjt_test::kStream;
using qjt_test::kTool;
using qjt_test::Qjt;
using qjt_test::Result;
using qjt_test::Shell;
using qjt_test::Write;

// What a recorder sees of a JSON Lines stream (either side's names).
std::string Calls(const std::string& lines) {
  // Reads the lines through a Feed into a Recorder and returns the recorder's log as the text to
  // compare. Decoded output goes in whole, so the reader has to take the "On..." names and the
  // result lines as well as a hand-written stream's names. The check is an EXPECT because gtest's
  // ASSERT macros return without a value and fit only void functions; after a failed read the log
  // holds what was recorded up to then.
  std::istringstream in(lines);
  QJT_JsonStreamReader reader(in);
  qjt_test::Recorder recorder;
  qjt_test::Feed feed(&recorder, 7, qjt_test::Delivery{true, nullptr});
  EXPECT_EQ(reader.ReadAll(feed), 0) << reader.Line() << ": " << reader.Error();
  return recorder.log;
}

// Encodes the example to a message file, decodes it, and compares the two streams through Calls
// rather than as text, since the call names differ between the sides ("StartTransaction" against
// "OnStartTransaction").
TEST(Tool, EncodeThenDecodeGivesTheStreamsCalls) {
  const std::string message = qjt_test::ScratchPath("stream.msg");
  Result encode = Qjt("encode " + kStream + " -o " + message);
  // Each exit status is asserted before its output is used, so a failed run stops the test here
  // with the tool's own error line instead of a puzzling mismatch later.
  ASSERT_EQ(encode.status, 0) << encode.err;
  Result decode = Qjt("decode " + message + " --dictionary " + kDictionary);
  ASSERT_EQ(decode.status, 0) << decode.err;
  // The last result line closes the output, so rfind gives its start. With no such line rfind
  // returns npos and substr throws std::out_of_range, which gtest reports as a failure.
  const std::string result = decode.out.substr(decode.out.rfind("{\"result\""));
  // rfind(prefix, 0) can match only at position 0, so comparing it with 0 means "starts with". The
  // same idiom serves throughout these tests.
  EXPECT_EQ(result.rfind("{\"result\":0,\"calls\":", 0), 0u) << result;
  // Date-times arrive as texts; Calls delivers them so on both sides.
  EXPECT_EQ(Calls(decode.out), Calls(qjt_test::ReadFile(kStream)));

  // Decoded lines encode again to the same plain text.
  const std::string decoded = Write("decoded.jsonl", decode.out);
  // The decoded file still holds its "On..." names and its result line, so this also checks that
  // encode takes decode's output as it is. Plain text is compared because scrambled bytes may
  // differ from run to run when no keys are given.
  EXPECT_EQ(Qjt("encode --plain " + decoded).out, Qjt("encode --plain " + kStream).out);
}

// Takes a message apart and puts it together again: encode, unscramble, edit, scramble, decode.
// Scrambled bytes need not match between the two message files, so the comparisons are made on
// plain text and on decoded output.
TEST(Tool, UnscrambleScrambleDecodeGivesTheSameCalls) {
  const std::string message = qjt_test::ScratchPath("round.msg");
  ASSERT_EQ(Qjt("encode " + kStream + " -o " + message).status, 0);
  const Result plain = Qjt("unscramble " + message);
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, Qjt("encode --plain " + kStream).out);
  // The letter in the inner braces carries the client product, counted from 'A': the other tests
  // show B for 1, C for 2 and D for 3, and the example's product is 7, hence H. A product of 0 is
  // written as empty braces.
  EXPECT_EQ(plain.out.rfind("C{e+{H}", 0), 0u);
  // An editor's line end after the message is dropped.
  const std::string edited = Write("edited.plain", plain.out.substr(0, plain.out.size() - 1) + "\n");
  // The edited file has lost its closing NUL and ends in a newline instead, so scramble has to
  // supply the message's end itself. The last check below reads the same file with decode --plain,
  // which must drop the newline too.
  const Result scrambled = Qjt("scramble " + edited);
  ASSERT_EQ(scrambled.status, 0) << scrambled.err;
  // Guards against scramble passing its input through: the decode below would then be given plain
  // text.
  EXPECT_NE(scrambled.out, plain.out);
  const std::string again = Write("again.msg", scrambled.out);
  EXPECT_EQ(Qjt("decode " + again + " --dictionary " + kDictionary).out,
            Qjt("decode " + message + " --dictionary " + kDictionary).out);
  EXPECT_EQ(Qjt("decode --plain " + edited + " --dictionary " + kDictionary).out,
            Qjt("decode " + message + " --dictionary " + kDictionary).out);
}

// Pipes encode into decode and compares the whole output, so that a change to a default, to the
// field order or to the spelling of a number shows up here.
TEST(Tool, ARoundTripShowsOnlyTheDocumentedChanges) {
  // A path arrives as a path (closed or not), an empty hole leaves no trace,
  // a date-time arrives as a text, and a double keeps every digit.
  const std::string stream =
      Write("changes.jsonl",
            "{\"call\":\"StartTransaction\"}\n{\"call\":\"AddObject\",\"uid\":[1000,1]}\n"
            "{\"call\":\"SetAttributeDateTime\",\"attribute\":1004,\"value\":\"2026-12-23\"}\n"
            "{\"call\":\"SetAttributeDouble\",\"attribute\":1002,\"value\":0.30000000000000004}\n"
            "{\"call\":\"AddGeometry\",\"geometry\":{\"type\":\"path\",\"outline\":[[0,0],[5,0],[0,0]],"
            "\"holes\":[[],[[1,1]]]}}\n"
            "{\"call\":\"EndObjectUpdate\"}\n{\"call\":\"EndTransaction\"}\n");
  // Shell puts the whole command in parentheses before redirecting it, so both ends of the pipe
  // write to the same standard error file. The status is that of the last command, decode; a
  // failing encode shows up through what decode then makes of its input.
  const Result decode = Qjt("encode " + stream + " | " + kTool + " decode - --dictionary " + kDictionary);
  ASSERT_EQ(decode.status, 0) << decode.err;
  // The input leaves out clientProduct, layer and width, and each comes back as 0. Of the two
  // holes only [[1,1]] remains. The 7 calls are the transaction's start and end, the object's
  // start and end, two attributes and one geometry.
  EXPECT_EQ(
      decode.out,
      "{\"call\":\"OnStartTransaction\",\"clientProduct\":0}\n{\"call\":\"OnAddObject\",\"uid\":[1000,1]}\n"
      "{\"call\":\"OnSetAttributeString\",\"attribute\":1004,\"value\":\"2026-12-23\"}\n"
      "{\"call\":\"OnSetAttributeDouble\",\"attribute\":1002,\"value\":0.30000000000000004}\n"
      "{\"call\":\"OnAddGeometry\",\"geometry\":{\"type\":\"path\",\"layer\":0,\"width\":0,"
      "\"outline\":[[0,0],[5,0],[0,0]],\"holes\":[[[1,1]]]}}\n"
      "{\"call\":\"OnEndObjectUpdate\"}\n{\"call\":\"OnEndTransaction\",\"clientProduct\":0}\n"
      "{\"result\":0,\"calls\":7,\"noKindDropped\":0,\"formDropped\":0}\n");
}

// With keys given, nothing in the output may depend on the run: equal keys and equal input give
// equal bytes, frame headers included.
TEST(Tool, GivenKeysMakeEncodingReproducible) {
  const Result first = Qjt("encode --keys 1,2,3 " + kStream);
  ASSERT_EQ(first.status, 0) << first.err;
  // Another run, and the plain text scrambled with the same keys, give the
  // same bytes; other keys give others.
  EXPECT_EQ(Qjt("encode --keys 1,2,3 " + kStream).out, first.out);
  // The two ways to a message must agree byte for byte: encode --keys in one step, or encode
  // --plain followed by scramble --keys. Both number their frames from the same first sequence, or
  // the headers would differ.
  EXPECT_EQ(Shell(kTool + " encode --plain " + kStream + " | " + kTool + " scramble --keys 1,2,3 -").out,
            first.out);
  EXPECT_NE(Qjt("encode --keys 1,2,4 " + kStream).out, first.out);
  const std::string message = Write("keyed.msg", first.out);
  // No keys are passed to unscramble or decode: both read a message without being told what it was
  // scrambled with.
  EXPECT_EQ(Qjt("unscramble " + message).out, Qjt("encode --plain " + kStream).out);
  EXPECT_EQ(Qjt("decode " + message + " --dictionary " + kDictionary).status, 0);
}

// Two transactions make two messages, each ended by a NUL in the plain form, and decode ends each
// with a result line of its own.
TEST(Tool, MessagesAreFramedByNul) {
  const std::string two =
      "{\"call\":\"StartTransaction\"}\n{\"call\":\"EndTransaction\"}\n"
      "{\"call\":\"StartTransaction\",\"clientProduct\":3}\n{\"call\":\"EndTransaction\"}\n";
  const Result plain = Qjt("encode --plain " + Write("two.jsonl", two));
  ASSERT_EQ(plain.status, 0) << plain.err;
  // The length is given because a string built from the bare literal would stop at the first NUL.
  // It is 7 + 1 bytes for "C{e+{}}" and its NUL, then 8 + 1 for "C{e+{D}}" and its NUL, 17 in all;
  // the cut to 16 below takes off just the last NUL.
  EXPECT_EQ(plain.out, std::string("C{e+{}}\0C{e+{D}}\0", 17));
  // The last NUL may be missing.
  const Result decoded =
      Qjt("decode --plain " + Write("two.plain", plain.out.substr(0, 16)) + " --dictionary " + kDictionary);
  // The call count starts again with each message: 2 and 2, not 2 and 4. OnEndTransaction repeats
  // the client product of its own transaction's start, though the EndTransaction lines in the
  // input name none.
  EXPECT_EQ(decoded.out,
            "{\"call\":\"OnStartTransaction\",\"clientProduct\":0}\n{\"call\":\"OnEndTransaction\","
            "\"clientProduct\":0}\n"
            "{\"result\":0,\"calls\":2,\"noKindDropped\":0,\"formDropped\":0}\n{\"call\":"
            "\"OnStartTransaction\",\"clientProduct\":3}\n"
            "{\"call\":\"OnEndTransaction\",\"clientProduct\":3}\n{\"result\":0,\"calls\":2,"
            "\"noKindDropped\":0,\"formDropped\":0}\n");
}

TEST(Tool, TracesAndListingsAreTheLibrarys) {
  // One telling line is looked for in each listing rather than the whole text, so the example
  // files can grow without breaking this test.
  const Result trace = Qjt("trace " + kStream);
  ASSERT_EQ(trace.status, 0) << trace.err;
  EXPECT_NE(trace.out.find("Add Object(type 1000, id 1) {"), std::string::npos) << trace.out;
  const Result listing = Qjt("dictionary " + kDictionary);
  ASSERT_EQ(listing.status, 0) << listing.err;
  EXPECT_NE(listing.out.find("1 Domain: network Prefix: Net"), std::string::npos) << listing.out;
}

// Three outcomes of dictionary --check: no problems, warnings only (status 0, since the dictionary
// still loads), and a refusal (status 2).
TEST(Tool, DictionaryCheckSaysWhetherTheDictionaryLoads) {
  // The first dictionary leaves out only an attribute's name, which is a warning. The second
  // leaves out the name too and gives a type that does not exist, which stops it from loading.
  const std::string warned = Write(
      "warned.json", "{\"domains\":[{\"name\":\"a\",\"prefix\":\"\",\"attributes\":[{\"type\":\"long\"}]}]}");
  const std::string refused = Write(
      "refused.json", "{\"domains\":[{\"name\":\"a\",\"prefix\":\"\",\"attributes\":[{\"type\":\"x\"}]}]}");
  // The field path counts attributes from 0 while the message text counts from 1, so
  // "attributes[0]" and "attribute 1" are the same entry.
  const std::string warning = warned +
                              ": field \"domains[0].attributes[0]\": warning: domain 0 \"a\": the name "
                              "of attribute 1 is null; the listings print it as nothing\n";
  struct Row {
    std::string args;
    int status;
    std::string out;  // empty: the quiet run's nothing
  };
  // Findings and summary both go to standard output, each led by the file's path. With --quiet a
  // dictionary that loads prints nothing at all, even when it has warnings, and the status alone
  // tells the result.
  const Row rows[] = {
      {kDictionary, 0, kDictionary + ": the dictionary loads (no problems)\n"},
      {"--quiet " + kDictionary, 0, ""},
      {warned, 0, warning + warned + ": the dictionary loads (1 warning listed)\n"},
      {"--quiet " + warned, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args);
    const Result check = Qjt("dictionary --check " + row.args);
    EXPECT_EQ(check.status, row.status);
    EXPECT_EQ(check.out, row.out);
    EXPECT_EQ(check.err, "");
  }
  // A dictionary that does not load lists its problems, quiet or not.
  for (const std::string quiet : {"", "--quiet "}) {
    const Result check = Qjt("dictionary --check " + quiet + refused);
    EXPECT_EQ(check.status, 2);
    EXPECT_NE(check.out.find("which names no kind"), std::string::npos) << check.out;
    // A refusal puts the problems on standard output and a single summary line on standard error,
    // so a script that reads only standard error still learns the reason.
    EXPECT_EQ(check.err, "qjt: " + refused + ": the dictionary does not load (2 problems listed)\n");
  }
  EXPECT_EQ(Qjt("dictionary --quiet " + kDictionary).err,
            "qjt: --quiet requires --check (qjt dictionary --help says more)\n");
}

// Decodes one message through the example's filter. An attribute gets through only if the lists
// that apply to it allow it: 1002 fails on its type's list, 1006 on the global set, and 1005 is in
// both.
TEST(Tool, DecodeThroughAFilterDeliversItsPart) {
  const std::string message = qjt_test::ScratchPath("filtered.msg");
  ASSERT_EQ(Qjt("encode " + kStream + " -o " + message).status, 0);
  const Result decode =
      Qjt("decode " + message + " --dictionary " + kDictionary + " --filter " + kExamples + "/filter.json");
  ASSERT_EQ(decode.status, 0) << decode.err;
  // A missing text proves something only if the stream sets the attribute at all; for 1002 the
  // test of --allow-drops below finds it in an unfiltered decode.
  EXPECT_EQ(decode.out.find("\"attribute\":1002"), std::string::npos);  // load: not in Cable's list
  EXPECT_EQ(decode.out.find("\"attribute\":1006"), std::string::npos);  // anchor: not in the global set
  EXPECT_NE(decode.out.find("\"attribute\":1005"), std::string::npos);  // energised: Pole's and global
  const Result listing = Qjt("filter " + kExamples + "/filter.json --dictionary " + kDictionary);
  ASSERT_EQ(listing.status, 0) << listing.err;
  EXPECT_NE(listing.out.find("1000 Object: Cable"), std::string::npos) << listing.out;
}

// A dictionary with an attribute of a type the tool does not know (one of a
// newer version, say) loads only with --allow-drops; its values are then
// dropped and counted, and the rest is decoded.
TEST(Tool, AllowDropsDecodesWithADictionaryThatDropsValues) {
  // Makes the altered dictionary by replacing one entry in the example's own text, so the search
  // depends on that file's exact spacing. The assertion stops the test if the entry has been laid
  // out differently; replace would otherwise be given npos and throw.
  std::string newer = qjt_test::ReadFile(kDictionary);
  const std::string load = "{\"name\": \"load\", \"type\": \"double\"}";
  ASSERT_NE(newer.find(load), std::string::npos);
  newer.replace(newer.find(load), load.size(), "{\"name\": \"load\", \"type\": \"QJT_Volume\"}");
  const std::string dictionary = Write("newer.json", newer);
  const std::string message = qjt_test::ScratchPath("drops.msg");
  ASSERT_EQ(Qjt("encode " + kStream + " -o " + message).status, 0);

  // Without the option the dictionary itself is refused: status 2, the unknown type named, and not
  // one call written.
  const Result strict = Qjt("decode " + message + " --dictionary " + dictionary);
  EXPECT_EQ(strict.status, 2);
  EXPECT_NE(strict.err.find("QJT_Volume"), std::string::npos) << strict.err;
  EXPECT_EQ(strict.out, "");

  const Result allowing = Qjt("decode " + message + " --dictionary " + dictionary + " --allow-drops");
  ASSERT_EQ(allowing.status, 0) << allowing.err;
  // The same message decoded with the untouched dictionary is the control: attribute 1002 is
  // there, so its absence above comes from the altered type. Attribute 1000 shows that the rest of
  // the object still arrives.
  const Result full = Qjt("decode " + message + " --dictionary " + kDictionary);
  EXPECT_EQ(allowing.out.find("\"attribute\":1002"), std::string::npos);
  EXPECT_NE(full.out.find("\"attribute\":1002"), std::string::npos);
  EXPECT_NE(allowing.out.find("\"attribute\":1000"), std::string::npos);
  // Dropping is not a failure under --allow-drops: the status stays 0, and only standard error and
  // the counts tell of the loss.
  EXPECT_NE(allowing.err.find("no kind"), std::string::npos) << allowing.err;  // counted, and told
}

// Cuts a message short and checks that decode still delivers what it can, ends with status 1, and
// tells the same fault on standard error and in the result line.
TEST(Tool, ATruncatedMessageIsReadWithAFault) {
  // Scrambled with keys of the test's own, not the clock's: what a cut
  // message reads as depends on them. Cut, its last byte no longer gives the
  // unscrambler its period; with these keys the false period is 28, so the
  // transaction's head reads as sent and the rest as noise (the latin1 mode
  // spells any noise that lands in a text). A period below 7, true or false,
  // garbles even the head: with the clock's keys 3% of the runs failed.
  const Result plain = Qjt("encode --plain " + kStream);
  ASSERT_EQ(plain.status, 0) << plain.err;
  // Takes the first message without its NUL, which is the form the library function is given to
  // scramble. It works in place on the string's own bytes, so the size passed has to be that of
  // the string.
  std::string message = plain.out.substr(0, plain.out.find('\0'));
  qjt::ScrambleMessage(&message[0], message.size(), 7, QJT_DefaultScrambleTable());
  // Only the first 40 bytes are kept, and neither a NUL nor a frame is added, so the file simply
  // ends inside the message.
  const std::string cut = Write("cut.msg", message.substr(0, 40));
  const Result decode = Qjt("decode --texts latin1 " + cut + " --dictionary " + kDictionary);
  EXPECT_EQ(decode.status, 1);
  EXPECT_NE(decode.err.find("cut.msg: message 1 (byte 0): "), std::string::npos) << decode.err;
  EXPECT_NE(decode.out.find("{\"call\":\"OnStartTransaction\",\"clientProduct\":7}\n"), std::string::npos);
  // Two searches in one: the inner rfind finds the last result line, and the outer one checks that
  // this line starts with a result of 1 and a fault.
  EXPECT_EQ(decode.out.substr(decode.out.rfind("{\"result\"")).rfind("{\"result\":1,\"fault\":{\"kind\":", 0),
            0u)
      << decode.out;
  // The report line on standard error is the one in the result line (up to
  // the bytes it quotes, which JSON escapes).
  const std::string line = decode.err.substr(decode.err.find("(byte 0): ") + 10);
  EXPECT_NE(decode.out.find("\"line\":\"" + line.substr(0, line.find(':'))), std::string::npos) << line;

  // Clean only: nothing but the result line.
  const Result clean = Qjt("decode --clean-only --texts latin1 " + cut + " --dictionary " + kDictionary);
  EXPECT_EQ(clean.status, 1);
  // Together the two checks mean exactly one line: the output starts with the result, and its
  // first newline is also its last character. The head that was delivered above is held back here.
  EXPECT_EQ(clean.out.rfind("{\"result\":1,\"fault\":", 0), 0u) << clean.out;
  EXPECT_EQ(clean.out.find('\n'), clean.out.size() - 1) << clean.out;
}

// Runs one sound message under several limits. Each limit is tried at the exact size the example
// needs, which must pass, and one below it, which must give a fault.
TEST(Tool, DecodeLimitsAreOffUnlessGivenAndEachPassesOverItsRecord) {
  const std::string message = qjt_test::ScratchPath("limits.msg");
  ASSERT_EQ(Qjt("encode --bare " + kStream + " -o " + message).status, 0);
  // The length limit counts the message without its closing NUL, hence the 1 taken off. The
  // message is written bare so that the file holds no frame header to be counted, and this works
  // because the example is a single message.
  const std::size_t bytes = qjt_test::ReadFile(message).size() - 1;  // before the NUL
  // The example's longest text is its date-time (19 bytes); its geometry has
  // one polyline of 3 vertices.
  struct Row {
    std::string options;
    const char* record;  // the fault's record, or null for none
    const char* gone;    // what the limit passes over, or null
  };
  // A limit is the largest size allowed: 19 lets the 19-byte date-time through and 18 does not. A
  // limit of 0 means none allowed, not "no limit", so --max-polylines 0 refuses the one polyline.
  // Passing over an attribute or a geometry leaves the rest of the message, while passing over the
  // message loses even its OnStartTransaction.
  const Row rows[] = {
      {"", nullptr, nullptr},
      {"--max-text-bytes 19", nullptr, nullptr},
      {"--max-text-bytes 18", "attribute", "\"attribute\":1004"},
      {"--max-vertices 3 --max-polylines 1", nullptr, nullptr},
      {"--max-vertices 2", "geometry", "OnAddGeometry"},
      {"--max-polylines 0", "geometry", "OnAddGeometry"},
      {"--max-message-bytes " + std::to_string(bytes), nullptr, nullptr},
      {"--max-message-bytes " + std::to_string(bytes - 1), "message", "OnStartTransaction"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.options);
    const Result decode = Qjt("decode " + message + " --dictionary " + kDictionary + " " + row.options);
    EXPECT_EQ(decode.status, row.record == nullptr ? 0 : 1) << decode.err;
    // Splits the output at the last result line, so the search for the record that was passed over
    // looks at the calls alone and the result is checked by itself.
    const std::size_t end = decode.out.rfind("{\"result\"");
    ASSERT_NE(end, std::string::npos) << decode.out;
    const std::string calls = decode.out.substr(0, end);
    const std::string result = decode.out.substr(end);
    // Rows without a fault end here. Their record and gone are null, and the checks below build a
    // string from the one and search for the other, neither of which may be done with a null
    // pointer.
    if (row.record == nullptr) {
      EXPECT_EQ(result.rfind("{\"result\":0,\"calls\":", 0), 0u) << result;
      EXPECT_EQ(decode.err, "");
      continue;
    }
    EXPECT_EQ(result.rfind("{\"result\":1,\"fault\":{\"kind\":\"limit\"", 0), 0u) << result;
    EXPECT_NE(result.find(std::string("\"record\":\"") + row.record + "\""), std::string::npos) << result;
    EXPECT_EQ(calls.find(row.gone), std::string::npos) << calls;
    EXPECT_NE(decode.err.find("a decode limit was reached"), std::string::npos) << decode.err;
  }
  // The rest of the message is still read past a record passed over.
  const Result text = Qjt("decode " + message + " --dictionary " + kDictionary + " --max-text-bytes 18");
  // The limit of 18 bytes applies to each text by itself: "Main feed" has 9 bytes and stays, and a
  // call that comes later in the stream is still delivered.
  EXPECT_NE(text.out.find("\"value\":\"Main feed\""), std::string::npos);
  EXPECT_NE(text.out.find("OnDeleteObject"), std::string::npos);
}

// Three messages, of which only the middle one exceeds 100 bytes. Both ways of separating messages
// are tried, by NUL and by frame, because the reader finds the next message differently in each.
TEST(Tool, AMessagePastItsLengthLimitIsPassedOverAndTheNextRead) {
  // The middle message is long; the reader keeps only what the limit needs
  // to refuse it, and finds the next message after its NUL.
  const std::string text(5000, 'x');
  const std::string stream =
      Write("three.jsonl",
            "{\"call\":\"StartTransaction\",\"clientProduct\":1}\n{\"call\":\"EndTransaction\"}\n"
            "{\"call\":\"StartTransaction\",\"clientProduct\":2}\n{\"call\":\"AddObject\",\"uid\":[1000,1]}\n"
            "{\"call\":\"SetAttributeString\",\"attribute\":1000,\"value\":\"" +
                text +
                "\"}\n"
                "{\"call\":\"EndObjectUpdate\"}\n{\"call\":\"EndTransaction\"}\n"
                "{\"call\":\"StartTransaction\",\"clientProduct\":3}\n{\"call\":\"EndTransaction\"}\n");
  // The NUL-ended form is tried scrambled and plain. In both, the first NUL in the file ends
  // message 1, so the byte after it is where message 2 starts.
  for (const std::string plain : {"", "--plain "}) {
    SCOPED_TRACE(plain);
    const std::string messages = qjt_test::ScratchPath("three.msg");
    ASSERT_EQ(Qjt("encode --bare " + plain + stream + " -o " + messages).status, 0);
    const std::string bytes = qjt_test::ReadFile(messages);
    const std::size_t second = bytes.find('\0') + 1;
    const Result decode =
        Qjt("decode " + plain + messages + " --dictionary " + kDictionary + " --max-message-bytes 100");
    EXPECT_EQ(decode.status, 1);
    // Standard error is compared whole, so the neighbours must cause no report. Two offsets
    // appear: the one in brackets counts from the start of the file, the other from the start of
    // the message, where it equals the limit of 100.
    EXPECT_EQ(decode.err,
              messages + ": message 2 (byte " + std::to_string(second) +
                  "): fault at byte 100: a decode limit was reached in the message; 0 calls delivered\n");
    // The result of message 1 is followed directly by a result of 1, so not a single call of
    // message 2 came between them.
    EXPECT_NE(decode.out.find("{\"call\":\"OnEndTransaction\",\"clientProduct\":1}\n{\"result\":0,\"calls\":"
                              "2,\"noKindDropped\":0,\"formDropped\":0}\n{\"result\":1,"),
              std::string::npos)
        << decode.out;
    EXPECT_NE(decode.out.find("{\"call\":\"OnEndTransaction\",\"clientProduct\":3}\n{\"result\":0,\"calls\":"
                              "2,\"noKindDropped\":0,\"formDropped\":0}\n"),
              std::string::npos)
        << decode.out;
  }
  // Framed, the long frame is skipped unread, as a frame whose check fails
  // would be, and its sequence number is missing.
  const std::string framed = qjt_test::ScratchPath("three.framed");
  ASSERT_EQ(Qjt("encode " + stream + " -o " + framed).status, 0);
  const std::string bytes = qjt_test::ReadFile(framed);
  // A frame here is a 20-byte header and the message without a NUL. The short messages have 8
  // bytes, so the second frame starts at 28 and the last one 28 bytes before the file's end.
  const std::size_t second = 20 + 8;                  // after the first message, "C{e+{B}}"
  const std::size_t third = bytes.size() - (20 + 8);  // before the last, "C{e+{D}}"
  const Result decode = Qjt("decode " + framed + " --dictionary " + kDictionary + " --max-message-bytes 100");
  EXPECT_EQ(decode.status, 1);
  // The skipped count covers the whole long frame, header included. Frames are numbered from 0 by
  // default, so after frame 0 the reader expects 1, finds 2, and reports one missing.
  EXPECT_EQ(decode.err, framed + ": byte " + std::to_string(second) + ": frame longer than the limit, " +
                            std::to_string(third - second) + " bytes skipped\n" + framed + ": byte " +
                            std::to_string(third) + ": sequence 2 where 1 was expected (1 missing)\n");
  EXPECT_NE(decode.out.find("{\"call\":\"OnEndTransaction\",\"clientProduct\":3}\n{\"result\":0,\"calls\":2,"
                            "\"noKindDropped\":0,\"formDropped\":0}\n"),
            std::string::npos)
      << decode.out;
}

// A framed file of three empty transactions, and where each frame starts.
struct FramedFile {
  // The path of the JSON Lines input, not its text; path is the encoded file and bytes is that
  // file's content as first written. A test that damages the file works on a copy of bytes.
  std::string stream;
  std::string path;
  std::string bytes;
  std::vector<std::size_t> starts;
};

// Encodes three empty transactions with client products 1 to 3 into NAME.qjt. The options are put
// straight in front of the input's path, so a non-empty value must end with a space. A failed
// encode is recorded but does not stop the caller.
FramedFile EncodeFramed(const std::string& name, const std::string& options = "") {
  FramedFile f;
  f.stream = Write(name + ".jsonl",
                   "{\"call\":\"StartTransaction\",\"clientProduct\":1}\n{\"call\":\"EndTransaction\"}\n"
                   "{\"call\":\"StartTransaction\",\"clientProduct\":2}\n{\"call\":\"EndTransaction\"}\n"
                   "{\"call\":\"StartTransaction\",\"clientProduct\":3}\n{\"call\":\"EndTransaction\"}\n");
  f.path = qjt_test::ScratchPath(name + ".qjt");
  EXPECT_EQ(Qjt("encode " + options + f.stream + " -o " + f.path).status, 0);
  f.bytes = qjt_test::ReadFile(f.path);
  // The fixed step of 28 holds only because each message has 8 bytes, its product being one
  // letter; the starts are 0, 28 and 56. Product 0 would give a 7-byte message and move the later
  // starts.
  for (std::size_t at = 0; at < f.bytes.size(); at += 20 + 8) f.starts.push_back(at);  // "C{e+{B}}" and so on
  return f;
}

// Writes the same transactions framed and bare and expects decode and unscramble to give the same
// output for both, then frames the plain text again and verifies the first file.
TEST(Tool, MessagesAreFramedUnlessBareAndEveryReaderTakesBoth) {
  const FramedFile framed = EncodeFramed("framed");
  ASSERT_EQ(framed.starts.size(), 3u);
  // Looks at the first four header bytes. The length is needed here too, as the fourth is a NUL
  // that would otherwise end the literal early.
  EXPECT_EQ(framed.bytes.substr(0, 4), std::string("\xBC\x51\x01\x00", 4));
  const Result bare = Qjt("encode --bare " + framed.stream);
  ASSERT_EQ(bare.status, 0);
  EXPECT_EQ(std::count(bare.out.begin(), bare.out.end(), '\0'), 3);
  const std::string barePath = Write("bare.msg", bare.out);
  // Decode and unscramble read either form alike.
  const Result decoded = Qjt("decode " + framed.path + " --dictionary " + kDictionary);
  EXPECT_EQ(decoded.status, 0) << decoded.err;
  EXPECT_EQ(decoded.out, Qjt("decode " + barePath + " --dictionary " + kDictionary).out);
  const Result plain = Qjt("unscramble " + framed.path);
  // Unscramble ends each message with a NUL even though the frames hold none: three times 8 + 1
  // bytes gives 27.
  EXPECT_EQ(plain.out, std::string("C{e+{B}}\0C{e+{C}}\0C{e+{D}}\0", 27));
  EXPECT_EQ(Qjt("unscramble " + barePath).out, plain.out);
  // Scramble frames again, from sequence 7 on request.
  const Result again = Qjt("scramble --first-sequence 7 " + Write("framed.plain", plain.out));
  ASSERT_EQ(again.status, 0) << again.err;
  // Bytes 8 to 15 of the header hold the sequence number, lowest byte first, so 7 reads as 07
  // followed by seven zeros. The number belongs to the frame only, and the decoded output below
  // does not change with it.
  EXPECT_EQ(again.out.substr(8, 8), std::string("\x07\0\0\0\0\0\0\0", 8));
  EXPECT_EQ(Qjt("decode " + Write("again.qjt", again.out) + " --dictionary " + kDictionary).out, decoded.out);

  const Result verify = Qjt("verify " + framed.path);
  EXPECT_EQ(verify.status, 0);
  // Verify counts bytes with their headers: 3 frames of 20 + 8 bytes are 84.
  EXPECT_EQ(verify.out, framed.path +
                            ": messages 3, bytes 84, damaged 0, torn tail 0, gaps 0, repeats 0, "
                            "not frames 0: sound\n");
}

// Builds one file with two kinds of damage, a changed byte and an unfinished frame at the end, and
// checks that decode and verify report them in the same words.
TEST(Tool, ADamagedFrameIsNeverDecodedAndVerifyTellsEveryProblem) {
  const FramedFile f = EncodeFramed("damaged", "--first-sequence 10 ");
  std::string damaged = f.bytes;
  // The frame's message starts 20 bytes in, so offset 22 is the message's third byte. Flipping one
  // bit leaves the header and the length intact, and only the frame's check can notice it.
  damaged[f.starts[1] + 22] ^= 0x01;  // a byte of the middle message
  // The added 20 bytes are a frame header with no message after it, as a write broken off would
  // leave.
  const std::string path = Write("broken.qjt", damaged + f.bytes.substr(0, 20));
  const std::string name = path + ": ";
  const Result decode = Qjt("decode " + path + " --dictionary " + kDictionary);
  EXPECT_EQ(decode.status, 1);
  // The frames are numbered 10, 11 and 12. Starting at 10 is no gap, since the first frame sets
  // what is expected next. The damaged frame 11 counts as missing once 12 is read at byte 56, and
  // the torn header is left at byte 84.
  EXPECT_EQ(decode.err, name + "byte 28: damaged frame (its check fails), 28 bytes skipped\n" + name +
                            "byte 56: sequence 12 where 11 was expected (1 missing)\n" + name +
                            "byte 84: torn tail: the input ends inside a frame, 20 bytes left\n");
  EXPECT_EQ(decode.out.find("\"clientProduct\":2"), std::string::npos) << decode.out;
  EXPECT_NE(decode.out.find("\"clientProduct\":3"), std::string::npos) << decode.out;

  // Verify takes several files, and one unsound file is enough for status 1. It writes to standard
  // output the same problem lines that decode writes to standard error, then one summary for each
  // file. Only the two good frames count as messages, while the 104 bytes are the 84 of the file
  // and the 20 added.
  const Result verify = Qjt("verify " + path + " " + f.path);
  EXPECT_EQ(verify.status, 1);
  EXPECT_EQ(
      verify.out,
      decode.err + name +
          "messages 2, bytes 104, damaged 1, torn tail 1, gaps 1, repeats 0, not frames 0: NOT SOUND\n" +
          f.path +
          ": messages 3, bytes 84, damaged 0, torn tail 0, gaps 0, repeats 0, "
          "not frames 0: sound\n");
  // A NUL-ended file has no frames to check.
  const Result bare = Qjt("encode --bare " + kStream + " | " + kTool + " verify -");
  EXPECT_EQ(bare.status, 1);
  EXPECT_EQ(bare.out.rfind("<stdin>: byte 0: ", 0), 0u) << bare.out;
}

// Two questions about where an error belongs: whether a bad text is the caller's choice of text
// mode (status 2) or part of a damaged message (status 1), and when a dropped value counts as a
// fault.
TEST(Tool, DamageIsAFaultAndTheResultLineSaysWhy) {
  // A text that is not UTF-8 in a message with a fault is part of the
  // fault: status 1, the text not written; in a sound message it is the
  // --texts error it always was.
  const Result plain = Qjt("encode --plain " + kStream);
  ASSERT_EQ(plain.status, 0) << plain.err;
  std::string text = plain.out.substr(0, plain.out.find('\0'));
  // The literal is split because a hex escape takes every hex digit that follows, and "ed" would
  // be read as part of it. The new text has 9 bytes like the old one, so nothing else in the
  // message shifts. In UTF-8 the byte E9 must be followed by continuation bytes and 'e' is not
  // one, so the text is invalid at byte 6.
  text.replace(text.find("Main feed"), 9,
               "Main f\xE9"
               "ed");
  const std::string sound = Write("sound.plain", text);
  // Overwrites one opening brace and keeps the length. The message now has a real fault besides
  // the bad text, which moves the outcome from status 2 to status 1.
  text.replace(text.find("fU{"), 3, "fU#");
  const std::string damaged = Write("damaged.plain", text);
  const Result bad = Qjt("decode --plain " + sound + " --dictionary " + kDictionary);
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("not valid UTF-8"), std::string::npos) << bad.err;
  const Result fault = Qjt("decode --plain " + damaged + " --dictionary " + kDictionary);
  EXPECT_EQ(fault.status, 1);
  EXPECT_NE(
      fault.err.find("(expected '{'); 72 bytes skipped; 8 calls delivered; the text of attribute 1000 of "
                     "object (1000, 1) is not valid UTF-8 at byte 6; the latin1 text mode spells any "
                     "bytes: part of the fault, not written\n"),
      std::string::npos)
      << fault.err;
  EXPECT_EQ(fault.out.find("Main"), std::string::npos) << fault.out;
  EXPECT_NE(fault.out.find("{\"result\":1,\"fault\":{\"kind\":\"unexpected_byte\""), std::string::npos);

  // A dropped value: counted on the result line, a fault of kind "dropped"
  // when --clean-only or --strict makes the result 1.
  const std::string stream = Write("dropped.jsonl",
                                   "{\"call\":\"StartTransaction\",\"clientProduct\":7}\n"
                                   "{\"call\":\"AddObject\",\"uid\":[1000,1]}\n"
                                   "{\"call\":\"SetAttributeLong\",\"attribute\":1099,\"value\":5}\n"
                                   "{\"call\":\"EndObjectUpdate\"}\n{\"call\":\"EndTransaction\"}\n");
  const std::string message = qjt_test::ScratchPath("dropped.qjt");
  // Attribute 1099 is not in the example's dictionary, so its value has no kind and is dropped.
  // The other 4 of the 5 calls are delivered.
  ASSERT_EQ(Qjt("encode " + stream + " -o " + message).status, 0);
  struct Row {
    const char* options;
    int status;
    const char* result;  // the start of the result line
  };
  // The same drop under three settings. By default it is only counted and the status stays 0; the
  // two options turn it into a fault with status 1. Standard error tells of it in all three.
  const Row rows[] = {
      {"", 0,
       "{\"result\":0,\"calls\":4,\"noKindDropped\":1,\"firstNoKindAttribute\":1099,\"formDropped\":0}\n"},
      {"--clean-only", 1, "{\"result\":1,\"fault\":{\"kind\":\"dropped\",\"offset\":0,"},
      {"--strict", 1, "{\"result\":1,\"fault\":{\"kind\":\"dropped\",\"offset\":0,"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.options);
    const Result decode = Qjt("decode " + message + " --dictionary " + kDictionary + " " + row.options);
    EXPECT_EQ(decode.status, row.status) << decode.err;
    const std::string result = decode.out.substr(decode.out.rfind("{\"result\""));
    EXPECT_EQ(result.rfind(row.result, 0), 0u) << result;
    EXPECT_NE(decode.err.find("1 value dropped: attribute 1099 has no kind"), std::string::npos)
        << decode.err;
  }
}

// Gives the subcommands files of another kind and expects the error to say what the file looks
// like and, where there is one, which subcommand reads it. The last checks read each kind in its
// proper place, so the detection cannot simply refuse everything.
TEST(Tool, AnInputOfTheWrongKindIsNamedForWhatItIs) {
  const std::string framed = qjt_test::ScratchPath("kinds.framed");
  const std::string bare = qjt_test::ScratchPath("kinds.msg");
  ASSERT_EQ(Qjt("encode " + kStream + " -o " + framed).status, 0);
  ASSERT_EQ(Qjt("encode --bare " + kStream + " -o " + bare).status, 0);
  const std::string plain = Write("kinds.plain", Qjt("encode --plain " + kStream).out);
  const std::string text = Write("kinds.txt", "Notes on the feeder\nsecond line\n");
  const std::string folder = qjt_test::ScratchPath("kinds.d");
  // The result is not checked: if the folder is already there it serves as well, and if it could
  // not be made the rows that use it fail.
  mkdir(folder.c_str(), 0777);
  const std::string dictionary = " --dictionary " + kDictionary;
  struct Row {
    std::string args;   // a shell command line after "qjt "
    std::string error;  // the whole of standard error after "qjt: "
  };
  // The arguments go through the shell, so a row can hold redirections: "< FOLDER" hands the tool
  // a directory as standard input, and "<&-" closes standard input before the tool starts. Errors
  // about standard input name it "<stdin>".
  const Row rows[] = {
      {"decode " + folder + dictionary, folder + ": is a directory, not a file"},
      {"encode - < " + folder, "<stdin>: is a directory, not a file"},
      {"encode - <&-", "<stdin>: standard input is closed"},
      // A file that opens but cannot be read (its first page is not mapped).
      {"decode /proc/self/mem" + dictionary, "/proc/self/mem: cannot read: Input/output error"},
      {"encode /proc/self/mem", "/proc/self/mem: cannot read: Input/output error"},
      {"dictionary /proc/self/mem", "/proc/self/mem: cannot read: Input/output error"},
      {"decode - --dictionary - < " + kDictionary, "- is given twice: standard input can be read only once"},
      {"decode " + kStream + dictionary,
       kStream + ": not a message file (it looks like JSON Lines: encode reads a stream)"},
      {"unscramble " + kDictionary, kDictionary + ": not a message file (it looks like JSON)"},
      // Every reader of message files tells them apart alike.
      {"inspect " + kStream,
       kStream + ": not a message file (it looks like JSON Lines: encode reads a stream)"},
      {"verify " + kStream,
       kStream + ": not a message file (it looks like JSON Lines: encode reads a stream)"},
      {"census " + kStream + dictionary,
       kStream + ": not a message file (it looks like JSON Lines: encode reads a stream)"},
      {"render " + kStream + dictionary,
       kStream + ": not a message file (it looks like JSON Lines: encode reads a stream)"},
      {"check-geometry " + kStream + dictionary,
       kStream + ": not a message file (it looks like JSON Lines: encode reads a stream)"},
      {"inspect --plain " + bare,
       bare + ": not plain messages (it looks like scrambled messages: unscramble makes them plain)"},
      {"decode " + text + dictionary, text + ": not a message file (it looks like a plain text)"},
      {"decode " + plain + dictionary,
       plain + ": not scrambled messages (it looks like plain messages: decode --plain reads them)"},
      {"decode --plain " + bare + dictionary,
       bare + ": not plain messages (it looks like scrambled messages: unscramble makes them plain)"},
      {"scramble " + bare,
       bare + ": not plain messages (it looks like scrambled messages: unscramble makes them plain)"},
      {"encode " + bare,
       bare + ": not a JSON Lines stream (it looks like scrambled messages: decode reads messages)"},
      {"trace " + framed,
       framed + ": not a JSON Lines stream (it looks like a framed message file: decode reads messages)"},
      {"encode " + plain,
       plain + ": not a JSON Lines stream (it looks like plain messages: decode reads messages)"},
      {"encode " + text, text + ": not a JSON Lines stream (it looks like a plain text)"},
      {"decode " + bare + " --dictionary " + bare, bare + ": not JSON (it looks like scrambled messages)"},
      {"encode --table " + framed + " " + kStream,
       framed + ": not JSON (it looks like a framed message file)"},
  };
  // Standard error is compared whole and standard output must be empty, so the kind has to be
  // recognised before anything is written.
  for (const Row& row : rows) qjt_test::ExpectRefused(row.args, row.error);
  // Each kind is still read where it belongs, from a file and from a pipe.
  EXPECT_EQ(Qjt("decode " + framed + dictionary).status, 0);
  EXPECT_EQ(Qjt("decode - " + dictionary + " < " + bare).status, 0);
  EXPECT_EQ(Qjt("decode --plain " + plain + dictionary).status, 0);
  // A pipe cannot be rewound, so looking at the first bytes to tell the kind must not lose them;
  // the output has to equal that of reading the file.
  EXPECT_EQ(Shell("cat " + kStream + " | " + kTool + " encode --plain -").out,
            Qjt("encode --plain " + kStream).out);
}

// Writes with one scramble table and reads with another. The reader can only see that the message
// makes no sense from its start, so the error offers the table as a possible cause and does not
// assert it.
TEST(Tool, AFaultAtTheStartOfAMessageNamesTheTableAsOnePossibleCause) {
  std::string table = "[";
  // Builds a JSON array of 256 distinct numbers, the form --table requires: 3, 10, 17 and so on up
  // to 255 * 7 + 3 = 1788. That is far below 65536, so the remainder changes none of them.
  for (int i = 0; i < 256; ++i) table += std::to_string((i * 7 + 3) % 65536) + (i < 255 ? "," : "]");
  const std::string other = Write("other.table", table);
  const std::string message = qjt_test::ScratchPath("other-table.msg");
  ASSERT_EQ(Qjt("encode --table " + other + " " + kStream + " -o " + message).status, 0);
  const Result wrong = Qjt("decode " + message + " --dictionary " + kDictionary);
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.err.find("; a scramble table other than the writer's (--table) gives this too\n"),
            std::string::npos)
      << wrong.err;
  EXPECT_EQ(wrong.err.find('\n'), wrong.err.size() - 1) << wrong.err;  // one line
  // The same table on both sides decodes without a word on standard error, so the fault above came
  // from the table alone.
  const Result right = Qjt("decode --table " + other + " " + message + " --dictionary " + kDictionary);
  EXPECT_EQ(right.status, 0) << right.err;
  EXPECT_EQ(right.err, "");
}

// A table of bad inputs: each row writes its content to one scratch file, fills in the command,
// and expects status 2 and a single line on standard error that contains the row's text.
TEST(Tool, BadInputGetsStatusTwoAndOneLineNamingThePlace) {
  struct Row {
    const char* subcommand;  // FILE stands for the bad file
    const char* content;
    const char* error;
  };
  const Row rows[] = {
      {"encode FILE", "{\"call\":\"StartTransaction\"}\n{\"call\":\"AddObject\",\"uid\":[1,2]\n",
       "FILE:2: column 32: syntax error while parsing object - unexpected end of input; expected '}'"},
      {"encode FILE",
       "{\"call\":\"StartTransaction\"}\n{\"call\":\"SetAttributeChar\",\"attribute\":1,\"value\":300}\n",
       "FILE:2: field \"value\": 300 is outside char's range -128..127"},
      {"encode FILE", "{\"call\":\"StartTransaction\"}\n{\"call\":\"AddObjekt\",\"uid\":[1,2]}\n",
       "FILE:2: field \"call\": unknown call \"AddObjekt\""},
      {"encode FILE", "{\"call\":\"AddObject\",\"uid\":[1,2]}\n",
       "FILE:1: AddObject outside a transaction: a message begins with StartTransaction"},
      {"encode FILE", "{\"call\":\"StartTransaction\"}\n\n{\"call\":\"DeleteObject\",\"uid\":[1,2]}\n",
       "FILE:3: the stream ends inside the transaction begun at line 1 (EndTransaction missing)"},
      // Calls out of order, which the encoder would write as a message no
      // consumer reads, are refused by the order check in front of it.
      {"encode FILE",
       "{\"call\":\"StartTransaction\"}\n{\"call\":\"SetAttributeLong\",\"attribute\":1,\"value\":5}\n",
       "FILE:2: SetAttributeLong outside an object: AddObject or ModifyObject begins one"},
      {"encode FILE",
       "{\"call\":\"StartTransaction\"}\n{\"call\":\"AddObject\",\"uid\":[1,2]}\n{\"call\":"
       "\"EndTransaction\"}\n",
       "FILE:3: EndTransaction inside the object begun at line 2 (EndObjectUpdate missing)"},
      {"trace FILE",
       "{\"call\":\"StartTransaction\"}\n{\"call\":\"StartCommand\",\"clientProduct\":1,\"clientId\":2}\n"
       "{\"call\":\"StartCommand\",\"clientProduct\":1,\"clientId\":3}\n",
       "FILE:3: StartCommand inside the command begun at line 2 (EndCommand missing)"},
      {"encode FILE", "{\"call\":\"StartTransaction\"}\n{\"call\":\"EndCommand\"}\n",
       "FILE:2: EndCommand outside a command"},
      {"trace FILE", "{\"call\":\"StartTransaction\",\"clientProduct\":70000}\n",
       "FILE:1: field \"clientProduct\": 70000 is outside unsigned short's range 0..65535"},
      {"encode --table FILE STREAM", "[1,2,3]", "FILE: expected an array of 256 integers 0..65535"},
      {"dictionary FILE", "{\"domains\":[{\"name\":\"a\",\"base\":5}]}",
       "FILE: field \"domains[0].base\": 5 is not the domain's index times 1000 (0); leave it out"},
      {"dictionary FILE", "{\"domains\":[\n{\"name\":\"a\"\n", "FILE: line 3, column 1: syntax error"},
      {"dictionary --check FILE",
       "{\"domains\":[{\"name\":\"a\",\"prefix\":\"\",\"attributes\":[{\"type\":\"x\"}]}]}",
       "FILE: the dictionary does not load (2 problems listed)"},
      {"decode MESSAGE --dictionary FILE",
       "{\"domains\":[{\"attributes\":[{\"name\":\"x\",\"type\":\"point\"}]}]}",
       "FILE: field \"domains[0].attributes[0]\": "},
      {"decode FILE --dictionary DICTIONARY --texts latin1 --format xml", "",
       "--format: xml not in {jsonl,trace}"},
      {"decode FILE", "", "--dictionary is required"},
      {"decode MESSAGE --dictionary DICTIONARY --max-vertices -1", "",
       "--max-vertices: \"-1\" is not a count (decimal digits)"},
      {"decode MESSAGE --dictionary DICTIONARY --max-text-bytes 18446744073709551616", "",
       "--max-text-bytes: \"18446744073709551616\" is too large a count"},
      {"filter FILE --dictionary DICTIONARY", "{\"objects\":[\"Cable\",\"Cabel\"]}",
       "FILE: field \"objects[1]\": "},
      {"decode MESSAGE --dictionary DICTIONARY --filter FILE",
       "{\"objects\":[{\"type\":\"Pole\",\"attributes\":[\"label\"]}]}",
       "FILE: field \"objects[0].attributes[0]\": "},
      {"scramble FILE/missing", "", "FILE/missing: cannot open: Not a directory"},
      {"encode --keys 1,2 STREAM", "", "--keys: \"1,2\" is not three numbers K1,K2,K3"},
      {"encode --keys 1,2,256 STREAM", "", "--keys: \"1,2,256\" is not three numbers K1,K2,K3"},
      {"scramble --keys 1,2,3, FILE", "C{e+{}}", "--keys: \"1,2,3,\" is not three numbers K1,K2,K3"},
      {"encode --keys 67,2,3 STREAM", "", "--keys: 67,2,3 do not fit every message"},
      {"scramble --keys 1,2,125 FILE", "C{e+{}}", "--keys: 1,2,125 do not fit every message"},
      {"scramble --keys 1,2,3 FILE", "C{x", "FILE: --keys needs plain messages"},
      {"unscramble MESSAGE -o /nonexistent/dir/out", "",
       "/nonexistent/dir/out: cannot create a file beside it"},
  };
  const std::string message = qjt_test::ScratchPath("good.msg");
  ASSERT_EQ(Qjt("encode " + kStream + " -o " + message).status, 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.subcommand);
    const std::string bad = Write("bad", row.content);
    // Puts the real paths in place of the words, in the command and in the expected error alike,
    // so a row can name a file whose path is known only at run time. The string is taken by value,
    // which leaves the row unchanged.
    auto fill = [&](std::string s) {
      for (const auto& [word, value] : {std::pair<std::string, std::string>{"FILE", bad},
                                        {"STREAM", kStream},
                                        {"MESSAGE", message},
                                        {"DICTIONARY", kDictionary}}) {
        // Replaces until the word is gone, searching from the start each time. A path that itself
        // contained the word would be found again and the loop would not end, so scratch and
        // example paths must be free of these four words.
        for (std::size_t at; (at = s.find(word)) != std::string::npos;) s.replace(at, word.size(), value);
      }
      return s;
    };
    const std::string out = qjt_test::ScratchPath("never");
    std::remove(out.c_str());
    const Result run = Qjt(fill(row.subcommand));
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find(fill(row.error)), std::string::npos) << run.err;
    // The first newline is the last character: one line, properly ended. An empty standard error
    // fails too, through the search for the row's text just above.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;  // one line
  }
}

// Output appears under its final name only if the whole run succeeds; otherwise the target stays
// absent or keeps its old content.
TEST(Tool, AFailedRunLeavesNoOutputFile) {
  const std::string target = qjt_test::ScratchPath("half.msg");
  // Clears what an earlier run may have left, since the first half of the test depends on the file
  // not being there.
  std::remove(target.c_str());
  const std::string stream = Write("half.jsonl",
                                   "{\"call\":\"StartTransaction\"}\n{\"call\":\"EndTransaction\"}\n"
                                   "{\"call\":\"StartTransaction\"}\n{\"call\":\"Bogus\"}\n");
  // The first transaction is complete and the bad call comes in the second, so a tool that wrote
  // each message straight to the target would leave half a file behind.
  EXPECT_EQ(Qjt("encode " + stream + " -o " + target).status, 2);
  EXPECT_FALSE(std::ifstream(target).good());
  // A file that was there stays as it was.
  std::ofstream(target) << "before";
  EXPECT_EQ(Qjt("encode " + stream + " -o " + target).status, 2);
  EXPECT_EQ(qjt_test::ReadFile(target), "before");
  const Result listing = Qjt("--help");
  EXPECT_EQ(listing.status, 0);
  EXPECT_NE(listing.out.find("Exit status: 0 done; 1 a message was read with a fault"), std::string::npos);
}

// The same message read in both text modes: refused as UTF-8, and read back unchanged as latin1.
TEST(Tool, TextsThatAreNotUtf8NeedTheLatin1Mode) {
  const std::string stream =
      Write("latin1.jsonl",
            "{\"call\":\"StartTransaction\"}\n{\"call\":\"AddObject\",\"uid\":[1000,1]}\n"
            "{\"call\":\"SetAttributeString\",\"attribute\":1000,\"value\":\"caf\\u00e9\"}\n"
            "{\"call\":\"EndObjectUpdate\"}\n{\"call\":\"EndTransaction\"}\n");
  const std::string message = qjt_test::ScratchPath("latin1.msg");
  // In latin1 mode the character 00e9 is stored as the single byte E9. It follows "caf", so it is
  // byte 3 of the text, and with no continuation bytes after it the text is not valid UTF-8.
  ASSERT_EQ(Qjt("encode --texts latin1 " + stream + " -o " + message).status, 0);
  const Result utf8 = Qjt("decode " + message + " --dictionary " + kDictionary);
  // The message itself is sound, so this is an error of the chosen text mode with status 2, not a
  // fault in the message with status 1. The line names the option that would read it.
  EXPECT_EQ(utf8.status, 2);
  EXPECT_NE(
      utf8.err.find("message 1 (byte 0): the text of attribute 1000 of object (1000, 1) is not valid UTF-8 "
                    "at byte 3"),
      std::string::npos)
      << utf8.err;
  EXPECT_NE(utf8.err.find("--texts latin1"), std::string::npos) << utf8.err;
  const Result latin1 = Qjt("decode --texts latin1 " + message + " --dictionary " + kDictionary);
  EXPECT_EQ(latin1.status, 0) << latin1.err;
  // The output spells the byte as the JSON escape the input used, so it stays valid JSON whatever
  // bytes the text holds. The raw string keeps the backslash as written.
  EXPECT_NE(latin1.out.find(R"("value":"caf\u00e9")"), std::string::npos) << latin1.out;
}

}  // namespace
