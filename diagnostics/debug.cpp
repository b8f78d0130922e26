#include "qjt/debug.h"

#include <cassert>

#include "diagnostics/input_dump.h"
#include "diagnostics/output_dump.h"

QJT_OutputInterface* QJT_Debug::AddDump(QJT_OutputInterface* receiver, const char* path) {
  assert(receiver != nullptr);
  return new qjt::QJT_OutputDump(receiver, path);
}

QJT_InputInterface* QJT_Debug::AddDump(QJT_InputInterface* receiver, const char* path) {
  assert(receiver != nullptr);
  return new qjt::QJT_InputDump(receiver, path);
}

QJT_OutputInterface* QJT_Debug::RemoveDump(QJT_OutputInterface* dump) {
  auto* traced = dynamic_cast<qjt::QJT_OutputDump*>(dump);
  if (traced == nullptr) return dump;
  QJT_OutputInterface* receiver = traced->Receiver();
  delete traced;
  return receiver;
}

QJT_InputInterface* QJT_Debug::RemoveDump(QJT_InputInterface* dump) {
  auto* traced = dynamic_cast<qjt::QJT_InputDump*>(dump);
  if (traced == nullptr) return dump;
  QJT_InputInterface* receiver = traced->Receiver();
  delete traced;
  return receiver;
}
