// Where a listing or a trace goes when it is not written to a file: a
// caller's function, handed the text in pieces, in order, together with the
// caller's "context". A piece holds no NUL and is valid for that call only.
// A listing hands its text on once, when it is complete; a trace at the end
// of every command and transaction and when its dump is removed. The
// function is called on the thread that writes the listing or the trace.
#ifndef QJT_TEXT_SINK_H
#define QJT_TEXT_SINK_H

#include <cstddef>

// A caller's function and what it is handed with each piece of text.
struct QJT_TextSink {
  // Receives "length" bytes at "text". REQUIRES: not null.
  void (*write)(void* context, const char* text, std::size_t length);
  void* context;  // passed to "write" as it is; not owned
};

#endif  // QJT_TEXT_SINK_H
