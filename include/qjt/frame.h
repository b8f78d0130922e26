// Frames: one message (the scrambled bytes EncodeEnd gives, unchanged) with
// a sequence number, an optional schema id and a CRC32C over header and
// message, so that a reader finds every damaged or cut frame and goes on at
// the next sound one. docs/formats.md gives the layout. The functions are
// pure and safe on any thread; a QJT_FrameReader is used by one thread at a
// time, holds at most one frame's bytes and owns nothing it is given.
#ifndef QJT_FRAME_H
#define QJT_FRAME_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qjt/export.h"

// The CRC32C of "size" bytes at "data", continued from "crc" (the CRC32C of
// the bytes before them; 0 to start). Uses the CPU's crc32 instruction where
// there is one.
QJT_EXPORT std::uint32_t QJT_Crc32c(const void* data, std::size_t size, std::uint32_t crc = 0);

// The bytes a frame adds to its message: 20, or 28 with a schema id.
constexpr std::size_t QJT_kFrameOverhead = 20;
constexpr std::size_t QJT_kFrameSchemaOverhead = 8;  // added by a schema id
// The longest message a frame's length field holds.
constexpr std::uint64_t QJT_kFrameLongestMessage = 0xFFFFFFFFu;

// What a frame carries besides its message.
struct QJT_FrameFields {
  std::uint64_t sequence = 0;  // one more than the frame before
  bool hasSchema = false;      // whether "schema" is written
  std::uint64_t schema = 0;    // read only when "hasSchema"
};

// The bytes of the frame of a message of "size" bytes.
constexpr std::size_t QJT_FrameSize(std::size_t size, bool hasSchema) {
  return size + QJT_kFrameOverhead + (hasSchema ? QJT_kFrameSchemaOverhead : 0);
}

// Writes the frame of the "size" bytes at "message" to "dst" and returns the
// end of what it wrote. REQUIRES: size <= QJT_kFrameLongestMessage;
// QJT_FrameSize(size, fields.hasSchema) bytes writable at "dst", not
// overlapping "message".
QJT_EXPORT char* QJT_WriteFrame(char* dst, const char* message, std::size_t size,
                                const QJT_FrameFields& fields);

// The two ends of the frame of the "size" bytes at "message", so that a
// writer puts out header, message and check one after another without
// copying the message: writes the header to "header" (room for
// QJT_kFrameLongestHeader bytes) and returns its length, and the check to
// "check" (QJT_kFrameCheckSize bytes). REQUIRES: size <= QJT_kFrameLongestMessage.
QJT_EXPORT std::size_t QJT_WriteFrameEnds(char* header, char* check, const char* message, std::size_t size,
                                          const QJT_FrameFields& fields);
constexpr std::size_t QJT_kFrameLongestHeader = 24;  // with a schema id
constexpr std::size_t QJT_kFrameCheckSize = 4;       // the CRC32C

// Appends the frame of "message" to "out". REQUIRES: as QJT_WriteFrame.
QJT_EXPORT void QJT_AppendFrame(std::string* out, std::string_view message, const QJT_FrameFields& fields);

// The first byte of every frame, which begins neither a message nor a JSON
// text; a reader that can look at only one byte tells the forms apart by it.
constexpr unsigned char QJT_kFrameFirstByte = 0xBC;

// Whether "size" bytes at "data" begin as a frame does (its magic), which
// neither a message nor a JSON text can: how a file of frames is told from
// one of NUL-ended messages.
QJT_EXPORT bool QJT_StartsWithFrame(const char* data, std::size_t size);

// What a QJT_FrameReader found wrong, at a byte offset from the start of its
// input.
enum class QJT_FrameProblemKind {
  kDamaged,         // a frame whose check fails: its bytes up to the next sound frame are skipped
  kTooLong,         // a frame whose message is longer than the reader's limit: skipped the same way
  kNotFrame,        // bytes that begin no frame, up to the next sound frame
  kTornTail,        // the input ends inside a frame
  kSequenceGap,     // a sequence number past the one expected: messages are missing
  kSequenceRepeat,  // a sequence number not past the one before: repeated or out of order
};

// One problem a QJT_FrameReader found.
struct QJT_FrameProblem {
  QJT_FrameProblemKind kind = QJT_FrameProblemKind::kDamaged;  // what is wrong
  std::uint64_t offset = 0;    // the first byte concerned (of the frame, for sequence problems)
  std::uint64_t size = 0;      // bytes skipped (0 for sequence problems)
  std::uint64_t expected = 0;  // sequence problems: the number that would have followed
  std::uint64_t sequence = 0;  // sequence problems: the number found
};

// The name of "kind", stable from release to release, for tools to print:
// "damaged", "too_long", "not_frame", "torn_tail", "sequence_gap" or
// "sequence_repeat".
QJT_EXPORT const char* QJT_FrameProblemName(QJT_FrameProblemKind kind);

// The problem in one line without a line end, such as "byte 120: damaged
// frame, 37 bytes skipped" or "byte 300: sequence 7 where 5 was expected
// (2 missing)".
QJT_EXPORT std::string QJT_FrameProblemText(const QJT_FrameProblem& problem);

// A sound frame, as a QJT_FrameReader hands it out.
struct QJT_FrameInfo {
  std::uint64_t offset = 0;  // of the frame's first byte in the input
  QJT_FrameFields fields;    // as written
};

// Receives what a QJT_FrameReader finds, in the order of the input.
class QJT_EXPORT QJT_FrameSink {
 public:
  virtual ~QJT_FrameSink();
  // A verified message: "size" bytes at "message", lent for the call only
  // (not NUL-ended; cQJT_BufferDecoder's Decode(message, size, ...) reads it).
  virtual void OnMessage(const QJT_FrameInfo& frame, const char* message, std::size_t size) = 0;
  // A problem, in the order of the input: a skipped run before the message
  // after it, a sequence problem before its frame's message.
  virtual void OnProblem(const QJT_FrameProblem& problem) = 0;
};

// What a reader has found so far.
struct QJT_FrameCounts {
  std::uint64_t bytes = 0;         // fed
  std::uint64_t messages = 0;      // handed out
  std::uint64_t messageBytes = 0;  // of the messages handed out
  std::uint64_t damaged = 0;       // kDamaged and kTooLong problems
  std::uint64_t skippedBytes = 0;  // in kDamaged, kTooLong and kNotFrame problems
  std::uint64_t notFrame = 0;      // kNotFrame problems
  std::uint64_t tornTail = 0;      // 0 or 1
  std::uint64_t gaps = 0;          // kSequenceGap problems
  std::uint64_t repeats = 0;       // kSequenceRepeat problems
  // Whether nothing was wrong.
  bool Sound() const { return damaged == 0 && notFrame == 0 && tornTail == 0 && gaps == 0 && repeats == 0; }
};

// Splits a stream of frames fed in pieces of any size into verified
// messages. A frame lying whole in one piece is handed out from that piece;
// only a frame cut by the end of a piece is copied, so the reader holds at
// most one frame (QJT_FrameSize(maxMessage, true) bytes).
class QJT_EXPORT QJT_FrameReader {
 public:
  static constexpr std::uint32_t kDefaultMaxMessage = 64u << 20;  // 64 MiB
  // Hands what it finds to "sink" (not owned, must outlive the reader);
  // frames of messages longer than "maxMessage" bytes are reported kTooLong.
  explicit QJT_FrameReader(QJT_FrameSink* sink, std::uint32_t maxMessage = kDefaultMaxMessage);
  ~QJT_FrameReader();
  QJT_FrameReader(const QJT_FrameReader&) = delete;
  QJT_FrameReader& operator=(const QJT_FrameReader&) = delete;

  // Reads the next "size" bytes of the input.
  // REQUIRES: Finish not called yet.
  void Feed(const char* data, std::size_t size);
  // Ends the input: bytes still held are reported (a torn tail, or damage
  // followed by sound frames). REQUIRES: called once.
  void Finish();

  // What the reader found so far.
  const QJT_FrameCounts& Counts() const { return counts_; }
  // The bytes held between Feed calls; never above QJT_FrameSize(maxMessage, true).
  std::size_t Held() const { return held_.size(); }

 private:
  enum class Look { kFrame, kMore, kNone, kDamaged, kTooLong };
  struct Candidate {
    Look look;
    std::size_t size;  // kFrame, kDamaged: the whole frame; kMore: the bytes needed
    QJT_FrameFields fields;
  };
  Candidate LookAt(const char* p, std::size_t available) const;
  std::size_t Scan(const char* p, std::size_t size, std::uint64_t base, bool last);
  void Skip(QJT_FrameProblemKind kind, std::uint64_t at, std::uint64_t end);
  void EndSkip(std::uint64_t at);
  void Deliver(const char* p, std::uint64_t at, const Candidate& frame);
  void Report(const QJT_FrameProblem& problem);

  QJT_FrameSink* sink_;
  std::uint32_t maxMessage_;
  QJT_FrameCounts counts_;
  std::vector<char> held_;    // input from heldAt_ not yet decided
  std::uint64_t heldAt_ = 0;  // offset of held_[0]
  bool skipping_ = false;     // inside bytes that are being skipped
  QJT_FrameProblemKind skipKind_ = QJT_FrameProblemKind::kNotFrame;
  std::uint64_t skipFrom_ = 0;  // where they began
  std::uint64_t skipEnd_ = 0;   // where a damaged frame's own length ends
  bool haveSequence_ = false;
  std::uint64_t lastSequence_ = 0;
  bool finished_ = false;
};

#endif  // QJT_FRAME_H
