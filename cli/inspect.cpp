// qjt inspect: every record of each message's plain text, with its byte
// offset, what it is and its text as written, indented by nesting, and the
// decode report's fault at its offset. No dictionary is needed; one adds
// names and kinds where it can.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "cli/common_options.h"
#include "cli/dictionary_file.h"
#include "cli/files.h"
#include "cli/message_file.h"
#include "cli/subcommand.h"
#include "cli/tool_error.h"
#include "qjt/decode_report.h"
#include "qjt/decoder.h"
#include "qjt/dictionary_index.h"
#include "qjt/input_base.h"
#include "qjt/inspect.h"
#include "qjt/scramble.h"

namespace qjt::cli::inspect {

namespace {

struct Options {
  std::string input;
  std::string output;
  std::string table;
  std::string dictionary;
  std::string format = "text";
  bool plain = false;
};

// Bytes outside printable ASCII as \xNN, so that a line stays one line.
void AppendVisible(std::string& out, std::string_view bytes) {
  for (const char c : bytes) {
    // Plain char may be signed; without the cast a byte such as 0xE9 could turn negative, fail the
    // range test wrongly and print with extra F digits.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) {
      out += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
      out += escaped;
    }
  }
}

// A JSON string of "bytes", one character a byte (as latin-1).
void AppendJsonBytes(std::string& out, std::string_view bytes) {
  out += '"';
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u >= 0x20 && u < 0x7F) {
      out += c;
    } else {
      char escaped[7];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", u);
      out += escaped;
    }
  }
  out += '"';
}

// Writes the records of one message, and the report's fault before the
// first record that begins past it.
class Lister : public QJT_RawVisitor {
 public:
  // A report without a fault counts as already shown, so neither OnRecord nor Finish writes a
  // fault line for it. The report is held by reference and must be complete before the walk starts
  // and outlive the Lister.
  Lister(std::ostream& out, bool json, const QJT_DictionaryIndex* names, const QJT_DecodeReport& report)
      : out_(out), json_(json), names_(names), report_(report), faultShown_(report.fault == QJT_FaultNone) {}

  void OnRecord(const QJT_RawRecord& r) override {
    // The comparison is strict: with a fault at 12 and records at 8, 12 and 20, the fault line
    // stands between the last two. It must be written before line_ is cleared and filled for this
    // record, because Fault builds its text in the same buffer.
    if (!faultShown_ && r.offset > report_.offset) Fault();
    line_.clear();
    if (json_) {
      Json(r);
    } else {
      Text(r);
    }
    line_ += '\n';
    out_ << line_;
  }

  // The fault, if no record came after it.
  void Finish() {
    if (!faultShown_) Fault();
  }

 private:
  std::string Annotation(const QJT_RawRecord& r) const { return QJT_DescribeRawRecord(r, names_).c_str(); }

  void Text(const QJT_RawRecord& r) {
    char offset[24];
    // The offset takes at least eight columns plus two spaces, and each nesting level adds two
    // more. The buffer holds the longest 64-bit number: 20 characters, two spaces and the NUL make
    // 23.
    std::snprintf(offset, sizeof offset, "%8" PRId64 "  ", r.offset);
    line_ += offset;
    line_.append(static_cast<std::size_t>(2 * r.depth), ' ');
    line_ += QJT_RawRecordName(r.kind);
    // The key is shown when the text spells one out. An attribute shows its number even when its
    // key text is empty.
    if (!r.keyText.empty() || r.kind == QJT_RawAttribute) {
      line_ += ' ';
      line_ += std::to_string(r.key);
    }
    line_ += "  ";
    AppendVisible(line_, r.text);
    const std::string note = Annotation(r);
    if (!note.empty()) {
      line_ += "  ";
      AppendVisible(line_, note);
    }
  }

  void Json(const QJT_RawRecord& r) {
    line_ += "{\"offset\":" + std::to_string(r.offset) + ",\"depth\":" + std::to_string(r.depth) +
             ",\"kind\":\"" + QJT_RawRecordName(r.kind) + "\",\"key\":" + std::to_string(r.key) +
             ",\"keyText\":";
    AppendJsonBytes(line_, r.keyText);
    line_ += ",\"value\":";
    AppendJsonBytes(line_, r.value);
    line_ += ",\"text\":";
    AppendJsonBytes(line_, r.text);
    // Only the two vertex kinds carry "first", which tells where a new polyline begins.
    if (r.kind == QJT_RawVertex || r.kind == QJT_RawArcVertex) {
      line_ += r.firstOfPolyline ? ",\"first\":true" : ",\"first\":false";
    }
    if (r.hasUid) line_ += ",\"uid\":[" + std::to_string(r.uid.type) + "," + std::to_string(r.uid.id) + "]";
    const std::string note = Annotation(r);
    if (!note.empty()) {
      line_ += ",\"note\":";
      AppendJsonBytes(line_, note);
    }
    line_ += '}';
  }

  void Fault() {
    // Set first, so the line appears at most once per message, whether OnRecord or Finish asks for
    // it.
    faultShown_ = true;
    // Held in a named variable because "readable" points to its text and is used until the line is
    // built.
    const QJT_String text = QJT_ReportLine(report_);
    const char* readable = static_cast<const char*>(text);
    line_.clear();
    if (json_) {
      line_ += "{\"offset\":" + std::to_string(report_.offset) + ",\"kind\":\"fault\",\"fault\":\"" +
               QJT_FaultName(report_.fault) + "\",\"line\":";
      AppendJsonBytes(line_, readable != nullptr ? readable : "");
      line_ += "}\n";
    } else {
      char offset[24];
      std::snprintf(offset, sizeof offset, "%8" PRId64 "  ", report_.offset);
      line_ += offset;
      line_ += "** ";
      AppendVisible(line_, readable != nullptr ? readable : "");
      line_ += '\n';
    }
    out_ << line_;
  }

  std::ostream& out_;
  const bool json_;
  const QJT_DictionaryIndex* const names_;
  const QJT_DecodeReport& report_;
  bool faultShown_;
  std::string line_;
};

int Run(const Options& options) {
  const bool json = options.format == "jsonl";
  const QJT_ScrambleTable table = LoadScrambleTable(options.table);
  // Without --dictionary this stays empty but still supplies the DTD the decoder is constructed
  // with. "names" then stays null, which is how the Lister learns that there are no names to add.
  QJT_Dictionary dictionary;
  if (!options.dictionary.empty()) dictionary = LoadDictionary(options.dictionary);
  std::unique_ptr<QJT_DictionaryIndex> names;
  if (!options.dictionary.empty()) names = std::make_unique<QJT_DictionaryIndex>(dictionary.GetDTD());
  cQJT_BufferDecoder decoder(0, dictionary.GetDTD(), table);
  InputFile input(options.input);
  // Must come before the reader takes its first byte. It also precedes the output's opening, so
  // input of the wrong kind is refused before a device or FIFO is touched.
  input.Expect(options.plain ? Content::kPlainMessages : Content::kMessages);
  MessageReader reader(input.Stream(), options.plain);
  OutputFile output(options.output);
  std::ostream& out = output.Stream();

  int status = kDone;
  std::string message;
  for (;;) {
    // The result is kept rather than tested at once, so that frame problems met while looking for
    // a next message are still reported and counted when there is none.
    const bool more = reader.Next(message);
    // A frame that fails its check is reported, never listed.
    status = std::max(status, ReportFrameProblems(reader, input.Name()));
    if (!more) break;
    QJT_DecodeReport report;
    // Decoding is done here for the report alone; this receiver's callbacks feed nothing into the
    // listing.
    QJT_InputBase none;
    if (options.plain) {
      decoder.DecodePlain(message.data(), message.size(), &none, &report);
    } else {
      // The order matters: Decode takes the scrambled bytes, and only afterwards are they
      // unscrambled in place for the walk below. A message shorter than 3 bytes is walked as it
      // came.
      decoder.Decode(message.data(), message.size(), &none, &report);
      if (message.size() >= 3) QJT_UnscrambleMessage(message.data(), message.size(), table);
    }
    if (report.result != 0) status = kFault;
    if (json) {
      // "byte" is where the message lies in the input, while the offsets on the record lines count
      // from the start of that message.
      out << "{\"message\":" << reader.Number() << ",\"byte\":" << reader.Offset()
          << ",\"length\":" << message.size() << ",\"kind\":\"message\"}\n";
    } else {
      out << "message " << reader.Number() << " (byte " << reader.Offset() << "), " << message.size()
          << " bytes\n";
    }
    // A new Lister for each message, since it tracks whether that message's fault was shown.
    // Finish must follow the walk, or a fault behind the last record would be missed.
    Lister lister(out, json, names.get(), report);
    QJT_WalkPlainText(message.data(), message.size(), lister);
    lister.Finish();
  }
  // Also reached when messages had faults: the listing is still put in place, and the faults show
  // in the returned status.
  output.Commit();
  return status;
}

}  // namespace

RunSubcommand Declare(CLI::App& command) {
  // The parser writes into these options after this function returns, and the callback's copy of
  // the pointer keeps them alive until Run has read them.
  auto options = std::make_shared<Options>();
  Options& o = *options;
  command.footer(
      "Lists every record of each message's plain text: its byte offset, what it\n"
      "is, its key and its text as written (bytes outside printable ASCII as\n"
      "\\xNN), indented by nesting. A line \"** fault at byte N: ...\" stands where\n"
      "the decode report puts the message's first fault; from where the text\n"
      "stops following the grammar, the rest is one unreadable record.");
  AddInput(command, o.input, "The messages, framed or NUL-ended");
  command.add_option("--dictionary", o.dictionary, "Add names and kinds from this dictionary (JSON)")
      ->option_text("FILE");
  command.add_option("--format", o.format, "text (default), or jsonl: one JSON object a record")
      ->check(CLI::IsMember({"text", "jsonl"}))
      ->option_text("FORMAT");
  command.add_flag("--plain", o.plain, "The messages are plain texts (from unscramble or encode --plain)");
  AddTable(command, o.table);
  AddOutput(command, o.output);
  return [options] { return Run(*options); };
}

}  // namespace qjt::cli::inspect
