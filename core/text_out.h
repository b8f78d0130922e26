// TextOut: where a listing or a trace is written, one of a file it opens and
// owns, a caller's QJT_TextSink or a caller's QJT_String, or nowhere. A file
// is written as the text is made; the other two are handed the text that
// has gathered at each Flush and when the TextOut goes, so that a string
// grows once per flush, not once per line. Not synchronised.
#ifndef QJT_CORE_TEXT_OUT_H
#define QJT_CORE_TEXT_OUT_H

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "qjt/string.h"
#include "qjt/text_sink.h"

namespace qjt {

class TextOut {
 public:
  // Opens (empties) the file at "path"; a null path or a file that cannot
  // be opened writes nowhere.
  explicit TextOut(const char* path);
  // Hands the text to "sink". REQUIRES: "sink.write" is not null.
  explicit TextOut(const QJT_TextSink& sink);
  // Empties "text" and appends to it. REQUIRES: "text" outlives the TextOut.
  explicit TextOut(QJT_String& text);
  // Takes over where "other" wrote; "other" then writes nowhere.
  TextOut(TextOut&& other) noexcept;
  ~TextOut();
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;
  TextOut& operator=(TextOut&&) = delete;

  // False when the text goes nowhere; then every call below does nothing.
  bool IsOpen() const { return kind_ != Kind::kNowhere; }

  void Write(const char* bytes, std::size_t n);
  void Put(const char* text);
  void Put(char c);
  void Print(const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;
  void PrintV(const char* format, va_list arguments);
  // Hands on what has gathered (a file: flushes it).
  void Flush();

 private:
  enum class Kind { kNowhere, kFile, kSink, kString };
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };

  Kind kind_;
  std::unique_ptr<std::FILE, FileCloser> file_;
  QJT_TextSink sink_{};
  QJT_String* text_ = nullptr;
  std::string pending_;  // the text not yet handed to the sink or the string
};

}  // namespace qjt

#endif  // QJT_CORE_TEXT_OUT_H
