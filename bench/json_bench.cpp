// The JSON component against nlohmann-json alone, on the bench corpus written
// as JSON Lines: reading the lines into the encoder (what `qjt encode` does)
// beside parsing the same lines with nlohmann, and decoding the message into
// JSON Lines (what `qjt decode --format jsonl` does) beside building and
// dumping the same lines with nlohmann. Prints the medians and the ratios,
// whose target is at most 1.5 each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "qjt/decoder.h"
#include "qjt/encoder.h"
#include "qjt/geometry.h"
#include "qjt/json.h"
#include "qjt/order_check.h"
#include "schema/stream_schema.h"
#include "testing/corpus.h"
#include "testing/feed.h"

namespace {

using Json = nlohmann::json;
using qjt::schema::Kind;

// Builds each call as an nlohmann object with the schema's names and dumps it
// as one line: writing the same lines with nlohmann alone.
class NlohmannWriter : public qjt::schema::RecordSink {
 public:
  explicit NlohmannWriter(std::ostream& out) : out_(out) {}

  int OnRecord(const qjt::schema::Record& r) override {
    const qjt::schema::CallShape& shape = qjt::schema::ShapeOf(r.call);
    Json line;
    line["call"] = shape.consumerName;
    for (int i = 0; i < shape.fieldCount; ++i) {
      const qjt::schema::Field& f = shape.fields[i];
      Json& v = line[f.name];
      switch (f.kind) {
        case Kind::kNumber:
          v = r.number;
          break;
        case Kind::kText:
          v = r.text;
          break;
        case Kind::kBool:
          v = r.flag;
          break;
        case Kind::kPoint:
          v = Json::array({r.point.x, r.point.y});
          break;
        case Kind::kUid: {
          const QJT_UID& u = qjt::schema::UidOf(r, f);
          v = Json::array({u.type, u.id});
          break;
        }
        case Kind::kGeometry:
          v = Geometry(*r.geometry);
          break;
        default:
          v = qjt::schema::GetInteger(r, f);
      }
    }
    out_ << line.dump() << '\n';
    return 0;
  }

 private:
  static Json Polyline(const QJT_Polyline* p) {
    Json vertices = Json::array();
    for (const QJT_Vertex* v = p->FirstVertex(); v != nullptr; v = v->NextVertex()) {
      QJT_Arc arc;
      if (v->GetArcData(arc)) {
        vertices.push_back(Json::array({v->x, v->y, arc.center.x, arc.center.y, arc.radius}));
      } else {
        vertices.push_back(Json::array({v->x, v->y}));
      }
    }
    return vertices;
  }
  static Json Geometry(const QJT_Geometry& g) {
    Json holes = Json::array();
    for (const QJT_Polyline* h = g.GetFirstHole(); h != nullptr; h = h->NextPolyline())
      holes.push_back(Polyline(h));
    return Json{{"type", qjt::schema::GeometryTypeName(g)},
                {"layer", g.GetLayer()},
                {"width", g.GetWidth()},
                {"outline", g.GetOutline() ? Polyline(g.GetOutline()) : Json()},
                {"holes", holes}};
  }

  std::ostream& out_;
};

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qjt::bench;
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

  std::string lines;
  {
    std::ostringstream out;
    QJT_JsonStreamWriter writer(out, QJT_JsonTexts::utf8, true);
    qjt_test::Feed feed(&writer, kClientProduct);
    ProduceCorpus(feed);
    writer.Flush();
    lines = out.str();
  }
  const auto calls = static_cast<double>(std::count(lines.begin(), lines.end(), '\n'));

  std::string message;
  std::size_t sink = 0;
  auto parse = [&] {
    std::istringstream in(lines);
    std::string line;
    while (std::getline(in, line)) sink += Json::parse(line).size();
  };
  auto encode = [&] {
    std::istringstream in(lines);
    QJT_JsonStreamReader reader(in);
    cQJT_BufferEncoder encoder;
    QJT_OutputInterface* out = nullptr;
    std::optional<QJT_OrderCheck> check;  // in front of the encoder, as in qjt encode
    while (reader.Next() == 1) {
      if (reader.IsStartTransaction()) {
        encoder.EncodeBegin(reader.ClientProduct(), out);
        check.emplace(out);
      }
      if (reader.Deliver(*check) != 0) std::abort();
    }
    QJT_String text;
    encoder.EncodeEnd(text);
    message.assign(static_cast<const char*>(text), static_cast<std::size_t>(text.GetLength()));
  };
  encode();
  auto write = [&] {
    std::ostringstream out;
    NlohmannWriter writer(out);
    qjt_test::Feed feed(&writer, kClientProduct);
    ProduceCorpus(feed);
    sink += out.str().size();
  };
  auto decode = [&] {
    std::string copy = message;
    std::ostringstream out;
    QJT_JsonStreamWriter writer(out);
    cQJT_BufferDecoder decoder(0, CorpusDictionary());
    writer.WriteResult(decoder.Decode(copy.data(), &writer));
    writer.Flush();
    sink += out.str().size();
  };

  // "encode" or "decode" as a second argument runs only that side, for a profiler.
  const std::string only = argc > 2 ? argv[2] : "";
  if (only == "encode" || only == "decode") {
    for (int i = 0; i < repetitions; ++i) Seconds(only == "encode" ? std::function<void()>(encode) : decode);
    return 0;
  }
  // Each repetition runs all four, so that a change in the machine's load
  // between them falls on both sides of a ratio.
  std::vector<double> parses, encodes, writes, decodes;
  for (int i = 0; i < repetitions; ++i) {
    parses.push_back(Seconds(parse));
    encodes.push_back(Seconds(encode));
    writes.push_back(Seconds(write));
    decodes.push_back(Seconds(decode));
  }
  const double tParse = Median(parses);
  const double tEncode = Median(encodes);
  const double tWrite = Median(writes);
  const double tDecode = Median(decodes);
  const double ns = 1e9 / calls;
  std::printf("JSON Lines of the corpus: %.0f calls, %.1f MB; medians of %d runs (checksum %zu)\n", calls,
              static_cast<double>(lines.size()) / 1e6, repetitions, sink % 1000);
  std::printf("  %-44s %8.3f s  %6.0f ns/call\n", "nlohmann parse of every line", tParse, tParse * ns);
  std::printf("  %-44s %8.3f s  %6.0f ns/call  %.2fx (target 1.5)\n", "qjt encode: read the lines, encode",
              tEncode, tEncode * ns, tEncode / tParse);
  std::printf("  %-44s %8.3f s  %6.0f ns/call\n", "nlohmann build and dump of every call", tWrite,
              tWrite * ns);
  std::printf("  %-44s %8.3f s  %6.0f ns/call  %.2fx (target 1.5)\n",
              "qjt decode --format jsonl: decode, write", tDecode, tDecode * ns, tDecode / tWrite);
  return 0;
}
