// The SVG document behind QJT_GeometrySvg and QJT_SvgCollector: groups of
// geometries, each in one of the styles, fitted into one view box.
#ifndef QJT_VIEW_SVG_DRAWING_H
#define QJT_VIEW_SVG_DRAWING_H

#include <string>
#include <vector>

#include "qjt/geometry.h"
#include "qjt/svg.h"

namespace qjt::view {

enum class Style { kPlain, kAdded, kModified, kDeleted };

struct SvgGroup {
  std::string title;
  Style style = Style::kPlain;
  std::vector<const QJT_Geometry*> geometries;  // not owned
};

struct SvgLegend {
  bool shown = false;
  int added = 0, modified = 0, deleted = 0;  // objects of each kind
};

// The whole document. "title" and each problem line are plain text.
std::string DrawSvg(const std::vector<SvgGroup>& groups, const std::string& title,
                    const std::vector<std::string>& problems, const SvgLegend& legend,
                    const QJT_SvgSettings& settings);

}  // namespace qjt::view

#endif  // QJT_VIEW_SVG_DRAWING_H
