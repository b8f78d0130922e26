// The census against plain decoding, on the fixed corpus: both read the same
// scrambled message and leave it as it is, the decode into the checksum
// consumer, the census against the corpus's own dictionary. The summary
// gives the census's speed as a share of the decode's (the aim: at least
// one half).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "qjt/census.h"
#include "qjt/decoder.h"
#include "qjt/encoder.h"
#include "testing/corpus.h"

namespace {

const std::string& Message() {
  static const std::string message = [] {
    cQJT_BufferEncoder encoder;
    QJT_OutputInterface* out = nullptr;
    QJT_String text;
    if (encoder.EncodeBegin(qjt::bench::kClientProduct, out) != 0 || out == nullptr) return std::string();
    qjt::bench::ProduceCorpus(*out);
    if (encoder.EncodeEnd(text) != 0) return std::string();
    return std::string(text, static_cast<std::size_t>(text.GetLength()));
  }();
  return message;
}

void BM_Decode(benchmark::State& state) {
  const std::string& m = Message();
  cQJT_BufferDecoder decoder(qjt::bench::kClientProduct, qjt::bench::CorpusDictionary());
  qjt::bench::ChecksumConsumer consumer;
  int result = m.empty() ? 1 : 0;
  for (auto _ : state) {
    consumer.Reset();
    result |= decoder.Decode(m.data(), m.size(), &consumer);
    benchmark::DoNotOptimize(consumer.Checksum());
  }
  if (result != 0) state.SkipWithError("Decode reported a fault");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * m.size()));
}

void BM_Census(benchmark::State& state) {
  const std::string& m = Message();
  QJT_Census census(qjt::bench::CorpusDictionary());
  int result = m.empty() ? 1 : 0;
  for (auto _ : state) result |= census.Add(m.data(), m.size());
  if (result != 0) state.SkipWithError("the census found a loss");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * m.size()));
}

BENCHMARK(BM_Decode)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Census)->UseRealTime()->Unit(benchmark::kMillisecond);

// Keeps the mean time of each benchmark for the summary.
class Summary : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name == "mean" || (run.aggregate_name.empty() && run.repetitions <= 1)) {
        seconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Print() const {
    const auto decode = seconds_.find("BM_Decode");
    const auto census = seconds_.find("BM_Census");
    if (decode == seconds_.end() || census == seconds_.end() || census->second <= 0) return;
    const double share = decode->second / census->second;
    std::printf("census speed: %.2f of plain decode speed (aim: at least 0.50) %s\n", share,
                share >= 0.5 ? "ok" : "BELOW");
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  char repetitions[] = "--benchmark_repetitions=5";
  char minTime[] = "--benchmark_min_time=0.1";
  char aggregates[] = "--benchmark_display_aggregates_only=true";
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  // Before the caller's flags, so that those win.
  args.insert(args.begin() + 1, {repetitions, minTime, aggregates, interleave});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  Summary summary;
  benchmark::RunSpecifiedBenchmarks(&summary);
  summary.Print();
  benchmark::Shutdown();
  return 0;
}
