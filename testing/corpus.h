// The fixed change-stream corpus of the benchmarks: a deterministic stream of
// 1,000 commands of 100 object steps each, drawn from splitmix64 with seed 42,
// the consumer's dictionary that types its attributes, and a consumer that
// folds everything it receives into a checksum. Every object here belongs to
// its creator and is used by one thread at a time; the dictionary and the
// filter data are constant and may be read from any thread.
#ifndef QJT_TESTING_CORPUS_H
#define QJT_TESTING_CORPUS_H

#include <cstddef>
#include <cstdint>

#include "qjt/dictionary.h"
#include "qjt/geometry.h"
#include "qjt/interfaces.h"

namespace qjt::bench {

constexpr int kCommands = 1000;
constexpr int kStepsPerCommand = 100;
constexpr int kSteps = kCommands * kStepsPerCommand;
constexpr unsigned short kClientProduct = 7;

class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    state_ += 0x9E3779B97F4A7C15u;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t state_;
};

// Drives "out" through the corpus, from StartTransaction to EndTransaction;
// the caller begins and ends the encoder around it. With "steps" below
// kSteps, only the corpus's first "steps" steps, with their command and the
// transaction closed after them. Lends each geometry for its call only.
void ProduceCorpus(QJT_OutputInterface& out, int steps = kSteps);

// The messages of the size rows, drawn from splitmix64 with seed 7: commands
// of 100 object steps each, every step an object with one long and, by
// "mix", a geometry of 64 vertices (an outline of 48 and a hole of 16, every
// fourth vertex an arc) or a text of 200 to 999 bytes. Both fit the corpus
// dictionary.
enum class SizedMix { kGeometry, kText };
void ProduceSized(QJT_OutputInterface& out, SizedMix mix, int steps);

// Domain 0 empty; domain 1 with object types 1000..1019, each listing the
// attributes 1001..1009, typed as ProduceCorpus sets them.
const QJT_DTD& CorpusDictionary();
// Filter data (one record per domain) allowing every object type and
// attribute of CorpusDictionary, through every bit set the filter reads.
const QJT_FilterData* AllowAllFilterData();

// Counts calls and folds every value, text byte and vertex into a checksum,
// so that nothing a decoder delivers can be optimised away. Beside the
// consumer interface it takes texts with their lengths and geometries value
// by value, as a peer format's reader has them: these fold exactly as
// OnSetAttributeString (or OnSetAttributeDateTime) and OnAddGeometry do, so
// a peer delivers the same information without building qjt objects.
class ChecksumConsumer final : public QJT_InputInterface {
 public:
  std::uint64_t Checksum() const { return sum_; }
  std::uint64_t Calls() const { return calls_; }
  std::uint64_t Geometries() const { return geometries_; }
  void Reset() { *this = ChecksumConsumer(); }

  // A string (or date-time) attribute of "n" bytes.
  void Text(bool dateTime, short attribute, const char* text, std::size_t n);
  // A geometry: GeometryBegin, then its polylines, each its vertices in
  // order and PolylineEnd.
  void GeometryBegin(QJT_Geometry::geom_type type, std::int32_t layer, std::int32_t width);
  void Vertex(QJT_Point p) { Fold(Pair(p)); }
  void Vertex(QJT_Point p, const QJT_Arc& arc) {
    Fold(Pair(p));
    Fold(Pair(arc.center));
    Fold(static_cast<std::uint32_t>(arc.radius));
  }
  void PolylineEnd() { Fold(~std::uint64_t{0}); }

  int OnStartTransaction(unsigned short clientProduct) override;
  int OnEndTransaction(unsigned short clientProduct) override;
  int OnStartCommand(short clientProduct, unsigned short clientId) override;
  int OnEndCommand() override;
  int OnAddObject(QJT_UID object) override;
  int OnDeleteObject(QJT_UID object) override;
  int OnModifyObject(QJT_UID object) override;
  int OnEndObjectUpdate() override;
  int OnSetAttributeChar(short attribute, char value) override;
  int OnSetAttributeShort(short attribute, short value) override;
  int OnSetAttributeLong(short attribute, std::int32_t value) override;
  int OnSetAttributeString(short attribute, const char* value) override;
  int OnSetAttributeDouble(short attribute, double value) override;
  int OnSetAttributePoint(short attribute, QJT_Point value) override;
  int OnSetAttributeDateTime(short attribute, const char* value) override;
  int OnSetAttributeBool(short attribute, bool value) override;
  int OnSetAttributeMeasure(short attribute, QJT_Measure value) override;
  int OnSetAttributeDMeasure(short attribute, QJT_DMeasure value) override;
  int OnSetAttributeAngle(short attribute, QJT_Angle value) override;
  int OnSetAttributeUID(short attribute, QJT_UID value) override;
  int OnDeleteAttribute(short attribute) override;
  int OnAddChildRelation(QJT_UID other) override;
  int OnAddStrongChildRelation(QJT_UID other) override;
  int OnAddParentRelation(QJT_UID other) override;
  int OnAddStrongParentRelation(QJT_UID other) override;
  int OnDeleteRelation(QJT_UID other) override;
  int OnAddGeometry(QJT_Geometry* geometry) override;
  int OnDeleteGeometry() override;

 private:
  // One call: its tag and first value; further values fold in after it.
  void Call(std::uint64_t tag, std::uint64_t value) {
    ++calls_;
    Fold((tag << 56) ^ value);
  }
  void Fold(std::uint64_t value) { sum_ = (sum_ ^ value) * 0x100000001B3u; }
  void FoldText(const char* text);
  void FoldText(const char* text, std::size_t n);
  static std::uint64_t Pair(QJT_Point p) {
    return (std::uint64_t{static_cast<std::uint32_t>(p.x)} << 32) | static_cast<std::uint32_t>(p.y);
  }

  std::uint64_t sum_ = 0xCBF29CE484222325u;
  std::uint64_t calls_ = 0;
  std::uint64_t geometries_ = 0;
};

// Takes every producer call and does nothing: the generator's cost alone.
class NullOutput : public QJT_OutputInterface {
 public:
  int StartTransaction() override;
  int EndTransaction() override;
  int StartCommand(short clientProduct, unsigned short clientId) override;
  int EndCommand() override;
  int AddObject(QJT_UID object) override;
  int ModifyObject(QJT_UID object) override;
  int EndObjectUpdate() override;
  int DeleteObject(QJT_UID object) override;
  int SetAttributeChar(short attribute, char value) override;
  int SetAttributeShort(short attribute, short value) override;
  int SetAttributeLong(short attribute, std::int32_t value) override;
  int SetAttributeDouble(short attribute, double value) override;
  int SetAttributeString(short attribute, const char* value) override;
  int SetAttributePoint(short attribute, QJT_Point value) override;
  int SetAttributeBool(short attribute, bool value) override;
  int SetAttributeMeasure(short attribute, QJT_Measure value) override;
  int SetAttributeDMeasure(short attribute, QJT_DMeasure value) override;
  int SetAttributeAngle(short attribute, QJT_Angle value) override;
  int SetAttributeUID(short attribute, QJT_UID value) override;
  int SetAttributeDateTime(short attribute, const char* value) override;
  int DeleteAttribute(short attribute) override;
  int AddChildRelation(QJT_UID other) override;
  int AddStrongChildRelation(QJT_UID other) override;
  int AddParentRelation(QJT_UID other) override;
  int AddStrongParentRelation(QJT_UID other) override;
  int DeleteRelation(QJT_UID other) override;
  int AddGeometry(QJT_Geometry* geometry) override;
  int DeleteGeometry() override;
  unsigned short GetClientProduct() override { return kClientProduct; }
};

}  // namespace qjt::bench

#endif  // QJT_TESTING_CORPUS_H
