/*
 * Lays out the parser's help by breaking long lines between words. Wrap cuts a text at its
 * newlines and hands each line to WrapLine. The HelpFormatter overrides apply it to descriptions
 * and footers at the full 80 columns, and to option and subcommand descriptions at the 80 - 26 =
 * 54 columns left beside the names.
 */
#include "cli/help.h"

#include <sstream>

namespace qjt::cli {

namespace {

// The room left for an option's or a subcommand's description.
constexpr std::size_t kNameColumn = 26;

// A line that fits, or holds nothing but spaces, is copied unchanged. A longer one is read word by
// word, so runs of spaces inside it shrink to one, while its leading spaces are repeated on every
// continuation line.
void WrapLine(const std::string& line, std::size_t width, std::string& out) {
  const std::size_t indent = line.find_first_not_of(' ');
  if (line.size() <= width || indent == std::string::npos) {
    out += line;
    return;
  }
  std::string current = line.substr(0, indent);
  bool empty = true;
  std::istringstream words(line.substr(indent));
  for (std::string word; words >> word;) {
    // With width 10, "aaaa bbbb cc" breaks before "cc": 9 + 1 + 2 is 12. A word too long for any
    // line is not cut; the "empty" test lets it stand alone and run over the width.
    if (!empty && current.size() + 1 + word.size() > width) {
      out += current + "\n";
      current = line.substr(0, indent);
      empty = true;
    }
    current += (empty ? "" : " ") + word;
    empty = false;
  }
  out += current;
}

}  // namespace

std::string Wrap(const std::string& text, std::size_t width) {
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    // When no newline is left, "end" is npos and the count is far larger than the rest; substr
    // then stops at the end of the text.
    WrapLine(text.substr(start, end - start), width, out);
    if (end == std::string::npos) return out;
    out += "\n";
    start = end + 1;
  }
}

HelpFormatter::HelpFormatter() { column_width(kNameColumn); }

std::string HelpFormatter::make_description(const CLI::App* app) const {
  const std::string description = app->get_description();
  return description.empty() ? std::string() : Wrap(description, kHelpWidth) + "\n";
}

std::string HelpFormatter::make_footer(const CLI::App* app) const {
  const std::string footer = app->get_footer();
  return footer.empty() ? std::string() : Wrap(footer, kHelpWidth) + "\n";
}

std::string HelpFormatter::make_subcommand(const CLI::App* sub) const {
  std::stringstream out;
  CLI::detail::format_help(out, sub->get_display_name(true),
                           Wrap(sub->get_description(), kHelpWidth - kNameColumn), kNameColumn);
  return out.str();
}

std::string HelpFormatter::make_option_opts(const CLI::Option* option) const {
  const std::string text = option->get_option_text();
  return text.empty() ? std::string() : " " + text;
}

std::string HelpFormatter::make_option_desc(const CLI::Option* option) const {
  return Wrap(option->get_description(), kHelpWidth - kNameColumn);
}

}  // namespace qjt::cli
