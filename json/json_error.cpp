#include "json/json_error.h"

#include <cstring>
#include <limits>

namespace qjt::json {

std::string Path::Text() const {
  if (parent_ == nullptr) return member_;
  std::string text = parent_->Text();
  if (member_ != nullptr) return text + "." + member_;
  return text + "[" + std::to_string(index_) + "]";
}

void Fail(const Path& where, const std::string& what) {
  throw JsonError("field \"" + where.Text() + "\": " + what);
}

bool SpecialNumber(std::string_view s, double& value) {
  if (s == "NaN") {
    value = std::numeric_limits<double>::quiet_NaN();
  } else if (s == "Infinity") {
    value = std::numeric_limits<double>::infinity();
  } else if (s == "-Infinity") {
    value = -std::numeric_limits<double>::infinity();
  } else {
    return false;
  }
  return true;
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

namespace qjt::json {

nlohmann::json ParseDocument(std::string_view text) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    throw JsonError(DocumentParseErrorText(e.what()));
  }
}

std::string At(const std::string& where, std::size_t index) {
  return where + "[" + std::to_string(index) + "]";
}

const nlohmann::json* Member(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

const nlohmann::json& List(const nlohmann::json& object, const char* key, const std::string& where,
                           const nlohmann::json& empty) {
  const nlohmann::json* list = Member(object, key);
  if (list == nullptr) return empty;
  if (!list->is_array()) Fail(where + "." + key, "expected a list");
  return *list;
}

const char* Name(const nlohmann::json& object, const char* key, const std::string& where) {
  const nlohmann::json* name = Member(object, key);
  if (name == nullptr) return nullptr;
  if (!name->is_string()) Fail(where + "." + key, "expected a text");
  return name->get_ref<const std::string&>().c_str();
}

void CheckKeys(const nlohmann::json& object, const std::string& where,
               std::initializer_list<const char*> keys) {
  if (!object.is_object()) Fail(where, "expected an object");
  for (const auto& item : object.items()) {
    bool known = false;
    for (const char* key : keys) known = known || item.key() == key;
    if (!known) Fail(where, "unknown field \"" + item.key() + "\"");
  }
}

QJT_EntryRef Ref(const nlohmann::json& value, const std::string& where) {
  if (value.is_string()) return QJT_EntryRef(value.get<std::string>());
  return QJT_EntryRef(static_cast<std::int32_t>(Integer(value, schema::Kind::kLong, where)));
}

}  // namespace qjt::json
