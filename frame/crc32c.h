// CRC32C (the Castagnoli polynomial, reflected, initial value and final XOR
// all ones) in two ways that give the same results: eight tables of 256
// entries that take eight bytes a step, and the SSE4.2 crc32 instruction,
// used where the CPU has it. QJT_Crc32c in qjt/frame.h picks one at run
// time; both are here so that tests and benchmarks can hold them side by
// side. All are pure functions, safe on any thread.
#ifndef QJT_FRAME_CRC32C_H
#define QJT_FRAME_CRC32C_H

#include <cstddef>
#include <cstdint>

namespace qjt {

// The CRC32C of "size" bytes at "data" continued from "crc", the CRC32C of
// the bytes before them (0 for none), as QJT_Crc32c.
std::uint32_t Crc32cTable(const void* data, std::size_t size, std::uint32_t crc);

// Whether this CPU has the crc32 instruction, asked once.
bool HasHardwareCrc32c();

// The same as Crc32cTable with the instruction.
// REQUIRES: HasHardwareCrc32c().
std::uint32_t Crc32cHardware(const void* data, std::size_t size, std::uint32_t crc);

}  // namespace qjt

#endif  // QJT_FRAME_CRC32C_H
