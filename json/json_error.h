// The checked reading of JSON values shared by the stream reader and the
// dictionary, filter and table loaders: one wording for every problem,
// `field "where": what`, where "where" is the value's path in its document
// ("geometry.outline[1][0]", "domains[0].objects[2].name"). Problems leave as
// a JsonError, which each loader turns into its own result; nothing here
// keeps state.
#ifndef QJT_JSON_JSON_ERROR_H
#define QJT_JSON_JSON_ERROR_H

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "qjt/dictionary_builder.h"
#include "schema/stream_schema.h"

namespace qjt::json {

class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value's place in its document: a chain of members and indexes spelled
// out only when a problem is reported, so that reading a well-formed line
// builds no text. A Path refers to its parent and to the texts it was made
// from; it lives no longer than they do.
class Path {
 public:
  Path(const char* member) : parent_(nullptr), member_(member), index_(0) {}  // NOLINT: implicit
  Path(const std::string& text) : Path(text.c_str()) {}                       // NOLINT: implicit
  Path(const Path& parent, const char* member) : parent_(&parent), member_(member), index_(0) {}
  Path(const Path& parent, std::size_t index) : parent_(&parent), member_(nullptr), index_(index) {}

  // "geometry.outline[1][0]".
  std::string Text() const;

 private:
  const Path* parent_;
  const char* member_;  // null for an index
  std::size_t index_;
};

// The text of a string value of either kind of document.
inline std::string_view StringOf(const nlohmann::json& value) { return value.get_ref<const std::string&>(); }
template <typename Value>
std::string_view StringOf(const Value& value) {
  return value.text();
}

// Throws JsonError(`field "where": what`).
[[noreturn]] void Fail(const Path& where, const std::string& what);

// The readers below take an nlohmann::json or a LineDocument's Node.

// "value" as an integer of "kind" (kChar .. kLong), range-checked.
template <typename Value>
std::int64_t Integer(const Value& value, schema::Kind kind, const Path& where);
// "value" as an unsigned 64-bit id.
template <typename Value>
std::uint64_t Id(const Value& value, const Path& where);
// "value" as a double: any number, or "NaN", "Infinity", "-Infinity".
template <typename Value>
double Number(const Value& value, const Path& where);

// A number of the text that is not NaN, Infinity or -Infinity: false.
bool SpecialNumber(std::string_view text, double& value);

// Whether the number spelled "spelled" was read as "value" 0 although it is
// not 0 (1e-400): too small for a double, which the readers refuse as they
// refuse one too large.
bool Underflows(double value, std::string_view spelled);

template <typename Value>
[[noreturn]] void NotAnInteger(const Value& value, schema::Kind kind, const Path& where) {
  if (value.is_number_float())
    Fail(where, schema::RangeMessage(kind, value.dump()) + " or is not an integer");
  Fail(where, std::string("expected an integer (") + schema::KindName(kind) + "), got " + value.type_name());
}

template <typename Value>
std::int64_t Integer(const Value& value, schema::Kind kind, const Path& where) {
  if (value.is_number_unsigned()) {
    const auto v = value.template get<std::uint64_t>();
    if (!schema::InRange(kind, v)) Fail(where, schema::RangeMessage(kind, std::to_string(v)));
    return static_cast<std::int64_t>(v);
  }
  if (value.is_number_integer()) {
    const auto v = value.template get<std::int64_t>();
    if (!schema::InRange(kind, v)) Fail(where, schema::RangeMessage(kind, std::to_string(v)));
    return v;
  }
  NotAnInteger(value, kind, where);
}

template <typename Value>
std::uint64_t Id(const Value& value, const Path& where) {
  if (value.is_number_unsigned()) return value.template get<std::uint64_t>();
  if (value.is_number_integer()) {
    Fail(where, schema::RangeMessage(schema::Kind::kId, std::to_string(value.template get<std::int64_t>())));
  }
  NotAnInteger(value, schema::Kind::kId, where);
}

template <typename Value>
double Number(const Value& value, const Path& where) {
  if (value.is_number()) return value.template get<double>();
  double special = 0;
  if (value.is_string() && SpecialNumber(StringOf(value), special)) return special;
  Fail(where, std::string("expected a number, got ") + value.type_name());
}

// nlohmann's parse error "what" (a syntax error, or a number beyond a
// double's range) at byte "byte" of the text, reworded as "column N: ..."
// without the library's prefix.
std::string ParseErrorText(const char* what, std::size_t byte);

// Parses a whole document; a syntax error or a number beyond a double's
// range throws, naming its line and column.
nlohmann::json ParseDocument(std::string_view text);

// The paths of the values of a document: "where" plus "[index]".
std::string At(const std::string& where, std::size_t index);
// The member "key" of "object" if present and not null, else null.
const nlohmann::json* Member(const nlohmann::json& object, const char* key);
// The list "key" of "object" (absent or null: "empty").
const nlohmann::json& List(const nlohmann::json& object, const char* key, const std::string& where,
                           const nlohmann::json& empty);
// The text "key" of "object"; absent or null gives null (the raw layout
// allows null names; the dictionary check reports where they print).
const char* Name(const nlohmann::json& object, const char* key, const std::string& where);
// Fails unless "object" is an object whose members are all among "keys".
void CheckKeys(const nlohmann::json& object, const std::string& where,
               std::initializer_list<const char*> keys);
// A reference to a dictionary entry: its number or its name.
QJT_EntryRef Ref(const nlohmann::json& value, const std::string& where);

}  // namespace qjt::json

#endif  // QJT_JSON_JSON_ERROR_H
