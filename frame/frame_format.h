// The layout of a frame, in one place; the writer (frame/frame.cpp) and the
// reader (frame/frame_reader.cpp) take it from here. All numbers are
// little-endian:
//
//   frame   := magic version flags length sequence [schema] message crc
//   magic   := 0xBC 0x51        0xBC begins neither a scrambled message
//                               (its first byte is "C" XOR a key of
//                               0..254) nor a JSON text (not a UTF-8 lead)
//   version := 0x01
//   flags   := one byte; bit 0: a schema id follows; the others are 0
//   length  := 4 bytes: the message's bytes
//   sequence:= 8 bytes
//   schema  := 8 bytes, present when flags bit 0 is set
//   message := length bytes, as EncodeEnd gives them
//   crc     := 4 bytes: CRC32C of every byte of the frame before it
//
// A reader of a later version keeps the magic and the version byte where
// they are; a frame of a version it does not know is no frame to it.
#ifndef QJT_FRAME_FRAME_FORMAT_H
#define QJT_FRAME_FRAME_FORMAT_H

#include <cstddef>
#include <cstdint>

#include "qjt/frame.h"

namespace qjt {

constexpr unsigned char kFrameMagic0 = QJT_kFrameFirstByte;
constexpr unsigned char kFrameMagic1 = 0x51;
constexpr unsigned char kFrameVersion = 1;
constexpr unsigned char kFrameHasSchema = 0x01;
constexpr unsigned char kFrameKnownFlags = kFrameHasSchema;

constexpr std::size_t kFrameVersionAt = 2;
constexpr std::size_t kFrameFlagsAt = 3;
constexpr std::size_t kFrameLengthAt = 4;
constexpr std::size_t kFrameSequenceAt = 8;
constexpr std::size_t kFrameSchemaAt = 16;
constexpr std::size_t kFrameHeader = 16;  // without the schema id
constexpr std::size_t kFrameCrcSize = 4;

inline std::uint64_t LoadLittle(const char* p, std::size_t bytes) {
  std::uint64_t v = 0;
  for (std::size_t i = bytes; i-- > 0;) v = v << 8 | static_cast<unsigned char>(p[i]);
  return v;
}

inline char* StoreLittle(char* p, std::uint64_t v, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i, v >>= 8) p[i] = static_cast<char>(v & 0xFF);
  return p + bytes;
}

}  // namespace qjt

#endif  // QJT_FRAME_FRAME_FORMAT_H
