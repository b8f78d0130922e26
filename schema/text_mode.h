// How the texts of a message (byte strings ending at their first NUL) are
// spelled as Unicode strings, shared by the JSON component, the `qjt` tool
// and the Python module so that all three accept and refuse the same texts.
//
//   utf-8   (the default) a string's UTF-8 bytes are the text's bytes; a
//           decoded text that is not valid UTF-8 cannot be spelled and is
//           an error naming the byte where it goes wrong.
//   latin-1 each character U+0000..U+00FF stands for the one byte of that
//           value, so that every byte string has exactly one spelling; a
//           character above U+00FF is an error.
//
// A text ends at its first NUL, as in the library, so a string holding a
// U+0000 cannot be carried as it is: every front end refuses it (FindNul,
// NulProblem) rather than cut it short. Pure functions; any thread.
#ifndef QJT_SCHEMA_TEXT_MODE_H
#define QJT_SCHEMA_TEXT_MODE_H

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "qjt/json.h"

namespace qjt::text {

// The text modes are the public QJT_JsonTexts, so that a front end hands a
// parsed mode to the JSON component as it is.
using TextMode = QJT_JsonTexts;

constexpr std::size_t kValid = static_cast<std::size_t>(-1);

// Every name ParseTextMode takes: utf-8's two spellings, then latin1's, each
// mode's own name before its other spelling.
constexpr std::array<std::string_view, 4> kTextModeSpellings = {"utf-8", "utf8", "latin1", "latin-1"};

// The name help and messages give "mode": "utf-8" or "latin1".
std::string_view TextModeName(TextMode mode);

// Parses "name" (one of kTextModeSpellings); false for others.
bool ParseTextMode(std::string_view name, TextMode& mode);

// The offset of the first byte of "bytes" at which valid UTF-8 stops
// (a stray continuation byte, a truncated or overlong sequence, a surrogate,
// a code point above U+10FFFF), or kValid.
std::size_t FindInvalidUtf8(std::string_view bytes);

// The position of the first NUL of the string "s", counted in characters
// (UTF-8 sequences) with "characters", else in bytes; kValid without one.
std::size_t FindNul(std::string_view s, bool characters);
// The one wording of that refusal: "holds a NUL at position 1, where a text
// would end: no message carries it".
std::string NulProblem(std::size_t position);

// The text bytes of the UTF-8 string "utf8" in "mode", appended to "out" up
// to the first NUL (which the front ends refuse before). Returns kValid,
// or (latin-1) the byte offset in "utf8" of the first character above
// U+00FF, with "out" then unspecified.
// REQUIRES: "utf8" is valid UTF-8 (as a JSON or Python string is).
std::size_t TextFromString(std::string_view utf8, TextMode mode, std::string& out);

// The UTF-8 string for the text bytes "bytes" in "mode", appended to "out".
// Returns kValid, or (utf-8) the offset of the first invalid byte, with "out"
// then unspecified. Latin-1 never fails.
std::size_t StringFromText(std::string_view bytes, TextMode mode, std::string& out);

}  // namespace qjt::text

#endif  // QJT_SCHEMA_TEXT_MODE_H
