// QJT_JsonLoadDictionary: the QJT_DTD layout in JSON, declared through
// QJT_DictionaryBuilder in document order, so that every problem the builder
// or its check reports maps back to the JSON value it came from.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "dictionary/numbering.h"
#include "json/json_error.h"
#include "qjt/dictionary_builder.h"
#include "qjt/json.h"

namespace {

using Json = nlohmann::json;
using qjt::json::At;
using qjt::json::CheckKeys;
using qjt::json::Fail;
using qjt::json::List;
using qjt::json::Member;
using qjt::json::Name;
using qjt::json::Ref;
using qjt::schema::Kind;

// The JSON location of what "problem" is about.
std::string Location(const QJT_DictionaryProblem& p) {
  // A problem tied to no domain has no place in the document. The empty text tells the loader to
  // leave out the "field" part of its message.
  if (p.domain < 0) return "";
  std::string where = "domains[" + std::to_string(p.domain) + "]";
  if (p.entry < 0) return where;
  // The table picks the list that "entry" counts in, and a negative "item" means the entry as a
  // whole. Domain 1, table kObject, entry 2, item 0 gives "domains[1].objects[2].attributes[0]";
  // with item -1 it ends at "objects[2]".
  switch (p.table) {
    case QJT_DictionaryTable::kDomain:
      return where;
    case QJT_DictionaryTable::kObject:
      where += ".objects[" + std::to_string(p.entry) + "]";
      return p.item < 0 ? where : where + ".attributes[" + std::to_string(p.item) + "]";
    case QJT_DictionaryTable::kRelation:
      where += ".objects[" + std::to_string(p.entry) + "]";
      return p.item < 0 ? where : where + ".relations[" + std::to_string(p.item) + "]";
    case QJT_DictionaryTable::kAttribute:
      // Unlike the other tables, an attribute's entry is not used as a list position directly:
      // DeclaredPosition first turns it, with its domain, into one.
      return where + ".attributes[" + std::to_string(qjt::DeclaredPosition(p.domain, p.entry)) + "]";
    case QJT_DictionaryTable::kEnumerator:
      where += ".enumerators[" + std::to_string(p.entry) + "]";
      return p.item < 0 ? where : where + ".values[" + std::to_string(p.item) + "]";
  }
  return where;
}

// Feeds the document to "builder" in three passes over the domains. The code relies on Fail not
// returning: after a failed test it goes on to use the very value that was refused.
void Declare(const Json& doc, QJT_DictionaryBuilder& builder) {
  // The fallback handed to each List call. It is declared out here so that references to it stay
  // valid through all three passes.
  const Json empty = Json::array();
  CheckKeys(doc, "document", {"domains"});
  const Json* domains = Member(doc, "domains");
  if (domains == nullptr || !domains->is_array()) Fail("domains", "expected the list of domains");
  // Enumerated types and attributes first, then object types, then their
  // relations: each may name what a later domain declares.
  for (std::size_t d = 0; d < domains->size(); ++d) {
    const Json& domain = (*domains)[d];
    const std::string where = At("domains", d);
    CheckKeys(domain, where, {"name", "prefix", "base", "objects", "attributes", "enumerators"});
    const auto index = static_cast<std::int32_t>(d);
    if (const Json* base = Member(domain, "base")) {
      const std::int64_t value = qjt::json::Integer(*base, Kind::kLong, where + ".base");
      // The base is only checked, never used: a domain's position decides its numbers. The third
      // domain, index 2, may state 2000 and nothing else.
      if (value != index * qjt::kNumbersPerDomain) {
        Fail(where + ".base", std::to_string(value) + " is not the domain's index times 1000 (" +
                                  std::to_string(index * qjt::kNumbersPerDomain) + "); leave it out");
      }
    }
    builder.AddDomain(index, Name(domain, "prefix", where), Name(domain, "name", where));
    const Json& enumerators = List(domain, "enumerators", where, empty);
    for (std::size_t e = 0; e < enumerators.size(); ++e) {
      const std::string at = At(where + ".enumerators", e);
      const Json& enumerator = enumerators[e];
      CheckKeys(enumerator, at, {"name", "values", "kind"});
      std::vector<std::string> values;
      const Json& list = List(enumerator, "values", at, empty);
      for (std::size_t v = 0; v < list.size(); ++v) {
        if (!list[v].is_string()) Fail(At(at + ".values", v), "expected a text");
        values.push_back(list[v].get<std::string>());
      }
      // An enumerator without a "kind" is declared with kind 0.
      std::int64_t kind = 0;
      if (const Json* k = Member(enumerator, "kind"))
        kind = qjt::json::Integer(*k, Kind::kLong, at + ".kind");
      builder.AddEnumerator(index, Name(enumerator, "name", at), static_cast<QJT_EnumeratorKind>(kind),
                            values);
    }
    const Json& attributes = List(domain, "attributes", where, empty);
    for (std::size_t a = 0; a < attributes.size(); ++a) {
      const std::string at = At(where + ".attributes", a);
      CheckKeys(attributes[a], at, {"name", "type"});
      builder.AddAttribute(index, Name(attributes[a], "name", at), Name(attributes[a], "type", at));
    }
  }
  // Second pass: the attributes of all domains are declared by now, so an object type in the first
  // domain may refer to one in the last.
  for (std::size_t d = 0; d < domains->size(); ++d) {
    const std::string where = At("domains", d);
    const Json& objects = List((*domains)[d], "objects", where, empty);
    for (std::size_t o = 0; o < objects.size(); ++o) {
      const std::string at = At(where + ".objects", o);
      CheckKeys(objects[o], at, {"name", "attributes", "relations"});
      std::vector<QJT_EntryRef> refs;
      const Json& list = List(objects[o], "attributes", at, empty);
      for (std::size_t a = 0; a < list.size(); ++a) refs.push_back(Ref(list[a], At(at + ".attributes", a)));
      builder.AddObject(static_cast<std::int32_t>(d), Name(objects[o], "name", at), refs);
    }
  }
  // Third pass: every object type is declared, so a target may come later in the document or be
  // the object type itself. The keys of each object were already checked in the second pass.
  for (std::size_t d = 0; d < domains->size(); ++d) {
    const std::string where = At("domains", d);
    const Json& objects = List((*domains)[d], "objects", where, empty);
    for (std::size_t o = 0; o < objects.size(); ++o) {
      const std::string at = At(where + ".objects", o);
      const Json& relations = List(objects[o], "relations", at, empty);
      for (std::size_t r = 0; r < relations.size(); ++r) {
        const std::string rat = At(at + ".relations", r);
        CheckKeys(relations[r], rat, {"number", "target"});
        const Json* number = Member(relations[r], "number");
        const Json* target = Member(relations[r], "target");
        if (number == nullptr || target == nullptr) Fail(rat, "a relation needs \"number\" and \"target\"");
        // The object type is named by its full number, which its position gives.
        const QJT_EntryRef self(static_cast<std::int32_t>(d * qjt::kNumbersPerDomain + o));
        // For the fifth object type of domain 1, "self" is 1 * 1000 + 4 = 1004. This holds only
        // while the second pass adds object types in document order, without skipping one.
        builder.AddRelation(
            self, static_cast<std::int32_t>(qjt::json::Integer(*number, Kind::kLong, rat + ".number")),
            Ref(*target, rat + ".target"));
      }
    }
  }
}

}  // namespace

bool QJT_JsonLoadDictionary(std::string_view text, QJT_Dictionary* out, std::vector<std::string>* problems) {
  return QJT_JsonLoadDictionary(text, out, problems, false);
}

// Reports in two ways: a fault in the JSON itself ends the load with that single message, while
// the builder's findings are all listed together.
bool QJT_JsonLoadDictionary(std::string_view text, QJT_Dictionary* out, std::vector<std::string>* problems,
                            bool allowDrops) {
  std::vector<std::string> found;
  bool built = false;
  try {
    const Json doc = qjt::json::ParseDocument(text);
    QJT_DictionaryBuilder builder;
    builder.SetAllowDrops(allowDrops);
    // "out" is not touched until Build, so a text that fails in parsing or here leaves the
    // caller's dictionary as it was.
    Declare(doc, builder);
    std::vector<QJT_DictionaryProblem> checked;
    built = builder.Build(out, &checked);
    // Runs after a successful build too, since warnings may remain. Callers must judge success by
    // the return value, not by an empty problem list.
    for (const QJT_DictionaryProblem& p : checked) {
      const std::string where = Location(p);
      found.push_back((where.empty() ? "" : "field \"" + where + "\": ") +
                      (builder.StopsBuild(p) ? "" : "warning: ") + p.message);
    }
  } catch (const qjt::json::JsonError& e) {
    // Only JsonError is turned into a message; any other exception, such as std::bad_alloc, passes
    // on to the caller.
    found.push_back(e.what());
    built = false;
  }
  // Replaces what the caller's list held, so a load without findings leaves it empty.
  if (problems != nullptr) *problems = std::move(found);
  return built;
}
