// The message text, before scrambling. Numbers are base-64 digit strings
// (format/base64.h): S short, L long, US unsigned short, C char, ID id; a
// zero S, L, US or C is written as no digits at all. D is a double in
// decimal (codec/float_format.h); T a text with "}" and "\" escaped by "\".
// A record is a key, "{", its content, "}"; keys are S unless shown as L.
//
//   message     := S(1) "{" L(991) "{" US(clientProduct) "}" step* "}"
//   step        := object | deleted | command
//   command     := S(4) "{" L(992) "{" S(clientProduct) "," US(clientId) "}"
//                  (object | deleted)* "}"
//   object      := (S(1) added | S(2) modified) "{" S(999) "{" uid "}" item* "}"
//   deleted     := S(3) "{" uid "}"
//   uid         := S(type) "," ID(id)
//   item        := S(a) "{" value "}"             attribute a (a long: L(a))
//                | S(-1 - a) "{" "}"              deleted attribute a
//                | S(997 | 996 | 995 | 994 | 993) "{" uid "}"
//                                                 child, strong child, parent,
//                                                 strong parent, deleted relation
//                | S(998) "{" L(kind) "," L(layer) "," L(width) vertex* "}"
//                | S(-999) "{" "}"                deleted geometry
//   value       := C | S | L | D | T | L(x) "," L(y) | "1" (true) | "" (false)
//                | uid
//   vertex      := ("!" first | "`") L(x) "," L(y)
//                | ("@" first | "~") L(x) "," L(y) "," L(cx) "," L(cy) "," L(r)
//
// Geometry kind: 0 open path, 1 closed path, 2 filled, 3 neither. The
// vertices are those of the outline, then of each hole; "first" marks the
// first vertex of a polyline, so empty polylines leave no trace.
//
// The keys, the vertex markers and the kind numbers are defined once, in
// format/format.h.
#include "codec/buffer_output.h"

#include <cstdint>

#include "codec/float_format.h"
#include "format/format.h"
#include "geometry/arc_vertex.h"
#include "qjt/geometry.h"

using qjt::cBase64;

namespace {

constexpr std::size_t kS = cBase64::kShortMax;
constexpr std::size_t kL = cBase64::kLongMax;
constexpr std::size_t kUS = cBase64::kUShortMax;
constexpr std::size_t kC = cBase64::kCharMax;
constexpr std::size_t kUid = cBase64::kShortMax + 1 + cBase64::kIdMax;
constexpr std::size_t kD = qjt::kDoubleMax;

char* PutUid(char* p, QJT_UID uid) {
  p = cBase64::PutShort(p, uid.type);
  *p++ = ',';
  return cBase64::PutId(p, uid.id);
}

}  // namespace

QJT_BufferOutput::~QJT_BufferOutput() = default;

void QJT_BufferOutput::ClearText() { textLength = 0; }

int QJT_BufferOutput::StartTransaction() {
  ClearText();
  Reset();
  firstEnd = kNotEnded;
  char* p = Room(kS + 1 + kL + 1 + kUS + 1);
  p = cBase64::PutShort(p, qjt::kKeyTransaction);
  *p++ = '{';
  p = cBase64::PutLong(p, qjt::kKeyTransactionHeader);
  *p++ = '{';
  p = cBase64::PutUShort(p, clientProduct);
  *p++ = '}';
  Commit(p);
  return 0;
}

int QJT_BufferOutput::EndTransaction() {
  char* p = Room(2);
  *p++ = '}';
  *p++ = '\0';
  Commit(p);
  // Whatever follows the first NUL (records written after an earlier
  // EndTransaction) is not part of the text.
  if (firstEnd == kNotEnded) firstEnd = Measure() - 1;
  textLength = firstEnd;
  return 0;
}

std::string QJT_BufferOutput::Text() const {
  std::string text(textLength, '\0');
  CopyText(&text[0]);
  return text;
}

int QJT_BufferOutput::StartCommand(short commandProduct, unsigned short clientId) {
  char* p = Room(kS + 1 + kL + 1 + kS + 1 + kUS + 1);
  p = cBase64::PutShort(p, qjt::kKeyCommand);
  *p++ = '{';
  p = cBase64::PutLong(p, qjt::kKeyCommandHeader);
  *p++ = '{';
  p = cBase64::PutShort(p, commandProduct);
  *p++ = ',';
  p = cBase64::PutUShort(p, clientId);
  *p++ = '}';
  Commit(p);
  return 0;
}

int QJT_BufferOutput::EndCommand() { return CloseRecord(); }

int QJT_BufferOutput::ObjectRecord(short key, QJT_UID object) {
  char* p = Room(kS + 1 + kS + 1 + kUid + 1);
  p = cBase64::PutShort(p, key);
  *p++ = '{';
  p = cBase64::PutShort(p, qjt::kKeyObjectHeader);
  *p++ = '{';
  p = PutUid(p, object);
  *p++ = '}';
  Commit(p);
  return 0;
}

int QJT_BufferOutput::AddObject(QJT_UID object) { return ObjectRecord(qjt::kKeyAdded, object); }

int QJT_BufferOutput::ModifyObject(QJT_UID object) { return ObjectRecord(qjt::kKeyModified, object); }

int QJT_BufferOutput::CloseRecord() {
  char* p = Room(1);
  *p++ = '}';
  Commit(p);
  return 0;
}

int QJT_BufferOutput::EndObjectUpdate() { return CloseRecord(); }

int QJT_BufferOutput::RelationRecord(short key, QJT_UID other) {
  char* p = Room(kS + 1 + kUid + 1);
  p = cBase64::PutShort(p, key);
  *p++ = '{';
  p = PutUid(p, other);
  *p++ = '}';
  Commit(p);
  return 0;
}

int QJT_BufferOutput::DeleteObject(QJT_UID object) { return RelationRecord(qjt::kKeyDeleted, object); }

int QJT_BufferOutput::SetAttributeChar(short attribute, char value) {
  char* p = Room(kS + 1 + kC + 1);
  p = cBase64::PutShort(p, attribute);
  *p++ = '{';
  p = cBase64::PutChar(p, value);
  *p++ = '}';
  Commit(p);
  return 0;
}

int QJT_BufferOutput::SetAttributeShort(short attribute, short value) {
  char* p = Room(kS + 1 + kS + 1);
  p = cBase64::PutShort(p, attribute);
  *p++ = '{';
  p = cBase64::PutShort(p, value);
  *p++ = '}';
  Commit(p);
  return 0;
}

int QJT_BufferOutput::SetAttributeLong(short attribute, std::int32_t value) {
  char* p = Room(kL + 1 + kL + 1);
  p = cBase64::PutLong(p, attribute);
  *p++ = '{';
  p = cBase64::PutLong(p, value);
  *p++ = '}';
  Commit(p);
  return 0;
}

int QJT_BufferOutput::SetAttributeDouble(short attribute, double value) {
  char* p = Room(kS + 1 + kD + 1);
  p = cBase64::PutShort(p, attribute);
  *p++ = '{';
  p = qjt::PutDouble(p, value);
  *p++ = '}';
  Commit(p);
  return 0;
}

int QJT_BufferOutput::TextRecord(short attribute, const char* value) {
  if (value == nullptr) return 2;
  char* p = Room(kS + 1);
  p = cBase64::PutShort(p, attribute);
  *p++ = '{';
  Commit(p);
  PutText(value);
  p = Room(1);
  *p++ = '}';
  Commit(p);
  return 0;
}

int QJT_BufferOutput::SetAttributeString(short attribute, const char* value) {
  return TextRecord(attribute, value);
}

int QJT_BufferOutput::SetAttributePoint(short attribute, QJT_Point value) {
  char* p = Room(kS + 1 + kL + 1 + kL + 1);
  p = cBase64::PutShort(p, attribute);
  *p++ = '{';
  p = cBase64::PutLong(p, value.x);
  *p++ = ',';
  p = cBase64::PutLong(p, value.y);
  *p++ = '}';
  Commit(p);
  return 0;
}

int QJT_BufferOutput::SetAttributeBool(short attribute, bool value) {
  char* p = Room(kS + 3);
  p = cBase64::PutShort(p, attribute);
  *p++ = '{';
  if (value) *p++ = '1';
  *p++ = '}';
  Commit(p);
  return 0;
}

int QJT_BufferOutput::SetAttributeMeasure(short attribute, QJT_Measure value) {
  return LongValueRecord(attribute, value.value);
}

int QJT_BufferOutput::SetAttributeDMeasure(short attribute, QJT_DMeasure value) {
  return QJT_BufferOutput::SetAttributeDouble(attribute, value.value);
}

int QJT_BufferOutput::SetAttributeAngle(short attribute, QJT_Angle value) {
  return LongValueRecord(attribute, value.value);
}

int QJT_BufferOutput::LongValueRecord(short attribute, std::int32_t value) {
  char* p = Room(kS + 1 + kL + 1);
  p = cBase64::PutShort(p, attribute);
  *p++ = '{';
  p = cBase64::PutLong(p, value);
  *p++ = '}';
  Commit(p);
  return 0;
}

int QJT_BufferOutput::SetAttributeUID(short attribute, QJT_UID value) {
  return RelationRecord(attribute, value);
}

int QJT_BufferOutput::SetAttributeDateTime(short attribute, const char* value) {
  return TextRecord(attribute, value);
}

int QJT_BufferOutput::DeleteAttribute(short attribute) {
  char* p = Room(kS + 2);
  // -1 - a always fits: it maps -32768..32767 onto 32767..-32768.
  p = cBase64::PutShort(p, static_cast<short>(-1 - attribute));
  *p++ = '{';
  *p++ = '}';
  Commit(p);
  return 0;
}

int QJT_BufferOutput::AddChildRelation(QJT_UID other) { return RelationRecord(qjt::kKeyChild, other); }

int QJT_BufferOutput::AddStrongChildRelation(QJT_UID other) {
  return RelationRecord(qjt::kKeyStrongChild, other);
}

int QJT_BufferOutput::AddParentRelation(QJT_UID other) { return RelationRecord(qjt::kKeyParent, other); }

int QJT_BufferOutput::AddStrongParentRelation(QJT_UID other) {
  return RelationRecord(qjt::kKeyStrongParent, other);
}

int QJT_BufferOutput::DeleteRelation(QJT_UID other) { return RelationRecord(qjt::kKeyDeleteRelation, other); }

int QJT_BufferOutput::AddGeometry(QJT_Geometry* geometry) {
  if (geometry == nullptr) return 2;
  char* p = Room(kS + 1 + kL + 1 + kL + 1 + kL);
  p = cBase64::PutShort(p, qjt::kKeyGeometry);
  *p++ = '{';
  p = cBase64::PutLong(p, qjt::WireGeometryKind(*geometry));
  *p++ = ',';
  p = cBase64::PutLong(p, geometry->GetLayer());
  *p++ = ',';
  p = cBase64::PutLong(p, geometry->GetWidth());
  Commit(p);
  for (const QJT_Polyline* line = geometry->GetOutline(); line != nullptr; line = line->NextPolyline()) {
    for (const QJT_Vertex* v = line->FirstVertex(); v != nullptr; v = v->NextVertex()) {
      const bool starts = v == line->FirstVertex();
      // The library's own test, inline, instead of the exported GetArcData.
      const QJT_ArcVertex* const arc = qjt::AsArcVertex(v);
      const bool isArc = arc != nullptr;
      if (isArc) {
        p = Room(1 + 5 * kL + 4);
        *p++ = starts ? qjt::kArcVertexFirst : qjt::kArcVertexNext;
      } else {
        p = Room(1 + 2 * kL + 1);
        *p++ = starts ? qjt::kVertexFirst : qjt::kVertexNext;
      }
      p = cBase64::PutLong(p, v->x);
      *p++ = ',';
      p = cBase64::PutLong(p, v->y);
      if (isArc) {
        *p++ = ',';
        p = cBase64::PutLong(p, arc->center.x);
        *p++ = ',';
        p = cBase64::PutLong(p, arc->center.y);
        *p++ = ',';
        p = cBase64::PutLong(p, arc->radius);
      }
      Commit(p);
    }
  }
  p = Room(1);
  *p++ = '}';
  Commit(p);
  return 0;
}

int QJT_BufferOutput::DeleteGeometry() { return QJT_BufferOutput::DeleteAttribute(qjt::kKeyGeometry); }

unsigned short QJT_BufferOutput::GetClientProduct() { return clientProduct; }
