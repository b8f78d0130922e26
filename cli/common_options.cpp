#include "cli/common_options.h"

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

QJT_JsonTexts ParseTexts(const std::string& name) {
  QJT_JsonTexts mode = QJT_JsonTexts::utf8;
  if (!qjt::text::ParseTextMode(name, mode)) {
    throw ToolError("--texts: \"" + name + "\" is neither " +
                    std::string(qjt::text::TextModeName(QJT_JsonTexts::utf8)) + " nor " +
                    std::string(qjt::text::TextModeName(QJT_JsonTexts::latin1)));
  }
  return mode;
}

}  // namespace qjt::cli
