/*
 * Holds one zero-terminated text in a heap array that the object owns; a null pointer stands for a
 * string without an array. Construction from a text and assignment go through CopyText, which
 * turns an empty text into null, while GetBuffer can leave an array holding an empty text, so both
 * forms of empty occur. No length or capacity is stored: the text is measured anew when needed,
 * and growth makes a new array and frees the old one, which ends the life of pointers handed out
 * before.
 */
#include "qjt/string.h"

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>

#include "core/ascii.h"

namespace {

// What a string without a buffer converts to.
const char kEmptyText[1] = {'\0'};

// A heap copy of "text", or null for a null or empty text.
char* CopyText(const char* text) {
  if (text == nullptr || *text == '\0') return nullptr;
  const std::size_t size = std::strlen(text) + 1;
  char* copy = new char[size];
  std::memcpy(copy, text, size);
  return copy;
}

constexpr std::int32_t kMaxSize = std::numeric_limits<std::int32_t>::max();

}  // namespace

QJT_String::QJT_String() : buffer(nullptr) {}

QJT_String::QJT_String(const char* text) : buffer(CopyText(text)) {}

QJT_String::QJT_String(const QJT_String& other) : buffer(CopyText(other.buffer)) {}

QJT_String::~QJT_String() { delete[] buffer; }

// Tells apart the string's own pointer, a text inside its own array, and an unrelated text. With
// "abcdef" held, assigning buffer + 2 is the second case and leaves "cdef".
QJT_String& QJT_String::operator=(const char* text) {
  if (text == buffer) return *this;
  if (buffer != nullptr && text != nullptr) {
    // std::less gives a total order even for pointers into different arrays.
    const std::less<const char*> before;
    const char* end = buffer + std::strlen(buffer);
    if (!before(text, buffer) && !before(end, text)) {
      // The text would vanish with the old buffer: copy it first.
      char* copy = CopyText(text);
      delete[] buffer;
      buffer = copy;
      return *this;
    }
  }
  delete[] buffer;
  // Null before the copy, so that the old array is not freed a second time if new throws in
  // CopyText.
  buffer = nullptr;
  buffer = CopyText(text);
  return *this;
}

QJT_String& QJT_String::operator=(const QJT_String& other) {
  if (&other == this) return *this;
  return *this = static_cast<const char*>(other);
}

QJT_String::operator const char*() const { return buffer != nullptr ? buffer : kEmptyText; }

const char* QJT_String::c_str() const { return *this; }

std::int32_t QJT_String::GetLength() const {
  return buffer != nullptr ? static_cast<std::int32_t>(std::strlen(buffer)) : 0;
}

char QJT_String::operator[](std::int32_t index) const {
  if (buffer == nullptr) return '\0';
  assert(index >= 0 && index <= GetLength());
  return buffer[index];
}

// Gives room for n characters and a terminator and keeps the present text. Room is judged by the
// text's length: after GetBuffer(100) on "ab", GetBuffer(50) makes a new array again, as 50
// exceeds 2.
char* QJT_String::GetBuffer(std::int32_t n) {
  if (n < 0) n = 0;
  const std::int32_t length = GetLength();
  if (n <= length && buffer != nullptr) return buffer;
  // No buffer yet, or growth: the class keeps no capacity, so a new array.
  char* grown = new char[static_cast<std::size_t>(n) + 1];
  if (buffer != nullptr) {
    std::memcpy(grown, buffer, static_cast<std::size_t>(length) + 1);
  } else {
    grown[0] = '\0';
  }
  grown[n] = '\0';
  delete[] buffer;
  buffer = grown;
  return buffer;
}

// The caller now owns the array and must free it with delete[]; null when there was none.
char* QJT_String::DeattachBuffer() {
  char* detached = buffer;
  buffer = nullptr;
  return detached;
}

QJT_String& QJT_String::operator+=(const char* text) {
  if (text == nullptr) return *this;
  const std::size_t length = buffer != nullptr ? std::strlen(buffer) : 0;
  const std::size_t added = std::strlen(text);
  if (length == 0 && added == 0) return *this;
  char* joined = new char[length + added + 1];
  if (length != 0) std::memcpy(joined, buffer, length);
  // "text" may be this string's own buffer, which is still alive here.
  std::memcpy(joined + length, text, added + 1);
  delete[] buffer;
  buffer = joined;
  return *this;
}

QJT_String& QJT_String::operator+=(const QJT_String& other) {
  return *this += static_cast<const char*>(other);
}

QJT_String QJT_String::operator+(const char* text) {
  QJT_String result(*this);
  result += text;
  return result;
}

QJT_String QJT_String::operator+(const QJT_String& other) {
  const char* text = other;
  QJT_String result(*this);
  result += text;
  return result;
}

void QJT_String::MakeLower() {
  if (buffer == nullptr) return;
  for (char* p = buffer; *p != '\0'; ++p) *p = qjt::AsciiLower(*p);
}

void QJT_String::MakeUpper() {
  if (buffer == nullptr) return;
  for (char* p = buffer; *p != '\0'; ++p) *p = qjt::AsciiUpper(*p);
}

bool QJT_String::operator==(const char* text) const {
  if (text == nullptr) return buffer == nullptr;
  if (buffer == nullptr) return *text == '\0';
  return std::strcmp(buffer, text) == 0;
}

bool QJT_String::operator==(const QJT_String& other) const {
  return *this == static_cast<const char*>(other);
}

// Unlike operator==, a string without an array equals nothing here, not even an empty text.
bool QJT_String::Cmp(const char* text) {
  if (buffer == nullptr || text == nullptr) return false;
  return std::strcmp(buffer, text) == 0;
}

bool QJT_String::CmpNoCase(const char* text) {
  if (buffer == nullptr || text == nullptr) return false;
  return qjt::EqualIgnoringAsciiCase(buffer, text);
}

// A negative n compares the whole texts, zero uses the length of "text", and a positive n compares
// up to n characters. "layer1" against "layer" is true for 0 (five characters match) and false for
// -1 and for 6.
bool QJT_String::CmpSub(const char* text, std::int32_t n) {
  if (buffer == nullptr || text == nullptr) return false;
  if (n < 0) return std::strcmp(buffer, text) == 0;
  const std::size_t count = n == 0 ? std::strlen(text) : static_cast<std::size_t>(n);
  for (std::size_t i = 0; i < count; ++i) {
    // The mismatch is tested first, so a zero byte found by the next test ends both texts and
    // nothing is read past either end.
    if (buffer[i] != text[i]) return false;
    if (buffer[i] == '\0') return true;  // both end here
  }
  return true;
}

// "3000000000" in base 10 gives 2147483647 with errno set to ERANGE and 10 in "consumed"; a text
// without digits gives 0 for both.
std::int32_t QJT_String::ToLong(int* consumed, int base) {
  if (consumed != nullptr) *consumed = 0;
  if (buffer == nullptr) return 0;
  char* end = buffer;
  const long value = std::strtol(buffer, &end, base);
  if (consumed != nullptr) *consumed = static_cast<int>(end - buffer);
  // long is wider than 32 bits here; clamp as a 32-bit strtol would.
  if (value > std::numeric_limits<std::int32_t>::max()) {
    errno = ERANGE;
    return std::numeric_limits<std::int32_t>::max();
  }
  if (value < std::numeric_limits<std::int32_t>::min()) {
    errno = ERANGE;
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(value);
}

std::int32_t QJT_String::Format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::int32_t length = FormatV(format, arguments);
  va_end(arguments);
  return length;
}

// Formats straight into the string's own array, so "format" and the text arguments must not point
// into it: GetBuffer may free it before they are read. For "%d items" the first size is 9 * 120 /
// 100 = 10, then 20, then 40. A negative result leaves an empty text.
std::int32_t QJT_String::FormatV(const char* format, va_list arguments) {
  // First guess: the format's size plus a fifth; doubled until it fits.
  const std::size_t guess = (std::strlen(format) + 1) * 120 / 100;
  std::int32_t size =
      guess > static_cast<std::size_t>(kMaxSize) ? kMaxSize : static_cast<std::int32_t>(guess);
  char* out = GetBuffer(size);
  for (;;) {
    va_list attempt;
    va_copy(attempt, arguments);
    const int length = std::vsnprintf(out, static_cast<std::size_t>(size), format, attempt);
    va_end(attempt);
    if (length < 0) {
      out[0] = '\0';
      return length;
    }
    if (length <= size - 1) {
      if (length == size - 1) out[size - 1] = '\0';
      return length;
    }
    // Drops the cut-off text, so that GetBuffer carries over just a terminator and giving up
    // leaves an empty string.
    out[0] = '\0';
    if (size == kMaxSize) return -1;  // the output cannot be held in 32 bits
    // Compared with half the limit first, as doubling a larger size would overflow 32 bits.
    size = size > kMaxSize / 2 ? kMaxSize : size * 2;
    out = GetBuffer(size);
  }
}
