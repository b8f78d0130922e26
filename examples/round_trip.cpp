// The whole road of a change stream: a producer encodes a transaction through
// a trace dump; a consumer builds and checks its dictionary, decodes the
// scrambled message through an input dump and prints what it receives; then
// the same message is decoded again through a filter, built over the same
// dictionary, that lets only part of the stream pass; last, a copy damaged
// in one byte is decoded with a report, tolerant and clean only.
#include <qjt/qjt.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- The consumer's data dictionary -------------------------------------
// Domain 0 is the system domain (its numbers 991..999 are message keys).
// Domain 1 describes a cable network, domain 2 survey markers. The builder
// numbers entries in the order declared and owns what it builds; the
// QJT_DTD it hands out is the raw structure of qjt/dictionary.h that the
// decoder and the filter read.

// Declares the dictionary; "misspelt" writes "point" for the position's
// type, a name the decoder does not know, to show the builder refusing it.
QJT_DictionaryBuilder DeclareDictionary(bool misspelt = false) {
  using Kind = QJT_AttributeKind;
  QJT_DictionaryBuilder b;
  b.AddDomain(0, "Sys", "System");
  b.AddDomain(1, "Net", "Network");
  b.AddDomain(2, "Srv", "Survey");

  b.AddAttribute(1, "Label", Kind::kString);   // 1000
  b.AddAttribute(1, "Code", Kind::kChar);      // 1001
  b.AddAttribute(1, "Level", Kind::kShort);    // 1002
  b.AddAttribute(1, "Length", Kind::kLong);    // 1003
  b.AddAttribute(1, "Weight", Kind::kDouble);  // 1004
  if (misspelt) {
    b.AddAttribute(1, "Position", "point");  // 1005
  } else {
    b.AddAttribute(1, "Position", Kind::kPoint);  // 1005
  }
  b.AddAttribute(1, "Owner", Kind::kUID);           // 1006
  b.AddAttribute(1, "Installed", Kind::kDateTime);  // 1007: arrives as text
  b.AddAttribute(1, "Active", Kind::kBool);         // 1008
  b.AddAttribute(1, "Span", Kind::kMeasure);        // 1009
  b.AddAttribute(1, "Sag", Kind::kDMeasure);        // 1010
  b.AddAttribute(1, "Bearing", Kind::kAngle);       // 1011
  b.AddAttribute(1, "Status", "NetE_Status");       // 1012: an enumerated type
  b.AddAttribute(1, "Notes", Kind::kMultiString);   // 1013
  b.AddEnumerator(1, "NetE_Status", QJT_EnumeratorKind::kList, {"Planned", "Built", "Removed"});
  b.AddAttribute(2, "Height", Kind::kLong);  // 2000
  b.AddAttribute(2, "Flags", "SrvE_Flags");  // 2001: a bit set
  b.AddEnumerator(2, "SrvE_Flags", QJT_EnumeratorKind::kBitSet, {"Visible", "Damaged", "Verified"});

  // Attribute lists by name (looked for in the type's own domain first) or
  // by number; their order is what the filter's per-type bits follow.
  const std::int32_t cable =
      b.AddObject(1, "Cable",  // 1000
                  {"Label", "Code", "Level", "Length", "Weight", "Position", "Owner", "Installed", "Active",
                   "Span", "Sag", "Bearing", "Status", "Notes", "Height"});
  const std::int32_t pole = b.AddObject(1, "Pole", {1000, 1005, 1008, "Flags"});  // 1001
  b.AddObject(1, "Duct");                                                         // 1002
  b.AddObject(2, "Marker", {"Height", "Flags"});                                  // 2000
  b.AddRelation(cable, 1, pole);
  b.AddRelation(pole, 2, "Cable");
  return b;
}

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

// It derives from QJT_InputBase, whose calls do nothing, and so leaves out
// OnSetAttributeDateTime: the decoder delivers dates as texts, through
// OnSetAttributeString.
class PrintingConsumer : public QJT_InputBase {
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

void PrintProblems(const char* title, const std::vector<QJT_DictionaryProblem>& problems) {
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
  QJT_OrderCheck check(out);  // refuses any call out of order; cheap enough to keep on
  Produce(check);
  if (check.Refused() != 0)
    std::printf("the order check refused %d calls\n", static_cast<int>(check.Refused()));
  QJT_String message;
  encoder.EncodeEnd(message);
  const std::string sent(message);  // Decode works in place; keep the text for the second pass
  std::printf("== message: %d bytes, scrambled\n", static_cast<int>(message.GetLength()));

  // Consumer: build the dictionary. Build runs the dictionary check and
  // refuses a dictionary whose values would be dropped; see it refuse a
  // misspelt type name, then check the real one.
  QJT_Dictionary dictionary;
  std::vector<QJT_DictionaryProblem> problems;
  if (DeclareDictionary(/*misspelt=*/true).Build(&dictionary, &problems)) return 1;
  PrintProblems("the builder refuses \"point\" for the position's type", problems);
  if (!DeclareDictionary().Build(&dictionary, &problems)) {
    PrintProblems("the dictionary does not build", problems);
    return 1;
  }
  const QJT_DTD& dtd = dictionary.GetDTD();  // the raw structure, owned by "dictionary"
  PrintProblems("the dictionary check", QJT_CheckDictionary(dtd));

  // Consumer: decode through an input dump in front of the printing consumer.
  cQJT_BufferDecoder decoder(0, dtd);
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
  // survey height) and survey markers, but no poles and no ducts. The bits
  // are sized from the dictionary and owned by "bits".
  QJT_FilterBuilder choice(dtd);
  choice.RestrictAttributes("Cable", {"Label", "Code", "Level", "Length", "Position", "Owner", "Installed",
                                      "Active", "Span", "Sag", "Bearing", "Status", "Notes"});
  choice.SetGlobalAttributes("Network", {"Label", "Code", "Level", "Length", "Weight", "Position",
                                         "Installed", "Active", "Span", "Sag", "Bearing", "Status", "Notes"});
  choice.AllowObject("Marker");
  QJT_FilterBits bits;
  std::vector<QJT_FilterProblem> filterProblems;
  if (!choice.Build(&bits, &filterProblems)) {
    for (const QJT_FilterProblem& problem : filterProblems)
      std::printf("filter: %s\n", problem.message.c_str());
    return 1;
  }
  QJT_Filter filter(&consumer, &bits.GetFilterData(), &dtd);
  std::vector<char> copy(sent.begin(), sent.end());
  copy.push_back('\0');
  std::printf("\n== through the filter (cables without weight and owner, markers; no poles, no ducts):\n");
  const int filtered = decoder.Decode(copy.data(), &filter);
  std::printf("Decode returned %d\n", filtered);

  // Last: a copy with one byte damaged, the first "}" past the middle of the
  // text (its plain text is in "message" now). Scrambling is a XOR, so the
  // flipped bit turns that "}" into "|" in the plain text.
  const char* plain = message;
  std::size_t at = std::string(plain).find('}', sent.size() / 2);
  if (at == std::string::npos) at = sent.size() / 2;
  copy.assign(sent.begin(), sent.end());
  copy.push_back('\0');
  copy[at] = static_cast<char>(copy[at] ^ 1);
  const std::vector<char> damaged = copy;
  QJT_InputBase silent;  // the report counts what arrives
  QJT_DecodeReport report;
  decoder.Decode(copy.data(), &silent, &report);
  std::printf(
      "\n== a copy with byte %zu damaged, decoded tolerant with a report:\n  Decode returned %d: %s\n", at,
      report.result, static_cast<const char*>(QJT_ReportLine(report)));
  std::printf(
      "  (the transaction's end arrived all the same: a consumer that commits on it decodes clean only)\n");
  copy = damaged;
  decoder.Decode(copy.data(), &silent, &report, QJT_DeliverCleanOnly);
  std::printf("== the same copy, clean only:\n  Decode returned %d: %s\n", report.result,
              static_cast<const char*>(QJT_ReportLine(report)));
  return result == 0 && filtered == 0 ? 0 : 1;
}
