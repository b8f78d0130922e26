// Numbers as the view component's texts (SVG, WKT, GeoJSON) spell them: the
// shortest digits that read back to the same double, no exponent for whole
// numbers below 2^53 (a value within 1e-9 of one is written as it), and 0 for
// what is not finite, so every text stays readable by those formats' readers.
#ifndef QJT_VIEW_NUMBER_TEXT_H
#define QJT_VIEW_NUMBER_TEXT_H

#include <string>

namespace qjt::view {

void AppendNumber(std::string& out, double value);

}  // namespace qjt::view

#endif  // QJT_VIEW_NUMBER_TEXT_H
