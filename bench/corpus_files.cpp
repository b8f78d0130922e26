// Writes the benchmark corpus for the benchmarks outside C++ (the Python
// module's, bench/python_bench.py): the scrambled message of the whole corpus
// and the corpus dictionary in the JSON dictionary format.
// Usage: qjt_corpus_files DIR  (writes DIR/corpus.msg, DIR/corpus_dictionary.json)
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "qjt/encoder.h"
#include "testing/corpus.h"

namespace {

// A JSON string of "text" (the corpus dictionary's names are plain ASCII).
std::string Quoted(const char* text) {
  std::string s = "\"";
  for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
    if (*p == '"' || *p == '\\') s += '\\';
    s += *p;
  }
  return s + "\"";
}

std::string DictionaryJson(const QJT_DTD& dtd) {
  std::string j = "{\"domains\": [";
  for (int d = 0; d < dtd.domainCount; ++d) {
    const QJT_DTDDomain& domain = dtd.domains[d];
    j += d > 0 ? ",\n  " : "\n  ";
    j += "{\"name\": " + Quoted(domain.name) + ", \"prefix\": " + Quoted(domain.prefix) + ", \"objects\": [";
    for (int o = 0; o < domain.objectCount; ++o) {
      const QJT_DTDObject& object = domain.objects[o];
      j += o > 0 ? ", " : "";
      j += "{\"name\": " + Quoted(object.name) + ", \"attributes\": [";
      for (int a = 0; a < object.attributeCount; ++a) {
        j += (a > 0 ? ", " : "") + std::to_string(object.attributes[a]);
      }
      j += "]}";
    }
    j += "], \"attributes\": [";
    for (int a = 0; a < domain.attributeCount; ++a) {
      j += a > 0 ? ", " : "";
      j += "{\"name\": " + Quoted(domain.attributes[a].name) +
           ", \"type\": " + Quoted(domain.attributes[a].type) + "}";
    }
    j += "]}";
  }
  return j + "\n]}\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: qjt_corpus_files DIR\n";
    return 2;
  }
  const std::string dir = argv[1];
  cQJT_BufferEncoder encoder;
  QJT_OutputInterface* out = nullptr;
  encoder.EncodeBegin(qjt::bench::kClientProduct, out);
  qjt::bench::ProduceCorpus(*out);
  QJT_String message;
  encoder.EncodeEnd(message);
  std::ofstream(dir + "/corpus.msg", std::ios::binary)
      .write(static_cast<const char*>(message), message.GetLength());
  std::ofstream(dir + "/corpus_dictionary.json") << DictionaryJson(qjt::bench::CorpusDictionary());
  return 0;
}
