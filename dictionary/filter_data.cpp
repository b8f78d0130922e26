// Filter data queries and the filter listing.
#include <cstdio>

#include "dictionary/listing_file.h"
#include "qjt/decoder.h"
#include "qjt/dictionary.h"

bool QJT_FilterData::GetBit(const unsigned char* const bits, int bit) const {
  return ((bits[bit / 8] >> (bit % 8)) & 1u) != 0;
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

// Domain 0 is never listed, and nothing separates two domains.
void cQJT_BufferDecoder::DumpFilter(const QJT_FilterData* filter, const char* path) const {
  qjt::ListingFile file = qjt::OpenListing(path);
  if (!file || filter == nullptr) return;
  std::FILE* out = file.get();
  using qjt::Stored;

  for (int i = 1; i < dtd->domainCount; ++i) {
    const QJT_DTDDomain& domain = dtd->domains[i];
    const QJT_FilterData& record = filter[i];
    const int base = i * 1000;
    std::fprintf(out, "%d Domain: %s Prefix: %s\n", i, Stored(domain.name), Stored(domain.prefix));

    std::fputs("\n    *** Allowed Objects and Attibutes ***\n", out);
    for (int j = 0; j < domain.objectCount; ++j) {
      if (!record.IsObjectAllowed(j)) continue;
      const QJT_DTDObject& object = domain.objects[j];
      std::fprintf(out, "    %d Object: %s\n", base + j, Stored(object.name));
      for (int k = 0; k < object.attributeCount; ++k) {
        if (!record.IsObjAttrAllowed(j, k)) continue;
        const int number = object.attributes[k];
        std::fprintf(out, "        %04d Attribute: %s\n", number, AttrName(number));
      }
    }

    if (!record.HasGlobalAttributes()) continue;
    std::fputs("\n    *** Allowed Global Attributes ***\n", out);
    for (int j = 0; j < domain.attributeCount; ++j) {
      if (!record.IsAttributeAllowed(j)) continue;
      const QJT_DTDAttribute& attribute = domain.attributes[j];
      std::fprintf(out, "    %d %-20s Type: %s\n", base + j, Stored(attribute.name), Stored(attribute.type));
    }
  }
}
