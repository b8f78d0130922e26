// scramble, unscramble and decode: message files, one message at a time.
#include <ctime>
#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/dictionary_file.h"
#include "cli/files.h"
#include "cli/message_file.h"
#include "cli/tool_error.h"
#include "codec/format.h"
#include "codec/scramble.h"
#include "qjt/debug.h"
#include "qjt/decode_report.h"
#include "qjt/decoder.h"
#include "qjt/filter.h"
#include "qjt/filter_builder.h"
#include "qjt/json.h"
#include "schema/stream_schema.h"

namespace qjt::cli {

namespace {

// Whole seconds, cut to 32 bits: two runs within one second get the same seed.
std::uint32_t Seed() { return static_cast<std::uint32_t>(std::time(nullptr)); }

// A plain message as the writer makes it: the unscrambler restores exactly
// these, so only they survive being scrambled for the decoder.
bool IsPlainMessage(const std::string& m) { return qjt::HasMessageFraming(m.data(), m.size()); }

// Receives what a trace dump passes on, and drops it.
class Discard : public qjt::schema::RecordSink {
 public:
  int OnRecord(const qjt::schema::Record&) override { return 0; }
};

// Applies "change" to every message of the input and writes the result.
template <typename Change>
int Rewrite(const Options& options, bool plainInput, Change change) {
  const QJT_ScrambleTable table = LoadScrambleTable(options.table);
  InputFile input(options.input);
  MessageReader reader(input.Stream(), plainInput);
  OutputFile output(options.output);
  std::ostream& out = output.Stream();
  std::string message;
  while (reader.Next(message)) {
    // A message of one or two bytes is not passed to "change" but is still written, so the output
    // has as many messages as were read.
    if (message.size() >= 3) change(message.data(), message.size(), table);
    WriteMessage(out, message.data(), message.size());
  }
  output.Commit();
  return kDone;
}

}  // namespace

int Unscramble(const Options& options) {
  // The input is read as not plain: a line end byte at the end of a scrambled message is part of
  // it and must not be dropped.
  return Rewrite(options, false, [](char* m, std::size_t n, const QJT_ScrambleTable& table) {
    UnscrambleMessage(m, n, table);
  });
}

int Scramble(const Options& options) {
  const std::uint32_t seed = Seed();
  return Rewrite(options, true, [seed](char* m, std::size_t n, const QJT_ScrambleTable& table) {
    ScrambleMessage(m, n, seed, table);
  });
}

int Decode(const Options& options) {
  const QJT_Dictionary dictionary = LoadDictionary(options.dictionary);
  const QJT_ScrambleTable table = LoadScrambleTable(options.table);
  const bool trace = options.format == "trace";
  if (!trace && options.format != "jsonl") {
    throw ToolError("--format: \"" + options.format + "\" is neither jsonl nor trace");
  }
  const QJT_JsonTexts texts = ParseTexts(options.texts);
  cQJT_BufferDecoder decoder(0, dictionary.GetDTD(), table);
  QJT_FilterBits filterBits;
  if (!options.filter.empty()) filterBits = LoadFilter(options.filter, dictionary);
  InputFile input(options.input);
  MessageReader reader(input.Stream(), options.plain);
  OutputFile output(options.output);

  // Locals are destroyed in reverse order, so "writer" and "discard" must stay declared before the
  // closer, whose dump passes records to "discard", and before the filter, which is given the
  // sink.
  std::unique_ptr<QJT_JsonStreamWriter> writer;
  Discard discard;
  QJT_InputInterface* sink = nullptr;
  if (trace) {
    sink = QJT_Debug::AddDump(&discard, output.LibraryPath().c_str());
  } else {
    writer = std::make_unique<QJT_JsonStreamWriter>(output.Stream(), texts);
    sink = writer.get();
  }
  // Covers an exception in the loop: the dump is then removed before "output", declared earlier,
  // is destroyed.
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
  QJT_InputInterface* receiver = filter ? static_cast<QJT_InputInterface*>(filter.get()) : sink;
  const QJT_Delivery delivery = options.cleanOnly ? QJT_DeliverCleanOnly : QJT_DeliverTolerant;

  const std::uint32_t seed = Seed();
  int status = kDone;
  std::string message;
  // With a limit of 1000, a NUL-ended message of 5000 bytes arrives as its first 1001, which still
  // shows that it is over the limit; the offsets of later messages count all 5000.
  while (reader.Next(message, options.limits.messageBytes)) {
    const std::string which = input.Name() + ": message " + std::to_string(reader.Number()) + " (byte " +
                              std::to_string(reader.Offset()) + ")";
    QJT_DecodeReport report;
    std::string line;
    // A message cut past --max-message-bytes is refused by its length alone.
    const bool plain = options.plain && !reader.Cut();
    if (plain && !IsPlainMessage(message)) {
      // The decoder is not run on this path, so the fault is set by hand; the result line and the
      // exit status below then treat it like a decoding fault.
      report.result = 1;
      line = "not a plain message: it must begin with \"C{\" and end with \"}\"";
    } else {
      // The decoder takes scrambled text, so a plain message is first scrambled with the table the
      // decoder was built with. Decode gets no length: it depends on the NUL that std::string
      // keeps after the last byte.
      if (plain) ScrambleMessage(message.data(), message.size(), seed, table);
      decoder.Decode(message.data(), receiver, &report, delivery, options.limits);
      line = static_cast<const char*>(QJT_ReportLine(report));
    }
    if (writer) {
      if (!writer->Good()) throw ToolError(which + ": " + writer->Error() + " (--texts latin1)");
      writer->WriteResult(report);
    }
    // Nonzero drop counts are told even when the result is 0, but only a nonzero result changes
    // the exit status, and a later good message does not set it back.
    if (report.result != 0 || report.noKindDropped != 0 || report.formDropped != 0) {
      std::cerr << which << ": " << line << "\n";
    }
    if (report.result != 0) status = kFault;
  }
  if (writer) writer->Flush();
  // The dump writes the output by its path, so it is ended before Commit. Clearing "trace" keeps
  // the closer from removing it a second time.
  if (trace) {
    QJT_Debug::RemoveDump(closer.dump);
    closer.trace = false;
  }
  output.Commit();
  return status;
}

}  // namespace qjt::cli
