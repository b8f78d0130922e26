// qjt render: an SVG drawing of every geometry in the messages.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <string>

#include "cli/common_options.h"
#include "cli/dictionary_file.h"
#include "cli/files.h"
#include "cli/geometry_source.h"
#include "cli/subcommand.h"
#include "cli/tool_error.h"
#include "qjt/svg.h"

namespace qjt::cli::render {

namespace {

// Declare binds these fields to the command line; a default stands when its option is not given.
struct Options {
  GeometrySource source;
  std::string output;
  int size = 800;
  bool strict = false;
};

int Run(const Options& options) {
  // Declared before the collector, which is given a pointer to this object's DTD, so that it is
  // destroyed after the collector.
  const QJT_Dictionary dictionary = LoadDictionary(options.source.dictionary);
  QJT_SvgCollector collector(&dictionary.GetDTD(), options.source.check);
  for (const QJT_UID& uid : SelectedObjects(options.source)) collector.Select(uid);
  // A fault status does not stop the drawing: it is kept and returned at the end. An exception
  // leaves here, before the output is opened.
  int status = DecodeGeometry(options.source, dictionary, collector);
  QJT_SvgSettings settings;
  settings.size = options.size;
  settings.check = options.source.check;
  OutputFile output(options.output);
  output.Stream() << collector.Svg(settings);
  output.Commit();
  for (const std::string& problem : collector.Problems()) std::cerr << problem << "\n";
  // Problems alone leave the decoding status as it was; only with --strict do they turn it into
  // kFault.
  if (options.strict && !collector.Problems().empty()) status = kFault;
  return status;
}

}  // namespace

RunSubcommand Declare(CLI::App& command) {
  // Shared, because parsing fills the options after Declare has returned; the returned function
  // holds a copy of the pointer and so keeps them alive until it runs.
  auto options = std::make_shared<Options>();
  command.footer(
      "Draws every geometry of the messages' objects as SVG: arcs as arcs, holes cut out, paths stroked, "
      "filled areas filled, each object a group titled with its UID and type name, added, modified and "
      "deleted objects in their own colours, y pointing up. Each geometry is checked as check-geometry "
      "does; its problems go to standard error and into the drawing's description, and it is drawn "
      "all the same. Without geometry the drawing says so.");
  AddGeometrySource(command, options->source);
  command.add_option("--size", options->size, "Pixels along the drawing's longer side (default 800)")
      ->check(CLI::Range(64, 100000))
      ->option_text("N");
  command.add_flag("--strict", options->strict, "Exit 1 when a geometry has a problem");
  AddOutput(command, options->output);
  return [options] { return Run(*options); };
}

}  // namespace qjt::cli::render
