// Writing JSON values by hand into a std::string, for the stream writer's hot
// path and for the tool's small outputs: numbers, and strings escaped so that
// the result is valid JSON. Appends only; any thread.
#ifndef QJT_JSON_JSON_TEXT_H
#define QJT_JSON_JSON_TEXT_H

#include <cstdint>
#include <string>
#include <string_view>

namespace qjt::json {

void AppendInteger(std::string& out, std::int64_t value);
void AppendUnsigned(std::string& out, std::uint64_t value);
// The shortest digits that read back as exactly "value"; NaN and the
// infinities, which JSON lacks, as the strings "NaN", "Infinity", "-Infinity".
void AppendDouble(std::string& out, double value);
// "text" quoted; '"', '\' and control characters escaped. With
// "escapeNonAscii" every byte outside printable ASCII becomes \u00XX (the
// latin-1 spelling of a byte string); otherwise "text" must be valid UTF-8
// and its other bytes are copied.
void AppendString(std::string& out, std::string_view text, bool escapeNonAscii = false);

}  // namespace qjt::json

#endif  // QJT_JSON_JSON_TEXT_H
