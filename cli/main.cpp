// qjt: look into, author and replay qjt messages from the command line. The
// subcommands are parsed here with CLI11 and run by commands.h; every
// failure leaves through ToolError or a CLI11 error, as exit status 2.
#include <CLI/CLI.hpp>
#include <charconv>
#include <cstddef>
#include <iostream>
#include <string>
#include <system_error>

#include "cli/commands.h"
#include "cli/tool_error.h"
#include "schema/text_mode.h"

namespace {

using qjt::cli::Options;

constexpr const char* kFooter =
    "FILE may be - for standard input. Results go to standard output unless -o FILE is given; an output\n"
    "file is written under a temporary name beside it and renamed at the end, so a failed run leaves\n"
    "nothing half-written; it keeps its mode and owner, and a symbolic link is followed. A device or a\n"
    "FIFO (-o /dev/null) is written directly. Diagnostics go to standard error.\n"
    "\n"
    "Formats (docs/formats.md in the source, share/doc/qjt/formats.md installed, has an example of each):\n"
    "  stream      JSON Lines, one call per line under the producer's name, e.g.\n"
    "              {\"call\":\"AddObject\",\"uid\":[1003,5000]}; decode writes the consumer's names\n"
    "              (\"OnAddObject\") and ends each message with {\"result\":0} or {\"result\":1,...}.\n"
    "  messages    one or more messages, each ended by a NUL byte (the last one's may be missing).\n"
    "  dictionary  the QJT_DTD layout in JSON: {\"domains\":[{\"name\":..,\"prefix\":..,\"objects\":[..],\n"
    "              \"attributes\":[..],\"enumerators\":[..]}]}, domains by position.\n"
    "  filter      {\"objects\":[..],\"domains\":[..]}: the allowed object types, by name or number.\n"
    "  table       a scramble table: a JSON array of 256 integers 0..65535.\n"
    "  texts       --texts utf-8 (default): JSON strings are UTF-8 and a text holds their bytes;\n"
    "              --texts latin1: U+0000..U+00FF stand for one byte each, so any bytes round-trip.\n"
    "\n"
    "Exit status: 0 done; 1 a message was read with a fault (what was readable was still written,\n"
    "unless --clean-only); 2 bad usage or bad input, with one line naming the file, the line (and\n"
    "column or field) and what is wrong.";

// A count for a limit: decimal digits whose number fits a std::size_t.
CLI::Validator Count() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        std::size_t value = 0;
        const char* end = text.data() + text.size();
        const std::from_chars_result read = std::from_chars(text.data(), end, value);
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
void Limit(CLI::App* command, const char* name, std::size_t& limit, const char* what) {
  command->add_option(name, limit, what)->check(Count())->option_text("N");
}

void Input(CLI::App* command, Options& o, const char* what) {
  command->add_option("FILE", o.input, what)->required();
}

void Output(CLI::App* command, Options& o) {
  command->add_option("-o,--output", o.output, "Write to this file instead of standard output");
}

void Table(CLI::App* command, Options& o) {
  command->add_option("--table", o.table,
                      "The scramble table agreed on, a JSON array of 256 integers, instead of the default");
}

void Texts(CLI::App* command, Options& o) {
  command->add_option("--texts", o.texts, "How texts are spelled in JSON: utf-8 (default) or latin1")
      ->check(CLI::IsMember(qjt::text::kTextModeSpellings));
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  CLI::App app{"qjt: look into, author and replay qjt messages without writing C++.", "qjt"};
  app.footer(kFooter);
  app.require_subcommand(1);
  app.failure_message([](const CLI::App*, const CLI::Error& e) {
    return "qjt: " + std::string(e.what()) + " (qjt --help says more)\n";
  });
  Options o;

  CLI::App* encode = app.add_subcommand(
      "encode",
      "Encode a JSON Lines stream into scrambled messages, one per EndTransaction. Each message must begin\n"
      "with StartTransaction, whose clientProduct (default 0) is the encoder's number. Calls must come in\n"
      "the producer's order (objects outside objects, their attributes, relations and geometries inside\n"
      "one, each group ended where it began): one out of order is refused with its line (status 2).");
  Input(encode, o, "The stream, JSON Lines");
  Output(encode, o);
  encode->add_flag("--plain", o.plain, "Write the messages' plain texts instead of scrambling them");
  Table(encode, o);
  Texts(encode, o);

  CLI::App* decode = app.add_subcommand(
      "decode",
      "Decode messages into the consumer's calls, as JSON Lines (each message followed by its result line)\n"
      "or as the consumer-side trace. A message with a fault gets one report line on standard error.\n"
      "The --max-... limits are off unless given; a record past one is a fault, passed over like a\n"
      "malformed record, and the rest of the message is still read.");
  Input(decode, o, "The messages, each ended by a NUL byte");
  decode->add_option("--dictionary", o.dictionary, "The consumer's dictionary, JSON")->required();
  decode->add_option("--filter", o.filter, "Deliver only what this filter (JSON) allows");
  decode
      ->add_option("--format", o.format,
                   "jsonl (default): the calls as JSON Lines; trace: the input trace's lines")
      ->check(CLI::IsMember({"jsonl", "trace"}));
  decode->add_flag("--plain", o.plain, "The messages are plain texts (from unscramble or encode --plain)");
  Table(decode, o);
  decode->add_flag(
      "--clean-only", o.cleanOnly,
      "Deliver nothing of a message with a fault or a dropped value (its report still says why)");
  Texts(decode, o);
  Output(decode, o);
  Limit(decode, "--max-message-bytes", o.limits.messageBytes,
        "Read no message longer than N bytes: it is a fault and delivers nothing");
  Limit(decode, "--max-text-bytes", o.limits.textBytes, "Pass over a text value longer than N bytes");
  Limit(decode, "--max-vertices", o.limits.geometryVertices,
        "Pass over a geometry of more than N vertices, all polylines together");
  Limit(decode, "--max-polylines", o.limits.geometryPolylines,
        "Pass over a geometry of more than N polylines, outline included");

  CLI::App* trace = app.add_subcommand(
      "trace", "Write the producer-side trace of a JSON Lines stream, read as encode reads it.");
  Input(trace, o, "The stream, JSON Lines");
  Texts(trace, o);
  Output(trace, o);

  CLI::App* unscramble = app.add_subcommand(
      "unscramble", "Turn scrambled messages into their plain texts, to read or edit them by hand.");
  Input(unscramble, o, "The messages, each ended by a NUL byte");
  Table(unscramble, o);
  Output(unscramble, o);

  CLI::App* scramble = app.add_subcommand(
      "scramble",
      "Scramble plain message texts again, so they can be sent or decoded. Line ends after a message's\n"
      "closing brace (left by an editor) are dropped.");
  Input(scramble, o, "The plain messages, each ended by a NUL byte");
  Table(scramble, o);
  Output(scramble, o);

  CLI::App* dictionary = app.add_subcommand(
      "dictionary",
      "List a dictionary as the decoder's DumpDTD does, or with --check list only its problems (each\n"
      "with its place in the file). A dictionary whose problems would drop values does not load (status 2).");
  Input(dictionary, o, "The dictionary, JSON");
  dictionary->add_flag("--check", o.check, "List the problems only");
  Output(dictionary, o);

  CLI::App* filter = app.add_subcommand("filter", "List a filter as the decoder's DumpFilter does.");
  Input(filter, o, "The filter, JSON");
  filter->add_option("--dictionary", o.dictionary, "The dictionary the filter names, JSON")->required();
  Output(filter, o);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);
    return status == 0 ? qjt::cli::kDone : qjt::cli::kBadInput;
  }

  try {
    if (encode->parsed()) return qjt::cli::Encode(o);
    if (decode->parsed()) return qjt::cli::Decode(o);
    if (trace->parsed()) return qjt::cli::Trace(o);
    if (unscramble->parsed()) return qjt::cli::Unscramble(o);
    if (scramble->parsed()) return qjt::cli::Scramble(o);
    if (dictionary->parsed()) return qjt::cli::Dictionary(o);
    if (filter->parsed()) return qjt::cli::Filter(o);
  } catch (const qjt::cli::ToolError& e) {
    std::cout.flush();
    std::cerr << "qjt: " << e.what() << "\n";
    return e.Status();
  } catch (const std::exception& e) {
    std::cerr << "qjt: " << e.what() << "\n";
    return qjt::cli::kBadInput;
  }
  return qjt::cli::kBadInput;
}
