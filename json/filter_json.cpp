// QJT_JsonLoadFilter: the allowed object types and the domains' global
// attribute sets, chosen through QJT_FilterBuilder one JSON entry per choice,
// so that every problem the builder reports maps back to its entry.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "json/json_error.h"
#include "qjt/filter_builder.h"
#include "qjt/json.h"

namespace {

using Json = nlohmann::json;
using qjt::json::At;
using qjt::json::CheckKeys;
using qjt::json::Fail;
using qjt::json::List;
using qjt::json::Member;
using qjt::json::Ref;

// Each reference is read under its own path, so a bad third entry of "objects[0].attributes" is
// reported at "objects[0].attributes[2]". Order and duplicates are kept, because
// QJT_JsonLoadFilter turns a refused item's index straight back into a position in this list.
std::vector<QJT_EntryRef> Refs(const Json& list, const std::string& where) {
  std::vector<QJT_EntryRef> refs;
  for (std::size_t i = 0; i < list.size(); ++i) refs.push_back(Ref(list[i], At(where, i)));
  return refs;
}

// Makes the choices of "doc" on "builder"; "places" receives the JSON path of
// each choice, in the order made (the builder's call numbers).
void Choose(const Json& doc, QJT_FilterBuilder& builder, std::vector<std::string>& places) {
  // List hands back a reference to this array when a list is absent or null, so it has to outlive
  // both loops.
  const Json empty = Json::array();
  CheckKeys(doc, "document", {"objects", "domains"});
  const Json& objects = List(doc, "objects", "", empty);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const std::string where = At("objects", i);
    const Json& entry = objects[i];
    // One push goes with one builder call, in the same order, since a problem's call number
    // indexes this vector; a push without a call would shift all later places.
    places.push_back(where);
    if (!entry.is_object()) {
      builder.AllowObject(Ref(entry, where));
      continue;
    }
    CheckKeys(entry, where, {"type", "attributes"});
    const Json* type = Member(entry, "type");
    if (type == nullptr) Fail(where, "missing \"type\": the object type's name or number");
    const Json* attributes = Member(entry, "attributes");
    // Absent or null attributes allow the type as a whole, while an empty list still goes to
    // RestrictAttributes, with no references.
    if (attributes == nullptr) {
      builder.AllowObject(Ref(*type, where + ".type"));
    } else {
      if (!attributes->is_array()) Fail(where + ".attributes", "expected a list");
      builder.RestrictAttributes(Ref(*type, where + ".type"), Refs(*attributes, where + ".attributes"));
    }
  }
  const Json& domains = List(doc, "domains", "", empty);
  for (std::size_t i = 0; i < domains.size(); ++i) {
    const std::string where = At("domains", i);
    CheckKeys(domains[i], where, {"domain", "attributes"});
    const Json* domain = Member(domains[i], "domain");
    if (domain == nullptr) Fail(where, "missing \"domain\": the domain's name or index");
    places.push_back(where);
    // Unlike an object entry, a domain without attributes passes an empty list here.
    builder.SetGlobalAttributes(Ref(*domain, where + ".domain"),
                                Refs(List(domains[i], "attributes", where, empty), where + ".attributes"));
  }
}

}  // namespace

// A JsonError from parsing or from Choose ends the load before Build, so *out is not written and
// that one problem is reported.
bool QJT_JsonLoadFilter(std::string_view text, const QJT_DTD& dtd, QJT_FilterBits* out,
                        std::vector<std::string>* problems) {
  std::vector<std::string> found;
  bool built = false;
  try {
    const Json doc = qjt::json::ParseDocument(text);
    QJT_FilterBuilder builder(dtd);
    std::vector<std::string> places;
    Choose(doc, builder, places);
    std::vector<QJT_FilterProblem> refused;
    built = builder.Build(out, &refused);
    for (const QJT_FilterProblem& p : refused) {
      std::string where =
          p.call >= 0 && static_cast<std::size_t>(p.call) < places.size() ? places[p.call] : "";
      // Call 2 with places[2] "domains[0]" and item 1 gives "domains[0].attributes[1]"; a call
      // number outside places leaves the message without a field.
      if (!where.empty() && p.item >= 0) where += ".attributes[" + std::to_string(p.item) + "]";
      found.push_back((where.empty() ? "" : "field \"" + where + "\": ") + p.message);
    }
  } catch (const qjt::json::JsonError& e) {
    found.push_back(e.what());
    built = false;
  }
  // The caller's list is replaced, not appended to, so it comes back empty when nothing was found.
  if (problems != nullptr) *problems = std::move(found);
  return built;
}
