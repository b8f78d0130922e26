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

bool QJT_ScrambleKeysFit(const QJT_ScrambleKeys& keys) {
  // The bytes each key is applied to are the framing every message has.
  return keys.first <= 254 && keys.second <= 254 && keys.period >= 2 && keys.period <= 254 &&
         keys.first != static_cast<unsigned char>(qjt::kMessageFirst) &&
         keys.second != static_cast<unsigned char>(qjt::kMessageSecond) &&
         keys.period != static_cast<unsigned char>(qjt::kMessageLast);
}

bool QJT_ScrambleMessage(char* message, std::size_t length, const QJT_ScrambleKeys& keys,
                         const QJT_ScrambleTable& table) {
  if (!QJT_ScrambleKeysFit(keys) || !qjt::HasMessageFraming(message, length)) return false;
  qjt::ScrambleWithKeys(message, length, qjt::ScrambleKeys{keys.first, keys.second, keys.period}, table);
  return true;
}
