// The decoded views for a person against plain JSON Lines, on the bench
// corpus: decoding its message into call lines (qjt decode), into call lines
// with the dictionary's names (--names) and into one record per object
// (--objects). Prints the medians and each view's ratio to plain lines,
// whose target is at most 1.3.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "qjt/decoder.h"
#include "qjt/dictionary_index.h"
#include "qjt/encoder.h"
#include "qjt/json.h"
#include "testing/corpus.h"

namespace {

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qjt::bench;
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

  cQJT_BufferEncoder encoder;
  QJT_OutputInterface* out = nullptr;
  encoder.EncodeBegin(kClientProduct, out);
  ProduceCorpus(*out);
  QJT_String text;
  encoder.EncodeEnd(text);
  const std::string message(static_cast<const char*>(text), static_cast<std::size_t>(text.GetLength()));

  const QJT_DTD& dtd = CorpusDictionary();
  const QJT_DictionaryIndex index(dtd);
  const cQJT_BufferDecoder decoder(0, dtd);
  std::size_t sink = 0;
  std::size_t lines = 0;
  auto decodeInto = [&](QJT_InputInterface& writer, auto& flush) {
    cQJT_BufferDecoder copy = decoder;
    QJT_DecodeReport report;
    copy.Decode(message.data(), message.size(), &writer, &report);
    flush(report);
  };
  auto plain = [&] {
    std::ostringstream os;
    QJT_JsonStreamWriter writer(os);
    auto flush = [&](const QJT_DecodeReport& r) {
      writer.WriteResult(r);
      writer.Flush();
    };
    decodeInto(writer, flush);
    const std::string s = os.str();
    lines = static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
    sink += s.size();
  };
  auto named = [&] {
    std::ostringstream os;
    QJT_JsonWriteOptions options;
    options.names = &index;
    QJT_JsonStreamWriter writer(os, options);
    auto flush = [&](const QJT_DecodeReport& r) {
      writer.WriteResult(r);
      writer.Flush();
    };
    decodeInto(writer, flush);
    sink += os.str().size();
  };
  auto objects = [&] {
    std::ostringstream os;
    QJT_JsonWriteOptions options;
    options.names = &index;
    QJT_JsonObjectWriter writer(os, options);
    auto flush = [&](const QJT_DecodeReport& r) {
      writer.WriteResult(r);
      writer.Flush();
    };
    decodeInto(*writer.Receiver(), flush);
    sink += os.str().size();
  };

  // Each repetition runs all three, so that a change in the machine's load
  // falls on both sides of a ratio.
  std::vector<double> plains, nameds, objectss;
  for (int i = 0; i < repetitions; ++i) {
    plains.push_back(Seconds(plain));
    nameds.push_back(Seconds(named));
    objectss.push_back(Seconds(objects));
  }
  const double tPlain = Median(plains);
  const double tNamed = Median(nameds);
  const double tObjects = Median(objectss);
  std::printf("Decoded views of the corpus message (%.1f MB, %zu calls); medians of %d runs (checksum %zu)\n",
              static_cast<double>(message.size()) / 1e6, lines, repetitions, sink % 1000);
  std::printf("  %-44s %8.3f s\n", "decode into JSON Lines", tPlain);
  std::printf("  %-44s %8.3f s  %.2fx (target 1.3)\n", "decode --names", tNamed, tNamed / tPlain);
  std::printf("  %-44s %8.3f s  %.2fx (target 1.3)\n", "decode --objects", tObjects, tObjects / tPlain);
  return 0;
}
