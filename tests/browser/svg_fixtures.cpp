// Writes the SVG fixtures of the browser test into the folder given as the
// only argument: outline.svg (a filled outline with an arc and a hole),
// arcs.svg (a path of three arcs) and message.svg (a stream of several
// objects). test_svg_in_browser.py knows their coordinates.
#include <fstream>
#include <iostream>
#include <string>

#include "qjt/svg.h"
#include "shapes.h"
#include "testing/feed.h"

namespace {

using qjt_test::Shape;
using qjt_test::V;

bool Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: svg_fixtures DIR\n";
    return 2;
  }
  const std::string dir = argv[1];
  // x 0..1250 (the arc bulges out to the right), y 0..500, no width.
  auto outline = Shape(QJT_Geometry::geom_filled,
                       {{V(0, 0), V(1000, 0), V(1000, 500, 1000, 250, 250), V(0, 500), V(0, 0)},
                        {V(200, 100), V(200, 400), V(600, 400), V(600, 100), V(200, 100)}});
  // Three half circles below the x axis: x -10..610, y -110..10 with the width.
  auto arcs = Shape(QJT_Geometry::geom_path,
                    {{V(0, 0), V(200, 0, 100, 0, 100), V(400, 0, 300, 0, 100), V(600, 0, 500, 0, 100)}}, 20);

  QJT_SvgCollector collector;
  qjt_test::Feed feed(&collector, 7);
  feed.StartTransaction();
  feed.StartCommand(1, 1);
  feed.AddObject(QJT_UID(1000, 1));  // x 0..100, y 0..100
  feed.AddGeometry(
      Shape(QJT_Geometry::geom_filled, {{V(0, 0), V(100, 0), V(100, 100), V(0, 100), V(0, 0)}}).get());
  feed.EndObjectUpdate();
  feed.ModifyObject(QJT_UID(1000, 2));  // x 200..300
  feed.AddGeometry(
      Shape(QJT_Geometry::geom_filled, {{V(200, 0), V(300, 0), V(300, 100), V(200, 100), V(200, 0)}}).get());
  feed.EndObjectUpdate();
  feed.DeleteObject(QJT_UID(1000, 3));
  feed.EndCommand();
  feed.EndTransaction();

  const bool ok = Write(dir + "/outline.svg", QJT_GeometrySvg(*outline)) &&
                  Write(dir + "/arcs.svg", QJT_GeometrySvg(*arcs)) &&
                  Write(dir + "/message.svg", collector.Svg());
  if (!ok) std::cerr << "svg_fixtures: cannot write into " << dir << "\n";
  return ok ? 0 : 1;
}
