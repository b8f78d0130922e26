// Throughput of the codec on the fixed corpus, beside the lower bounds of the
// same machine in the same run (a memcpy and a byte-summing pass over a buffer
// of the message's size) and beside the peer formats, then rows of messages of
// 1 to 256 MB for linearity, then a summary judged against the targets.
//
// Every encoder is timed from the same draws (testing/corpus_draw.h): qjt's
// through its producer interface, building a QJT_Geometry per geometry as a
// producer must, the peers' straight into their packers. Only the draws
// alone, which all pay alike, are subtracted. Every decoder feeds the same
// checksum consumer. With --instructions=FILE (lines "name instructions per
// step", as bench/instructions.sh writes them from callgrind) the summary
// prints the instruction counts beside the times: on a shared machine their
// ratios are what stays stable.
//
// All times are wall-clock (UseRealTime), so the thread runs report the
// throughput of all threads together. Defaults keep a run short (5
// repetitions of at least 0.1 s each); any --benchmark_* flag overrides them.
#include <benchmark/benchmark.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench/peer_calls.h"
#include "codec/scramble.h"
#include "format/format.h"
#include "qjt/decoder.h"
#include "qjt/encoder.h"
#include "qjt/filter.h"
#include "qjt/filter_table.h"
#include "qjt/geometry.h"
#include "qjt/order_check.h"
#include "testing/alloc_count.h"
#include "testing/corpus.h"
#include "testing/corpus_draw.h"
#include "testing/feed.h"

namespace {

using qjt::bench::ChecksumConsumer;
using qjt::bench::kClientProduct;
using qjt::bench::kSteps;
using qjt::bench::ThreadAllocations;

// Small enough for the L2 cache of the machines at hand.
constexpr std::size_t kInCache = 256 * 1024;

// The corpus message, made once before any benchmark runs and then only read.
struct CorpusMessage {
  std::vector<char> scrambled;  // as EncodeEnd gave it, with its NUL
  std::vector<char> plain;      // the writer's text, with its NUL
  std::size_t size = 0;         // bytes before the NUL
  qjt::ScrambleKeys keys{};     // the keys "scrambled" carries
  std::uint64_t checksum = 0;   // of the generator fed straight to the consumer
  std::uint64_t calls = 0;
  std::uint64_t geometries = 0;
  // The first kInCache bytes of the message closed by "}", plain and
  // scrambled with the same keys: scrambling without the memory traffic.
  std::vector<char> smallPlain;
  std::vector<char> smallScrambled;
  std::string fault;  // why the message cannot be used, or empty
};

CorpusMessage BuildCorpus() {
  CorpusMessage m;
  ChecksumConsumer direct;
  qjt_test::Feed feed(&direct, kClientProduct);
  qjt::bench::ProduceCorpus(feed);
  m.checksum = direct.Checksum();
  m.calls = direct.Calls();
  m.geometries = direct.Geometries();

  cQJT_BufferEncoder encoder;
  QJT_OutputInterface* out = nullptr;
  QJT_String message;
  if (encoder.EncodeBegin(kClientProduct, out) != 0 || out == nullptr) {
    m.fault = "EncodeBegin failed";
    return m;
  }
  qjt::bench::ProduceCorpus(*out);
  encoder.EncodeEnd(message);
  m.size = static_cast<std::size_t>(message.GetLength());
  if (m.size < 3) {
    m.fault = "the encoder gave no message";
    return m;
  }
  const char* text = message;
  m.scrambled.assign(text, text + m.size + 1);
  m.plain = m.scrambled;
  qjt::UnscrambleMessage(m.plain.data(), m.size, QJT_DefaultScrambleTable());
  m.keys.k1 = static_cast<std::uint8_t>(static_cast<unsigned char>(m.scrambled[0]) ^ qjt::kMessageFirst);
  m.keys.k2 = static_cast<std::uint8_t>(static_cast<unsigned char>(m.scrambled[1]) ^ qjt::kMessageSecond);
  m.keys.k3 =
      static_cast<std::uint8_t>(static_cast<unsigned char>(m.scrambled[m.size - 1]) ^ qjt::kMessageLast);

  std::vector<char> again = m.plain;
  qjt::ScrambleWithKeys(again.data(), m.size, m.keys, QJT_DefaultScrambleTable());
  if (again != m.scrambled) m.fault = "scrambling with the message's own keys does not give the message";

  if (m.size > kInCache) {
    m.smallPlain.assign(m.plain.begin(), m.plain.begin() + kInCache);
    m.smallPlain[kInCache - 1] = qjt::kMessageLast;
    m.smallPlain.push_back('\0');
    m.smallScrambled = m.smallPlain;
    qjt::ScrambleWithKeys(m.smallScrambled.data(), kInCache, m.keys, QJT_DefaultScrambleTable());
  }
  return m;
}

const CorpusMessage& Corpus() {
  static const CorpusMessage corpus = BuildCorpus();
  return corpus;
}

bool Usable(benchmark::State& state) {
  if (!Corpus().fault.empty()) {
    state.SkipWithError(Corpus().fault.c_str());
    return false;
  }
  return true;
}

void SetThroughput(benchmark::State& state, std::size_t bytesPerIteration) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytesPerIteration));
  // Every thread of a threaded run sets the counter, and the threads' values
  // are summed: kAvgThreads takes their mean.
  state.counters["steps_per_second"] = benchmark::Counter(
      kSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kAvgThreads);
}

void SetAllocations(benchmark::State& state, std::uint64_t allocations) {
  if (state.iterations() > 0) {
    state.counters["allocs_per_msg"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()),
                           benchmark::Counter::kAvgThreads);
  }
}

// --- Producer side ---------------------------------------------------------

// The draws alone, folded: what every encoder's figure includes alike.
void BM_Draw(benchmark::State& state) {
  for (auto _ : state) {
    qjt::bench::FoldSink sink;
    qjt::bench::DrawCorpus(sink);
    std::uint64_t sum = sink.Sum();
    benchmark::DoNotOptimize(sum);
  }
  state.counters["steps_per_second"] =
      benchmark::Counter(kSteps, benchmark::Counter::kIsIterationInvariantRate);
}

// "checked" puts a QJT_OrderCheck in front of the writer, as a debug
// build of a producer might.
void EncodeLoop(benchmark::State& state, bool checked = false) {
  if (!Usable(state)) return;
  cQJT_BufferEncoder encoder;
  QJT_String message;
  const std::uint64_t before = ThreadAllocations();
  for (auto _ : state) {
    QJT_OutputInterface* out = nullptr;
    encoder.EncodeBegin(kClientProduct, out);
    if (checked) {
      QJT_OrderCheck check(out);
      qjt::bench::ProduceCorpus(check);
      if (check.Refused() != 0) state.SkipWithError("the order check refused a corpus call");
    } else {
      qjt::bench::ProduceCorpus(*out);
    }
    encoder.EncodeEnd(message);
  }
  SetAllocations(state, ThreadAllocations() - before);
  const auto bytes = static_cast<std::size_t>(message.GetLength());  // a pass over the text: not timed
  if (bytes != Corpus().size) state.SkipWithError("the encoder gave a message of another length");
  SetThroughput(state, bytes);
}

void BM_Encode(benchmark::State& state) { EncodeLoop(state); }
void BM_EncodeOrderChecked(benchmark::State& state) { EncodeLoop(state, true); }
void BM_EncodeThreads(benchmark::State& state) { EncodeLoop(state); }

// --- Scrambling alone -------------------------------------------------------

// Scrambles (or unscrambles) a fresh copy of "from", made outside the timed
// region, and checks that it gives "to".
void ScrambleLoop(benchmark::State& state, const std::vector<char>& from, const std::vector<char>& to,
                  bool unscramble) {
  if (!Usable(state)) return;
  const CorpusMessage& corpus = Corpus();
  const std::size_t n = from.size() - 1;
  std::vector<char> work(from.size());
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(work.data(), from.data(), work.size());
    state.ResumeTiming();
    if (unscramble) {
      qjt::UnscrambleMessage(work.data(), n, QJT_DefaultScrambleTable());
    } else {
      qjt::ScrambleWithKeys(work.data(), n, corpus.keys, QJT_DefaultScrambleTable());
    }
    benchmark::ClobberMemory();
  }
  if (work != to) state.SkipWithError("the result differs from the byte-by-byte definition's");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void BM_Scramble(benchmark::State& state) {
  if (Usable(state)) ScrambleLoop(state, Corpus().plain, Corpus().scrambled, false);
}
void BM_Unscramble(benchmark::State& state) {
  if (Usable(state)) ScrambleLoop(state, Corpus().scrambled, Corpus().plain, true);
}
void BM_ScrambleInCache(benchmark::State& state) {
  if (Usable(state)) ScrambleLoop(state, Corpus().smallPlain, Corpus().smallScrambled, false);
}
void BM_UnscrambleInCache(benchmark::State& state) {
  if (Usable(state)) ScrambleLoop(state, Corpus().smallScrambled, Corpus().smallPlain, true);
}

// --- Consumer side -----------------------------------------------------------

// How a decode benchmark calls Decode.
enum class DecodeWay {
  kPlain,      // without a report
  kFiltered,   // through an allow-everything filter
  kTable,      // through an allow-everything table filter
  kCopy,       // with the caller's copy of the message timed
  kReport,     // filling a report
  kCleanOnly,  // clean only, filling a report
  kReadOnly,   // the scrambled message itself, left as it is
};

// Decodes a fresh scrambled copy each time. The copy is made outside the
// timed region, except for kCopy: the in-place Decode needs a writable copy
// of every message, which a decoder that leaves its input alone (as the
// peers' do) spares its caller. kReadOnly makes no copy: Decode unscrambles
// the message while copying it into its thread's buffer.
void DecodeLoop(benchmark::State& state, DecodeWay way) {
  if (!Usable(state)) return;
  const CorpusMessage& corpus = Corpus();
  cQJT_BufferDecoder decoder(kClientProduct, qjt::bench::CorpusDictionary());
  ChecksumConsumer consumer;
  QJT_Filter filter(&consumer, qjt::bench::AllowAllFilterData(), &qjt::bench::CorpusDictionary());
  const QJT_FilterTable table(qjt::bench::AllowAllFilterData(), qjt::bench::CorpusDictionary());
  QJT_TableFilter tableFilter(&consumer, table);
  QJT_InputInterface* receiver = way == DecodeWay::kFiltered ? static_cast<QJT_InputInterface*>(&filter)
                                 : way == DecodeWay::kTable  ? static_cast<QJT_InputInterface*>(&tableFilter)
                                                             : &consumer;
  const bool copyTimed = way == DecodeWay::kCopy;
  QJT_DecodeReport report;
  const QJT_Delivery delivery = way == DecodeWay::kCleanOnly ? QJT_DeliverCleanOnly : QJT_DeliverTolerant;
  const bool reported = way == DecodeWay::kReport || way == DecodeWay::kCleanOnly;
  std::vector<char> work(corpus.scrambled.size());
  int result = 0;
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!copyTimed && way != DecodeWay::kReadOnly)
      std::memcpy(work.data(), corpus.scrambled.data(), work.size());
    consumer.Reset();
    const std::uint64_t before = ThreadAllocations();
    state.ResumeTiming();
    if (copyTimed) std::memcpy(work.data(), corpus.scrambled.data(), work.size());
    if (way == DecodeWay::kReadOnly) {
      result |= decoder.Decode(corpus.scrambled.data(), corpus.size, receiver);
    } else {
      result |= reported ? decoder.Decode(work.data(), receiver, &report, delivery)
                         : decoder.Decode(work.data(), receiver);
    }
    allocations += ThreadAllocations() - before;
  }
  SetAllocations(state, allocations);
  if (result != 0) {
    state.SkipWithError("Decode reported a fault");
  } else if (consumer.Checksum() != corpus.checksum || consumer.Calls() != corpus.calls ||
             (reported && report.calls != corpus.calls)) {
    state.SkipWithError("the decoded stream differs from the generated one");
  }
  SetThroughput(state, corpus.size);
}

void BM_Decode(benchmark::State& state) { DecodeLoop(state, DecodeWay::kPlain); }
void BM_DecodeFiltered(benchmark::State& state) { DecodeLoop(state, DecodeWay::kFiltered); }
void BM_DecodeTableFiltered(benchmark::State& state) { DecodeLoop(state, DecodeWay::kTable); }
void BM_DecodeCopy(benchmark::State& state) { DecodeLoop(state, DecodeWay::kCopy); }
void BM_DecodeReport(benchmark::State& state) { DecodeLoop(state, DecodeWay::kReport); }
void BM_DecodeCleanOnly(benchmark::State& state) { DecodeLoop(state, DecodeWay::kCleanOnly); }
void BM_DecodeReadOnly(benchmark::State& state) { DecodeLoop(state, DecodeWay::kReadOnly); }
void BM_DecodeThreads(benchmark::State& state) { DecodeLoop(state, DecodeWay::kPlain); }

// --- Peer formats --------------------------------------------------------------

// A peer with its encoding of the corpus, made and checked once: decoded
// onto the checksum consumer it must give the generator's own checksum.
struct PeerCorpus {
  const char* name = "";
  std::unique_ptr<qjt::bench::Peer> peer;
  std::string bytes;
  std::string fault;
};

PeerCorpus BuildPeer(const char* name, std::unique_ptr<qjt::bench::Peer> peer) {
  PeerCorpus p;
  p.name = name;
  p.peer = std::move(peer);
  p.peer->Encode();
  p.bytes.assign(p.peer->Data(), p.peer->Size());
  ChecksumConsumer consumer;
  if (!p.peer->Decode(p.bytes.data(), p.bytes.size(), consumer)) {
    p.fault = "the peer could not decode its own encoding";
  } else if (consumer.Checksum() != Corpus().checksum || consumer.Calls() != Corpus().calls) {
    p.fault = "the peer's decoded stream differs from the generated one";
  }
  return p;
}

std::vector<PeerCorpus>& Peers() {
  static std::vector<PeerCorpus> peers = [] {
    std::vector<PeerCorpus> v;
    v.push_back(BuildPeer("Msgpack", qjt::bench::MakeMsgpackPeer()));
    v.push_back(BuildPeer("Protobuf", qjt::bench::MakeProtobufPeer()));
    return v;
  }();
  return peers;
}

bool PeerUsable(benchmark::State& state, const PeerCorpus& p) {
  if (!Usable(state)) return false;
  if (!p.fault.empty()) {
    state.SkipWithError(p.fault.c_str());
    return false;
  }
  return true;
}

// The corpus's draws packed into the peer's buffer, as BM_Encode does into a
// qjt message.
void PeerEncodeLoop(benchmark::State& state, PeerCorpus* p) {
  if (!PeerUsable(state, *p)) return;
  const std::uint64_t before = ThreadAllocations();
  for (auto _ : state) p->peer->Encode();
  SetAllocations(state, ThreadAllocations() - before);
  if (p->peer->Size() != p->bytes.size()) state.SkipWithError("the peer's encoding changed length");
  SetThroughput(state, p->bytes.size());
}

// The peer's encoding parsed and fed to the checksum consumer.
void PeerDecodeLoop(benchmark::State& state, PeerCorpus* p) {
  if (!PeerUsable(state, *p)) return;
  ChecksumConsumer consumer;
  bool ok = true;
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    consumer.Reset();
    const std::uint64_t before = ThreadAllocations();
    state.ResumeTiming();
    ok &= p->peer->Decode(p->bytes.data(), p->bytes.size(), consumer);
    allocations += ThreadAllocations() - before;
  }
  SetAllocations(state, allocations);
  if (!ok) {
    state.SkipWithError("the peer reported a fault");
  } else if (consumer.Checksum() != Corpus().checksum || consumer.Calls() != Corpus().calls) {
    state.SkipWithError("the peer's decoded stream differs from the generated one");
  }
  SetThroughput(state, p->bytes.size());
}

// Registers BM_Encode<Peer> and BM_Decode<Peer> for every peer.
void RegisterPeers() {
  for (PeerCorpus& p : Peers()) {
    const std::string name = p.name;
    benchmark::RegisterBenchmark(("BM_Encode" + name).c_str(), PeerEncodeLoop, &p)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_Decode" + name).c_str(), PeerDecodeLoop, &p)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
}

// --- Size rows -----------------------------------------------------------------

// Messages of 1 to 256 MB, geometry-heavy and text-heavy: encode and
// read-only decode per byte at each size, for linearity.
constexpr int kSizesMB[] = {1, 4, 16, 64, 256};

// The steps that make a message of about "mb" MB of "mix", from the bytes per
// step of a 1,000-step message.
int StepsFor(qjt::bench::SizedMix mix, int mb) {
  static double perStep[2] = {0, 0};
  double& bytes = perStep[static_cast<int>(mix)];
  if (bytes == 0) {
    cQJT_BufferEncoder encoder;
    QJT_OutputInterface* out = nullptr;
    QJT_String message;
    encoder.EncodeBegin(kClientProduct, out);
    qjt::bench::ProduceSized(*out, mix, 1000);
    encoder.EncodeEnd(message);
    bytes = static_cast<double>(message.GetLength()) / 1000;
  }
  return static_cast<int>(static_cast<double>(mb) * 1e6 / bytes) + 1;
}

void SetMessageBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["message_bytes"] = static_cast<double>(bytes);
}

void BM_EncodeSized(benchmark::State& state) {
  const auto mix = static_cast<qjt::bench::SizedMix>(state.range(0));
  const int steps = StepsFor(mix, static_cast<int>(state.range(1)));
  cQJT_BufferEncoder encoder;
  QJT_String message;
  for (auto _ : state) {
    QJT_OutputInterface* out = nullptr;
    encoder.EncodeBegin(kClientProduct, out);
    qjt::bench::ProduceSized(*out, mix, steps);
    encoder.EncodeEnd(message);
  }
  SetMessageBytes(state, static_cast<std::size_t>(message.GetLength()));
}

void BM_DecodeSized(benchmark::State& state) {
  const auto mix = static_cast<qjt::bench::SizedMix>(state.range(0));
  const int steps = StepsFor(mix, static_cast<int>(state.range(1)));
  ChecksumConsumer expected;
  {
    qjt_test::Feed feed(&expected, kClientProduct);
    qjt::bench::ProduceSized(feed, mix, steps);
  }
  std::size_t size = 0;
  std::unique_ptr<char[]> scrambled;
  {
    cQJT_BufferEncoder encoder;
    QJT_OutputInterface* out = nullptr;
    QJT_String message;
    encoder.EncodeBegin(kClientProduct, out);
    qjt::bench::ProduceSized(*out, mix, steps);
    encoder.EncodeEnd(message);
    size = static_cast<std::size_t>(message.GetLength());
    scrambled.reset(new char[size + 1]);
    std::memcpy(scrambled.get(), static_cast<const char*>(message), size + 1);
  }
  cQJT_BufferDecoder decoder(kClientProduct, qjt::bench::CorpusDictionary());
  ChecksumConsumer consumer;
  int result = 0;
  for (auto _ : state) {
    state.PauseTiming();
    consumer.Reset();
    state.ResumeTiming();
    result |= decoder.Decode(scrambled.get(), size, &consumer);
  }
  if (result != 0) {
    state.SkipWithError("Decode reported a fault");
  } else if (consumer.Checksum() != expected.Checksum() || consumer.Calls() != expected.Calls()) {
    state.SkipWithError("the decoded stream differs from the produced one");
  }
  SetMessageBytes(state, size);
}

void SizedArguments(benchmark::internal::Benchmark* b) {
  for (int mix : {0, 1}) {
    for (int mb : kSizesMB) b->Args({mix, mb});
  }
}

// --- Lower bounds ------------------------------------------------------------

void BM_Memcpy(benchmark::State& state) {
  if (!Usable(state)) return;
  const CorpusMessage& corpus = Corpus();
  std::vector<char> destination(corpus.size);
  for (auto _ : state) {
    std::memcpy(destination.data(), corpus.plain.data(), corpus.size);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.size));
}

// Reads every byte once; with SSE2, 16 bytes per step summed by psadbw.
std::uint64_t SumBytes(const unsigned char* bytes, std::size_t n) {
  std::uint64_t sum = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  __m128i sums = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    sums = _mm_add_epi64(sums, _mm_sad_epu8(block, _mm_setzero_si128()));
  }
  sum = static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
        static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
#endif
  for (; i < n; ++i) sum += bytes[i];
  return sum;
}

void BM_ByteSum(benchmark::State& state) {
  if (!Usable(state)) return;
  const CorpusMessage& corpus = Corpus();
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(corpus.plain.data());
  for (auto _ : state) {
    std::uint64_t sum = SumBytes(bytes, corpus.size);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.size));
}

BENCHMARK(BM_Memcpy)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ByteSum)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeOrderChecked)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scramble)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Unscramble)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrambleInCache)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnscrambleInCache)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decode)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeFiltered)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTableFiltered)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeReport)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeCleanOnly)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeCopy)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeReadOnly)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeSized)->Apply(SizedArguments)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeSized)->Apply(SizedArguments)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeThreads)->ThreadRange(1, 8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeThreads)->ThreadRange(1, 8)->UseRealTime()->Unit(benchmark::kMillisecond);

// --- Summary -------------------------------------------------------------------

// Prints the usual table and keeps, per benchmark, the figures of its
// median (or of its only run), for the summary at the end. The figures come
// from the median time, not from the medians of the rate counters, which
// this version of the library does not keep consistent with it.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  struct Figures {
    double bytesPerSecond = 0;
    double stepsPerSecond = 0;
    double allocsPerMessage = -1;
  };

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      const std::string key = Key(run);
      if (!median && medians_.count(key) != 0) continue;
      if (median) medians_.insert(key);
      Figures& f = figures_[key];
      // From the time per message: every benchmark handles one corpus
      // message per iteration, and a threaded run's iterations are those of
      // all its threads.
      const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      const bool small = run.run_name.function_name.find("InCache") != std::string::npos;
      const double bytes = run.counters.count("message_bytes") ? Counter(run, "message_bytes")
                           : small                             ? static_cast<double>(kInCache)
                                                               : static_cast<double>(Corpus().size);
      f.bytesPerSecond = seconds > 0 ? bytes / seconds : 0;
      f.stepsPerSecond = seconds > 0 ? kSteps / seconds : 0;
      f.allocsPerMessage = run.counters.count("allocs_per_msg") ? Counter(run, "allocs_per_msg") : -1;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  const Figures* Find(const std::string& function, int threads = 0) const {
    auto it = figures_.find(threads == 0 ? function : function + "/" + std::to_string(threads));
    return it == figures_.end() ? nullptr : &it->second;
  }

 private:
  static std::string Key(const Run& run) {
    const bool threaded = run.run_name.function_name.find("Threads") != std::string::npos;
    if (threaded) return run.run_name.function_name + "/" + std::to_string(run.threads);
    if (!run.run_name.args.empty()) return run.run_name.function_name + "/" + run.run_name.args;
    return run.run_name.function_name;
  }
  static double Counter(const Run& run, const char* name) {
    auto it = run.counters.find(name);
    return it == run.counters.end() ? 0.0 : it->second.value;
  }

  std::map<std::string, Figures> figures_;
  std::set<std::string> medians_;
};

double NsPerStep(const SummaryReporter::Figures* f) {
  return f != nullptr && f->stepsPerSecond > 0 ? 1e9 / f->stepsPerSecond : 0.0;
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

// Allocations made while building one corpus geometry (its polyline and
// vertices), the share of each decoded geometry that is expected.
std::uint64_t AllocationsPerGeometry() {
  const std::uint64_t before = ThreadAllocations();
  {
    QJT_Geometry geometry(QJT_Geometry::geom_path);
    QJT_Polyline* outline = geometry.CreateOutline();
    for (int k = 0; k < 8; ++k) {
      if (k % 3 == 2) {
        outline->AddArcVertex(QJT_Point(k, k), QJT_Arc{QJT_Point(0, 0), 1});
      } else {
        outline->AddVertex(k, k);
      }
    }
  }
  return ThreadAllocations() - before;
}

// Instructions per step by contender, from --instructions=FILE.
std::map<std::string, double>& Instructions() {
  static std::map<std::string, double> counts;
  return counts;
}

bool ReadInstructions(const char* path) {
  std::ifstream in(path);
  std::string name;
  double count = 0;
  while (in >> name >> count) Instructions()[name] = count;
  return !Instructions().empty();
}

double InstructionsOf(const char* name) {
  auto it = Instructions().find(name);
  return it == Instructions().end() ? 0.0 : it->second;
}

std::string MachineName() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, 10, "model name") == 0) {
      const auto colon = line.find(':');
      if (colon != std::string::npos) return line.substr(colon + 2);
    }
  }
  return "unknown CPU";
}

void PrintSummary(const SummaryReporter& r) {
  const CorpusMessage& corpus = Corpus();
  std::printf("\nSummary: medians, wall-clock time, single thread unless said; %s\n", MachineName().c_str());
  std::printf("corpus message %zu bytes, %d steps, %llu calls\n", corpus.size, kSteps,
              static_cast<unsigned long long>(corpus.calls));
  const bool counted = !Instructions().empty();
  if (!counted)
    std::printf("(no instruction counts: run with --instructions=FILE from bench/instructions.sh)\n");
  const auto* memcpyF = r.Find("BM_Memcpy");
  const auto* byteSumF = r.Find("BM_ByteSum");
  if (memcpyF && byteSumF) {
    std::printf("  lower bounds: memcpy %.2f GB/s, byte sum %.2f GB/s\n", memcpyF->bytesPerSecond / 1e9,
                byteSumF->bytesPerSecond / 1e9);
  }
  const double drawNs = NsPerStep(r.Find("BM_Draw"));
  const double drawInstr = InstructionsOf("draw");

  // Encoders net of the draws, decoders as they are.
  std::printf("\n  %-44s %10s %12s\n", "per step", "ns", "instructions");
  auto row = [&](const char* label, const char* bench, const char* name, bool net) {
    const auto* f = r.Find(bench);
    const double ns = NsPerStep(f) - (net ? drawNs : 0);
    const double instr = InstructionsOf(name) - (net && InstructionsOf(name) > 0 ? drawInstr : 0);
    if (f == nullptr) {
      std::printf("  %-44s %10s", label, "-");
    } else {
      std::printf("  %-44s %10.1f", label, ns);
    }
    if (instr > 0) {
      std::printf(" %12.0f\n", instr);
    } else {
      std::printf(" %12s\n", "-");
    }
  };
  row("the draws alone (subtracted from encoders)", "BM_Draw", "draw", false);
  row("qjt encode", "BM_Encode", "encode", true);
  row("qjt encode through a QJT_OrderCheck", "BM_EncodeOrderChecked", "encode-order-checked", true);
  row("msgpack-c encode", "BM_EncodeMsgpack", "encode-msgpack", true);
  row("protobuf encode (arena)", "BM_EncodeProtobuf", "encode-protobuf", true);
  row("qjt decode, read-only message", "BM_DecodeReadOnly", "decode-readonly", false);
  row("qjt decode in place (copy not timed)", "BM_Decode", "decode", false);
  row("qjt decode in place, the caller's copy timed", "BM_DecodeCopy", "", false);
  row("qjt decode through an allow-all filter", "BM_DecodeFiltered", "decode-filtered", false);
  row("the same through its table (QJT_TableFilter)", "BM_DecodeTableFiltered", "decode-table-filtered",
      false);
  row("qjt decode filling a report (tolerant)", "BM_DecodeReport", "decode-report", false);
  row("qjt decode clean only, filling a report", "BM_DecodeCleanOnly", "decode-clean-only", false);
  row("msgpack-c decode (visitor)", "BM_DecodeMsgpack", "decode-msgpack", false);
  row("protobuf decode (arena)", "BM_DecodeProtobuf", "decode-protobuf", false);

  // The targets, as ratios of time and of instructions.
  std::printf("\n  %-44s %10s %12s %8s\n", "ratio", "time", "instructions", "target");
  auto ratio = [&](const char* label, const char* bench, const char* name, const char* baseBench,
                   const char* baseName, bool net, double target) {
    const auto* f = r.Find(bench);
    const auto* g = r.Find(baseBench);
    const double sub = net ? drawNs : 0;
    const double t = f && g ? (NsPerStep(f) - sub) / (NsPerStep(g) - sub) : 0;
    const double a = InstructionsOf(name) - (net ? drawInstr : 0);
    const double b = InstructionsOf(baseName) - (net ? drawInstr : 0);
    const double i = InstructionsOf(name) > 0 && InstructionsOf(baseName) > 0 ? a / b : 0;
    if (t > 0) {
      std::printf("  %-44s %9.3fx", label, t);
    } else {
      std::printf("  %-44s %10s", label, "-");
    }
    if (i > 0) {
      std::printf(" %11.3fx", i);
    } else {
      std::printf(" %12s", "-");
    }
    if (target > 0) {
      std::printf("  <= %.2fx: time %s", target, Verdict(t > 0 && t <= target));
      if (i > 0) std::printf(", instructions %s", Verdict(i <= target));
    }
    std::printf("\n");
  };
  ratio("qjt encode / msgpack-c encode", "BM_Encode", "encode", "BM_EncodeMsgpack", "encode-msgpack", true,
        0.75);
  ratio("qjt encode / protobuf encode", "BM_Encode", "encode", "BM_EncodeProtobuf", "encode-protobuf", true,
        0);
  ratio("  the same, draws included on both sides", "BM_Encode", "", "BM_EncodeMsgpack", "", false, 0);
  ratio("qjt read-only decode / msgpack-c decode", "BM_DecodeReadOnly", "decode-readonly", "BM_DecodeMsgpack",
        "decode-msgpack", false, 0.40);
  ratio("qjt read-only decode / protobuf decode", "BM_DecodeReadOnly", "decode-readonly", "BM_DecodeProtobuf",
        "decode-protobuf", false, 0);
  ratio("filtered decode / decode", "BM_DecodeFiltered", "decode-filtered", "BM_Decode", "decode", false,
        1.1);
  ratio("table-filtered decode / decode", "BM_DecodeTableFiltered", "decode-table-filtered", "BM_Decode",
        "decode", false, 1.1);
  ratio("decode with a report / decode", "BM_DecodeReport", "decode-report", "BM_Decode", "decode", false,
        1.03);
  ratio("clean only / tolerant (both with a report)", "BM_DecodeCleanOnly", "decode-clean-only",
        "BM_DecodeReport", "decode-report", false, 1.4);
  ratio("encode through an order check / encode", "BM_EncodeOrderChecked", "encode-order-checked",
        "BM_Encode", "encode", true, 0);

  const auto* scramble = r.Find("BM_Scramble");
  const auto* unscramble = r.Find("BM_Unscramble");
  if (scramble && unscramble) {
    std::printf("\n  scramble %.2f GB/s, unscramble %.2f GB/s\n", scramble->bytesPerSecond / 1e9,
                unscramble->bytesPerSecond / 1e9);
  }
  const auto* encode = r.Find("BM_Encode");
  const auto* decode = r.Find("BM_Decode");
  if (encode && decode && encode->allocsPerMessage >= 0) {
    qjt::bench::NullOutput sink;
    const std::uint64_t before = ThreadAllocations();
    qjt::bench::ProduceCorpus(sink);
    const double producer = static_cast<double>(ThreadAllocations() - before);
    const double encoderOwn = encode->allocsPerMessage - producer;
    const double expectedDecode = static_cast<double>(corpus.geometries * (AllocationsPerGeometry() + 1));
    std::printf(
        "  allocations per message: encoder %.0f (the producer's geometries, %.0f, apart); decoder %.0f for"
        " %llu geometries (at most %.0f expected)  no allocation per record: %s\n",
        encoderOwn, producer, decode->allocsPerMessage, static_cast<unsigned long long>(corpus.geometries),
        expectedDecode, Verdict(encoderOwn <= 16 && decode->allocsPerMessage <= expectedDecode + 16));
  }

  // Linearity: time per byte at each size against 1 MB.
  for (const char* side : {"BM_EncodeSized", "BM_DecodeSized"}) {
    for (int mix : {0, 1}) {
      const std::string stem = std::string(side) + "/" + std::to_string(mix) + "/";
      const auto* one = r.Find(stem + "1");
      if (one == nullptr || one->bytesPerSecond <= 0) continue;
      std::printf("  %s %s-heavy, ns/byte:", side[3] == 'E' ? "encode" : "decode",
                  mix == 0 ? "geometry" : "text");
      double worst = 0;
      for (int mb : kSizesMB) {
        const auto* f = r.Find(stem + std::to_string(mb));
        if (f == nullptr || f->bytesPerSecond <= 0) continue;
        const double perByte = 1e9 / f->bytesPerSecond;
        const double against = one->bytesPerSecond / f->bytesPerSecond;
        if (against > worst) worst = against;
        std::printf(" %d MB %.2f (%.2fx)", mb, perByte, against);
      }
      std::printf("  <= 1.2x: %s\n", Verdict(worst <= 1.2));
    }
  }

  for (const char* side : {"BM_EncodeThreads", "BM_DecodeThreads"}) {
    const auto* one = r.Find(side, 1);
    if (one == nullptr || one->stepsPerSecond <= 0) continue;
    std::printf("  %s scaling:", side[3] == 'E' ? "encode" : "decode");
    for (int threads : {2, 4, 8}) {
      const auto* f = r.Find(side, threads);
      if (f == nullptr) continue;
      std::printf(" %d threads %.2fx", threads, f->stepsPerSecond / one->stepsPerSecond);
    }
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  bool defaultMalloc = false;
  for (int i = 0; i < argc; ++i) {
    static const char kInstructions[] = "--instructions=";
    if (std::strncmp(argv[i], kInstructions, sizeof kInstructions - 1) == 0) {
      if (!ReadInstructions(argv[i] + sizeof kInstructions - 1)) {
        std::fprintf(stderr, "no instruction counts in %s\n", argv[i] + sizeof kInstructions - 1);
        return 1;
      }
      continue;
    }
    if (std::strcmp(argv[i], "--default-malloc") == 0) {
      defaultMalloc = true;
      continue;
    }
    args.push_back(argv[i]);
  }
#if defined(M_TRIM_THRESHOLD) && defined(M_MMAP_THRESHOLD)
  // Freed memory stays with the process and large blocks come from the
  // heap, as in a long-running program: otherwise glibc returns and faults
  // in again the 16 MiB of every message or not, by the history of the
  // heap (which benchmarks ran before), and an encode measures 1.6x slower
  // after the peers' start-up than without it. --default-malloc leaves
  // glibc's thresholds alone, to see what a fresh message-sized block costs
  // a program that keeps them (the size rows above 32 MiB).
  if (!defaultMalloc) {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
  }
#else
  (void)defaultMalloc;
#endif
  char repetitions[] = "--benchmark_repetitions=5";
  char minTime[] = "--benchmark_min_time=0.1";
  char aggregates[] = "--benchmark_display_aggregates_only=true";
  // Repetitions of all benchmarks in random order, so that a slow spell of
  // a shared machine spreads over qjt and its peers alike.
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  // Before the caller's flags, so that those win.
  args.insert(args.begin() + 1, {repetitions, minTime, aggregates, interleave});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  if (!Corpus().fault.empty()) std::fprintf(stderr, "corpus: %s\n", Corpus().fault.c_str());
  for (const PeerCorpus& p : Peers()) {
    if (!p.fault.empty()) {
      std::fprintf(stderr, "peer %s: %s\n", p.name, p.fault.c_str());
      return 1;
    }
  }
  RegisterPeers();
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter);
  benchmark::Shutdown();
  return 0;
}
