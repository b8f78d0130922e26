// Reading the message grammar written at the top of the writer, with the
// keys and markers of format/format.h. The nesting
// is fixed (top, transaction, command, object, geometry), so each level is
// one function and nothing recurses with the input.
//
// Every step that takes a byte sees the terminating NUL without moving past
// it (as Take does): so the end of the text is seen by each enclosing level
// in turn, and nothing past it is ever read.
#include "codec/parser.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "codec/float_read.h"
#include "codec/text_scan.h"
#include "core/thread_loan.h"
#include "format/base64.h"
#include "format/format.h"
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
  const char* wide;  // a key too wide for its field: its first digit; else null
};

// The value of every key of one or two digits, by its unsigned form: one
// load in place of the sign's arithmetic.
constexpr std::array<std::int32_t, 4096> MakeShortKeys() {
  std::array<std::int32_t, 4096> keys{};
  for (std::uint32_t z = 0; z < 4096; ++z) keys[z] = cBase64::LongOfUnsigned(z);
  return keys;
}
constexpr std::array<std::int32_t, 4096> kShortKeys = MakeShortKeys();

// Keys are short: nearly every one is one or two digits and a "{", read
// here without the general reader's loop. Each byte is looked at only when
// the one before it was a digit, so the NUL is never passed.
inline Key ReadKey(const char*& p) {
  const std::uint8_t d0 = cBase64::Digit(p[0]);
  if (d0 != cBase64::kNotDigit) {
    const std::uint8_t d1 = cBase64::Digit(p[1]);
    if (d1 == cBase64::kNotDigit) {
      // "B" is left to the general reader: in the long form it is -2^31.
      if (p[1] == '{' && d0 != 1) {
        p += 2;
        return Key{kShortKeys[d0], '{', nullptr};
      }
    } else if (p[2] == '{') {
      // Of two digits only "AB" is too wide: -2^31 again.
      const std::uint32_t z = static_cast<std::uint32_t>(d0) << 6 | d1;
      const char* const first = p;
      p += 3;
      return Key{kShortKeys[z], '{', z == 1 ? first : nullptr};
    }
  }
  Key key;
  const char* const first = p;
  bool over = false;
  key.n = cBase64::GetLongChecked(p, over);
  key.wide = over || !KeyFits(key.n) ? first : nullptr;
  key.follower = Take(p);
  return key;
}

#if defined(__GNUC__)
#define QJT_COLD __attribute__((noinline, cold))
#else
#define QJT_COLD
#endif

// The receiver of a check: every call an inline no-op, so that a check
// makes none (and lends no text or geometry).
struct NoReceiver {
  int OnStartTransaction(unsigned short) { return 0; }
  template <class... A>
  void OnEndTransaction(const A&...) {}
  template <class... A>
  void OnStartCommand(const A&...) {}
  template <class... A>
  void OnEndCommand(const A&...) {}
  template <class... A>
  void OnAddObject(const A&...) {}
  template <class... A>
  void OnModifyObject(const A&...) {}
  template <class... A>
  void OnDeleteObject(const A&...) {}
  template <class... A>
  void OnEndObjectUpdate(const A&...) {}
  template <class... A>
  void OnAddChildRelation(const A&...) {}
  template <class... A>
  void OnAddStrongChildRelation(const A&...) {}
  template <class... A>
  void OnAddParentRelation(const A&...) {}
  template <class... A>
  void OnAddStrongParentRelation(const A&...) {}
  template <class... A>
  void OnDeleteRelation(const A&...) {}
  template <class... A>
  void OnAddGeometry(const A&...) {}
  template <class... A>
  void OnDeleteGeometry(const A&...) {}
  template <class... A>
  void OnDeleteAttribute(const A&...) {}
  template <class... A>
  void OnSetAttributeChar(const A&...) {}
  template <class... A>
  void OnSetAttributeShort(const A&...) {}
  template <class... A>
  void OnSetAttributeLong(const A&...) {}
  template <class... A>
  void OnSetAttributeString(const A&...) {}
  template <class... A>
  void OnSetAttributeDouble(const A&...) {}
  template <class... A>
  void OnSetAttributePoint(const A&...) {}
  template <class... A>
  void OnSetAttributeUID(const A&...) {}
  template <class... A>
  void OnSetAttributeBool(const A&...) {}
  template <class... A>
  void OnSetAttributeMeasure(const A&...) {}
  template <class... A>
  void OnSetAttributeDMeasure(const A&...) {}
  template <class... A>
  void OnSetAttributeAngle(const A&...) {}
};

// The geometry of a check, which builds none.
struct NoGeometry {
  explicit NoGeometry(QJT_Geometry::geom_type) {}
  void SetLayer(std::int32_t) {}
  void SetWidth(std::int32_t) {}
};

// Where a fault stands is known at the place that finds it, so each reading
// step is told the kind of record it reads (a constant once inlined); the
// object and attribute numbers are the only state kept for the report.
//
// Receiver is QJT_InputInterface to deliver, or NoReceiver to check: a
// check reads and judges every byte alike but converts no value it need
// not report (only keys and object headers), copies no text and builds no
// geometry.
template <class Receiver>
class Parser {
  static constexpr bool kDelivers = !std::is_same<Receiver, NoReceiver>::value;

 public:
  Parser(Receiver* receiver, unsigned short clientProduct, const KindTable::Codes& kinds,
         const QJT_DecodeLimits& limits, const char* text, const char* end, QJT_DecodeReport& report,
         std::string& scratch)
      : receiver_(receiver),
        clientProduct_(clientProduct),
        kinds_(kinds),
        limits_(limits),
        start_(text),
        end_(end),
        report_(report),
        text_(scratch) {
    text_.reserve(kTextReserve);
  }

  QJT_Fault Run(const char* p) {
    for (;;) {
      const Key key = ReadKey(p);
      if (key.follower == '{') {
        if (key.wide != nullptr) {
          p = WideKey(key, p, QJT_RecordMessage);
        } else {
          p = key.n == kKeyTransaction ? Transaction(p) : Skip(p);
        }
      } else {
        if (key.wide != nullptr) Fault(QJT_FaultBadNumber, key.wide, '\0', QJT_RecordMessage);
        if (key.follower != '\0') {
          Fault(QJT_FaultUnexpectedByte, p - 1, '{', QJT_RecordMessage);
          report_.skippedBytes += std::strlen(p - 1);  // the rest is not read
        } else if (key.n != 0) {
          Fault(QJT_FaultTextEnds, p, '{', QJT_RecordMessage);
        }
        return report_.fault;
      }
    }
  }

 private:
  // The receiver, for one call that is counted as delivered.
  Receiver& Call() {
    if (kDelivers) ++report_.calls;  // a check's count is 0
    return *receiver_;
  }

  // Keeps the first fault and where it stood; later ones are only counted.
  QJT_COLD void Fault(QJT_Fault kind, const char* at, char expected, QJT_RecordKind record) {
    if (report_.fault != QJT_FaultNone) return;
    report_.fault = kind;
    report_.offset = at - start_;
    report_.found = *at;
    report_.expected = expected;
    report_.record = record;
    const bool inObject = record == QJT_RecordObject || record == QJT_RecordAttribute ||
                          record == QJT_RecordRelation || record == QJT_RecordGeometry;
    report_.inObject = inObject && inObject_;
    if (report_.inObject) report_.object = object_;
    if (record == QJT_RecordAttribute) report_.attribute = attribute_;
  }

  // A group ended at a follower other than "{"; "p" stands after it.
  void GroupEnd(const Key& key, const char* p, QJT_RecordKind record) {
    if (key.wide != nullptr) Fault(QJT_FaultBadNumber, key.wide, '\0', record);
    if (key.follower == '}') {
      if (key.n != 0) Fault(QJT_FaultUnexpectedByte, p - 1, '{', record);
    } else if (key.follower == '\0') {
      Fault(QJT_FaultTextEnds, p, '}', record);
    } else {
      Fault(QJT_FaultUnexpectedByte, p - 1, '{', record);
    }
  }

  // Every limit is reached here, by the value or vertex at "at": the record
  // that would pass it is then skipped from "p" to its "}", as a malformed
  // one is.
  QJT_COLD const char* LimitReached(const char* at, const char* p, QJT_RecordKind record) {
    Fault(QJT_FaultLimit, at, '\0', record);
    const char* const after = Skip(p);
    report_.skippedBytes += static_cast<std::uint64_t>(after - p);
    return after;
  }

  // On a mismatch the byte is taken unexamined (a "}" does not end the
  // skip); at the end of the text nothing is taken.
  bool Expect(const char*& p, char x, QJT_RecordKind record) {
    if (*p == x) {
      ++p;
      return true;
    }
    p = Mismatch(p, x, record);
    return false;
  }

  QJT_COLD const char* Mismatch(const char* p, char x, QJT_RecordKind record) {
    if (*p == '\0') {
      Fault(QJT_FaultTextEnds, p, x, record);
      return p;
    }
    if (record == QJT_RecordAttribute) {
      Fault(QJT_FaultValueForm, p, x, record);
      ++report_.formDropped;
    } else {
      Fault(QJT_FaultUnexpectedByte, p, x, record);
    }
    const char* const after = Skip(p + 1);
    report_.skippedBytes += static_cast<std::uint64_t>(after - p);
    return after;
  }

  // The one reader of the message's integers: "Get" reads the form of one
  // field at "p" (codec/base64.h); without "kValue" it is passed over by
  // "Pass", which judges its width alike, and read as 0. A number wider
  // than its field leaves its first digit in "wide", unless an earlier
  // number of the record did.
  template <typename T, T (*Get)(const char*&, bool&), void (*Pass)(const char*&, bool&), bool kValue>
  static T Number(const char*& p, const char*& wide) {
    const char* const first = p;
    bool over = false;
    T value{};
    if constexpr (kValue) {
      value = Get(p, over);
    } else {
      Pass(p, over);
    }
    if (over && wide == nullptr) wide = first;
    return value;
  }

  // False, with the fault recorded at "wide", when a number of the record
  // read to its end was too wide for its field; the record then makes no
  // call.
  bool Fits(const char* wide, QJT_RecordKind record) {
    if (wide == nullptr) return true;
    TooWide(wide, record);
    return false;
  }

  QJT_COLD void TooWide(const char* wide, QJT_RecordKind record) {
    if (record == QJT_RecordAttribute) {
      Fault(QJT_FaultValueForm, wide, '\0', record);
      ++report_.formDropped;
    } else {
      Fault(QJT_FaultBadNumber, wide, '\0', record);
    }
  }

  // A key too wide for its field names no record that can be known: the
  // record is passed over from "p", after its "{", to its "}".
  QJT_COLD const char* WideKey(const Key& key, const char* p, QJT_RecordKind record) {
    Fault(QJT_FaultBadNumber, key.wide, '\0', record);
    const char* const after = Skip(p);
    report_.skippedBytes += static_cast<std::uint64_t>(after - p);
    return after;
  }

  static char Char(const char*& p, const char*& wide) {
    return Number<char, cBase64::GetCharChecked, cBase64::SkipChar, kDelivers>(p, wide);
  }
  template <bool kValue = kDelivers>
  static short Short(const char*& p, const char*& wide) {
    return Number<short, cBase64::GetShortChecked, cBase64::SkipShort, kValue>(p, wide);
  }
  static unsigned short UShort(const char*& p, const char*& wide) {
    return Number<unsigned short, cBase64::GetUShortChecked, cBase64::SkipShort, kDelivers>(p, wide);
  }
  static std::int32_t Long(const char*& p, const char*& wide) {
    return Number<std::int32_t, cBase64::GetLongChecked, cBase64::SkipLong, kDelivers>(p, wide);
  }
  // An id passed over is mostly its longest form (11 digits): its digits
  // are found a block at a time.
  template <bool kValue = kDelivers>
  std::uint64_t Id(const char*& p, const char*& wide) const {
    if (kValue) return Number<std::uint64_t, cBase64::GetIdChecked, nullptr, true>(p, wide);
    const char* const first = p;
    p = SkipDigits(p, end_);
    if (cBase64::IdTooWide(first, p - first) && wide == nullptr) wide = first;
    return 0;
  }

  // With "kValue", the UID is read even by a check (an object header's,
  // which a fault inside the object reports).
  template <bool kValue = kDelivers>
  bool ReadUID(const char*& p, QJT_UID& uid, QJT_RecordKind record) {
    const char* wide = nullptr;
    uid.type = Short<kValue>(p, wide);
    if (!Expect(p, ',', record)) return false;
    uid.id = Id<kValue>(p, wide);
    return Expect(p, '}', record) && Fits(wide, record);
  }

  bool ReadPoint(const char*& p, QJT_Point& point, const char*& wide, QJT_RecordKind record) {
    point.x = Long(p, wide);
    if (!Expect(p, ',', record)) return false;
    point.y = Long(p, wide);
    return true;
  }

  // Unescapes a text value into text_ (a check only counts its bytes), up
  // to its "}" (left for the expect) or the end of the text. Runs without a
  // "\" are appended whole. A text longer than the limit clears "ok" and is
  // skipped past its "}".
  const char* ReadText(const char* p, bool& ok) {
    const char* const value = p;
    if (kDelivers) text_.clear();
    std::size_t size = 0;
    const std::size_t limit = limits_.textBytes;
    for (;;) {
      const char* run = p;
      p = SkipTextRun(p, end_);
      char c = *p;
      const auto length = static_cast<std::size_t>(p - run);
      if (length > limit - size) {
        ok = false;
        return LimitReached(value, p, QJT_RecordAttribute);
      }
      if (kDelivers) text_.append(run, length);
      size += length;
      if (c != '\\') return p;
      if (size == limit) {
        ok = false;
        return LimitReached(value, p,
                            QJT_RecordAttribute);  // from the "\", which the skip reads as the escape it is
      }
      c = *++p;
      if (c == '\0') return p;
      if (kDelivers) text_.push_back(c);
      ++size;
      ++p;
    }
  }

  const char* Transaction(const char* p) {
    const Key key = ReadKey(p);
    if (key.follower != '{') {
      GroupEnd(key, p, QJT_RecordTransaction);
      return p;
    }
    if (key.wide != nullptr) return WideKey(key, p, QJT_RecordTransaction);
    // Anything else here is read on by the top level, right after this "{".
    if (key.n != kKeyTransactionHeader) return p;
    const char* wide = nullptr;
    clientProduct_ = UShort(p, wide);
    if (!Expect(p, '}', QJT_RecordTransaction) || !Fits(wide, QJT_RecordTransaction)) return p;
    if (Call().OnStartTransaction(clientProduct_) != 0) {
      // The top level reads the refused transaction's steps as its own.
      Fault(QJT_FaultRefused, p, '\0', QJT_RecordTransaction);
      return p;
    }
    Key last;
    p = Steps(p, true, last);
    GroupEnd(last, p, QJT_RecordTransaction);
    Call().OnEndTransaction(clientProduct_);
    return p;
  }

  const char* Command(const char* p) {
    const Key key = ReadKey(p);
    if (key.follower != '{') {
      GroupEnd(key, p, QJT_RecordCommand);
      return p;
    }
    if (key.wide != nullptr) return WideKey(key, p, QJT_RecordCommand);
    if (key.n != kKeyCommandHeader) return p;
    const char* wide = nullptr;
    const short clientProduct = Short(p, wide);
    if (!Expect(p, ',', QJT_RecordCommand)) return p;
    const unsigned short clientId = UShort(p, wide);
    if (!Expect(p, '}', QJT_RecordCommand) || !Fits(wide, QJT_RecordCommand)) return p;
    Call().OnStartCommand(clientProduct, clientId);
    Key last;
    p = Steps(p, false, last);
    GroupEnd(last, p, QJT_RecordCommand);
    Call().OnEndCommand();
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
      if (key.wide != nullptr) {
        p = WideKey(key, p, commandsAllowed ? QJT_RecordTransaction : QJT_RecordCommand);
        continue;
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
          if (ReadUID(p, uid, QJT_RecordDeletedObject)) Call().OnDeleteObject(uid);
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
    inObject_ = false;
    for (;;) {
      const Key key = ReadKey(p);
      if (key.follower != '{') {
        GroupEnd(key, p, QJT_RecordObject);
        Call().OnEndObjectUpdate();
        return p;
      }
      if (key.wide != nullptr) {
        p = WideKey(key, p, QJT_RecordObject);
        continue;
      }
      QJT_UID uid;
      switch (key.n) {
        case kKeyObjectHeader:
          if (ReadUID<true>(p, uid, QJT_RecordObject)) {
            object_ = uid;
            inObject_ = true;
            if (modified) {
              Call().OnModifyObject(uid);
            } else {
              Call().OnAddObject(uid);
            }
          }
          break;
        case kKeyChild:
          if (ReadUID(p, uid, QJT_RecordRelation)) Call().OnAddChildRelation(uid);
          break;
        case kKeyStrongChild:
          if (ReadUID(p, uid, QJT_RecordRelation)) Call().OnAddStrongChildRelation(uid);
          break;
        case kKeyParent:
          if (ReadUID(p, uid, QJT_RecordRelation)) Call().OnAddParentRelation(uid);
          break;
        case kKeyStrongParent:
          if (ReadUID(p, uid, QJT_RecordRelation)) Call().OnAddStrongParentRelation(uid);
          break;
        case kKeyDeleteRelation:
          if (ReadUID(p, uid, QJT_RecordRelation)) Call().OnDeleteRelation(uid);
          break;
        case kKeyGeometry:
          p = Geometry(p);
          break;
        case kKeyDeleteGeometry:
          p = Skip(p);
          Call().OnDeleteGeometry();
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
      Call().OnDeleteAttribute(static_cast<short>(~n));
      return p;
    }
    constexpr QJT_RecordKind kAt = QJT_RecordAttribute;
    attribute_ = n;
    const std::uint8_t kind = KindTable::Lookup(kinds_, n);
    // A delivered number lies in 1..32767.
    const auto a = static_cast<short>(n);
    const char* wide = nullptr;
    switch (kind) {
      case kKindChar: {
        const char v = Char(p, wide);
        if (Expect(p, '}', kAt) && Fits(wide, kAt)) Call().OnSetAttributeChar(a, v);
        break;
      }
      case kKindShort: {
        const short v = Short(p, wide);
        if (Expect(p, '}', kAt) && Fits(wide, kAt)) Call().OnSetAttributeShort(a, v);
        break;
      }
      case kKindLong: {
        const std::int32_t v = Long(p, wide);
        if (Expect(p, '}', kAt) && Fits(wide, kAt)) Call().OnSetAttributeLong(a, v);
        break;
      }
      case kKindString:
      case kKindDateTime: {
        bool ok = true;
        p = ReadText(p, ok);
        if (ok && Expect(p, '}', kAt)) Call().OnSetAttributeString(a, Text());
        break;
      }
      case kKindDouble: {
        const double v = Double(p);
        if (Expect(p, '}', kAt)) Call().OnSetAttributeDouble(a, v);
        break;
      }
      case kKindPoint: {
        QJT_Point v;
        if (ReadPoint(p, v, wide, kAt) && Expect(p, '}', kAt) && Fits(wide, kAt)) {
          Call().OnSetAttributePoint(a, v);
        }
        break;
      }
      case kKindUID: {
        QJT_UID v;
        if (ReadUID(p, v, kAt)) Call().OnSetAttributeUID(a, v);
        break;
      }
      case kKindBool: {
        const bool v = *p == '1';
        if (v) ++p;
        if (Expect(p, '}', kAt)) Call().OnSetAttributeBool(a, v);
        break;
      }
      case kKindMeasure: {
        QJT_Measure v;
        v.value = Long(p, wide);
        if (Expect(p, '}', kAt) && Fits(wide, kAt)) Call().OnSetAttributeMeasure(a, v);
        break;
      }
      case kKindDMeasure: {
        QJT_DMeasure v;
        v.value = Double(p);
        if (Expect(p, '}', kAt)) Call().OnSetAttributeDMeasure(a, v);
        break;
      }
      case kKindAngle: {
        QJT_Angle v;
        v.value = Long(p, wide);
        if (Expect(p, '}', kAt) && Fits(wide, kAt)) Call().OnSetAttributeAngle(a, v);
        break;
      }
      default:
        p = Skip(p);
        NoKind(n);
        break;  // not delivered, and no fault
    }
    return p;
  }

  // The text read last, as lent to the receiver.
  const char* Text() const { return kDelivers ? text_.c_str() : nullptr; }

  double Double(const char*& p) const {
    if (kDelivers) return ReadDouble(p);
    SkipDouble(p, end_);
    return 0.0;
  }

  QJT_COLD void NoKind(std::int32_t n) {
    if (report_.noKindDropped++ == 0) report_.firstNoKindAttribute = n;
  }

  const char* Geometry(const char* p) {
    constexpr QJT_RecordKind kAt = QJT_RecordGeometry;
    const char* wide = nullptr;
    const std::int32_t kind = Long(p, wide);
    if (!Expect(p, ',', kAt)) return p;
    const std::int32_t layer = Long(p, wide);
    if (!Expect(p, ',', kAt)) return p;
    const std::int32_t width = Long(p, wide);

    // Owned here for the one call: destroyed on every way out.
    std::conditional_t<kDelivers, QJT_Geometry, NoGeometry> geometry(GeometryTypeOf(kind));
    geometry.SetLayer(layer);
    geometry.SetWidth(width);

    QJT_Polyline* line = nullptr;
    bool first = true;  // the next vertex starts a polyline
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
          first = true;
          break;  // starts a polyline (a hole after the outline)
        case kArcVertexNext:
          arc = true;
          break;
        case kVertexNext:
          break;
        case '}':
          if (Fits(wide, kAt)) Call().OnAddGeometry(&geometry);
          return p;
        default:
          return BadMarker(p, marker);
      }
      if (vertices == limits_.geometryVertices) return LimitReached(p - 1, p, kAt);
      ++vertices;
      if (first) {
        if (polylines == limits_.geometryPolylines) return LimitReached(p - 1, p, kAt);
        ++polylines;
        first = false;
        if constexpr (kDelivers) {
          line = geometry.GetOutline() == nullptr ? geometry.CreateOutline() : geometry.AddHole();
          assert(line != nullptr);
        }
      }
      QJT_Point point;
      if (!ReadPoint(p, point, wide, kAt)) return p;
      if (arc) {
        QJT_Arc data;
        if (!Expect(p, ',', kAt) || !ReadPoint(p, data.center, wide, kAt) || !Expect(p, ',', kAt)) return p;
        data.radius = Long(p, wide);
        if constexpr (kDelivers) line->AddArcVertex(point, data);
      } else if constexpr (kDelivers) {
        line->AddVertex(point);
      }
    }
  }

  // A byte that is no vertex marker drops the geometry: "p" stands after
  // it, or at the end of the text, where nothing was taken.
  QJT_COLD const char* BadMarker(const char* p, char marker) {
    if (marker == '\0') {
      Fault(QJT_FaultTextEnds, p, '}', QJT_RecordGeometry);
      return p;
    }
    Fault(QJT_FaultUnexpectedByte, p - 1, '\0', QJT_RecordGeometry);
    const char* const after = Skip(p);
    report_.skippedBytes += static_cast<std::uint64_t>(after - (p - 1));
    return after;
  }

  Receiver* const receiver_;
  unsigned short clientProduct_;
  const KindTable::Codes& kinds_;
  const QJT_DecodeLimits& limits_;
  const char* const start_;
  const char* const end_;  // the terminator
  QJT_DecodeReport& report_;
  bool inObject_ = false;       // an object header of the current object was read:
  QJT_UID object_;              // the last one
  std::int32_t attribute_ = 0;  // the number of the last attribute value read
  std::string& text_;           // scratch for text values (TextScratch's)
};

// The text scratch of the calling thread, kept from parse to parse (see
// ThreadLoan). One grown past kKeep by a long text is given back after its
// parse.
class TextScratch {
 public:
  TextScratch() = default;
  ~TextScratch() {
    std::string& text = loan_.get();
    if (loan_.IsThreads() && text.capacity() > kKeep) std::string().swap(text);
  }
  TextScratch(const TextScratch&) = delete;
  TextScratch& operator=(const TextScratch&) = delete;

  std::string& text() { return loan_.get(); }

 private:
  static constexpr std::size_t kKeep = 64 * 1024;

  ThreadLoan<std::string, TextScratch> loan_;
};

}  // namespace

QJT_Fault ParseMessage(const char* text, std::size_t length, QJT_InputInterface* receiver,
                       unsigned short clientProduct, const KindTable::Codes& kinds, QJT_DecodeReport& report,
                       const QJT_DecodeLimits& limits) {
  assert(text != nullptr && receiver != nullptr && text[length] == '\0');
  report = QJT_DecodeReport();
  TextScratch scratch;
  return Parser<QJT_InputInterface>(receiver, clientProduct, kinds, limits, text, text + length, report,
                                    scratch.text())
      .Run(text);
}

QJT_Fault ParseMessage(const char* text, QJT_InputInterface* receiver, unsigned short clientProduct,
                       const KindTable::Codes& kinds, QJT_DecodeReport& report,
                       const QJT_DecodeLimits& limits) {
  assert(text != nullptr);
  return ParseMessage(text, std::strlen(text), receiver, clientProduct, kinds, report, limits);
}

QJT_Fault CheckMessage(const char* text, std::size_t length, unsigned short clientProduct,
                       const KindTable::Codes& kinds, QJT_DecodeReport& report,
                       const QJT_DecodeLimits& limits) {
  assert(text != nullptr && text[length] == '\0');
  report = QJT_DecodeReport();
  NoReceiver none;
  TextScratch scratch;
  Parser<NoReceiver> parser(&none, clientProduct, kinds, limits, text, text + length, report, scratch.text());
  const QJT_Fault fault = parser.Run(text);
  report.calls = 0;
  return fault;
}

QJT_Fault CheckMessage(const char* text, unsigned short clientProduct, const KindTable::Codes& kinds,
                       QJT_DecodeReport& report, const QJT_DecodeLimits& limits) {
  assert(text != nullptr);
  return CheckMessage(text, std::strlen(text), clientProduct, kinds, report, limits);
}

}  // namespace qjt
