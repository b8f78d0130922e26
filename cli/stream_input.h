// Reading a JSON Lines stream into the encoder, as encode and trace do,
// through the stream-to-messages loop every front end shares
// (schema/message_stream.h): calls out of the producer's order, or that no
// message carries back, are refused with their line instead of being written
// as a message no consumer reads as sent.
#ifndef QJT_CLI_STREAM_INPUT_H
#define QJT_CLI_STREAM_INPUT_H

#include <functional>
#include <string>

#include "qjt/dictionary.h"
#include "qjt/encoder.h"
#include "qjt/json.h"

namespace qjt::cli {

// Reads the stream in the file "path" (texts spelled as "texts") into
// "encoder" and hands each finished message to "message" (scrambled, as
// EncodeEnd gives it, or with "plain" as EncodeEndPlain does). Throws
// ToolError naming the line of the first call that is malformed or out of
// order. With "dictionary" (may be null; not owned) each call is also
// checked against the consumer's dictionary.
void EncodeStream(const std::string& path, QJT_JsonTexts texts, cQJT_BufferEncoder& encoder, bool plain,
                  const std::function<void(QJT_String&)>& message, const QJT_DTD* dictionary = nullptr);

}  // namespace qjt::cli

#endif  // QJT_CLI_STREAM_INPUT_H
