// Reading the message grammar written at the top of the writer. The nesting
// is fixed (top, transaction, command, object, geometry), so each level is
// one function and nothing recurses with the input.
//
// Every step that takes a byte goes through Take, which at the terminating
// NUL returns it without moving: so the end of the text is seen by each
// enclosing level in turn, and nothing past it is ever read.
#include "codec/parser.h"

#include <cassert>
#include <cstdint>
#include <string>

#include "codec/base64.h"
#include "codec/float_read.h"
#include "qjt/geometry.h"

namespace qjt {
namespace {

constexpr std::int32_t kKeyAdded = 1;  // also the transaction at the top
constexpr std::int32_t kKeyModified = 2;
constexpr std::int32_t kKeyDeleted = 3;
constexpr std::int32_t kKeyCommand = 4;
constexpr std::int32_t kKeyTransactionHeader = 991;
constexpr std::int32_t kKeyCommandHeader = 992;
constexpr std::int32_t kKeyDeleteRelation = 993;
constexpr std::int32_t kKeyStrongParent = 994;
constexpr std::int32_t kKeyParent = 995;
constexpr std::int32_t kKeyStrongChild = 996;
constexpr std::int32_t kKeyChild = 997;
constexpr std::int32_t kKeyGeometry = 998;
constexpr std::int32_t kKeyObjectHeader = 999;
constexpr std::int32_t kKeyDeleteGeometry = -999;

constexpr std::size_t kTextReserve = 256;

// The wire numbers of a geometry's kind, mapped back to the kind it was
// written from: 0 open path, 1 closed path, 2 filled, 3 neither.
QJT_Geometry::geom_type GeometryTypeOf(std::int32_t wire) {
  switch (wire) {
    case 2:
      return QJT_Geometry::geom_filled;
    case 3:
      return QJT_Geometry::geom_closed;
    default:
      return QJT_Geometry::geom_path;  // 0, 1 and anything unknown
  }
}

class Parser {
 public:
  Parser(const char* text, QJT_InputInterface* receiver, unsigned short clientProduct,
         const KindTable::Codes& kinds)
      : pos_(text), receiver_(receiver), clientProduct_(clientProduct), kinds_(kinds) {
    text_.reserve(kTextReserve);
  }

  int Run() {
    for (;;) {
      const std::int32_t n = ReadKey();
      if (follower_ == '{') {
        if (n == kKeyAdded) {
          Transaction();
        } else {
          Skip();
        }
      } else {
        if (follower_ != '\0') {
          error_ = kErrNoOpenBrace;
        } else if (n != 0) {
          error_ = kErrStrayKey;
        }
        return error_;
      }
    }
  }

 private:
  // The next byte, taken; at the end of the text the NUL, not taken.
  char Take() {
    const char c = *pos_;
    if (c != '\0') ++pos_;
    return c;
  }

  std::int32_t ReadKey() {
    const std::int32_t n = cBase64::GetLong(pos_);
    follower_ = Take();
    return n;
  }

  // A group ended at follower_ (not "{") after the key "n".
  void GroupEnd(std::int32_t n) {
    if (follower_ == '}') {
      if (n != 0) error_ = kErrStrayKey;
    } else {
      error_ = kErrNoOpenBrace;
    }
  }

  // Passes over everything up to and including the first unescaped "}".
  void Skip() {
    for (;;) {
      const char c = Take();
      if (c == '\0' || c == '}') return;
      if (c == '\\') Take();
    }
  }

  // On a mismatch the byte is taken unexamined (a "}" does not end the
  // skip); at the end of the text nothing is taken.
  bool Expect(char x) {
    const char c = Take();
    if (c == x) return true;
    error_ = x == ',' ? kErrNoComma : kErrNoCloseBrace;
    if (c != '\0') Skip();
    return false;
  }

  bool ReadUID(QJT_UID& uid) {
    uid.type = cBase64::GetShort(pos_);
    if (!Expect(',')) return false;
    uid.id = cBase64::GetId(pos_);
    return Expect('}');
  }

  bool ReadPoint(QJT_Point& point) {
    point.x = cBase64::GetLong(pos_);
    if (!Expect(',')) return false;
    point.y = cBase64::GetLong(pos_);
    return true;
  }

  // Unescapes a text value into text_, up to its "}" (left for the expect)
  // or the end of the text.
  void ReadText() {
    text_.clear();
    for (;;) {
      char c = *pos_;
      if (c == '\0' || c == '}') return;
      ++pos_;
      if (c == '\\') {
        c = *pos_;
        if (c == '\0') return;
        ++pos_;
      }
      text_.push_back(c);
    }
  }

  void Transaction() {
    const std::int32_t n = ReadKey();
    if (follower_ != '{') {
      GroupEnd(n);
      return;
    }
    // Anything else here is read on by the top level, right after this "{".
    if (n != kKeyTransactionHeader) return;
    clientProduct_ = cBase64::GetUShort(pos_);
    if (!Expect('}')) return;
    if (receiver_->OnStartTransaction(clientProduct_) != 0) {
      // The top level reads the refused transaction's steps as its own.
      error_ = kErrRefused;
      return;
    }
    const std::int32_t last = Steps(true);
    GroupEnd(last);
    receiver_->OnEndTransaction(clientProduct_);
  }

  void Command() {
    const std::int32_t m = ReadKey();
    if (follower_ != '{') {
      GroupEnd(m);
      return;
    }
    if (m != kKeyCommandHeader) return;
    const short clientProduct = cBase64::GetShort(pos_);
    if (!Expect(',')) return;
    const unsigned short clientId = cBase64::GetUShort(pos_);
    if (!Expect('}')) return;
    receiver_->OnStartCommand(clientProduct, clientId);
    const std::int32_t last = Steps(false);
    GroupEnd(last);
    receiver_->OnEndCommand();
  }

  // The steps of a transaction or, without commands, of a command. Returns
  // the key before the first follower that is not "{".
  std::int32_t Steps(bool commandsAllowed) {
    for (;;) {
      const std::int32_t n = ReadKey();
      if (follower_ != '{') return n;
      switch (n) {
        case kKeyAdded:
          ObjectUpdate(false);
          break;
        case kKeyModified:
          ObjectUpdate(true);
          break;
        case kKeyDeleted:
          DeletedObject();
          break;
        case kKeyCommand:
          if (commandsAllowed) {
            Command();
          } else {
            Skip();
          }
          break;
        default:
          Skip();
          break;
      }
    }
  }

  void DeletedObject() {
    QJT_UID uid;
    if (ReadUID(uid)) receiver_->OnDeleteObject(uid);
  }

  void ObjectUpdate(bool modified) {
    for (;;) {
      const std::int32_t n = ReadKey();
      if (follower_ != '{') {
        GroupEnd(n);
        receiver_->OnEndObjectUpdate();
        return;
      }
      QJT_UID uid;
      switch (n) {
        case kKeyObjectHeader:
          if (ReadUID(uid)) {
            if (modified) {
              receiver_->OnModifyObject(uid);
            } else {
              receiver_->OnAddObject(uid);
            }
          }
          break;
        case kKeyChild:
          if (ReadUID(uid)) receiver_->OnAddChildRelation(uid);
          break;
        case kKeyStrongChild:
          if (ReadUID(uid)) receiver_->OnAddStrongChildRelation(uid);
          break;
        case kKeyParent:
          if (ReadUID(uid)) receiver_->OnAddParentRelation(uid);
          break;
        case kKeyStrongParent:
          if (ReadUID(uid)) receiver_->OnAddStrongParentRelation(uid);
          break;
        case kKeyDeleteRelation:
          if (ReadUID(uid)) receiver_->OnDeleteRelation(uid);
          break;
        case kKeyGeometry:
          Geometry();
          break;
        case kKeyDeleteGeometry:
          Skip();
          receiver_->OnDeleteGeometry();
          break;
        default:
          Attribute(n);
          break;
      }
    }
  }

  void Attribute(std::int32_t n) {
    if (n < 0) {
      Skip();
      // ~n is -1 - n without overflow for every 32-bit key.
      receiver_->OnDeleteAttribute(static_cast<short>(~n));
      return;
    }
    const std::uint8_t kind = KindTable::Lookup(kinds_, n);
    // A delivered number lies in 1..32767.
    const auto a = static_cast<short>(n);
    switch (kind) {
      case kKindChar: {
        const char v = cBase64::GetChar(pos_);
        if (Expect('}')) receiver_->OnSetAttributeChar(a, v);
        break;
      }
      case kKindShort: {
        const short v = cBase64::GetShort(pos_);
        if (Expect('}')) receiver_->OnSetAttributeShort(a, v);
        break;
      }
      case kKindLong: {
        const std::int32_t v = cBase64::GetLong(pos_);
        if (Expect('}')) receiver_->OnSetAttributeLong(a, v);
        break;
      }
      case kKindString:
      case kKindDateTime:
        ReadText();
        if (Expect('}')) receiver_->OnSetAttributeString(a, text_.c_str());
        break;
      case kKindDouble: {
        const double v = ReadDouble(pos_);
        if (Expect('}')) receiver_->OnSetAttributeDouble(a, v);
        break;
      }
      case kKindPoint: {
        QJT_Point v;
        if (ReadPoint(v) && Expect('}')) receiver_->OnSetAttributePoint(a, v);
        break;
      }
      case kKindUID: {
        QJT_UID v;
        if (ReadUID(v)) receiver_->OnSetAttributeUID(a, v);
        break;
      }
      case kKindBool: {
        const bool v = *pos_ == '1';
        if (v) ++pos_;
        if (Expect('}')) receiver_->OnSetAttributeBool(a, v);
        break;
      }
      case kKindMeasure: {
        QJT_Measure v;
        v.value = cBase64::GetLong(pos_);
        if (Expect('}')) receiver_->OnSetAttributeMeasure(a, v);
        break;
      }
      case kKindDMeasure: {
        QJT_DMeasure v;
        v.value = ReadDouble(pos_);
        if (Expect('}')) receiver_->OnSetAttributeDMeasure(a, v);
        break;
      }
      case kKindAngle: {
        QJT_Angle v;
        v.value = cBase64::GetLong(pos_);
        if (Expect('}')) receiver_->OnSetAttributeAngle(a, v);
        break;
      }
      default:
        Skip();
        break;  // not delivered, and no fault
    }
  }

  void Geometry() {
    const std::int32_t kind = cBase64::GetLong(pos_);
    if (!Expect(',')) return;
    const std::int32_t layer = cBase64::GetLong(pos_);
    if (!Expect(',')) return;
    const std::int32_t width = cBase64::GetLong(pos_);

    // Owned here for the one call: destroyed on every way out.
    QJT_Geometry geometry(GeometryTypeOf(kind));
    geometry.SetLayer(layer);
    geometry.SetWidth(width);

    QJT_Polyline* line = nullptr;
    for (;;) {
      const char marker = Take();
      bool arc = false;
      switch (marker) {
        case '@':
          arc = true;
          [[fallthrough]];
        case '!':
          line = nullptr;
          break;  // starts a polyline (a hole after the outline)
        case '~':
          arc = true;
          break;
        case '`':
          break;
        case '}':
          receiver_->OnAddGeometry(&geometry);
          return;
        default:
          // Dropped without a fault; at the end of the text nothing is taken.
          if (marker != '\0') Skip();
          return;
      }
      if (line == nullptr) {
        line = geometry.GetOutline() == nullptr ? geometry.CreateOutline() : geometry.AddHole();
        assert(line != nullptr);
      }
      QJT_Point point;
      if (!ReadPoint(point)) return;
      if (arc) {
        QJT_Arc data;
        if (!Expect(',') || !ReadPoint(data.center) || !Expect(',')) return;
        data.radius = cBase64::GetLong(pos_);
        line->AddArcVertex(point, data);
      } else {
        line->AddVertex(point);
      }
    }
  }

  const char* pos_;
  QJT_InputInterface* const receiver_;
  unsigned short clientProduct_;
  const KindTable::Codes& kinds_;
  int error_ = kParseOk;
  char follower_ = '\0';
  std::string text_;  // scratch for text values, reused for the whole parse
};

}  // namespace

int ParseMessage(const char* text, QJT_InputInterface* receiver, unsigned short clientProduct,
                 const KindTable::Codes& kinds) {
  assert(text != nullptr && receiver != nullptr);
  return Parser(text, receiver, clientProduct, kinds).Run();
}

}  // namespace qjt
