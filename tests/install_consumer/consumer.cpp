// Encodes one small message with the installed library, checks its size, and
// decodes it through a dictionary and filter made with the builders into a
// consumer derived from the do-nothing input base, all across the library's
// boundary.
#include <qjt/qjt.h>

#include <cstdio>
#include <vector>

namespace {

struct Texts : QJT_InputBase {
  int count = 0;
  int OnSetAttributeString(short, const char*) override { return ++count, 0; }
};

}  // namespace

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

  QJT_DictionaryBuilder declare;
  declare.AddDomain(0, "Sys", "System");
  declare.AddDomain(1, "Net", "Network");
  for (const char* name : {"a", "b", "c"}) declare.AddAttribute(1, name, QJT_AttributeKind::kString);
  for (const char* name : {"A", "B", "C"}) declare.AddObject(1, name);
  declare.AddObject(1, "D", {"c"});
  QJT_Dictionary dictionary;
  std::vector<QJT_DictionaryProblem> problems;
  if (!declare.Build(&dictionary, &problems) || !QJT_CheckDictionary(dictionary.GetDTD()).empty()) return 1;
  QJT_FilterBuilder choose(dictionary.GetDTD());
  QJT_FilterBits bits;
  if (!choose.AllowObject("D") || !choose.Build(&bits, nullptr)) return 1;
  Texts texts;
  QJT_Filter filter(&texts, &bits.GetFilterData(), &dictionary.GetDTD());
  cQJT_BufferDecoder decoder(0, dictionary.GetDTD());
  if (decoder.Decode(message.GetBuffer(0), &filter) != 0 || texts.count != 1) return 1;
  std::printf("installed qjt decoded it through the builders\n");
  return 0;
}
