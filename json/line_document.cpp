/*
 * Parses one JSON text into a flat list of tokens in document order and reads values back from it
 * by index. The SAX events append tokens, while keys, strings and the spellings of floats go into
 * one shared text buffer that tokens refer to by offset. A container's token holds its member
 * count and the index just past its contents, so a reader can step over it without visiting what
 * is inside. Nodes and the views they return refer to the document's own storage, so they must not
 * be used after its next Parse.
 */
#include "json/line_document.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "json/json_error.h"

namespace qjt::json {

// The SAX events of one text, appended to the document's token list.
struct LineSax {
  using Type = LineDocument::Type;
  using Token = LineDocument::Token;

  LineDocument& d;
  std::string& error;
  std::size_t& errorByte;

  // Counts the new token in the innermost open container, then appends it. The reference returned
  // is good until the next Add, which may reallocate the list.
  Token& Add(Type type) {
    if (!d.open_.empty()) ++d.tokens_[d.open_.back()].count;
    d.tokens_.emplace_back();
    Token& t = d.tokens_.back();
    t.type = type;
    t.flag = false;
    t.count = 0;
    t.next = 0;
    t.text = 0;
    t.length = 0;
    t.u = 0;
    return t;
  }
  void Text(Token& t, const std::string& s) {
    // An offset, not a pointer, because texts_ may move as it grows.
    t.text = d.texts_.size();
    t.length = s.size();
    d.texts_ += s;
  }
  bool Open(Type type) {
    Add(type);
    // Pushed after Add, so that the container is counted in its parent and not in itself.
    d.open_.push_back(d.tokens_.size() - 1);
    return true;
  }
  bool Close() {
    Token& t = d.tokens_[d.open_.back()];
    d.open_.pop_back();
    // For [1,[2,3],4] the tokens are 0 to 5: the inner array at 2 gets next 5, the index of the 4,
    // and the outer one gets next 6 and count 3.
    t.next = d.tokens_.size();
    return true;
  }

  bool null() {
    Add(Type::kNull);
    return true;
  }
  bool boolean(bool value) {
    Add(Type::kBool).flag = value;
    return true;
  }
  bool number_integer(std::int64_t value) {
    Add(Type::kSigned).i = value;
    return true;
  }
  bool number_unsigned(std::uint64_t value) {
    Add(Type::kUnsigned).u = value;
    return true;
  }
  bool number_float(double value, const std::string& spelled) {
    // "1e-400" reads as 0 though it is not, as "1e400" is too large to read.
    if (Underflows(value, spelled)) {
      // This event carries no position, so the spelling is kept for Parse to locate the number; a
      // non-empty underflow_ also tells Parse that this was the failure.
      d.underflow_ = spelled;
      error = "number underflow parsing '" + spelled + "'";
      return false;
    }
    Token& t = Add(Type::kFloat);
    t.d = value;
    // Kept so that dump() can quote the number as it was spelled instead of formatting the double
    // again.
    Text(t, spelled);
    return true;
  }
  bool string(std::string& value) {
    Text(Add(Type::kString), value);
    return true;
  }
  bool binary(nlohmann::json::binary_t&) { return false; }  // not produced by the text parser
  bool start_object(std::size_t) { return Open(Type::kObject); }
  bool key(std::string& value) {
    // A key is not a member of its own: it and its value count once.
    Token& t = Add(Type::kKey);
    --d.tokens_[d.open_.back()].count;
    Text(t, value);
    return true;
  }
  bool end_object() {
    // The object's keys, sorted, so that one given twice stands beside its
    // twin: a line's objects have few keys, and the list stays allocated.
    const std::size_t object = d.open_.back();
    d.keys_.clear();
    // The object is still open, so its tokens run to the end of the list. In {"a":[1],"b":2} with
    // the object at 0, i goes from key 1 to key 4, past the array by its next, and then to 6, the
    // end.
    for (std::size_t i = object + 1; i < d.tokens_.size();) {
      const Token& key = d.tokens_[i];
      // These views point into texts_, which must not grow until the comparison is done; the next
      // object's end clears them before refilling.
      d.keys_.emplace_back(d.texts_.data() + key.text, key.length);
      const Token& value = d.tokens_[i + 1];
      i = value.type == Type::kObject || value.type == Type::kArray ? value.next : i + 2;
    }
    std::sort(d.keys_.begin(), d.keys_.end());
    const auto twice = std::adjacent_find(d.keys_.begin(), d.keys_.end());
    if (twice != d.keys_.end()) {
      error = "duplicate key \"" + std::string(*twice) + "\" in one object";
      // A duplicate is found when the object ends, so no byte is given for it.
      errorByte = LineDocument::kNoByte;
      return false;
    }
    return Close();
  }
  bool start_array(std::size_t) { return Open(Type::kArray); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    error = e.what();
    errorByte = position;
    return false;
  }
};

// Starts over from empty lists, so one document can be reused for text after text. On success
// "error" and "errorByte" are left as they were; after a failure the tokens are those read up to
// it and do not form a complete document.
bool LineDocument::Parse(std::string_view text, std::string& error, std::size_t& errorByte) {
  tokens_.clear();
  open_.clear();
  texts_.clear();
  underflow_.clear();
  LineSax sax{*this, error, errorByte};
  if (nlohmann::json::sax_parse(text.begin(), text.end(), &sax)) return true;
  if (!underflow_.empty()) {
    // The number's place, as nlohmann gives an overflow's: the byte after it.
    const std::size_t at = text.find(underflow_);
    errorByte = at == std::string_view::npos ? 0 : at + underflow_.size();
  }
  return false;
}

namespace {
using Type = LineDocument::Type;
}

#define QJT_TOKEN (document_->tokens_[index_])

bool Node::is_null() const { return QJT_TOKEN.type == Type::kNull; }
bool Node::is_boolean() const { return QJT_TOKEN.type == Type::kBool; }
bool Node::is_number() const {
  const Type t = QJT_TOKEN.type;
  return t == Type::kSigned || t == Type::kUnsigned || t == Type::kFloat;
}
bool Node::is_number_unsigned() const { return QJT_TOKEN.type == Type::kUnsigned; }
// True for unsigned values too, so a caller that must tell the two apart asks is_number_unsigned
// first, as Integer and Id do.
bool Node::is_number_integer() const {
  const Type t = QJT_TOKEN.type;
  return t == Type::kSigned || t == Type::kUnsigned;
}
bool Node::is_number_float() const { return QJT_TOKEN.type == Type::kFloat; }
bool Node::is_string() const { return QJT_TOKEN.type == Type::kString; }
bool Node::is_array() const { return QJT_TOKEN.type == Type::kArray; }
bool Node::is_object() const { return QJT_TOKEN.type == Type::kObject; }

const char* Node::type_name() const {
  switch (QJT_TOKEN.type) {
    case Type::kNull:
      return "null";
    case Type::kBool:
      return "boolean";
    case Type::kSigned:
    case Type::kUnsigned:
    case Type::kFloat:
      return "number";
    case Type::kString:
    case Type::kKey:
      return "string";
    case Type::kArray:
      return "array";
    case Type::kObject:
      return "object";
  }
  return "?";
}

// Meant for messages: numbers give their digits, anything else just its type name.
std::string Node::dump() const {
  const auto& t = QJT_TOKEN;
  switch (t.type) {
    case Type::kSigned:
      return std::to_string(t.i);
    case Type::kUnsigned:
      return std::to_string(t.u);
    case Type::kFloat:
      return std::string(document_->texts_, t.text, t.length);
    default:
      return type_name();
  }
}

template <>
bool Node::get<bool>() const {
  return QJT_TOKEN.flag;
}
// The get functions don't check the type, so the caller asks the is_ functions first. A value
// above the int64 range would wrap here; Integer avoids that by range-checking unsigned values as
// uint64.
template <>
std::int64_t Node::get<std::int64_t>() const {
  const auto& t = QJT_TOKEN;
  return t.type == Type::kUnsigned ? static_cast<std::int64_t>(t.u) : t.i;
}
template <>
std::uint64_t Node::get<std::uint64_t>() const {
  const auto& t = QJT_TOKEN;
  return t.type == Type::kSigned ? static_cast<std::uint64_t>(t.i) : t.u;
}
template <>
double Node::get<double>() const {
  const auto& t = QJT_TOKEN;
  switch (t.type) {
    case Type::kSigned:
      return static_cast<double>(t.i);
    case Type::kUnsigned:
      return static_cast<double>(t.u);
    default:
      return t.d;
  }
}

// Strings, keys and floats have text; other tokens have length 0 and give an empty view.
std::string_view Node::text() const {
  const auto& t = QJT_TOKEN;
  return std::string_view(document_->texts_).substr(t.text, t.length);
}

std::size_t Node::size() const {
  const auto& t = QJT_TOKEN;
  return t.type == Type::kArray || t.type == Type::kObject ? t.count : 0;
}

// The index of whatever follows this value: one further for a scalar, past the whole contents for
// a container.
std::size_t Node::Next() const {
  const auto& t = QJT_TOKEN;
  return t.type == Type::kArray || t.type == Type::kObject ? t.next : index_ + 1;
}

// For objects: the range starts at the first key and ends at the object's next, so an empty
// object, whose next is index_ + 1, gives an empty range.
Node::Members Node::items() const { return Members(document_, index_ + 1, QJT_TOKEN.next); }

// A linear search in document order; end_object has refused duplicates, so the first match is the
// sole one. A member that is null is still found, and "value" is left alone when the key is
// absent.
bool Node::find(std::string_view key, Node& value) const {
  for (const Member member : items()) {
    if (member.key() == key) {
      value = member.value();
      return true;
    }
  }
  return false;
}

#undef QJT_TOKEN

std::string_view Node::Member::key() const {
  const auto& t = document_->tokens_[key_];
  return std::string_view(document_->texts_).substr(t.text, t.length);
}

}  // namespace qjt::json
