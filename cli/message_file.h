// Message files: one or more messages, each ended by a NUL byte (the last
// one's may be missing). Messages never hold a NUL, so the framing needs no
// escape. Reading keeps one message in memory at a time.
#ifndef QJT_CLI_MESSAGE_FILE_H
#define QJT_CLI_MESSAGE_FILE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <string>

namespace qjt::cli {

class MessageReader {
 public:
  // "plain": the messages are plain texts, perhaps edited by hand, so line
  // ends after a message's closing brace are dropped (a message ends with
  // '}', never with a line end).
  MessageReader(std::istream& in, bool plain) : in_(in), plain_(plain) {}

  // Reads the next message into "message"; false at the end of the file.
  // Empty messages (two NULs in a row, a line end after the last NUL of a
  // plain file) are skipped. Of a message longer than "keep" + 1 bytes only
  // the first "keep" + 1 are kept (so it is still known to be longer than
  // "keep"), and Cut says so: memory stays bounded by "keep".
  bool Next(std::string& message, std::size_t keep = SIZE_MAX);
  // The number (from 1) of the message read last and the offset of its first
  // byte in the file, for messages about it.
  std::int64_t Number() const { return number_; }
  std::int64_t Offset() const { return offset_; }
  // The message read last was longer than "keep" + 1 and is cut there.
  bool Cut() const { return cut_; }

 private:
  std::istream& in_;
  const bool plain_;
  std::int64_t number_ = 0;
  std::int64_t offset_ = 0;
  std::int64_t next_ = 0;
  bool cut_ = false;

  // One message's bytes, up to "keep" + 1 of them, and its whole "size".
  bool Read(std::string& message, std::size_t keep, std::int64_t& size);
};

// Writes "message" and its NUL.
void WriteMessage(std::ostream& out, const char* message, std::size_t length);

// Applies "change" to every message of 3 bytes or more (the shortest a
// scrambler touches) of the message file "input" and writes each, changed or
// not, to "output" (empty for standard output). "plainInput" as for
// MessageReader. Throws ToolError.
void RewriteMessages(const std::string& input, const std::string& output, bool plainInput,
                     const std::function<void(char* message, std::size_t length)>& change);

// Scrambling keys from the clock, for messages that need not be reproducible.
std::uint32_t ClockSeed();

}  // namespace qjt::cli

#endif  // QJT_CLI_MESSAGE_FILE_H
