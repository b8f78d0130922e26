#include "qjt/frame.h"

#include <cassert>
#include <cstring>

#include "frame/frame_format.h"

using namespace qjt;

char* QJT_WriteFrame(char* dst, const char* message, std::size_t size, const QJT_FrameFields& fields) {
  assert(size <= QJT_kFrameLongestMessage);
  char* const start = dst;
  *dst++ = static_cast<char>(kFrameMagic0);
  *dst++ = static_cast<char>(kFrameMagic1);
  *dst++ = static_cast<char>(kFrameVersion);
  *dst++ = static_cast<char>(fields.hasSchema ? kFrameHasSchema : 0);
  dst = StoreLittle(dst, size, 4);
  dst = StoreLittle(dst, fields.sequence, 8);
  if (fields.hasSchema) dst = StoreLittle(dst, fields.schema, 8);
  const std::uint32_t headerCrc = QJT_Crc32c(start, static_cast<std::size_t>(dst - start));
  if (size > 0) std::memcpy(dst, message, size);
  const std::uint32_t crc = QJT_Crc32c(dst, size, headerCrc);
  dst += size;
  return StoreLittle(dst, crc, kFrameCrcSize);
}

void QJT_AppendFrame(std::string* out, std::string_view message, const QJT_FrameFields& fields) {
  const std::size_t at = out->size();
  out->resize(at + QJT_FrameSize(message.size(), fields.hasSchema));
  QJT_WriteFrame(&(*out)[at], message.data(), message.size(), fields);
}

bool QJT_StartsWithFrame(const char* data, std::size_t size) {
  return size >= 2 && static_cast<unsigned char>(data[0]) == kFrameMagic0 &&
         static_cast<unsigned char>(data[1]) == kFrameMagic1;
}

std::string QJT_FrameProblemText(const QJT_FrameProblem& problem) {
  std::string text = "byte " + std::to_string(problem.offset) + ": ";
  const std::string skipped = std::to_string(problem.size) + (problem.size == 1 ? " byte" : " bytes");
  switch (problem.kind) {
    case QJT_FrameProblemKind::kDamaged:
      return text + "damaged frame (its check fails), " + skipped + " skipped";
    case QJT_FrameProblemKind::kTooLong:
      return text + "frame longer than the limit, " + skipped + " skipped";
    case QJT_FrameProblemKind::kNotFrame:
      return text + skipped + " that are no frame, skipped";
    case QJT_FrameProblemKind::kTornTail:
      return text + "torn tail: the input ends inside a frame, " + skipped + " left";
    case QJT_FrameProblemKind::kSequenceGap: {
      const std::uint64_t missing = problem.sequence - problem.expected;
      return text + "sequence " + std::to_string(problem.sequence) + " where " +
             std::to_string(problem.expected) + " was expected (" + std::to_string(missing) + " missing)";
    }
    case QJT_FrameProblemKind::kSequenceRepeat:
      return text + "sequence " + std::to_string(problem.sequence) + " again or out of order (after " +
             std::to_string(problem.expected - 1) + ")";
  }
  return text + "unknown problem";
}
