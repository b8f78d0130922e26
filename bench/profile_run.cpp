// Runs one contender of the benchmarks on the corpus and nothing else, for
// profilers. Usage: qjt_profile SIDE [messages] [steps], SIDE one of
//   draw, encode, encode-order-checked, encode-msgpack, encode-protobuf,
//   decode, decode-copy, decode-readonly, decode-filtered,
//   decode-table-filtered, decode-report,
//   decode-clean-only, decode-msgpack, decode-protobuf.
// One message of the first "steps" steps (default: all) is handled first, to
// grow every buffer, then "messages" (default 1) more inside CountedRun:
// `valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*CountedRun*'`
// counts their instructions alone, repeatably on a shared machine (see
// bench/instructions.sh); `perf record` over many messages samples them.
// The message that a decoder reads is made before; "decode" and its
// variants copy it outside the counted part, as the in-place Decode needs.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/peer_calls.h"
#include "qjt/decoder.h"
#include "qjt/encoder.h"
#include "qjt/filter.h"
#include "qjt/filter_table.h"
#include "qjt/order_check.h"
#include "testing/corpus.h"
#include "testing/corpus_draw.h"

namespace {

using namespace qjt::bench;

const char* const kSides[] = {"draw",
                              "encode",
                              "encode-order-checked",
                              "encode-msgpack",
                              "encode-protobuf",
                              "decode",
                              "decode-copy",
                              "decode-readonly",
                              "decode-filtered",
                              "decode-table-filtered",
                              "decode-report",
                              "decode-clean-only",
                              "decode-msgpack",
                              "decode-protobuf"};

struct Sides {
  explicit Sides(int n) : steps(n) {}
  int steps;
  std::uint64_t folded = 0;
  cQJT_BufferEncoder encoder;
  QJT_String message;
  cQJT_BufferDecoder decoder{kClientProduct, CorpusDictionary()};
  ChecksumConsumer consumer;
  QJT_Filter filter{&consumer, AllowAllFilterData(), &CorpusDictionary()};
  QJT_FilterTable table{AllowAllFilterData(), CorpusDictionary()};
  QJT_TableFilter tableFilter{&consumer, table};
  QJT_DecodeReport report;
  std::unique_ptr<Peer> peer;
  std::vector<char> scrambled;
  std::vector<char> work;
};

bool Is(const std::string& side, const char* name) { return side == name; }

void Once(const std::string& side, Sides& s) {
  if (Is(side, "draw")) {
    FoldSink sink;
    DrawCorpus(sink, s.steps);
    s.folded += sink.Sum();
  } else if (side.compare(0, 6, "encode") == 0 && s.peer) {
    s.peer->Encode(s.steps);
  } else if (side.compare(0, 6, "encode") == 0) {
    QJT_OutputInterface* out = nullptr;
    s.encoder.EncodeBegin(kClientProduct, out);
    if (Is(side, "encode-order-checked")) {
      QJT_OrderCheck check(out);
      ProduceCorpus(check, s.steps);
    } else {
      ProduceCorpus(*out, s.steps);
    }
    s.encoder.EncodeEnd(s.message);
  } else if (s.peer) {
    s.peer->Decode(s.scrambled.data(), s.scrambled.size(), s.consumer);
  } else if (Is(side, "decode-readonly")) {
    s.decoder.Decode(s.scrambled.data(), s.scrambled.size() - 1, &s.consumer);
  } else {
    if (Is(side, "decode-copy")) std::memcpy(s.work.data(), s.scrambled.data(), s.work.size());
    if (Is(side, "decode-filtered")) {
      s.decoder.Decode(s.work.data(), &s.filter);
    } else if (Is(side, "decode-table-filtered")) {
      s.decoder.Decode(s.work.data(), &s.tableFilter);
    } else if (Is(side, "decode-report")) {
      s.decoder.Decode(s.work.data(), &s.consumer, &s.report, QJT_DeliverTolerant);
    } else if (Is(side, "decode-clean-only")) {
      s.decoder.Decode(s.work.data(), &s.consumer, &s.report, QJT_DeliverCleanOnly);
    } else {
      s.decoder.Decode(s.work.data(), &s.consumer);
    }
  }
}

// One counted message. Kept out of line so that a profiler can count from
// its entry to its exit.
__attribute__((noinline)) void CountedRun(const std::string& side, Sides& s) { Once(side, s); }

// Makes the in-place decoders' copy of the message, outside the count.
void Prepare(const std::string& side, Sides& s) {
  s.consumer.Reset();
  if (!s.work.empty() && !Is(side, "decode-copy"))
    std::memcpy(s.work.data(), s.scrambled.data(), s.work.size());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string side = argc > 1 ? argv[1] : "";
  const int messages = argc > 2 ? std::atoi(argv[2]) : 1;
  const int steps = argc > 3 ? std::atoi(argv[3]) : kSteps;
  bool known = false;
  for (const char* name : kSides) known |= side == name;
  if (!known || messages < 1 || steps < 1 || steps > kSteps) {
    std::fprintf(stderr, "usage: qjt_profile SIDE [messages] [steps of at most %d]; SIDE one of", kSteps);
    for (const char* name : kSides) std::fprintf(stderr, " %s", name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  Sides s(steps);
  const bool msgpack = side.find("msgpack") != std::string::npos;
  const bool protobuf = side.find("protobuf") != std::string::npos;
  if (msgpack) s.peer = MakeMsgpackPeer();
  if (protobuf) s.peer = MakeProtobufPeer();
  if (side.compare(0, 6, "decode") == 0) {
    if (s.peer) {
      s.peer->Encode(steps);
      s.scrambled.assign(s.peer->Data(), s.peer->Data() + s.peer->Size());
    } else {
      QJT_OutputInterface* out = nullptr;
      s.encoder.EncodeBegin(kClientProduct, out);
      ProduceCorpus(*out, steps);
      s.encoder.EncodeEnd(s.message);
      const char* bytes = s.message;
      s.scrambled.assign(bytes, bytes + s.message.GetLength() + 1);
      if (!Is(side, "decode-readonly")) s.work.resize(s.scrambled.size());
    }
  }
  Prepare(side, s);
  Once(side, s);
  for (int i = 0; i < messages; ++i) {
    Prepare(side, s);
    CountedRun(side, s);
  }
  std::printf("%s: %d messages of %d steps, message %zu bytes, %llu calls decoded (checksum %llx)\n",
              side.c_str(), messages, steps, s.scrambled.size(),
              static_cast<unsigned long long>(s.consumer.Calls()),
              static_cast<unsigned long long>(s.consumer.Checksum() ^ s.folded));
  std::printf("steps %lld\n", static_cast<long long>(messages) * steps);
  return 0;
}
