// Reading a JSON Lines stream into the encoder, as encode and trace do: one
// message per transaction, each call through an order check, so that calls
// out of the producer's order are refused with their line instead of being
// written as a message no consumer reads.
#ifndef QJT_CLI_STREAM_INPUT_H
#define QJT_CLI_STREAM_INPUT_H

#include <functional>
#include <string>

#include "qjt/encoder.h"
#include "qjt/json.h"

namespace qjt::cli {

// Reads the stream in the file "path" (texts spelled as "texts") into
// "encoder" and hands each finished message to "message" (scrambled, as
// EncodeEnd gives it, or with "plain" as EncodeEndPlain does). Throws
// ToolError naming the line of the first call that is malformed or out of
// order.
void EncodeStream(const std::string& path, QJT_JsonTexts texts, cQJT_BufferEncoder& encoder, bool plain,
                  const std::function<void(QJT_String&)>& message);

}  // namespace qjt::cli

#endif  // QJT_CLI_STREAM_INPUT_H
