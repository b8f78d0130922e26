// What qjt render and qjt check-geometry read: the messages of one file,
// decoded with a dictionary, through a filter and for chosen objects only,
// into a consumer that looks at their geometry.
#ifndef QJT_CLI_GEOMETRY_SOURCE_H
#define QJT_CLI_GEOMETRY_SOURCE_H

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "qjt/dictionary_builder.h"
#include "qjt/geometry_check.h"
#include "qjt/interfaces.h"
#include "qjt/types.h"

namespace qjt::cli {

struct GeometrySource {
  std::string input;
  std::string dictionary;
  std::string filter;
  std::string table;
  std::vector<std::string> objects;  // "--object TYPE,ID", each
  QJT_GeometryCheckSettings check;
};

// Declares FILE, --dictionary, --filter, --object, --table and
// --arc-tolerance on "command", bound to "source".
void AddGeometrySource(CLI::App& command, GeometrySource& source);

// The objects of "--object", each "TYPE,ID". Throws ToolError for a bad one.
std::vector<QJT_UID> SelectedObjects(const GeometrySource& source);

// Decodes every message of the input with "dictionary" into "consumer"
// (through the filter, if one is given). Returns kDone, or kFault when a
// message had a fault, each reported on standard error.
int DecodeGeometry(const GeometrySource& source, const QJT_Dictionary& dictionary,
                   QJT_InputInterface& consumer);

}  // namespace qjt::cli

#endif  // QJT_CLI_GEOMETRY_SOURCE_H
