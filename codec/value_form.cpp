/*
 * Runs the readers of the value's kind over its text with one cursor and drops what they read; the
 * value fits only if the cursor stops exactly at the end and the wide flag is still false.
 */
#include "codec/value_form.h"

#include "codec/float_read.h"
#include "dictionary/kind_table.h"
#include "format/base64.h"

namespace qjt {

bool ValueFits(std::uint8_t kind, const char* value, const char* end) {
  const char* p = value;
  bool wide = false;
  switch (kind) {
    case kKindChar:
      cBase64::GetCharChecked(p, wide);
      break;
    case kKindShort:
      cBase64::GetShortChecked(p, wide);
      break;
    case kKindLong:
    case kKindMeasure:
    case kKindAngle:
      cBase64::GetLongChecked(p, wide);
      break;
    case kKindString:
    case kKindDateTime:
      return true;
    case kKindDouble:
    case kKindDMeasure:
      // Takes no wide flag, so only where the reading stops decides.
      ReadDouble(p);
      break;
    case kKindPoint:
      cBase64::GetLongChecked(p, wide);
      if (p == end || *p != ',') return false;
      ++p;
      cBase64::GetLongChecked(p, wide);
      break;
    case kKindUID:
      cBase64::GetShortChecked(p, wide);
      if (p == end || *p != ',') return false;
      ++p;
      cBase64::GetIdChecked(p, wide);
      break;
    case kKindBool:
      // Empty fits as well as "1"; at "0" the cursor stays short of the end, so it is refused.
      if (p != end && *p == '1') ++p;
      break;
    default:
      return false;
  }
  return p == end && !wide;
}

}  // namespace qjt
