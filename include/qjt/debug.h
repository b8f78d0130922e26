// Trace dumps: put a dump in front of an interface to have every call written
// as a readable line to a trace (a file, a QJT_String or a QJT_TextSink),
// then passed on unchanged. A dump owns only its trace file; it never owns
// the interface behind it, nor the string or sink it writes to, which must
// outlive it. The trace text is the same whichever it goes to. Not
// synchronised: one stream goes through a dump at a time.
#ifndef QJT_DEBUG_H
#define QJT_DEBUG_H

#include "qjt/export.h"
#include "qjt/interfaces.h"
#include "qjt/string.h"
#include "qjt/text_sink.h"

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
  // The same, tracing into "trace": emptied now, then appended to at the end
  // of every command and transaction and when the dump is removed.
  static QJT_OutputInterface* AddDump(QJT_OutputInterface* receiver, QJT_String& trace);
  static QJT_InputInterface* AddDump(QJT_InputInterface* receiver, QJT_String& trace);
  // The same, handing the trace to "trace" at those points.
  // REQUIRES: "trace.write" is not null.
  static QJT_OutputInterface* AddDump(QJT_OutputInterface* receiver, const QJT_TextSink& trace);
  static QJT_InputInterface* AddDump(QJT_InputInterface* receiver, const QJT_TextSink& trace);

  // If "dump" is a dump, deletes it (closing its file) and returns the
  // interface behind it; anything else, null included, comes back unchanged.
  static QJT_OutputInterface* RemoveDump(QJT_OutputInterface* dump);
  // The same for a dump in front of a consumer.
  static QJT_InputInterface* RemoveDump(QJT_InputInterface* dump);
};

#endif  // QJT_DEBUG_H
