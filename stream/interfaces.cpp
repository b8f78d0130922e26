#include "qjt/interfaces.h"

// Defined here so that the interfaces' vtables and type information live in
// the library, where the dumps' run-time type checks look for them.
QJT_OutputInterface::~QJT_OutputInterface() = default;
QJT_InputInterface::~QJT_InputInterface() = default;
