// QJT_WalkPlainText: the message grammar of codec/buffer_output.cpp read
// for its shape alone. Where a record stands and its key say what it is, as
// they do for the parser; a leaf's content is taken up to its first
// unescaped "}" without asking what kind of value it holds, which is why no
// dictionary is needed. Every step is bounded by the end of the text, and
// the nesting is fixed, so nothing recurses with the input.
#include <algorithm>
#include <cstdint>

#include "format/base64.h"
#include "format/format.h"
#include "qjt/inspect.h"

QJT_RawVisitor::~QJT_RawVisitor() = default;

const char* QJT_RawRecordName(QJT_RawRecordKind kind) {
  switch (kind) {
    case QJT_RawTransaction:
      return "transaction";
    case QJT_RawTransactionHeader:
      return "transaction_header";
    case QJT_RawCommand:
      return "command";
    case QJT_RawCommandHeader:
      return "command_header";
    case QJT_RawAddedObject:
      return "added_object";
    case QJT_RawModifiedObject:
      return "modified_object";
    case QJT_RawObjectHeader:
      return "object_header";
    case QJT_RawDeletedObject:
      return "deleted_object";
    case QJT_RawAttribute:
      return "attribute";
    case QJT_RawDeletedAttribute:
      return "deleted_attribute";
    case QJT_RawChildRelation:
      return "child_relation";
    case QJT_RawStrongChildRelation:
      return "strong_child_relation";
    case QJT_RawParentRelation:
      return "parent_relation";
    case QJT_RawStrongParentRelation:
      return "strong_parent_relation";
    case QJT_RawDeletedRelation:
      return "deleted_relation";
    case QJT_RawGeometry:
      return "geometry";
    case QJT_RawDeletedGeometry:
      return "deleted_geometry";
    case QJT_RawVertex:
      return "vertex";
    case QJT_RawArcVertex:
      return "arc_vertex";
    case QJT_RawEnd:
      return "end";
    case QJT_RawPassedOver:
      return "passed_over";
    case QJT_RawUnreadable:
      return "unreadable";
  }
  return "?";
}

namespace qjt {
namespace {

// A key as the parser reads it: its digits (read as L, wrapping as the
// parser does) and the byte after them.
struct Key {
  const char* start;
  const char* digitsEnd;
  std::int32_t n;
  bool open;  // followed by "{", which has been taken
};

class Walker {
 public:
  Walker(const char* text, const char* end, QJT_RawVisitor& visitor)
      : begin_(text), end_(end), visitor_(visitor) {}

  // Returns where the walk stopped reading by the grammar.
  const char* Run() {
    const char* p = begin_;
    while (p != end_) {
      const Key key = ReadKey(p);
      if (!key.open) {
        Unreadable(key.start, 0);
        return stop_;
      }
      if (key.n == kKeyTransaction) {
        p = Transaction(key, p);
      } else {
        p = Leaf(QJT_RawPassedOver, 0, key, p);
      }
      if (p == nullptr) return stop_;
    }
    return end_;
  }

 private:
  Key ReadKey(const char*& p) const {
    Key key{p, p, 0, false};
    std::uint32_t z = 0;
    while (p != end_ && cBase64::Digit(*p) != cBase64::kNotDigit) {
      z = z << 6 | cBase64::Digit(*p);
      ++p;
    }
    key.digitsEnd = p;
    key.n = cBase64::LongOfUnsigned(z);
    if (p != end_ && *p == '{') {
      ++p;
      key.open = true;
    }
    return key;
  }

  // Whether "p" stands at the "}" that ends a group: no key before it.
  bool AtEnd(const Key& key, const char* p) const {
    return !key.open && key.digitsEnd == key.start && p != end_ && *p == '}';
  }

  // "at" .. "through" is the record's text.
  void Emit(QJT_RawRecordKind kind, std::int32_t depth, const char* at, const Key* key, const char* value,
            const char* valueEnd, const char* through, bool first = false) {
    QJT_RawRecord record;
    record.kind = kind;
    record.depth = depth;
    record.offset = at - begin_;
    record.text = std::string_view(at, static_cast<std::size_t>(through - at));
    if (key != nullptr) {
      record.key = key->n;
      record.keyText = std::string_view(key->start, static_cast<std::size_t>(key->digitsEnd - key->start));
    }
    record.value = std::string_view(value, static_cast<std::size_t>(valueEnd - value));
    record.firstOfPolyline = first;
    if (kind == QJT_RawObjectHeader || kind == QJT_RawDeletedObject ||
        (kind >= QJT_RawChildRelation && kind <= QJT_RawDeletedRelation)) {
      record.hasUid = ReadUid(value, valueEnd, record.uid);
    }
    visitor_.OnRecord(record);
  }

  // The UID S(type) "," ID(id) that fills [p, end), as the parser reads it.
  static bool ReadUid(const char* p, const char* end, QJT_UID& uid) {
    const char* const comma = std::find(p, end, ',');
    if (comma == end || comma + 1 == end) return false;
    auto digits = [](const char* from, const char* to) {
      return std::all_of(from, to, [](char c) { return cBase64::Digit(c) != cBase64::kNotDigit; });
    };
    if (!digits(p, comma) || !digits(comma + 1, end)) return false;
    // Each run is followed by a byte that is no digit ("," or "}"), where
    // the readers stop.
    const char* q = p;
    uid.type = cBase64::GetShort(q);
    q = comma + 1;
    uid.id = cBase64::GetId(q);
    return true;
  }

  // The rest of the text from "at", as one record; the walk ends.
  const char* Unreadable(const char* at, std::int32_t depth) {
    Emit(QJT_RawUnreadable, depth, at, nullptr, at, end_, end_);
    stop_ = at;
    return nullptr;
  }

  // A leaf whose content begins at "p", after its key's "{": up to the
  // first unescaped "}", which is taken. Null at the end of the text.
  const char* Leaf(QJT_RawRecordKind kind, std::int32_t depth, const Key& key, const char* p) {
    const char* const value = p;
    while (p != end_ && *p != '}') {
      if (*p == '\\' && p + 1 != end_) ++p;
      ++p;
    }
    if (p == end_) return Unreadable(key.start, depth);
    Emit(kind, depth, key.start, &key, value, p, p + 1);
    return p + 1;
  }

  // Takes the "}" of a group at depth "depth", or ends the walk.
  const char* GroupEnd(const Key& key, const char* p, std::int32_t depth) {
    if (!AtEnd(key, p)) return p == end_ && key.start == end_ ? Ended(p) : Unreadable(key.start, depth + 1);
    Emit(QJT_RawEnd, depth, p, nullptr, p, p, p + 1);
    return p + 1;
  }

  // The text ended between records: what was read is all there is.
  const char* Ended(const char* p) {
    stop_ = p;
    return nullptr;
  }

  const char* Transaction(const Key& group, const char* p) {
    const Key header = ReadKey(p);
    if (!header.open || header.n != kKeyTransactionHeader) {
      // Not a transaction: the top level reads on from after its "{", as
      // the parser does.
      const char* const open = group.digitsEnd + 1;
      Emit(QJT_RawPassedOver, 0, group.start, &group, open, open, open);
      if (!header.open) return header.start == end_ ? Ended(end_) : Unreadable(header.start, 0);
      return header.start;
    }
    const char* const open = group.digitsEnd + 1;
    Emit(QJT_RawTransaction, 0, group.start, &group, open, open, open);
    p = Leaf(QJT_RawTransactionHeader, 1, header, p);
    if (p == nullptr) return nullptr;
    return Steps(p, 1, true);
  }

  // The steps of a transaction (depth 1) or a command (depth 2), and the
  // group's "}".
  const char* Steps(const char* p, std::int32_t depth, bool commandsAllowed) {
    for (;;) {
      const Key key = ReadKey(p);
      if (!key.open) return GroupEnd(key, p, depth - 1);
      switch (key.n) {
        case kKeyAdded:
        case kKeyModified:
          p = Object(key, p, depth);
          break;
        case kKeyDeleted:
          p = Leaf(QJT_RawDeletedObject, depth, key, p);
          break;
        case kKeyCommand:
          p = commandsAllowed ? Command(key, p, depth) : Leaf(QJT_RawPassedOver, depth, key, p);
          break;
        default:
          p = Leaf(QJT_RawPassedOver, depth, key, p);
          break;
      }
      if (p == nullptr) return nullptr;
    }
  }

  const char* Command(const Key& group, const char* p, std::int32_t depth) {
    const char* const open = p;
    const Key header = ReadKey(p);
    if (header.open && header.n != kKeyCommandHeader) {
      // Not a command: the transaction reads on from after its "{", as the
      // parser does.
      Emit(QJT_RawPassedOver, depth, group.start, &group, open, open, open);
      return header.start;
    }
    Emit(QJT_RawCommand, depth, group.start, &group, open, open, open);
    if (!header.open) return GroupEnd(header, p, depth);
    p = Leaf(QJT_RawCommandHeader, depth + 1, header, p);
    if (p == nullptr) return nullptr;
    return Steps(p, depth + 1, false);
  }

  const char* Object(const Key& group, const char* p, std::int32_t depth) {
    Emit(group.n == kKeyAdded ? QJT_RawAddedObject : QJT_RawModifiedObject, depth, group.start, &group, p, p,
         p);
    const std::int32_t inner = depth + 1;
    for (;;) {
      const Key key = ReadKey(p);
      if (!key.open) return GroupEnd(key, p, depth);
      switch (key.n) {
        case kKeyObjectHeader:
          p = Leaf(QJT_RawObjectHeader, inner, key, p);
          break;
        case kKeyChild:
          p = Leaf(QJT_RawChildRelation, inner, key, p);
          break;
        case kKeyStrongChild:
          p = Leaf(QJT_RawStrongChildRelation, inner, key, p);
          break;
        case kKeyParent:
          p = Leaf(QJT_RawParentRelation, inner, key, p);
          break;
        case kKeyStrongParent:
          p = Leaf(QJT_RawStrongParentRelation, inner, key, p);
          break;
        case kKeyDeleteRelation:
          p = Leaf(QJT_RawDeletedRelation, inner, key, p);
          break;
        case kKeyGeometry:
          p = Geometry(key, p, inner);
          break;
        case kKeyDeleteGeometry:
          p = Leaf(QJT_RawDeletedGeometry, inner, key, p);
          break;
        default:
          p = Leaf(key.n < 0 ? QJT_RawDeletedAttribute : QJT_RawAttribute, inner, key, p);
          break;
      }
      if (p == nullptr) return nullptr;
    }
  }

  // Numbers and commas from "p": a geometry's header or a vertex's values.
  const char* Numbers(const char* p) const {
    while (p != end_ && (*p == ',' || cBase64::Digit(*p) != cBase64::kNotDigit)) ++p;
    return p;
  }

  const char* Geometry(const Key& key, const char* p, std::int32_t depth) {
    const char* const header = p;
    p = Numbers(p);
    Emit(QJT_RawGeometry, depth, key.start, &key, header, p, p);
    for (;;) {
      if (p == end_) return Unreadable(p, depth + 1);
      const char marker = *p;
      QJT_RawRecordKind kind;
      bool first = false;
      switch (marker) {
        case kVertexFirst:
          first = true;
          [[fallthrough]];
        case kVertexNext:
          kind = QJT_RawVertex;
          break;
        case kArcVertexFirst:
          first = true;
          [[fallthrough]];
        case kArcVertexNext:
          kind = QJT_RawArcVertex;
          break;
        case '}':
          Emit(QJT_RawEnd, depth, p, nullptr, p, p, p + 1);
          return p + 1;
        default:
          return Unreadable(p, depth + 1);
      }
      const char* const at = p;
      const char* const values = p + 1;
      p = Numbers(values);
      Emit(kind, depth + 1, at, nullptr, values, p, p, first);
    }
  }

  const char* const begin_;
  const char* const end_;
  QJT_RawVisitor& visitor_;
  const char* stop_ = nullptr;
};

}  // namespace
}  // namespace qjt

std::size_t QJT_WalkPlainText(const char* text, std::size_t length, QJT_RawVisitor& visitor) {
  if (text == nullptr) return 0;
  std::size_t n = 0;
  while (n < length && text[n] != '\0') ++n;
  const char* const stop = qjt::Walker(text, text + n, visitor).Run();
  return static_cast<std::size_t>(stop - text);
}
