// Prints the peak resident memory of encoding the corpus once and then
// decoding it once, as getrusage reports it, beside the message size.
#include <sys/resource.h>

#include <cstdio>
#include <vector>

#include "qjt/decoder.h"
#include "qjt/encoder.h"
#include "testing/corpus.h"

namespace {

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

}  // namespace

int main() {
  using namespace qjt::bench;
  const double start = PeakMiB();

  std::vector<char> message;
  {
    cQJT_BufferEncoder encoder;
    QJT_OutputInterface* out = nullptr;
    QJT_String text;
    if (encoder.EncodeBegin(kClientProduct, out) != 0 || out == nullptr) {
      std::fprintf(stderr, "EncodeBegin failed\n");
      return 1;
    }
    ProduceCorpus(*out);
    encoder.EncodeEnd(text);
    const char* bytes = text;
    message.assign(bytes, bytes + text.GetLength() + 1);
  }
  const double afterEncode = PeakMiB();

  cQJT_BufferDecoder decoder(kClientProduct, CorpusDictionary());
  ChecksumConsumer consumer;
  const int result = decoder.Decode(message.data(), &consumer);
  const double afterDecode = PeakMiB();

  std::printf("message: %.1f MiB (%zu bytes)\n", static_cast<double>(message.size() - 1) / (1024.0 * 1024.0),
              message.size() - 1);
  std::printf("peak RSS at start:        %.1f MiB\n", start);
  std::printf("peak RSS after encoding:  %.1f MiB\n", afterEncode);
  std::printf("peak RSS after decoding:  %.1f MiB\n", afterDecode);
  std::printf("decode result %d, %llu calls\n", result, static_cast<unsigned long long>(consumer.Calls()));
  return result;
}
