#include "view/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace qjt::view {

void AppendNumber(std::string& out, double value) {
  if (!std::isfinite(value) || value == 0) {
    out += '0';
    return;
  }
  // Arc points computed with sines and cosines land a rounding error away
  // from the whole numbers they often are.
  const double whole = std::round(value);
  if (std::fabs(value - whole) <= 1e-9) value = whole;
  if (value == 0) {
    out += '0';
    return;
  }
  char digits[32];
  std::to_chars_result done;
  if (std::fabs(value) < 9007199254740992.0 && value == std::trunc(value)) {
    done = std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(value));
  } else {
    done = std::to_chars(digits, digits + sizeof digits, value);
  }
  out.append(digits, done.ptr);
}

}  // namespace qjt::view
