/*
 * Supplies both ends of a benchmark run: producers that drive an output interface with repeatable
 * data, and consumers for what arrives. The constant tables describe the object types and
 * attributes that the producers use, and the filter data lets them all through. ChecksumConsumer
 * reduces each call to 64-bit words and folds them into a running sum that depends on their order,
 * so two deliveries can be compared by checksum and call count. NullOutput accepts the producer
 * calls and drops them.
 */
#include "testing/corpus.h"

#include <cstring>

#include "qjt/geometry.h"
#include "testing/corpus_draw.h"

namespace qjt::bench {
namespace {

constexpr int kObjectTypes = draw::kObjectTypes;

// The dictionary and filter data are built once, as constant tables.
const std::int32_t kObjectAttributes[] = {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009};

// Must have as many names as kObjectTypes: too many would not compile, and missing ones would
// silently be null.
const char* const kObjectNames[kObjectTypes] = {
    "Part0",  "Part1",  "Part2",  "Part3",  "Part4",  "Part5",  "Part6",  "Part7",  "Part8",  "Part9",
    "Part10", "Part11", "Part12", "Part13", "Part14", "Part15", "Part16", "Part17", "Part18", "Part19"};

// The 9 is the number of entries in kObjectAttributes and must change with it. The types share
// that one array.
QJT_DTDObject MakeObject(int i) { return QJT_DTDObject{kObjectNames[i], kObjectAttributes, 9, nullptr, 0}; }

const QJT_DTDObject kObjects[kObjectTypes] = {MakeObject(0),  MakeObject(1),  MakeObject(2),  MakeObject(3),
                                              MakeObject(4),  MakeObject(5),  MakeObject(6),  MakeObject(7),
                                              MakeObject(8),  MakeObject(9),  MakeObject(10), MakeObject(11),
                                              MakeObject(12), MakeObject(13), MakeObject(14), MakeObject(15),
                                              MakeObject(16), MakeObject(17), MakeObject(18), MakeObject(19)};

// The position is the attribute number less the domain's base of 1000: 1002 is entry 2, a long,
// and 1004 is entry 4, a string, as ProduceSized sets them. Inserting an entry in the middle would
// therefore retype those after it.
const QJT_DTDAttribute kAttributes[] = {
    {"id", "long"},           {"count", "short"},   {"size", "long"},
    {"weight", "double"},     {"label", "string"},  {"origin", "QJT_Point"},
    {"visible", "bool"},      {"owner", "QJT_UID"}, {"length", "QJT_Measure"},
    {"rotation", "QJT_Angle"}};

// The counts stand beside their arrays and are not derived from them, so the 10 must follow the
// length of kAttributes.
const QJT_DTDDomain kDomains[] = {
    {"", "core", 0, nullptr, 0, nullptr, 0, nullptr, 0},
    {"bn", "bench", 1000, kObjects, kObjectTypes, kAttributes, 10, nullptr, 0},
};

const QJT_DTD kDictionary = {kDomains, 2};

// Four bytes give 32 set bits, which is enough for the 20 object types or the 10 attributes at one
// bit apiece. More than 32 of either would need a longer array.
const unsigned char kAllBits[4] = {0xFF, 0xFF, 0xFF, 0xFF};
const unsigned char* const kObjectAttributeBits[kObjectTypes] = {
    kAllBits, kAllBits, kAllBits, kAllBits, kAllBits, kAllBits, kAllBits, kAllBits, kAllBits, kAllBits,
    kAllBits, kAllBits, kAllBits, kAllBits, kAllBits, kAllBits, kAllBits, kAllBits, kAllBits, kAllBits};

// One record for each entry of kDomains, in the same order. Domain 0 has no objects or attributes,
// so its other two pointers are null.
const QJT_FilterData kFilterData[] = {
    {kAllBits, nullptr, nullptr},
    {kAllBits, kObjectAttributeBits, kAllBits},
};

// Copies the bit pattern, so values that compare equal but differ in bits, such as 0.0 and -0.0,
// fold differently. memcpy avoids the undefined behaviour of reading a double through an integer
// pointer.
std::uint64_t Bits(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Gives the type alone; callers fold the id as a second word. Going through uint16_t stops sign
// extension: a type of -1 becomes 0xFFFF, where a direct cast would set the upper 48 bits and
// spill over the tag.
std::uint64_t UidValue(QJT_UID uid) {
  return static_cast<std::uint64_t>(static_cast<std::uint16_t>(uid.type));
}
// The unsigned step keeps -1 as 0xFFFFFFFF in the low half, so that a packed attribute number
// above it survives.
std::uint64_t Unsigned(std::int32_t v) { return static_cast<std::uint32_t>(v); }
std::uint64_t Unsigned(short v) { return static_cast<std::uint16_t>(v); }

// The numbered tags keep equal values in different calls apart.
enum Tag : std::uint64_t {
  // Call places the tag in the top byte, so tags must stay below 256. Add new ones at the end:
  // renumbering changes the checksums of streams that use the moved tags.
  kStartTransaction = 1,
  kEndTransaction,
  kStartCommand,
  kEndCommand,
  kAddObject,
  kDeleteObject,
  kModifyObject,
  kEndObjectUpdate,
  kChar,
  kShort,
  kLong,
  kString,
  kDouble,
  kPoint,
  kDateTime,
  kBool,
  kMeasure,
  kDMeasure,
  kAngle,
  kUid,
  kDeleteAttribute,
  kChild,
  kStrongChild,
  kParent,
  kStrongParent,
  kDeleteRelation,
  kGeometry,
  kDeleteGeometry,
};

}  // namespace

void ProduceCorpus(QJT_OutputInterface& out, int steps) {
  OutputSink sink(out);
  DrawCorpus(sink, steps);
}

void ProduceSized(QJT_OutputInterface& out, SizedMix mix, int steps) {
  // The fixed seed makes the stream depend on mix and steps alone. Adding, dropping or reordering
  // a draw changes everything drawn after it.
  SplitMix64 rng(7);
  // The texts are slices of one drawn pool: a byte's cost stays that of a copy.
  constexpr std::size_t kPool = 4096;
  char pool[kPool];
  for (char& c : pool) c = draw::kAlphabet[rng.Next() % draw::kAlphabetLength];
  // Room for the longest text of 999 bytes and its terminating zero.
  char text[1000];
  // The remainder lies in 0 to 2000000, so coordinates run from -1000000 to 1000000, both
  // included.
  auto coordinate = [&rng] { return static_cast<std::int32_t>(rng.Next() % 2000001) - 1000000; };
  out.StartTransaction();
  // The inner loop counts steps down, and the last command may be short: 250 steps give commands
  // of 100, 100 and 50. With 0 steps the transaction has no command.
  for (int c = 0; steps > 0; ++c) {
    // The id has 16 bits, so command 65536 starts again at 0.
    out.StartCommand(1, static_cast<unsigned short>(c % 65536));
    for (int s = 0; s < kStepsPerCommand && steps > 0; ++s, --steps) {
      const short type =
          static_cast<short>(draw::kFirstObjectType + static_cast<short>(rng.Next() % kObjectTypes));
      out.AddObject(QJT_UID(type, rng.Next()));
      out.SetAttributeLong(1002, draw::LowLong(rng.Next()));
      if (mix == SizedMix::kText) {
        const std::size_t length = 200 + rng.Next() % 800;
        // The offset stays below kPool - length, so the slice ends inside the pool: with 999 bytes
        // the largest offset is 3096, and the copy stops before byte 4095.
        std::memcpy(text, pool + rng.Next() % (kPool - length), length);
        text[length] = '\0';
        out.SetAttributeString(1004, text);
      } else {
        // Lives on the stack for this step and is lent to AddGeometry, so a receiver that needs it
        // later must copy it.
        QJT_Geometry geometry(QJT_Geometry::geom_path);
        geometry.SetLayer(static_cast<std::int32_t>(rng.Next() % 16));
        geometry.SetWidth(static_cast<std::int32_t>(rng.Next() % 100));
        QJT_Polyline* line = geometry.CreateOutline();
        for (int k = 0; k < 64; ++k) {
          // From here the vertices go to the hole: 0 to 47 form the outline, 48 to 63 the hole.
          if (k == 48) line = geometry.AddHole();
          // Drawn in separate statements because the order in which call arguments are evaluated
          // is unspecified, and the stream could then differ between compilers.
          const std::int32_t x = coordinate();
          const std::int32_t y = coordinate();
          // True for 3, 7 and so on up to 63, which makes 12 arcs in the outline and 4 in the
          // hole.
          if (k % 4 == 3) {
            QJT_Arc arc;
            arc.center.x = coordinate();
            arc.center.y = coordinate();
            arc.radius = static_cast<std::int32_t>(rng.Next() % 100000);
            line->AddArcVertex(QJT_Point(x, y), arc);
          } else {
            line->AddVertex(x, y);
          }
        }
        out.AddGeometry(&geometry);
      }
      out.EndObjectUpdate();
    }
    out.EndCommand();
  }
  out.EndTransaction();
}

const QJT_DTD& CorpusDictionary() { return kDictionary; }
const QJT_FilterData* AllowAllFilterData() { return kFilterData; }

// Hashes up to the terminating zero and folds the result as one word: "ab" gives 97 * 33 + 98 =
// 3299, and an empty text folds 0. The pointer must not be null. The unsigned cast gives bytes
// above 127 the same value whether or not char is signed.
void ChecksumConsumer::FoldText(const char* text) {
  std::uint64_t h = 0;
  for (const char* p = text; *p != '\0'; ++p) h = h * 33 + static_cast<unsigned char>(*p);
  Fold(h);
}

// Must use the same arithmetic as the overload above, or a text delivered with its length would no
// longer match one delivered as a C string. The two agree as long as the n bytes contain no zero.
void ChecksumConsumer::FoldText(const char* text, std::size_t n) {
  std::uint64_t h = 0;
  for (std::size_t i = 0; i < n; ++i) h = h * 33 + static_cast<unsigned char>(text[i]);
  Fold(h);
}

void ChecksumConsumer::Text(bool dateTime, short attribute, const char* text, std::size_t n) {
  // The same tag and word as in OnSetAttributeString and OnSetAttributeDateTime; change them
  // together.
  Call(dateTime ? kDateTime : kString, Unsigned(attribute));
  FoldText(text, n);
}

void ChecksumConsumer::GeometryBegin(QJT_Geometry::geom_type type, std::int32_t layer, std::int32_t width) {
  // Counted here because OnAddGeometry also comes through this method, so both ways of delivery
  // count alike.
  ++geometries_;
  const std::uint64_t kind =
      (type == QJT_Geometry::geom_path ? 1u : 0u) | (type == QJT_Geometry::geom_filled ? 2u : 0u);
  // The kind sits at bit 48, above the 32 bits of the layer and below the tag. A path on layer 3
  // with width 50 packs to 0x1000000030032. Widths over 16 bits, negative ones included, overlap
  // the layer.
  Call(kGeometry, (kind << 48) ^ (Unsigned(layer) << 16) ^ Unsigned(width));
}

int ChecksumConsumer::OnStartTransaction(unsigned short clientProduct) {
  Call(kStartTransaction, clientProduct);
  return 0;
}
int ChecksumConsumer::OnEndTransaction(unsigned short clientProduct) {
  Call(kEndTransaction, clientProduct);
  return 0;
}
int ChecksumConsumer::OnStartCommand(short clientProduct, unsigned short clientId) {
  // The product takes bits 16 to 31 and the id the bits below, so neither can alter the other.
  Call(kStartCommand, (Unsigned(clientProduct) << 16) | clientId);
  return 0;
}
int ChecksumConsumer::OnEndCommand() {
  Call(kEndCommand, 0);
  return 0;
}
int ChecksumConsumer::OnAddObject(QJT_UID object) {
  // The id is a full word and leaves no room for the tag, so it is folded separately, as for the
  // other calls that carry a QJT_UID.
  Call(kAddObject, UidValue(object));
  Fold(object.id);
  return 0;
}
int ChecksumConsumer::OnDeleteObject(QJT_UID object) {
  Call(kDeleteObject, UidValue(object));
  Fold(object.id);
  return 0;
}
int ChecksumConsumer::OnModifyObject(QJT_UID object) {
  Call(kModifyObject, UidValue(object));
  Fold(object.id);
  return 0;
}
int ChecksumConsumer::OnEndObjectUpdate() {
  Call(kEndObjectUpdate, 0);
  return 0;
}
int ChecksumConsumer::OnSetAttributeChar(short attribute, char value) {
  Call(kChar, (Unsigned(attribute) << 16) | static_cast<unsigned char>(value));
  return 0;
}
int ChecksumConsumer::OnSetAttributeShort(short attribute, short value) {
  Call(kShort, (Unsigned(attribute) << 16) | Unsigned(value));
  return 0;
}
int ChecksumConsumer::OnSetAttributeLong(short attribute, std::int32_t value) {
  // A 32-bit value needs the attribute at bit 32 instead of 16; it then ends at bit 47, still
  // clear of the tag.
  Call(kLong, (Unsigned(attribute) << 32) | Unsigned(value));
  return 0;
}
int ChecksumConsumer::OnSetAttributeString(short attribute, const char* value) {
  Call(kString, Unsigned(attribute));
  FoldText(value);
  return 0;
}
int ChecksumConsumer::OnSetAttributeDouble(short attribute, double value) {
  Call(kDouble, Unsigned(attribute));
  Fold(Bits(value));
  return 0;
}
int ChecksumConsumer::OnSetAttributePoint(short attribute, QJT_Point value) {
  Call(kPoint, Unsigned(attribute));
  // Packs x and y exactly as Pair does for vertices.
  Fold((Unsigned(value.x) << 32) | Unsigned(value.y));
  return 0;
}
int ChecksumConsumer::OnSetAttributeDateTime(short attribute, const char* value) {
  Call(kDateTime, Unsigned(attribute));
  FoldText(value);
  return 0;
}
int ChecksumConsumer::OnSetAttributeBool(short attribute, bool value) {
  Call(kBool, (Unsigned(attribute) << 16) | (value ? 1u : 0u));
  return 0;
}
int ChecksumConsumer::OnSetAttributeMeasure(short attribute, QJT_Measure value) {
  Call(kMeasure, (Unsigned(attribute) << 32) | Unsigned(value.value));
  return 0;
}
int ChecksumConsumer::OnSetAttributeDMeasure(short attribute, QJT_DMeasure value) {
  Call(kDMeasure, Unsigned(attribute));
  Fold(Bits(value.value));
  return 0;
}
int ChecksumConsumer::OnSetAttributeAngle(short attribute, QJT_Angle value) {
  Call(kAngle, (Unsigned(attribute) << 32) | Unsigned(value.value));
  return 0;
}
int ChecksumConsumer::OnSetAttributeUID(short attribute, QJT_UID value) {
  Call(kUid, (Unsigned(attribute) << 16) | UidValue(value));
  Fold(value.id);
  return 0;
}
int ChecksumConsumer::OnDeleteAttribute(short attribute) {
  Call(kDeleteAttribute, Unsigned(attribute));
  return 0;
}
int ChecksumConsumer::OnAddChildRelation(QJT_UID other) {
  Call(kChild, UidValue(other));
  Fold(other.id);
  return 0;
}
int ChecksumConsumer::OnAddStrongChildRelation(QJT_UID other) {
  Call(kStrongChild, UidValue(other));
  Fold(other.id);
  return 0;
}
int ChecksumConsumer::OnAddParentRelation(QJT_UID other) {
  Call(kParent, UidValue(other));
  Fold(other.id);
  return 0;
}
int ChecksumConsumer::OnAddStrongParentRelation(QJT_UID other) {
  Call(kStrongParent, UidValue(other));
  Fold(other.id);
  return 0;
}
int ChecksumConsumer::OnDeleteRelation(QJT_UID other) {
  Call(kDeleteRelation, UidValue(other));
  Fold(other.id);
  return 0;
}
// Takes the geometry apart into the same GeometryBegin, Vertex and PolylineEnd calls that a reader
// without qjt objects makes, so both give the same sum. The geometry is only read during the call
// and is not kept. The pointer must not be null.
int ChecksumConsumer::OnAddGeometry(QJT_Geometry* geometry) {
  const QJT_Geometry::geom_type type = geometry->IsPath()     ? QJT_Geometry::geom_path
                                       : geometry->IsFilled() ? QJT_Geometry::geom_filled
                                                              : QJT_Geometry::geom_closed;
  GeometryBegin(type, geometry->GetLayer(), geometry->GetWidth());
  for (const QJT_Polyline* p = geometry->GetOutline(); p != nullptr; p = p->NextPolyline()) {
    for (const QJT_Vertex* v = p->FirstVertex(); v != nullptr; v = v->NextVertex()) {
      QJT_Arc arc;
      // An arc vertex folds three words and a straight one folds one, so the two calls are not
      // interchangeable.
      if (v->GetArcData(arc)) {
        Vertex(*v, arc);
      } else {
        Vertex(*v);
      }
    }
    // Marks the boundary, so that moving a vertex from one polyline to the next changes the
    // checksum.
    PolylineEnd();
  }
  return 0;
}
int ChecksumConsumer::OnDeleteGeometry() {
  Call(kDeleteGeometry, 0);
  return 0;
}

// Returning 0 counts as acceptance: a QJT_OrderCheck in front of this class moves its state on
// just as it would for a working encoder.
int NullOutput::StartTransaction() { return 0; }
int NullOutput::EndTransaction() { return 0; }
int NullOutput::StartCommand(short, unsigned short) { return 0; }
int NullOutput::EndCommand() { return 0; }
int NullOutput::AddObject(QJT_UID) { return 0; }
int NullOutput::ModifyObject(QJT_UID) { return 0; }
int NullOutput::EndObjectUpdate() { return 0; }
int NullOutput::DeleteObject(QJT_UID) { return 0; }
int NullOutput::SetAttributeChar(short, char) { return 0; }
int NullOutput::SetAttributeShort(short, short) { return 0; }
int NullOutput::SetAttributeLong(short, std::int32_t) { return 0; }
int NullOutput::SetAttributeDouble(short, double) { return 0; }
int NullOutput::SetAttributeString(short, const char*) { return 0; }
int NullOutput::SetAttributePoint(short, QJT_Point) { return 0; }
int NullOutput::SetAttributeBool(short, bool) { return 0; }
int NullOutput::SetAttributeMeasure(short, QJT_Measure) { return 0; }
int NullOutput::SetAttributeDMeasure(short, QJT_DMeasure) { return 0; }
int NullOutput::SetAttributeAngle(short, QJT_Angle) { return 0; }
int NullOutput::SetAttributeUID(short, QJT_UID) { return 0; }
int NullOutput::SetAttributeDateTime(short, const char*) { return 0; }
int NullOutput::DeleteAttribute(short) { return 0; }
int NullOutput::AddChildRelation(QJT_UID) { return 0; }
int NullOutput::AddStrongChildRelation(QJT_UID) { return 0; }
int NullOutput::AddParentRelation(QJT_UID) { return 0; }
int NullOutput::AddStrongParentRelation(QJT_UID) { return 0; }
int NullOutput::DeleteRelation(QJT_UID) { return 0; }
// Does not touch the geometry, so the caller's cost of building it is still part of what is
// measured.
int NullOutput::AddGeometry(QJT_Geometry*) { return 0; }
int NullOutput::DeleteGeometry() { return 0; }

}  // namespace qjt::bench
