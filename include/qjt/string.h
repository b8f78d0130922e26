// QJT_String: the library's zero-terminated byte text. It owns one heap
// buffer (array new) or none at all for the empty text; the class keeps no
// length or capacity. Not synchronised: one thread changes a string at a time.
#ifndef QJT_STRING_H
#define QJT_STRING_H

#include <cstdarg>
#include <cstdint>

#include "qjt/export.h"

class QJT_EXPORT QJT_String {
 public:
  // A null pointer or an empty text gives a string without a buffer.
  QJT_String();
  // A copy of "text".
  QJT_String(const char* text);  // NOLINT: implicit by design
  // A copy of the text of "other", in a buffer of its own.
  QJT_String(const QJT_String& other);
  virtual ~QJT_String();

  // Assigning the string's own buffer pointer changes nothing; a text that
  // lies inside the buffer is copied before the old buffer is released.
  QJT_String& operator=(const char* text);
  // Takes a copy of the text of "other".
  QJT_String& operator=(const QJT_String& other);

  // Never null: without a buffer, a static empty text. Valid until the string
  // replaces its buffer or is destroyed.
  operator const char*() const;
  // The same text as the conversion above, by name, as std::string has it.
  const char* c_str() const;
  // The text's length in bytes (measured each time; 0 without a buffer).
  std::int32_t GetLength() const;
  // Without a buffer, 0 for any "index"; with one,
  // REQUIRES: 0 <= "index" <= GetLength().
  char operator[](std::int32_t index) const;

  // A writable buffer that can hold "n" bytes of text (plus the terminator);
  // grows only when "n" exceeds the current length. Never null: a string
  // without a buffer is given one holding the empty text, so the pointer can
  // always be read as a text.
  char* GetBuffer(std::int32_t n);
  // Hands the buffer (or null) to the caller, who frees it with delete[].
  char* DeattachBuffer();

  // Appends "text" (null appends nothing).
  QJT_String& operator+=(const char* text);
  // Appends the text of "other".
  QJT_String& operator+=(const QJT_String& other);
  // A new string: this text followed by "text".
  QJT_String operator+(const char* text);
  // A new string: this text followed by that of "other".
  QJT_String operator+(const QJT_String& other);

  // Folds 'A'..'Z' onto 'a'..'z'; other bytes stay.
  void MakeLower();
  // Folds 'a'..'z' onto 'A'..'Z'; other bytes stay.
  void MakeUpper();

  // A null "text" equals only the string without a buffer; otherwise every
  // empty string equals the empty text.
  bool operator==(const char* text) const;
  bool operator==(const QJT_String& other) const;
  // False without a buffer or for a null "text"; otherwise byte equality.
  bool Cmp(const char* text);
  // As Cmp, with 'A'..'Z' folded onto 'a'..'z' on both sides.
  bool CmpNoCase(const char* text);
  // Compares the first "n" bytes (0: the length of "text"; negative: all).
  bool CmpSub(const char* text, std::int32_t n);

  // strtol for a 32-bit result: out-of-range values give the nearest limit.
  // "consumed" (may be null) receives the number of bytes used, 0 if none.
  std::int32_t ToLong(int* consumed, int base);

  // Replaces the text with printf-style output; returns its length, or a
  // negative number (leaving the empty text) when the formatting fails.
  // The format and arguments must not point into the string's own buffer.
  std::int32_t Format(const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;
  // Format with the arguments of a va_list.
  std::int32_t FormatV(const char* format, va_list arguments);

 private:
  char* buffer;
};

#endif  // QJT_STRING_H
