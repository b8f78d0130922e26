#include "cli/message_file.h"

namespace qjt::cli {

bool MessageReader::Next(std::string& message) {
  while (std::getline(in_, message, '\0')) {
    offset_ = next_;
    next_ += static_cast<std::int64_t>(message.size()) + 1;
    if (plain_) {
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

}  // namespace qjt::cli
