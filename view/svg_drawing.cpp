// The SVG document: a white page, one group that maps the model into it (a
// translation and one scale, negative along y so that y points up), a group
// per object inside it and a legend in page units below. Coordinates are
// written less the drawing's lower left corner: exact, and small enough for
// a renderer's single precision.
#include "view/svg_drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "view/arc.h"
#include "view/number_text.h"

namespace qjt::view {
namespace {

// Builds the SVG text in one pass once the layout is known. DrawSvg first gathers the bounds of
// all geometries, since page size, scale and offsets depend on them, and then writes the header,
// the problem lines, the groups and the legend. Its two Writers append to the same string: one
// writes page units, the other subtracts the drawing's corner from model points. Whatever is
// written inside the transformed group, stroke widths and dashes included, is in model units and
// gets scaled with it.
constexpr double kMargin = 16;        // page units around the drawing
constexpr double kLegendHeight = 28;  // page units below it
constexpr double kPi = 3.14159265358979323846;

struct Colours {
  const char* colour;
  const char* name;
};
Colours ColoursOf(Style style) {
  switch (style) {
    case Style::kAdded:
      return {"#2e7d32", "added"};
    case Style::kModified:
      return {"#ef6c00", "modified"};
    case Style::kDeleted:
      return {"#c62828", "deleted"};
    case Style::kPlain:
      break;
  }
  return {"#1f5fa8", "geometry"};
}

void Escape(std::string& out, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      // The cast to unsigned char keeps bytes from 0x80 up, as in UTF-8 text, from comparing as
      // negative and turning into question marks.
      default:
        // Control characters other than tab and line end are not allowed in XML.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') {
          out += '?';
        } else {
          out += c;
        }
    }
  }
}

// Starts inside out, with the minimum at plus infinity and the maximum at minus infinity, so the
// first Add sets all four sides and Empty holds until then.
struct Bounds {
  double minX = std::numeric_limits<double>::infinity();
  double minY = std::numeric_limits<double>::infinity();
  double maxX = -std::numeric_limits<double>::infinity();
  double maxY = -std::numeric_limits<double>::infinity();

  void Add(double x, double y, double pad) {
    minX = std::min(minX, x - pad);
    minY = std::min(minY, y - pad);
    maxX = std::max(maxX, x + pad);
    maxY = std::max(maxY, y + pad);
  }
  bool Empty() const { return !(minX <= maxX); }
};

// Widens "bounds" by the points of every polyline, arcs with the points where
// they reach farthest along either axis, and half the stroke width.
void AddBounds(Bounds& bounds, const QJT_Geometry& geometry) {
  const double pad = std::fabs(static_cast<double>(geometry.GetWidth())) / 2;
  for (const QJT_Polyline* p = geometry.GetOutline(); p != nullptr; p = p->NextPolyline()) {
    const QJT_Vertex* previous = nullptr;
    for (const QJT_Vertex* v = p->FirstVertex(); v != nullptr; previous = v, v = v->NextVertex()) {
      bounds.Add(v->x, v->y, pad);
      ArcPath arc;
      if (!ArcOf(previous, *v, arc)) continue;
      // An arc can reach farthest only at its ends or at a multiple of 90 degrees. Each such angle
      // is taken relative to the start, brought into one turn, and used if it lies within the
      // sweep. An arc from 45 degrees sweeping 90 has 90 degrees at 45 along, so At(0.5) is added;
      // 0 degrees becomes 315 and is skipped.
      for (int quarter = 0; quarter < 8; ++quarter) {
        double along = quarter * kPi / 2 - arc.startAngle;
        along = std::fmod(along, 2 * kPi);
        if (along < 0) along += 2 * kPi;
        if (along <= arc.sweep) {
          const QJT_DPoint extreme = arc.At(along / arc.sweep);
          bounds.Add(extreme.x, extreme.y, pad);
        }
      }
    }
  }
}

class Writer {
 public:
  // Keeps a reference to the string, so several writers can take turns on one text. The origin
  // affects Point only; Number writes its value as it is.
  Writer(std::string& out, double originX, double originY) : out_(out), ox_(originX), oy_(originY) {}

  void Number(double v) { AppendNumber(out_, v); }
  void Point(double x, double y) {
    Number(x - ox_);
    out_ += ' ';
    Number(y - oy_);
  }

  // The path data of every polyline: a subpath each, closed for an area.
  void PathData(const QJT_Geometry& geometry) {
    const bool area = !geometry.IsPath();
    for (const QJT_Polyline* p = geometry.GetOutline(); p != nullptr; p = p->NextPolyline()) {
      const QJT_Vertex* previous = nullptr;
      for (const QJT_Vertex* v = p->FirstVertex(); v != nullptr; previous = v, v = v->NextVertex()) {
        ArcPath arc;
        // The first vertex opens the subpath. A later one is an arc only if its mean radius is
        // above zero, and otherwise is reached by a straight line.
        if (previous == nullptr) {
          out_ += 'M';
        } else if (ArcOf(previous, *v, arc) && arc.MeanRadius() > 0) {
          Arc(arc, *v);
          continue;
        } else {
          out_ += 'L';
        }
        Point(v->x, v->y);
      }
      // A polyline without vertices has written no M, so it must not get a Z either.
      if (area && p->FirstVertex() != nullptr) out_ += 'Z';
    }
  }

 private:
  // Counter-clockwise in the model is the positive angle direction of the
  // model's own coordinates, where the path is written: sweep flag 1.
  void Arc(const ArcPath& arc, const QJT_Point& end) {
    const double radius = arc.MeanRadius();
    auto command = [&](bool large, double x, double y) {
      out_ += 'A';
      Number(radius);
      out_ += ' ';
      Number(radius);
      // After the two radii come the axis rotation, the large arc flag and the sweep flag; only
      // the large arc flag varies here.
      out_ += large ? " 0 1 1 " : " 0 0 1 ";
      Point(x, y);
    };
    if (arc.sweep >= 2 * kPi) {  // a whole circle: SVG needs two halves
      // An SVG arc that ends where it starts is not drawn, so the circle goes to the opposite
      // point first and the command below brings it back.
      const QJT_DPoint half = arc.At(0.5);
      command(false, half.x, half.y);
    }
    // A sweep of 270 degrees sets the large arc flag. The second half of a whole circle is a half
    // turn and leaves it clear.
    command(arc.sweep > kPi && arc.sweep < 2 * kPi, end.x, end.y);
  }

  std::string& out_;
  double ox_, oy_;
};

}  // namespace

std::string DrawSvg(const std::vector<SvgGroup>& groups, const std::string& title,
                    const std::vector<std::string>& problems, const SvgLegend& legend,
                    const QJT_SvgSettings& settings) {
  Bounds bounds;
  for (const SvgGroup& group : groups) {
    for (const QJT_Geometry* g : group.geometries) AddBounds(bounds, *g);
  }
  // The lower limit of 64, also applied to the shorter side below, exceeds both margins together,
  // so the space left for the drawing stays positive.
  const double size = std::max(64, settings.size);
  const double legendHeight = legend.shown ? kLegendHeight : 0;
  // These values stand when there is nothing to draw: a page four times as wide as high, for the
  // message alone.
  double width = size, height = size / 4;
  double scale = 1, originX = 0, originY = 0, offsetX = 0, offsetY = 0;
  if (!bounds.Empty()) {
    const double spanX = bounds.maxX - bounds.minX, spanY = bounds.maxY - bounds.minY;
    // The longer side gets the full size and the other follows in proportion. At size 800, a
    // drawing 200 wide and 100 high gets a page of 800 by 400.
    if (spanY > spanX) {
      width = std::max(64.0, std::round(size * spanX / spanY));
      height = size;
    } else {
      // Here spanX is zero only if spanY is too, a single point without width, which gets a square
      // page.
      height = spanX > 0 ? std::max(64.0, std::round(size * spanY / spanX)) : size;
    }
    // The tighter direction decides, and a zero span sets no limit. For 200 by 100 on 800 by 400
    // the candidates are 3.84 and 3.68, so the scale is 3.68; if both spans are zero it falls back
    // to 1.
    const double inner = std::min(spanX > 0 ? (width - 2 * kMargin) / spanX : HUGE_VAL,
                                  spanY > 0 ? (height - 2 * kMargin) / spanY : HUGE_VAL);
    scale = std::isfinite(inner) ? inner : 1;
    originX = bounds.minX;
    originY = bounds.minY;
    // Centres the drawing. As y is flipped, offsetY is where its lower edge lands: in the same
    // example offsetX is 32 and offsetY 384, which puts the upper edge at 384 - 368 = 16, the
    // margin.
    offsetX = (width - spanX * scale) / 2;
    offsetY = height - (height - spanY * scale) / 2;
  }
  const double pageHeight = height + legendHeight;

  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
  Writer page(out, 0, 0);
  page.Number(width);
  out += "\" height=\"";
  page.Number(pageHeight);
  out += "\" viewBox=\"0 0 ";
  page.Number(width);
  out += ' ';
  page.Number(pageHeight);
  out += "\">\n<title>";
  Escape(out, title);
  out += "</title>\n";
  if (!problems.empty()) {
    out += "<desc>";
    for (const std::string& line : problems) {
      Escape(out, line);
      out += '\n';
    }
    out += "</desc>\n";
  }
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  if (bounds.Empty()) {
    out +=
        "<text x=\"50%\" y=\"50%\" text-anchor=\"middle\" dominant-baseline=\"middle\" "
        "font-family=\"sans-serif\" font-size=\"16\" fill=\"#555555\">no geometry to draw</text>\n";
  } else {
    out += "<g transform=\"translate(";
    page.Number(offsetX);
    out += ' ';
    page.Number(offsetY);
    out += ") scale(";
    page.Number(scale);
    out += ' ';
    page.Number(-scale);
    out += ")\" stroke-linejoin=\"round\" stroke-linecap=\"round\" fill-rule=\"evenodd\">\n";
    Writer model(out, originX, originY);
    // Strokes are scaled with the group, so a line one page unit wide needs the inverse: about
    // 0.27 model units at scale 3.68.
    const double hairline = 1 / scale;  // one page unit
    for (const SvgGroup& group : groups) {
      // An object without geometry gets no element here, though the legend still counts it.
      if (group.geometries.empty()) continue;
      const Colours colours = ColoursOf(group.style);
      out += "<g class=\"";
      out += colours.name;
      out += "\" stroke=\"";
      out += colours.colour;
      out += '"';
      if (group.style == Style::kDeleted) {
        out += " stroke-dasharray=\"";
        model.Number(6 * hairline);
        out += ' ';
        model.Number(4 * hairline);
        out += '"';
      }
      out += "><title>";
      Escape(out, group.title);
      out += "</title>\n";
      for (const QJT_Geometry* g : group.geometries) {
        out += "<path d=\"";
        model.PathData(*g);
        out += "\" stroke-width=\"";
        const double w = std::fabs(static_cast<double>(g->GetWidth()));
        // A zero width would make the stroke invisible, so it is drawn as a hairline.
        model.Number(w > 0 ? w : hairline);
        if (g->IsFilled()) {
          out += "\" fill=\"";
          out += colours.colour;
          out += "\" fill-opacity=\"0.35\"/>\n";
        } else {
          out += "\" fill=\"none\"/>\n";
        }
      }
      out += "</g>\n";
    }
    out += "</g>\n";
  }
  if (legend.shown) {
    out += "<g font-family=\"sans-serif\" font-size=\"12\" fill=\"#333333\">\n";
    const struct {
      Style style;
      int count;
    } items[] = {{Style::kAdded, legend.added},
                 {Style::kModified, legend.modified},
                 {Style::kDeleted, legend.deleted}};
    double x = kMargin;
    for (const auto& item : items) {
      const Colours colours = ColoursOf(item.style);
      out += "<rect x=\"";
      page.Number(x);
      out += "\" y=\"";
      // The legend lies in the band added below the drawing: the boxes span height + 8 to height +
      // 20 of its 28 units.
      page.Number(height + 8);
      out += "\" width=\"12\" height=\"12\" fill=\"";
      out += colours.colour;
      out += "\" fill-opacity=\"0.35\" stroke=\"";
      out += colours.colour;
      out += "\"/><text x=\"";
      page.Number(x + 18);
      out += "\" y=\"";
      page.Number(height + 18);
      out += "\">";
      out += colours.name;
      out += " (" + std::to_string(item.count) + ")</text>\n";
      // Fixed columns put the three entries at 16, 126 and 236.
      x += 110;
    }
    out += "</g>\n";
  }
  out += "</svg>\n";
  return out;
}

}  // namespace qjt::view
