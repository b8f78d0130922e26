// The corpus's draws, apart from whoever receives them. DrawCorpus makes
// every value of the corpus stream from splitmix64 and hands each to a sink
// by a plain (inlinable) call, so that every contender of the benchmarks is
// timed from the same draws: qjt's producer interface (OutputSink), a peer
// format's packer, or nothing but a fold of the values (the draw alone).
//
// A sink provides StartTransaction(), EndTransaction(), StartCommand(short,
// unsigned short), EndCommand(), AddObject(QJT_UID), ModifyObject(QJT_UID),
// DeleteObject(QJT_UID), EndObjectUpdate(), Short(short, short),
// Long(short, int32), Double(short, double), String(short, const char*,
// size_t length), Point(short, QJT_Point), Bool(short, bool), Uid(short,
// QJT_UID), Measure(short, int32), Angle(short, int32), Child(QJT_UID) and
// Geometry(const CorpusGeometry&). Texts and geometries are lent for the
// call only.
#ifndef QJT_TESTING_CORPUS_DRAW_H
#define QJT_TESTING_CORPUS_DRAW_H

#include <cstddef>
#include <cstdint>

#include "qjt/geometry.h"
#include "qjt/types.h"
#include "testing/corpus.h"

namespace qjt::bench {

// A corpus geometry as drawn: one open path of kVertices vertices, every
// third an arc.
struct CorpusVertex {
  QJT_Point point;
  bool arc = false;
  QJT_Arc data;  // when "arc"
};

struct CorpusGeometry {
  static constexpr int kVertices = 8;
  std::int32_t layer = 0;
  std::int32_t width = 0;
  CorpusVertex vertices[kVertices];
};

namespace draw {

constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _-.{},}\\";
constexpr std::uint64_t kAlphabetLength = sizeof kAlphabet - 1;
static_assert(kAlphabetLength == 71, "the corpus alphabet has 71 characters");

constexpr int kObjectTypes = 20;
constexpr short kFirstObjectType = 1000;

// The low 16 or 32 bits taken as two's complement, without relying on the
// implementation-defined narrowing of out-of-range values.
inline short LowShort(std::uint64_t v) {
  const int low = static_cast<int>(v & 0xFFFFu);
  return static_cast<short>(low >= 0x8000 ? low - 0x10000 : low);
}
inline std::int32_t LowLong(std::uint64_t v) {
  const std::int64_t low = static_cast<std::int64_t>(v & 0xFFFFFFFFu);
  return static_cast<std::int32_t>(low >= 0x80000000 ? low - 0x100000000 : low);
}

template <class Sink>
class Drawer {
 public:
  explicit Drawer(Sink& sink) : sink_(sink) {}

  void Run(int steps) {
    sink_.StartTransaction();
    for (int c = 0; c < kCommands && steps > 0; ++c) {
      sink_.StartCommand(1, static_cast<unsigned short>(c % 65536));
      for (int s = 0; s < kStepsPerCommand && steps > 0; ++s, --steps) Step();
      sink_.EndCommand();
    }
    sink_.EndTransaction();
  }

 private:
  // Every draw is its own statement: the corpus depends on their order.
  void Step() {
    const std::uint64_t r = rng_.Next() % 10;
    if (r == 0) {
      sink_.DeleteObject(Uid());
      return;
    }
    const QJT_UID object = Uid();
    if (r <= 6) {
      sink_.AddObject(object);
    } else {
      sink_.ModifyObject(object);
    }
    sink_.Short(1001, LowShort(rng_.Next()));
    sink_.Long(1002, LowLong(rng_.Next()));
    sink_.Double(1003, static_cast<double>(rng_.Next() >> 11) * 0x1.0p-53 * 1000.0);
    const std::size_t length = Text();
    sink_.String(1004, text_, length);
    const std::int32_t x = Coordinate();
    const std::int32_t y = Coordinate();
    sink_.Point(1005, QJT_Point(x, y));
    sink_.Bool(1006, (rng_.Next() & 1) != 0);
    sink_.Uid(1007, Uid());
    sink_.Measure(1008, static_cast<std::int32_t>(rng_.Next() % 100000));
    sink_.Angle(1009, static_cast<std::int32_t>(rng_.Next() % 3600000));
    sink_.Child(Uid());
    if (rng_.Next() % 4 == 0) Geometry();
    sink_.EndObjectUpdate();
  }

  QJT_UID Uid() {
    const short type = static_cast<short>(kFirstObjectType + static_cast<short>(rng_.Next() % kObjectTypes));
    const std::uint64_t id = rng_.Next();
    return QJT_UID(type, id);
  }

  std::int32_t Coordinate() { return static_cast<std::int32_t>(rng_.Next() % 2000001) - 1000000; }

  std::size_t Text() {
    const std::uint64_t length = 8 + rng_.Next() % 25;
    for (std::uint64_t i = 0; i < length; ++i) text_[i] = kAlphabet[rng_.Next() % kAlphabetLength];
    text_[length] = '\0';
    return static_cast<std::size_t>(length);
  }

  void Geometry() {
    geometry_.layer = static_cast<std::int32_t>(rng_.Next() % 16);
    geometry_.width = static_cast<std::int32_t>(rng_.Next() % 100);
    for (int k = 0; k < CorpusGeometry::kVertices; ++k) {
      CorpusVertex& v = geometry_.vertices[k];
      v.point.x = Coordinate();
      v.point.y = Coordinate();
      v.arc = k % 3 == 2;
      if (v.arc) {
        v.data.center.x = Coordinate();
        v.data.center.y = Coordinate();
        v.data.radius = static_cast<std::int32_t>(rng_.Next() % 100000);
      }
    }
    sink_.Geometry(geometry_);
  }

  Sink& sink_;
  SplitMix64 rng_{42};
  char text_[8 + 24 + 1];
  CorpusGeometry geometry_;
};

}  // namespace draw

// Hands the corpus's first "steps" steps to "sink" (see the top of the file).
template <class Sink>
void DrawCorpus(Sink& sink, int steps = kSteps) {
  draw::Drawer<Sink>(sink).Run(steps);
}

// The sink that only folds the draws' values: the draws' own cost, which
// every contender pays alike.
class FoldSink {
 public:
  std::uint64_t Sum() const { return sum_; }

  void StartTransaction() { Fold(1); }
  void EndTransaction() { Fold(2); }
  void StartCommand(short product, unsigned short id) {
    Fold((std::uint64_t(std::uint16_t(product)) << 16) | id);
  }
  void EndCommand() { Fold(3); }
  void AddObject(QJT_UID uid) { Fold(uid); }
  void ModifyObject(QJT_UID uid) { Fold(uid); }
  void DeleteObject(QJT_UID uid) { Fold(uid); }
  void EndObjectUpdate() { Fold(4); }
  void Short(short, short v) { Fold(std::uint16_t(v)); }
  void Long(short, std::int32_t v) { Fold(std::uint32_t(v)); }
  void Double(short, double v) { Fold(static_cast<std::uint64_t>(v)); }
  void String(short, const char* text, std::size_t n) { Fold(static_cast<unsigned char>(text[0]) ^ n); }
  void Point(short, QJT_Point v) { Fold(std::uint32_t(v.x) ^ (std::uint64_t(std::uint32_t(v.y)) << 32)); }
  void Bool(short, bool v) { Fold(v ? 1 : 0); }
  void Uid(short, QJT_UID v) { Fold(v); }
  void Measure(short, std::int32_t v) { Fold(std::uint32_t(v)); }
  void Angle(short, std::int32_t v) { Fold(std::uint32_t(v)); }
  void Child(QJT_UID uid) { Fold(uid); }
  void Geometry(const CorpusGeometry& g) {
    Fold(std::uint32_t(g.vertices[0].point.x) ^ std::uint32_t(g.layer));
  }

 private:
  void Fold(std::uint64_t v) { sum_ = (sum_ ^ v) * 0x100000001B3u; }
  void Fold(QJT_UID uid) { Fold(uid.id ^ std::uint16_t(uid.type)); }
  std::uint64_t sum_ = 0;
};

// The sink that makes the draws qjt producer calls, building a QJT_Geometry
// for each geometry: what a qjt producer pays beside the draws.
class OutputSink {
 public:
  explicit OutputSink(QJT_OutputInterface& out) : out_(out) {}

  void StartTransaction() { out_.StartTransaction(); }
  void EndTransaction() { out_.EndTransaction(); }
  void StartCommand(short product, unsigned short id) { out_.StartCommand(product, id); }
  void EndCommand() { out_.EndCommand(); }
  void AddObject(QJT_UID uid) { out_.AddObject(uid); }
  void ModifyObject(QJT_UID uid) { out_.ModifyObject(uid); }
  void DeleteObject(QJT_UID uid) { out_.DeleteObject(uid); }
  void EndObjectUpdate() { out_.EndObjectUpdate(); }
  void Short(short a, short v) { out_.SetAttributeShort(a, v); }
  void Long(short a, std::int32_t v) { out_.SetAttributeLong(a, v); }
  void Double(short a, double v) { out_.SetAttributeDouble(a, v); }
  void String(short a, const char* text, std::size_t) { out_.SetAttributeString(a, text); }
  void Point(short a, QJT_Point v) { out_.SetAttributePoint(a, v); }
  void Bool(short a, bool v) { out_.SetAttributeBool(a, v); }
  void Uid(short a, QJT_UID v) { out_.SetAttributeUID(a, v); }
  void Measure(short a, std::int32_t v) { out_.SetAttributeMeasure(a, QJT_Measure(v)); }
  void Angle(short a, std::int32_t v) { out_.SetAttributeAngle(a, QJT_Angle(v)); }
  void Child(QJT_UID uid) { out_.AddChildRelation(uid); }
  void Geometry(const CorpusGeometry& g) {
    QJT_Geometry geometry(QJT_Geometry::geom_path);
    geometry.SetLayer(g.layer);
    geometry.SetWidth(g.width);
    QJT_Polyline* outline = geometry.CreateOutline();
    for (const CorpusVertex& v : g.vertices) {
      if (v.arc) {
        outline->AddArcVertex(v.point, v.data);
      } else {
        outline->AddVertex(v.point.x, v.point.y);
      }
    }
    out_.AddGeometry(&geometry);
  }

 private:
  QJT_OutputInterface& out_;  // not owned
};

}  // namespace qjt::bench

#endif  // QJT_TESTING_CORPUS_DRAW_H
