// What frames cost on the fixed corpus: encoding with and without framing,
// decoding the bare message and the framed one through a QJT_FrameReader,
// and the reader's verification alone, beside a memcpy of the same bytes in
// the same run; then a summary of the overheads.
//
// Wall-clock times; 5 repetitions of at least 0.1 s each, in random order;
// any --benchmark_* flag overrides them.
#include <benchmark/benchmark.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "frame/crc32c.h"
#include "qjt/decoder.h"
#include "qjt/encoder.h"
#include "qjt/frame.h"
#include "testing/corpus.h"

namespace {

using qjt::bench::ChecksumConsumer;
using qjt::bench::kClientProduct;

// The small frames' message length: a message of a few hundred calls.
constexpr std::size_t kSmallFrame = 4096;
// How the small frames are fed, as from a file read in pieces.
constexpr std::size_t kPiece = 64 * 1024;

struct Corpus {
  std::string message;  // as EncodeEnd gave it, without its NUL
  std::string framed;   // one frame around it
  std::string small;    // its bytes cut into frames of kSmallFrame
  std::uint64_t checksum = 0;
  std::string fault;
};

Corpus Build() {
  Corpus c;
  cQJT_BufferEncoder encoder;
  QJT_OutputInterface* out = nullptr;
  encoder.EncodeBegin(kClientProduct, out);
  qjt::bench::ProduceCorpus(*out);
  QJT_String message;
  encoder.EncodeEnd(message);
  c.message.assign(message.GetBuffer(0), static_cast<std::size_t>(message.GetLength()));
  QJT_AppendFrame(&c.framed, c.message, QJT_FrameFields{});
  QJT_FrameFields fields;
  for (std::size_t at = 0; at < c.message.size(); at += kSmallFrame, ++fields.sequence) {
    QJT_AppendFrame(&c.small, std::string_view(c.message).substr(at, kSmallFrame), fields);
  }
  cQJT_BufferDecoder decoder(kClientProduct, qjt::bench::CorpusDictionary());
  ChecksumConsumer consumer;
  if (decoder.Decode(c.message.data(), c.message.size(), &consumer) != 0)
    c.fault = "the corpus decodes with a fault";
  c.checksum = consumer.Checksum();
  return c;
}

const Corpus& TheCorpus() {
  static const Corpus corpus = Build();
  return corpus;
}

bool Usable(benchmark::State& state) {
  if (TheCorpus().fault.empty()) return true;
  state.SkipWithError(TheCorpus().fault.c_str());
  return false;
}

void BM_Memcpy(benchmark::State& state) {
  const std::string& bytes = TheCorpus().framed;
  std::vector<char> to(bytes.size());
  for (auto _ : state) {
    std::memcpy(to.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_Crc32cTable(benchmark::State& state) {
  const std::string& bytes = TheCorpus().framed;
  for (auto _ : state) benchmark::DoNotOptimize(qjt::Crc32cTable(bytes.data(), bytes.size(), 0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_Crc32cInstruction(benchmark::State& state) {
  if (!qjt::HasHardwareCrc32c()) {
    state.SkipWithError("no crc32 instruction on this CPU");
    return;
  }
  const std::string& bytes = TheCorpus().framed;
  for (auto _ : state) benchmark::DoNotOptimize(qjt::Crc32cHardware(bytes.data(), bytes.size(), 0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// Counts what the reader hands out, or decodes it.
class Sink : public QJT_FrameSink {
 public:
  explicit Sink(cQJT_BufferDecoder* decoder = nullptr) : decoder_(decoder) {}
  void OnMessage(const QJT_FrameInfo&, const char* message, std::size_t size) override {
    bytes += size;
    if (decoder_ != nullptr) result |= decoder_->Decode(message, size, &consumer);
  }
  void OnProblem(const QJT_FrameProblem&) override { ++problems; }
  std::uint64_t bytes = 0;
  std::uint64_t problems = 0;
  int result = 0;
  ChecksumConsumer consumer;

 private:
  cQJT_BufferDecoder* decoder_;
};

// Verifies "input" fed in pieces of "piece" bytes (0: at once).
void Verify(benchmark::State& state, const std::string& input, std::size_t piece) {
  if (!Usable(state)) return;
  Sink sink;
  for (auto _ : state) {
    QJT_FrameReader reader(&sink);
    if (piece == 0) {
      reader.Feed(input.data(), input.size());
    } else {
      for (std::size_t at = 0; at < input.size(); at += piece) {
        reader.Feed(input.data() + at, std::min(piece, input.size() - at));
      }
    }
    reader.Finish();
  }
  if (sink.problems != 0 || sink.bytes != state.iterations() * TheCorpus().message.size()) {
    state.SkipWithError("the reader did not hand out the corpus");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void BM_VerifyOneFrame(benchmark::State& state) { Verify(state, TheCorpus().framed, 0); }
void BM_VerifySmallFrames(benchmark::State& state) { Verify(state, TheCorpus().small, kPiece); }
void BM_VerifyOneFrameInPieces(benchmark::State& state) { Verify(state, TheCorpus().framed, kPiece); }

// Encodes the corpus; "framed" also makes the frame's two ends, as a writer
// that puts out header, message and check does.
void Encode(benchmark::State& state, bool framed) {
  if (!Usable(state)) return;
  cQJT_BufferEncoder encoder;
  QJT_String message;
  char header[QJT_kFrameLongestHeader];
  char check[QJT_kFrameCheckSize];
  QJT_FrameFields fields;
  for (auto _ : state) {
    QJT_OutputInterface* out = nullptr;
    encoder.EncodeBegin(kClientProduct, out);
    qjt::bench::ProduceCorpus(*out);
    encoder.EncodeEnd(message);
    if (framed) {
      benchmark::DoNotOptimize(QJT_WriteFrameEnds(header, check, message.GetBuffer(0),
                                                  static_cast<std::size_t>(message.GetLength()), fields));
      ++fields.sequence;
    }
  }
  if (static_cast<std::size_t>(message.GetLength()) != TheCorpus().message.size()) {
    state.SkipWithError("the encoder gave another message");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TheCorpus().message.size()));
}

void BM_EncodeBare(benchmark::State& state) { Encode(state, false); }
void BM_EncodeFramed(benchmark::State& state) { Encode(state, true); }

// Decodes the read-only message, bare or through the reader (which hands
// out read-only bytes).
void Decode(benchmark::State& state, bool framed) {
  if (!Usable(state)) return;
  const Corpus& corpus = TheCorpus();
  cQJT_BufferDecoder decoder(kClientProduct, qjt::bench::CorpusDictionary());
  Sink sink(&decoder);
  for (auto _ : state) {
    sink.consumer.Reset();
    if (framed) {
      QJT_FrameReader reader(&sink);
      reader.Feed(corpus.framed.data(), corpus.framed.size());
      reader.Finish();
    } else {
      sink.result |= decoder.Decode(corpus.message.data(), corpus.message.size(), &sink.consumer);
    }
  }
  if (sink.result != 0 || sink.problems != 0 || sink.consumer.Checksum() != corpus.checksum) {
    state.SkipWithError("the decoded stream differs");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.message.size()));
}

void BM_DecodeBare(benchmark::State& state) { Decode(state, false); }
void BM_DecodeFramed(benchmark::State& state) { Decode(state, true); }

BENCHMARK(BM_Memcpy)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32cTable)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32cInstruction)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerifyOneFrame)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerifySmallFrames)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerifyOneFrameInPieces)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeBare)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeFramed)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeBare)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeFramed)->UseRealTime()->Unit(benchmark::kMillisecond);

// Keeps each benchmark's median time (or its only run's), per iteration.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      const std::string& name = run.run_name.function_name;
      if (!median && seconds_.count(name) != 0) continue;
      seconds_[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Seconds(const char* name) const {
    auto it = seconds_.find(name);
    return it == seconds_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> seconds_;
};

void PrintSummary(const MedianReporter& r) {
  const Corpus& corpus = TheCorpus();
  const auto rate = [&r](const char* name, std::size_t bytes) {
    const double s = r.Seconds(name);
    return s > 0 ? static_cast<double>(bytes) / s / 1e9 : 0.0;
  };
  const auto overhead = [&r](const char* framed, const char* bare) {
    const double f = r.Seconds(framed);
    const double b = r.Seconds(bare);
    return f > 0 && b > 0 ? 100 * (f / b - 1) : 0.0;
  };
  std::printf(
      "\nFrames: medians, wall-clock; corpus message %zu bytes (%zu frames of %zu in the small-frame file)\n",
      corpus.message.size(), (corpus.message.size() + kSmallFrame - 1) / kSmallFrame, kSmallFrame);
  std::printf("  memcpy %.2f GB/s; CRC32C table %.2f GB/s, instruction %.2f GB/s\n",
              rate("BM_Memcpy", corpus.framed.size()), rate("BM_Crc32cTable", corpus.framed.size()),
              rate("BM_Crc32cInstruction", corpus.framed.size()));
  const double verify = rate("BM_VerifyOneFrame", corpus.framed.size());
  std::printf(
      "  reader verifies: one frame %.2f GB/s (target >= 4: %s), small frames in %zu KiB pieces %.2f GB/s,"
      " one frame in pieces %.2f GB/s\n",
      verify, verify >= 4 ? "met" : "MISSED", kPiece / 1024,
      rate("BM_VerifySmallFrames", corpus.small.size()),
      rate("BM_VerifyOneFrameInPieces", corpus.framed.size()));
  const double encode = overhead("BM_EncodeFramed", "BM_EncodeBare");
  const double decode = overhead("BM_DecodeFramed", "BM_DecodeBare");
  std::printf("  framing adds %+.1f%% to encode, verifying %+.1f%% to decode (target <= 3%%: %s)\n", encode,
              decode, encode <= 3 && decode <= 3 ? "met" : "MISSED");
  // The difference of two long runs moves with the machine's load; the
  // frame's own work, timed alone, does not.
  const double own = r.Seconds("BM_VerifyOneFrame");
  if (own > 0 && r.Seconds("BM_EncodeBare") > 0 && r.Seconds("BM_DecodeBare") > 0) {
    std::printf("  the frame's own work, %.2f ms a message, is %.1f%% of an encode and %.1f%% of a decode\n",
                1e3 * own, 100 * own / r.Seconds("BM_EncodeBare"), 100 * own / r.Seconds("BM_DecodeBare"));
  }
}

}  // namespace

int main(int argc, char** argv) {
#if defined(M_TRIM_THRESHOLD) && defined(M_MMAP_THRESHOLD)
  // Freed memory stays with the process, as in codec_bench: every encode
  // and every held frame would otherwise fault its 16 MiB in again.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
#endif
  std::vector<char*> args(argv, argv + argc);
  char repetitions[] = "--benchmark_repetitions=5";
  char minTime[] = "--benchmark_min_time=0.1";
  char aggregates[] = "--benchmark_display_aggregates_only=true";
  // Bare and framed repetitions in random order, so that a slow spell of a
  // shared machine falls on both alike.
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  // Before the caller's flags, so that those win.
  args.insert(args.begin() + 1, {repetitions, minTime, aggregates, interleave});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter);
  benchmark::Shutdown();
  return 0;
}
