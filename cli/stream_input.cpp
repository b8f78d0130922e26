#include "cli/stream_input.h"

#include <cstdint>
#include <optional>
#include <string>

#include "cli/files.h"
#include "cli/tool_error.h"
#include "qjt/dictionary_index.h"
#include "schema/message_stream.h"
#include "schema/stream_schema.h"

namespace qjt::cli {

void EncodeStream(const std::string& path, QJT_JsonTexts texts, cQJT_BufferEncoder& encoder, bool plain,
                  const std::function<void(QJT_String&)>& message, const QJT_DTD* dictionary) {
  InputFile input(path);
  input.Expect(Content::kJsonLines);
  // With the dictionary the reader takes object records too (decode
  // --objects), each attribute set in the kind the dictionary gives it.
  std::optional<QJT_DictionaryIndex> names;
  if (dictionary != nullptr) names.emplace(*dictionary);
  QJT_JsonReadOptions options;
  options.texts = texts;
  options.names = names ? &*names : nullptr;
  QJT_JsonStreamReader reader(input.Stream(), options);
  schema::MessageStream stream(encoder, plain, "line", dictionary);
  // The place of the line read last, spelled only for an error.
  const auto at = [&] { return input.Name() + ":" + std::to_string(reader.Line()) + ": "; };
  int next;
  while ((next = reader.Next()) == 1) {
    const schema::Call call = schema::FindCall(reader.CallName())->call;
    const auto step = stream.Take(call, reader.ClientProduct(), reader.Line(),
                                  [&reader](QJT_OutputInterface& out) { return reader.Deliver(out); });
    if (step == schema::MessageStream::Step::kRefused) throw ToolError(at() + stream.Error());
    if (step == schema::MessageStream::Step::kMessage) message(stream.Message());
  }
  if (next < 0) throw ToolError(at() + reader.Error());
  if (!stream.End()) throw ToolError(at() + stream.Error());
}

}  // namespace qjt::cli
