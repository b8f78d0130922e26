// qjt check-geometry: what is wrong with the messages' geometries, and where.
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
#include "qjt/geometry_check.h"

namespace qjt::cli::check_geometry {

namespace {

struct Options {
  GeometrySource source;
  std::string output;
  bool anyOrientation = false;
};

// Takes its own copy of the options, since the next steps change it and the caller's shared one
// should stay as parsed.
int Run(Options options) {
  const QJT_Dictionary dictionary = LoadDictionary(options.source.dictionary);
  // The flag is the negative of the check: without --any-orientation the orientation check is on.
  options.source.check.orientation = !options.anyOrientation;
  QJT_GeometryStreamCheck check(&dictionary.GetDTD(), options.source.check);
  // The selection has to be complete before DecodeGeometry starts feeding the check.
  for (const QJT_UID& uid : SelectedObjects(options.source)) check.Select(uid);
  int status = DecodeGeometry(options.source, dictionary, check);
  // Opened only once decoding is over, so a ToolError thrown there comes before the output is
  // touched.
  OutputFile output(options.output);
  for (const std::string& problem : check.Problems()) output.Stream() << problem << "\n";
  output.Commit();
  // The summary goes to standard error, so the output holds problem lines and nothing else.
  std::cerr << check.GeometryCount() << " geometries checked, " << check.Problems().size() << " problems\n";
  // Raises the status but never clears it: a fault met while decoding still counts when no
  // geometry has a problem.
  if (!check.Problems().empty()) status = kFault;
  return status;
}

}  // namespace

// CLI11 fills the options after this function has returned, so they live in a shared_ptr that the
// returned callable keeps alive.
RunSubcommand Declare(CLI::App& command) {
  auto options = std::make_shared<Options>();
  command.footer(
      "Writes one line per problem: the object, the geometry, the polyline (0 the outline) and vertex, "
      "the problem's name (arc-off-circle, not-closed, zero-length-segment, self-crossing, "
      "hole-crossing, hole-outside, orientation) and its figures. Exits 1 when there is one.");
  AddGeometrySource(command, options->source);
  command.add_flag("--any-orientation", options->anyOrientation,
                   "Accept outlines that turn clockwise and holes that turn counter-clockwise");
  AddOutput(command, options->output);
  return [options] { return Run(*options); };
}

}  // namespace qjt::cli::check_geometry
