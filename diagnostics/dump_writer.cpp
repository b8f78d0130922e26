/*
 * Turns each record into text on a TextOut and counts the open frames in "level". A header line is
 * written before Open and a closing line after Close, so both stand at the same indentation and
 * the body three spaces further in. The record methods test IsOpen before they touch the level or
 * the text; the helpers Indent, Line and Polyline leave that test to their callers. The two result
 * methods read the level once the closing record has been made.
 */
#include "diagnostics/dump_writer.h"

#include <charconv>
#include <cinttypes>
#include <cstdarg>
#include <system_error>
#include <utility>

#include "core/arith.h"

namespace qjt {

namespace {

// A double as "%.16g" prints it in the C locale, whatever the current locale.
struct DoubleText {
  // Precision 16 in general form needs at most 23 characters, as in -1.234567890123456e-308, so
  // the text fits, and the byte kept back holds the terminator that to_chars does not write.
  explicit DoubleText(double value) {
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text - 1, value, std::chars_format::general, 16);
    *r.ptr = '\0';
  }
  char text[40];
};

constexpr std::int64_t kIndentWidth = 3;
// Indentation stops growing at this depth, well past the 6 levels of a
// well-formed stream's deepest line (a vertex in a polyline of a geometry of
// an object in a command), so a run of unclosed headers costs the trace at
// most a constant per call.
constexpr std::int32_t kMaxIndentDepth = 16;

}  // namespace

QJT_DumpWriter::QJT_DumpWriter(TextOut out) : out(std::move(out)), level(0) {}

// A transaction that ends with one frame still open is left at level 1: a receiver result of 0
// becomes 2, while a 5 stays 5. IsOpen need not be tested, as the level stays 0 without a trace.
int QJT_DumpWriter::TransactionEndResult(int receiverResult) const {
  if (receiverResult != 0) return receiverResult;
  return level != 0 ? 2 : 0;
}

int QJT_DumpWriter::CommandEndResult(int receiverResult) const {
  if (receiverResult != 0) return receiverResult;
  // Without a trace the level stays 0, not 1, so IsOpen must be tested or each command would count
  // as unbalanced.
  return (out.IsOpen() && level != 1) ? 2 : 0;
}

void QJT_DumpWriter::Open() { level = WrapAdd(level, 1); }

void QJT_DumpWriter::Close() { level = WrapSub(level, 1); }

// Level 2 gives 6 spaces, level 16 and above 48, and zero or below none, which covers surplus
// closing records.
void QJT_DumpWriter::Indent() {
  static const char kSpaces[] = "                                                ";
  static_assert(sizeof kSpaces - 1 == kIndentWidth * kMaxIndentDepth, "one run of spaces per line");
  const std::int32_t depth = level < kMaxIndentDepth ? level : kMaxIndentDepth;
  if (depth > 0) out.Write(kSpaces, static_cast<std::size_t>(kIndentWidth * depth));
}

// Adds no newline: a format without one leaves the line open for Put or Print to go on.
void QJT_DumpWriter::Line(const char* format, ...) {
  Indent();
  va_list arguments;
  va_start(arguments, format);
  out.PrintV(format, arguments);
  va_end(arguments);
}

void QJT_DumpWriter::StartTransaction() {
  if (!out.IsOpen()) return;
  Line("Transaction {\n");
  Open();
}

void QJT_DumpWriter::EndTransaction() {
  if (!out.IsOpen()) return;
  Close();
  Line("} // Transaction\n");
  out.Flush();
}

void QJT_DumpWriter::StartCommand(short clientProduct, unsigned short clientId) {
  if (!out.IsOpen()) return;
  Line("Command (client product %d,  client id%d) {\n", clientProduct, clientId);
  Open();
}

void QJT_DumpWriter::EndCommand() {
  if (!out.IsOpen()) return;
  Close();
  Line("} // Command\n");
  out.Flush();
}

void QJT_DumpWriter::AddObject(QJT_UID object) {
  if (!out.IsOpen()) return;
  Line("Add Object(type %hd, id %" PRId64 ") {\n", object.type, static_cast<std::int64_t>(object.id));
  Open();
}

void QJT_DumpWriter::ModifyObject(QJT_UID object) {
  if (!out.IsOpen()) return;
  Line("Modify Object(type %hd, id %" PRId64 ") {\n", object.type, static_cast<std::int64_t>(object.id));
  Open();
}

void QJT_DumpWriter::EndObjectUpdate() {
  if (!out.IsOpen()) return;
  Close();
  Line("} // Object\n");
}

// Opens no frame, so an EndObjectUpdate after it would lower the level once too often.
void QJT_DumpWriter::DeleteObject(QJT_UID object) {
  if (!out.IsOpen()) return;
  Line("Delete Object(type %d, id %" PRId64 ")\n", object.type, static_cast<std::int64_t>(object.id));
}

void QJT_DumpWriter::Char(short attribute, char value) {
  if (!out.IsOpen()) return;
  // Signed 8-bit whatever the signedness of char.
  Line("char(%hd)=%d;\n", attribute, static_cast<signed char>(value));
}

void QJT_DumpWriter::Short(short attribute, short value) {
  if (!out.IsOpen()) return;
  Line("short(%hd)=%hd;\n", attribute, value);
}

void QJT_DumpWriter::Long(short attribute, std::int32_t value) {
  if (!out.IsOpen()) return;
  Line("long(%hd)=%" PRId32 ";\n", attribute, value);
}

void QJT_DumpWriter::Double(short attribute, double value) {
  if (!out.IsOpen()) return;
  // The temporary DoubleText lives to the end of this statement, so its text is still there while
  // Line prints.
  Line("double(%hd)=%s;\n", attribute, DoubleText(value).text);
}

// The value is an argument, not the format, so a percent sign in it is printed as it stands.
void QJT_DumpWriter::String(short attribute, const char* value) {
  if (!out.IsOpen()) return;
  Line("string(%hd)=%s;\n", attribute, value);
}

void QJT_DumpWriter::Point(short attribute, QJT_Point value) {
  if (!out.IsOpen()) return;
  Line("point(%hd)=%" PRId32 ",%" PRId32 ";\n", attribute, value.x, value.y);
}

void QJT_DumpWriter::Bool(short attribute, bool value) {
  if (!out.IsOpen()) return;
  Line("bool(%hd)=%s;\n", attribute, value ? "true" : "false");
}

void QJT_DumpWriter::Measure(short attribute, QJT_Measure value) {
  if (!out.IsOpen()) return;
  Line("measure(%hd)=%" PRId32 ";\n", attribute, value.value);
}

void QJT_DumpWriter::DMeasure(short attribute, QJT_DMeasure value) {
  if (!out.IsOpen()) return;
  Line("double_measure(%hd)=%s;\n", attribute, DoubleText(value.value).text);
}

void QJT_DumpWriter::Angle(short attribute, QJT_Angle value) {
  if (!out.IsOpen()) return;
  Line("angle(%hd)=%" PRId32 ";\n", attribute, value.value);
}

// The id is hexadecimal here but decimal in the object and relation records: id 255 shows as 0xff
// here and as 255 there.
void QJT_DumpWriter::UID(short attribute, QJT_UID value) {
  if (!out.IsOpen()) return;
  Line("UID(%hd)=type %d, id 0x%" PRIx64 ";\n", attribute, value.type, value.id);
}

void QJT_DumpWriter::DateTime(short attribute, const char* value) {
  if (!out.IsOpen()) return;
  Line("date_time(%hd)=%s;\n", attribute, value);
}

void QJT_DumpWriter::DeleteAttribute(short attribute) {
  if (!out.IsOpen()) return;
  Line("delete_attribute(%hd);\n", attribute);
}

void QJT_DumpWriter::Relation(const char* name, QJT_UID other) {
  if (!out.IsOpen()) return;
  // The id is shown as a signed 64-bit number, so one with the top bit set appears negative.
  Line("%s=(type %hd, id %" PRId64 ");\n", name, other.type, static_cast<std::int64_t>(other.id));
}

void QJT_DumpWriter::ChildRelation(QJT_UID other) { Relation("add_child_relation", other); }

void QJT_DumpWriter::StrongChildRelation(QJT_UID other) { Relation("add_strong_child_relation", other); }

void QJT_DumpWriter::ParentRelation(QJT_UID other) { Relation("add_parent_relation", other); }

void QJT_DumpWriter::StrongParentRelation(QJT_UID other) { Relation("add_strong_parent_relation", other); }

void QJT_DumpWriter::DeleteRelation(QJT_UID other) { Relation("delete_relation", other); }

// The flags follow layer and width on one line in a fixed order; then come the outline, if there
// is one, and the holes, as sibling "poly" blocks one level down.
void QJT_DumpWriter::Geometry(const QJT_Geometry& geometry) {
  if (!out.IsOpen()) return;
  Line("add_geom {\n");
  Open();
  Line("layer=%" PRId32 " Width=%" PRId32, geometry.GetLayer(), geometry.GetWidth());
  if (geometry.IsPath()) out.Put(" path");
  if (geometry.IsFilled()) out.Put(" filled");
  if (geometry.HasHoles()) out.Put(" has_holes");
  if (geometry.IsClosed()) out.Put(" closed");
  if (geometry.HasArcs()) out.Put(" has_arcs");
  if (geometry.IsBox()) out.Put(" box");
  if (geometry.IsCircle()) out.Put(" circle");
  out.Put('\n');
  if (const QJT_Polyline* outline = geometry.GetOutline()) Polyline(*outline);
  for (const QJT_Polyline* hole = geometry.GetFirstHole(); hole != nullptr; hole = hole->NextPolyline()) {
    Polyline(*hole);
  }
  Close();
  Line("} // geom\n");
}

// Called from Geometry, which has already tested IsOpen.
void QJT_DumpWriter::Polyline(const QJT_Polyline& polyline) {
  Line("poly {");
  if (polyline.IsClosed()) out.Put(" closed");
  if (polyline.HasArcs()) out.Put(" has_arcs");
  if (polyline.IsBox()) out.Put(" box");
  if (polyline.IsCircle()) out.Put(" circle");
  out.Put('\n');
  Open();
  Line("          x           y    center.x    center.y      radius\n");
  for (const QJT_Vertex* v = polyline.FirstVertex(); v != nullptr; v = v->NextVertex()) {
    // Eleven columns hold the longest 32-bit number, -2147483648, so the table stays aligned.
    Line("%11" PRId32 " %11" PRId32, v->x, v->y);
    QJT_Arc arc;
    // A vertex without arc data leaves the last three columns out.
    if (v->GetArcData(arc)) {
      out.Print(" %11" PRId32 " %11" PRId32 " %11" PRId32, arc.center.x, arc.center.y, arc.radius);
    }
    out.Put('\n');
  }
  Close();
  Line("} // poly\n");
}

void QJT_DumpWriter::DeleteGeometry() {
  if (!out.IsOpen()) return;
  Line("delete_geom;\n");
}

}  // namespace qjt
