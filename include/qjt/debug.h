// Trace dumps: put a dump in front of an interface to have every call written
// as a readable line to a trace file, then passed on unchanged. A dump owns
// only its trace file; it never owns the interface behind it. Not synchronised:
// one stream goes through a dump at a time.
#ifndef QJT_DEBUG_H
#define QJT_DEBUG_H

#include "qjt/export.h"
#include "qjt/interfaces.h"

// The dump functions; the class holds nothing.
class QJT_EXPORT QJT_Debug {
 public:
  QJT_Debug& operator=(const QJT_Debug&) { return *this; }      // nothing to assign
  QJT_Debug& operator=(QJT_Debug&&) noexcept { return *this; }  // nothing to assign

  // A new dump in front of "receiver", tracing to "path" (null, or a file
  // that cannot be opened: the dump only passes calls on). The caller owns
  // the dump and gives it back through RemoveDump.
  // REQUIRES: "receiver" is not null.
  static QJT_OutputInterface* AddDump(QJT_OutputInterface* receiver, const char* path);
  // The same in front of a consumer.
  static QJT_InputInterface* AddDump(QJT_InputInterface* receiver, const char* path);

  // If "dump" is a dump, deletes it (closing its file) and returns the
  // interface behind it; anything else, null included, comes back unchanged.
  static QJT_OutputInterface* RemoveDump(QJT_OutputInterface* dump);
  // The same for a dump in front of a consumer.
  static QJT_InputInterface* RemoveDump(QJT_InputInterface* dump);
};

#endif  // QJT_DEBUG_H
