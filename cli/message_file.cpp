/*
 * Splits a message file into messages and writes messages back out, framed or NUL-ended. The first
 * Next peeks at the first byte and settles the form for the rest of the input. NUL-ended input
 * then goes through Read, while framed input is fed in pieces to the frame reader, whose callbacks
 * queue messages and problems for NextFrame to hand out. Next clears the problems of the call
 * before, so a caller must look at them after every call, the last included, as the loop in
 * RewriteMessages does.
 */
#include "cli/message_file.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <iostream>
#include <string>

#include "cli/files.h"
#include "cli/tool_error.h"

namespace qjt::cli {

namespace {

// A framed file is read in pieces of this size.
constexpr std::size_t kPiece = 64 * 1024;

}  // namespace

// What the frame reader handed out of the pieces read so far.
struct MessageReader::Frames : QJT_FrameSink {
  struct Found {
    std::string message;
    std::uint64_t offset = 0;
    bool isProblem = false;
    QJT_FrameProblem problem;
    QJT_FrameFields fields;
  };
  // The frame reader calls back through this pointer, so a Frames must stay at one address;
  // MessageReader holds it by unique_ptr.
  explicit Frames(std::uint32_t maxMessage) : reader(this, maxMessage) {}
  void OnMessage(const QJT_FrameInfo& frame, const char* message, std::size_t size) override {
    found.push_back({std::string(message, size), frame.offset, false, {}, frame.fields});
  }
  // Problems share the queue with the messages, which keeps both in the order of the file.
  void OnProblem(const QJT_FrameProblem& problem) override { found.push_back({{}, 0, true, problem, {}}); }

  QJT_FrameReader reader;
  std::deque<Found> found;
  std::vector<char> piece;
  bool finished = false;
};

MessageReader::MessageReader(std::istream& in, bool plain) : in_(in), plain_(plain) {}

MessageReader::~MessageReader() = default;

bool MessageReader::Read(std::string& message, std::size_t keep, std::int64_t& size) {
  if (keep == SIZE_MAX) {
    if (!std::getline(in_, message, '\0')) return false;
    size = static_cast<std::int64_t>(message.size());
    return true;
  }
  // Byte by byte, so that no more than "keep" + 1 bytes are held.
  std::streambuf& in = *in_.rdbuf();
  message.clear();
  size = 0;
  int c = in.sbumpc();
  if (c == std::char_traits<char>::eof()) return false;
  for (; c != std::char_traits<char>::eof() && c != '\0'; c = in.sbumpc()) {
    ++size;
    // With "keep" 4, "abcdefg" is held as "abcde" with "size" 7 and cut_ set; a message of 5 bytes
    // is held whole and is not cut.
    if (message.size() <= keep) {
      message.push_back(static_cast<char>(c));
    } else {
      cut_ = true;
    }
  }
  return true;
}

bool MessageReader::NextFrame(std::string& message) {
  Frames& f = *frames_;
  for (;;) {
    while (!f.found.empty()) {
      Frames::Found found = std::move(f.found.front());
      f.found.pop_front();
      if (found.isProblem) {
        problems_.push_back(found.problem);
        continue;
      }
      message = std::move(found.message);
      offset_ = static_cast<std::int64_t>(found.offset);
      fields_ = found.fields;
      ++number_;
      return true;
    }
    // Looked at only once the queue is empty, so what Finish put there is still handed out.
    if (f.finished) return false;
    f.piece.resize(kPiece);
    in_.read(f.piece.data(), static_cast<std::streamsize>(f.piece.size()));
    const auto got = static_cast<std::size_t>(in_.gcount());
    if (got > 0) f.reader.Feed(f.piece.data(), got);
    // A short read means the end: 150000 bytes come as 65536, 65536 and 18928. A file of exactly
    // 131072 bytes ends with a read of 0 bytes, which is not fed.
    if (got < f.piece.size()) {
      f.reader.Finish();
      f.finished = true;
    }
  }
}

bool MessageReader::Next(std::string& message, std::size_t keep) {
  problems_.clear();
  if (!started_) {
    started_ = true;
    const int first = in_.peek();
    // The magic's first byte alone begins no message: a file that starts
    // with it is read as frames, so that a damaged magic is reported too.
    framed_ =
        first != std::char_traits<char>::eof() && static_cast<unsigned char>(first) == QJT_kFrameFirstByte;
    if (framed_) {
      // The minimum is taken before the cast, so the default SIZE_MAX is not simply cut to 32
      // bits. The limit is fixed here: a different "keep" in a later call does not change it.
      const std::size_t limit = std::min<std::size_t>(keep, QJT_kFrameLongestMessage);
      frames_ = std::make_unique<Frames>(static_cast<std::uint32_t>(limit));
    }
  }
  if (framed_) return NextFrame(message);
  std::int64_t size = 0;
  for (cut_ = false; Read(message, keep, size); cut_ = false) {
    offset_ = next_;
    // The 1 is for the NUL: in "abc", NUL, NUL, "de" the offsets are 0, 4 and 5. The empty message
    // at 4 moves the offset on but gets no number.
    next_ += size + 1;
    if (plain_ && !cut_) {
      while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    }
    if (message.empty()) continue;
    ++number_;
    return true;
  }
  return false;
}

void MessageWriter::Write(const char* message, std::size_t length) {
  if (!framed_) {
    out_.write(message, static_cast<std::streamsize>(length));
    out_.put('\0');
    return;
  }
  QJT_FrameFields fields;
  fields.sequence = sequence_++;
  fields.hasSchema = hasSchema_;
  fields.schema = schema_;
  char header[QJT_kFrameLongestHeader];
  char check[QJT_kFrameCheckSize];
  // The check has a fixed size but the header's length varies, so only the returned length of
  // "header" is written.
  const std::size_t headerLength = QJT_WriteFrameEnds(header, check, message, length, fields);
  out_.write(header, static_cast<std::streamsize>(headerLength));
  out_.write(message, static_cast<std::streamsize>(length));
  out_.write(check, sizeof check);
}

int ReportFrameProblems(const MessageReader& reader, const std::string& name) {
  for (const QJT_FrameProblem& problem : reader.Problems()) {
    std::cerr << name << ": " << QJT_FrameProblemText(problem) << "\n";
  }
  return reader.Problems().empty() ? kDone : kFault;
}

int RewriteMessages(const std::string& input, const std::string& output, bool plainInput,
                    const MessageForm& form,
                    const std::function<void(char* message, std::size_t length)>& change) {
  InputFile in(input);
  in.Expect(plainInput ? Content::kPlainMessages : Content::kMessages);
  MessageReader reader(in.Stream(), plainInput);
  OutputFile file(output);
  MessageWriter writer(file.Stream(), !form.bare, form.firstSequence);
  std::string message;
  int status = kDone;
  for (;;) {
    const bool more = reader.Next(message);
    // Comes before the test for the end, because the last Next can still find problems after the
    // last message. The maximum keeps an earlier kFault.
    status = std::max(status, ReportFrameProblems(reader, in.Name()));
    if (!more) break;
    if (message.size() >= 3) change(message.data(), message.size());
    writer.Write(message.data(), message.size());
  }
  file.Commit();
  return status;
}

std::uint32_t ClockSeed() { return static_cast<std::uint32_t>(std::time(nullptr)); }

}  // namespace qjt::cli
