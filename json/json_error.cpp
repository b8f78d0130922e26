#include "json/json_error.h"

#include <cstring>
#include <limits>

namespace qjt::json {

namespace {

[[noreturn]] void NotAnInteger(const nlohmann::json& value, schema::Kind kind, const std::string& where) {
  if (value.is_number_float())
    Fail(where, schema::RangeMessage(kind, value.dump()) + " or is not an integer");
  Fail(where, std::string("expected an integer (") + schema::KindName(kind) + "), got " + value.type_name());
}

}  // namespace

void Fail(const std::string& where, const std::string& what) {
  throw JsonError("field \"" + where + "\": " + what);
}

std::int64_t Integer(const nlohmann::json& value, schema::Kind kind, const std::string& where) {
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (!schema::InRange(kind, v)) Fail(where, schema::RangeMessage(kind, std::to_string(v)));
    return static_cast<std::int64_t>(v);
  }
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (!schema::InRange(kind, v)) Fail(where, schema::RangeMessage(kind, std::to_string(v)));
    return v;
  }
  NotAnInteger(value, kind, where);
}

std::uint64_t Id(const nlohmann::json& value, const std::string& where) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer()) {
    Fail(where, schema::RangeMessage(schema::Kind::kId, std::to_string(value.get<std::int64_t>())));
  }
  NotAnInteger(value, schema::Kind::kId, where);
}

double Number(const nlohmann::json& value, const std::string& where) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    if (s == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (s == "Infinity") return std::numeric_limits<double>::infinity();
    if (s == "-Infinity") return -std::numeric_limits<double>::infinity();
  }
  Fail(where, std::string("expected a number, got ") + value.type_name());
}

std::string ParseErrorText(const char* what, std::size_t byte) {
  // nlohmann writes "[json.exception.parse_error.101] parse error at line 1,
  // column 5: syntax error ..."; keep what follows the position.
  const char* rest = std::strstr(what, ": ");
  std::string text = "column " + std::to_string(byte == 0 ? 1 : byte);
  text += rest != nullptr ? rest : std::string(": ") + what;
  return text;
}

}  // namespace qjt::json

namespace qjt::json {

std::string DocumentParseErrorText(const char* what) {
  const char* at = std::strstr(what, " at line ");
  return at != nullptr ? std::string(at + 4) : std::string(what);
}

}  // namespace qjt::json
