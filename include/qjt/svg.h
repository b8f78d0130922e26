// SVG drawings of geometry (view component, library qjt::view): one
// QJT_Geometry, or every geometry of a decoded stream collected by
// QJT_SvgCollector. Arcs are SVG arcs (as <qjt/geometry_text.h> says how they
// run), holes are cut out by the even-odd fill rule, a path is stroked, a
// closed geometry outlined and a filled one filled, each with its width as the
// stroke width (0: a hairline). The view box fits the drawing with one scale
// for both axes, y pointing up. A geometry that fails QJT_CheckGeometry is
// still drawn; its problems are listed in the drawing's description (its
// desc element), one a line. Coordinates
// are written relative to the drawing's corner, so the full 32-bit range
// comes out as finite numbers. Drawing is linear in the vertices.
#ifndef QJT_SVG_H
#define QJT_SVG_H

#include <memory>
#include <string>
#include <vector>

#include "qjt/dictionary.h"
#include "qjt/geometry.h"
#include "qjt/geometry_check.h"
#include "qjt/input_base.h"
#include "qjt/types.h"
#include "qjt/view_export.h"

// How a drawing is made.
struct QJT_SvgSettings {
  int size = 800;                   // pixels along the longer side of the drawing (at least 64)
  QJT_GeometryCheckSettings check;  // how each geometry is checked
};

// The SVG document of "geometry" alone.
QJT_VIEW_EXPORT std::string QJT_GeometrySvg(const QJT_Geometry& geometry,
                                            const QJT_SvgSettings& settings = QJT_SvgSettings());

// A consumer that collects the objects of a decoded stream and their
// geometries (copies: each geometry is lent for its call only), then draws
// them: one group per object titled with its UID, its type name from the
// dictionary and what the stream does to it (added, modified, deleted, each
// in its own style), and a legend. Memory grows with the vertices received.
// One thread at a time.
class QJT_VIEW_EXPORT QJT_SvgCollector : public QJT_InputBase {
 public:
  // "dtd" (not owned, may be null: no type names) must outlive the collector.
  explicit QJT_SvgCollector(const QJT_DTD* dtd = nullptr,
                            const QJT_GeometryCheckSettings& check = QJT_GeometryCheckSettings());
  ~QJT_SvgCollector() override;
  QJT_SvgCollector(const QJT_SvgCollector&) = delete;
  QJT_SvgCollector& operator=(const QJT_SvgCollector&) = delete;

  // Collects only the object "object" (may be called again for more); by
  // default every object is collected.
  void Select(QJT_UID object);

  // The drawing of everything collected; with nothing to draw, an empty
  // drawing that says so.
  std::string Svg(const QJT_SvgSettings& settings = QJT_SvgSettings()) const;
  // Each problem of a collected geometry, as "object (1000, 1) Cable geometry
  // 0: polyline 0 vertex 2: ...", in the order received.
  const std::vector<std::string>& Problems() const;
  // How many geometries were collected.
  int GeometryCount() const;

  int OnAddObject(QJT_UID object) override;
  int OnModifyObject(QJT_UID object) override;
  int OnDeleteObject(QJT_UID object) override;
  int OnEndObjectUpdate() override;
  int OnAddGeometry(QJT_Geometry* geometry) override;
  int OnDeleteGeometry() override;

 private:
  struct State;
  std::unique_ptr<State> state;
};

#endif  // QJT_SVG_H
