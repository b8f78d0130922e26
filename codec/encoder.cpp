#include "qjt/encoder.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>

#include "codec/buffer_output.h"
#include "codec/scramble.h"
#include "qjt/debug.h"

cQJT_BufferEncoder::cQJT_BufferEncoder() : cQJT_BufferEncoder(QJT_DefaultScrambleTable()) {}

cQJT_BufferEncoder::cQJT_BufferEncoder(const QJT_ScrambleTable& table)
    : output(nullptr), bufferOutput(nullptr), table(table) {}

cQJT_BufferEncoder::~cQJT_BufferEncoder() {
  // Deletes a dump (closing its trace file); the writer comes back untouched.
  if (output != nullptr) QJT_Debug::RemoveDump(output);
  delete bufferOutput;
}

namespace {

// The writer is created once and never replaced. std::bad_alloc leaves the
// encoder as it was.
void EnsureWriter(QJT_BufferOutput*& writer, QJT_OutputInterface*& output) {
  if (writer == nullptr) {
    writer = new QJT_BufferOutput;
    output = writer;
  }
}

// Puts a new dump tracing to "trace" in front of the writer, in place of any
// dump before it.
template <typename Trace>
void ReplaceDump(QJT_BufferOutput*& writer, QJT_OutputInterface*& output, Trace& trace) {
  EnsureWriter(writer, output);
  output = QJT_Debug::RemoveDump(output);
  output = QJT_Debug::AddDump(writer, trace);
}

}  // namespace

int cQJT_BufferEncoder::SetDump(const char* path) {
  if (path == nullptr) {
    EnsureWriter(bufferOutput, output);
    return 0;
  }
  ReplaceDump(bufferOutput, output, path);
  return 0;
}

int cQJT_BufferEncoder::SetDump(QJT_String& trace) {
  ReplaceDump(bufferOutput, output, trace);
  return 0;
}

int cQJT_BufferEncoder::SetDump(const QJT_TextSink& trace) {
  ReplaceDump(bufferOutput, output, trace);
  return 0;
}

int cQJT_BufferEncoder::EncodeBegin(unsigned short clientProduct, QJT_OutputInterface*& out) {
  EnsureWriter(bufferOutput, output);
  bufferOutput->SetClientProduct(clientProduct);
  bufferOutput->ClearText();
  out = output;
  return 0;
}

namespace {

// Room in "message" for the writer's finished text: false (and "message"
// unchanged) without a writer or for a text of 2 GiB or more, which a
// QJT_String cannot measure; else true with "bytes" the room, null for an
// empty text.
bool TextRoom(const QJT_BufferOutput* writer, QJT_String& message, char*& bytes) {
  if (writer == nullptr) return false;
  const std::size_t n = writer->TextLength();
  if (n > static_cast<std::size_t>(INT32_MAX)) return false;
  // Dropping the old buffer first lets GetBuffer allocate without copying it.
  message = static_cast<const char*>(nullptr);
  bytes = n == 0 ? nullptr : message.GetBuffer(static_cast<std::int32_t>(n));
  return true;
}

// EncodeEnd of both kinds: with "given" keys, or null for the clock's.
int FinishMessage(QJT_BufferOutput* bufferOutput, const QJT_ScrambleTable& table, QJT_String& message,
                  const QJT_ScrambleKeys* given) {
  if (given != nullptr && !QJT_ScrambleKeysFit(*given)) return 1;
  char* bytes = nullptr;
  if (!TextRoom(bufferOutput, message, bytes)) return 1;
  const std::size_t n = bufferOutput->TextLength();
  if (n == 0) return 0;
  if (n < 3) {
    bufferOutput->CopyText(bytes);
    return 0;
  }
  // The keys given, or keys from the calendar second: the same text in the
  // same second gives the same message. Each block is scrambled as it is
  // copied out.
  const qjt::ScrambleKeys keys =
      given != nullptr ? qjt::ScrambleKeys{given->first, given->second, given->period}
                       : qjt::DrawScrambleKeys(bufferOutput->TextByte(0), bufferOutput->TextByte(1),
                                               bufferOutput->TextByte(n - 1),
                                               static_cast<std::uint32_t>(std::time(nullptr)));
  qjt::MessageMixer mixer(keys, n, table);
  bufferOutput->MixText(bytes, mixer);
  return 0;
}

}  // namespace

int cQJT_BufferEncoder::EncodeEnd(QJT_String& message) {
  return FinishMessage(bufferOutput, table, message, nullptr);
}

int cQJT_BufferEncoder::EncodeEnd(QJT_String& message, const QJT_ScrambleKeys& keys) {
  return FinishMessage(bufferOutput, table, message, &keys);
}

int cQJT_BufferEncoder::EncodeEndPlain(QJT_String& message) {
  char* bytes = nullptr;
  if (!TextRoom(bufferOutput, message, bytes)) return 1;
  if (bytes != nullptr) bufferOutput->CopyText(bytes);
  return 0;
}

QJT_OutputInterface* cQJT_BufferEncoder::GetOutput() const { return output; }

void cQJT_BufferEncoder::SetScrambleTable(const QJT_ScrambleTable& newTable) { table = newTable; }
