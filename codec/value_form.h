// Whether a value's text has the form its attribute's kind is read in: the
// judgement the parser makes while it reads a value (codec/parser.cpp), made
// here on a value already cut out of the text, for a reader that looks at a
// message without delivering it. The parser's test holds the two to one
// answer over a table of values and kinds.
#ifndef QJT_CODEC_VALUE_FORM_H
#define QJT_CODEC_VALUE_FORM_H

#include <cstdint>

namespace qjt {

// True when the value between "value" and "end" (a value record's content,
// escapes kept) is read in "kind" (a code of dictionary/kind_table.h) without
// a value_form fault: the parser would deliver it. Every text fits a text
// kind; kKindNone fits nothing. REQUIRES: "end" points at the value's "}" or
// at the NUL that ends the text.
bool ValueFits(std::uint8_t kind, const char* value, const char* end);

}  // namespace qjt

#endif  // QJT_CODEC_VALUE_FORM_H
