// qjt encode: a JSON Lines stream into messages, scrambled or plain.
#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>

#include "cli/common_options.h"
#include "cli/dictionary_file.h"
#include "cli/files.h"
#include "cli/message_file.h"
#include "cli/stream_input.h"
#include "cli/subcommand.h"
#include "cli/tool_error.h"
#include "qjt/dictionary_builder.h"
#include "qjt/dictionary_compare.h"
#include "qjt/encoder.h"
#include "qjt/scramble.h"

namespace qjt::cli::encode {

namespace {

struct Options {
  std::string input;
  std::string output;
  std::string table;
  std::string texts = "utf-8";
  std::string keys;
  bool plain = false;
  // The consumer's: each call is checked against it, and the frames carry
  // its fingerprint as their schema id.
  std::string dictionary;
  MessageForm form;
};

// Run opens the output before loading the dictionary and encoding, and renames it last. An
// exception from any step in between skips Commit, so an existing regular target file keeps its
// old content. Standard output, a device or a FIFO has no such protection: whatever was already
// written there stays.
int Run(const Options& options) {
  const QJT_ScrambleTable table = LoadScrambleTable(options.table);
  const std::optional<QJT_ScrambleKeys> keys = ParseKeys(options.keys);
  cQJT_BufferEncoder encoder(table);
  OutputFile output(options.output);
  // Plain texts are for reading and editing by hand: never framed.
  const bool framed = !options.form.bare && !options.plain;
  // Stream() opens the output here, so a target that cannot be written is reported before
  // EncodeStream is called.
  MessageWriter writer(output.Stream(), framed, options.form.firstSequence);
  // Declared outside the branch because EncodeStream receives a pointer to its DTD, which must
  // stay valid for the whole stream. Without --dictionary it stays empty and a null pointer is
  // passed instead, so no call is checked against it.
  QJT_Dictionary dictionary;
  if (!options.dictionary.empty()) {
    dictionary = LoadDictionary(options.dictionary);
    // The schema id travels in a frame; --bare and --plain write none.
    if (framed) writer.SetSchema(QJT_DictionaryFingerprint(dictionary.GetDTD()));
  }
  // Keys given scramble the plain text as the encoder would.
  EncodeStream(
      options.input, ParseTexts(options.texts), encoder, options.plain || keys.has_value(),
      [&](QJT_String& text) {
        // The length is taken once, before the buffer is handed out to be scrambled in place, and
        // the same count then goes to the writer.
        const auto n = static_cast<std::size_t>(text.GetLength());
        // Three cases meet here. Without keys the text goes to the writer as the encoder left it.
        // With keys and no --plain, the encoder was asked for plain text and the scrambling
        // happens here. With --plain the keys are left unused, so --plain wins over --keys.
        if (keys && !options.plain &&
            !QJT_ScrambleMessage(text.GetBuffer(text.GetLength()), n, *keys, table)) {
          throw ToolError("--keys: a message the encoder wrote is not a plain message");
        }
        writer.Write(text, n);
      },
      options.dictionary.empty() ? nullptr : &dictionary.GetDTD());
  // Reached only when the whole stream was encoded; for a regular file this is the step that puts
  // the new content under the requested name.
  output.Commit();
  return kDone;
}

}  // namespace

// The options live on the heap under shared ownership because the parser fills them through
// references after Declare has returned, and the returned callback reads them later still. A local
// Options would be gone by then.
RunSubcommand Declare(CLI::App& command) {
  auto options = std::make_shared<Options>();
  command.footer(
      "Writes one message per EndTransaction, each in a frame with its sequence number and a check "
      "(--bare: NUL-ended instead). Each message must begin with StartTransaction, whose "
      "clientProduct (default 0) is the encoder's number. Calls must come in the producer's order "
      "(objects outside objects, their attributes, relations and geometries inside one, each group "
      "ended where it began), and only with what a message carries back as it was sent (no "
      "attribute 0, 993..999 or negative, no deletion of 998 or 32767, no NUL in a text): any "
      "other call is refused with its line and the reason (status 2). With --dictionary each call "
      "must also fit the consumer's dictionary (a setter of its attribute's kind, an attribute its "
      "object's type lists, a known object type, an enumerated value with a name), each frame "
      "carries the dictionary's fingerprint (qjt dictionary --fingerprint) as its schema id, and the "
      "object records of decode --objects are read as the calls they gather.");
  AddInput(command, options->input, "The stream, JSON Lines");
  AddOutput(command, options->output);
  command.add_flag("--plain", options->plain,
                   "Write the messages' plain texts instead of scrambling them (NUL-ended, as --bare)");
  AddMessageForm(command, options->form);
  command
      .add_option("--dictionary", options->dictionary,
                  "The consumer's dictionary: refuse calls that do not fit it, and give each frame its "
                  "fingerprint as its schema id, for decode to check")
      ->option_text("FILE");
  AddTable(command, options->table);
  AddKeys(command, options->keys);
  AddTexts(command, options->texts);
  return [options] { return Run(*options); };
}

}  // namespace qjt::cli::encode
