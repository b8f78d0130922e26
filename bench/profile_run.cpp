// Runs one side of the codec on the corpus a number of times and nothing
// else, for profilers: `valgrind --tool=callgrind --toggle-collect=Run
// qjt_profile encode 1` counts the instructions of one message, repeatably on
// a shared machine; `perf record` over more messages samples it. Usage:
// qjt_profile generate|encode|decode|decode-copy|decode-readonly [messages].
// The message that the decoders read is made before the counted part starts;
// "decode" also copies it outside that part, as the in-place Decode needs.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qjt/decoder.h"
#include "qjt/encoder.h"
#include "testing/corpus.h"

namespace {

using namespace qjt::bench;

std::vector<char> Message() {
  cQJT_BufferEncoder encoder;
  QJT_OutputInterface* out = nullptr;
  QJT_String text;
  encoder.EncodeBegin(kClientProduct, out);
  ProduceCorpus(*out);
  encoder.EncodeEnd(text);
  const char* bytes = text;
  return std::vector<char>(bytes, bytes + text.GetLength() + 1);
}

struct Sides {
  NullOutput null;
  cQJT_BufferEncoder encoder;
  QJT_String message;
  cQJT_BufferDecoder decoder{kClientProduct, CorpusDictionary()};
  ChecksumConsumer consumer;
  std::vector<char> scrambled;
  std::vector<char> work;
};

// One message of "side": the part that is counted. Kept out of line so that
// a profiler can count from its entry to its exit.
__attribute__((noinline)) void Run(const std::string& side, Sides& s) {
  if (side == "generate") {
    ProduceCorpus(s.null);
  } else if (side == "encode") {
    QJT_OutputInterface* out = nullptr;
    s.encoder.EncodeBegin(kClientProduct, out);
    ProduceCorpus(*out);
    s.encoder.EncodeEnd(s.message);
  } else if (side == "decode-readonly") {
    s.decoder.Decode(s.scrambled.data(), s.scrambled.size() - 1, &s.consumer);
  } else {
    if (side == "decode-copy") std::memcpy(s.work.data(), s.scrambled.data(), s.work.size());
    s.decoder.Decode(s.work.data(), &s.consumer);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string side = argc > 1 ? argv[1] : "";
  const int messages = argc > 2 ? std::atoi(argv[2]) : 1;
  if (side != "generate" && side != "encode" && side != "decode" && side != "decode-copy" &&
      side != "decode-readonly") {
    std::fprintf(stderr,
                 "usage: qjt_profile generate|encode|decode|decode-copy|decode-readonly [messages]\n");
    return 2;
  }
  Sides s;
  if (side.compare(0, 6, "decode") == 0) {
    s.scrambled = Message();
    s.work.resize(s.scrambled.size());
  }
  for (int i = 0; i < messages; ++i) {
    if (side == "decode") std::memcpy(s.work.data(), s.scrambled.data(), s.work.size());
    Run(side, s);
  }
  std::printf("%s x%d: message %d bytes, %llu calls decoded\n", side.c_str(), messages, s.message.GetLength(),
              static_cast<unsigned long long>(s.consumer.Calls()));
  return 0;
}
