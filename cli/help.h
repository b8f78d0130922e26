// How the qjt tool lays out its help: every line fits 80 columns. Texts are
// written as paragraphs; a line longer than its room is broken between words
// and continued under its own indentation. An option is shown with the
// placeholder of its value only (its option_text: FILE, N, MODE), so its
// description says when it is required.
#ifndef QJT_CLI_HELP_H
#define QJT_CLI_HELP_H

#include <CLI/CLI.hpp>
#include <cstddef>
#include <memory>
#include <string>

namespace qjt::cli {

constexpr std::size_t kHelpWidth = 80;

// "text" with every line longer than "width" broken between words.
std::string Wrap(const std::string& text, std::size_t width);

class HelpFormatter : public CLI::Formatter {
 public:
  HelpFormatter();
  std::string make_description(const CLI::App* app) const override;
  std::string make_footer(const CLI::App* app) const override;
  std::string make_subcommand(const CLI::App* sub) const override;
  std::string make_option_opts(const CLI::Option* option) const override;
  std::string make_option_desc(const CLI::Option* option) const override;
};

}  // namespace qjt::cli

#endif  // QJT_CLI_HELP_H
