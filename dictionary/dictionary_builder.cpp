// QJT_DictionaryBuilder keeps the declarations as written (names unresolved).
// Build resolves the references, lays the result out as a QJT_DTD over the
// builder's own texts, checks that view and copies it into a QJT_Dictionary,
// so the checked dictionary and the built one are the same structures.
#include "qjt/dictionary_builder.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dictionary/numbering.h"
#include "dictionary/quoted.h"

namespace {

using Kind = QJT_DictionaryProblemKind;
using qjt::Quoted;
using Table = QJT_DictionaryTable;
using Text = std::optional<std::string>;

// A null text stays distinct from an empty one: Copy turns null into an empty optional, and View
// turns that back into null. QJT_CheckDictionary reports the two differently. View's pointer
// refers into the optional's own string, so it holds only while that text is neither changed nor
// destroyed.
Text Copy(const char* text) { return text != nullptr ? Text(text) : Text(); }
const char* View(const Text& text) { return text ? text->c_str() : nullptr; }

}  // namespace

// Holds what the Add calls were given, with copied texts and references still in the form the
// caller wrote. Attribute and object numbers are not stored: they follow from the position, domain
// index times 1000 plus place in the vector. Entries may therefore only be appended; removing or
// reordering one would renumber those after it and break both name indexes.
struct QJT_DictionaryBuilder::Declarations {
  struct Attribute {
    Text name;
    Text type;
  };
  struct Enumerator {
    Text name;
    std::int32_t kind;
    std::vector<std::string> values;
  };
  struct Relation {
    // The relation's own number, kept as given and not checked here. The target is resolved only
    // in Build, so it may name an object type that is declared later.
    std::int32_t number;
    QJT_EntryRef target;
  };
  struct Object {
    Text name;
    std::vector<QJT_EntryRef> attributes;
    std::vector<Relation> relations;
  };
  struct Domain {
    // False for the gaps that AddDomain opens: declaring domain 3 first creates entries 0 to 2 as
    // well, which hold nothing and refuse entries until they are declared themselves.
    bool declared = false;
    Text prefix;
    Text name;
    std::vector<Attribute> attributes;
    std::vector<Object> objects;
    std::vector<Enumerator> enumerators;
  };

  // The numbers of the named entries by name, in declaration order.
  using NameIndex = std::unordered_map<std::string, std::vector<std::int32_t>>;

  std::vector<Domain> domains;  // by domain index
  NameIndex attributeNames;
  NameIndex objectNames;
  // Faults found while declaring. They stay for the builder's lifetime, and Build copies them, so
  // a later Build reports them again and is stopped by them again.
  std::vector<QJT_DictionaryProblem> errors;
  bool allowDrops = false;  // SetAllowDrops

  // Fills the two fields that do not vary here: dropsValues is false and the other entry is -1.
  // The kinds recorded through this method stop a build by their kind alone, so the false flag
  // does not let them pass.
  void Error(Kind kind, std::int32_t domain, Table table, std::int32_t entry, std::int32_t item,
             std::int32_t number, std::string name, std::string message) {
    errors.push_back(QJT_DictionaryProblem{kind, false, domain, table, entry, item, number, -1,
                                           std::move(name), std::move(message)});
  }

  std::string Where(std::int32_t d) const {
    const Text& name = domains[static_cast<std::size_t>(d)].name;
    return "domain " + std::to_string(d) + (name ? " " + Quoted(View(name)) : std::string()) + ": ";
  }

  // The declared domain "d", or null with an error for "what".
  Domain* Declared(std::int32_t d, Table table, const char* name, const char* what) {
    // The range test guards the index, and the flag then rules out gaps. The returned pointer
    // refers into "domains" and is valid only until AddDomain next resizes that vector.
    if (d >= 0 && d < static_cast<std::int32_t>(domains.size()) &&
        domains[static_cast<std::size_t>(d)].declared) {
      return &domains[static_cast<std::size_t>(d)];
    }
    Error(Kind::kUnknownNumber, d, table, -1, -1, d, name != nullptr ? name : "",
          std::string(what) + " " + Quoted(name) + " is declared in domain " + std::to_string(d) +
              ", which is not declared");
    return nullptr;
  }

  // Whether domain "d" can take one more entry of a table now holding "count".
  bool HasRoom(std::int32_t d, std::size_t count, Table table, const char* name, const char* what) {
    // Computed in 64 bits, then held against two limits. The domain's 1000 numbers are one; the
    // highest number, 32767, is the other and bites only in domain 32: its entry at count 767 gets
    // 32767 and fits, while count 768 would give 32768 and is refused.
    const std::int64_t number =
        static_cast<std::int64_t>(d) * qjt::kNumbersPerDomain + static_cast<std::int64_t>(count);
    if (count < static_cast<std::size_t>(qjt::kNumbersPerDomain) && number <= qjt::kHighestNumber)
      return true;
    Error(Kind::kInvalid, d, table, static_cast<std::int32_t>(count), -1, static_cast<std::int32_t>(number),
          name != nullptr ? name : "",
          Where(d) + what + " " + Quoted(name) + " would have number " + std::to_string(number) +
              ", beyond the domain's last number");
    return false;
  }

  // The attribute number "ref" stands for, seen from domain "home"; -1 with
  // "errorKind" and "error" set when it leads nowhere.
  std::int32_t AttributeNumber(const QJT_EntryRef& ref, std::int32_t home, Kind& errorKind,
                               std::string& error) const {
    return Find(ref, home, errorKind, error, "attribute", attributeNames,
                [](const Domain& domain) { return domain.attributes.size(); });
  }

  std::int32_t ObjectNumber(const QJT_EntryRef& ref, std::int32_t home, Kind& errorKind,
                            std::string& error) const {
    return Find(ref, home, errorKind, error, "object type", objectNames,
                [](const Domain& domain) { return domain.objects.size(); });
  }

  // Shared search for attributes and object types; "count" tells which of a domain's tables a
  // number must lie in. On success "errorKind" and "error" are left untouched, so callers may read
  // them only after a -1.
  template <typename Count>
  std::int32_t Find(const QJT_EntryRef& ref, std::int32_t home, Kind& errorKind, std::string& error,
                    const char* what, const NameIndex& names, Count count) const {
    if (!ref.byName) {
      // Number 2005 splits into domain 2 and local index 5, and is accepted when that domain's
      // table has at least six entries. A gap domain has empty tables, so a number in it is
      // refused without a look at its flag. The tests run left to right, so the domain is indexed
      // only after its bound is checked.
      const std::int32_t d = qjt::DomainIndex(ref.number);
      const std::int32_t l = qjt::LocalIndex(ref.number);
      if (ref.number >= 0 && d < static_cast<std::int32_t>(domains.size()) &&
          static_cast<std::size_t>(l) < count(domains[static_cast<std::size_t>(d)])) {
        return ref.number;
      }
      errorKind = Kind::kUnknownNumber;
      error = std::string(what) + " " + std::to_string(ref.number) + ", which is not declared";
      return -1;
    }

    // The home domain's entries of that name if there are any, else all.
    const auto it = names.find(ref.name);
    // Say one name has numbers 1004 and 2007. Seen from domain 2 only 2007 is kept, and the name
    // is clear. Seen from domain 3 neither is at home, so both come back and the name is
    // ambiguous. Two entries of that name in the home domain are ambiguous too.
    std::vector<std::int32_t> matches;
    if (it != names.end()) {
      for (std::int32_t number : it->second) {
        if (qjt::DomainIndex(number) == home) matches.push_back(number);
      }
      if (matches.empty()) matches = it->second;
    }
    if (matches.size() == 1) return matches.front();
    errorKind = matches.empty() ? Kind::kUnknownName : Kind::kAmbiguousName;
    // Sorted for the message only: the index lists numbers in order of declaration, which need not
    // be ascending when domains are filled in turns.
    std::sort(matches.begin(), matches.end());
    std::string places;
    for (std::int32_t number : matches) places += (places.empty() ? "" : ", ") + std::to_string(number);
    error = std::string(what) + " \"" + ref.name + "\", which " +
            (matches.empty() ? std::string("no domain declares") : "names " + places);
    return -1;
  }
};

namespace {

std::string RefText(const QJT_EntryRef& ref) {
  return ref.byName ? "\"" + ref.name + "\"" : std::to_string(ref.number);
}

}  // namespace

// The four kinds listed mean that a declaration or reference could not be carried out as written,
// so they stop a build whatever their flag says. For the other kinds dropsValues decides: a
// duplicate name lets the build go on, an attribute type that names no kind does not.
bool QJT_DictionaryProblemStopsBuild(const QJT_DictionaryProblem& problem) {
  switch (problem.kind) {
    case Kind::kUnknownName:
    case Kind::kUnknownNumber:
    case Kind::kAmbiguousName:
    case Kind::kInvalid:
      return true;
    default:
      return problem.dropsValues;
  }
}

// The constructor, moves and destructor are defined here because creating or destroying a
// Declarations needs the complete struct above.
QJT_DictionaryBuilder::QJT_DictionaryBuilder() : declarations(new Declarations) {}
QJT_DictionaryBuilder::QJT_DictionaryBuilder(QJT_DictionaryBuilder&& other) noexcept = default;
QJT_DictionaryBuilder& QJT_DictionaryBuilder::operator=(QJT_DictionaryBuilder&& other) noexcept = default;
QJT_DictionaryBuilder::~QJT_DictionaryBuilder() = default;

// Domains may be declared in any order. A refusal records an error and returns -1 instead of
// throwing, and Build later fails because of it, so a caller may ignore the result here and look
// at Build's problems.
std::int32_t QJT_DictionaryBuilder::AddDomain(std::int32_t index, const char* prefix, const char* name) {
  Declarations& decl = *declarations;
  if (index < 0 || index > qjt::kLastDomain) {
    decl.Error(Kind::kInvalid, index, Table::kDomain, -1, -1, index, name != nullptr ? name : "",
               "domain " + std::to_string(index) + " " + Quoted(name) + ": a domain index lies in 0..32");
    return -1;
  }
  if (static_cast<std::size_t>(index) >= decl.domains.size())
    decl.domains.resize(static_cast<std::size_t>(index) + 1);
  // This reference must be taken after the resize above, which can move the domains to new
  // storage.
  Declarations::Domain& domain = decl.domains[static_cast<std::size_t>(index)];
  // The first declaration wins: a second one changes neither texts nor tables, and only the error
  // records it.
  if (domain.declared) {
    decl.Error(Kind::kInvalid, index, Table::kDomain, -1, -1, index, name != nullptr ? name : "",
               "domain " + std::to_string(index) + " " + Quoted(name) +
                   " is declared a second time (first as " + Quoted(View(domain.name)) + ")");
    return -1;
  }
  domain.declared = true;
  domain.prefix = Copy(prefix);
  domain.name = Copy(name);
  return index;
}

// Translates the kind into its type name and leaves the rest to the overload below, so both ways
// of declaring store the same thing. The null test catches an integer cast to the enum that
// matches no kind.
std::int32_t QJT_DictionaryBuilder::AddAttribute(std::int32_t domain, const char* name,
                                                 QJT_AttributeKind kind) {
  const char* type = QJT_AttributeTypeName(kind);
  if (type == nullptr) {
    declarations->Error(Kind::kInvalid, domain, Table::kAttribute, -1, -1, static_cast<std::int32_t>(kind),
                        name != nullptr ? name : "",
                        "attribute " + Quoted(name) + ": kind " +
                            std::to_string(static_cast<std::int32_t>(kind)) + " is not a QJT_AttributeKind");
    return -1;
  }
  return AddAttribute(domain, name, type);
}

// Stores the type name without resolving it; a name that means no kind shows up only when Build
// runs the check. Callers should keep the returned number and not count their calls, because
// skipped places can push an attribute further along.
std::int32_t QJT_DictionaryBuilder::AddAttribute(std::int32_t domain, const char* name,
                                                 const char* typeName) {
  Declarations& decl = *declarations;
  Declarations::Domain* target = decl.Declared(domain, Table::kAttribute, name, "attribute");
  if (target == nullptr) return -1;
  // Never a number whose values no message delivers: its place stays empty.
  while (qjt::IsUndeliveredAttribute(domain * qjt::kNumbersPerDomain +
                                     static_cast<std::int32_t>(target->attributes.size()))) {
    // The filler has neither name nor type, which is the form the check accepts silently at such a
    // number. In domain 0 this keeps the first real attribute off number 0.
    target->attributes.push_back({Text(), Text()});
  }
  // The room is tested after the fillers, as they use up numbers as well.
  if (!decl.HasRoom(domain, target->attributes.size(), Table::kAttribute, name, "attribute")) return -1;
  target->attributes.push_back({Copy(name), Copy(typeName)});
  const std::int32_t number =
      domain * qjt::kNumbersPerDomain + static_cast<std::int32_t>(target->attributes.size() - 1);
  // An attribute without a name still gets a number but can be referred to only by that number. A
  // repeated name adds to the list, so that Find can see the ambiguity.
  if (name != nullptr) decl.attributeNames[name].push_back(number);
  return number;
}

// The result is the position within the domain, not a number in the 1000-per-domain scheme, so
// there is no HasRoom test and no entry in a name index. Attributes refer to an enumerated type
// through their type name.
std::int32_t QJT_DictionaryBuilder::AddEnumerator(std::int32_t domain, const char* name,
                                                  QJT_EnumeratorKind kind,
                                                  const std::vector<std::string>& values) {
  Declarations& decl = *declarations;
  Declarations::Domain* target = decl.Declared(domain, Table::kEnumerator, name, "enumerated type");
  if (target == nullptr) return -1;
  const auto k = static_cast<std::int32_t>(kind);
  if (k != 0 && k != 1) {
    decl.Error(Kind::kInvalid, domain, Table::kEnumerator,
               static_cast<std::int32_t>(target->enumerators.size()), -1, k, name != nullptr ? name : "",
               decl.Where(domain) + "enumerated type " + Quoted(name) + ": kind " + std::to_string(k) +
                   " is neither a list nor a bit set");
    return -1;
  }
  target->enumerators.push_back({Copy(name), k, values});
  return static_cast<std::int32_t>(target->enumerators.size() - 1);
}

// The attribute references are only stored, so they may point to attributes declared later. Build
// resolves them with this domain as the preferred home.
std::int32_t QJT_DictionaryBuilder::AddObject(std::int32_t domain, const char* name,
                                              const std::vector<QJT_EntryRef>& attributes) {
  Declarations& decl = *declarations;
  Declarations::Domain* target = decl.Declared(domain, Table::kObject, name, "object type");
  if (target == nullptr ||
      !decl.HasRoom(domain, target->objects.size(), Table::kObject, name, "object type")) {
    return -1;
  }
  target->objects.push_back({Copy(name), attributes, {}});
  const std::int32_t number =
      domain * qjt::kNumbersPerDomain + static_cast<std::int32_t>(target->objects.size() - 1);
  if (name != nullptr) decl.objectNames[name].push_back(number);
  return number;
}

std::int32_t QJT_DictionaryBuilder::AddRelation(const QJT_EntryRef& objectType, std::int32_t number,
                                                const QJT_EntryRef& target) {
  Declarations& decl = *declarations;
  Kind kind = Kind::kUnknownNumber;
  std::string error;
  // The owner is resolved at once, so it must have been declared before this call, unlike the
  // target. Home -1 matches no domain, so a name shared by object types of two domains is
  // ambiguous here and must be given by number.
  const std::int32_t type = decl.ObjectNumber(objectType, -1, kind, error);
  if (type < 0) {
    decl.Error(kind, objectType.byName ? -1 : qjt::DomainIndex(objectType.number), Table::kRelation, -1, -1,
               objectType.byName ? -1 : objectType.number, objectType.byName ? objectType.name : "",
               "relation " + std::to_string(number) + " to " + RefText(target) + " is declared for " + error);
    return -1;
  }
  // Number 2005 leads to domains[2].objects[5]; Find has already checked both indexes.
  Declarations::Object& object = decl.domains[static_cast<std::size_t>(qjt::DomainIndex(type))]
                                     .objects[static_cast<std::size_t>(qjt::LocalIndex(type))];
  object.relations.push_back({number, target});
  // This is the relation's position within its object type, not the "number" passed in.
  return static_cast<std::int32_t>(object.relations.size() - 1);
}

// Read only when Build judges the problems, so it may be set at any time before Build, after the
// declarations too.
void QJT_DictionaryBuilder::SetAllowDrops(bool allow) { declarations->allowDrops = allow; }

bool QJT_DictionaryBuilder::StopsBuild(const QJT_DictionaryProblem& problem) const {
  if (!QJT_DictionaryProblemStopsBuild(problem)) return false;
  // The problems whose whole effect is that the decoder drops some values
  // (and counts them in the report); a base or layout fault misreads them,
  // and a declaration error leaves the dictionary other than declared.
  const bool onlyDrops = problem.kind == Kind::kUnknownType || problem.kind == Kind::kUndeliveredNumber;
  // Allowing drops excuses only the two kinds above. A base or layout problem that is flagged as
  // dropping values still stops the build.
  return !(declarations->allowDrops && onlyDrops);
}

// Leaves the declarations as they are, so more can be added and Build called again. "problems" is
// replaced on success as well, since mild problems do not stop a build; "out" is assigned only on
// success and otherwise keeps its old content.
bool QJT_DictionaryBuilder::Build(QJT_Dictionary* out, std::vector<QJT_DictionaryProblem>* problems) const {
  const Declarations& decl = *declarations;
  std::vector<QJT_DictionaryProblem> found = decl.errors;

  // The view: QJT_DTD structures over the declarations' texts and the
  // resolved numbers; references that lead nowhere are left out.
  const std::size_t domainCount = decl.domains.size();
  // These vectors own the arrays that the view points into, one element per domain, and must
  // outlive it. A data() pointer is taken only once its innermost vector is complete, because a
  // later push_back could move the elements and leave the view pointing at freed memory.
  std::vector<QJT_DTDDomain> domains(domainCount);
  std::vector<std::vector<QJT_DTDAttribute>> attributes(domainCount);
  std::vector<std::vector<QJT_DTDEnumerator>> enumerators(domainCount);
  std::vector<std::vector<QJT_DTDObject>> objects(domainCount);
  std::vector<std::vector<std::vector<const char*>>> values(domainCount);
  std::vector<std::vector<std::vector<std::int32_t>>> lists(domainCount);
  std::vector<std::vector<std::vector<QJT_DTDRelation>>> relations(domainCount);

  for (std::size_t di = 0; di < domainCount; ++di) {
    const Declarations::Domain& domain = decl.domains[di];
    const auto d = static_cast<std::int32_t>(di);
    for (const auto& attribute : domain.attributes)
      attributes[di].push_back({View(attribute.name), View(attribute.type)});

    values[di].resize(domain.enumerators.size());
    for (std::size_t e = 0; e < domain.enumerators.size(); ++e) {
      const auto& enumerator = domain.enumerators[e];
      // The loop variable has to be a reference: c_str() must point into the declaration's string,
      // which outlives the view, and not into a copy that dies with each round.
      for (const std::string& value : enumerator.values) values[di][e].push_back(value.c_str());
      enumerators[di].push_back({View(enumerator.name), values[di][e].data(),
                                 static_cast<std::int32_t>(values[di][e].size()), enumerator.kind});
    }

    lists[di].resize(domain.objects.size());
    relations[di].resize(domain.objects.size());
    for (std::size_t j = 0; j < domain.objects.size(); ++j) {
      const auto& object = domain.objects[j];
      const std::int32_t number = d * qjt::kNumbersPerDomain + static_cast<std::int32_t>(j);
      const std::string what = decl.Where(d) + "object type " + std::to_string(number) +
                               (object.name ? " " + Quoted(View(object.name)) : "");
      for (std::size_t k = 0; k < object.attributes.size(); ++k) {
        Kind kind = Kind::kUnknownNumber;
        std::string error;
        // An unresolved reference is left out of the list, so later ones move up: with references
        // A, bad, C the view lists A and C. The problem keeps position 1, counted in the list as
        // declared.
        const std::int32_t attribute = decl.AttributeNumber(object.attributes[k], d, kind, error);
        if (attribute >= 0) {
          lists[di][j].push_back(attribute);
          continue;
        }
        found.push_back(
            {kind, false, d, Table::kObject, static_cast<std::int32_t>(j), static_cast<std::int32_t>(k),
             object.attributes[k].byName ? -1 : object.attributes[k].number, -1, object.attributes[k].name,
             what + " lists at position " + std::to_string(k) + " " + error});
      }
      for (std::size_t k = 0; k < object.relations.size(); ++k) {
        const auto& relation = object.relations[k];
        Kind kind = Kind::kUnknownNumber;
        std::string error;
        const std::int32_t target = decl.ObjectNumber(relation.target, d, kind, error);
        if (target >= 0) {
          relations[di][j].push_back({relation.number, target});
          continue;
        }
        found.push_back({kind, false, d, Table::kRelation, static_cast<std::int32_t>(j),
                         static_cast<std::int32_t>(k), relation.target.byName ? -1 : relation.target.number,
                         -1, relation.target.name,
                         what + ": relation " + std::to_string(relation.number) + " leads to " + error});
      }
      objects[di].push_back({View(object.name), lists[di][j].data(),
                             static_cast<std::int32_t>(lists[di][j].size()), relations[di][j].data(),
                             static_cast<std::int32_t>(relations[di][j].size())});
    }

    // A gap domain gets empty texts, as null ones would be reported as null names. A declared
    // domain passes its texts on unchanged, so a null name given by the caller is still reported.
    // The gap also gets its regular base, such as 2000 for domain 2, so the base check stays
    // quiet.
    static const char kEmpty[] = "";
    domains[di] = QJT_DTDDomain{domain.declared ? View(domain.prefix) : kEmpty,
                                domain.declared ? View(domain.name) : kEmpty,
                                d * qjt::kNumbersPerDomain,
                                objects[di].data(),
                                static_cast<std::int32_t>(objects[di].size()),
                                attributes[di].data(),
                                static_cast<std::int32_t>(attributes[di].size()),
                                enumerators[di].data(),
                                static_cast<std::int32_t>(enumerators[di].size())};
  }
  const QJT_DTD view{domains.data(), static_cast<std::int32_t>(domainCount)};

  // The check's findings follow the declaration errors and the failed references, so "found" is
  // ordered by the stage that noticed the problem.
  for (QJT_DictionaryProblem& problem : QJT_CheckDictionary(view)) found.push_back(std::move(problem));
  bool refused = false;
  for (const QJT_DictionaryProblem& problem : found) refused = refused || StopsBuild(problem);
  // Must stand between the verdict and the return: the loop above still reads "found", which this
  // empties, and a caller whose build is refused needs the list to learn why.
  if (problems != nullptr) *problems = std::move(found);
  if (refused) return false;
  *out = QJT_Dictionary(view);
  return true;
}
