// The whole road of a change stream: a producer encodes a transaction through
// a trace dump, a consumer decodes the scrambled message through an input
// dump and prints what it receives; then the same message is decoded again
// through a filter that lets only part of the stream pass.
#include <qjt/qjt.h>

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- The consumer's data dictionary -------------------------------------
// Domain 0 is the system domain (its numbers 991..999 are message keys).
// Domain 1 describes a cable network, domain 2 survey markers.

const QJT_DTDAttribute kNetworkAttributes[] = {
    {"Label", "string"},        // 1000
    {"Code", "char"},           // 1001
    {"Level", "short"},         // 1002
    {"Length", "long"},         // 1003
    {"Weight", "double"},       // 1004
    {"Position", "QJT_Point"},  // 1005
    {"Owner", "QJT_UID"},       // 1006
    {"Installed", "dateTime"},  // 1007
    {"Active", "bool"},         // 1008
    {"Span", "QJT_Measure"},    // 1009
    {"Sag", "QJT_DMeasure"},    // 1010
    {"Bearing", "QJT_Angle"},   // 1011
    {"Status", "NetE_Status"},  // 1012: an enumerated type
    {"Notes", "multi string"},  // 1013
};
const QJT_DTDAttribute kSurveyAttributes[] = {
    {"Height", "long"},       // 2000
    {"Flags", "SrvE_Flags"},  // 2001: a bit set
};

const std::int32_t kCableAttributes[] = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007,
                                         1008, 1009, 1010, 1011, 1012, 1013, 2000};
const std::int32_t kPoleAttributes[] = {1000, 1005, 1008, 2001};
const std::int32_t kMarkerAttributes[] = {2000, 2001};
const QJT_DTDRelation kCableRelations[] = {{1, 1001}};
const QJT_DTDRelation kPoleRelations[] = {{2, 1000}};

const QJT_DTDObject kNetworkObjects[] = {
    {"Cable", kCableAttributes, 15, kCableRelations, 1},  // 1000
    {"Pole", kPoleAttributes, 4, kPoleRelations, 1},      // 1001
    {"Duct", nullptr, 0, nullptr, 0},                     // 1002
};
const QJT_DTDObject kSurveyObjects[] = {
    {"Marker", kMarkerAttributes, 2, nullptr, 0},  // 2000
};

const char* const kStatusValues[] = {"Planned", "Built", "Removed"};
const char* const kFlagValues[] = {"Visible", "Damaged", "Verified"};
const QJT_DTDEnumerator kNetworkEnums[] = {{"NetE_Status", kStatusValues, 3, 0}};
const QJT_DTDEnumerator kSurveyEnums[] = {{"SrvE_Flags", kFlagValues, 3, 1}};

const QJT_DTDDomain kDomains[] = {
    {"Sys", "System", 0, nullptr, 0, nullptr, 0, nullptr, 0},
    {"Net", "Network", 1000, kNetworkObjects, 3, kNetworkAttributes, 14, kNetworkEnums, 1},
    {"Srv", "Survey", 2000, kSurveyObjects, 1, kSurveyAttributes, 2, kSurveyEnums, 1},
};
const QJT_DTD kDictionary = {kDomains, 3};

// ---- The producer ----------------------------------------------------------

void Produce(QJT_OutputInterface& out) {
  out.StartTransaction();
  out.StartCommand(1, 42);

  out.AddObject(QJT_UID(1000, 1));  // a cable with a value of every kind
  out.SetAttributeString(1000, "Main {feed}, span 3\\4");
  out.SetAttributeChar(1001, 'K');
  out.SetAttributeShort(1002, -3);
  out.SetAttributeLong(1003, 125000);
  out.SetAttributeDouble(1004, 17.25);
  out.SetAttributePoint(1005, QJT_Point(-1200, 3400));
  out.SetAttributeUID(1006, QJT_UID(1001, 7));
  out.SetAttributeDateTime(1007, "2026-12-22T10:30:00");
  out.SetAttributeBool(1008, true);
  out.SetAttributeMeasure(1009, QJT_Measure(80));
  out.SetAttributeDMeasure(1010, QJT_DMeasure(0.125));
  out.SetAttributeAngle(1011, QJT_Angle(450000));
  out.SetAttributeShort(1012, 1);  // Status: Built
  out.SetAttributeString(1013, "first line|second line");
  out.SetAttributeLong(2000, 12);
  out.DeleteAttribute(1002);
  out.AddChildRelation(QJT_UID(1001, 7));
  out.AddStrongChildRelation(QJT_UID(1001, 8));
  out.AddParentRelation(QJT_UID(2000, 3));
  out.AddStrongParentRelation(QJT_UID(1002, 9));
  out.DeleteRelation(QJT_UID(1001, 6));

  QJT_Geometry trench(QJT_Geometry::geom_filled);
  trench.SetLayer(4);
  trench.SetWidth(2);
  QJT_Polyline* outline = trench.CreateOutline();
  outline->AddVertex(0, 0);
  outline->AddVertex(1000, 0);
  outline->AddArcVertex(QJT_Point(1000, 500), QJT_Arc{QJT_Point(1000, 250), 250});
  outline->AddVertex(0, 500);
  outline->AddVertex(0, 0);
  trench.AddHole()->AddCircle(QJT_Circle{QJT_Point(500, 250), 100});
  out.AddGeometry(&trench);
  out.DeleteGeometry();
  out.EndObjectUpdate();

  out.ModifyObject(QJT_UID(1001, 7));  // a pole
  out.SetAttributeBool(1008, false);
  out.SetAttributeShort(2001, 5);  // Flags: Visible|Verified
  QJT_Geometry footprint;
  footprint.AddBox(QJT_Box{QJT_Point(-10, -10), QJT_Point(10, 10)}, 1, 0);
  out.AddGeometry(&footprint);
  out.EndObjectUpdate();

  out.DeleteObject(QJT_UID(1002, 9));
  out.EndCommand();

  out.AddObject(QJT_UID(2000, 3));  // a survey marker, outside any command
  out.SetAttributeLong(2000, 96);
  out.SetAttributeShort(2001, 2);  // Flags: Damaged
  out.EndObjectUpdate();
  out.EndTransaction();
}

// ---- The consumer ---------------------------------------------------------
// Prints every call with the names the dictionary gives its numbers.

#if defined(__GNUC__)
#define PRINTF_LIKE(f, a) __attribute__((format(printf, f, a)))
#else
#define PRINTF_LIKE(f, a)
#endif

PRINTF_LIKE(1, 2) int Line(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::printf("\n");
  return 0;
}

class PrintingConsumer : public QJT_InputInterface {
 public:
  explicit PrintingConsumer(const cQJT_BufferDecoder& names) : names_(names) {}

  int OnStartTransaction(unsigned short product) override {
    return Line("start transaction, product %u", product);
  }
  int OnEndTransaction(unsigned short product) override {
    return Line("end transaction, product %u", product);
  }
  int OnStartCommand(short product, unsigned short id) override {
    return Line("  start command %d/%u", product, id);
  }
  int OnEndCommand() override { return Line("  end command"); }
  int OnAddObject(QJT_UID u) override { return Object("add", u); }
  int OnDeleteObject(QJT_UID u) override { return Object("delete", u); }
  int OnModifyObject(QJT_UID u) override { return Object("modify", u); }
  int OnEndObjectUpdate() override { return Line("      end of object"); }
  int OnSetAttributeChar(short a, char v) override { return Attr(a, "'%c'", v); }
  int OnSetAttributeShort(short a, short v) override {
    QJT_String name = names_.EnumName(a, v);
    if (name.GetLength() > 0) return Attr(a, "%d (%s)", v, static_cast<const char*>(name));
    return Attr(a, "%d", v);
  }
  int OnSetAttributeLong(short a, std::int32_t v) override { return Attr(a, "%" PRId32, v); }
  int OnSetAttributeString(short a, const char* v) override { return Attr(a, "\"%s\"", v); }
  int OnSetAttributeDouble(short a, double v) override { return Attr(a, "%g", v); }
  int OnSetAttributePoint(short a, QJT_Point v) override {
    return Attr(a, "(%" PRId32 ", %" PRId32 ")", v.x, v.y);
  }
  int OnSetAttributeDateTime(short a, const char* v) override { return Attr(a, "date %s", v); }
  int OnSetAttributeBool(short a, bool v) override { return Attr(a, "%s", v ? "true" : "false"); }
  int OnSetAttributeMeasure(short a, QJT_Measure v) override { return Attr(a, "%" PRId32, v.value); }
  int OnSetAttributeDMeasure(short a, QJT_DMeasure v) override { return Attr(a, "%g", v.value); }
  int OnSetAttributeAngle(short a, QJT_Angle v) override { return Attr(a, "%g degrees", v.value / 10000.0); }
  int OnSetAttributeUID(short a, QJT_UID v) override {
    return Attr(a, "%s #%" PRIu64, names_.ObjName(v.type), v.id);
  }
  int OnDeleteAttribute(short a) override { return Line("      delete %s", names_.AttrName(a)); }
  int OnAddChildRelation(QJT_UID u) override { return Relation("child", u); }
  int OnAddStrongChildRelation(QJT_UID u) override { return Relation("strong child", u); }
  int OnAddParentRelation(QJT_UID u) override { return Relation("parent", u); }
  int OnAddStrongParentRelation(QJT_UID u) override { return Relation("strong parent", u); }
  int OnDeleteRelation(QJT_UID u) override { return Relation("deleted relation", u); }
  int OnAddGeometry(QJT_Geometry* g) override {
    int polylines = 0, vertices = 0;
    for (const QJT_Polyline* p = g->GetOutline(); p != nullptr; p = p->NextPolyline(), ++polylines) {
      for (const QJT_Vertex* v = p->FirstVertex(); v != nullptr; v = v->NextVertex()) ++vertices;
    }
    return Line("      geometry: %s, layer %" PRId32 ", width %" PRId32 ", %d polylines, %d vertices%s%s",
                g->IsPath()     ? "path"
                : g->IsFilled() ? "filled"
                                : "closed",
                g->GetLayer(), g->GetWidth(), polylines, vertices, g->HasHoles() ? ", holes" : "",
                g->HasArcs() ? ", arcs" : "");
  }
  int OnDeleteGeometry() override { return Line("      delete geometry"); }

 private:
  int Object(const char* verb, QJT_UID u) {
    return Line("    %s %s #%" PRIu64, verb, names_.ObjName(u.type), u.id);
  }
  int Relation(const char* kind, QJT_UID u) {
    return Line("      %s: %s #%" PRIu64, kind, names_.ObjName(u.type), u.id);
  }
  PRINTF_LIKE(3, 4) int Attr(short a, const char* format, ...) {
    std::printf("      %s = ", names_.AttrName(a));
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    return 0;
  }

  const cQJT_BufferDecoder& names_;
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void PrintDictionaryCheck(const char* title, const QJT_DTD& dtd) {
  const std::vector<QJT_DictionaryProblem> problems = QJT_CheckDictionary(dtd);
  std::printf("\n== %s: %s\n", title, problems.empty() ? "no problems" : "");
  for (const QJT_DictionaryProblem& problem : problems) {
    std::printf("  %s%s: %s\n", QJT_DictionaryProblemKindName(problem.kind),
                problem.dropsValues ? " (drops values)" : "", problem.message.c_str());
  }
}

}  // namespace

int main() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::string producerTrace = (dir / "qjt_example_producer.trace").string();
  const std::string consumerTrace = (dir / "qjt_example_consumer.trace").string();

  // Producer: encode one transaction, traced.
  cQJT_BufferEncoder encoder;
  encoder.SetDump(producerTrace.c_str());
  QJT_OutputInterface* out = nullptr;
  encoder.EncodeBegin(7, out);
  Produce(*out);
  QJT_String message;
  encoder.EncodeEnd(message);
  const std::string sent(message);  // Decode works in place; keep the text for the second pass
  std::printf("== message: %d bytes, scrambled\n", static_cast<int>(message.GetLength()));

  // Consumer: check the dictionary first; a problem it lists would drop or
  // misname values on every message.
  PrintDictionaryCheck("the dictionary check", kDictionary);
  QJT_DTDAttribute misspelt[14];
  std::copy(std::begin(kNetworkAttributes), std::end(kNetworkAttributes), misspelt);
  misspelt[5].type = "point";  // not a type name the decoder knows
  QJT_DTDDomain domains[3] = {kDomains[0], kDomains[1], kDomains[2]};
  domains[1].attributes = misspelt;
  PrintDictionaryCheck("the same check with \"point\" for \"QJT_Point\"", QJT_DTD{domains, 3});

  // Consumer: decode through an input dump in front of the printing consumer.
  cQJT_BufferDecoder decoder(0, kDictionary);
  PrintingConsumer consumer(decoder);
  QJT_InputInterface* traced = QJT_Debug::AddDump(&consumer, consumerTrace.c_str());
  std::printf("\n== everything the consumer received:\n");
  const int result = decoder.Decode(message.GetBuffer(0), traced);
  QJT_Debug::RemoveDump(traced);  // closes the consumer's trace
  std::printf("Decode returned %d\n", result);

  std::printf("\n== the producer's trace (%s):\n%s", producerTrace.c_str(), ReadFile(producerTrace).c_str());
  // Both traces have the same lines but one: a date and time travels as text
  // and arrives through OnSetAttributeString, by design (qjt/dictionary.h).
  std::istringstream producerLines(ReadFile(producerTrace)), consumerLines(ReadFile(consumerTrace));
  std::string sentLine, receivedLine;
  int lines = 0, differing = 0, asText = 0;
  while (std::getline(producerLines, sentLine) && std::getline(consumerLines, receivedLine)) {
    ++lines;
    if (sentLine == receivedLine) continue;
    std::string sentAsText = sentLine;
    const std::string::size_type at = sentAsText.find("date_time(");
    if (at != std::string::npos) sentAsText.replace(at, 9, "string");
    if (sentAsText == receivedLine) {
      ++asText;
      std::printf(
          "\n== line %d: the date and time arrives as text through OnSetAttributeString, by design:\n"
          "  sent:     %s\n  received: %s\n",
          lines, sentLine.c_str(), receivedLine.c_str());
    } else {
      ++differing;
      std::printf("\n== traces differ at line %d:\n  sent:     %s\n  received: %s\n", lines, sentLine.c_str(),
                  receivedLine.c_str());
    }
  }
  std::printf(
      "\n== the consumer's trace (%s) matches the producer's in %d of %d lines, %d more with the date as "
      "text\n",
      consumerTrace.c_str(), lines - differing - asText, lines, asText);

  // Second pass: a filter that passes cables (not their weight, owner or
  // survey height) and survey markers, but no poles and no ducts.
  const unsigned char networkObjects[] = {0x01};         // Cable only
  const unsigned char cableAttributes[] = {0xEF, 0x3F};  // all but Weight (4) and Height (14)
  const unsigned char* const networkObjectAttributes[] = {cableAttributes, nullptr, nullptr};
  const unsigned char networkGlobal[] = {0xBF, 0x3F};  // all but Owner (6)
  const unsigned char surveyObjects[] = {0x01};
  const unsigned char markerAttributes[] = {0x03};
  const unsigned char* const surveyObjectAttributes[] = {markerAttributes};
  const unsigned char none[] = {0x00};
  const QJT_FilterData filterData[] = {
      {none, nullptr, nullptr},
      {networkObjects, networkObjectAttributes, networkGlobal},
      {surveyObjects, surveyObjectAttributes, nullptr},
  };
  QJT_Filter filter(&consumer, filterData, &kDictionary);
  std::vector<char> copy(sent.begin(), sent.end());
  copy.push_back('\0');
  std::printf("\n== through the filter (cables without weight and owner, markers; no poles, no ducts):\n");
  const int filtered = decoder.Decode(copy.data(), &filter);
  std::printf("Decode returned %d\n", filtered);
  return result == 0 && filtered == 0 ? 0 : 1;
}
