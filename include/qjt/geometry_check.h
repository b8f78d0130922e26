// The geometry check (view component, library qjt::view): what is wrong with
// a geometry and where, as the polyline (0 the outline, 1 the first hole, ...)
// and the vertex (from 0) at which it shows. The check reads the geometry
// only and keeps nothing; it may run on several threads at once. Arcs run
// as <qjt/geometry_text.h> says. Its cost is O(n log n) in the vertices
// (and chords of linearised arcs).
#ifndef QJT_GEOMETRY_CHECK_H
#define QJT_GEOMETRY_CHECK_H

#include <string>
#include <vector>

#include <memory>

#include "qjt/dictionary.h"
#include "qjt/geometry.h"
#include "qjt/geometry_text.h"
#include "qjt/input_base.h"
#include "qjt/types.h"
#include "qjt/view_export.h"

// What is wrong.
enum class QJT_GeometryFault {
  kArcOffCircle,       // an end point of the arc ending at the vertex is off its circle
  kNotClosed,          // a closed or filled geometry's polyline ends away from its start
  kZeroLengthSegment,  // the vertex repeats the one before it (or an arc of radius 0)
  kSelfCrossing,       // the polyline crosses or touches itself at this segment
  kHoleCrossing,       // the hole crosses or touches another polyline at this segment
  kHoleOutside,        // the hole lies outside the outline
  kOrientation,        // the outline turns clockwise, or a hole counter-clockwise
};

// One finding. "vertex" is the vertex that ends the segment in question
// (for kNotClosed the last vertex, for kHoleOutside 0).
struct QJT_GeometryProblem {
  QJT_GeometryFault fault = QJT_GeometryFault::kArcOffCircle;  // what is wrong
  int polyline = 0;                                            // where: 0 the outline, 1 the first hole, ...
  int vertex = 0;                                              // the vertex of that polyline, from 0
  std::string text;  // one line: "polyline 0 vertex 2: arc-off-circle: ..." with the figures
};

// What the check allows and reports.
struct QJT_GeometryCheckSettings {
  // How far (in coordinate units) an arc's end point may lie from the circle
  // of its centre and radius: 1 covers end points rounded to the grid.
  double arcTolerance = 1.0;
  // How arcs are linearised for the crossing and inside tests.
  double tolerance = QJT_kDefaultTolerance;
  // The most chords an arc is cut into for those tests, which keeps their
  // cost in proportion to the vertices whatever the radii (a message of
  // large arcs costs no more than one of that many vertices each). A whole
  // turn of radius r is then followed within r * 5e-6 where the tolerance
  // asks for less.
  int maxChordsPerArc = 1024;
  // Whether kOrientation is reported: the outline should turn
  // counter-clockwise and the holes clockwise (interior on the left).
  bool orientation = true;
};

// Appends to "problems" what is wrong with "geometry" and returns whether
// nothing was. Every geometry is checked for arcs and zero-length segments;
// a closed or filled one also for closure, crossings, holes and orientation.
// Crossings are found by a sweep that stops at the first crossing, so at most
// one kSelfCrossing per polyline and one kHoleCrossing are reported.
// REQUIRES: settings.tolerance > 0.
QJT_VIEW_EXPORT bool QJT_CheckGeometry(
    const QJT_Geometry& geometry, std::vector<QJT_GeometryProblem>& problems,
    const QJT_GeometryCheckSettings& settings = QJT_GeometryCheckSettings());

// The fault's stable name: "arc-off-circle", "not-closed", "zero-length-segment",
// "self-crossing", "hole-crossing", "hole-outside", "orientation".
QJT_VIEW_EXPORT const char* QJT_GeometryFaultName(QJT_GeometryFault fault);

// +1 when the ring "polyline" (closed by a straight segment where it is not)
// encloses its area counter-clockwise, -1 clockwise, 0 when its signed area,
// arcs counted exactly, is 0.
QJT_VIEW_EXPORT int QJT_RingOrientation(const QJT_Polyline& polyline);

// A consumer that checks every geometry of a decoded stream as it arrives and
// keeps only the problems found, each as one line naming its object: "object
// (1000, 1) Cable geometry 0: polyline 0 vertex 2: not-closed: ...". The type
// name comes from the dictionary. One thread at a time.
class QJT_VIEW_EXPORT QJT_GeometryStreamCheck : public QJT_InputBase {
 public:
  // "dtd" (not owned, may be null: no type names) must outlive the check.
  explicit QJT_GeometryStreamCheck(const QJT_DTD* dtd = nullptr,
                                   const QJT_GeometryCheckSettings& settings = QJT_GeometryCheckSettings());
  ~QJT_GeometryStreamCheck() override;
  QJT_GeometryStreamCheck(const QJT_GeometryStreamCheck&) = delete;
  QJT_GeometryStreamCheck& operator=(const QJT_GeometryStreamCheck&) = delete;

  // Checks only the object "object" (may be called again for more); by
  // default every object's geometry is checked.
  void Select(QJT_UID object);
  // Whether the object whose calls are coming in is selected (false outside
  // an object and after a deletion).
  bool InSelectedObject() const;
  // The object whose calls are coming in: "(1000, 1) Cable".
  const std::string& CurrentObject() const;

  // The problems found so far, in the order received.
  const std::vector<std::string>& Problems() const;
  // How many geometries of selected objects were checked.
  int GeometryCount() const;

  int OnAddObject(QJT_UID object) override;
  int OnModifyObject(QJT_UID object) override;
  int OnDeleteObject(QJT_UID object) override;
  int OnEndObjectUpdate() override;
  int OnAddGeometry(QJT_Geometry* geometry) override;

 private:
  struct State;
  std::unique_ptr<State> state;
};

#endif  // QJT_GEOMETRY_CHECK_H
