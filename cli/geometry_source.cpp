/*
 * Declares the options shared by commands that read geometry, converts the object selection, and
 * feeds the messages of one input to a consumer. DecodeGeometry handles one message at a time and
 * puts a QJT_Filter between decoder and consumer when a filter file is given. A faulty message is
 * reported and the next one is still read. DecodeGeometry does not look at the object selection: a
 * caller gets that from SelectedObjects and applies it itself.
 */
#include "cli/geometry_source.h"

#include <charconv>
#include <iostream>
#include <memory>

#include "cli/common_options.h"
#include "cli/dictionary_file.h"
#include "cli/files.h"
#include "cli/message_file.h"
#include "cli/tool_error.h"
#include "qjt/decode_report.h"
#include "qjt/decoder.h"
#include "qjt/filter.h"
#include "qjt/filter_builder.h"

namespace qjt::cli {

// The parser keeps references to the members of "source", so it must outlive the parsing and must
// not be moved in the meantime.
void AddGeometrySource(CLI::App& command, GeometrySource& source) {
  AddInput(command, source.input, "The messages, each ended by a NUL byte");
  command.add_option("--dictionary", source.dictionary, "The consumer's dictionary, JSON (required)")
      ->required()
      ->option_text("FILE");
  command.add_option("--filter", source.filter, "Only the object types and attributes this filter allows")
      ->option_text("FILE");
  command.add_option("--object", source.objects, "Only this object (TYPE,ID); may be given again")
      ->option_text("TYPE,ID")
      ->take_all();
  AddTable(command, source.table);
  command
      .add_option("--arc-tolerance", source.check.arcTolerance,
                  "How far an arc's end may lie off its circle (default 1)")
      ->check(CLI::PositiveNumber)
      ->option_text("UNITS");
}

// Keeps the order of the command line, duplicates included. Without --object the result is empty.
// A refused text throws, so no partial list is returned.
std::vector<QJT_UID> SelectedObjects(const GeometrySource& source) {
  std::vector<QJT_UID> uids;
  for (const std::string& text : source.objects) {
    const std::size_t comma = text.find(',');
    short type = 0;
    std::uint64_t id = 0;
    const char* end = text.data() + text.size();
    const bool ok = comma != std::string::npos &&
                    std::from_chars(text.data(), text.data() + comma, type).ptr == text.data() + comma &&
                    comma + 1 < text.size() && std::from_chars(text.data() + comma + 1, end, id).ptr == end;
    if (!ok)
      throw ToolError("--object: \"" + text +
                      "\" is not TYPE,ID (a signed 16-bit and an unsigned 64-bit number)");
    uids.push_back(QJT_UID(type, id));
  }
  return uids;
}

int DecodeGeometry(const GeometrySource& source, const QJT_Dictionary& dictionary,
                   QJT_InputInterface& consumer) {
  const QJT_ScrambleTable table = LoadScrambleTable(source.table);
  cQJT_BufferDecoder decoder(0, dictionary.GetDTD(), table);
  // Declared outside the branch and before the filter because QJT_Filter is given a pointer to its
  // data. It must live through the decoding loop, and it is destroyed after the filter.
  QJT_FilterBits filterBits;
  std::unique_ptr<QJT_Filter> filter;
  if (!source.filter.empty()) {
    filterBits = LoadFilter(source.filter, dictionary);
    filter = std::make_unique<QJT_Filter>(&consumer, &filterBits.GetFilterData(), &dictionary.GetDTD());
  }
  // The cast gives both branches of the conditional the same pointer type.
  QJT_InputInterface* receiver = filter ? static_cast<QJT_InputInterface*>(filter.get()) : &consumer;
  InputFile input(source.input);
  input.Expect(Content::kMessages);
  MessageReader reader(input.Stream(), false);
  int status = kDone;
  std::string message;
  while (reader.Next(message)) {
    QJT_DecodeReport report;
    decoder.Decode(message.data(), receiver, &report);
    if (report.result == 0) continue;
    std::cerr << input.Name() << ": message " << reader.Number() << " (byte " << reader.Offset()
              << "): " << static_cast<const char*>(QJT_ReportLine(report)) << "\n";
    // Once set, the fault status stays: later messages that decode without a fault do not reset
    // it.
    status = kFault;
  }
  return status;
}

}  // namespace qjt::cli
