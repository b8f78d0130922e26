// What the view component costs beside decoding: the fixed corpus decoded
// into the checksum consumer (decode's own time, in the same run), into an
// SVG collector and its drawing, into the geometry check, and into
// linearisation, WKT and GeoJSON of every geometry; then one outline of n
// vertices (a quarter of them arcs) checked, drawn and linearised, for n up
// to 256k, with the fitted complexity.
//
// Wall-clock times; 3 repetitions, medians shown; any --benchmark_* flag
// overrides them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "qjt/decoder.h"
#include "qjt/encoder.h"
#include "qjt/geometry_check.h"
#include "qjt/geometry_text.h"
#include "qjt/input_base.h"
#include "qjt/svg.h"
#include "testing/corpus.h"

namespace {

using qjt::bench::kClientProduct;

// Times the decoding of one encoded message with different consumers attached, and times the
// geometry functions alone on generated outlines. The message is encoded on first use and kept in
// a static, so the decode benchmarks share the same bytes. They hand their consumer to Decode
// directly, or go through DecodeEach, which wraps a callable in an EachGeometry. The outline
// benchmarks build their geometry before the timed loop and call the function under test without a
// decoder. main puts its default flags ahead of the caller's and runs what the BENCHMARK lines
// registered.
const std::string& Message() {
  static const std::string message = [] {
    cQJT_BufferEncoder encoder;
    QJT_OutputInterface* out = nullptr;
    encoder.EncodeBegin(kClientProduct, out);
    qjt::bench::ProduceCorpus(*out);
    QJT_String text;
    encoder.EncodeEnd(text);
    return std::string(text.GetBuffer(0), static_cast<std::size_t>(text.GetLength()));
  }();
  return message;
}

// Builds a new decoder on each call, so its construction is part of every timed iteration, equally
// for all consumers.
void Decode(benchmark::State& state, QJT_InputInterface* consumer) {
  cQJT_BufferDecoder decoder(kClientProduct, qjt::bench::CorpusDictionary());
  if (decoder.Decode(Message().data(), Message().size(), consumer) != 0) state.SkipWithError("decode failed");
}

void BM_Decode(benchmark::State& state) {
  for (auto _ : state) {
    // A new consumer per iteration keeps one pass's checksum out of the next.
    qjt::bench::ChecksumConsumer consumer;
    Decode(state, &consumer);
    benchmark::DoNotOptimize(consumer.Checksum());
  }
}

void BM_DecodeRender(benchmark::State& state) {
  for (auto _ : state) {
    QJT_SvgCollector collector(&qjt::bench::CorpusDictionary());
    Decode(state, &collector);
    // Svg() is called inside the loop so that drawing is timed along with collecting.
    benchmark::DoNotOptimize(collector.Svg().size());
  }
}

// Runs "work" on every geometry the decoder delivers.
template <class Work>
struct EachGeometry : QJT_InputBase {
  explicit EachGeometry(Work w) : work(w) {}
  int OnAddGeometry(QJT_Geometry* g) override {
    work(*g);
    return 0;
  }
  Work work;
};

// Each iteration copies "work" into a new consumer. A lambda that captures a vector by reference
// still reaches the same vector through every copy, so its capacity is reused.
template <class Work>
void DecodeEach(benchmark::State& state, Work work) {
  for (auto _ : state) {
    EachGeometry<Work> consumer(work);
    Decode(state, &consumer);
  }
}

void BM_DecodeCheck(benchmark::State& state) {
  std::vector<QJT_GeometryProblem> problems;
  DecodeEach(state, [&problems](const QJT_Geometry& g) {
    problems.clear();
    benchmark::DoNotOptimize(QJT_CheckGeometry(g, problems));
  });
}

void BM_DecodeLinearise(benchmark::State& state) {
  std::vector<QJT_DPoint> points;
  DecodeEach(state, [&points](const QJT_Geometry& g) {
    // Follows the whole chain of polylines, not just the first, and clears the points for each so
    // that none adds to another's result.
    for (const QJT_Polyline* p = g.GetOutline(); p != nullptr; p = p->NextPolyline()) {
      points.clear();
      QJT_Linearise(*p, QJT_kDefaultTolerance, points);
      benchmark::DoNotOptimize(points.data());
    }
  });
}

void BM_DecodeWkt(benchmark::State& state) {
  DecodeEach(state, [](const QJT_Geometry& g) { benchmark::DoNotOptimize(QJT_GeometryWkt(g).size()); });
}

void BM_DecodeGeoJson(benchmark::State& state) {
  DecodeEach(state, [](const QJT_Geometry& g) { benchmark::DoNotOptimize(QJT_GeometryGeoJson(g).size()); });
}

// A counter-clockwise outline of "n" vertices on a circle of radius 1e8,
// every fourth reached along the circle's arc.
std::unique_ptr<QJT_Geometry> Outline(int n) {
  auto g = std::make_unique<QJT_Geometry>(QJT_Geometry::geom_filled);
  QJT_Polyline* p = g->CreateOutline();
  // Runs to n inclusive: at i = n the remainder is 0, so the last vertex repeats the first, (1e8,
  // 0), exactly and closes the ring.
  for (int i = 0; i <= n; ++i) {
    const double angle = 2 * 3.14159265358979323846 * (i % n) / n;
    const QJT_Point at(static_cast<std::int32_t>(std::lround(1e8 * std::cos(angle))),
                       static_cast<std::int32_t>(std::lround(1e8 * std::sin(angle))));
    // The registered sizes are multiples of 4, so the closing vertex has remainder 0 and is
    // reached by a straight edge.
    if (i % 4 == 3) {
      p->AddArcVertex(at, QJT_Arc{QJT_Point(0, 0), 100000000});
    } else {
      p->AddVertex(at);
    }
  }
  return g;
}

void BM_OutlineCheck(benchmark::State& state) {
  const auto g = Outline(static_cast<int>(state.range(0)));
  std::vector<QJT_GeometryProblem> problems;
  for (auto _ : state) {
    // Cleared on each pass, so problems[0] below belongs to this check.
    problems.clear();
    if (!QJT_CheckGeometry(*g, problems)) state.SkipWithError(problems[0].text.c_str());
  }
  state.SetComplexityN(state.range(0));
}

void BM_OutlineRender(benchmark::State& state) {
  const auto g = Outline(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(QJT_GeometrySvg(*g).size());
  state.SetComplexityN(state.range(0));
}

void BM_OutlineLinearise(benchmark::State& state) {
  const auto g = Outline(static_cast<int>(state.range(0)));
  std::vector<QJT_DPoint> points;
  for (auto _ : state) {
    points.clear();
    QJT_Linearise(*g->GetOutline(), QJT_kDefaultTolerance, points);
    benchmark::DoNotOptimize(points.data());
  }
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_Decode)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeRender)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeCheck)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLinearise)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeWkt)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeGeoJson)->UseRealTime()->Unit(benchmark::kMillisecond);
// The sizes are 4096, 16384, 65536 and 262144; Complexity() fits the times against the N each run
// sets.
BENCHMARK(BM_OutlineCheck)
    ->RangeMultiplier(4)
    ->Range(4096, 262144)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineRender)
    ->RangeMultiplier(4)
    ->Range(4096, 262144)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineLinearise)
    ->RangeMultiplier(4)
    ->Range(4096, 262144)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  // Writable arrays, because Initialize takes char* arguments.
  char repetitions[] = "--benchmark_repetitions=3";
  char aggregates[] = "--benchmark_display_aggregates_only=true";
  args.insert(args.begin() + 1, {repetitions, aggregates});  // before the caller's flags, which win
  // Initialize removes the flags it knows and lowers the count, so whatever remains is
  // unrecognised and ends the program with status 1.
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
