// Encodes one message from a JSON Lines stream with the installed JSON
// component and checks its size.
#include <qjt/encoder.h>
#include <qjt/json.h>

#include <cstdio>
#include <sstream>

int main() {
  std::istringstream in(
      "{\"call\":\"StartTransaction\",\"clientProduct\":7}\n"
      "{\"call\":\"AddObject\",\"uid\":[1003,5000]}\n"
      "{\"call\":\"SetAttributeString\",\"attribute\":1002,\"value\":\"hello\"}\n"
      "{\"call\":\"EndObjectUpdate\"}\n"
      "{\"call\":\"EndTransaction\"}\n");
  QJT_JsonStreamReader reader(in);
  cQJT_BufferEncoder encoder;
  QJT_OutputInterface* out = nullptr;
  if (encoder.EncodeBegin(7, out) != 0 || reader.ReadAll(*out) != 0) return 1;
  QJT_String message;
  if (encoder.EncodeEnd(message) != 0 || message.GetLength() < 10) return 1;
  std::printf("installed qjt::json encoded %d bytes\n", static_cast<int>(message.GetLength()));
  return 0;
}
