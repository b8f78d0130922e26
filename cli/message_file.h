// Message files, in either form (docs/formats.md): framed, each message in a
// frame with its sequence number and check, or NUL-ended (the last one's
// NUL may be missing; messages never hold a NUL, so that form needs no
// escape). A reader tells them apart by the first byte. Reading keeps one
// message in memory at a time (a framed file: up to one piece of the file
// read at once, and one frame).
#ifndef QJT_CLI_MESSAGE_FILE_H
#define QJT_CLI_MESSAGE_FILE_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "qjt/frame.h"

namespace qjt::cli {

class MessageReader {
 public:
  // "plain": the messages are plain texts, perhaps edited by hand, so line
  // ends after a message's closing brace are dropped (a message ends with
  // '}', never with a line end).
  MessageReader(std::istream& in, bool plain);
  ~MessageReader();

  // Reads the next message into "message"; false at the end of the file.
  // Empty messages (two NULs in a row, a line end after the last NUL of a
  // plain file) are skipped. Of a NUL-ended message longer than "keep" + 1
  // bytes only the first "keep" + 1 are kept (so it is still known to be
  // longer than "keep"), and Cut says so; a frame longer than "keep" is
  // skipped as a problem. Memory stays bounded by "keep". Pass the same
  // "keep" every time.
  bool Next(std::string& message, std::size_t keep = SIZE_MAX);
  // Whether the file is framed (known after the first Next).
  bool Framed() const { return framed_; }
  // The problems of the frames found since the Next before (at the end:
  // before the end), in the order of the file. A frame that fails its check
  // is one of them, never a message.
  const std::vector<QJT_FrameProblem>& Problems() const { return problems_; }
  // The number (from 1) of the message read last and the offset of its first
  // byte (of its frame, in a framed file) in the file, for messages about it.
  std::int64_t Number() const { return number_; }
  std::int64_t Offset() const { return offset_; }
  // The frame of the message read last (a framed file's; else all empty).
  const QJT_FrameFields& Fields() const { return fields_; }
  // The message read last was longer than "keep" + 1 and is cut there.
  bool Cut() const { return cut_; }

 private:
  struct Frames;

  std::istream& in_;
  const bool plain_;
  bool started_ = false;
  bool framed_ = false;
  std::unique_ptr<Frames> frames_;
  std::vector<QJT_FrameProblem> problems_;
  std::int64_t number_ = 0;
  QJT_FrameFields fields_;
  std::int64_t offset_ = 0;
  std::int64_t next_ = 0;
  bool cut_ = false;

  // One message's bytes, up to "keep" + 1 of them, and its whole "size".
  bool Read(std::string& message, std::size_t keep, std::int64_t& size);
  bool NextFrame(std::string& message);
};

// Writes messages framed, with sequence numbers from "firstSequence", or
// NUL-ended ("framed" false).
class MessageWriter {
 public:
  MessageWriter(std::ostream& out, bool framed, std::uint64_t firstSequence = 0)
      : out_(out), framed_(framed), sequence_(firstSequence) {}
  void Write(const char* message, std::size_t length);
  // Every frame from now on carries "schema" as its schema id.
  void SetSchema(std::uint64_t schema) {
    hasSchema_ = true;
    schema_ = schema;
  }

 private:
  std::ostream& out_;
  const bool framed_;
  std::uint64_t sequence_;
  bool hasSchema_ = false;
  std::uint64_t schema_ = 0;
};

// How a subcommand that writes messages writes them: framed unless --bare.
struct MessageForm {
  bool bare = false;
  std::uint64_t firstSequence = 0;
};

// Applies "change" to every message of 3 bytes or more (the shortest a
// scrambler touches) of the message file "input" and writes each, changed or
// not, to "output" (empty for standard output) in "form". "plainInput" as
// for MessageReader. A damaged frame of the input gets one line on standard
// error and is left out. Returns kDone, or kFault when a frame was damaged.
// Throws ToolError.
int RewriteMessages(const std::string& input, const std::string& output, bool plainInput,
                    const MessageForm& form,
                    const std::function<void(char* message, std::size_t length)>& change);

// The problems "reader" found since its last message, one line each on
// standard error under "name". Returns kFault when there was one, else kDone.
int ReportFrameProblems(const MessageReader& reader, const std::string& name);

// Scrambling keys from the clock, for messages that need not be reproducible.
std::uint32_t ClockSeed();

}  // namespace qjt::cli

#endif  // QJT_CLI_MESSAGE_FILE_H
