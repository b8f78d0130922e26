// The filter data's exported queries; the layout of its bits is in
// filter/filter_bits.h, its listing in dictionary/listings.cpp.
#include "filter/filter_bits.h"
#include "qjt/dictionary.h"

bool QJT_FilterData::GetBit(const unsigned char* const bits, int bit) const {
  return qjt::FilterBit(bits, bit);
}

bool QJT_FilterData::HasGlobalAttributes() const { return globalAttributes != nullptr; }

bool QJT_FilterData::IsAttributeAllowed(int attribute) const {
  return globalAttributes == nullptr || GetBit(globalAttributes, attribute);
}

bool QJT_FilterData::IsObjAttrAllowed(int object, int position) const {
  if (objectAttributes == nullptr || objectAttributes[object] == nullptr) return false;
  return GetBit(objectAttributes[object], position);
}

bool QJT_FilterData::IsObjectAllowed(int object) const { return GetBit(objects, object); }
