// The checked reading of JSON values shared by the stream reader and the
// dictionary, filter and table loaders: one wording for every problem,
// `field "where": what`, where "where" is the value's path in its document
// ("geometry.outline[1][0]", "domains[0].objects[2].name"). Problems leave as
// a JsonError, which each loader turns into its own result; nothing here
// keeps state.
#ifndef QJT_JSON_JSON_ERROR_H
#define QJT_JSON_JSON_ERROR_H

#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "json/stream_schema.h"

namespace qjt::json {

class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws JsonError(`field "where": what`).
[[noreturn]] void Fail(const std::string& where, const std::string& what);

// "value" as an integer of "kind" (kChar .. kLong), range-checked.
std::int64_t Integer(const nlohmann::json& value, schema::Kind kind, const std::string& where);
// "value" as an unsigned 64-bit id.
std::uint64_t Id(const nlohmann::json& value, const std::string& where);
// "value" as a double: any number, or "NaN", "Infinity", "-Infinity".
double Number(const nlohmann::json& value, const std::string& where);

// nlohmann's parse error "what" at byte "byte" of the text, reworded as
// "column N: ..." without the library's prefix.
std::string ParseErrorText(const char* what, std::size_t byte);
// The same for a whole document: "line L, column C: ...".
std::string DocumentParseErrorText(const char* what);

}  // namespace qjt::json

#endif  // QJT_JSON_JSON_ERROR_H
