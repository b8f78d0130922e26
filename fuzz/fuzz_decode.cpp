// libFuzzer target for the reading side. Each input is decoded four times:
// as a scrambled message through cQJT_BufferDecoder::Decode, in place and (its
// raw bytes) read-only, which must agree; as a plain text
// straight through the parser; and scrambled, then decoded within small
// limits, through a QJT_InputInterfaceList that feeds a QJT_Filter (over
// allowed and dropped types and attributes) and a QJT_InputDump tracing to a
// file in memory. Every receiver checks what every caller of the decoder
// relies on: calls only inside an open transaction, groups closed innermost
// first, every object it was told of closed again (behind the filter: one
// header per object end, exactly), texts and geometries readable during
// their call. The trace stays within a constant times the message.
//
// fuzz/replay_main.cpp runs the same entry over files, without libFuzzer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "codec/parser.h"
#include "codec/scramble.h"
#include "dictionary/kind_table.h"
#include "fuzz/memory_file.h"
#include "qjt/census.h"
#include "qjt/debug.h"
#include "qjt/decoder.h"
#include "qjt/dictionary.h"
#include "qjt/filter.h"
#include "qjt/geometry.h"
#include "qjt/inspect.h"
#include "qjt/interface_list.h"

namespace {

// Every kind code 1..12 under every type name that yields it, an enumerator,
// and names that yield nothing; the same table in domains 0 and 1, so that
// one-digit keys and the writer's four-digit ones both reach every kind.
const QJT_DTDAttribute kAttributes[] = {
    {"none", nullptr},      {"c", "char"},          {"b", "byte"},         {"s", "short"},
    {"l", "long"},          {"i", "INT"},           {"u", "QJT_UID"},      {"t", "string"},
    {"ms", "multi string"}, {"md", "multi double"}, {"d", "double"},       {"p", "QJT_Point"},
    {"dt", "dateTime"},     {"o", "bool"},          {"m", "QJT_Measure"},  {"dm", "QJT_DMeasure"},
    {"a", "QJT_Angle"},     {"e", "FzE_Colour"},    {"x", "no such type"}, {"y", ""},
};
const char* const kColours[] = {"red", "green"};
const QJT_DTDEnumerator kEnumerators[] = {{"FzE_Colour", kColours, 2, 0}};
constexpr std::int32_t kAttributeCount = sizeof kAttributes / sizeof kAttributes[0];

// Six object types in each domain (0..5, 1000..1005), each carrying every
// attribute of both domains: positions 0..19 are 0..19, 20..39 are 1000..1019.
struct ObjectList {
  ObjectList() {
    for (std::int32_t k = 0; k < kAttributeCount; ++k) {
      numbers[k] = k;
      numbers[kAttributeCount + k] = 1000 + k;
    }
  }
  std::int32_t numbers[2 * kAttributeCount];
};
const ObjectList kList;
const QJT_DTDObject kObjects[] = {
    {"o0", kList.numbers, 2 * kAttributeCount, nullptr, 0},
    {"o1", kList.numbers, 2 * kAttributeCount, nullptr, 0},
    {"o2", kList.numbers, 2 * kAttributeCount, nullptr, 0},
    {"o3", kList.numbers, 2 * kAttributeCount, nullptr, 0},
    {"o4", kList.numbers, 2 * kAttributeCount, nullptr, 0},
    {"o5", kList.numbers, 2 * kAttributeCount, nullptr, 0},
};
constexpr std::int32_t kObjectCount = sizeof kObjects / sizeof kObjects[0];
const QJT_DTDDomain kDomains[] = {
    {"Fz", "zero", 0, kObjects, kObjectCount, kAttributes, kAttributeCount, kEnumerators, 1},
    {"Fz", "one", 1000, kObjects, kObjectCount, kAttributes, kAttributeCount, kEnumerators, 1},
};
const QJT_DTD kDictionary = {kDomains, 2};

// Types with local index 0, 1, 3 and 5 pass (so 1, 5 and 1003 of the seeds
// do), 2 and 4 are dropped. Objects 0 and 1000 keep every attribute their
// domains' global sets allow, the others alternate positions, 4 and 1004
// have none. Domain 0's global set allows half its attributes; domain 1 has
// none, so there the per-object sets decide alone.
const unsigned char kTypes[] = {0x2B};
const unsigned char kEvery[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const unsigned char kAlternate[] = {0x55, 0x55, 0x55, 0x55, 0x55};
const unsigned char kOthers[] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
const unsigned char* const kPerObject[] = {kEvery, kAlternate, kOthers, kAlternate, nullptr, kOthers};
const unsigned char kGlobal0[] = {0x0F, 0xF0, 0x0C};
const QJT_FilterData kFilterData[] = {{kTypes, kPerObject, kGlobal0}, {kTypes, kPerObject, nullptr}};

// Limits for the third decoding, low enough that fuzzing meets them.
QJT_DecodeLimits SmallLimits() {
  QJT_DecodeLimits limits;
  limits.textBytes = 40;
  limits.geometryVertices = 40;
  limits.geometryPolylines = 6;
  return limits;
}

// A trace line is indented by at most 48 spaces and holds at most about 80
// more bytes, or a text value with a few. The most trace per message byte
// comes from one-vertex polylines: "!," (2 bytes) makes four lines of some
// 300 bytes at full indentation. The fixed part covers the frame of a
// message that delivers little else.
constexpr std::size_t kTraceBytesPerMessageByte = 200;
constexpr std::size_t kTraceFixedBytes = 4096;

[[noreturn]] void Broken() { std::abort(); }

class CheckingReceiver : public QJT_InputInterface {
 public:
  // "oneHeader": the stream comes through a filter, which passes at most one
  // header per object and its end only after one.
  CheckingReceiver(bool refuse, bool oneHeader) : refuse_(refuse), oneHeader_(oneHeader) {}

  void CheckClosed() const {
    if (transaction_ || command_ || object_) Broken();
  }

  int OnStartTransaction(unsigned short) override {
    if (transaction_) Broken();
    transaction_ = !refuse_;
    return refuse_ ? 1 : 0;
  }
  int OnEndTransaction(unsigned short) override {
    if (!transaction_ || command_ || object_) Broken();
    transaction_ = false;
    return 0;
  }
  int OnStartCommand(short, unsigned short) override {
    Outside();
    if (command_) Broken();
    command_ = true;
    return 0;
  }
  int OnEndCommand() override {
    if (!command_ || object_) Broken();
    command_ = false;
    return 0;
  }
  int OnAddObject(QJT_UID) override { return Header(); }
  int OnDeleteObject(QJT_UID) override { return Outside(); }
  int OnModifyObject(QJT_UID) override { return Header(); }
  int OnEndObjectUpdate() override {
    if (oneHeader_ && !object_) Broken();
    object_ = false;
    return Inside();
  }
  int OnSetAttributeChar(short, char) override { return Inside(); }
  int OnSetAttributeShort(short, short) override { return Inside(); }
  int OnSetAttributeLong(short, std::int32_t) override { return Inside(); }
  int OnSetAttributeString(short, const char* value) override {
    if (value == nullptr) Broken();
    sink_ += std::strlen(value);
    return Inside();
  }
  int OnSetAttributeDouble(short, double) override { return Inside(); }
  int OnSetAttributePoint(short, QJT_Point) override { return Inside(); }
  int OnSetAttributeDateTime(short, const char*) override { Broken(); }  // never used by the decoder
  int OnSetAttributeBool(short, bool) override { return Inside(); }
  int OnSetAttributeMeasure(short, QJT_Measure) override { return Inside(); }
  int OnSetAttributeDMeasure(short, QJT_DMeasure) override { return Inside(); }
  int OnSetAttributeAngle(short, QJT_Angle) override { return Inside(); }
  int OnSetAttributeUID(short, QJT_UID) override { return Inside(); }
  int OnDeleteAttribute(short) override { return Inside(); }
  int OnAddChildRelation(QJT_UID) override { return Inside(); }
  int OnAddStrongChildRelation(QJT_UID) override { return Inside(); }
  int OnAddParentRelation(QJT_UID) override { return Inside(); }
  int OnAddStrongParentRelation(QJT_UID) override { return Inside(); }
  int OnDeleteRelation(QJT_UID) override { return Inside(); }
  int OnAddGeometry(QJT_Geometry* geometry) override {
    if (geometry == nullptr) Broken();
    for (const QJT_Polyline* p = geometry->GetOutline(); p != nullptr; p = p->NextPolyline()) {
      // The reader creates only polylines that have a vertex.
      if (p->FirstVertex() == nullptr) Broken();
      for (const QJT_Vertex* v = p->FirstVertex(); v != nullptr; v = v->NextVertex()) {
        QJT_Arc arc;
        v->GetArcData(arc);
        sink_ += static_cast<std::size_t>(v->x) ^ static_cast<std::size_t>(arc.radius);
      }
    }
    return Inside();
  }
  int OnDeleteGeometry() override { return Inside(); }

 private:
  int Inside() const {
    if (!transaction_) Broken();
    return 0;
  }
  // Between objects: the parser delivers commands and deletions only there.
  int Outside() const {
    if (object_) Broken();
    return Inside();
  }
  int Header() {
    if (oneHeader_ && object_) Broken();
    object_ = true;
    return Inside();
  }

  const bool refuse_;
  const bool oneHeader_;
  bool transaction_ = false;
  bool command_ = false;
  bool object_ = false;
  std::size_t sink_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static cQJT_BufferDecoder decoder(0, kDictionary);
  static qjt::KindTable kinds(kDictionary);
  static const qjt_fuzz::MemoryFile trace;

  // The text as a receiving application sees it: up to the first NUL, in a
  // buffer of exactly that length so that a read past it is caught.
  const std::size_t length = strnlen(reinterpret_cast<const char*>(data), size);
  std::vector<char> text(data, data + length);
  text.push_back('\0');
  const bool refuse = size > 0 && (data[size - 1] & 1) != 0 && length < size;

  {
    std::vector<char> copy = text;
    CheckingReceiver receiver(refuse, false);
    const int result = decoder.Decode(copy.data(), &receiver);
    if (result != 0 && result != 1) Broken();
    if (!refuse) receiver.CheckClosed();
    if (copy.back() != '\0' || std::strlen(copy.data()) != length) Broken();  // same length, no NUL made
  }
  {
    CheckingReceiver receiver(refuse, false);
    QJT_DecodeReport report;
    const QJT_Fault fault = qjt::ParseMessage(text.data(), &receiver, 0, kinds.Get(), report);
    if (fault < QJT_FaultNone || fault > QJT_FaultLimit || fault != report.fault) Broken();
    if (report.offset < 0 || static_cast<std::size_t>(report.offset) > length) Broken();
    if (report.skippedBytes > length || (fault == QJT_FaultNone && report.skippedBytes != 0)) Broken();
    if (!refuse) receiver.CheckClosed();
    // The first read of a clean-only decode judges the text exactly alike.
    QJT_DecodeReport checked;
    if (!refuse && (qjt::CheckMessage(text.data(), 0, kinds.Get(), checked) != fault ||
                    checked.offset != report.offset || checked.found != report.found ||
                    checked.expected != report.expected || checked.record != report.record ||
                    checked.inObject != report.inObject || !(checked.object == report.object) ||
                    checked.attribute != report.attribute || checked.noKindDropped != report.noKindDropped ||
                    checked.firstNoKindAttribute != report.firstNoKindAttribute ||
                    checked.formDropped != report.formDropped ||
                    checked.skippedBytes != report.skippedBytes || checked.calls != 0)) {
      Broken();
    }
  }
  {
    // The raw view's records are the text itself, cut into pieces in order.
    struct Ordered : QJT_RawVisitor {
      void OnRecord(const QJT_RawRecord& r) override {
        if (r.offset != next) Broken();
        next += static_cast<std::int64_t>(r.text.size());
      }
      std::int64_t next = 0;
    } ordered;
    if (QJT_WalkPlainText(text.data(), length, ordered) > length) Broken();
    if (ordered.next != static_cast<std::int64_t>(length)) Broken();
  }
  {
    // The census calls a text damaged exactly when the parser, judging no
    // value by its kind, finds a fault in it; it counts only what it read.
    static const qjt::KindTable::Codes noKinds{};
    QJT_Census census(kDictionary);
    census.AddPlain(text.data(), length);
    const QJT_CensusReport report = census.Report();
    QJT_DecodeReport checked;
    const bool damaged = length < 3 || qjt::CheckMessage(text.data(), 0, noKinds, checked) != QJT_FaultNone;
    if (report.messages != 1 || report.damaged.size() != (damaged ? 1u : 0u)) Broken();
    for (const QJT_CensusFinding& f : report.findings) {
      if (f.count == 0 || f.firstOffset < 0 || static_cast<std::size_t>(f.firstOffset) >= length) Broken();
    }
  }
  if (size > 0) {
    // The raw bytes read-only, in a buffer of exactly their length without
    // a terminator: left as they are, with the result, report and calls of
    // the in-place Decode of the text up to the first NUL.
    const std::vector<char> raw(data, data + size);
    std::vector<char> copy = text;
    CheckingReceiver inPlace(refuse, false);
    CheckingReceiver readOnly(refuse, false);
    QJT_DecodeReport a;
    QJT_DecodeReport b;
    const int resultA = decoder.Decode(copy.data(), &inPlace, &a);
    const int resultB = decoder.Decode(raw.data(), raw.size(), &readOnly, &b);
    if (resultA != resultB || a.fault != b.fault || a.offset != b.offset || a.record != b.record ||
        a.calls != b.calls || a.skippedBytes != b.skippedBytes || a.noKindDropped != b.noKindDropped ||
        a.formDropped != b.formDropped) {
      Broken();
    }
    if (std::memcmp(raw.data(), data, size) != 0) Broken();
    if (!refuse) readOnly.CheckClosed();
  }
  {
    // The plain text as its sender would scramble it (a text that does not
    // begin "C{" and end "}" comes out of Decode changed there).
    std::vector<char> copy = text;
    if (length >= 3) qjt::ScrambleMessage(copy.data(), length, 1, QJT_DefaultScrambleTable());
    CheckingReceiver filtered(refuse, true);
    CheckingReceiver traced(refuse, false);
    QJT_Filter filter(&filtered, kFilterData, &kDictionary);
    QJT_InputInterface* dump = QJT_Debug::AddDump(&traced, trace.Path());
    QJT_InputInterfaceList list;
    list.AddInputInterface(&filter);
    list.AddInputInterface(dump);
    const int result = decoder.Decode(copy.data(), &list, SmallLimits());
    if (result != 0 && result != 1) Broken();
    if (QJT_Debug::RemoveDump(dump) != &traced) Broken();  // closes the trace
    if (!refuse) {
      filtered.CheckClosed();
      traced.CheckClosed();
    }
    if (trace.Size() > kTraceBytesPerMessageByte * length + kTraceFixedBytes) Broken();
  }
  return 0;
}
