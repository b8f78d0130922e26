// The two listings of a decoder: the dictionary listing (per domain its
// objects with their attributes and relations, its attribute table and its
// enumerators) and the filter listing (what a filter data allows, in the
// same line formats). Object and attribute lines number from domain index
// * 1000, not from the domain's base.
#include "core/text_out.h"
#include "dictionary/numbering.h"
#include "qjt/decoder.h"
#include "qjt/dictionary.h"

namespace {

using qjt::TextOut;

// Stored texts are listed as they are; a null one prints as nothing.
const char* Stored(const char* text) { return text != nullptr ? text : ""; }

// The number listed for entry "j" of domain "i".
int Listed(int i, int j) { return i * qjt::kNumbersPerDomain + j; }

// The lines both listings share.
void DomainLine(TextOut& out, int i, const QJT_DTDDomain& domain) {
  out.Print("%d Domain: %s Prefix: %s\n", i, Stored(domain.name), Stored(domain.prefix));
}
void ObjectLine(TextOut& out, int i, int j, const QJT_DTDObject& object) {
  out.Print("    %d Object: %s\n", Listed(i, j), Stored(object.name));
}
void ObjectAttributeLine(TextOut& out, int number, const char* name) {
  out.Print("        %04d Attribute: %s\n", number, name);
}
void AttributeLine(TextOut& out, int i, int j, const QJT_DTDAttribute& attribute) {
  out.Print("    %d %-20s Type: %s\n", Listed(i, j), Stored(attribute.name), Stored(attribute.type));
}

// The dictionary listing of "dtd", names looked up by "decoder".
void ListDTD(const cQJT_BufferDecoder& decoder, const QJT_DTD& dtd, TextOut& out) {
  if (!out.IsOpen()) return;
  for (int i = 0; i < dtd.domainCount; ++i) {
    const QJT_DTDDomain& domain = dtd.domains[i];
    DomainLine(out, i, domain);

    out.Put("\n    *** Objects ***\n");
    for (int j = 0; j < domain.objectCount; ++j) {
      const QJT_DTDObject& object = domain.objects[j];
      ObjectLine(out, i, j, object);
      for (int k = 0; k < object.attributeCount; ++k) {
        const int number = object.attributes[k];
        ObjectAttributeLine(out, number, decoder.AttrName(number));
      }
      for (int k = 0; k < object.relationCount; ++k) {
        const QJT_DTDRelation& relation = object.relations[k];
        out.Print("        %04d Relation to: %04d %s\n", relation.number, relation.target,
                  decoder.ObjName(relation.target));
      }
    }

    out.Put("\n    *** Attributes ***\n");
    for (int j = 0; j < domain.attributeCount; ++j) AttributeLine(out, i, j, domain.attributes[j]);

    out.Put("\n    *** Enumerators ***\n");
    for (int j = 0; j < domain.enumeratorCount; ++j) {
      const QJT_DTDEnumerator& enumerator = domain.enumerators[j];
      out.Print("    %sE_%s\n", Stored(domain.prefix), Stored(enumerator.name));
      for (int k = 0; k < enumerator.valueCount; ++k) {
        out.Print("        %03d = %s_%s\n", k, Stored(enumerator.name), Stored(enumerator.values[k]));
      }
    }

    out.Put("\n");
  }
}

// What "filter" allows of "dtd". Domain 0 is never listed, and nothing
// separates two domains.
void ListFilter(const cQJT_BufferDecoder& decoder, const QJT_DTD& dtd, const QJT_FilterData* filter,
                TextOut& out) {
  if (!out.IsOpen() || filter == nullptr) return;
  for (int i = 1; i < dtd.domainCount; ++i) {
    const QJT_DTDDomain& domain = dtd.domains[i];
    const QJT_FilterData& record = filter[i];
    DomainLine(out, i, domain);

    // The heading's spelling ("Attibutes") is part of the fixed listing
    // format that readers of these files match: do not correct it.
    out.Put("\n    *** Allowed Objects and Attibutes ***\n");
    for (int j = 0; j < domain.objectCount; ++j) {
      if (!record.IsObjectAllowed(j)) continue;
      const QJT_DTDObject& object = domain.objects[j];
      ObjectLine(out, i, j, object);
      for (int k = 0; k < object.attributeCount; ++k) {
        if (!record.IsObjAttrAllowed(j, k)) continue;
        const int number = object.attributes[k];
        ObjectAttributeLine(out, number, decoder.AttrName(number));
      }
    }

    if (!record.HasGlobalAttributes()) continue;
    out.Put("\n    *** Allowed Global Attributes ***\n");
    for (int j = 0; j < domain.attributeCount; ++j) {
      if (record.IsAttributeAllowed(j)) AttributeLine(out, i, j, domain.attributes[j]);
    }
  }
}

}  // namespace

void cQJT_BufferDecoder::DumpDTD(const char* path) const {
  TextOut out(path);
  ListDTD(*this, *dtd, out);
}

void cQJT_BufferDecoder::DumpDTD(QJT_String& listing) const {
  TextOut out(listing);
  ListDTD(*this, *dtd, out);
}

void cQJT_BufferDecoder::DumpDTD(const QJT_TextSink& listing) const {
  TextOut out(listing);
  ListDTD(*this, *dtd, out);
}

void cQJT_BufferDecoder::DumpFilter(const QJT_FilterData* filter, const char* path) const {
  TextOut out(path);
  ListFilter(*this, *dtd, filter, out);
}

void cQJT_BufferDecoder::DumpFilter(const QJT_FilterData* filter, QJT_String& listing) const {
  TextOut out(listing);
  ListFilter(*this, *dtd, filter, out);
}

void cQJT_BufferDecoder::DumpFilter(const QJT_FilterData* filter, const QJT_TextSink& listing) const {
  TextOut out(listing);
  ListFilter(*this, *dtd, filter, out);
}
