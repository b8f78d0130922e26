// Writes the fuzz target's seed corpus: writer messages and texts from the
// tests, each as its plain text and scrambled with a fixed seed (so that the
// files are reproducible). Given a second directory, it also writes the frame
// reader's seeds there: the scrambled messages as one framed file (whole,
// with schema ids, cut inside its last frame, with its middle frame damaged)
// and as one NUL-ended file.
// Usage: qjt_fuzz_corpus DIRECTORY [FRAME_DIRECTORY]
#include <cstdio>
#include <string>
#include <vector>

#include "codec/scramble.h"
#include "qjt/encoder.h"
#include "qjt/frame.h"
#include "qjt/geometry.h"

namespace {

void Write(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::perror(path.c_str());
    return;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Every attribute kind of the fuzz target's dictionary, by local index, in
// domain "domain" (0 has one-digit keys, 1 the usual four-digit ones).
void Attributes(QJT_OutputInterface& out, short domain) {
  const auto a = [domain](int local) { return static_cast<short>(domain * 1000 + local); };
  out.SetAttributeChar(a(1), -5);
  out.SetAttributeChar(a(2), 127);
  out.SetAttributeShort(a(3), -32768);
  out.SetAttributeLong(a(4), 2147483647);
  out.SetAttributeLong(a(5), -1);
  out.SetAttributeUID(a(6), QJT_UID(1003, 18446744073709551615u));
  out.SetAttributeString(a(7), "a}b\\c");
  out.SetAttributeString(a(8), "one\ntwo");
  out.SetAttributeString(a(9), "1.5;2.5");
  out.SetAttributeDouble(a(10), 0.1);
  out.SetAttributePoint(a(11), QJT_Point(100, -200));
  out.SetAttributeDateTime(a(12), "2024-02-29T12:00:00");
  out.SetAttributeBool(a(13), true);
  out.SetAttributeBool(a(13), false);
  out.SetAttributeMeasure(a(14), QJT_Measure(42));
  out.SetAttributeDMeasure(a(15), QJT_DMeasure(-1e-300));
  out.SetAttributeAngle(a(16), QJT_Angle(-900000));
  out.SetAttributeShort(a(17), 1);
  out.SetAttributeShort(a(18), 2);
  out.SetAttributeString(a(19), "");
  out.DeleteAttribute(a(7));
}

void Kinds(QJT_OutputInterface& out) {
  out.StartTransaction();
  out.AddObject(QJT_UID(1, 1));
  Attributes(out, 0);
  out.EndObjectUpdate();
  out.ModifyObject(QJT_UID(1003, 2));
  Attributes(out, 1);
  out.EndObjectUpdate();
  out.EndTransaction();
}

void Structure(QJT_OutputInterface& out) {
  out.StartTransaction();
  out.StartCommand(2, 300);
  out.AddObject(QJT_UID(1003, 5000));
  out.AddChildRelation(QJT_UID(1003, 17));
  out.AddStrongChildRelation(QJT_UID(1003, 18));
  out.AddParentRelation(QJT_UID(1003, 19));
  out.AddStrongParentRelation(QJT_UID(1003, 20));
  out.DeleteRelation(QJT_UID(1003, 21));
  out.DeleteGeometry();
  out.EndObjectUpdate();
  out.DeleteObject(QJT_UID(1003, 4));
  out.EndCommand();
  out.StartCommand(-1, 0);
  out.ModifyObject(QJT_UID(-32768, 0));
  out.EndObjectUpdate();
  out.EndCommand();
  out.DeleteObject(QJT_UID(5, 6));
  out.EndTransaction();
}

void Geometries(QJT_OutputInterface& out) {
  out.StartTransaction();
  out.AddObject(QJT_UID(1003, 1));
  const QJT_Geometry::geom_type types[] = {QJT_Geometry::geom_path, QJT_Geometry::geom_closed,
                                           QJT_Geometry::geom_filled};
  for (const QJT_Geometry::geom_type type : types) {
    QJT_Geometry g(type);
    g.SetLayer(3);
    g.SetWidth(10);
    QJT_Polyline* outline = g.CreateOutline();
    outline->AddVertex(QJT_Point(0, 0));
    QJT_Arc arc;
    arc.center = QJT_Point(50, 0);
    arc.radius = 50;
    outline->AddArcVertex(QJT_Point(100, 0), arc);
    outline->AddVertex(QJT_Point(0, 0));
    g.AddHole()->AddCircle(QJT_Circle{QJT_Point(40, 10), 5});
    g.AddHole()->AddBox(QJT_Box{QJT_Point(1, 1), QJT_Point(4, 3)});
    out.AddGeometry(&g);
  }
  QJT_Geometry empty;
  out.AddGeometry(&empty);
  out.EndObjectUpdate();
  out.EndTransaction();
}

// Objects of types the fuzz target's filter passes (1, 1003) and drops (2,
// 1004), with attributes of both domains, relations to both kinds of type,
// and a geometry.
void Filtered(QJT_OutputInterface& out) {
  out.StartTransaction();
  out.StartCommand(1, 1);
  const QJT_UID objects[] = {QJT_UID(1, 1), QJT_UID(2, 2), QJT_UID(1003, 3), QJT_UID(1004, 4)};
  for (const QJT_UID& object : objects) {
    out.ModifyObject(object);
    for (short a : {1, 4, 7, 1004, 1007, 1013}) out.SetAttributeLong(a, a);
    out.AddChildRelation(QJT_UID(2, 9));
    out.AddParentRelation(QJT_UID(1003, 9));
    out.DeleteAttribute(1007);
    QJT_Geometry g(QJT_Geometry::geom_filled);
    g.CreateOutline()->AddBox(QJT_Box{QJT_Point(0, 0), QJT_Point(2, 2)});
    out.AddGeometry(&g);
    out.EndObjectUpdate();
  }
  out.DeleteObject(QJT_UID(2, 2));
  out.DeleteObject(QJT_UID(1003, 3));
  out.EndCommand();
  out.EndTransaction();
}

void Smallest(QJT_OutputInterface& out) {
  out.StartTransaction();
  out.EndTransaction();
}

// Plain texts from the tests, for the records and faults that no writer
// message holds: several transactions, nested and headerless commands,
// objects without and with two headers (of a passed and a dropped type, as
// one flipped bit makes them), stray keys, skips, cut-off texts.
struct Text {
  const char* name;
  const char* text;
};
const Text kTexts[] = {
    {"example", "C{e+{H}I{fA{E,Es}C{fO{fW,ABOI}fS{L}fU{a\\}b}fY{DI,GR}fa{1}fK{fW,AR}}}G{fW,AE}}"},
    {"two-transactions", "C{e+{C}}C{e+{E}}"},
    {"nested-command", "C{e+{}I{fA{,}I{fA{,}}G{fW,AC}}}"},
    {"command-without-header", "C{e+{}I{G{fW,AC}}}"},
    {"object-without-header", "C{e+{}C{fS{C}}}"},
    {"two-headers", "C{e+{}E{fO{fW,AB}fO{fW,AC}}}"},
    {"flipped-relation", "C{e+{H}C{fO{fQ,AB}fQ{n}fO{fU,AJ}fQ{m}}}"},
    {"dropped-then-passed", "C{e+{H}C{fO{fU,AJ}fO{fQ,AB}fQ{n}}}"},
    {"stray-keys", "C{e+{}C}C{e+{}},"},
    {"skipped-records", "C{e+{}K{a\\}b}C{fW{K}{K}fX{abc}fP{}B{}fS{C}}}"},
    {"values", "C{e+{}C{fO{fW,AB}fc{D+}fe{B}fg{1e+20}fi{fW,P//////////}fm{D}fo{0.25}fq{r8g}fa{0}}}"},
    {"geometry-forms",
     "C{e+{}C{fM{C,G,U!,~DI,,Bk,,Bk}fM{E,,!,`C,!E,@G,,,,!I,}fM{E,,`C,E~G,I,,,C}fM{E,,!,#}}}"},
    {"cut-text", "C{e+{}C{fU{ab\\"},
    {"cut-vertex", "C{e+{}C{fM{,,@"},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s DIRECTORY [FRAME_DIRECTORY]\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  struct Stream {
    const char* name;
    void (*script)(QJT_OutputInterface&);
    unsigned short clientProduct;
  };
  const Stream streams[] = {{"smallest", Smallest, 0},
                            {"kinds", Kinds, 7},
                            {"structure", Structure, 65535},
                            {"geometries", Geometries, 1},
                            {"filtered", Filtered, 3}};
  cQJT_BufferEncoder encoder;
  std::vector<std::string> scrambled;
  for (const Stream& s : streams) {
    QJT_OutputInterface* out = nullptr;
    encoder.EncodeBegin(s.clientProduct, out);
    s.script(*out);
    QJT_String message;
    encoder.EncodeEnd(message);
    std::string text(static_cast<const char*>(message));
    qjt::UnscrambleMessage(text.data(), text.size(), QJT_DefaultScrambleTable());
    Write(dir + "/plain-" + s.name, text);
    qjt::ScrambleMessage(text.data(), text.size(), 1, QJT_DefaultScrambleTable());
    Write(dir + "/scrambled-" + s.name, text);
    scrambled.push_back(text);
  }
  for (const Text& t : kTexts) {
    std::string text = t.text;
    Write(dir + "/plain-" + t.name, text);
    qjt::ScrambleMessage(text.data(), text.size(), 1, QJT_DefaultScrambleTable());
    Write(dir + "/scrambled-" + t.name, text);
    scrambled.push_back(text);
  }
  if (argc == 3) {
    const std::string frames = argv[2];
    std::string framed, withSchema, bare;
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < scrambled.size(); ++i) {
      QJT_FrameFields fields;
      fields.sequence = i;
      starts.push_back(framed.size());
      QJT_AppendFrame(&framed, scrambled[i], fields);
      fields.hasSchema = true;
      fields.schema = 0x5C4E3A0000000000u + i;
      QJT_AppendFrame(&withSchema, scrambled[i], fields);
      bare += scrambled[i] + '\0';
    }
    Write(frames + "/framed", framed);
    Write(frames + "/framed-schema", withSchema);
    Write(frames + "/framed-cut", framed.substr(0, starts.back() + 9));
    std::string damaged = framed;
    damaged[starts[starts.size() / 2] + 20] ^= 0x10;
    Write(frames + "/framed-damaged", damaged);
    Write(frames + "/bare", bare);
  }
  return 0;
}
