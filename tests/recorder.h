// Test consumer that turns every call it receives into one line of text, so
// a test can compare a whole stream with one literal.
#ifndef QJT_TESTS_RECORDER_H
#define QJT_TESTS_RECORDER_H

#include <cinttypes>
#include <cstdio>
#include <string>

#include "qjt/geometry.h"
#include "qjt/interfaces.h"

namespace qjt_test {

// Geometry as text: "kind=path|filled|none layer=L width=W" then each
// polyline as "[x,y x,y@cx,cy,r ...]".
inline std::string DescribeGeometry(const QJT_Geometry* g) {
  // A null pointer is recorded as "null" rather than read through, so such a call still leaves a
  // readable line.
  if (g == nullptr) return "null";
  // The path question is put first and decides alone. "none" stands for whatever is neither path
  // nor filled, so a closed but unfilled geometry reads "none", and an open and a closed path both
  // read "path".
  std::string s = g->IsPath() ? "path" : (g->IsFilled() ? "filled" : "none");
  s += " layer=" + std::to_string(g->GetLayer()) + " width=" + std::to_string(g->GetWidth());
  // The walk starts at the outline and follows the links to the further polylines; with no outline
  // the text ends after the width.
  for (const QJT_Polyline* p = g->GetOutline(); p != nullptr; p = p->NextPolyline()) {
    s += " [";
    for (const QJT_Vertex* v = p->FirstVertex(); v != nullptr; v = v->NextVertex()) {
      // The blank goes before each vertex but the first, giving "[0,0 100,0@50,0,50 0,0]" for an
      // outline whose second vertex carries an arc.
      if (v != p->FirstVertex()) s += ' ';
      s += std::to_string(v->x) + "," + std::to_string(v->y);
      QJT_Arc arc;
      if (v->GetArcData(arc)) {
        s += "@" + std::to_string(arc.center.x) + "," + std::to_string(arc.center.y) + "," +
             std::to_string(arc.radius);
      }
    }
    s += "]";
  }
  return s;
}

// Each handler formats its name, without the "On", and its arguments, then passes the line to Add.
// A test that needs other evidence derives from this class and overrides single handlers; those
// then leave no line in the log unless they call the base.
class Recorder : public QJT_InputInterface {
 public:
  std::string log;
  int startResult = 0;  // returned by OnStartTransaction

  int OnStartTransaction(unsigned short cp) override {
    // The line is logged whatever startResult is, so a start answered with an error still shows in
    // the log.
    return Add("StartTransaction(" + N(cp) + ")", startResult);
  }
  int OnEndTransaction(unsigned short cp) override { return Add("EndTransaction(" + N(cp) + ")"); }
  int OnStartCommand(short cp, unsigned short id) override {
    return Add("StartCommand(" + N(cp) + "," + N(id) + ")");
  }
  int OnEndCommand() override { return Add("EndCommand"); }
  int OnAddObject(QJT_UID u) override { return Add("AddObject(" + U(u) + ")"); }
  int OnDeleteObject(QJT_UID u) override { return Add("DeleteObject(" + U(u) + ")"); }
  int OnModifyObject(QJT_UID u) override { return Add("ModifyObject(" + U(u) + ")"); }
  int OnEndObjectUpdate() override { return Add("EndObjectUpdate"); }
  int OnSetAttributeChar(short a, char v) override {
    // Whether plain char is signed depends on the platform. Through signed char the byte 0x80
    // reads -128 everywhere, not 128 on some.
    return Add("Char(" + N(a) + "," + N(static_cast<signed char>(v)) + ")");
  }
  int OnSetAttributeShort(short a, short v) override { return Add("Short(" + N(a) + "," + N(v) + ")"); }
  int OnSetAttributeLong(short a, std::int32_t v) override { return Add("Long(" + N(a) + "," + N(v) + ")"); }
  int OnSetAttributeString(short a, const char* v) override {
    return Add("String(" + N(a) + "," + T(v) + ")");
  }
  int OnSetAttributeDouble(short a, double v) override { return Add("Double(" + N(a) + "," + D(v) + ")"); }
  int OnSetAttributePoint(short a, QJT_Point v) override {
    return Add("Point(" + N(a) + "," + N(v.x) + "," + N(v.y) + ")");
  }
  int OnSetAttributeDateTime(short a, const char* v) override {
    return Add("DateTime(" + N(a) + "," + T(v) + ")");
  }
  int OnSetAttributeBool(short a, bool v) override {
    return Add("Bool(" + N(a) + "," + (v ? "true" : "false") + ")");
  }
  int OnSetAttributeMeasure(short a, QJT_Measure v) override {
    return Add("Measure(" + N(a) + "," + N(v.value) + ")");
  }
  int OnSetAttributeDMeasure(short a, QJT_DMeasure v) override {
    return Add("DMeasure(" + N(a) + "," + D(v.value) + ")");
  }
  int OnSetAttributeAngle(short a, QJT_Angle v) override {
    return Add("Angle(" + N(a) + "," + N(v.value) + ")");
  }
  int OnSetAttributeUID(short a, QJT_UID v) override { return Add("UID(" + N(a) + "," + U(v) + ")"); }
  int OnDeleteAttribute(short a) override { return Add("DeleteAttribute(" + N(a) + ")"); }
  int OnAddChildRelation(QJT_UID u) override { return Add("Child(" + U(u) + ")"); }
  int OnAddStrongChildRelation(QJT_UID u) override { return Add("StrongChild(" + U(u) + ")"); }
  int OnAddParentRelation(QJT_UID u) override { return Add("Parent(" + U(u) + ")"); }
  int OnAddStrongParentRelation(QJT_UID u) override { return Add("StrongParent(" + U(u) + ")"); }
  int OnDeleteRelation(QJT_UID u) override { return Add("DeleteRelation(" + U(u) + ")"); }
  // The geometry is turned into text during the call and no pointer is kept, so the log stays
  // valid once the geometry is gone.
  int OnAddGeometry(QJT_Geometry* g) override { return Add("Geometry(" + DescribeGeometry(g) + ")"); }
  int OnDeleteGeometry() override { return Add("DeleteGeometry"); }

 private:
  // Every line ends in a newline, the last one too, so an expected literal must end in one as
  // well.
  int Add(const std::string& line, int result = 0) {
    log += line;
    log += '\n';
    return result;
  }
  // Meant for integers: std::to_string would cut a double to six decimals, which is why doubles go
  // through D.
  template <typename T>
  static std::string N(T v) {
    return std::to_string(v);
  }
  static std::string U(QJT_UID u) { return std::to_string(u.type) + ":" + std::to_string(u.id); }
  static std::string T(const char* v) { return v == nullptr ? "(null)" : std::string(v); }
  // Seventeen significant digits tell any two different finite doubles apart: 0.1 reads
  // 0.10000000000000001, and -0.0 keeps its sign as "-0". The longest such text has 24 characters,
  // so the buffer suffices.
  static std::string D(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
  }
};

}  // namespace qjt_test

#endif  // QJT_TESTS_RECORDER_H
