// The exported forms of scrambling a whole message, for front ends that keep
// messages plain or scrambled in files.
#include "codec/scramble.h"
#include "format/format.h"
#include "qjt/scramble.h"

bool QJT_IsPlainMessage(const char* text, std::size_t length) { return qjt::HasMessageFraming(text, length); }

void QJT_ScrambleMessage(char* message, std::size_t length, std::uint32_t seed,
                         const QJT_ScrambleTable& table) {
  if (length >= 3) qjt::ScrambleMessage(message, length, seed, table);
}

void QJT_UnscrambleMessage(char* message, std::size_t length, const QJT_ScrambleTable& table) {
  qjt::UnscrambleMessage(message, length, table);
}
