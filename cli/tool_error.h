// How the qjt tool ends a subcommand early: a ToolError carries the exit
// status (2: bad usage or bad input) and the one line that main prints on
// standard error, which names the file, the line or field, and what is wrong.
#ifndef QJT_CLI_TOOL_ERROR_H
#define QJT_CLI_TOOL_ERROR_H

#include <stdexcept>
#include <string>

namespace qjt::cli {

constexpr int kDone = 0;
constexpr int kFault = 1;     // a message was read with a fault
constexpr int kBadInput = 2;  // bad usage or bad input

class ToolError : public std::runtime_error {
 public:
  explicit ToolError(const std::string& line, int status = kBadInput)
      : std::runtime_error(line), status_(status) {}
  int Status() const { return status_; }

 private:
  int status_;
};

}  // namespace qjt::cli

#endif  // QJT_CLI_TOOL_ERROR_H
