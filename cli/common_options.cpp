/*
 * Declares options on a CLI11 command, each bound to a variable the caller owns, and turns the
 * texts of two of them into typed values. The Add functions bind by reference, so the variable
 * must outlive the parse, and an option not given leaves it at its initial value. ParseKeys and
 * ParseTexts run afterwards on the stored text and throw ToolError when it is bad.
 */
#include "cli/common_options.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>

#include "cli/tool_error.h"
#include "schema/text_mode.h"

namespace qjt::cli {

void AddInput(CLI::App& command, std::string& path, const char* what) {
  command.add_option("FILE", path, what)->required();
}

void AddOutput(CLI::App& command, std::string& path) {
  command.add_option("-o,--output", path, "Write to this file instead of standard output")
      ->option_text("FILE");
}

void AddTable(CLI::App& command, std::string& path) {
  command
      .add_option("--table", path,
                  "The scramble table agreed on, a JSON array of 256 integers, instead of the default")
      ->option_text("FILE");
}

void AddTexts(CLI::App& command, std::string& mode) {
  command.add_option("--texts", mode, "How texts are spelled in JSON: utf-8 (default) or latin1")
      ->check(CLI::IsMember(qjt::text::kTextModeSpellings))
      ->option_text("MODE");
}

void AddMessageForm(CLI::App& command, MessageForm& form) {
  command.add_flag("--bare", form.bare, "Write NUL-ended messages, without frames (no check, no sequence)");
  command.add_option("--first-sequence", form.firstSequence, "The first frame's sequence number (default 0)")
      ->option_text("N");
}

void AddKeys(CLI::App& command, std::string& keys) {
  command
      .add_option("--keys", keys,
                  "Scramble with these keys instead of keys from the clock, so that the same input "
                  "gives the same bytes: for tests and golden files")
      ->option_text("K1,K2,K3");
}

std::optional<QJT_ScrambleKeys> ParseKeys(const std::string& text) {
  if (text.empty()) return std::nullopt;
  unsigned values[3] = {0, 0, 0};
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  for (int i = 0; i < 3; ++i) {
    const std::from_chars_result read = std::from_chars(at, end, values[i]);
    const bool last = i == 2;
    // The first two numbers must be followed by a comma and the third by the end of the text:
    // "1,2,3" passes, "1,2" stops at its second number and "1,2,3," at its third. The end is
    // tested before the byte is read. Spaces and signs fail too, as from_chars skips neither here.
    if (read.ec != std::errc() || read.ptr == at || values[i] > 255 ||
        (last ? read.ptr != end : read.ptr == end || *read.ptr != ',')) {
      throw ToolError("--keys: \"" + text + "\" is not three numbers K1,K2,K3");
    }
    if (!last) at = read.ptr + 1;  // past the comma
  }
  // The narrowing loses nothing, because the loop has refused numbers above 255; 256 would
  // otherwise turn into 0.
  const QJT_ScrambleKeys keys{static_cast<std::uint8_t>(values[0]), static_cast<std::uint8_t>(values[1]),
                              static_cast<std::uint8_t>(values[2])};
  if (!QJT_ScrambleKeysFit(keys)) {
    throw ToolError("--keys: " + text +
                    " do not fit every message: K1 and K2 are 0..254 and K3 2..254, and K1 is not 67, "
                    "K2 not 123, K3 not 125");
  }
  return keys;
}

QJT_JsonTexts ParseTexts(const std::string& name) {
  // Only a starting value: it is either set by ParseTextMode or given up by the throw.
  QJT_JsonTexts mode = QJT_JsonTexts::utf8;
  if (!qjt::text::ParseTextMode(name, mode)) {
    throw ToolError("--texts: \"" + name + "\" is neither " +
                    std::string(qjt::text::TextModeName(QJT_JsonTexts::utf8)) + " nor " +
                    std::string(qjt::text::TextModeName(QJT_JsonTexts::latin1)));
  }
  return mode;
}

}  // namespace qjt::cli
