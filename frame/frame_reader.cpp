// The frame reader. The layout it reads is written in frame/frame_format.h.
//
// The input is read as a run of frames. At each position the bytes either
// are a sound frame (handed out), could still become one (held until more
// arrive), or are not one: then the reader skips ahead to the next byte that
// can begin a frame and tries again, so a damaged frame costs only itself.
// Skipped bytes are reported once per run, with the reason of its first
// byte; a damaged frame found past the length the one before claimed starts
// a run of its own, so two damaged frames in a row are two problems.
#include <algorithm>
#include <cassert>
#include <cstring>

#include "frame/frame_format.h"
#include "qjt/frame.h"

using namespace qjt;

QJT_FrameSink::~QJT_FrameSink() = default;

QJT_FrameReader::QJT_FrameReader(QJT_FrameSink* sink, std::uint32_t maxMessage)
    : sink_(sink), maxMessage_(maxMessage) {
  assert(sink != nullptr);
}

QJT_FrameReader::~QJT_FrameReader() = default;

namespace {

// The first position at or after "from" that may begin a frame, or "size".
std::size_t NextMagic(const char* p, std::size_t size, std::size_t from) {
  if (from >= size) return size;
  const void* hit = std::memchr(p + from, kFrameMagic0, size - from);
  return hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - p) : size;
}

}  // namespace

QJT_FrameReader::Candidate QJT_FrameReader::LookAt(const char* p, std::size_t available) const {
  Candidate c{Look::kNone, 0, {}};
  const auto byte = [p](std::size_t i) { return static_cast<unsigned char>(p[i]); };
  const auto more = [&c](std::size_t need) {
    c.look = Look::kMore;
    c.size = need;
    return c;
  };
  if (byte(0) != kFrameMagic0) return c;
  if (available < 2) return more(2);
  if (byte(1) != kFrameMagic1) return c;
  if (available <= kFrameVersionAt) return more(kFrameVersionAt + 1);
  if (byte(kFrameVersionAt) != kFrameVersion) return c;
  if (available <= kFrameFlagsAt) return more(kFrameFlagsAt + 1);
  const unsigned char flags = byte(kFrameFlagsAt);
  if ((flags & ~kFrameKnownFlags) != 0) return c;
  c.fields.hasSchema = (flags & kFrameHasSchema) != 0;
  if (available < kFrameSequenceAt) return more(kFrameSequenceAt);
  const std::uint64_t length = LoadLittle(p + kFrameLengthAt, 4);
  const std::size_t header = kFrameHeader + (c.fields.hasSchema ? QJT_kFrameSchemaOverhead : 0);
  const std::size_t total = header + static_cast<std::size_t>(length) + kFrameCrcSize;
  if (length > maxMessage_) {
    c.look = Look::kTooLong;
    c.size = total;
    return c;
  }
  if (available < total) return more(total);
  const std::size_t checked = total - kFrameCrcSize;
  if (LoadLittle(p + checked, kFrameCrcSize) != QJT_Crc32c(p, checked)) {
    c.look = Look::kDamaged;
    c.size = total;
    return c;
  }
  c.fields.sequence = LoadLittle(p + kFrameSequenceAt, 8);
  if (c.fields.hasSchema) c.fields.schema = LoadLittle(p + kFrameSchemaAt, 8);
  c.look = Look::kFrame;
  c.size = total;
  return c;
}

std::size_t QJT_FrameReader::Scan(const char* p, std::size_t size, std::uint64_t base, bool last) {
  std::size_t i = 0;
  while (i < size) {
    const Candidate c = LookAt(p + i, size - i);
    switch (c.look) {
      case Look::kFrame:
        EndSkip(base + i);
        Deliver(p + i, base + i, c);
        i += c.size;
        break;
      case Look::kMore: {
        if (!last) return i;
        // The input ends inside what may be a frame. Within a damaged frame
        // it is more of the damage; followed by a sound frame it is a frame
        // whose length was damaged; else the input was cut.
        if (skipping_ && base + i < skipEnd_) {
          i = NextMagic(p, size, i + 1);
          break;
        }
        std::size_t next = NextMagic(p, size, i + 1);
        while (next < size && LookAt(p + next, size - next).look != Look::kFrame) {
          next = NextMagic(p, size, next + 1);
        }
        if (next == size) {
          EndSkip(base + i);
          QJT_FrameProblem torn;
          torn.kind = QJT_FrameProblemKind::kTornTail;
          torn.offset = base + i;
          torn.size = size - i;
          Report(torn);
          return size;
        }
        Skip(QJT_FrameProblemKind::kDamaged, base + i, base + next);
        i = next;
        break;
      }
      case Look::kNone:
        Skip(QJT_FrameProblemKind::kNotFrame, base + i, base + i);
        i = NextMagic(p, size, i + 1);
        break;
      case Look::kDamaged:
      case Look::kTooLong:
        Skip(c.look == Look::kDamaged ? QJT_FrameProblemKind::kDamaged : QJT_FrameProblemKind::kTooLong,
             base + i, base + i + c.size);
        i = NextMagic(p, size, i + 1);
        break;
    }
  }
  return size;
}

void QJT_FrameReader::Skip(QJT_FrameProblemKind kind, std::uint64_t at, std::uint64_t end) {
  if (skipping_) {
    const bool fresh = kind != QJT_FrameProblemKind::kNotFrame && at >= skipEnd_;
    if (!fresh) return;
    EndSkip(at);
  }
  skipping_ = true;
  skipKind_ = kind;
  skipFrom_ = at;
  skipEnd_ = end;
}

void QJT_FrameReader::EndSkip(std::uint64_t at) {
  if (!skipping_) return;
  skipping_ = false;
  QJT_FrameProblem problem;
  problem.kind = skipKind_;
  problem.offset = skipFrom_;
  problem.size = at - skipFrom_;
  Report(problem);
}

void QJT_FrameReader::Deliver(const char* p, std::uint64_t at, const Candidate& frame) {
  const std::uint64_t sequence = frame.fields.sequence;
  if (haveSequence_ && sequence != lastSequence_ + 1) {
    QJT_FrameProblem problem;
    problem.kind =
        sequence > lastSequence_ ? QJT_FrameProblemKind::kSequenceGap : QJT_FrameProblemKind::kSequenceRepeat;
    problem.offset = at;
    problem.expected = lastSequence_ + 1;
    problem.sequence = sequence;
    Report(problem);
  }
  haveSequence_ = true;
  lastSequence_ = sequence;
  const std::size_t header = kFrameHeader + (frame.fields.hasSchema ? QJT_kFrameSchemaOverhead : 0);
  const std::size_t length = frame.size - header - kFrameCrcSize;
  ++counts_.messages;
  counts_.messageBytes += length;
  QJT_FrameInfo info;
  info.offset = at;
  info.fields = frame.fields;
  sink_->OnMessage(info, p + header, length);
}

void QJT_FrameReader::Report(const QJT_FrameProblem& problem) {
  switch (problem.kind) {
    case QJT_FrameProblemKind::kDamaged:
    case QJT_FrameProblemKind::kTooLong:
      ++counts_.damaged;
      counts_.skippedBytes += problem.size;
      break;
    case QJT_FrameProblemKind::kNotFrame:
      ++counts_.notFrame;
      counts_.skippedBytes += problem.size;
      break;
    case QJT_FrameProblemKind::kTornTail:
      ++counts_.tornTail;
      break;
    case QJT_FrameProblemKind::kSequenceGap:
      ++counts_.gaps;
      break;
    case QJT_FrameProblemKind::kSequenceRepeat:
      ++counts_.repeats;
      break;
  }
  sink_->OnProblem(problem);
}

void QJT_FrameReader::Feed(const char* data, std::size_t size) {
  assert(!finished_);
  counts_.bytes += size;
  // What is held begins with a frame still short of bytes: give it what it
  // asks for, no more, and look again.
  while (size > 0 && !held_.empty()) {
    const Candidate c = LookAt(held_.data(), held_.size());
    assert(c.look == Look::kMore && c.size > held_.size());
    const std::size_t take = std::min(c.size - held_.size(), size);
    held_.reserve(c.size);
    held_.insert(held_.end(), data, data + take);
    data += take;
    size -= take;
    if (held_.size() < c.size) return;
    const std::size_t used = Scan(held_.data(), held_.size(), heldAt_, false);
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(used));
    heldAt_ += used;
  }
  if (size == 0) return;
  const std::size_t used = Scan(data, size, heldAt_, false);
  held_.assign(data + used, data + size);
  heldAt_ += used;
}

void QJT_FrameReader::Finish() {
  assert(!finished_);
  finished_ = true;
  Scan(held_.data(), held_.size(), heldAt_, true);
  heldAt_ += held_.size();
  held_.clear();
  held_.shrink_to_fit();
  EndSkip(heldAt_);
}
