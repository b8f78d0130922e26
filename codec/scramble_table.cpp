#include "qjt/scramble.h"

// Placeholder until the format's table is fixed.
const QJT_ScrambleTable& QJT_DefaultScrambleTable() {
  static const QJT_ScrambleTable table{};
  return table;
}
