// Prints the peak resident memory that one encode and then one read-only
// decode add, beside the message size. Usage:
//   qjt_peak_memory                  the corpus
//   qjt_peak_memory geometry|text MB a size row's message of about MB MB
// Each side's peak is its high-water mark (VmHWM of /proc/self/status) over
// what was resident before it: the mark is reset (clear_refs) before the
// decode, so the encoder's peak does not hide the decoder's.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "qjt/decoder.h"
#include "qjt/encoder.h"
#include "testing/corpus.h"

namespace {

// A figure of /proc/self/status in MiB ("VmRSS:" or "VmHWM:").
double StatusMiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(field);
  while (std::getline(in, line)) {
    if (line.compare(0, n, field) == 0) return std::atof(line.c_str() + n) / 1024.0;  // in kB
  }
  return 0;
}

// Starts a new high-water mark at the present resident size.
bool ResetPeak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qjt::bench;
  const std::string mix = argc > 1 ? argv[1] : "corpus";
  const int mb = argc > 2 ? std::atoi(argv[2]) : 0;
  if ((mix != "corpus" && mix != "geometry" && mix != "text") || (mix != "corpus" && mb <= 0)) {
    std::fprintf(stderr, "usage: qjt_peak_memory [geometry|text MB]\n");
    return 2;
  }
  const SizedMix sized = mix == "text" ? SizedMix::kText : SizedMix::kGeometry;
  auto produce = [&](QJT_OutputInterface& out, int steps) {
    if (mix == "corpus") {
      ProduceCorpus(out);
    } else {
      ProduceSized(out, sized, steps);
    }
  };
  int steps = 0;
  if (mix != "corpus") {  // the steps for the size, from a small message's bytes per step
    cQJT_BufferEncoder encoder;
    QJT_OutputInterface* out = nullptr;
    QJT_String text;
    encoder.EncodeBegin(kClientProduct, out);
    produce(*out, 1000);
    encoder.EncodeEnd(text);
    steps = static_cast<int>(static_cast<double>(mb) * 1e6 / (text.GetLength() / 1000.0)) + 1;
  }
  malloc_trim(0);
  const bool resettable = ResetPeak();
  const double start = StatusMiB("VmRSS:");

  QJT_String message;
  double encodePeak = 0;
  {
    cQJT_BufferEncoder encoder;
    QJT_OutputInterface* out = nullptr;
    if (encoder.EncodeBegin(kClientProduct, out) != 0 || out == nullptr) {
      std::fprintf(stderr, "EncodeBegin failed\n");
      return 1;
    }
    produce(*out, steps);
    encoder.EncodeEnd(message);
    encodePeak = StatusMiB("VmHWM:");
  }
  const double size = static_cast<double>(message.GetLength()) / (1024.0 * 1024.0);

  malloc_trim(0);
  ResetPeak();
  const double beforeDecode = StatusMiB("VmRSS:");
  cQJT_BufferDecoder decoder(kClientProduct, CorpusDictionary());
  ChecksumConsumer consumer;
  const int result = decoder.Decode(message, static_cast<std::size_t>(message.GetLength()), &consumer);
  const double decodePeak = StatusMiB("VmHWM:");

  std::printf("%s message: %.1f MiB (%d bytes)\n", mix.c_str(), size, message.GetLength());
  if (!resettable)
    std::printf("(the peak cannot be reset here: the decode's figure includes the encode's)\n");
  std::printf("encode: peak %.1f MiB over the %.1f MiB before it, %.2fx the message\n", encodePeak - start,
              start, (encodePeak - start) / size);
  std::printf(
      "read-only decode: peak %.1f MiB over the %.1f MiB before it (the message among them), %.2fx the "
      "message\n",
      decodePeak - beforeDecode, beforeDecode, (decodePeak - beforeDecode) / size);
  std::printf("decode result %d, %llu calls\n", result, static_cast<unsigned long long>(consumer.Calls()));
  return result;
}
