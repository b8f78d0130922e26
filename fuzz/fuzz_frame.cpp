// libFuzzer target for the frame reader. Each input is read twice: as it is,
// and as a framed file made of it (its NUL-separated pieces framed one after
// another, every other one with a schema id), cut at a point and sometimes
// with one byte changed, both drawn from the input's own CRC. Every reading
// is fed in random pieces and once whole; the two must report the same. What
// the reader reports must account for every input byte once, in order: each
// message is the very frame at its offset (framed again, the same bytes),
// each skipped run and torn tail starts where the last event ended. The
// reader never holds more than one frame of its limit. A framed file read
// uncut and unchanged gives back every message and no problem; cut, the
// messages of the frames before the cut and a torn tail.
//
// fuzz/replay_main.cpp runs the same entry over files, without libFuzzer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "qjt/frame.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_frame: %s\n", what);
    std::abort();
  }
}

struct Event {
  bool message;
  QJT_FrameProblem problem;
  QJT_FrameInfo frame;
  std::string bytes;
  bool operator==(const Event& o) const {
    return message == o.message && problem.kind == o.problem.kind && problem.offset == o.problem.offset &&
           problem.size == o.problem.size && frame.offset == o.frame.offset &&
           frame.fields.sequence == o.frame.fields.sequence && bytes == o.bytes;
  }
};

// Checks each event against the input as it comes.
class Checker : public QJT_FrameSink {
 public:
  explicit Checker(const std::string& input) : input_(input) {}
  void OnMessage(const QJT_FrameInfo& frame, const char* message, std::size_t size) override {
    Check(frame.offset == cursor_, "a message not where the last event ended");
    std::string framed;
    QJT_AppendFrame(&framed, std::string(message, size), frame.fields);
    Check(input_.compare(cursor_, framed.size(), framed) == 0,
          "a message that is not the frame at its offset");
    cursor_ += framed.size();
    events.push_back({true, {}, frame, std::string(message, size)});
  }
  void OnProblem(const QJT_FrameProblem& problem) override {
    Check(problem.offset == cursor_, "a problem not where the last event ended");
    if (problem.kind == QJT_FrameProblemKind::kSequenceGap ||
        problem.kind == QJT_FrameProblemKind::kSequenceRepeat) {
      Check(problem.size == 0, "a sequence problem with bytes");
    } else {
      Check(problem.size > 0, "a skipped run of no bytes");
      cursor_ += problem.size;
      Check(cursor_ <= input_.size(), "a problem past the end");
    }
    events.push_back({false, problem, {}, {}});
  }
  std::uint64_t cursor() const { return cursor_; }
  std::vector<Event> events;

 private:
  const std::string& input_;
  std::uint64_t cursor_ = 0;
};

std::vector<Event> Read(const std::string& input, std::uint32_t maxMessage, std::minstd_rand* pieces) {
  Checker checker(input);
  QJT_FrameReader reader(&checker, maxMessage);
  std::size_t at = 0;
  while (at < input.size()) {
    std::size_t n = input.size() - at;
    if (pieces != nullptr)
      n = std::min<std::size_t>(n, 1 + (*pieces)() % (pieces->operator()() % 2 ? 8 : 300));
    reader.Feed(input.data() + at, n);
    at += n;
    Check(reader.Held() <= QJT_FrameSize(maxMessage, true), "more than one frame held");
  }
  reader.Finish();
  Check(checker.cursor() == input.size(), "input bytes not accounted for");
  Check(reader.Counts().messages ==
            static_cast<std::uint64_t>(std::count_if(checker.events.begin(), checker.events.end(),
                                                     [](const Event& e) { return e.message; })),
        "messages miscounted");
  return checker.events;
}

// Reads "input" whole and in pieces, which must agree.
std::vector<Event> ReadBothWays(const std::string& input, std::uint32_t maxMessage, std::uint32_t seed) {
  std::minstd_rand pieces(seed);
  const std::vector<Event> whole = Read(input, maxMessage, nullptr);
  Check(Read(input, maxMessage, &pieces) == whole, "pieces and the whole read differently");
  return whole;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::uint32_t seed = QJT_Crc32c(data, size);
  std::minstd_rand random(seed);
  const std::uint32_t maxMessage = random() % 2 ? 1 + random() % 512 : QJT_FrameReader::kDefaultMaxMessage;
  ReadBothWays(input, maxMessage, seed);

  // The input's pieces as messages of a framed file.
  std::vector<std::string> messages;
  std::vector<std::size_t> ends;
  std::string file;
  bool magicInside = false;
  for (std::size_t from = 0; from <= input.size();) {
    std::size_t to = input.find('\0', from);
    if (to == std::string::npos) to = input.size();
    messages.push_back(input.substr(from, to - from));
    magicInside = magicInside || messages.back().find("\xBC\x51") != std::string::npos;
    QJT_FrameFields fields;
    fields.sequence = messages.size() - 1;
    fields.hasSchema = messages.size() % 2 == 0;
    fields.schema = seed;
    QJT_AppendFrame(&file, messages.back(), fields);
    ends.push_back(file.size());
    from = to + 1;
  }
  const std::size_t cut = random() % 4 == 0 ? file.size() : random() % (file.size() + 1);
  std::string cutFile = file.substr(0, cut);
  const bool change = random() % 4 == 0 && !cutFile.empty();
  if (change) cutFile[random() % cutFile.size()] ^= static_cast<char>(1 + random() % 255);
  const std::vector<Event> events = ReadBothWays(cutFile, QJT_FrameReader::kDefaultMaxMessage, seed + 1);
  // A message holding a frame's magic can look like a frame once the
  // frame around it is cut or damaged; only then may more be found.
  if (change || (magicInside && cut != file.size())) return 0;
  std::size_t k = 0;
  for (const Event& e : events) {
    if (e.message) {
      Check(k < messages.size() && ends[k] <= cut && e.bytes == messages[k] && e.frame.fields.sequence == k,
            "a framed message lost or changed");
      ++k;
    } else {
      Check(e.problem.kind == QJT_FrameProblemKind::kTornTail && e.problem.offset + e.problem.size == cut,
            "a problem in a sound framed file other than its torn tail");
    }
  }
  Check(k == messages.size() || ends[k] > cut, "a sound frame before the cut not found");
  Check((cut == (k == 0 ? 0 : ends[k - 1])) == (events.empty() || events.back().message),
        "a cut inside a frame not reported as a torn tail");
  return 0;
}
