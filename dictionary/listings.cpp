// The two listings of a decoder: the dictionary listing (per domain its
// objects with their attributes and relations, its attribute table and its
// enumerators) and the filter listing (what a filter data allows, in the
// same line formats). Object and attribute lines number from domain index
// * 1000, not from the domain's base.
#include <cstdio>
#include <memory>

#include "dictionary/numbering.h"
#include "qjt/decoder.h"
#include "qjt/dictionary.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using ListingFile = std::unique_ptr<std::FILE, FileCloser>;

// Opens "path" for writing, replacing any content; null when it cannot be
// opened (or "path" is null), which the listings do not report.
ListingFile OpenListing(const char* path) {
  return ListingFile(path != nullptr ? std::fopen(path, "w") : nullptr);
}

// Stored texts are listed as they are; a null one prints as nothing.
const char* Stored(const char* text) { return text != nullptr ? text : ""; }

// The number listed for entry "j" of domain "i".
int Listed(int i, int j) { return i * qjt::kNumbersPerDomain + j; }

// The lines both listings share.
void DomainLine(std::FILE* out, int i, const QJT_DTDDomain& domain) {
  std::fprintf(out, "%d Domain: %s Prefix: %s\n", i, Stored(domain.name), Stored(domain.prefix));
}
void ObjectLine(std::FILE* out, int i, int j, const QJT_DTDObject& object) {
  std::fprintf(out, "    %d Object: %s\n", Listed(i, j), Stored(object.name));
}
void ObjectAttributeLine(std::FILE* out, int number, const char* name) {
  std::fprintf(out, "        %04d Attribute: %s\n", number, name);
}
void AttributeLine(std::FILE* out, int i, int j, const QJT_DTDAttribute& attribute) {
  std::fprintf(out, "    %d %-20s Type: %s\n", Listed(i, j), Stored(attribute.name), Stored(attribute.type));
}

}  // namespace

void cQJT_BufferDecoder::DumpDTD(const char* path) const {
  ListingFile file = OpenListing(path);
  if (!file) return;
  std::FILE* out = file.get();

  for (int i = 0; i < dtd->domainCount; ++i) {
    const QJT_DTDDomain& domain = dtd->domains[i];
    DomainLine(out, i, domain);

    std::fputs("\n    *** Objects ***\n", out);
    for (int j = 0; j < domain.objectCount; ++j) {
      const QJT_DTDObject& object = domain.objects[j];
      ObjectLine(out, i, j, object);
      for (int k = 0; k < object.attributeCount; ++k) {
        const int number = object.attributes[k];
        ObjectAttributeLine(out, number, AttrName(number));
      }
      for (int k = 0; k < object.relationCount; ++k) {
        const QJT_DTDRelation& relation = object.relations[k];
        std::fprintf(out, "        %04d Relation to: %04d %s\n", relation.number, relation.target,
                     ObjName(relation.target));
      }
    }

    std::fputs("\n    *** Attributes ***\n", out);
    for (int j = 0; j < domain.attributeCount; ++j) AttributeLine(out, i, j, domain.attributes[j]);

    std::fputs("\n    *** Enumerators ***\n", out);
    for (int j = 0; j < domain.enumeratorCount; ++j) {
      const QJT_DTDEnumerator& enumerator = domain.enumerators[j];
      std::fprintf(out, "    %sE_%s\n", Stored(domain.prefix), Stored(enumerator.name));
      for (int k = 0; k < enumerator.valueCount; ++k) {
        std::fprintf(out, "        %03d = %s_%s\n", k, Stored(enumerator.name), Stored(enumerator.values[k]));
      }
    }

    std::fputs("\n", out);
  }
}

// Domain 0 is never listed, and nothing separates two domains.
void cQJT_BufferDecoder::DumpFilter(const QJT_FilterData* filter, const char* path) const {
  ListingFile file = OpenListing(path);
  if (!file || filter == nullptr) return;
  std::FILE* out = file.get();

  for (int i = 1; i < dtd->domainCount; ++i) {
    const QJT_DTDDomain& domain = dtd->domains[i];
    const QJT_FilterData& record = filter[i];
    DomainLine(out, i, domain);

    // The heading's spelling ("Attibutes") is part of the fixed listing
    // format that readers of these files match: do not correct it.
    std::fputs("\n    *** Allowed Objects and Attibutes ***\n", out);
    for (int j = 0; j < domain.objectCount; ++j) {
      if (!record.IsObjectAllowed(j)) continue;
      const QJT_DTDObject& object = domain.objects[j];
      ObjectLine(out, i, j, object);
      for (int k = 0; k < object.attributeCount; ++k) {
        if (!record.IsObjAttrAllowed(j, k)) continue;
        const int number = object.attributes[k];
        ObjectAttributeLine(out, number, AttrName(number));
      }
    }

    if (!record.HasGlobalAttributes()) continue;
    std::fputs("\n    *** Allowed Global Attributes ***\n", out);
    for (int j = 0; j < domain.attributeCount; ++j) {
      if (record.IsAttributeAllowed(j)) AttributeLine(out, i, j, domain.attributes[j]);
    }
  }
}
