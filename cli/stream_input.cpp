#include "cli/stream_input.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/files.h"
#include "cli/tool_error.h"
#include "qjt/order_check.h"

namespace qjt::cli {

namespace {

// The lines at which the open command and object began, to say why the
// order check refused a call.
class OpenGroups {
 public:
  void Delivered(std::string_view call, std::int64_t line) {
    if (call == "StartCommand") {
      command_ = line;
    } else if (call == "EndCommand") {
      command_ = 0;
    } else if (call == "AddObject" || call == "ModifyObject") {
      object_ = line;
    } else if (call == "EndObjectUpdate") {
      object_ = 0;
    }
  }

  // Why QJT_OrderCheck refused "call" (StartTransaction is checked before).
  std::string Refusal(std::string_view call) const {
    const std::string name(call);
    // Inside an object only its own steps pass.
    if (object_ != 0) {
      return name + " inside the object begun at line " + std::to_string(object_) +
             " (EndObjectUpdate missing)";
    }
    if (command_ != 0) {
      return name + " inside the command begun at line " + std::to_string(command_) + " (EndCommand missing)";
    }
    if (call == "EndCommand") return "EndCommand outside a command";
    return name + " outside an object: AddObject or ModifyObject begins one";
  }

 private:
  std::int64_t command_ = 0;
  std::int64_t object_ = 0;
};

}  // namespace

void EncodeStream(const std::string& path, QJT_JsonTexts texts, cQJT_BufferEncoder& encoder, bool plain,
                  const std::function<void(QJT_String&)>& message) {
  InputFile input(path);
  QJT_JsonStreamReader reader(input.Stream(), texts);
  std::optional<QJT_OrderCheck> check;  // in front of the encoder's output
  OpenGroups groups;
  std::int64_t begun = 0;  // the line of the open transaction's StartTransaction
  int next;
  while ((next = reader.Next()) == 1) {
    // The place of this line, spelled only for an error.
    const auto at = [&] { return input.Name() + ":" + std::to_string(reader.Line()) + ": "; };
    if (begun == 0) {
      if (!reader.IsStartTransaction()) {
        throw ToolError(at() + reader.CallName() +
                        " outside a transaction: a message begins with StartTransaction");
      }
      QJT_OutputInterface* out = nullptr;
      encoder.EncodeBegin(reader.ClientProduct(), out);
      check.emplace(out);
      groups = OpenGroups();
      begun = reader.Line();
    } else if (reader.IsStartTransaction()) {
      throw ToolError(at() + "StartTransaction inside the transaction begun at line " +
                      std::to_string(begun));
    }
    if (reader.Deliver(*check) != 0) throw ToolError(at() + groups.Refusal(reader.CallName()));
    groups.Delivered(reader.CallName(), reader.Line());
    if (reader.IsEndTransaction()) {
      QJT_String text;
      if ((plain ? encoder.EncodeEndPlain(text) : encoder.EncodeEnd(text)) != 0)
        throw ToolError(at() + "the message is too long for the encoder");
      message(text);
      begun = 0;
    }
  }
  if (next < 0) throw ToolError(input.Name() + ":" + std::to_string(reader.Line()) + ": " + reader.Error());
  if (begun != 0) {
    throw ToolError(input.Name() + ":" + std::to_string(reader.Line()) +
                    ": the stream ends inside the transaction begun at line " + std::to_string(begun) +
                    " (EndTransaction missing)");
  }
}

}  // namespace qjt::cli
