// qjt decode: messages into the consumer's calls, as JSON Lines or a trace.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <system_error>

#include "cli/common_options.h"
#include "cli/dictionary_file.h"
#include "cli/files.h"
#include "cli/geometry_lines.h"
#include "cli/message_file.h"
#include "cli/subcommand.h"
#include "cli/tool_error.h"
#include "qjt/debug.h"
#include "qjt/decode_report.h"
#include "qjt/decoder.h"
#include "qjt/dictionary_compare.h"
#include "qjt/dictionary_index.h"
#include "qjt/filter.h"
#include "qjt/filter_builder.h"
#include "qjt/geometry_text.h"
#include "qjt/json.h"
#include "qjt/scramble.h"
#include "schema/stream_schema.h"

namespace qjt::cli::decode {

namespace {

// A message unscrambled with a table other than its writer's reads as
// noise from its third byte on, so a fault there may be the table's.
constexpr const char* kOtherTable = "; a scramble table other than the writer's (--table) gives this too";
// The bound is exclusive: a fault at offset 7 gets the hint about the table, one at offset 8 does
// not.
constexpr std::int64_t kStartBytes = 8;

// Both the kind of fault and its place must fit. Other kinds of fault, such as a limit exceeded,
// give no hint wherever they occur.
bool AtTheStart(const QJT_DecodeReport& report) {
  switch (report.fault) {
    case QJT_FaultTextEnds:
    case QJT_FaultUnexpectedByte:
    case QJT_FaultBadNumber:
    case QJT_FaultValueForm:
      return report.offset < kStartBytes;
    default:
      return false;
  }
}

struct Options {
  std::string input;
  std::string output;
  std::string table;
  std::string dictionary;
  std::string filter;
  std::string texts = "utf-8";
  std::string format = "jsonl";
  bool plain = false;
  bool cleanOnly = false;
  bool strict = false;
  bool names = false;
  bool objects = false;
  bool allowDrops = false;
  std::string geometry;  // "--geometry": geojson or wkt instead of the calls
  double tolerance = QJT_kDefaultTolerance;
  QJT_DecodeLimits limits;  // the "--max-..." options; each off unless given
};

// A plain message as the writer makes it: the decoder reads only these.
bool IsPlainMessage(const std::string& m) { return QJT_IsPlainMessage(m.data(), m.size()); }

// Either JSON writer, as the loop below uses it.
struct JsonOutput {
  // At most one of the two is set. With a trace or --geometry both stay empty, and the loop then
  // writes no result lines.
  std::unique_ptr<QJT_JsonStreamWriter> calls;
  std::unique_ptr<QJT_JsonObjectWriter> objects;

  // Test this before calling the other members: they take "objects" for granted when "calls" is
  // empty, and would go through a null pointer if neither were set.
  explicit operator bool() const { return calls || objects; }
  bool Good() const { return calls ? calls->Good() : objects->Good(); }
  const std::string& Error() const { return calls ? calls->Error() : objects->Error(); }
  void ClearError() {
    if (calls) {
      calls->ClearError();
    } else {
      objects->ClearError();
    }
  }
  void WriteResult(const QJT_DecodeReport& report) {
    if (calls) {
      calls->WriteResult(report);
    } else {
      objects->WriteResult(report);
    }
  }
  void Flush() {
    if (calls) {
      calls->Flush();
    } else {
      objects->Flush();
    }
  }
};

// Receives what a trace dump passes on, and drops it.
class Discard : public qjt::schema::RecordSink {
 public:
  int OnRecord(const qjt::schema::Record&) override { return 0; }
};

// A count for a limit: decimal digits whose number fits a std::size_t.
CLI::Validator Count() {
  // A CLI11 validator returns an empty string to accept a text and a message to refuse it.
  return CLI::Validator(
      [](std::string& text) -> std::string {
        std::size_t value = 0;
        const char* end = text.data() + text.size();
        const std::from_chars_result read = std::from_chars(text.data(), end, value);
        // On overflow from_chars still moves past all the digits, so trailing characters are
        // caught first: "12x" and a huge number followed by "x" are both no count, while the huge
        // number alone goes on to the next test. "-1" fails here as well, since no sign is read
        // for an unsigned type.
        if (text.empty() || read.ptr != end ||
            (read.ec != std::errc() && read.ec != std::errc::result_out_of_range))
          return "\"" + text + "\" is not a count (decimal digits)";
        if (read.ec == std::errc::result_out_of_range) return "\"" + text + "\" is too large a count";
        return std::string();
      },
      "");
}

// One of the decoder's limits, off unless given: a record past it is a
// fault (status 1), passed over like a malformed one.
void AddLimit(CLI::App& command, const char* name, std::size_t& limit, const char* what) {
  command.add_option(name, limit, what)->check(Count())->option_text("N");
}

// Loads everything the options name, builds one chain of receivers (decoder, optional filter,
// output) and then drives it message by message. Faults in messages are reported and raise the
// status while the loop goes on; ToolError is for what ends the run.
int Run(const Options& options) {
  const QJT_Dictionary dictionary = LoadDictionary(options.dictionary, nullptr, options.allowDrops);
  const QJT_ScrambleTable table = LoadScrambleTable(options.table);
  const bool trace = options.format == "trace";
  if (!trace && options.format != "jsonl") {
    throw ToolError("--format: \"" + options.format + "\" is neither jsonl nor trace");
  }
  // When both flags are given, the message names --names only.
  if (trace && (options.names || options.objects)) {
    throw ToolError(std::string(options.names ? "--names" : "--objects") + ": not with --format trace");
  }
  if (!options.geometry.empty() && (trace || options.names || options.objects)) {
    throw ToolError("--geometry: not with --format trace, --names or --objects");
  }
  const QJT_JsonTexts texts = ParseTexts(options.texts);
  cQJT_BufferDecoder decoder(0, dictionary.GetDTD(), table);
  // Declared out here, not inside the if, because the filter built below points into it and must
  // not outlive it.
  QJT_FilterBits filterBits;
  if (!options.filter.empty()) filterBits = LoadFilter(options.filter, dictionary);
  InputFile input(options.input);
  input.Expect(options.plain ? Content::kPlainMessages : Content::kMessages);
  MessageReader reader(input.Stream(), options.plain);
  OutputFile output(options.output);

  // The JSON writer is given a bare pointer to this index. Being declared before the writer, it is
  // destroyed after it.
  std::unique_ptr<QJT_DictionaryIndex> index;  // for --names
  JsonOutput writer;
  Discard discard;
  std::unique_ptr<GeometryLines> geometryLines;
  QJT_InputInterface* sink = nullptr;
  // Picks the one sink that ends the chain. The checks above have ruled out --geometry together
  // with a trace, --names or --objects, so the order of these branches hides no option.
  if (!options.geometry.empty()) {
    // Testing for geojson alone is enough: the check on --geometry in Declare leaves wkt as the
    // only other value.
    geometryLines =
        std::make_unique<GeometryLines>(output.Stream(), options.geometry == "geojson", options.tolerance);
    sink = geometryLines.get();
  } else if (trace) {
    sink = QJT_Debug::AddDump(&discard, output.Sink());
  } else {
    QJT_JsonWriteOptions writeOptions;
    writeOptions.texts = texts;
    // Either flag builds the index, so --objects gets the names without --names.
    if (options.names || options.objects) {
      index = std::make_unique<QJT_DictionaryIndex>(dictionary.GetDTD());
      writeOptions.names = index.get();
    }
    if (options.objects) {
      writer.objects = std::make_unique<QJT_JsonObjectWriter>(output.Stream(), writeOptions);
      sink = writer.objects->Receiver();
    } else {
      writer.calls = std::make_unique<QJT_JsonStreamWriter>(output.Stream(), writeOptions);
      sink = writer.calls.get();
    }
  }
  // Takes the dump down when an exception leaves the function early. It is declared after the
  // output the dump writes to, so it is destroyed first, while that output still exists.
  struct DumpCloser {
    QJT_InputInterface* dump;
    bool trace;
    ~DumpCloser() {
      if (trace) QJT_Debug::RemoveDump(dump);
    }
  } closer{sink, trace};
  // The filter goes in front of the output, so both formats show what it lets pass.
  std::unique_ptr<QJT_Filter> filter;
  if (!options.filter.empty()) {
    filter = std::make_unique<QJT_Filter>(sink, &filterBits.GetFilterData(), &dictionary.GetDTD());
  }
  // The decoder delivers to the filter when there is one, and the filter passes on to the sink.
  QJT_InputInterface* receiver = filter ? static_cast<QJT_InputInterface*>(filter.get()) : sink;
  const QJT_Delivery delivery = options.cleanOnly ? QJT_DeliverCleanOnly : QJT_DeliverTolerant;

  int status = kDone;
  std::string message;
  // A frame's schema id is the fingerprint of the dictionary it was written
  // under; each other one is told once (with --strict, every message of it
  // fails).
  const std::uint64_t fingerprint = QJT_DictionaryFingerprint(dictionary.GetDTD());
  // Remembers the foreign schema ids already told: frames under A, A and B give two warnings, not
  // three.
  std::set<std::uint64_t> otherSchemas;
  for (;;) {
    // The reader gets the message limit too, so that it can cut a long message instead of holding
    // it whole. Frame problems are reported before the test for the end, so those met after the
    // last message still reach the status.
    const bool more = reader.Next(message, options.limits.messageBytes);
    // A frame that fails its check is never decoded: its bytes are reported.
    status = std::max(status, ReportFrameProblems(reader, input.Name()));
    if (!more) break;
    // Heads each line about this message, so that the user can find it in the input by number and
    // byte.
    const std::string which = input.Name() + ": message " + std::to_string(reader.Number()) + " (byte " +
                              std::to_string(reader.Offset()) + ")";
    QJT_DecodeReport report;
    std::string line;
    // A message cut past --max-message-bytes is refused by its length alone.
    const bool plain = options.plain && !reader.Cut();
    // A cut message skips this test: it has lost its end, and would be blamed for its form instead
    // of its length.
    if (plain && !IsPlainMessage(message)) {
      // Nothing is decoded here, so no calls are delivered, but the message still gets its result
      // line and its report, and raises the status.
      report.result = 1;
      line = "not a plain message: it must begin with \"C{\" and end with \"}\"";
    } else {
      if (plain) {
        decoder.DecodePlain(message.data(), message.size(), receiver, &report, delivery, options.limits);
      } else {
        decoder.Decode(message.data(), receiver, &report, delivery, options.limits);
      }
      line = static_cast<const char*>(QJT_ReportLine(report));
      // Plain messages were not unscrambled with the table, so the hint would mislead there.
      if (!plain && AtTheStart(report)) line += kOtherTable;
    }
    // With --strict a dropped value makes the message's result 1.
    if (options.strict && report.result == 0 && (report.noKindDropped != 0 || report.formDropped != 0)) {
      // Must come before WriteResult below, so that the written result line and the exit status
      // agree.
      report.result = 1;
    }
    const QJT_FrameFields& frame = reader.Fields();
    // A frame that carries no schema id is not compared, not even with --strict.
    if (frame.hasSchema && frame.schema != fingerprint) {
      const std::string other = "written under the dictionary of fingerprint " +
                                FingerprintText(frame.schema) + ", decoded under " +
                                FingerprintText(fingerprint) + " (qjt dictionary --compare tells the change)";
      if (options.strict) {
        report.result = 1;
        // Added to the report line, which is printed because the result is now 1; the warning
        // below is printed at once instead, as a sound message has no such line.
        line += "; " + other;
      } else if (otherSchemas.insert(frame.schema).second) {
        std::cerr << which << ": warning: " << other << "\n";
      }
    }
    if (writer) {
      // The writer was fed while the message was being decoded, so an error found here belongs to
      // this message. A sound message then ends the whole run, a faulty one only gains a remark.
      if (!writer.Good()) {
        // A sound message's text that is not UTF-8 needs --texts latin1; in
        // a message with a fault it is part of the damage, never data.
        if (report.result == 0) throw ToolError(which + ": " + writer.Error() + " (--texts latin1)");
        line += "; " + writer.Error() + ": part of the fault, not written";
        // Cleared so that the next message is not blamed for this one's text.
        writer.ClearError();
      }
      // Goes straight to the writer, past the filter, so a message whose records were all filtered
      // out still gets its result line after whatever calls it had.
      writer.WriteResult(report);
    }
    // Dropped values are worth a line even when the result is 0. Two values dropped without
    // --strict, for example, print a report and leave the status as it was.
    if (report.result != 0 || report.noKindDropped != 0 || report.formDropped != 0) {
      std::cerr << which << ": " << line << "\n";
    }
    // Only ever raised: one faulty message decides the exit status, however many sound ones
    // follow.
    if (report.result != 0) status = kFault;
  }
  if (writer) writer.Flush();
  if (trace) {
    // The dump is removed before the output it writes to is committed. Clearing the flag keeps the
    // closer from removing it a second time.
    QJT_Debug::RemoveDump(closer.dump);
    closer.trace = false;
  }
  output.Commit();
  return status;
}

}  // namespace

// The options bound below are filled by the parse, after this function has ended. The callable
// shares their ownership, which keeps the references held by CLI11 valid until then.
RunSubcommand Declare(CLI::App& command) {
  auto options = std::make_shared<Options>();
  Options& o = *options;
  command.footer(
      "Writes each message's calls followed by its result line ({\"result\":0,...} or "
      "{\"result\":1,...}), or the consumer-side trace. A message with a fault gets one report line on "
      "standard error, and so does a frame that fails its check (it is never decoded: status 1). The "
      "--max-... limits are off unless given; a record past one is a fault, passed "
      "over like a malformed record, and the rest of the message is still read.");
  AddInput(command, o.input, "The messages, framed or NUL-ended");
  command.add_option("--dictionary", o.dictionary, "The consumer's dictionary, JSON (required)")
      ->required()
      ->option_text("FILE");
  command.add_option("--filter", o.filter, "Deliver only what this filter (JSON) allows")
      ->option_text("FILE");
  command.add_flag("--allow-drops", o.allowDrops,
                   "Load a dictionary whose problems only drop values (a type it does not know); those "
                   "values are dropped and counted");
  command
      .add_option("--format", o.format,
                  "jsonl (default): the calls as JSON Lines; trace: the input trace's lines")
      ->check(CLI::IsMember({"jsonl", "trace"}))
      ->option_text("FORMAT");
  command.add_flag("--names", o.names, "Add the dictionary's names beside the numbers (jsonl only)");
  command.add_flag("--objects", o.objects,
                   "One record per object update, deleted object and boundary (jsonl only)");
  command.add_flag("--plain", o.plain, "The messages are plain texts (from unscramble or encode --plain)");
  AddTable(command, o.table);
  command.add_flag(
      "--clean-only", o.cleanOnly,
      "Deliver nothing of a message with a fault or a dropped value (its report still says why)");
  command.add_flag("--strict", o.strict,
                   "Take a message with a dropped value (its attribute has no kind, or its form does "
                   "not fit), or whose frame's schema id is not the dictionary's fingerprint, for one "
                   "with a fault: result 1, status 1");
  AddTexts(command, o.texts);
  AddOutput(command, o.output);
  command
      .add_option("--geometry", o.geometry,
                  "Write only the geometries, one JSON line each: a GeoJSON Feature, or WKT (arcs kept)")
      ->check(CLI::IsMember({"geojson", "wkt"}))
      ->option_text("geojson|wkt");
  // Zero is refused along with negative numbers. Only the geometry output reads this value.
  command
      .add_option("--tolerance", o.tolerance,
                  "GeoJSON's arcs become chords within this distance of the arc (default 1)")
      ->check(CLI::PositiveNumber)
      ->option_text("UNITS");
  // This limit acts twice: the reader cuts the message by it, and the decoder is given the same
  // limits.
  AddLimit(command, "--max-message-bytes", o.limits.messageBytes,
           "Read no message longer than N bytes: it is a fault and delivers nothing");
  AddLimit(command, "--max-text-bytes", o.limits.textBytes, "Pass over a text value longer than N bytes");
  AddLimit(command, "--max-vertices", o.limits.geometryVertices,
           "Pass over a geometry of more than N vertices, all polylines together");
  AddLimit(command, "--max-polylines", o.limits.geometryPolylines,
           "Pass over a geometry of more than N polylines, outline included");
  return [options] { return Run(*options); };
}

}  // namespace qjt::cli::decode
