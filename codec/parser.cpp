// Reading the message grammar written at the top of the writer, with the
// keys and markers of codec/format.h. The nesting
// is fixed (top, transaction, command, object, geometry), so each level is
// one function and nothing recurses with the input.
//
// Every step that takes a byte sees the terminating NUL without moving past
// it (as Take does): so the end of the text is seen by each enclosing level
// in turn, and nothing past it is ever read.
#include "codec/parser.h"

#include <cassert>
#include <cstdint>
#include <string>

#include "codec/base64.h"
#include "codec/float_read.h"
#include "codec/format.h"
#include "qjt/geometry.h"

namespace qjt {
namespace {

constexpr std::size_t kTextReserve = 256;

// The cursor is a local of each reading function, handed down by reference
// only to helpers that inline: kept in a register, it need not be stored and
// reloaded around every byte.

// The next byte, taken; at the end of the text the NUL, not taken.
inline char Take(const char*& p) {
  const char c = *p;
  if (c != '\0') ++p;
  return c;
}

// Passes over everything up to and including the first unescaped "}".
const char* Skip(const char* p) {
  for (;;) {
    const char c = Take(p);
    if (c == '\0' || c == '}') return p;
    if (c == '\\') Take(p);
  }
}

struct Key {
  std::int32_t n;
  char follower;
};

inline Key ReadKey(const char*& p) {
  Key key;
  key.n = cBase64::GetLong(p);
  key.follower = Take(p);
  return key;
}

class Parser {
 public:
  Parser(QJT_InputInterface* receiver, unsigned short clientProduct, const KindTable::Codes& kinds,
         const QJT_DecodeLimits& limits)
      : receiver_(receiver), clientProduct_(clientProduct), kinds_(kinds), limits_(limits) {
    text_.reserve(kTextReserve);
  }

  int Run(const char* p) {
    for (;;) {
      const Key key = ReadKey(p);
      if (key.follower == '{') {
        p = key.n == kKeyTransaction ? Transaction(p) : Skip(p);
      } else {
        if (key.follower != '\0') {
          error_ = kErrNoOpenBrace;
        } else if (key.n != 0) {
          error_ = kErrStrayKey;
        }
        return error_;
      }
    }
  }

 private:
  // A group ended at a follower other than "{".
  void GroupEnd(const Key& key) {
    if (key.follower == '}') {
      if (key.n != 0) error_ = kErrStrayKey;
    } else {
      error_ = kErrNoOpenBrace;
    }
  }

  // Every limit is reached here: the record that would pass it is then
  // skipped from "p" to its "}", as a malformed one is.
  const char* LimitReached(const char* p) {
    error_ = kErrLimit;
    return Skip(p);
  }

  // On a mismatch the byte is taken unexamined (a "}" does not end the
  // skip); at the end of the text nothing is taken.
  bool Expect(const char*& p, char x) {
    const char c = *p;
    if (c == x) {
      ++p;
      return true;
    }
    error_ = x == ',' ? kErrNoComma : kErrNoCloseBrace;
    if (c != '\0') p = Skip(p + 1);
    return false;
  }

  bool ReadUID(const char*& p, QJT_UID& uid) {
    uid.type = cBase64::GetShort(p);
    if (!Expect(p, ',')) return false;
    uid.id = cBase64::GetId(p);
    return Expect(p, '}');
  }

  bool ReadPoint(const char*& p, QJT_Point& point) {
    point.x = cBase64::GetLong(p);
    if (!Expect(p, ',')) return false;
    point.y = cBase64::GetLong(p);
    return true;
  }

  // Unescapes a text value into text_, up to its "}" (left for the expect)
  // or the end of the text. Runs without a "\" are appended whole. A text
  // longer than the limit clears "ok" and is skipped past its "}".
  const char* ReadText(const char* p, bool& ok) {
    text_.clear();
    const std::size_t limit = limits_.textBytes;
    for (;;) {
      const char* run = p;
      char c;
      while ((c = *p) != '\0' && c != '}' && c != '\\') ++p;
      const auto length = static_cast<std::size_t>(p - run);
      if (length > limit - text_.size()) {
        ok = false;
        return LimitReached(p);
      }
      text_.append(run, length);
      if (c != '\\') return p;
      if (text_.size() == limit) {
        ok = false;
        return LimitReached(p);  // from the "\", which the skip reads as the escape it is
      }
      c = *++p;
      if (c == '\0') return p;
      text_.push_back(c);
      ++p;
    }
  }

  const char* Transaction(const char* p) {
    const Key key = ReadKey(p);
    if (key.follower != '{') {
      GroupEnd(key);
      return p;
    }
    // Anything else here is read on by the top level, right after this "{".
    if (key.n != kKeyTransactionHeader) return p;
    clientProduct_ = cBase64::GetUShort(p);
    if (!Expect(p, '}')) return p;
    if (receiver_->OnStartTransaction(clientProduct_) != 0) {
      // The top level reads the refused transaction's steps as its own.
      error_ = kErrRefused;
      return p;
    }
    Key last;
    p = Steps(p, true, last);
    GroupEnd(last);
    receiver_->OnEndTransaction(clientProduct_);
    return p;
  }

  const char* Command(const char* p) {
    const Key key = ReadKey(p);
    if (key.follower != '{') {
      GroupEnd(key);
      return p;
    }
    if (key.n != kKeyCommandHeader) return p;
    const short clientProduct = cBase64::GetShort(p);
    if (!Expect(p, ',')) return p;
    const unsigned short clientId = cBase64::GetUShort(p);
    if (!Expect(p, '}')) return p;
    receiver_->OnStartCommand(clientProduct, clientId);
    Key last;
    p = Steps(p, false, last);
    GroupEnd(last);
    receiver_->OnEndCommand();
    return p;
  }

  // The steps of a transaction or, without commands, of a command, up to
  // the first follower that is not "{": that key is left in "last".
  const char* Steps(const char* p, bool commandsAllowed, Key& last) {
    for (;;) {
      const Key key = ReadKey(p);
      if (key.follower != '{') {
        last = key;
        return p;
      }
      switch (key.n) {
        case kKeyAdded:
          p = ObjectUpdate(p, false);
          break;
        case kKeyModified:
          p = ObjectUpdate(p, true);
          break;
        case kKeyDeleted: {
          QJT_UID uid;
          if (ReadUID(p, uid)) receiver_->OnDeleteObject(uid);
          break;
        }
        case kKeyCommand:
          p = commandsAllowed ? Command(p) : Skip(p);
          break;
        default:
          p = Skip(p);
          break;
      }
    }
  }

  const char* ObjectUpdate(const char* p, bool modified) {
    for (;;) {
      const Key key = ReadKey(p);
      if (key.follower != '{') {
        GroupEnd(key);
        receiver_->OnEndObjectUpdate();
        return p;
      }
      QJT_UID uid;
      switch (key.n) {
        case kKeyObjectHeader:
          if (ReadUID(p, uid)) {
            if (modified) {
              receiver_->OnModifyObject(uid);
            } else {
              receiver_->OnAddObject(uid);
            }
          }
          break;
        case kKeyChild:
          if (ReadUID(p, uid)) receiver_->OnAddChildRelation(uid);
          break;
        case kKeyStrongChild:
          if (ReadUID(p, uid)) receiver_->OnAddStrongChildRelation(uid);
          break;
        case kKeyParent:
          if (ReadUID(p, uid)) receiver_->OnAddParentRelation(uid);
          break;
        case kKeyStrongParent:
          if (ReadUID(p, uid)) receiver_->OnAddStrongParentRelation(uid);
          break;
        case kKeyDeleteRelation:
          if (ReadUID(p, uid)) receiver_->OnDeleteRelation(uid);
          break;
        case kKeyGeometry:
          p = Geometry(p);
          break;
        case kKeyDeleteGeometry:
          p = Skip(p);
          receiver_->OnDeleteGeometry();
          break;
        default:
          p = Attribute(p, key.n);
          break;
      }
    }
  }

  const char* Attribute(const char* p, std::int32_t n) {
    if (n < 0) {
      p = Skip(p);
      // ~n is -1 - n without overflow for every 32-bit key.
      receiver_->OnDeleteAttribute(static_cast<short>(~n));
      return p;
    }
    const std::uint8_t kind = KindTable::Lookup(kinds_, n);
    // A delivered number lies in 1..32767.
    const auto a = static_cast<short>(n);
    switch (kind) {
      case kKindChar: {
        const char v = cBase64::GetChar(p);
        if (Expect(p, '}')) receiver_->OnSetAttributeChar(a, v);
        break;
      }
      case kKindShort: {
        const short v = cBase64::GetShort(p);
        if (Expect(p, '}')) receiver_->OnSetAttributeShort(a, v);
        break;
      }
      case kKindLong: {
        const std::int32_t v = cBase64::GetLong(p);
        if (Expect(p, '}')) receiver_->OnSetAttributeLong(a, v);
        break;
      }
      case kKindString:
      case kKindDateTime: {
        bool ok = true;
        p = ReadText(p, ok);
        if (ok && Expect(p, '}')) receiver_->OnSetAttributeString(a, text_.c_str());
        break;
      }
      case kKindDouble: {
        const double v = ReadDouble(p);
        if (Expect(p, '}')) receiver_->OnSetAttributeDouble(a, v);
        break;
      }
      case kKindPoint: {
        QJT_Point v;
        if (ReadPoint(p, v) && Expect(p, '}')) receiver_->OnSetAttributePoint(a, v);
        break;
      }
      case kKindUID: {
        QJT_UID v;
        if (ReadUID(p, v)) receiver_->OnSetAttributeUID(a, v);
        break;
      }
      case kKindBool: {
        const bool v = *p == '1';
        if (v) ++p;
        if (Expect(p, '}')) receiver_->OnSetAttributeBool(a, v);
        break;
      }
      case kKindMeasure: {
        QJT_Measure v;
        v.value = cBase64::GetLong(p);
        if (Expect(p, '}')) receiver_->OnSetAttributeMeasure(a, v);
        break;
      }
      case kKindDMeasure: {
        QJT_DMeasure v;
        v.value = ReadDouble(p);
        if (Expect(p, '}')) receiver_->OnSetAttributeDMeasure(a, v);
        break;
      }
      case kKindAngle: {
        QJT_Angle v;
        v.value = cBase64::GetLong(p);
        if (Expect(p, '}')) receiver_->OnSetAttributeAngle(a, v);
        break;
      }
      default:
        p = Skip(p);
        break;  // not delivered, and no fault
    }
    return p;
  }

  const char* Geometry(const char* p) {
    const std::int32_t kind = cBase64::GetLong(p);
    if (!Expect(p, ',')) return p;
    const std::int32_t layer = cBase64::GetLong(p);
    if (!Expect(p, ',')) return p;
    const std::int32_t width = cBase64::GetLong(p);

    // Owned here for the one call: destroyed on every way out.
    QJT_Geometry geometry(GeometryTypeOf(kind));
    geometry.SetLayer(layer);
    geometry.SetWidth(width);

    QJT_Polyline* line = nullptr;
    std::size_t vertices = 0;
    std::size_t polylines = 0;
    for (;;) {
      const char marker = Take(p);
      bool arc = false;
      switch (marker) {
        case kArcVertexFirst:
          arc = true;
          [[fallthrough]];
        case kVertexFirst:
          line = nullptr;
          break;  // starts a polyline (a hole after the outline)
        case kArcVertexNext:
          arc = true;
          break;
        case kVertexNext:
          break;
        case '}':
          receiver_->OnAddGeometry(&geometry);
          return p;
        default:
          // Dropped without a fault; at the end of the text nothing is taken.
          return marker != '\0' ? Skip(p) : p;
      }
      if (vertices == limits_.geometryVertices) return LimitReached(p);
      ++vertices;
      if (line == nullptr) {
        if (polylines == limits_.geometryPolylines) return LimitReached(p);
        ++polylines;
        line = geometry.GetOutline() == nullptr ? geometry.CreateOutline() : geometry.AddHole();
        assert(line != nullptr);
      }
      QJT_Point point;
      if (!ReadPoint(p, point)) return p;
      if (arc) {
        QJT_Arc data;
        if (!Expect(p, ',') || !ReadPoint(p, data.center) || !Expect(p, ',')) return p;
        data.radius = cBase64::GetLong(p);
        line->AddArcVertex(point, data);
      } else {
        line->AddVertex(point);
      }
    }
  }

  QJT_InputInterface* const receiver_;
  unsigned short clientProduct_;
  const KindTable::Codes& kinds_;
  const QJT_DecodeLimits& limits_;
  int error_ = kParseOk;
  std::string text_;  // scratch for text values, reused for the whole parse
};

}  // namespace

int ParseMessage(const char* text, QJT_InputInterface* receiver, unsigned short clientProduct,
                 const KindTable::Codes& kinds, const QJT_DecodeLimits& limits) {
  assert(text != nullptr && receiver != nullptr);
  return Parser(receiver, clientProduct, kinds, limits).Run(text);
}

}  // namespace qjt
