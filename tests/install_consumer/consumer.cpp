// Encodes one small message with the installed library and checks its size.
#include <qjt/qjt.h>

#include <cstdio>

int main() {
  cQJT_BufferEncoder encoder;
  QJT_OutputInterface* out = nullptr;
  if (encoder.EncodeBegin(7, out) != 0) return 1;
  out->StartTransaction();
  out->AddObject(QJT_UID(1003, 5000));
  out->SetAttributeString(1002, "hello");
  out->EndObjectUpdate();
  out->EndTransaction();
  QJT_String message;
  if (encoder.EncodeEnd(message) != 0 || message.GetLength() < 10) return 1;
  std::printf("installed qjt encoded %d bytes\n", static_cast<int>(message.GetLength()));
  return 0;
}
