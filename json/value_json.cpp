/*
 * Spells decoded values as JSON by appending to a string the caller passes in, with nothing kept
 * between calls. Larger values are built from smaller ones: a geometry from its polylines, a fault
 * from its bytes, UID and counts. A text from the stream is checked as UTF-8 before anything is
 * appended, unless the mode is latin-1, while a dictionary name falls back to latin-1 and so is
 * not refused. Members after an object's first go through one helper that writes the comma before
 * the name, so the first member must already be there.
 */
#include "json/value_json.h"

#include "json/json_text.h"
#include "qjt/dictionary_builder.h"
#include "qjt/dictionary_index.h"
#include "schema/stream_schema.h"
#include "schema/text_mode.h"

namespace qjt::json {
namespace {

// A vertex becomes [x,y], or [x,y,cx,cy,r] when it has arc data, so a reader can tell them apart
// by length, 2 or 5. For example (10,20) with centre (15,20) and radius 5 gives [10,20,15,20,5].
// The polyline must not be null; AppendGeometry tests for that before both of its calls.
void AppendPolyline(std::string& out, const QJT_Polyline* polyline) {
  out += '[';
  for (const QJT_Vertex* v = polyline->FirstVertex(); v != nullptr; v = v->NextVertex()) {
    if (v != polyline->FirstVertex()) out += ',';
    out += '[';
    AppendInteger(out, v->x);
    out += ',';
    AppendInteger(out, v->y);
    QJT_Arc arc;
    if (v->GetArcData(arc)) {
      out += ',';
      AppendInteger(out, arc.center.x);
      out += ',';
      AppendInteger(out, arc.center.y);
      out += ',';
      AppendInteger(out, arc.radius);
    }
    out += ']';
  }
  out += ']';
}

// ,"name": : a member after the one before it.
void Member(std::string& out, const char* name) {
  out += ",\"";
  out += name;
  out += "\":";
}

// A byte of the report, as a latin-1 text; none for the NUL.
void AppendByte(std::string& out, char c) {
  AppendString(out, c == '\0' ? std::string_view() : std::string_view(&c, 1), true);
}

}  // namespace

void AppendUid(std::string& out, QJT_UID uid) {
  out += '[';
  AppendInteger(out, uid.type);
  out += ',';
  AppendUnsigned(out, uid.id);
  out += ']';
}

void AppendPoint(std::string& out, QJT_Point point) {
  out += '[';
  AppendInteger(out, point.x);
  out += ',';
  AppendInteger(out, point.y);
  out += ']';
}

void AppendGeometry(std::string& out, const QJT_Geometry& g) {
  out += "{\"";
  out += schema::kGeometryTypeField;
  out += "\":\"";
  out += schema::GeometryTypeName(g);
  out += '"';
  Member(out, schema::kLayerField);
  AppendInteger(out, g.GetLayer());
  Member(out, schema::kWidthField);
  AppendInteger(out, g.GetWidth());
  Member(out, schema::kOutlineField);
  // A missing outline is written as null, whereas no holes give an empty list, so both members are
  // present in either case.
  if (g.GetOutline() == nullptr) {
    out += "null";
  } else {
    AppendPolyline(out, g.GetOutline());
  }
  Member(out, schema::kHolesField);
  out += '[';
  for (const QJT_Polyline* hole = g.GetFirstHole(); hole != nullptr; hole = hole->NextPolyline()) {
    if (hole != g.GetFirstHole()) out += ',';
    AppendPolyline(out, hole);
  }
  out += "]}";
}

bool AppendText(std::string& out, std::string_view bytes, bool latin1, std::size_t* invalid) {
  if (latin1) {
    AppendString(out, bytes, true);
    return true;
  }
  // Checked before the output is touched, so a refused text leaves "out" as it was.
  const std::size_t bad = text::FindInvalidUtf8(bytes);
  if (bad != text::kValid) {
    if (invalid != nullptr) *invalid = bad;
    return false;
  }
  AppendString(out, bytes);
  return true;
}

void AppendCounts(std::string& out, const QJT_DecodeReport& report) {
  Member(out, "calls");
  AppendUnsigned(out, report.calls);
  Member(out, "noKindDropped");
  AppendUnsigned(out, report.noKindDropped);
  if (report.noKindDropped != 0) {
    Member(out, "firstNoKindAttribute");
    AppendInteger(out, report.firstNoKindAttribute);
  }
  Member(out, "formDropped");
  AppendUnsigned(out, report.formDropped);
}

void AppendName(std::string& out, const char* name, bool latin1) {
  // The name must not be null, as a string_view cannot be built from a null pointer.
  const std::string_view bytes(name);
  AppendString(out, bytes, latin1 || text::FindInvalidUtf8(bytes) != text::kValid);
}

bool AppendEnumeratedNames(std::string& out, const QJT_DTDEnumerator& enumerator, short value, bool latin1) {
  const bool bits = enumerator.kind == static_cast<std::int32_t>(QJT_EnumeratorKind::kBitSet);
  const std::size_t start = out.size();
  if (bits) out += '[';
  struct Context {
    std::string& out;
    std::size_t first;
    bool latin1;
  } context{out, out.size(), latin1};
  const int given = QJT_DictionaryIndex::EnumeratedNames(
      enumerator, value,
      [](void* c, const char* name) {
        auto& ctx = *static_cast<Context*>(c);
        // "first" is the length after any opening bracket, so a longer output means that a name
        // came before. From 50 bytes the bracket makes 51; the first name is then added without a
        // comma and the second with one.
        if (ctx.out.size() != ctx.first) ctx.out += ',';
        AppendName(ctx.out, name, ctx.latin1);
      },
      &context);
  if (bits) {
    out += ']';
    return true;
  }
  if (given == 0) out.resize(start);
  return given != 0;
}

std::string TextError(std::int32_t attribute, QJT_UID object, std::size_t bad) {
  return "the text of attribute " + std::to_string(attribute) + " of object (" + std::to_string(object.type) +
         ", " + std::to_string(object.id) + ") is not valid UTF-8 at byte " + std::to_string(bad) +
         "; the latin1 text mode spells any bytes";
}

void AppendFault(std::string& out, const QJT_DecodeReport& report) {
  out += "{\"kind\":\"";
  // A result of 1 without a fault: values were dropped, and the caller
  // asked for that to count (clean only, or a strict reading).
  const bool dropped =
      report.fault == QJT_FaultNone && (report.noKindDropped != 0 || report.formDropped != 0);
  // A real fault keeps its own name even when values were dropped too; "dropped" needs no fault
  // and, say, a formDropped of 2.
  out += dropped ? "dropped" : QJT_FaultName(report.fault);
  out += '"';
  Member(out, "offset");
  AppendInteger(out, report.offset);
  Member(out, "found");
  AppendByte(out, report.found);
  // NUL stands for no expected byte and leaves the member out, while "found" is written even then,
  // as an empty text.
  if (report.expected != '\0') {
    Member(out, "expected");
    AppendByte(out, report.expected);
  }
  Member(out, "record");
  AppendString(out, QJT_RecordName(report.record));
  if (report.inObject) {
    Member(out, "object");
    AppendUid(out, report.object);
  }
  if (report.attribute != 0) {
    Member(out, "attribute");
    AppendInteger(out, report.attribute);
  }
  Member(out, "calls");
  AppendUnsigned(out, report.calls);
  Member(out, "noKindDropped");
  AppendUnsigned(out, report.noKindDropped);
  if (report.noKindDropped != 0) {
    Member(out, "firstNoKindAttribute");
    AppendInteger(out, report.firstNoKindAttribute);
  }
  Member(out, "formDropped");
  AppendUnsigned(out, report.formDropped);
  Member(out, "skippedBytes");
  AppendUnsigned(out, report.skippedBytes);
  Member(out, "line");
  const QJT_String readable = QJT_ReportLine(report);
  // Spelled as latin-1, which takes any byte, so the line cannot be refused whatever it holds.
  AppendString(out, static_cast<const char*>(readable), true);
  out += '}';
}

}  // namespace qjt::json
