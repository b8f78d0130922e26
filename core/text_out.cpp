/*
 * Text takes one of two paths: a file gets it at once from Write or PrintV, while for a sink or a
 * string it gathers in "pending_" until Flush hands it over. The kind set by the constructor
 * steers the later calls, and the destructor flushes what is left.
 */
#include "core/text_out.h"

#include <cassert>
#include <cstring>
#include <utility>

namespace qjt {

TextOut::TextOut(const char* path)
    : kind_(Kind::kNowhere), file_(path != nullptr ? std::fopen(path, "w") : nullptr) {
  if (file_) kind_ = Kind::kFile;
}

TextOut::TextOut(const QJT_TextSink& sink) : kind_(Kind::kSink), sink_(sink) {
  assert(sink.write != nullptr);
}

TextOut::TextOut(QJT_String& text) : kind_(Kind::kString), text_(&text) {
  text = static_cast<const char*>(nullptr);
}

TextOut::TextOut(TextOut&& other) noexcept
    : kind_(other.kind_),
      file_(std::move(other.file_)),
      sink_(other.sink_),
      text_(other.text_),
      pending_(std::move(other.pending_)) {
  // A moved-from writer must not flush: its file pointer is null now, and the sink or string is
  // served by this one.
  other.kind_ = Kind::kNowhere;
}

TextOut::~TextOut() { Flush(); }

void TextOut::Write(const char* bytes, std::size_t n) {
  if (kind_ == Kind::kFile) {
    std::fwrite(bytes, 1, n, file_.get());
  } else if (kind_ != Kind::kNowhere) {
    pending_.append(bytes, n);
  }
}

void TextOut::Put(const char* text) { Write(text, std::strlen(text)); }

void TextOut::Put(char c) { Write(&c, 1); }

void TextOut::Print(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  PrintV(format, arguments);
  va_end(arguments);
}

void TextOut::PrintV(const char* format, va_list arguments) {
  if (kind_ == Kind::kFile) {
    std::vfprintf(file_.get(), format, arguments);
    return;
  }
  if (kind_ == Kind::kNowhere) return;
  va_list again;
  // The first vsnprintf, which just measures, uses up "arguments"; the second needs this copy.
  va_copy(again, arguments);
  const int n = std::vsnprintf(nullptr, 0, format, arguments);
  if (n > 0) {
    const std::size_t at = pending_.size();
    // One byte more than the text: "abc" takes 4 until the terminator is popped.
    pending_.resize(at + static_cast<std::size_t>(n) + 1);
    std::vsnprintf(&pending_[at], static_cast<std::size_t>(n) + 1, format, again);
    pending_.pop_back();  // the terminator vsnprintf wrote
  }
  va_end(again);
}

void TextOut::Flush() {
  switch (kind_) {
    case Kind::kNowhere:
      return;
    case Kind::kFile:
      std::fflush(file_.get());
      return;
    case Kind::kSink:
      if (!pending_.empty()) sink_.write(sink_.context, pending_.data(), pending_.size());
      break;
    case Kind::kString:
      if (!pending_.empty()) *text_ += pending_.c_str();
      break;
  }
  pending_.clear();
}

}  // namespace qjt
