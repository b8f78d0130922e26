/*
 * Checks the encoder that turns record calls into a message text. EncodeBegin hands out an output
 * interface, a test writes its records to it, and EncodeEnd puts the scrambled text into a string,
 * or EncodeEndPlain the text as it is. Most tests undo the scrambling and compare with a literal
 * message, because the keys come from the clock unless the caller gives them. The encoder keeps
 * one writer between messages, and a dump may stand in front of it; the interface has to be
 * fetched again once a dump has been set.
 */
#include "qjt/encoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "codec/buffer_output.h"
#include "codec/scramble.h"
#include "qjt/order_check.h"
#include "qjt/text_sink.h"
#include "scratch.h"

namespace {

// Works on a copy, so the same message can be checked twice, as with two tables. No keys are
// passed: the scrambled text and the table are enough to undo it.
std::string Unscrambled(const QJT_String& message,
                        const QJT_ScrambleTable& table = QJT_DefaultScrambleTable()) {
  std::string text(message);
  qjt::UnscrambleMessage(&text[0], text.size(), table);
  return text;
}

// Takes the interface and not the writer, so that the same records can also go through a dump or
// an order check.
void WriteSmallMessage(QJT_OutputInterface* out) {
  out->StartTransaction();
  out->AddObject(QJT_UID(1, 2));
  out->SetAttributeString(3, "text");
  out->EndObjectUpdate();
  out->EndTransaction();
}

// WriteSmallMessage with clientProduct 0.
constexpr const char* kSmallMessage = "C{e+{}C{fO{C,AC}G{text}}}";

class EncoderTest : public ::testing::Test {
 protected:
  std::string TracePath(const char* name) {
    // A file left by an earlier run is removed first, so whatever a test finds at this path it has
    // written itself.
    const std::string path = qjt_test::ScratchPath(std::string(name) + ".txt");
    std::remove(path.c_str());
    return path;
  }
};

TEST_F(EncoderTest, EncodeBeginHandsOutTheWriter) {
  cQJT_BufferEncoder encoder;
  EXPECT_EQ(encoder.GetOutput(), nullptr);
  QJT_OutputInterface* out = nullptr;
  EXPECT_EQ(encoder.EncodeBegin(999, out), 0);
  // The pointer is used right below, so the test has to stop here if it is null.
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out, encoder.GetOutput());
  // Without a dump the output is the writer itself; Text() is reached through this type further
  // down.
  EXPECT_NE(dynamic_cast<QJT_BufferOutput*>(out), nullptr);
  EXPECT_EQ(out->GetClientProduct(), 999);
  WriteSmallMessage(out);
  const std::string plain = "C{e+{Pn}C{fO{C,AC}G{text}}}";
  QJT_String message;
  EXPECT_EQ(encoder.EncodeEnd(message), 0);
  // Scrambling keeps the length: the plain text has 27 characters too.
  EXPECT_EQ(message.GetLength(), 27);
  EXPECT_NE(std::string(message), plain);
  EXPECT_EQ(Unscrambled(message), plain);
  // The writer keeps its plain copy; the next EncodeEnd scrambles it anew.
  EXPECT_EQ(std::string(static_cast<QJT_BufferOutput*>(out)->Text()), plain);
  QJT_String again;
  EXPECT_EQ(encoder.EncodeEnd(again), 0);
  EXPECT_EQ(Unscrambled(again), plain);
  // A new EncodeBegin reuses the writer and empties its text.
  QJT_OutputInterface* next = nullptr;
  EXPECT_EQ(encoder.EncodeBegin(1, next), 0);
  EXPECT_EQ(next, out);
  EXPECT_EQ(next->GetClientProduct(), 1);
  // The string still holds the earlier message, so the empty result shows that it was replaced. An
  // empty text is no failure.
  EXPECT_EQ(encoder.EncodeEnd(again), 0);
  EXPECT_STREQ(again, "");
}

TEST_F(EncoderTest, EveryWriterMessageSurvivesScrambling) {
  cQJT_BufferEncoder encoder;
  // The count also serves as client product, so messages vary in their head as well as in length;
  // 9000 and the indexes below it fit the short types they are cast to.
  for (int records : {0, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 2000, 9000}) {
    SCOPED_TRACE(records);
    QJT_OutputInterface* out = nullptr;
    encoder.EncodeBegin(static_cast<unsigned short>(records), out);
    out->StartTransaction();
    for (int i = 0; i < records; ++i) {
      out->ModifyObject(QJT_UID(static_cast<short>(i), static_cast<std::uint64_t>(i) * 977));
      out->SetAttributeDouble(static_cast<short>(i), i / 7.0);
      // Strings are 0 to 39 characters long and repeat one character between '!' and 'z', code 33
      // + 89 = 122. That ends just before '{', so no text holds a brace.
      out->SetAttributeString(
          2, std::string(static_cast<std::size_t>(i % 40), static_cast<char>('!' + i % 90)).c_str());
      out->EndObjectUpdate();
    }
    out->EndTransaction();
    QJT_String message;
    encoder.EncodeEnd(message);
    const std::string plain(static_cast<QJT_BufferOutput*>(out)->Text());
    // The length is checked on its own, because the conversion to std::string stops at the first
    // zero byte. ASSERT ends the test at the first mismatch, so a fault does not repeat for every
    // later count.
    ASSERT_EQ(message.GetLength(), static_cast<std::int32_t>(plain.size()));
    ASSERT_EQ(Unscrambled(message), plain);
    QJT_String plainMessage("old text");
    ASSERT_EQ(encoder.EncodeEndPlain(plainMessage), 0);
    ASSERT_EQ(std::string(plainMessage), plain);
  }
}

TEST_F(EncoderTest, EncodeEndReplacesWhatTheMessageHeld) {
  cQJT_BufferEncoder encoder;
  QJT_OutputInterface* out = nullptr;
  encoder.EncodeBegin(3, out);
  WriteSmallMessage(out);
  const std::string plain(static_cast<QJT_BufferOutput*>(out)->Text());
  // Covers an empty string, one shorter than the message and one longer, where an unreplaced tail
  // would show.
  for (const char* held :
       {"", "C{", "a text much longer than the small message, so longer than any of them"}) {
    SCOPED_TRACE(held);
    QJT_String message(held);
    ASSERT_EQ(encoder.EncodeEnd(message), 0);
    EXPECT_EQ(message.GetLength(), static_cast<std::int32_t>(plain.size()));
    EXPECT_EQ(Unscrambled(message), plain);
  }
  // An emptied text empties the message too.
  encoder.EncodeBegin(3, out);
  QJT_String message("kept?");
  EXPECT_EQ(encoder.EncodeEnd(message), 0);
  EXPECT_STREQ(message, "");
  // The writer's records are still there: ending again gives the text back.
  out->EndTransaction();
  EXPECT_EQ(encoder.EncodeEnd(message), 0);
  EXPECT_EQ(Unscrambled(message), plain);
}

// The writer keeps the last transaction only: a second one before EncodeEnd
// replaces the first, unless the order check refuses to begin it.
TEST_F(EncoderTest, ASecondTransactionReplacesTheFirst) {
  cQJT_BufferEncoder encoder;
  QJT_OutputInterface* out = nullptr;
  // Returns the answer to the start, since this is where the order check refuses. The deletion and
  // the end are sent regardless, so the test also sees whether they change the text.
  const auto second = [](QJT_OutputInterface* o) {
    const int begun = o->StartTransaction();
    o->DeleteObject(QJT_UID(1, 3));
    o->EndTransaction();
    return begun;
  };
  encoder.EncodeBegin(0, out);
  WriteSmallMessage(out);
  EXPECT_EQ(0, second(out));
  QJT_String message;
  ASSERT_EQ(encoder.EncodeEnd(message), 0);
  EXPECT_EQ(Unscrambled(message), "C{e+{}G{C,AD}}");

  encoder.EncodeBegin(0, out);
  // The check stands in front of the writer and sees both transactions, so it knows that one is
  // already complete when the second asks to begin.
  QJT_OrderCheck check(out);
  WriteSmallMessage(&check);
  // The start is refused with 2, and the calls after it leave the first message as it was.
  EXPECT_EQ(2, second(&check));
  ASSERT_EQ(encoder.EncodeEnd(message), 0);
  EXPECT_EQ(Unscrambled(message), kSmallMessage);
}

TEST_F(EncoderTest, EncodeEndWithoutWriterFails) {
  cQJT_BufferEncoder encoder;
  QJT_String message("kept");
  // Neither EncodeBegin nor SetDump has run, so there is no writer. Both ends answer 1 and must
  // not touch the string.
  EXPECT_EQ(encoder.EncodeEnd(message), 1);
  EXPECT_EQ(encoder.EncodeEndPlain(message), 1);
  EXPECT_STREQ(message, "kept");
}

TEST_F(EncoderTest, ShortTextsComeOutUnscrambled) {
  cQJT_BufferEncoder encoder;
  QJT_OutputInterface* out = nullptr;
  encoder.EncodeBegin(0, out);
  // A lone end gives a text of one character, which is compared directly and not unscrambled
  // first.
  out->EndTransaction();
  QJT_String message;
  EXPECT_EQ(encoder.EncodeEnd(message), 0);
  EXPECT_STREQ(message, "}");
}

TEST_F(EncoderTest, SameSecondGivesTheSameMessage) {
  cQJT_BufferEncoder encoder;
  QJT_OutputInterface* out = nullptr;
  encoder.EncodeBegin(7, out);
  WriteSmallMessage(out);
  for (int attempt = 0; attempt < 5; ++attempt) {
    // The clock is read before and after both ends. If it shows the same second, both drew their
    // keys from it and must agree; otherwise the comparison means nothing and is repeated, up to
    // five times.
    const std::time_t before = std::time(nullptr);
    QJT_String a;
    QJT_String b;
    encoder.EncodeEnd(a);
    encoder.EncodeEnd(b);
    if (std::time(nullptr) != before) continue;  // the second turned: try again
    EXPECT_EQ(std::string(a), std::string(b));
    return;
  }
  FAIL() << "the clock kept turning";
}

TEST_F(EncoderTest, GivenKeysGiveTheSameMessageEveryTime) {
  // Two encoders a while apart, as two runs of a golden-file test are.
  const QJT_ScrambleKeys keys{1, 2, 3};
  QJT_String first;
  QJT_String second;
  // Each round has an encoder of its own, so equal results cannot come from state kept in one
  // encoder.
  for (QJT_String* message : {&first, &second}) {
    cQJT_BufferEncoder encoder;
    QJT_OutputInterface* out = nullptr;
    encoder.EncodeBegin(0, out);
    WriteSmallMessage(out);
    ASSERT_EQ(encoder.EncodeEnd(*message, keys), 0);
  }
  EXPECT_EQ(std::string(first), std::string(second));
  EXPECT_EQ(Unscrambled(first), kSmallMessage);
  // The same as the scrambler gives with those keys, so the keys are used
  // as given and not drawn anew.
  std::string expected = kSmallMessage;
  // Scrambles the literal text in place with the function below the encoder, which gives the exact
  // bytes to expect and not just two equal results.
  qjt::ScrambleWithKeys(&expected[0], expected.size(), qjt::ScrambleKeys{1, 2, 3},
                        QJT_DefaultScrambleTable());
  EXPECT_EQ(std::string(first), expected);
}

TEST_F(EncoderTest, KeysThatDoNotFitEveryMessageAreRefused) {
  struct Row {
    QJT_ScrambleKeys keys;
    bool fit;
  };
  // A key of 255 is refused in every place, and a period of 1 as well. Otherwise the place
  // matters: 'C' is refused as first key, '{' as second and '}' as period, yet the last row uses
  // '{' first and 'C' for the other two and fits. These are the first two characters and the last
  // one of the small message.
  const Row rows[] = {
      {{0, 0, 2}, true},    {{254, 254, 254}, true}, {{255, 0, 2}, false}, {{0, 255, 2}, false},
      {{0, 0, 1}, false},   {{0, 0, 255}, false},    {{'C', 0, 2}, false}, {{0, '{', 2}, false},
      {{0, 0, '}'}, false}, {{'{', 'C', 'C'}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.keys.first) + "," + std::to_string(row.keys.second) + "," +
                 std::to_string(row.keys.period));
    EXPECT_EQ(QJT_ScrambleKeysFit(row.keys), row.fit);
    cQJT_BufferEncoder encoder;
    QJT_OutputInterface* out = nullptr;
    encoder.EncodeBegin(0, out);
    WriteSmallMessage(out);
    QJT_String message("untouched");
    EXPECT_EQ(encoder.EncodeEnd(message, row.keys), row.fit ? 0 : 1);
    // Holds in both directions: refused keys leave the string as it was, and fitting keys must
    // replace it.
    EXPECT_EQ(std::string(message) == "untouched", !row.fit);
    if (row.fit) {
      EXPECT_EQ(Unscrambled(message), kSmallMessage);
    }
  }
}

// The encoder draws its keys from the clock, so the table must differ from
// the default whatever keys it draws. With each entry one above the
// default's, the running key of the m-th byte differs by m: for none of the
// 255 * 255 * 253 keys does the default table unscramble this message (a
// table sharing an entry with the default did for 0.7% of them).
TEST_F(EncoderTest, ScrambleTableIsASetting) {
  // This is a copy, so raising its entries leaves the default table alone, which Unscrambled still
  // uses when no table is given.
  QJT_ScrambleTable table = QJT_DefaultScrambleTable();
  for (std::uint16_t& entry : table) ++entry;
  cQJT_BufferEncoder byConstructor(table);
  cQJT_BufferEncoder bySetter;
  bySetter.SetScrambleTable(table);
  // The table given at construction and the one set later must have the same effect.
  for (cQJT_BufferEncoder* encoder : {&byConstructor, &bySetter}) {
    QJT_OutputInterface* out = nullptr;
    encoder->EncodeBegin(0, out);
    WriteSmallMessage(out);
    QJT_String message;
    encoder->EncodeEnd(message);
    EXPECT_EQ(Unscrambled(message, table), kSmallMessage);
    EXPECT_NE(Unscrambled(message), kSmallMessage);
  }
}

TEST_F(EncoderTest, SetDumpWithoutPathMakesTheWriterTheOutput) {
  cQJT_BufferEncoder encoder;
  // Setting no dump already creates the writer, so GetOutput returns it before any EncodeBegin;
  // the later EncodeBegin then hands out the same one.
  EXPECT_EQ(encoder.SetDump(nullptr), 0);
  QJT_OutputInterface* const writer = encoder.GetOutput();
  EXPECT_NE(dynamic_cast<QJT_BufferOutput*>(writer), nullptr);
  QJT_OutputInterface* out = nullptr;
  encoder.EncodeBegin(0, out);
  EXPECT_EQ(out, writer);
}

TEST_F(EncoderTest, DumpTracesInFrontOfTheWriter) {
  const std::string first = TracePath("first");
  const std::string second = TracePath("second");
  {
    cQJT_BufferEncoder encoder;
    QJT_OutputInterface* writer = nullptr;
    // The writer's address is fetched before the dump exists, to show below that the output has
    // changed.
    encoder.EncodeBegin(5, writer);
    EXPECT_EQ(encoder.SetDump(first.c_str()), 0);
    QJT_OutputInterface* out = nullptr;
    encoder.EncodeBegin(5, out);
    EXPECT_EQ(out, encoder.GetOutput());
    EXPECT_NE(out, writer);
    EXPECT_EQ(dynamic_cast<QJT_BufferOutput*>(out), nullptr);
    WriteSmallMessage(out);
    QJT_String message;
    encoder.EncodeEnd(message);
    // The message is the one that the writer would give alone: the dump passes the records on and
    // adds nothing.
    EXPECT_EQ(Unscrambled(message), "C{e+{F}C{fO{C,AC}G{text}}}");

    // A second path closes the first trace; only the second one grows.
    EXPECT_EQ(encoder.SetDump(second.c_str()), 0);
    // Kept as a snapshot, so that any later write to the first file shows up in the comparison
    // below.
    const std::string firstTrace = qjt_test::ReadFile(first);
    EXPECT_NE(firstTrace.find("Transaction {"), std::string::npos);
    // The output must be fetched again, because out still points to the dump that the second
    // SetDump took away.
    encoder.EncodeBegin(5, out);
    WriteSmallMessage(out);
    EXPECT_EQ(qjt_test::ReadFile(first), firstTrace);
  }
  // Destroying the encoder closed the second trace.
  EXPECT_NE(qjt_test::ReadFile(second).find("Transaction {"), std::string::npos);
  std::remove(first.c_str());
  std::remove(second.c_str());
}

TEST_F(EncoderTest, DumpTracesIntoAStringOrASinkAsIntoAFile) {
  const std::string path = TracePath("file");
  std::string expected;
  // The string and the sink's text are declared outside the loop because they must outlive the
  // encoder that writes to them; each round destroys its encoder.
  QJT_String string;
  std::string sunk;
  const QJT_TextSink sink{[](void* context, const char* text, std::size_t length) {
                            static_cast<std::string*>(context)->append(text, length);
                          },
                          &sunk};
  for (int target = 0; target < 3; ++target) {
    SCOPED_TRACE(target);
    cQJT_BufferEncoder encoder;
    if (target == 0) encoder.SetDump(path.c_str());
    if (target == 1) encoder.SetDump(string);
    if (target == 2) encoder.SetDump(sink);
    QJT_OutputInterface* out = nullptr;
    encoder.EncodeBegin(5, out);
    WriteSmallMessage(out);
    QJT_String message;
    encoder.EncodeEndPlain(message);
    EXPECT_STREQ(message, "C{e+{F}C{fO{C,AC}G{text}}}");
    // The file can be read while the encoder still exists, because the end of the transaction has
    // flushed the trace.
    if (target == 0) expected = qjt_test::ReadFile(path);
  }
  // Without this check three empty traces would pass as equal.
  EXPECT_NE(expected.find("string(3)=text;"), std::string::npos) << expected;
  EXPECT_EQ(std::string(static_cast<const char*>(string)), expected);
  EXPECT_EQ(sunk, expected);
  std::remove(path.c_str());
}

}  // namespace
