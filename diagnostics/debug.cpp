/*
 * Puts a tracing wrapper in front of a receiver and takes it off again. Each AddDump hands its
 * target to NewDump, which builds the TextOut and the dump around it. The caller uses the returned
 * dump in place of the receiver and later gives it to RemoveDump, which deletes it and returns the
 * receiver.
 */
#include "qjt/debug.h"

#include <cassert>

#include "diagnostics/input_dump.h"
#include "diagnostics/output_dump.h"

namespace {

// The forwarding reference keeps a QJT_String non-const; a const one would convert to const char*
// and be opened as a path.
template <typename Dump, typename Receiver, typename Target>
Dump* NewDump(Receiver* receiver, Target&& target) {
  assert(receiver != nullptr);
  return new Dump(receiver, qjt::TextOut(target));
}

}  // namespace

QJT_OutputInterface* QJT_Debug::AddDump(QJT_OutputInterface* receiver, const char* path) {
  return NewDump<qjt::QJT_OutputDump>(receiver, path);
}

QJT_OutputInterface* QJT_Debug::AddDump(QJT_OutputInterface* receiver, QJT_String& trace) {
  return NewDump<qjt::QJT_OutputDump>(receiver, trace);
}

QJT_OutputInterface* QJT_Debug::AddDump(QJT_OutputInterface* receiver, const QJT_TextSink& trace) {
  return NewDump<qjt::QJT_OutputDump>(receiver, trace);
}

QJT_InputInterface* QJT_Debug::AddDump(QJT_InputInterface* receiver, const char* path) {
  return NewDump<qjt::QJT_InputDump>(receiver, path);
}

QJT_InputInterface* QJT_Debug::AddDump(QJT_InputInterface* receiver, QJT_String& trace) {
  return NewDump<qjt::QJT_InputDump>(receiver, trace);
}

QJT_InputInterface* QJT_Debug::AddDump(QJT_InputInterface* receiver, const QJT_TextSink& trace) {
  return NewDump<qjt::QJT_InputDump>(receiver, trace);
}

QJT_OutputInterface* QJT_Debug::RemoveDump(QJT_OutputInterface* dump) {
  auto* traced = dynamic_cast<qjt::QJT_OutputDump*>(dump);
  // Null, or a receiver that is not an output dump, comes back unchanged.
  if (traced == nullptr) return dump;
  QJT_OutputInterface* receiver = traced->Receiver();
  delete traced;
  return receiver;
}

QJT_InputInterface* QJT_Debug::RemoveDump(QJT_InputInterface* dump) {
  auto* traced = dynamic_cast<qjt::QJT_InputDump*>(dump);
  if (traced == nullptr) return dump;
  // Fetched before the delete, which also flushes the trace and closes its file.
  QJT_InputInterface* receiver = traced->Receiver();
  delete traced;
  return receiver;
}
