// The constants of the message format, in one place: the record keys, the
// vertex markers, the bytes that frame every message and the mapping between
// a geometry's kind and its wire number. The grammar that arranges them is
// written at the top of codec/buffer_output.cpp; the writer, the parser, the
// filter and the unscrambler all take them from here.
#ifndef QJT_FORMAT_FORMAT_H
#define QJT_FORMAT_FORMAT_H

#include <cstddef>
#include <cstdint>

#include "format/base64.h"
#include "qjt/geometry.h"

namespace qjt {

// Object type and attribute numbers travel as signed 16-bit numbers, so no
// dictionary entry is numbered above kHighestNumber and its last domain is
// kLastDomain, whose numbers end there (32 * 1000 + 767).
constexpr std::int32_t kHighestNumber = 32767;
constexpr std::int32_t kLastDomain = 32;

// Record keys. Keys are written as S, except the two headers (L); the parser
// reads every key as L, which spells the same digits for these values.
constexpr short kKeyTransaction = 1;  // the one record at the top
constexpr short kKeyAdded = 1;
constexpr short kKeyModified = 2;
constexpr short kKeyDeleted = 3;
constexpr short kKeyCommand = 4;
constexpr std::int32_t kKeyTransactionHeader = 991;
constexpr std::int32_t kKeyCommandHeader = 992;
constexpr short kKeyDeleteRelation = 993;
constexpr short kKeyStrongParent = 994;
constexpr short kKeyParent = 995;
constexpr short kKeyStrongChild = 996;
constexpr short kKeyChild = 997;
constexpr short kKeyGeometry = 998;
constexpr short kKeyObjectHeader = 999;
// A deleted geometry is the deleted attribute kKeyGeometry: -1 - 998.
constexpr short kKeyDeleteGeometry = -1 - kKeyGeometry;

// The format's own keys, which no dictionary attribute may use, are the
// whole range kKeyTransactionHeader .. kKeyObjectHeader.
static_assert(kKeyObjectHeader - kKeyTransactionHeader == 8, "the format's own keys are contiguous");
inline bool IsRecordKey(std::int32_t key) { return key >= kKeyTransactionHeader && key <= kKeyObjectHeader; }

// Inside an object the keys 993..999 are the object's header, its
// relations and its geometry; a negative key is a deleted attribute (-999
// the deleted geometry) and any other key an attribute's value.
inline bool IsObjectRecordKey(std::int32_t key) {
  return key >= kKeyDeleteRelation && key <= kKeyObjectHeader;
}

// Which attribute numbers come back from a message as they were sent. A set
// of "a" is keyed S(a): it comes back for 1..32767 but the object's own
// record keys; a negative "a" reads back as a deletion, and 0 is never
// delivered.
inline bool CarriesSetAttribute(std::int32_t a) {
  return a >= 1 && a <= kHighestNumber && !IsObjectRecordKey(a);
}
// A deletion of "a" is keyed S(-1 - a): it comes back for 0..32766 but 998,
// whose key is the deleted geometry's. For 32767 the key is the short form
// of -32768, which reads back as another number; a negative "a" gives a
// key that reads back as a set.
inline bool CarriesDeleteAttribute(std::int32_t a) {
  return a >= 0 && a < kHighestNumber && -1 - a != kKeyDeleteGeometry;
}

// Keys are written in the short form and read in the long form, which
// spell every short but -32768 alike (the short form wraps -32768 round to
// "B", which the long form reads as -2^31). A key read outside -32767..32767
// is too wide for its field: its record cannot be known.
inline bool KeyFits(std::int32_t key) { return key >= -32767 && key <= 32767; }

// Vertex markers: the first vertex of a polyline (a hole after the outline)
// and every later one, plain or arc.
constexpr char kVertexFirst = '!';
constexpr char kVertexNext = '`';
constexpr char kArcVertexFirst = '@';
constexpr char kArcVertexNext = '~';

// Every message begins S(kKeyTransaction) "{" and ends "}": the bytes the
// unscrambler assumes to recover the keys.
constexpr char kMessageFirst = 'C';
constexpr char kMessageSecond = '{';
constexpr char kMessageLast = '}';
static_assert(cBase64::kAlphabet[2 * kKeyTransaction] == kMessageFirst, "S(kKeyTransaction) is one digit");

// Whether the "n" bytes at "m" are framed as a message: only such a text
// comes back unchanged from scrambling and unscrambling.
inline bool HasMessageFraming(const char* m, std::size_t n) {
  return n >= 3 && m[0] == kMessageFirst && m[1] == kMessageSecond && m[n - 1] == kMessageLast;
}

// A geometry's kind on the wire: 0 open path, 1 closed path, 2 filled,
// 3 neither.
constexpr std::int32_t kWireOpenPath = 0;
constexpr std::int32_t kWireClosedPath = 1;
constexpr std::int32_t kWireFilled = 2;
constexpr std::int32_t kWireNeither = 3;

inline std::int32_t WireGeometryKind(const QJT_Geometry& geometry) {
  if (geometry.IsPath()) return geometry.IsClosed() ? kWireClosedPath : kWireOpenPath;
  return geometry.IsFilled() ? kWireFilled : kWireNeither;
}

// The kind a geometry read from the wire is made with. Both paths come back
// as geom_path (whether one is closed follows from its outline), and so does
// any number not written.
inline QJT_Geometry::geom_type GeometryTypeOf(std::int32_t wire) {
  switch (wire) {
    case kWireFilled:
      return QJT_Geometry::geom_filled;
    case kWireNeither:
      return QJT_Geometry::geom_closed;
    default:
      return QJT_Geometry::geom_path;
  }
}

}  // namespace qjt

#endif  // QJT_FORMAT_FORMAT_H
