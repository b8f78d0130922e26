// qjt census: what a capture holds, counted against a dictionary, and what
// that dictionary would lose or misread of it.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "cli/common_options.h"
#include "cli/dictionary_file.h"
#include "cli/files.h"
#include "cli/message_file.h"
#include "cli/subcommand.h"
#include "cli/tool_error.h"
#include "qjt/census.h"
#include "qjt/decode_report.h"
#include "qjt/dictionary_index.h"

namespace qjt::cli::census {

namespace {

// Feeds the messages of the input files, in turn, to one QJT_Census and writes its report as text
// or as one JSON document. Declare binds the command line to a shared Options and returns the
// callable that starts Run. The census numbers messages across all files, so Run notes in Places
// where each file begins, and the writers use that to turn a number back into a file and a
// position in it. Both writers take the same report and look names up in an index built from the
// same dictionary.
struct Options {
  std::vector<std::string> inputs;
  std::string output;
  std::string table;
  std::string dictionary;
  std::string format = "text";
  bool plain = false;
};

// Where the census's message numbers (from 0, over all files) stand: the
// first number of each file. Files count their messages from 1.
struct Places {
  struct File {
    std::string name;
    std::uint64_t first;
  };
  // In ascending order of "first", since Run appends each file with the running count; the search
  // in Of depends on it.
  std::vector<File> files;

  // Searches back from the last file to the first one that starts at or before the message. An
  // empty file has the same "first" as its successor, and the later one wins: with starts 0, 3, 3,
  // message 3 belongs to the third file and message 2 to the first. At least one file must be
  // present, or size() - 1 would wrap around.
  const File& Of(std::uint64_t message) const {
    std::size_t i = files.size() - 1;
    while (i > 0 && files[i].first > message) --i;
    return files[i];
  }
  std::string Name(std::uint64_t message) const { return Of(message).name; }
  // Message 4 in a file that starts at 3 is that file's message 4 - 3 + 1 = 2.
  std::uint64_t Number(std::uint64_t message) const { return message - Of(message).first + 1; }
  std::string Text(std::uint64_t message) const {
    return Name(message) + " message " + std::to_string(Number(message));
  }
};

// A null name leaves just the number, as in "attribute 12"; with a name it reads "attribute 12
// 'x'".
std::string Named(const char* what, std::int32_t number, const char* name) {
  std::string s = std::string(what) + " " + std::to_string(number);
  if (name != nullptr) s += std::string(" '") + name + "'";
  return s;
}

std::string TypeText(const QJT_DictionaryIndex& index, std::int32_t type) {
  // The marker for values met outside any object is tested first, so it is never looked up as a
  // type number.
  if (type == QJT_CensusNoObject) return "no object";
  const QJT_ObjectTypeEntry* entry = index.ObjectType(type);
  return Named("object type", type, entry != nullptr ? entry->name : nullptr);
}

std::string AttributeText(const QJT_DictionaryIndex& index, std::int32_t attribute) {
  const QJT_AttributeEntry* entry = index.Attribute(attribute);
  std::string s = Named("attribute", attribute, entry != nullptr ? entry->name : nullptr);
  if (entry != nullptr && entry->typeName != nullptr) s += std::string(" (") + entry->typeName + ")";
  return s;
}

// What a finding says happens, for the text format.
std::string FindingText(const QJT_DictionaryIndex& index, const QJT_CensusFinding& f) {
  // There is no default case, so a compiler can warn when a loss is added without a text; the
  // return after the switch serves a value outside the enumeration.
  switch (f.loss) {
    case QJT_CensusLoss::kNoKind:
      return AttributeText(index, f.attribute) + " of " + TypeText(index, f.objectType) +
             ": no kind, the values are dropped";
    case QJT_CensusLoss::kValueForm:
      return AttributeText(index, f.attribute) + " of " + TypeText(index, f.objectType) +
             ": the values' form does not fit the kind, they are dropped";
    case QJT_CensusLoss::kNotListed:
      return AttributeText(index, f.attribute) + " of " + TypeText(index, f.objectType) +
             ": the object type does not list it";
    case QJT_CensusLoss::kUnknownObject:
      // A type the dictionary does not have has no name to show, so the number stands alone.
      return "object type " + std::to_string(f.objectType) + ": not in the dictionary";
    case QJT_CensusLoss::kBeyondNames:
      return AttributeText(index, f.attribute) + " of " + TypeText(index, f.objectType) +
             ": values without a name";
    case QJT_CensusLoss::kUnrelated:
      return TypeText(index, f.objectType) + " related to " + TypeText(index, f.target) +
             ": the object type does not list that relation";
  }
  return "?";
}

// The fault of a damaged message; its report counts no calls, since the
// census delivers none.
std::string DamageText(const QJT_DecodeReport& r) {
  return std::string(QJT_FaultName(r.fault)) + " at byte " + std::to_string(r.offset) +
         ", in a record of kind " + QJT_RecordName(r.record);
}

void WriteText(std::ostream& out, const QJT_CensusReport& report, const QJT_DictionaryIndex& index,
               const Places& places) {
  out << report.messages << " messages, " << report.damaged.size() << " damaged\n";
  for (const QJT_CensusDamage& d : report.damaged) {
    out << "damaged: " << places.Text(d.message) << ": " << DamageText(d.report) << "\n";
  }
  // A single cursor walks the attributes alongside the object types, which works because the
  // census sorts both lists by type. Attributes of a type without a line of its own are passed
  // over: with types 5 and 9 and attributes of 5, 7 and 9, those of 7 are skipped when 9 is
  // reached. Attributes beyond the last type are not written here, while the JSON form lists them
  // all.
  std::size_t a = 0;
  for (const QJT_CensusObjectType& t : report.objectTypes) {
    out << TypeText(index, t.type) << ": " << t.added << " added, " << t.modified << " modified, "
        << t.deleted << " deleted\n";
    for (; a < report.attributes.size() && report.attributes[a].objectType <= t.type; ++a) {
      const QJT_CensusAttribute& v = report.attributes[a];
      if (v.objectType != t.type) continue;
      out << "  " << AttributeText(index, v.attribute) << ": " << v.set << " set, " << v.deleted
          << " deleted\n";
    }
  }
  for (const QJT_CensusFinding& f : report.findings) {
    // The count covers every occurrence of the finding, but the place is that of the first one
    // only.
    out << QJT_CensusLossName(f.loss) << ": " << FindingText(index, f) << "; " << f.count
        << (f.count == 1 ? " time" : " times") << ", first in " << places.Text(f.firstMessage) << " at byte "
        << f.firstOffset << "\n";
  }
}

// The census stores -1 in the fields a loss does not use, so these become null, as does the marker
// for no object. An unknown object type, for example, has a null attribute and a null target.
nlohmann::ordered_json Number(std::int32_t n) {
  return n == QJT_CensusNoObject || n == -1 ? nlohmann::ordered_json() : nlohmann::ordered_json(n);
}

// Null must be tested before the conversion, which would read the pointer as a string. The key
// stays in the document with a null value.
nlohmann::ordered_json NameOf(const char* name) {
  return name != nullptr ? nlohmann::ordered_json(name) : nlohmann::ordered_json();
}

void WriteJson(std::ostream& out, const QJT_CensusReport& report, const QJT_DictionaryIndex& index,
               const Places& places) {
  // The ordered variant keeps keys in the order they are added, so the output's layout follows
  // this code.
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  doc["messages"] = report.messages;
  doc["damaged"] = nlohmann::ordered_json::array();
  for (const QJT_CensusDamage& d : report.damaged) {
    doc["damaged"].push_back({{"file", places.Name(d.message)},
                              {"message", places.Number(d.message)},
                              {"fault", QJT_FaultName(d.report.fault)},
                              {"offset", d.report.offset},
                              {"record", QJT_RecordName(d.report.record)}});
  }
  doc["objectTypes"] = nlohmann::ordered_json::array();
  for (const QJT_CensusObjectType& t : report.objectTypes) {
    const QJT_ObjectTypeEntry* entry = index.ObjectType(t.type);
    doc["objectTypes"].push_back({{"type", t.type},
                                  {"name", NameOf(entry != nullptr ? entry->name : nullptr)},
                                  {"added", t.added},
                                  {"modified", t.modified},
                                  {"deleted", t.deleted}});
  }
  doc["attributes"] = nlohmann::ordered_json::array();
  for (const QJT_CensusAttribute& v : report.attributes) {
    const QJT_AttributeEntry* entry = index.Attribute(v.attribute);
    // Goes through Number because an attribute may have been counted outside any object.
    doc["attributes"].push_back({{"objectType", Number(v.objectType)},
                                 {"attribute", v.attribute},
                                 {"name", NameOf(entry != nullptr ? entry->name : nullptr)},
                                 {"set", v.set},
                                 {"deleted", v.deleted}});
  }
  doc["losses"] = nlohmann::ordered_json::array();
  for (const QJT_CensusFinding& f : report.findings) {
    // A list of pairs that each begin with a string becomes a JSON object. Its "line" holds the
    // same sentence as the text format.
    doc["losses"].push_back({{"loss", QJT_CensusLossName(f.loss)},
                             {"objectType", Number(f.objectType)},
                             {"attribute", Number(f.attribute)},
                             {"target", Number(f.target)},
                             {"count", f.count},
                             {"file", places.Name(f.firstMessage)},
                             {"message", places.Number(f.firstMessage)},
                             {"offset", f.firstOffset},
                             {"line", FindingText(index, f)}});
  }
  // Invalid UTF-8 in a name is replaced rather than refused.
  out << doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
}

int Run(const Options& options) {
  // Declared before the census and the index, so that it outlives both: they are built from its
  // DTD, and the census keeps pointers to enumerators.
  const QJT_Dictionary dictionary = LoadDictionary(options.dictionary);
  const QJT_ScrambleTable table = LoadScrambleTable(options.table);
  QJT_Census census(dictionary.GetDTD(), table);
  Places places;
  std::uint64_t count = 0;
  int framesStatus = kDone;  // a damaged frame never reaches the census: its reader tells it
  std::string message;
  for (const std::string& path : options.inputs) {
    InputFile input(path);
    input.Expect(options.plain ? Content::kPlainMessages : Content::kMessages);
    // Recorded before the file is read, when "count" is still the number of messages in the files
    // before it; a file without messages gets an entry too.
    places.files.push_back(Places::File{input.Name(), count});
    MessageReader reader(input.Stream(), options.plain);
    for (bool more = true; more;) {
      more = reader.Next(message);
      // Asked after every Next, including the one that finds no further message, so problems met
      // at the end of the file are still told. The break must therefore come after it. The maximum
      // keeps the worst status over all files.
      framesStatus = std::max(framesStatus, ReportFrameProblems(reader, input.Name()));
      if (!more) break;
      // Add unscrambles the message while copying it; AddPlain copies it as it is.
      if (options.plain) {
        census.AddPlain(message.data(), message.size());
      } else {
        census.Add(message.data(), message.size());
      }
      // Must rise once for each message handed over, since the census advances its own number on
      // every call, even for a message too short to read. Otherwise Places would name the wrong
      // file.
      ++count;
    }
  }
  const QJT_CensusReport report = census.Report();
  const QJT_DictionaryIndex index(dictionary.GetDTD());
  // Opened only after all inputs have been read, so a failure while reading comes before the
  // output is touched.
  OutputFile output(options.output);
  if (options.format == "json") {
    WriteJson(output.Stream(), report, index, places);
  } else {
    WriteText(output.Stream(), report, index, places);
  }
  output.Commit();
  // Damage or a finding decides the status; only without either does the frames' status count.
  return report.damaged.empty() && report.findings.empty() ? framesStatus : kFault;
}

}  // namespace

// The parser writes into *options after this function has returned. The returned callable holds a
// shared pointer to it, so it must be kept until parsing is done for the bound references to stay
// valid.
RunSubcommand Declare(CLI::App& command) {
  auto options = std::make_shared<Options>();
  Options& o = *options;
  command.footer(
      "Counts, per object type and attribute, the objects added, modified and deleted and the values set "
      "and deleted, and lists what the dictionary would lose or misread, each with its count and the "
      "first message and byte (of its plain text) where it stands: attributes without a kind, values whose "
      "form does not fit the kind, attributes the object's type does not list, object types the dictionary "
      "does not have, enumerated values without a name, relations to types the object's type does not "
      "list. Damaged messages are listed with their decode report; what can be read of them is counted. "
      "A damaged frame of a framed file gets one line on standard error and is not counted. "
      "Exit status 1 when anything would be lost or misread, or a message is damaged.");
  // Being required, it also guarantees the one file that Places::Of needs.
  command.add_option("FILE", o.inputs, "The message files, framed or NUL-ended; several in turn")->required();
  command.add_option("--dictionary", o.dictionary, "The consumer's dictionary, JSON (required)")
      ->required()
      ->option_text("FILE");
  // Other values are refused while parsing, so in Run whatever is not "json" is "text".
  command.add_option("--format", o.format, "text (default), or json: one JSON document")
      ->check(CLI::IsMember({"text", "json"}))
      ->option_text("FORMAT");
  command.add_flag("--plain", o.plain, "The messages are plain texts (from unscramble or encode --plain)");
  AddTable(command, o.table);
  AddOutput(command, o.output);
  return [options] { return Run(*options); };
}

}  // namespace qjt::cli::census
