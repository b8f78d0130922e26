// The census. Each message is read by the raw walk of the grammar, which
// hands over every record with its offset and its value as written, so that
// the census judges each value by the kind the decoder would read it in, as
// the parser judges it (codec/value_form.h). The walk does not judge the
// numbers of headers, UIDs and geometries, so the census does: where one of
// them, or the walk itself, finds the text damaged, the parser reads the
// message once more, with no attribute kind, and its report says whether
// and where (with no kind it passes over every value as it would a text,
// so it faults only on the text's own damage).
#include "qjt/census.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "codec/parser.h"
#include "codec/scramble.h"
#include "codec/value_form.h"
#include "dictionary/attribute_meaning.h"
#include "dictionary/kind_table.h"
#include "dictionary/numbering.h"
#include "format/base64.h"
#include "format/format.h"
#include "qjt/inspect.h"

namespace {

using Loss = QJT_CensusLoss;

constexpr std::size_t kTypes = 65536;  // every signed 16-bit object type, offset by 32768
constexpr std::size_t kAttributes = qjt::kHighestNumber + 1;

std::size_t TypeSlot(std::int32_t type) { return static_cast<std::size_t>(type + 32768); }

// No attribute with a kind: the parser passes over every value as it passes
// over a text, to its first unescaped "}", so it faults only on the text's
// own damage, and it copies no value.
const qjt::KindTable::Codes& NoKinds() {
  static const qjt::KindTable::Codes codes{};
  return codes;
}

// The type of a "type,id" value.
std::int32_t TypeOf(std::string_view value) {
  const char* p = value.data();
  return qjt::cBase64::GetShort(p);
}

// What the census keeps of one object type of the dictionary, with the
// counts of its steps and of its listed attributes' values.
struct ObjectType {
  std::vector<std::int32_t> listed;         // its attribute numbers, sorted, once each
  std::vector<QJT_CensusAttribute> values;  // by position in "listed"
  std::vector<std::int32_t> targets;        // its relations' targets, sorted
  bool listsRelations = false;
  QJT_CensusObjectType steps{};
};

// True when the enumerated "value" has a name for its value (a list) or for
// each of its set bits (a bit set).
bool Named(const QJT_DTDEnumerator& e, std::int32_t value) {
  if (value < 0) return false;
  if (e.kind == 0) return value < e.valueCount && e.values[value] != nullptr;
  if (e.kind != 1) return false;
  for (std::int32_t k = 0; k < 15; ++k) {
    if (((value >> k) & 1) != 0 && (k >= e.valueCount || e.values[k] == nullptr)) return false;
  }
  return true;
}

}  // namespace

struct QJT_Census::State final : QJT_RawVisitor {
  State(const QJT_DTD& dtd, const QJT_ScrambleTable& scramble)
      : table(scramble), kinds(dtd), enumerators(kAttributes, nullptr), objectTypes(kTypes, -1) {
    // Each entry in the numbers 0..32767, as the lookups by number find it.
    qjt::AttributeMeanings meanings(dtd);
    for (std::int32_t d = 0; d < dtd.domainCount && d * qjt::kNumbersPerDomain <= qjt::kHighestNumber; ++d) {
      const QJT_DTDDomain& domain = dtd.domains[d];
      const std::int32_t base = d * qjt::kNumbersPerDomain;
      for (std::int32_t j = 0;
           j < domain.attributeCount && j < qjt::kNumbersPerDomain && base + j <= qjt::kHighestNumber; ++j) {
        enumerators[static_cast<std::size_t>(base + j)] = meanings.Of(domain.attributes[j]).enumerator;
      }
      for (std::int32_t j = 0;
           j < domain.objectCount && j < qjt::kNumbersPerDomain && base + j <= qjt::kHighestNumber; ++j) {
        AddType(base + j, domain.objects[j]);
      }
    }
    codes = &kinds.Get();
  }

  void AddType(std::int32_t t, const QJT_DTDObject& o) {
    ObjectType type;
    type.listed.assign(o.attributes, o.attributes + qjt::ReadableCount(o.attributeCount, o.attributes));
    std::sort(type.listed.begin(), type.listed.end());
    type.listed.erase(std::unique(type.listed.begin(), type.listed.end()), type.listed.end());
    for (std::int32_t n : type.listed) type.values.push_back(QJT_CensusAttribute{t, n, 0, 0});
    type.steps.type = t;
    const std::int32_t relations = qjt::ReadableCount(o.relationCount, o.relations);
    for (std::int32_t r = 0; r < relations; ++r) type.targets.push_back(o.relations[r].target);
    std::sort(type.targets.begin(), type.targets.end());
    type.listsRelations = relations > 0;
    objectTypes[TypeSlot(t)] = static_cast<std::int32_t>(types.size());
    types.push_back(std::move(type));
  }

  // ---- one message

  int Count(const char* text, std::size_t n) {
    const std::uint64_t index = messages++;
    QJT_DecodeReport report;
    if (n < 3) {
      report.result = 1;
      report.fault = QJT_FaultTooShort;
      report.offset = static_cast<std::int64_t>(n);
      damaged.push_back(QJT_CensusDamage{index, report});
      return 1;
    }
    message = index;
    losses = 0;
    suspect = false;
    object = QJT_CensusNoObject;
    objectType = nullptr;
    pending = Step::kNone;
    transactionOpen = false;
    // A text that ends between records is walked whole, though a group it
    // began is left open.
    if (QJT_WalkPlainText(text, n, *this) != n || transactionOpen) suspect = true;
    if (suspect && qjt::CheckMessage(text, 0, NoKinds(), report) != QJT_FaultNone) {
      report.result = 1;
      report.noKindDropped = 0;  // the kinds were left out on purpose
      report.firstNoKindAttribute = 0;
      damaged.push_back(QJT_CensusDamage{index, report});
      return 1;
    }
    return losses != 0 ? 1 : 0;
  }

  // The plain text of "n" bytes at "bytes", scrambled or not, in "buffer"
  // with its NUL; returns its length.
  std::size_t Take(const char* bytes, std::size_t n, bool scrambled) {
    n = bytes != nullptr ? strnlen(bytes, n) : 0;
    buffer.resize(n);
    if (n == 0) return 0;
    if (scrambled && n >= 3) {
      // Unscrambled while copied, in one pass.
      qjt::MessageMixer mixer(bytes[0], bytes[1], bytes[n - 1], n, table, keyRoom);
      mixer.Copy(bytes, &buffer[0], n);
    } else {
      std::memcpy(&buffer[0], bytes, n);
    }
    return n;
  }

  // ---- the records

  enum class Step { kNone, kAdded, kModified };

  void OnRecord(const QJT_RawRecord& r) override {
    // A key the parser may read as too wide for its field, which passes its
    // record over where the walk reads on (the parser decides).
    if (r.keyText.size() >= 6 || r.key < -32767 || r.key > 32767) suspect = true;
    switch (r.kind) {
      case QJT_RawAddedObject:
        pending = Step::kAdded;
        break;
      case QJT_RawModifiedObject:
        pending = Step::kModified;
        break;
      case QJT_RawTransactionHeader:
        Numbers(r.value, "U");
        break;
      case QJT_RawCommandHeader:
        Numbers(r.value, "S,U");
        break;
      case QJT_RawObjectHeader:
        Header(r);
        break;
      case QJT_RawDeletedObject: {
        const std::int32_t type = Uid(r.value);
        ++Steps(type).deleted;
        if (Known(type) == nullptr) Lose(Loss::kUnknownObject, type, -1, -1, r.offset);
        break;
      }
      case QJT_RawAttribute:
        Value(r);
        break;
      case QJT_RawDeletedAttribute:
        Deleted(r);
        break;
      case QJT_RawDeletedRelation:
        Uid(r.value);
        break;
      case QJT_RawChildRelation:
      case QJT_RawStrongChildRelation:
      case QJT_RawParentRelation:
      case QJT_RawStrongParentRelation:
        Relation(r);
        break;
      case QJT_RawGeometry:
        Numbers(r.value, "L,L,L");
        break;
      case QJT_RawVertex:
        Numbers(r.value, "L,L");
        break;
      case QJT_RawArcVertex:
        Numbers(r.value, "L,L,L,L,L");
        break;
      case QJT_RawUnreadable:
      case QJT_RawPassedOver:  // where the walk and the parser may read on differently
        suspect = true;
        break;
      case QJT_RawTransaction:
        transactionOpen = true;
        break;
      case QJT_RawEnd:
        if (r.depth == 0) transactionOpen = false;
        object = QJT_CensusNoObject;
        objectType = nullptr;
        pending = Step::kNone;
        break;
      default:
        break;
    }
  }

  // The type of a UID's "type,id"; a UID that does not read as the parser
  // reads one makes the message suspect.
  std::int32_t Uid(std::string_view value) {
    if (!qjt::ValueFits(qjt::kKindUID, value.data(), value.data() + value.size())) suspect = true;
    return TypeOf(value);
  }

  // Makes the message suspect unless "value" is the numbers of "form" (S
  // short, U unsigned short, L long) with the commas between them, each
  // within its width.
  void Numbers(std::string_view value, const char* form) {
    const char* p = value.data();
    const char* const end = p + value.size();
    bool wide = false;
    for (const char* f = form; *f != '\0'; ++f) {
      switch (*f) {
        case 'S':
          qjt::cBase64::GetShortChecked(p, wide);
          break;
        case 'U':
          qjt::cBase64::GetUShortChecked(p, wide);
          break;
        case 'L':
          qjt::cBase64::GetLongChecked(p, wide);
          break;
        default:
          if (p == end || *p != *f) {
            suspect = true;
            return;
          }
          ++p;
          break;
      }
    }
    if (p != end || wide) suspect = true;
  }

  void Header(const QJT_RawRecord& r) {
    object = Uid(r.value);
    objectType = Known(object);
    QJT_CensusObjectType& steps = Steps(object);
    if (pending == Step::kAdded) ++steps.added;
    if (pending == Step::kModified) ++steps.modified;
    if (objectType == nullptr) Lose(Loss::kUnknownObject, object, -1, -1, r.offset);
  }

  void Value(const QJT_RawRecord& r) {
    const std::int32_t n = r.key;
    ++Values(n, r.offset).set;
    const std::uint8_t kind = qjt::KindTable::Lookup(*codes, n);
    const char* const value = r.value.data();
    const char* const end = value + r.value.size();
    if (kind == qjt::kKindNone) {
      Lose(Loss::kNoKind, object, n, -1, r.offset);
    } else if (!qjt::ValueFits(kind, value, end)) {
      Lose(Loss::kValueForm, object, n, -1, r.offset);
    } else if (kind == qjt::kKindShort && n < static_cast<std::int32_t>(kAttributes) &&
               enumerators[static_cast<std::size_t>(n)] != nullptr) {
      const char* p = value;
      const short v = qjt::cBase64::GetShort(p);
      if (!Named(*enumerators[static_cast<std::size_t>(n)], v))
        Lose(Loss::kBeyondNames, object, n, -1, r.offset);
    }
  }

  void Deleted(const QJT_RawRecord& r) {
    // ~key is -1 - key without overflow, as the parser takes it.
    ++Values(static_cast<short>(~r.key), r.offset).deleted;
  }

  // The counts of attribute "n" on the current object; a loss when its type
  // does not list it.
  QJT_CensusAttribute& Values(std::int32_t n, std::int64_t offset) {
    if (objectType != nullptr) {
      const auto at = std::lower_bound(objectType->listed.begin(), objectType->listed.end(), n);
      if (at != objectType->listed.end() && *at == n) {
        return objectType->values[static_cast<std::size_t>(at - objectType->listed.begin())];
      }
      Lose(Loss::kNotListed, object, n, -1, offset);
    }
    const std::uint64_t key =
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(object)) << 32 | static_cast<std::uint32_t>(n);
    auto found = otherValues.find(key);
    if (found == otherValues.end())
      found = otherValues.emplace(key, QJT_CensusAttribute{object, n, 0, 0}).first;
    return found->second;
  }

  void Relation(const QJT_RawRecord& r) {
    const std::int32_t target = Uid(r.value);
    if (Known(target) == nullptr) {
      Lose(Loss::kUnknownObject, target, -1, -1, r.offset);
    } else if (objectType != nullptr && objectType->listsRelations &&
               !std::binary_search(objectType->targets.begin(), objectType->targets.end(), target)) {
      Lose(Loss::kUnrelated, object, -1, target, r.offset);
    }
  }

  // ---- counts

  ObjectType* Known(std::int32_t type) {
    const std::int32_t slot = objectTypes[TypeSlot(type)];
    return slot >= 0 ? &types[static_cast<std::size_t>(slot)] : nullptr;
  }

  QJT_CensusObjectType& Steps(std::int32_t type) {
    const std::int32_t slot = objectTypes[TypeSlot(type)];
    if (slot >= 0) return types[static_cast<std::size_t>(slot)].steps;
    auto found = otherSteps.find(type);
    if (found == otherSteps.end())
      found = otherSteps.emplace(type, QJT_CensusObjectType{type, 0, 0, 0}).first;
    return found->second;
  }

  void Lose(Loss loss, std::int32_t type, std::int32_t attribute, std::int32_t target, std::int64_t offset) {
    ++losses;
    const auto key = std::make_tuple(static_cast<std::int32_t>(loss), type, attribute, target);
    auto found = findings.find(key);
    if (found == findings.end()) {
      findings.emplace(key, QJT_CensusFinding{loss, type, attribute, target, 1, message, offset});
    } else {
      ++found->second.count;
    }
  }

  QJT_ScrambleTable table;
  qjt::KindTable kinds;
  const qjt::KindTable::Codes* codes = nullptr;
  std::vector<const QJT_DTDEnumerator*> enumerators;  // by attribute number, as EnumName finds them
  std::vector<std::int32_t> objectTypes;              // by TypeSlot: index in "types", or -1
  std::vector<ObjectType> types;
  std::string buffer;  // the plain text of the message being read
  unsigned char keyRoom[qjt::MessageMixer::kKeyRoom];

  std::uint64_t messages = 0;
  std::vector<QJT_CensusDamage> damaged;
  std::map<std::int32_t, QJT_CensusObjectType> otherSteps;             // of types the dictionary has not
  std::unordered_map<std::uint64_t, QJT_CensusAttribute> otherValues;  // of attributes no type lists
  std::map<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>, QJT_CensusFinding> findings;

  // The message being read.
  std::uint64_t message = 0;
  std::uint64_t losses = 0;
  bool suspect = false;                      // a fault of the text may stand in it
  bool transactionOpen = false;              // a transaction begun and not yet ended
  std::int32_t object = QJT_CensusNoObject;  // the type of the object whose header was read
  ObjectType* objectType = nullptr;          // its entry, when the dictionary has one
  Step pending = Step::kNone;                // the object group begun, until its header
};

const char* QJT_CensusLossName(QJT_CensusLoss loss) {
  switch (loss) {
    case Loss::kNoKind:
      return "no kind";
    case Loss::kValueForm:
      return "value form";
    case Loss::kNotListed:
      return "not listed";
    case Loss::kUnknownObject:
      return "unknown object type";
    case Loss::kBeyondNames:
      return "beyond names";
    case Loss::kUnrelated:
      return "unrelated";
  }
  return "?";
}

QJT_Census::QJT_Census(const QJT_DTD& dtd) : QJT_Census(dtd, QJT_DefaultScrambleTable()) {}
QJT_Census::QJT_Census(const QJT_DTD& dtd, const QJT_ScrambleTable& table) : state(new State(dtd, table)) {}
QJT_Census::QJT_Census(QJT_Census&& other) noexcept = default;
QJT_Census& QJT_Census::operator=(QJT_Census&& other) noexcept = default;
QJT_Census::~QJT_Census() = default;

int QJT_Census::Add(const char* message, std::size_t length) {
  const std::size_t n = state->Take(message, length, true);
  return state->Count(state->buffer.c_str(), n);
}

int QJT_Census::AddPlain(const char* text, std::size_t length) {
  const std::size_t n = state->Take(text, length, false);
  return state->Count(state->buffer.c_str(), n);
}

QJT_CensusReport QJT_Census::Report() const {
  QJT_CensusReport report;
  report.messages = state->messages;
  report.damaged = state->damaged;
  for (const ObjectType& type : state->types) {
    const QJT_CensusObjectType& s = type.steps;
    if (s.added + s.modified + s.deleted != 0) report.objectTypes.push_back(s);
    for (const QJT_CensusAttribute& a : type.values) {
      if (a.set + a.deleted != 0) report.attributes.push_back(a);
    }
  }
  for (const auto& entry : state->otherSteps) report.objectTypes.push_back(entry.second);
  for (const auto& entry : state->otherValues) report.attributes.push_back(entry.second);
  std::sort(report.objectTypes.begin(), report.objectTypes.end(),
            [](const QJT_CensusObjectType& a, const QJT_CensusObjectType& b) { return a.type < b.type; });
  std::sort(report.attributes.begin(), report.attributes.end(),
            [](const QJT_CensusAttribute& a, const QJT_CensusAttribute& b) {
              return std::make_pair(a.objectType, a.attribute) < std::make_pair(b.objectType, b.attribute);
            });
  for (const auto& entry : state->findings) report.findings.push_back(entry.second);
  return report;
}
