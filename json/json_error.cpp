#include "json/json_error.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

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

bool Underflows(double value, std::string_view spelled) {
  // A digit other than 0 before the exponent: the number is not 0.
  return value == 0.0 && spelled.find_first_of("123456789") < spelled.find_first_of("eE");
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

namespace {

// What follows the position in nlohmann's report ("[json.exception.parse_error.101]
// parse error at line 1, column 5: syntax error ..."), or the whole report
// without its prefix when it gives no position ("[json.exception.out_of_range.406]
// number overflow parsing '1e400'").
std::string Reason(const char* what) {
  if (const char* rest = std::strstr(what, ": ")) return rest;
  const char* prefixEnd = what[0] == '[' ? std::strstr(what, "] ") : nullptr;
  return std::string(": ") + (prefixEnd != nullptr ? prefixEnd + 2 : what);
}

// nlohmann's DOM parser, keeping the byte at which it stopped (its report
// of a number beyond a double's range does not say where), and refusing
// what it would take silently: a key given twice in one object (the last
// would win) and a number that is not 0 but reads as 0. Those are named by
// their place in the document ("field \"domains[0].name\": ..."), which the
// parser does not give in bytes.
class DocumentSax : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
  using Base = nlohmann::detail::json_sax_dom_parser<nlohmann::json>;

 public:
  explicit DocumentSax(nlohmann::json& root) : Base(root, false) {}
  template <typename Exception>
  bool parse_error(std::size_t byte, const std::string&, const Exception& e) {
    error = e.what();
    errorByte = byte;
    return false;
  }
  bool start_object(std::size_t n) {
    Member();
    open_.push_back(Open{false, 0, {}, {}});
    return Base::start_object(n);
  }
  bool key(std::string& name) {
    Open& object = open_.back();
    if (!object.keys.insert(name).second) {
      object.key.clear();  // the place named is the object's
      return Refuse("duplicate key \"" + name + "\" in one object");
    }
    object.key = name;
    return Base::key(name);
  }
  bool end_object() {
    open_.pop_back();
    return Base::end_object();
  }
  bool start_array(std::size_t n) {
    Member();
    open_.push_back(Open{true, 0, {}, {}});
    return Base::start_array(n);
  }
  bool end_array() {
    open_.pop_back();
    return Base::end_array();
  }
  bool number_float(double value, const std::string& spelled) {
    Member();
    if (Underflows(value, spelled)) {
      return Refuse("number underflow parsing '" + spelled + "'");
    }
    return Base::number_float(value, spelled);
  }
  bool null() {
    Member();
    return Base::null();
  }
  bool boolean(bool value) {
    Member();
    return Base::boolean(value);
  }
  bool number_integer(std::int64_t value) {
    Member();
    return Base::number_integer(value);
  }
  bool number_unsigned(std::uint64_t value) {
    Member();
    return Base::number_unsigned(value);
  }
  bool string(std::string& value) {
    Member();
    return Base::string(value);
  }

  std::string error;
  std::size_t errorByte = 0;
  std::string refused;  // a refusal of this class's, with its place; else empty

 private:
  struct Open {
    bool array;
    std::size_t count;  // an array's elements so far
    std::string key;    // an object's member being read
    std::set<std::string> keys;
  };

  // A value begins: the next element of an open array.
  void Member() {
    if (!open_.empty() && open_.back().array) ++open_.back().count;
  }
  // The place of the value being read, as the loaders name fields.
  std::string Place() const {
    std::string place;
    for (const Open& open : open_) {
      if (open.array) {
        place += "[" + std::to_string(open.count == 0 ? 0 : open.count - 1) + "]";
      } else if (!open.key.empty()) {
        place += (place.empty() ? "" : ".") + open.key;
      }
    }
    return place;
  }
  bool Refuse(const std::string& what) {
    const std::string place = Place();
    refused = place.empty() ? what : "field \"" + place + "\": " + what;
    return false;
  }

  std::vector<Open> open_;
};

}  // namespace

std::string ParseErrorText(const char* what, std::size_t byte) {
  return "column " + std::to_string(byte == 0 ? 1 : byte) + Reason(what);
}

nlohmann::json ParseDocument(std::string_view text) {
  nlohmann::json root;
  DocumentSax sax(root);
  if (nlohmann::json::sax_parse(text.begin(), text.end(), &sax)) return root;
  if (!sax.refused.empty()) throw JsonError(sax.refused);
  // The byte after the last one read: its line, and its column there.
  const std::size_t byte = std::min(sax.errorByte, text.size());
  const std::size_t lineStart = byte == 0 ? 0 : text.rfind('\n', byte - 1) + 1;
  const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(byte), '\n');
  throw JsonError("line " + std::to_string(line) + ", column " +
                  std::to_string(std::max<std::size_t>(byte - lineStart, 1)) + Reason(sax.error.c_str()));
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
