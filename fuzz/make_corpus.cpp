// Writes the fuzz target's seed corpus: writer messages, each as its plain
// text and scrambled with a fixed seed (so that the files are reproducible).
// Usage: qjt_fuzz_corpus DIRECTORY
#include <cstdio>
#include <string>

#include "codec/scramble.h"
#include "qjt/encoder.h"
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

void Smallest(QJT_OutputInterface& out) {
  out.StartTransaction();
  out.EndTransaction();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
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
                            {"geometries", Geometries, 1}};
  cQJT_BufferEncoder encoder;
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
  }
  return 0;
}
