// Frames: the layout byte for byte, and the reader on sound, cut, damaged and
// foreign input fed in pieces of any size. A recording sink turns what the
// reader hands out into lines, so one comparison shows the whole outcome.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "qjt/encoder.h"
#include "qjt/frame.h"
#include "qjt/string.h"

namespace {

// One line per message ("message 3 @120 (57 bytes)") or problem (its text).
class Recorder : public QJT_FrameSink {
 public:
  // Copies the message by its size, so a NUL byte inside does not cut it and the copy no longer
  // depends on the reader's buffer.
  void OnMessage(const QJT_FrameInfo& frame, const char* message, std::size_t size) override {
    lines += "message " + std::to_string(frame.fields.sequence) + " @" + std::to_string(frame.offset);
    if (frame.fields.hasSchema) lines += " schema " + std::to_string(frame.fields.schema);
    lines += " (" + std::to_string(size) + " bytes)\n";
    messages.emplace_back(message, size);
  }
  void OnProblem(const QJT_FrameProblem& problem) override {
    lines += QJT_FrameProblemText(problem) + "\n";
    problems.push_back(problem);
  }
  // Messages and problems share this text in the order they are reported, an order the two vectors
  // below cannot show.
  std::string lines;
  std::vector<std::string> messages;
  std::vector<QJT_FrameProblem> problems;
};

// Reads "input" in pieces of "piece" bytes (0: whole) within "maxMessage";
// checks that the reader never holds more than one frame.
Recorder Read(const std::string& input, std::size_t piece = 0,
              std::uint32_t maxMessage = QJT_FrameReader::kDefaultMaxMessage) {
  // Declared before the reader, which keeps its address, so the recorder is still there when the
  // reader is destroyed.
  Recorder recorder;
  QJT_FrameReader reader(&recorder, maxMessage);
  // The 1 keeps the step above zero for an empty input, which feeds nothing and goes straight to
  // Finish.
  if (piece == 0) piece = std::max<std::size_t>(input.size(), 1);
  for (std::size_t at = 0; at < input.size(); at += piece) {
    reader.Feed(input.data() + at, std::min(piece, input.size() - at));
    // Measured with the schema, the longer form of a frame: a limit of 10 allows 24 + 10 + 4 = 38
    // bytes.
    EXPECT_LE(reader.Held(), QJT_FrameSize(maxMessage, true));
  }
  // Input that ends inside a frame is reported as torn only once the reader knows that nothing
  // follows, so Finish comes before the counts are compared. The byte count must match the whole
  // input, skipped bytes included.
  reader.Finish();
  EXPECT_EQ(reader.Counts().bytes, input.size());
  EXPECT_EQ(reader.Counts().messages, recorder.messages.size());
  return recorder;
}

// A real scrambled message with a text of "n" letters.
std::string Message(int n) {
  cQJT_BufferEncoder encoder;
  QJT_OutputInterface* out = nullptr;
  // EncodeBegin sets "out", so it comes before the other calls, which nest: the object inside the
  // command, the command inside the transaction. EncodeEnd then hands over the finished bytes.
  encoder.EncodeBegin(7, out);
  out->StartTransaction();
  out->StartCommand(1, 1);
  out->AddObject(QJT_UID(1000, n));
  // Length and letter both follow from n, so messages differ: 3 gives "ddd", 14 gives fourteen
  // times "o", and 0 an empty text.
  out->SetAttributeString(1000, std::string(static_cast<std::size_t>(n), 'a' + n % 26).c_str());
  out->SetAttributeLong(1001, n * 1000);
  out->EndObjectUpdate();
  out->EndCommand();
  out->EndTransaction();
  QJT_String message;
  encoder.EncodeEnd(message);
  return std::string(message.GetBuffer(0), static_cast<std::size_t>(message.GetLength()));
}

// A file of "count" frames of real messages, sequence 0.., and where each
// frame starts (the last entry: the file's size).
struct FramedFile {
  explicit FramedFile(int count) {
    for (int i = 0; i < count; ++i) {
      messages.push_back(Message(3 + 11 * i));
      // Noted before the frame is appended, while the size of "bytes" is still the offset where
      // this frame will begin.
      starts.push_back(bytes.size());
      QJT_FrameFields fields;
      fields.sequence = static_cast<std::uint64_t>(i);
      QJT_AppendFrame(&bytes, messages.back(), fields);
    }
    starts.push_back(bytes.size());
  }
  // The frame that holds byte "at".
  std::size_t FrameOf(std::size_t at) const {
    // upper_bound finds the first start beyond "at", and the one before it is the frame's. With
    // starts 0, 27 and 54, byte 26 gives 0 and byte 27 gives 1. The file's size itself gives the
    // number of frames, one past the last.
    return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin() - 1);
  }
  std::string bytes;
  std::vector<std::string> messages;
  std::vector<std::size_t> starts;
};

// The example of docs/formats.md, check included.
TEST(Frame, LayoutByteForByte) {
  QJT_FrameFields fields;
  fields.sequence = 5;
  std::string framed;
  QJT_AppendFrame(&framed, "C{e+{}}", fields);
  ASSERT_EQ(framed.size(), QJT_FrameSize(7, false));
  // In order: two bytes of magic, the version, the flags, the size 7 in four bytes and the
  // sequence 5 in eight, both low byte first, then the message and four bytes of check. The length
  // 27 is passed because the text holds NUL bytes. The literal is split before "C", which would
  // otherwise be read as one more hex digit of the escape.
  EXPECT_EQ(framed, std::string("\xBC\x51\x01\x00\x07\x00\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00"
                                "C{e+{}}\x88\x50\x14\x94",
                                27));
  // Written as two ends around the message, the same bytes.
  char header[QJT_kFrameLongestHeader];
  char check[QJT_kFrameCheckSize];
  // The buffer has room for the longest header, but only the returned length is filled: 16 bytes
  // here, as there is no schema.
  const std::size_t length = QJT_WriteFrameEnds(header, check, "C{e+{}}", 7, fields);
  EXPECT_EQ(std::string(header, length) + "C{e+{}}" + std::string(check, sizeof check), framed);

  // Fields whose bytes all differ reveal their order: 0x0102 must appear as 02 01, and the schema
  // as 01 to 08 after the sequence.
  fields.sequence = 0x0102;
  fields.hasSchema = true;
  fields.schema = 0x0807060504030201u;
  framed.clear();
  QJT_AppendFrame(&framed, "", fields);
  ASSERT_EQ(framed.size(), QJT_FrameSize(0, true));
  // Compares the 24 header bytes only. The check after them is proved by the read below, which
  // would report a damaged frame if it did not match.
  EXPECT_EQ(framed.substr(0, 24),
            std::string("\xBC\x51\x01\x01\x00\x00\x00\x00\x02\x01\x00\x00\x00\x00\x00\x00"
                        "\x01\x02\x03\x04\x05\x06\x07\x08",
                        24));
  Recorder read = Read(framed);
  EXPECT_EQ(read.lines, "message 258 @0 schema 578437695752307201 (0 bytes)\n");
}

TEST(Frame, MagicBeginsNoMessageNorJson) {
  for (int n = 0; n < 40; ++n) EXPECT_FALSE(QJT_StartsWithFrame(Message(n).data(), 2)) << n;
  EXPECT_FALSE(QJT_StartsWithFrame("C{e+{}}", 7));
  EXPECT_FALSE(QJT_StartsWithFrame("{\"call\":1}", 10));
  // Half of the magic is not enough to count as a frame.
  EXPECT_FALSE(QJT_StartsWithFrame("\xBC", 1));
  const FramedFile file(1);
  EXPECT_TRUE(QJT_StartsWithFrame(file.bytes.data(), file.bytes.size()));
}

TEST(FrameReader, SoundFileInPiecesOfAnySize) {
  const FramedFile file(6);
  const Recorder whole = Read(file.bytes);
  EXPECT_EQ(whole.messages, file.messages);
  EXPECT_TRUE(whole.problems.empty());
  // Pieces of 1 split each field of more than one byte; 16 ends the first piece exactly after the
  // header, and 17 takes one byte of the message with it.
  for (std::size_t piece : {1, 2, 3, 5, 16, 17, 64, 200}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(Read(file.bytes, piece).lines, whole.lines);
  }
}

TEST(FrameReader, EverySingleBitFlipIsFoundAndCostsOneFrame) {
  const FramedFile file(5);
  // The fixed seed repeats the same trials in each run, so a failure can be reproduced.
  std::mt19937 random(20);
  int found = 0;
  for (int trial = 0; trial < 1000; ++trial) {
    const std::size_t at = random() % file.bytes.size();
    const int bit = static_cast<int>(random() % 8);
    std::string damaged = file.bytes;
    damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
    const Recorder read = Read(damaged, 1 + random() % 100);
    const std::size_t hit = file.FrameOf(at);
    // The loss must stop at the frame that was hit: all other messages arrive, in order and
    // unchanged.
    std::vector<std::string> others = file.messages;
    others.erase(others.begin() + static_cast<std::ptrdiff_t>(hit));
    SCOPED_TRACE("byte " + std::to_string(at) + " bit " + std::to_string(bit) + "\n" + read.lines);
    ASSERT_EQ(read.messages, others);
    // The kind of problem is left open, since it depends on the byte hit: a changed message fails
    // its check, while an unknown version reads as bytes that are no frame. Further problems may
    // follow, such as the sequence gap at the next frame, so only the first one must lie at the
    // start of the damaged frame.
    ASSERT_FALSE(read.problems.empty());
    if (read.problems.front().offset == file.starts[hit]) ++found;
  }
  EXPECT_EQ(found, 1000);
}

TEST(FrameReader, EveryCutIsATornTailAfterTheFramesBeforeIt) {
  const FramedFile file(4);
  for (std::size_t cut = 1; cut < file.bytes.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const Recorder read = Read(file.bytes.substr(0, cut), 7);
    // The index is also the number of whole frames before the cut. A cut exactly at starts[2]
    // gives 2, and messages 0 and 1 are complete.
    const std::size_t frame = file.FrameOf(cut);
    ASSERT_EQ(read.messages, std::vector<std::string>(file.messages.begin(), file.messages.begin() + frame));
    // Between two frames nothing is torn: what is left is a sound, shorter file, and the reader
    // has nothing to report.
    if (cut == file.starts[frame]) {
      EXPECT_TRUE(read.problems.empty());
      continue;
    }
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_EQ(read.problems[0].kind, QJT_FrameProblemKind::kTornTail);
    EXPECT_EQ(read.problems[0].offset, file.starts[frame]);
    // The torn tail runs from the start of the unfinished frame to the cut, so no byte of it goes
    // unreported.
    EXPECT_EQ(read.problems[0].size, cut - file.starts[frame]);
  }
}

TEST(FrameReader, DamagedFramesInTheMiddle) {
  const FramedFile file(5);
  const auto at = [&file](int frame) { return std::to_string(file.starts[static_cast<std::size_t>(frame)]); };
  const auto size = [&file](int frame) {
    const auto f = static_cast<std::size_t>(frame);
    return std::to_string(file.starts[f + 1] - file.starts[f]);
  };
  struct Case {
    const char* name;
    std::size_t (*where)(const FramedFile&);
  };
  // A byte of the message, of the check, and of the length (which then
  // claims more than the file holds).
  const Case cases[] = {
      {"message", [](const FramedFile& f) { return f.starts[2] + 30; }},
      {"check", [](const FramedFile& f) { return f.starts[3] - 1; }},
      {"length", [](const FramedFile& f) { return f.starts[2] + 6; }},
  };
  // All three cases hit frame 2 and must give the same lines. In the length, the flip sets a bit
  // in the third byte of the size and adds 0x400000, or 4194304 bytes; the reader must still find
  // frames 3 and 4 inside the stretch that frame 2 then claims.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string damaged = file.bytes;
    damaged[c.where(file)] = static_cast<char>(damaged[c.where(file)] ^ 0x40);
    for (std::size_t piece : {0, 1, 9}) {
      const Recorder read = Read(damaged, piece);
      // The gap is told at frame 3, just before its message, because a lost number shows only when
      // the next sound frame arrives.
      EXPECT_EQ(read.lines, "message 0 @0 (" + std::to_string(file.messages[0].size()) + " bytes)\n" +
                                "message 1 @" + at(1) + " (" + std::to_string(file.messages[1].size()) +
                                " bytes)\n" + "byte " + at(2) + ": damaged frame (its check fails), " +
                                size(2) + " bytes skipped\n" + "byte " + at(3) +
                                ": sequence 3 where 2 was expected (1 missing)\n" + "message 3 @" + at(3) +
                                " (" + std::to_string(file.messages[3].size()) + " bytes)\n" + "message 4 @" +
                                at(4) + " (" + std::to_string(file.messages[4].size()) + " bytes)\n");
    }
  }

  // Two damaged frames in a row are two problems.
  std::string twice = file.bytes;
  // Offset 20 lies four bytes into the message, behind the 16 bytes of header.
  twice[file.starts[1] + 20] ^= 1;
  twice[file.starts[2] + 20] ^= 1;
  const Recorder read = Read(twice, 5);
  // The two lost frames share a single gap, reported when sequence 3 arrives in place of 1.
  ASSERT_EQ(read.problems.size(), 3u);
  EXPECT_EQ(QJT_FrameProblemText(read.problems[0]),
            "byte " + at(1) + ": damaged frame (its check fails), " + size(1) + " bytes skipped");
  EXPECT_EQ(QJT_FrameProblemText(read.problems[1]),
            "byte " + at(2) + ": damaged frame (its check fails), " + size(2) + " bytes skipped");
  EXPECT_EQ(read.problems[2].kind, QJT_FrameProblemKind::kSequenceGap);
}

TEST(FrameReader, SequenceGapsAndRepeats) {
  std::string input;
  // The first number may be anything, so 5 raises no problem. After that each frame is compared
  // with the one before plus one: 9 after 6 misses 7 and 8. A repeat or a step back is reported
  // but still delivered, and counting goes on from it, so 3 after 2 is in order again.
  for (std::uint64_t sequence : {5, 6, 9, 9, 2, 3}) {
    QJT_FrameFields fields;
    fields.sequence = sequence;
    QJT_AppendFrame(&input, "C{e+{}}", fields);
  }
  const Recorder read = Read(input, 4);
  EXPECT_EQ(read.lines,
            "message 5 @0 (7 bytes)\n"
            "message 6 @27 (7 bytes)\n"
            "byte 54: sequence 9 where 7 was expected (2 missing)\n"
            "message 9 @54 (7 bytes)\n"
            "byte 81: sequence 9 again or out of order (after 9)\n"
            "message 9 @81 (7 bytes)\n"
            "byte 108: sequence 2 again or out of order (after 9)\n"
            "message 2 @108 (7 bytes)\n"
            "message 3 @135 (7 bytes)\n");
}

TEST(FrameReader, BytesThatAreNoFrame) {
  std::string frame;
  QJT_AppendFrame(&frame, "C{e+{}}", QJT_FrameFields{});
  // Has 7 + 1 + 2 + 7 = 17 bytes, with the magic in the middle but no valid header behind it, so
  // finding the magic alone must not start a frame. The NUL is added as a string of its own, since
  // a literal would end there.
  const std::string bare = "C{e+{}}" + std::string(1, '\0') + "\xBC\x51" + "C{e+{}}";
  struct Case {
    const char* name;
    std::string input;
    const char* lines;
  };
  const Case cases[] = {
      {"a bare file", bare, "byte 0: 17 bytes that are no frame, skipped\n"},
      {"before a frame", bare + frame,
       "byte 0: 17 bytes that are no frame, skipped\nmessage 0 @17 (7 bytes)\n"},
      {"after a frame", frame + "\n", "message 0 @0 (7 bytes)\nbyte 27: 1 byte that are no frame, skipped\n"},
      {"an unknown version", "\xBC\x51\x02" + frame.substr(3),
       "byte 0: 27 bytes that are no frame, skipped\n"},
      {"an unknown flag", "\xBC\x51\x01\x02" + frame.substr(4),
       "byte 0: 27 bytes that are no frame, skipped\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A run of foreign bytes is one problem with its full length, however the pieces cut it.
    for (std::size_t piece : {0, 1, 3}) EXPECT_EQ(Read(c.input, piece).lines, c.lines);
  }
}

TEST(FrameReader, LongerThanTheLimitIsSkippedAndMemoryStaysBounded) {
  std::string input;
  QJT_FrameFields fields;
  QJT_AppendFrame(&input, std::string(100, 'x'), fields);
  fields.sequence = 1;
  QJT_AppendFrame(&input, "C{e+{}}", fields);
  // Read fails the test when the reader holds more than one frame of the limit.
  EXPECT_EQ(Read(input, 1, 10).lines,
            "byte 0: frame longer than the limit, 120 bytes skipped\n"
            "message 1 @120 (7 bytes)\n");
  // The limit is inclusive: a message of exactly 100 bytes passes.
  EXPECT_EQ(Read(input, 1, 100).lines, "message 0 @0 (100 bytes)\nmessage 1 @120 (7 bytes)\n");
}

}  // namespace
