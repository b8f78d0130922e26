#include "cli/sniff.h"

#include "qjt/frame.h"

namespace qjt::cli {

namespace {

// Whether "bytes" read as text: UTF-8 (a sequence cut by the end of
// "bytes" allowed) without control characters other than line ends and
// tabs, and with "lines" at least one line end. Random bytes, as scrambled
// messages are, almost never pass both.
bool Text(std::string_view bytes, bool lines) {
  bool sawLine = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto u = static_cast<unsigned char>(bytes[i]);
    if (u < 0x80) {
      if ((u < 0x20 && u != '\n' && u != '\r' && u != '\t') || u == 0x7F) return false;
      sawLine = sawLine || u == '\n';
      continue;
    }
    const std::size_t length = u >= 0xC2 && u <= 0xDF   ? 2
                               : u >= 0xE0 && u <= 0xEF ? 3
                               : u >= 0xF0 && u <= 0xF4 ? 4
                                                        : 0;
    if (length == 0) return false;
    for (std::size_t k = 1; k < length && i + k < bytes.size(); ++k) {
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length - 1;
  }
  return sawLine || !lines;
}

// Whether "bytes" hold no control character but line ends and tabs, as a
// plain message (whose texts may hold any other byte) does.
bool NoControl(std::string_view bytes) {
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\n' && c != '\r' && c != '\t') || u == 0x7F) return false;
  }
  return true;
}

std::string_view TrimmedStart(std::string_view head) {
  std::size_t at = 0;
  // A UTF-8 byte order mark, then white space.
  if (head.substr(0, 3) == "\xEF\xBB\xBF") at = 3;
  while (at < head.size() && (head[at] == ' ' || head[at] == '\n' || head[at] == '\r' || head[at] == '\t'))
    ++at;
  return head.substr(at);
}

}  // namespace

FileKind Sniff(std::string_view head) {
  if (head.empty()) return FileKind::kEmpty;
  if (QJT_StartsWithFrame(head.data(), head.size())) return FileKind::kFramed;
  const std::string_view first = head.substr(0, head.find('\0'));
  // Scrambled, a message begins "C{" for one pair of keys in 65025; its
  // scrambled bytes after that are almost never all free of control bytes.
  if (first.substr(0, 2) == "C{" && NoControl(first)) return FileKind::kPlainMessages;
  const std::string_view json = TrimmedStart(head);
  const bool text = Text(head, false);
  if (text && (json.substr(0, 7) == "{\"call\"" || json.substr(0, 9) == "{\"result\""))
    return FileKind::kJsonLines;
  if (text && !json.empty() && (json[0] == '{' || json[0] == '[')) return FileKind::kJson;
  if (Text(head, true)) return FileKind::kText;
  return FileKind::kMessages;
}

const char* KindName(FileKind kind) {
  switch (kind) {
    case FileKind::kEmpty:
      return "an empty file";
    case FileKind::kFramed:
      return "a framed message file";
    case FileKind::kPlainMessages:
      return "plain messages";
    case FileKind::kMessages:
      return "scrambled messages";
    case FileKind::kJsonLines:
      return "JSON Lines";
    case FileKind::kJson:
      return "JSON";
    case FileKind::kText:
      return "a plain text";
  }
  return "";
}

std::string Refusal(Content wanted, FileKind kind) {
  const std::string looks = std::string(" (it looks like ") + KindName(kind);
  switch (wanted) {
    case Content::kMessages:
      if (kind == FileKind::kPlainMessages)
        return "not scrambled messages" + looks + ": decode --plain reads them)";
      if (kind == FileKind::kJsonLines) return "not a message file" + looks + ": encode reads a stream)";
      if (kind == FileKind::kJson || kind == FileKind::kText) return "not a message file" + looks + ")";
      return "";
    case Content::kPlainMessages:
      if (kind == FileKind::kMessages) return "not plain messages" + looks + ": unscramble makes them plain)";
      if (kind == FileKind::kJsonLines) return "not a message file" + looks + ": encode reads a stream)";
      if (kind == FileKind::kJson || kind == FileKind::kText) return "not a message file" + looks + ")";
      return "";
    case Content::kJsonLines:
      if (kind == FileKind::kFramed || kind == FileKind::kMessages || kind == FileKind::kPlainMessages) {
        return "not a JSON Lines stream" + looks + ": decode reads messages)";
      }
      if (kind == FileKind::kText) return "not a JSON Lines stream" + looks + ")";
      return "";
    case Content::kJson:
      if (kind == FileKind::kFramed || kind == FileKind::kMessages || kind == FileKind::kPlainMessages ||
          kind == FileKind::kText) {
        return "not JSON" + looks + ")";
      }
      return "";
  }
  return "";
}

}  // namespace qjt::cli
