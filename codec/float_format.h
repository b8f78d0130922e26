// Decimal spelling of the floating values of a message, independent of the
// process's locale: the "%.16g" text of the C locale when it reads back as
// the very same double, else the "%.17g" text, which always does. Infinities
// and NaN are spelled "inf", "-inf" and "nan".
#ifndef QJT_CODEC_FLOAT_FORMAT_H
#define QJT_CODEC_FLOAT_FORMAT_H

namespace qjt {

// Longest spelling, e.g. "-1.2345678901234567e-308".
constexpr int kDoubleMax = 24;

// Writes "v" at "dst" without a bound check and returns the end.
// REQUIRES: room for kDoubleMax bytes at "dst".
char* PutDouble(char* dst, double v);

}  // namespace qjt

#endif  // QJT_CODEC_FLOAT_FORMAT_H
