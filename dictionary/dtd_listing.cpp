// The dictionary listing: per domain its objects with their attributes and
// relations, its attribute table and its enumerators. Object lines number
// from domain index * 1000, not from the domain's base.
#include <cstdio>

#include "dictionary/listing_file.h"
#include "qjt/decoder.h"

// Writes nothing, and reports nothing, when no listing file could be opened.
void cQJT_BufferDecoder::DumpDTD(const char* path) const {
  qjt::ListingFile file = qjt::OpenListing(path);
  if (!file) return;
  std::FILE* out = file.get();
  using qjt::Stored;

  for (int i = 0; i < dtd->domainCount; ++i) {
    const QJT_DTDDomain& domain = dtd->domains[i];
    // The third object of domain 2 is listed as 2002, and so is its third attribute: the two
    // tables count separately from the same base.
    const int base = i * 1000;
    std::fprintf(out, "%d Domain: %s Prefix: %s\n", i, Stored(domain.name), Stored(domain.prefix));

    std::fputs("\n    *** Objects ***\n", out);
    for (int j = 0; j < domain.objectCount; ++j) {
      const QJT_DTDObject& object = domain.objects[j];
      std::fprintf(out, "    %d Object: %s\n", base + j, Stored(object.name));
      for (int k = 0; k < object.attributeCount; ++k) {
        const int number = object.attributes[k];
        // The number is printed as the object stores it, without adding "base", so it can name an
        // attribute of another domain. Padding makes 17 read 0017.
        std::fprintf(out, "        %04d Attribute: %s\n", number, AttrName(number));
      }
      for (int k = 0; k < object.relationCount; ++k) {
        const QJT_DTDRelation& relation = object.relations[k];
        std::fprintf(out, "        %04d Relation to: %04d %s\n", relation.number, relation.target,
                     ObjName(relation.target));
      }
    }

    std::fputs("\n    *** Attributes ***\n", out);
    for (int j = 0; j < domain.attributeCount; ++j) {
      const QJT_DTDAttribute& attribute = domain.attributes[j];
      // Short names are padded to 20 characters to align the types; a longer name is not cut and
      // pushes its type to the right.
      std::fprintf(out, "    %d %-20s Type: %s\n", base + j, Stored(attribute.name), Stored(attribute.type));
    }

    std::fputs("\n    *** Enumerators ***\n", out);
    for (int j = 0; j < domain.enumeratorCount; ++j) {
      const QJT_DTDEnumerator& enumerator = domain.enumerators[j];
      std::fprintf(out, "    %sE_%s\n", Stored(domain.prefix), Stored(enumerator.name));
      for (int k = 0; k < enumerator.valueCount; ++k) {
        // The position k is the value itself for a list but the bit number for a bit set, where
        // 002 stands for value 4.
        std::fprintf(out, "        %03d = %s_%s\n", k, Stored(enumerator.name), Stored(enumerator.values[k]));
      }
    }

    std::fputs("\n", out);
  }
}
