// qjt verify: checks every frame of framed message files, as gzip -t does.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/files.h"
#include "cli/subcommand.h"
#include "cli/tool_error.h"
#include "qjt/frame.h"

namespace qjt::cli::verify {

namespace {

// The size limit starts at the frame reader's own default, which applies unless
// --max-message-bytes is given.
struct Options {
  std::vector<std::string> inputs;
  std::uint32_t maxMessage = QJT_FrameReader::kDefaultMaxMessage;
};

// Prints each problem under the file's name, as the reader finds it.
class ProblemLines : public QJT_FrameSink {
 public:
  explicit ProblemLines(const std::string& name) : name_(name) {}
  // Intact messages need no output here; the reader keeps the counts for the summary.
  void OnMessage(const QJT_FrameInfo&, const char*, std::size_t) override {}
  void OnProblem(const QJT_FrameProblem& problem) override {
    std::cout << name_ << ": " << QJT_FrameProblemText(problem) << "\n";
  }

 private:
  // A reference, not a copy: the string given to the constructor has to outlive this object.
  const std::string& name_;
};

// Verifies one file; true when it is sound.
bool VerifyFile(const std::string& path, std::uint32_t maxMessage) {
  InputFile input(path);
  input.Expect(Content::kMessages);
  ProblemLines lines(input.Name());
  QJT_FrameReader reader(&lines, maxMessage);
  std::vector<char> piece(64 * 1024);
  std::istream& in = input.Stream();
  // The last read usually comes up short and sets the fail state, yet its bytes are still fed
  // before the loop ends. A file of 100000 bytes arrives as 65536 and then 34464.
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    reader.Feed(piece.data(), static_cast<std::size_t>(in.gcount()));
  }
  // Tells a read error from the plain end of the file. It comes before Finish, so a file read only
  // in part gets no summary.
  if (in.bad()) throw ToolError(input.Name() + ": cannot be read");
  reader.Finish();
  const QJT_FrameCounts& c = reader.Counts();
  std::cout << input.Name() << ": messages " << c.messages << ", bytes " << c.bytes << ", damaged "
            << c.damaged << ", torn tail " << c.tornTail << ", gaps " << c.gaps << ", repeats " << c.repeats
            << ", not frames " << c.notFrame << ": " << (c.Sound() ? "sound" : "NOT SOUND") << "\n";
  return c.Sound();
}

int Run(const Options& options) {
  bool sound = true;
  // VerifyFile stands left of && so that it runs for each file even after an unsound one; the
  // other way round, the first unsound file would end the checking. A ToolError still ends the run
  // at its file.
  for (const std::string& path : options.inputs) sound = VerifyFile(path, options.maxMessage) && sound;
  std::cout.flush();
  return sound ? kDone : kFault;
}

}  // namespace

RunSubcommand Declare(CLI::App& command) {
  // Kept alive by the returned function, because the bound options are filled in only after
  // Declare returns.
  auto options = std::make_shared<Options>();
  command.footer(
      "Checks every frame of each framed message file and prints one line per problem (a frame that "
      "fails its check, a torn tail, a gap or repeat in the sequence numbers, bytes that are no frame) "
      "with its byte offset, then a summary of the file. Status 0 when every file is sound, 1 when "
      "not. A NUL-ended file has no frames: all its bytes are no frame.");
  command.add_option("FILE", options->inputs, "The framed message files (- for standard input)")->required();
  command
      .add_option("--max-message-bytes", options->maxMessage,
                  "Take a frame longer than N bytes for damage (default 64 MiB)")
      ->option_text("N");
  return [options] { return Run(*options); };
}

}  // namespace qjt::cli::verify
