// QJT_JsonReadScrambleTable: a scramble table as a JSON array.
#include <nlohmann/json.hpp>

#include "json/json_error.h"
#include "qjt/json.h"

// Reads the table from a JSON array with exactly as many integers as the table has entries,
// collecting them in a local copy first, so that a bad element, say the one at [3], sets "error"
// and leaves the caller's table unchanged.
bool QJT_JsonReadScrambleTable(std::string_view text, QJT_ScrambleTable& table, std::string& error) {
  try {
    const nlohmann::json doc = qjt::json::ParseDocument(text);
    if (!doc.is_array() || doc.size() != table.size()) {
      throw qjt::json::JsonError("expected an array of " + std::to_string(table.size()) +
                                 " integers 0..65535");
    }
    QJT_ScrambleTable read{};
    for (std::size_t i = 0; i < read.size(); ++i) {
      read[i] = static_cast<std::uint16_t>(
          qjt::json::Integer(doc[i], qjt::schema::Kind::kUnsignedShort, "[" + std::to_string(i) + "]"));
    }
    table = read;
    return true;
  } catch (const qjt::json::JsonError& e) {
    error = e.what();
    return false;
  }
}
