// libFuzzer target for the JSON component. Each input is read three ways:
// - its first line as a dictionary, QJT_JsonLoadDictionary; one that loads
//   is listed (DumpDTD) and decodes what follows, else a fixed one does;
// - its second line as a filter over that dictionary, QJT_JsonLoadFilter;
//   one that loads is listed (DumpFilter) and stands in front of the writer;
// - the whole input as a JSON Lines stream, once per text mode, through the
//   stream-to-messages loop of every front end into an encoder, one message
//   per EndTransaction, as `qjt encode` does, without and with the
//   dictionary's check; and once more with the dictionary's index, so that
//   object records are read too.
// A loader that fails says why, and leaves its output alone. The reader
// reads forward, a line per bad line, each with its reason. Every message
// the encoder makes decodes (its values of a kind the dictionary does not
// give them may be faults); the calls delivered, written as JSON Lines, read
// back, encoded and decoded again, come out the same, without a fault; and
// for a stream read as latin1, so do they written as UTF-8 where the utf8
// writer can (it refuses other texts, saying why). Made with the
// dictionary's check, every message decodes without a fault or a dropped value.
//
// fuzz/replay_main.cpp runs the same entry over files, without libFuzzer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/memory_file.h"
#include "qjt/decoder.h"
#include "qjt/dictionary.h"
#include "qjt/dictionary_builder.h"
#include "qjt/dictionary_index.h"
#include "qjt/encoder.h"
#include "qjt/filter.h"
#include "qjt/filter_builder.h"
#include "qjt/json.h"
#include "schema/message_stream.h"
#include "schema/stream_schema.h"

namespace {

// The dictionary when the first line is none: every type name in one domain
// at 1000, so the stream's four-digit attribute numbers reach every kind.
constexpr std::string_view kFixedDictionary =
    R"({"domains":[{"name":"base","prefix":""},{"name":"fuzz","prefix":"Fz",)"
    R"("objects":[{"name":"A","attributes":["c","b","s","l","u","t","d","p","dt","o","m","dm","a","e"],)"
    R"("relations":[{"number":1,"target":"B"}]},{"name":"B","attributes":["t","l"]}],)"
    R"("attributes":[{"name":"c","type":"char"},{"name":"b","type":"byte"},{"name":"s","type":"short"},)"
    R"({"name":"l","type":"long"},{"name":"u","type":"QJT_UID"},{"name":"t","type":"string"},)"
    R"({"name":"d","type":"double"},{"name":"p","type":"QJT_Point"},{"name":"dt","type":"dateTime"},)"
    R"({"name":"o","type":"bool"},{"name":"m","type":"QJT_Measure"},{"name":"dm","type":"QJT_DMeasure"},)"
    R"({"name":"a","type":"QJT_Angle"},{"name":"e","type":"FzE_Colour"}],)"
    R"("enumerators":[{"name":"FzE_Colour","values":["red","green"],"kind":0}]}]})";

[[noreturn]] void Broken() { std::abort(); }

// The "index"th line of "text" (from 0), or an empty view past its end.
std::string_view NthLine(std::string_view text, int index) {
  for (; index > 0; --index) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return {};
    text.remove_prefix(end + 1);
  }
  return text.substr(0, text.find('\n'));
}

// What one consumer makes of the messages: the dictionary, the filter bits
// if any, and a decoder over them.
struct Consumer {
  QJT_Dictionary dictionary;
  std::optional<QJT_FilterBits> filter;
};

// "message" decoded, through the filter if there is one, as JSON Lines under
// the producer's names; "clean" asks that it decode without a fault or a
// dropped value. Null when a utf8 writer met a text that is not UTF-8.
std::optional<std::string> Decoded(const Consumer& consumer, cQJT_BufferDecoder& decoder,
                                   const QJT_String& message, QJT_JsonTexts texts, bool clean) {
  std::ostringstream out;
  QJT_JsonStreamWriter writer(out, texts, true);
  std::optional<QJT_Filter> filter;
  QJT_InputInterface* receiver = &writer;
  if (consumer.filter) {
    receiver = &filter.emplace(&writer, &consumer.filter->GetFilterData(), &consumer.dictionary.GetDTD());
  }
  QJT_DecodeReport report;
  // The read-only form, so that one message can be decoded more than once.
  decoder.Decode(message, receiver, &report, QJT_DeliverTolerant);
  if (clean && (report.result != 0 || report.noKindDropped != 0 || report.formDropped != 0)) {
    std::fprintf(stderr, "%s\n", static_cast<const char*>(QJT_ReportLine(report)));
    Broken();
  }
  if (!writer.Good()) {
    if (texts != QJT_JsonTexts::utf8 || writer.Error().empty()) Broken();
    return std::nullopt;
  }
  writer.Flush();
  return out.str();
}

// Reads "lines" as a stream into an encoder through the loop every front
// end shares, checked against "dictionary" when there is one; hands every
// message it ends to "message". Returns the number of calls it refused,
// each with its reason.
template <typename Message>
std::uint64_t Encode(std::string_view lines, QJT_JsonTexts texts, Message message,
                     const QJT_DTD* dictionary = nullptr) {
  std::istringstream in{std::string(lines)};
  QJT_JsonStreamReader reader(in, texts);
  cQJT_BufferEncoder encoder;
  qjt::schema::MessageStream stream(encoder, false, "line", dictionary);
  std::uint64_t refused = 0;
  std::int64_t line = 0;
  int next;
  while ((next = reader.Next()) != 0) {
    if (reader.Line() <= line) Broken();
    line = reader.Line();
    if (next < 0) {
      if (reader.Error().empty()) Broken();
      continue;
    }
    if (next != 1) Broken();
    const qjt::schema::CallShape* shape = qjt::schema::FindCall(reader.CallName());
    if (shape == nullptr) Broken();
    switch (stream.Take(shape->call, reader.ClientProduct(), line,
                        [&reader](QJT_OutputInterface& out) { return reader.Deliver(out); })) {
      case qjt::schema::MessageStream::Step::kRefused:
        if (stream.Error().empty()) Broken();
        ++refused;
        break;
      case qjt::schema::MessageStream::Step::kMessage:
        message(stream.Message());
        break;
      case qjt::schema::MessageStream::Step::kTaken:
        break;
    }
  }
  if (!stream.End() && stream.Error().empty()) Broken();
  return refused;
}

// The messages of "input" read in "texts" mode: each decodes; what it
// delivers, encoded and decoded again, comes out the same and clean. Read as
// latin1, its texts written as UTF-8 (where they are) read back alike.
void CheckStream(std::string_view input, const Consumer& consumer, QJT_JsonTexts texts) {
  cQJT_BufferDecoder decoder(0, consumer.dictionary.GetDTD());
  const auto again = [&](const std::string& lines, QJT_JsonTexts readAs) {
    std::vector<std::string> decoded;
    const auto decode = [&](QJT_String& m) {
      decoded.push_back(*Decoded(consumer, decoder, m, texts, true));
    };
    if (Encode(lines, readAs, decode) != 0 || decoded.size() != 1) Broken();
    return decoded[0];
  };
  Encode(input, texts, [&](QJT_String& message) {
    // Texts come back as they were read, so the writer of that mode spells them.
    const std::optional<std::string> first = Decoded(consumer, decoder, message, texts, false);
    if (!first) Broken();
    if (again(*first, texts) != *first) Broken();
    if (texts == QJT_JsonTexts::latin1) {
      const std::optional<std::string> utf8 = Decoded(consumer, decoder, message, QJT_JsonTexts::utf8, false);
      if (utf8 && again(*utf8, QJT_JsonTexts::utf8) != *first) Broken();
    }
  });
  // Checked against the consumer's dictionary, every message decodes clean:
  // no value is dropped or misread.
  Encode(
      input, texts, [&](QJT_String& message) { Decoded(consumer, decoder, message, texts, true); },
      &consumer.dictionary.GetDTD());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const qjt_fuzz::MemoryFile listing;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  Consumer consumer;
  std::vector<std::string> problems;
  if (QJT_JsonLoadDictionary(NthLine(input, 0), &consumer.dictionary, &problems)) {
    cQJT_BufferDecoder(0, consumer.dictionary.GetDTD()).DumpDTD(listing.Path());
  } else {
    if (problems.empty() || consumer.dictionary.GetDTD().domainCount != 0) Broken();
    if (!QJT_JsonLoadDictionary(kFixedDictionary, &consumer.dictionary, nullptr)) Broken();
  }

  const QJT_DTD& dtd = consumer.dictionary.GetDTD();
  QJT_FilterBits bits;
  problems.clear();
  if (QJT_JsonLoadFilter(NthLine(input, 1), dtd, &bits, &problems)) {
    if (bits.GetDomainCount() != dtd.domainCount) Broken();
    cQJT_BufferDecoder(0, dtd).DumpFilter(&bits.GetFilterData(), listing.Path());
    consumer.filter.emplace(std::move(bits));
  } else if (problems.empty() || bits.GetDomainCount() != 0) {
    Broken();
  }

  CheckStream(input, consumer, QJT_JsonTexts::utf8);
  CheckStream(input, consumer, QJT_JsonTexts::latin1);

  {
    // Read with the dictionary's index, object records too: each line gives
    // its calls or says why not.
    const QJT_DictionaryIndex index(dtd);
    std::istringstream in{std::string(input)};
    QJT_JsonReadOptions options;
    options.names = &index;
    QJT_JsonStreamReader reader(in, options);
    cQJT_BufferEncoder encoder;
    QJT_OutputInterface* out = nullptr;
    encoder.EncodeBegin(0, out);
    for (int next; (next = reader.Next()) != 0;) {
      if (next == 1) {
        reader.Deliver(*out);
      } else if (next != -1 || reader.Error().empty()) {
        Broken();
      }
    }
  }
  return 0;
}
