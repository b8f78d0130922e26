// LineDocument: one JSON text (a line of a stream) parsed with nlohmann's
// SAX parser into a flat list of tokens that stays allocated from line to
// line, and Node, a read-only view of one value in it with the subset of
// nlohmann::json's interface that the checked readers of json_error.h use.
// Reading a line thus allocates nothing once the lists have grown to the
// longest line. Nodes are valid until the next Parse. One thread.
#ifndef QJT_JSON_LINE_DOCUMENT_H
#define QJT_JSON_LINE_DOCUMENT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qjt::json {

class LineDocument;

class Node {
 public:
  Node(const LineDocument* document, std::size_t index) : document_(document), index_(index) {}

  bool is_null() const;
  bool is_boolean() const;
  bool is_number() const;
  bool is_number_unsigned() const;  // a non-negative integer
  bool is_number_integer() const;   // any integer
  bool is_number_float() const;
  bool is_string() const;
  bool is_array() const;
  bool is_object() const;
  const char* type_name() const;
  // The number as the text spelled it (for messages).
  std::string dump() const;

  template <typename T>
  T get() const;
  std::string_view text() const;  // REQUIRES: is_string()

  // Arrays and objects: the number of elements or members.
  std::size_t size() const;
  bool empty() const { return size() == 0; }
  // The first element of an array. REQUIRES: !empty().
  Node First() const { return Node(document_, index_ + 1); }
  // The value after this one in its array.
  Node Following() const { return Node(document_, Next()); }

  // Objects: the members in order. REQUIRES: is_object().
  class Member;
  class Members;
  Members items() const;
  // The first member named "key", or false.
  bool find(std::string_view key, Node& value) const;
  bool contains(std::string_view key) const {
    Node unused(nullptr, 0);
    return find(key, unused);
  }

 private:
  friend class LineDocument;
  // The index of the token after this value and everything inside it.
  std::size_t Next() const;

  const LineDocument* document_;
  std::size_t index_;
};

class LineDocument {
 public:
  // Parses "text". Returns true, or false with "error" set to nlohmann's
  // message and "errorByte" to the byte it stood at, or kNoByte for an error
  // of a whole object ("duplicate key \"call\""): a key given twice in one
  // object is refused, as is a number that is not 0 but would read as 0
  // (like one beyond a double's range).
  bool Parse(std::string_view text, std::string& error, std::size_t& errorByte);
  static constexpr std::size_t kNoByte = static_cast<std::size_t>(-1);
  Node Root() const { return Node(this, 0); }

  // The token list, read through Node and written by the parser's handler.
  enum class Type : std::uint8_t { kNull, kBool, kSigned, kUnsigned, kFloat, kString, kKey, kArray, kObject };
  struct Token {
    Type type;
    bool flag;
    std::size_t count;  // containers: elements or members
    std::size_t next;   // containers: the index after their last token
    std::size_t text;   // strings, keys, floats: offset of the text in "texts_"
    std::size_t length;
    union {
      std::int64_t i;
      std::uint64_t u;
      double d;
    };
  };

 private:
  friend class Node;
  friend struct LineSax;

  std::vector<Token> tokens_;
  std::vector<std::size_t> open_;  // the containers not yet closed
  std::string texts_;
  std::vector<std::string_view> keys_;  // the keys of the object just closed, to find one given twice
  std::string underflow_;               // the spelling of a number that read as 0, not being 0
};

template <>
bool Node::get<bool>() const;
template <>
std::int64_t Node::get<std::int64_t>() const;
template <>
std::uint64_t Node::get<std::uint64_t>() const;
template <>
double Node::get<double>() const;

class Node::Member {
 public:
  Member(const LineDocument* document, std::size_t key) : document_(document), key_(key) {}
  std::string_view key() const;
  Node value() const { return Node(document_, key_ + 1); }

 private:
  const LineDocument* document_;
  std::size_t key_;
};

class Node::Members {
 public:
  class Iterator {
   public:
    Iterator(const LineDocument* document, std::size_t key) : document_(document), key_(key) {}
    Member operator*() const { return Member(document_, key_); }
    Iterator& operator++() {
      key_ = Node(document_, key_ + 1).Next();
      return *this;
    }
    bool operator!=(const Iterator& other) const { return key_ != other.key_; }

   private:
    const LineDocument* document_;
    std::size_t key_;
  };
  Members(const LineDocument* document, std::size_t first, std::size_t end)
      : document_(document), first_(first), end_(end) {}
  Iterator begin() const { return Iterator(document_, first_); }
  Iterator end() const { return Iterator(document_, end_); }

 private:
  const LineDocument* document_;
  std::size_t first_;
  std::size_t end_;
};

}  // namespace qjt::json

#endif  // QJT_JSON_LINE_DOCUMENT_H
