// The filter data's exported queries; its listing is in
// dictionary/listings.cpp.
#include "qjt/dictionary.h"

bool QJT_FilterData::GetBit(const unsigned char* const bits, int bit) const {
  return ((bits[bit / 8] >> (bit % 8)) & 1u) != 0;
}

bool QJT_FilterData::HasGlobalAttributes() const { return globalAttributes != nullptr; }

bool QJT_FilterData::IsAttributeAllowed(int attribute) const {
  // Without a global set each attribute passes.
  return globalAttributes == nullptr || GetBit(globalAttributes, attribute);
}

bool QJT_FilterData::IsObjAttrAllowed(int object, int position) const {
  // The opposite default: an object without a set of its own has no attribute allowed.
  if (objectAttributes == nullptr || objectAttributes[object] == nullptr) return false;
  return GetBit(objectAttributes[object], position);
}

// Reads the set directly, so "objects" must be present before this is called.
bool QJT_FilterData::IsObjectAllowed(int object) const { return GetBit(objects, object); }
