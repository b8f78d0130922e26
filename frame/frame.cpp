/*
 * Builds frames around finished messages and puts frame problems into words. The writers are
 * layered: one makes only the bytes before and after a message, the next joins them with the
 * message in a caller's buffer, and the last grows a string to fit and writes there. They keep no
 * state, so sequence numbers are the caller's to choose.
 */
#include "qjt/frame.h"

#include <cassert>
#include <cstring>

#include "frame/frame_format.h"

using namespace qjt;

// Leaves the message where it is, so the three pieces can be written out separately. Returns the
// header's length, 16 or 24 bytes, which "header" must have room for.
std::size_t QJT_WriteFrameEnds(char* header, char* check, const char* message, std::size_t size,
                               const QJT_FrameFields& fields) {
  assert(size <= QJT_kFrameLongestMessage);
  static_assert(QJT_kFrameLongestHeader == kFrameHeader + QJT_kFrameSchemaOverhead, "one header layout");
  static_assert(QJT_kFrameCheckSize == kFrameCrcSize, "one check size");
  char* end = header;
  *end++ = static_cast<char>(kFrameMagic0);
  *end++ = static_cast<char>(kFrameMagic1);
  *end++ = static_cast<char>(kFrameVersion);
  *end++ = static_cast<char>(fields.hasSchema ? kFrameHasSchema : 0);
  end = StoreLittle(end, size, 4);
  end = StoreLittle(end, fields.sequence, 8);
  if (fields.hasSchema) end = StoreLittle(end, fields.schema, 8);
  const auto length = static_cast<std::size_t>(end - header);
  // The header's CRC is the start value for the message's, which gives the CRC of both as if they
  // were contiguous.
  StoreLittle(check, QJT_Crc32c(message, size, QJT_Crc32c(header, length)), kFrameCrcSize);
  return length;
}

char* QJT_WriteFrame(char* dst, const char* message, std::size_t size, const QJT_FrameFields& fields) {
  char check[kFrameCrcSize];
  dst += QJT_WriteFrameEnds(dst, check, message, size, fields);
  // An empty message may come with a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (size > 0) std::memcpy(dst, message, size);
  std::memcpy(dst + size, check, kFrameCrcSize);
  return dst + size + kFrameCrcSize;
}

// "message" must not view into *out, as the resize may move the string's bytes. A 5-byte message
// with a schema adds 24 + 5 + 4 = 33 bytes.
void QJT_AppendFrame(std::string* out, std::string_view message, const QJT_FrameFields& fields) {
  const std::size_t at = out->size();
  out->resize(at + QJT_FrameSize(message.size(), fields.hasSchema));
  QJT_WriteFrame(&(*out)[at], message.data(), message.size(), fields);
}

bool QJT_StartsWithFrame(const char* data, std::size_t size) {
  // Where char is signed, 0xBC reads as negative and would never equal the unsigned constant
  // without the cast.
  return size >= 2 && static_cast<unsigned char>(data[0]) == kFrameMagic0 &&
         static_cast<unsigned char>(data[1]) == kFrameMagic1;
}

const char* QJT_FrameProblemName(QJT_FrameProblemKind kind) {
  switch (kind) {
    case QJT_FrameProblemKind::kDamaged:
      return "damaged";
    case QJT_FrameProblemKind::kTooLong:
      return "too_long";
    case QJT_FrameProblemKind::kNotFrame:
      return "not_frame";
    case QJT_FrameProblemKind::kTornTail:
      return "torn_tail";
    case QJT_FrameProblemKind::kSequenceGap:
      return "sequence_gap";
    case QJT_FrameProblemKind::kSequenceRepeat:
      return "sequence_repeat";
  }
  return "unknown";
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
      // Expected 7 and got 9: 2 missing, namely 7 and 8.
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
