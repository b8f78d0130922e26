#include "cli/message_file.h"

#include <cstdint>
#include <ctime>
#include <string>

#include "cli/files.h"

namespace qjt::cli {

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
    if (message.size() <= keep) {
      message.push_back(static_cast<char>(c));
    } else {
      cut_ = true;
    }
  }
  return true;
}

bool MessageReader::Next(std::string& message, std::size_t keep) {
  std::int64_t size = 0;
  for (cut_ = false; Read(message, keep, size); cut_ = false) {
    offset_ = next_;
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

void WriteMessage(std::ostream& out, const char* message, std::size_t length) {
  out.write(message, static_cast<std::streamsize>(length));
  out.put('\0');
}

void RewriteMessages(const std::string& input, const std::string& output, bool plainInput,
                     const std::function<void(char* message, std::size_t length)>& change) {
  InputFile in(input);
  MessageReader reader(in.Stream(), plainInput);
  OutputFile file(output);
  std::ostream& out = file.Stream();
  std::string message;
  while (reader.Next(message)) {
    if (message.size() >= 3) change(message.data(), message.size());
    WriteMessage(out, message.data(), message.size());
  }
  file.Commit();
}

std::uint32_t ClockSeed() { return static_cast<std::uint32_t>(std::time(nullptr)); }

}  // namespace qjt::cli
