// libFuzzer target for the reading side. Each input is decoded twice: as a
// scrambled message through cQJT_BufferDecoder::Decode, and as a plain text
// straight through the parser. The receiver checks what every caller of the
// decoder relies on: calls only inside an open transaction, groups closed
// innermost first, texts and geometries readable during their call.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codec/parser.h"
#include "dictionary/kind_table.h"
#include "qjt/decoder.h"
#include "qjt/geometry.h"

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
const QJT_DTDDomain kDomains[] = {
    {"Fz", "zero", 0, nullptr, 0, kAttributes, kAttributeCount, kEnumerators, 1},
    {"Fz", "one", 1000, nullptr, 0, kAttributes, kAttributeCount, kEnumerators, 1},
};
const QJT_DTD kDictionary = {kDomains, 2};

[[noreturn]] void Broken() { std::abort(); }

class CheckingReceiver : public QJT_InputInterface {
 public:
  explicit CheckingReceiver(bool refuse) : refuse_(refuse) {}

  void CheckClosed() const {
    if (transaction_ || command_) Broken();
  }

  int OnStartTransaction(unsigned short) override {
    if (transaction_) Broken();
    transaction_ = !refuse_;
    return refuse_ ? 1 : 0;
  }
  int OnEndTransaction(unsigned short) override {
    if (!transaction_ || command_) Broken();
    transaction_ = false;
    return 0;
  }
  int OnStartCommand(short, unsigned short) override {
    Inside();
    if (command_) Broken();
    command_ = true;
    return 0;
  }
  int OnEndCommand() override {
    if (!command_) Broken();
    command_ = false;
    return 0;
  }
  int OnAddObject(QJT_UID) override { return Inside(); }
  int OnDeleteObject(QJT_UID) override { return Inside(); }
  int OnModifyObject(QJT_UID) override { return Inside(); }
  int OnEndObjectUpdate() override { return Inside(); }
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

  const bool refuse_;
  bool transaction_ = false;
  bool command_ = false;
  std::size_t sink_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static cQJT_BufferDecoder decoder(0, kDictionary);
  static qjt::KindTable kinds(kDictionary);

  // The text as a receiving application sees it: up to the first NUL, in a
  // buffer of exactly that length so that a read past it is caught.
  const std::size_t length = strnlen(reinterpret_cast<const char*>(data), size);
  std::vector<char> text(data, data + length);
  text.push_back('\0');
  const bool refuse = size > 0 && (data[size - 1] & 1) != 0 && length < size;

  {
    std::vector<char> copy = text;
    CheckingReceiver receiver(refuse);
    const int result = decoder.Decode(copy.data(), &receiver);
    if (result != 0 && result != 1) Broken();
    if (!refuse) receiver.CheckClosed();
    if (copy.back() != '\0' || std::strlen(copy.data()) != length) Broken();  // same length, no NUL made
  }
  {
    CheckingReceiver receiver(refuse);
    const int error = qjt::ParseMessage(text.data(), &receiver, 0, kinds.Get());
    if (error < qjt::kParseOk || error > qjt::kErrLimit) Broken();
    if (!refuse) receiver.CheckClosed();
  }
  return 0;
}
