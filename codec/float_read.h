// Reading the floating numbers of a message. They are printed with "%.16g"
// in the C locale, so they are read back exactly as the C library's strtod
// reads them in the C locale, whatever locale the host has set.
#ifndef QJT_CODEC_FLOAT_READ_H
#define QJT_CODEC_FLOAT_READ_H

namespace qjt {

// Reads a floating number at "p" as strtod does in the C locale (the same
// value, out-of-range results included, and the same end) and leaves "p"
// after it. Where nothing converts, returns 0.0 and leaves "p" alone.
// REQUIRES: "p" points into a zero-terminated text; nothing past the NUL is
// read. Thread-safe; errno is left as it was.
double ReadDouble(const char*& p);

// Leaves "p" where ReadDouble leaves it, for a reader that only checks a
// text: the writer's usual form is passed over without converting it.
// REQUIRES: "end" points at the text's terminating NUL; nothing past it is
// read.
void SkipDouble(const char*& p, const char* end);

}  // namespace qjt

#endif  // QJT_CODEC_FLOAT_READ_H
