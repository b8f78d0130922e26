// The decoding half of the Python module: Dictionary, Filter, Report,
// decode and decode_report.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "python/arguments.h"
#include "python/bindings.h"
#include "python/consumer.h"
#include "python/decode_targets.h"
#include "python/docs.h"
#include "qjt/decode_report.h"
#include "qjt/decoder.h"
#include "qjt/dictionary.h"
#include "qjt/dictionary_builder.h"
#include "qjt/dictionary_check.h"
#include "qjt/dictionary_index.h"
#include "qjt/filter.h"
#include "qjt/filter_builder.h"
#include "qjt/input_base.h"
#include "qjt/inspect.h"
#include "qjt/json.h"

namespace py = pybind11;

namespace qjt::python {
namespace {

// The bytes of the file at "path"; raises OSError when it cannot be read.
std::string FileContents(const std::string& path) {
  // Binary mode keeps the bytes as they are on disk; text mode would turn "\r\n" into "\n" on
  // Windows.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // The call sets the Python error from errno and adds the path; throwing error_already_set then
    // carries that error out to Python.
    PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
    throw py::error_already_set();
  }
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The text of a listing; bytes that are not UTF-8 stay as surrogate
// escapes, so nothing is lost.
py::str ListingText(const QJT_String& listing) {
  const char* const text = listing;
  // A byte that is not UTF-8 becomes U+DC00 plus its value: a lone 0xE9 comes out as U+DCE9, and
  // encoding with "surrogateescape" again gives 0xE9 back.
  PyObject* s = PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(std::strlen(text)), "surrogateescape");
  if (s == nullptr) throw py::error_already_set();
  // The decode returned a new reference. Stealing it hands that one reference to the py::str;
  // borrowing would add a second and leak the string.
  return py::reinterpret_steal<py::str>(s);
}

// A dictionary for Python, and a decoder that resolves its kinds once;
// decodes copy the decoder (copies share the resolution). Shared by the
// Dictionary object and every Filter made over it; never changed once made,
// so any thread may decode through it.
struct DictionaryData {
  QJT_Dictionary owned;  // its QJT_DTD stays in place when moved
  // Points into "owned". Members are initialised in the order of declaration, and both "decoder"
  // and "index" are built from *dtd, so "owned", "dtd" and those two must stay in this order. A
  // copy of the struct would still point into the original's "owned", which is why it is passed
  // around by shared_ptr.
  const QJT_DTD* dtd;
  cQJT_BufferDecoder decoder;

  QJT_DictionaryIndex index;  // its lookups by number and by name

  explicit DictionaryData(QJT_Dictionary&& d)
      : owned(std::move(d)), dtd(&owned.GetDTD()), decoder(0, *dtd), index(*dtd) {}
};

// A name of the dictionary's as a str (UTF-8, else latin-1), or None.
py::object Name(const char* name) {
  if (name == nullptr) return py::none();
  const std::size_t n = std::strlen(name);
  PyObject* s = PyUnicode_DecodeUTF8(name, static_cast<Py_ssize_t>(n), nullptr);
  if (s == nullptr) {
    // The failed UTF-8 decode leaves a Python error set, which must go before the next API call.
    // Latin-1 then accepts any byte: "Stra\xDFe" is not UTF-8, since 0xDF needs a continuation
    // byte after it, and comes out as "Straße".
    PyErr_Clear();
    s = PyUnicode_DecodeLatin1(name, static_cast<Py_ssize_t>(n), nullptr);
  }
  if (s == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(s);
}

// Turns an index entry into a dict. A null entry, which is how the index answers for an absent
// attribute, becomes None, so callers pass the lookup's result straight in.
py::object AttributeDict(const QJT_AttributeEntry* a) {
  if (a == nullptr) return py::none();
  py::dict d;
  d["number"] = a->number;
  d["name"] = Name(a->name);
  d["type"] = Name(a->typeName);
  // None when the attribute is not delivered, even though its type name is still given under
  // "type".
  d["kind"] = a->delivered ? Name(QJT_AttributeTypeName(a->kind)) : py::none();
  d["enumerated"] = a->enumerator != nullptr ? Name(a->enumerator->name) : py::none();
  d["prefix"] = Name(a->prefix);
  // The function returns py::object and "d" is a py::dict; the move hands its reference over
  // without counting it up and down.
  return std::move(d);
}

// Null gives None, as in AttributeDict. Attributes are listed by their numbers alone; relations
// become small dicts of number and target.
py::object ObjectTypeDict(const QJT_ObjectTypeEntry* o) {
  if (o == nullptr) return py::none();
  py::dict d;
  d["number"] = o->number;
  d["name"] = Name(o->name);
  py::list attributes;
  // The null test stands before the index in the condition, so a type without an attribute array
  // gives an empty list whatever its count says. The relations below follow the same rule.
  for (std::int32_t i = 0; o->type->attributes != nullptr && i < o->type->attributeCount; ++i) {
    attributes.append(o->type->attributes[i]);
  }
  d["attributes"] = attributes;
  py::list relations;
  for (std::int32_t i = 0; o->type->relations != nullptr && i < o->type->relationCount; ++i) {
    py::dict r;
    r["number"] = o->type->relations[i].number;
    r["target"] = o->type->relations[i].target;
    relations.append(r);
  }
  d["relations"] = relations;
  d["prefix"] = Name(o->prefix);
  return std::move(d);
}

// Null gives None. A kind that is neither list nor bit set is reported as "none", so an unexpected
// number in the table does not raise.
py::object EnumeratorDict(const QJT_DTDEnumerator* e) {
  if (e == nullptr) return py::none();
  py::dict d;
  d["name"] = Name(e->name);
  d["kind"] = e->kind == static_cast<std::int32_t>(QJT_EnumeratorKind::kList)     ? py::str("list")
              : e->kind == static_cast<std::int32_t>(QJT_EnumeratorKind::kBitSet) ? py::str("bits")
                                                                                  : py::str("none");
  py::list values;
  // Name turns a null entry into None instead of leaving it out, so position i in the Python list
  // stays position i in the table.
  for (std::int32_t i = 0; e->values != nullptr && i < e->valueCount; ++i) values.append(Name(e->values[i]));
  d["values"] = values;
  return std::move(d);
}

// The Python-facing handle to a DictionaryData. It holds a share, not the data itself, so copies
// are cheap and a Filter can go on using the data after the Python Dictionary object is gone.
class Dictionary {
 public:
  explicit Dictionary(std::shared_ptr<DictionaryData> data) : data_(std::move(data)) {}

  const std::shared_ptr<DictionaryData>& Data() const { return data_; }

  // "where" (a path, or empty) goes in front of every problem line.
  static Dictionary FromJson(std::string_view text, const std::string& where, bool allowDrops) {
    QJT_Dictionary loaded;
    std::vector<std::string> problems;
    // The loader fills "loaded" and reports through "problems", which is read here only on
    // failure. One ValueError then carries them together: with "where" as d.json and two problems,
    // the text is "d.json: bad dictionary" followed by two indented lines.
    if (!QJT_JsonLoadDictionary(text, &loaded, &problems, allowDrops)) {
      std::string message = where.empty() ? "bad dictionary" : where + ": bad dictionary";
      for (const std::string& p : problems) message += "\n  " + p;
      throw py::value_error(message);
    }
    // "loaded" is moved into its final place on the heap before the decoder and the index are
    // built over it, so the addresses they take stay valid.
    return Dictionary(std::make_shared<DictionaryData>(std::move(loaded)));
  }

  // The path serves twice: to read the text, and as the prefix of the problem lines. A file that
  // cannot be opened raises OSError before any parsing.
  static Dictionary Load(const std::string& path, bool allowDrops) {
    return FromJson(FileContents(path), path, allowDrops);
  }

  // Runs the check afresh on each call. The vector reaches Python as a list of Problem objects
  // through the conversions of pybind11/stl.h.
  std::vector<QJT_DictionaryProblem> Check() const { return QJT_CheckDictionary(*data_->dtd); }

  py::str Listing() const {
    QJT_String listing;
    data_->decoder.DumpDTD(listing);
    return ListingText(listing);
  }

  // The lookups, by number (an int) or by name (a str); None when absent.
  py::object Attribute(const py::handle& entry) const {
    // A str is looked up by name; anything else goes to Number, which raises TypeError unless it
    // is an int.
    if (PyUnicode_Check(entry.ptr())) return AttributeDict(data_->index.Attribute(entry.cast<std::string>()));
    return AttributeDict(data_->index.Attribute(Number(entry)));
  }
  py::object ObjectType(const py::handle& entry) const {
    if (PyUnicode_Check(entry.ptr()))
      return ObjectTypeDict(data_->index.ObjectType(entry.cast<std::string>()));
    return ObjectTypeDict(data_->index.ObjectType(Number(entry)));
  }
  py::object Enumerator(const std::string& name) const {
    return EnumeratorDict(data_->index.Enumerator(name));
  }
  // The names of "value" of the enumerated attribute "attribute".
  py::list ValueNames(const py::handle& attribute, int value) const {
    const QJT_AttributeEntry* a = PyUnicode_Check(attribute.ptr())
                                      ? data_->index.Attribute(attribute.cast<std::string>())
                                      : data_->index.Attribute(Number(attribute));
    // An unknown attribute raises KeyError here, while Attribute() answers None: an empty list
    // already means that the value has no names.
    if (a == nullptr) throw py::key_error("no attribute " + py::repr(attribute).cast<std::string>());
    py::list names;
    // Has to come before the cast to short below, which would cut the value down to 16 bits: 65537
    // would become 1 and bring back the names of another value. Out of range, the answer is an
    // empty list.
    if (a->enumerator == nullptr || value < INT16_MIN || value > INT16_MAX) return names;
    // The index reports names through a plain function pointer and a void* context, so the lambda
    // captures nothing and gets the list through that pointer.
    QJT_DictionaryIndex::EnumeratedNames(
        *a->enumerator, static_cast<short>(value),
        [](void* list, const char* name) { static_cast<py::list*>(list)->append(Name(name)); }, &names);
    return names;
  }

 private:
  // An entry's number: an int of 32 bits.
  static std::int32_t Number(const py::handle& v) {
    // bool is a subclass of int in Python, so without the second test True would quietly look up
    // entry 1.
    if (!PyLong_Check(v.ptr()) || PyBool_Check(v.ptr())) {
      throw py::type_error("an entry is an int (its number) or a str (its name), not " +
                           py::repr(v).cast<std::string>());
    }
    int overflow = 0;
    const long long n = PyLong_AsLongLongAndOverflow(v.ptr(), &overflow);
    // -1 is both a proper value and the error return, so PyErr_Occurred tells the two apart. An
    // int too large for long long also returns -1, but sets "overflow" and no Python error.
    if (n == -1 && PyErr_Occurred()) throw py::error_already_set();
    // An int beyond 32 bits is looked up as -1 rather than cut short: 2**32 + 5 would otherwise
    // become 5 and find an entry nobody asked for.
    return overflow != 0 || n < INT32_MIN || n > INT32_MAX ? -1 : static_cast<std::int32_t>(n);
  }

  std::shared_ptr<DictionaryData> data_;
};

// An object type, attribute or domain given by number or by name.
QJT_EntryRef Entry(const py::handle& v) {
  // Takes the same forms as Dictionary::Number, bool again refused, but raises KeyError for an int
  // beyond 32 bits, because the caller is building a filter and has no "absent" answer to give.
  if (PyLong_Check(v.ptr()) && !PyBool_Check(v.ptr())) {
    int overflow = 0;
    const long long n = PyLong_AsLongLongAndOverflow(v.ptr(), &overflow);
    if (n == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow != 0 || n < INT32_MIN || n > INT32_MAX)
      throw py::key_error("no entry numbered " + py::repr(v).cast<std::string>());
    return QJT_EntryRef(static_cast<std::int32_t>(n));
  }
  if (PyUnicode_Check(v.ptr())) return QJT_EntryRef(v.cast<std::string>());
  throw py::type_error("an entry is an int (its number) or a str (its name), not " +
                       py::repr(v).cast<std::string>());
}

// A list of entries; a str alone is one name, not a list of letters.
std::vector<QJT_EntryRef> Entries(const py::handle& list) {
  std::vector<QJT_EntryRef> entries;
  // A str is itself iterable, so without this branch "Road" would be read as the four entries R,
  // o, a and d.
  if (PyUnicode_Check(list.ptr())) {
    entries.push_back(Entry(list));
  } else {
    // A bare int is not iterable and raises TypeError here; a single number has to be given inside
    // a list.
    for (py::handle v : py::iter(list)) entries.push_back(Entry(v));
  }
  return entries;
}

// Filter data built over one dictionary, which it keeps alive.
class Filter {
 public:
  // Collects the three arguments in a builder and turns them into filter bits in one step at the
  // end. None skips an argument. An empty "objects" makes no builder call either, whereas an empty
  // list inside "attributes" or "domain_attributes" is still passed on for its key.
  Filter(const Dictionary& dictionary, const py::object& objects, const py::object& attributes,
         const py::object& domainAttributes)
      : data_(dictionary.Data()) {
    QJT_FilterBuilder builder(*data_->dtd);
    if (!objects.is_none()) {
      for (const QJT_EntryRef& type : Entries(objects)) builder.AllowObject(type);
    }
    if (!attributes.is_none()) {
      for (auto [type, list] : attributes.cast<py::dict>())
        builder.RestrictAttributes(Entry(type), Entries(list));
    }
    if (!domainAttributes.is_none()) {
      for (auto [domain, list] : domainAttributes.cast<py::dict>()) {
        builder.SetGlobalAttributes(Entry(domain), Entries(list));
      }
    }
    std::vector<QJT_FilterProblem> problems;
    // Build reports its problems together, so one KeyError names them all, separated by "; ", and
    // the caller need not fix and retry one at a time.
    if (!builder.Build(&bits_, &problems)) {
      std::string message;
      for (const QJT_FilterProblem& p : problems) message += (message.empty() ? "" : "; ") + p.message;
      throw py::key_error(message);
    }
  }

  // From the JSON filter format; "where" (a path, or empty) goes in front of
  // the problem lines of the ValueError.
  Filter(const Dictionary& dictionary, std::string_view json, const std::string& where)
      : data_(dictionary.Data()) {
    std::vector<std::string> problems;
    if (!QJT_JsonLoadFilter(json, *data_->dtd, &bits_, &problems)) {
      std::string message = where.empty() ? "bad filter" : where + ": bad filter";
      for (const std::string& p : problems) message += "\n  " + p;
      throw py::value_error(message);
    }
  }

  // The reference points into this Filter, so it is valid only as long as the Filter is; Decode
  // hands its address to the QJT_Filter it makes.
  const QJT_FilterData& Data() const { return bits_.GetFilterData(); }
  const std::shared_ptr<DictionaryData>& Dictionary() const { return data_; }

  py::str Listing() const {
    QJT_String listing;
    data_->decoder.DumpFilter(&bits_.GetFilterData(), listing);
    return ListingText(listing);
  }

 private:
  std::shared_ptr<DictionaryData> data_;
  QJT_FilterBits bits_;
};

// The readable result of one decode.
struct Report {
  QJT_DecodeReport r;

  // QJT_ReportLine returns a temporary. Its characters are copied into the std::string before the
  // temporary ends with the statement.
  std::string Line() const { return static_cast<const char*>(QJT_ReportLine(r)); }
};

// A byte of the report as a one-character str (latin1), or None for NUL.
py::object ReportByte(char c) {
  if (c == '\0') return py::none();
  // Latin-1 maps each byte to one character, so a byte from the middle of a UTF-8 sequence can be
  // shown too: 0xE9 gives "é".
  const char byte[1] = {c};
  return py::reinterpret_steal<py::object>(PyUnicode_DecodeLatin1(byte, 1, nullptr));
}

// The text of "message" up to its first NUL (the one that ends each message
// of the tool's files, say): what the in-place Decode would read. It stays
// the caller's; the decoder unscrambles a copy in its own buffer.
std::string_view MessageText(const py::bytes& message) {
  // The view returned points into the Python object's own memory, so "message" must stay
  // referenced while the view is in use. b"abc\0def" gives the three bytes "abc"; without a NUL
  // the whole of the bytes is taken.
  char* data = nullptr;
  Py_ssize_t n = 0;
  PyBytes_AsStringAndSize(message.ptr(), &data, &n);
  const void* nul = std::memchr(data, '\0', static_cast<std::size_t>(n));
  return std::string_view(data, nul != nullptr
                                    ? static_cast<std::size_t>(static_cast<const char*>(nul) - data)
                                    : static_cast<std::size_t>(n));
}

// The filter argument: None, or a Filter over "dictionary".
const Filter* FilterArgument(const py::object& filter, const Dictionary& dictionary) {
  // The pointer returned is borrowed from the Python object and is good only while the caller
  // holds that object. Null means no filter.
  if (filter.is_none()) return nullptr;
  if (!py::isinstance<Filter>(filter)) {
    throw py::type_error("filter must be a qjt.Filter or None, not " + py::repr(filter).cast<std::string>());
  }
  const Filter* f = filter.cast<const Filter*>();
  // Compares identity, not content: two Dictionary objects loaded from the same file hold separate
  // data, and a filter made over one is refused with the other.
  if (f->Dictionary() != dictionary.Data()) {
    throw py::value_error("the filter was built over another dictionary than the one given");
  }
  return f;
}

// What decode and decode_report are asked for besides the message.
struct DecodeOptions {
  // Borrowed from the Python argument, so the options must not outlive the call they were made
  // for.
  const Filter* filter = nullptr;
  bool cleanOnly = false;
  std::optional<QJT_ScrambleTable> table;  // absent: the default table

  DecodeOptions(const Dictionary& dictionary, const py::object& filterArgument, bool clean,
                const py::object& tableArgument)
      : filter(FilterArgument(filterArgument, dictionary)), cleanOnly(clean) {
    // The Python objects are read here, while the GIL is held, and the table is kept by value.
    // Decode can then work from the options without touching Python.
    if (!tableArgument.is_none()) table = TableArgument(tableArgument);
  }
};

// One decode of "text" onto "receiver", as "options" say. Needs no GIL of
// its own.
Report Decode(const DictionaryData& dictionary, const DecodeOptions& options, std::string_view text,
              QJT_InputInterface& receiver) {
  // Another table needs a decoder of its own, which resolves the kinds anew.
  cQJT_BufferDecoder decoder =
      options.table ? cQJT_BufferDecoder(0, *dictionary.dtd, *options.table) : dictionary.decoder;
  // Declared outside the "if" because "target" may point into it until Decode returns. With a
  // filter the calls run from decoder to QJT_Filter to receiver; without one they go straight to
  // the receiver.
  std::optional<QJT_Filter> filtered;
  QJT_InputInterface* target = &receiver;
  if (options.filter != nullptr)
    target = &filtered.emplace(&receiver, &options.filter->Data(), dictionary.dtd);
  Report report;
  // No length is passed, so the text must be followed by a NUL. MessageText sees to that: its view
  // ends either at a NUL in the message or at the one Python keeps after the data of a bytes
  // object. A view cut from elsewhere would be read past its end.
  decoder.Decode(text.data(), target, &report.r,
                 options.cleanOnly ? QJT_DeliverCleanOnly : QJT_DeliverTolerant);
  return report;
}

// The calls as the tool's JSON views spell them, with the dictionary's
// names (--names) or as one record per object (--objects), each line made
// a dict by Python's json module: the same dicts as the tool's lines.
py::object DecodeView(const DictionaryData& dictionary, const DecodeOptions& options, std::string_view text,
                      TextMode mode, bool objects) {
  // JSON has no type for raw bytes, so a text mode must be present. The test also guards the *mode
  // below.
  if (!mode) throw py::value_error("names and objects spell texts as str: texts must be utf-8 or latin1");
  std::ostringstream out;
  QJT_JsonWriteOptions spelling;
  spelling.texts = *mode;
  spelling.names = &dictionary.index;
  Report report;
  std::string error;
  if (objects) {
    QJT_JsonObjectWriter writer(out, spelling);
    report = Decode(dictionary, options, text, *writer.Receiver());
    // Flush comes before Good, so that a failure in writing the remainder is noticed, and before
    // out.str() is read further down.
    writer.Flush();
    if (!writer.Good()) error = writer.Error();
  } else {
    QJT_JsonStreamWriter writer(out, spelling);
    report = Decode(dictionary, options, text, writer);
    writer.Flush();
    if (!writer.Good()) error = writer.Error();
  }
  // A writer's error replaces the whole result. The suffix tells the caller which argument to try
  // instead.
  if (!error.empty()) throw py::value_error(error + " (texts=\"latin1\")");
  const py::object loads = py::module_::import("json").attr("loads");
  py::list records;
  const std::string lines = out.str();
  std::size_t start = 0;
  // Each record ends in a newline, and text after the last one would be left out. For "{}\n[1]\n",
  // "end" is 2 and then 6, giving "{}" and "[1]"; "start" is then 7, the length, so the next find
  // fails and the loop ends.
  for (std::size_t end = lines.find('\n'); end != std::string::npos; end = lines.find('\n', start)) {
    records.append(loads(py::str(lines.data() + start, end - start)));
    start = end + 1;
  }
  return py::make_tuple(records, report);
}

// Has three outcomes. With names or objects it returns (records, report) from DecodeView; with a
// consumer, the report alone, as the calls went to the consumer's methods; otherwise (calls,
// report) with one dict per call. The arguments are checked before decoding starts, so a bad one
// raises before a consumer sees any call.
py::object DecodeMessage(const py::bytes& message, const Dictionary& dictionary, const py::object& filter,
                         bool cleanOnly, const std::string& texts, const py::object& consumer,
                         const py::object& table, bool names, bool objects) {
  const TextMode mode = TextsArgument(texts);
  const DecodeOptions options(dictionary, filter, cleanOnly, table);
  const std::string_view text = MessageText(message);
  if (names || objects) {
    if (!consumer.is_none()) throw py::type_error("consumer= delivers calls: it takes no names or objects");
    // "names" itself is not passed on: DecodeView uses the dictionary's names in both forms, and
    // "objects" wins when both are set.
    return DecodeView(*dictionary.Data(), options, text, mode, objects);
  }
  if (!consumer.is_none()) {
    MethodCaller caller(consumer.ptr(), mode);
    // The constructor keeps a failure as a pending Python error instead of throwing. It must be
    // raised here, before decoding runs more Python code with that error set.
    if (caller.Failed()) throw py::error_already_set();
    Report report = Decode(*dictionary.Data(), options, text, caller);
    // A method that raised stops further deliveries but not necessarily the decoder, so the error
    // is picked up once Decode is back. The report is then dropped in favour of the exception.
    if (caller.Failed()) throw py::error_already_set();
    return py::cast(report);
  }
  py::list calls;
  // RecordList borrows the list, so "calls" has to be declared first and outlive it.
  RecordList list(calls.ptr(), mode);
  Report report = Decode(*dictionary.Data(), options, text, list);
  if (list.Failed()) throw py::error_already_set();
  return py::make_tuple(calls, report);
}

Report DecodeReport(const py::bytes& message, const Dictionary& dictionary, const py::object& filter,
                    bool cleanOnly, const py::object& table) {
  const DecodeOptions options(dictionary, filter, cleanOnly, table);
  const std::string_view text = MessageText(message);
  IgnoreAll nothing;
  // Other Python threads may run from here on. Options and text are made above this line because
  // that needs the GIL; below it IgnoreAll touches no Python object, the caller's arguments stay
  // referenced, and bytes cannot change. The lock is taken back on leaving, before the Report is
  // converted.
  py::gil_scoped_release unlocked;
  return Decode(*dictionary.Data(), options, text, nothing);
}

// The raw records of one message as dicts, with the report's fault among
// them at its offset (the same as qjt inspect --format jsonl).
class RawRecords : public QJT_RawVisitor {
 public:
  // Keeps a reference to the report, which must therefore be complete when passed in and outlive
  // this object. Without a fault, faultShown_ starts as true and no fault record is ever added.
  RawRecords(const QJT_DictionaryIndex* names, const QJT_DecodeReport& report)
      : names_(names), report_(report), faultShown_(report.fault == QJT_FaultNone) {}

  void OnRecord(const QJT_RawRecord& r) override {
    // Relies on records arriving in order of offset. The comparison is strict, so a record
    // starting at the fault's own offset comes first: with a fault at 40 and records at 30, 40 and
    // 52, the list reads 30, 40, fault, 52.
    if (!faultShown_ && r.offset > report_.offset) Fault();
    py::dict d;
    d["offset"] = r.offset;
    d["depth"] = r.depth;
    d["kind"] = QJT_RawRecordName(r.kind);
    d["key"] = r.key;
    // Given as bytes, not str, so that text in any encoding passes through unchanged.
    d["keyText"] = py::bytes(r.keyText.data(), r.keyText.size());
    d["value"] = py::bytes(r.value.data(), r.value.size());
    d["text"] = py::bytes(r.text.data(), r.text.size());
    // The keys "first", "uid" and "note" are present only where they apply, so a reader of these
    // dicts must not count on them.
    if (r.kind == QJT_RawVertex || r.kind == QJT_RawArcVertex) d["first"] = r.firstOfPolyline;
    if (r.hasUid) d["uid"] = py::make_tuple(r.uid.type, r.uid.id);
    const QJT_String note = QJT_DescribeRawRecord(r, names_);
    if (*note.c_str() != '\0') d["note"] = Name(note.c_str());
    records.append(d);
  }

  // The fault, if no record came after it.
  void Finish() {
    // To be called once the walk is over. With a fault at 60 and the last record at 52, OnRecord
    // never gets past the fault, and it is added here. A second call adds nothing, since Fault
    // sets faultShown_.
    if (!faultShown_) Fault();
  }

  py::list records;

 private:
  void Fault() {
    faultShown_ = true;
    py::dict d;
    d["offset"] = report_.offset;
    d["kind"] = "fault";
    d["fault"] = QJT_FaultName(report_.fault);
    d["line"] = Name(QJT_ReportLine(report_).c_str());
    records.append(d);
  }

  // Null when inspect was given no dictionary; it is passed on as it is to QJT_DescribeRawRecord.
  const QJT_DictionaryIndex* names_;
  const QJT_DecodeReport& report_;
  bool faultShown_;
};

// Goes over the message twice: a decode whose calls are thrown away, to learn the fault and its
// offset, then a walk over the plain text that lists the raw records, with RawRecords merging the
// two.
py::list Inspect(const py::bytes& message, bool plain, const py::object& table,
                 const py::object& dictionary) {
  // A copy, because the text is unscrambled in place below and a Python bytes object must not
  // change.
  std::string text(MessageText(message));
  const QJT_ScrambleTable scramble = table.is_none() ? QJT_DefaultScrambleTable() : TableArgument(table);
  const Dictionary* d = dictionary.is_none() ? nullptr : dictionary.cast<const Dictionary*>();
  // Stands in when no dictionary is given: a table with no entries, so the decoder still has one
  // to refer to.
  static const QJT_DTD kNone = {nullptr, 0};
  const cQJT_BufferDecoder decoder(0, d != nullptr ? *d->Data()->dtd : kNone, scramble);
  cQJT_BufferDecoder reader = decoder;
  QJT_InputBase nothing;
  QJT_DecodeReport report;
  if (plain) {
    reader.DecodePlain(text.data(), text.size(), &nothing, &report);
  } else {
    // Decode takes the text still scrambled, so it must run before the text is unscrambled in
    // place for the walk. In the other order the decoder would unscramble plain text.
    reader.Decode(text.data(), text.size(), &nothing, &report);
    if (text.size() >= 3) QJT_UnscrambleMessage(text.data(), text.size(), scramble);
  }
  // Made only after the decode, because the constructor looks at report.fault to decide whether
  // there is a fault to show.
  RawRecords records(d != nullptr ? &d->Data()->index : nullptr, report);
  QJT_WalkPlainText(text.data(), text.size(), records);
  records.Finish();
  return records.records;
}

}  // namespace

// Registers the classes before the functions and methods that use them: Problem before
// Dictionary.check, Dictionary before Filter, and all of them before decode. pybind11 writes a
// signature when it is defined, and a type not yet registered would appear there under its C++
// name.
void AddDecoding(py::module_& m) {
  AddConsumer(m);
  py::class_<QJT_DictionaryProblem>(m, "Problem", Doc("Problem"))
      .def_property_readonly(
          "kind", [](const QJT_DictionaryProblem& p) { return QJT_DictionaryProblemKindName(p.kind); },
          Doc("Problem.kind"))
      .def_readonly("drops_values", &QJT_DictionaryProblem::dropsValues, Doc("Problem.drops_values"))
      .def_readonly("domain", &QJT_DictionaryProblem::domain, Doc("Problem.domain"))
      .def_readonly("number", &QJT_DictionaryProblem::number, Doc("Problem.number"))
      .def_readonly("name", &QJT_DictionaryProblem::name, Doc("Problem.name"))
      .def_readonly("message", &QJT_DictionaryProblem::message, Doc("Problem.message"))
      .def("__str__", [](const QJT_DictionaryProblem& p) { return p.message; })
      .def("__repr__", [](const QJT_DictionaryProblem& p) { return "<qjt.Problem " + p.message + ">"; });

  // Has no constructor for Python: an instance comes from from_json or load, so one that exists
  // has passed the loader. from_json passes an empty "where", and its error text starts with "bad
  // dictionary".
  py::class_<Dictionary>(m, "Dictionary", Doc("Dictionary"))
      .def_static(
          "from_json",
          [](const std::string& text, bool allowDrops) { return Dictionary::FromJson(text, "", allowDrops); },
          py::arg("text"), py::kw_only(), py::arg("allow_drops") = false, Doc("Dictionary.from_json"))
      .def_static("load", &Dictionary::Load, py::arg("path"), py::kw_only(), py::arg("allow_drops") = false,
                  Doc("Dictionary.load"))
      .def("check", &Dictionary::Check, Doc("Dictionary.check"))
      .def("listing", &Dictionary::Listing, Doc("Dictionary.listing"))
      .def("attribute", &Dictionary::Attribute, py::arg("entry"), Doc("Dictionary.attribute"))
      .def("object_type", &Dictionary::ObjectType, py::arg("entry"), Doc("Dictionary.object_type"))
      .def("enumerator", &Dictionary::Enumerator, py::arg("name"), Doc("Dictionary.enumerator"))
      .def("value_names", &Dictionary::ValueNames, py::arg("attribute"), py::arg("value"),
           Doc("Dictionary.value_names"));

  // The constructor takes entries as Python values and raises KeyError for bad ones; from_json and
  // load go through the JSON constructor and raise ValueError.
  py::class_<Filter>(m, "Filter", Doc("Filter"))
      .def(py::init<const Dictionary&, const py::object&, const py::object&, const py::object&>(),
           py::arg("dictionary"), py::arg("objects") = py::none(), py::arg("attributes") = py::none(),
           py::arg("domain_attributes") = py::none(), Doc("Filter.__init__"))
      .def_static(
          "from_json",
          [](const Dictionary& dictionary, const std::string& text) { return Filter(dictionary, text, ""); },
          py::arg("dictionary"), py::arg("text"), Doc("Filter.from_json"))
      .def_static(
          "load",
          [](const Dictionary& dictionary, const std::string& path) {
            return Filter(dictionary, FileContents(path), path);
          },
          py::arg("dictionary"), py::arg("path"), Doc("Filter.load"))
      .def("listing", &Filter::Listing, Doc("Filter.listing"));

  // Read-only, and without a constructor for Python: instances come from the decode functions. The
  // properties read the stored QJT_DecodeReport at each access.
  py::class_<Report>(m, "Report", Doc("Report"))
      .def_property_readonly(
          "result", [](const Report& r) { return r.r.result; }, Doc("Report.result"))
      .def_property_readonly(
          "ok", [](const Report& r) { return r.r.result == 0; }, Doc("Report.ok"))
      .def_property_readonly(
          "fault", [](const Report& r) { return QJT_FaultName(r.r.fault); }, Doc("Report.fault"))
      .def_property_readonly(
          "offset", [](const Report& r) { return r.r.offset; }, Doc("Report.offset"))
      .def_property_readonly(
          "found", [](const Report& r) { return ReportByte(r.r.found); }, Doc("Report.found"))
      .def_property_readonly(
          "expected", [](const Report& r) { return ReportByte(r.r.expected); }, Doc("Report.expected"))
      .def_property_readonly(
          "record", [](const Report& r) { return QJT_RecordName(r.r.record); }, Doc("Report.record"))
      .def_property_readonly(
          "object",
          [](const Report& r) -> py::object {
            // The object's type and id are plain fields that cannot say "absent" themselves, so
            // inObject decides between None and the list [type, id].
            if (!r.r.inObject) return py::none();
            py::list uid;
            uid.append(r.r.object.type);
            uid.append(r.r.object.id);
            return std::move(uid);
          },
          Doc("Report.object"))
      .def_property_readonly(
          "attribute", [](const Report& r) { return r.r.attribute; }, Doc("Report.attribute"))
      .def_property_readonly(
          "calls", [](const Report& r) { return r.r.calls; }, Doc("Report.calls"))
      .def_property_readonly(
          "no_kind_dropped", [](const Report& r) { return r.r.noKindDropped; }, Doc("Report.no_kind_dropped"))
      .def_property_readonly(
          "first_no_kind_attribute", [](const Report& r) { return r.r.firstNoKindAttribute; },
          Doc("Report.first_no_kind_attribute"))
      .def_property_readonly(
          "form_dropped", [](const Report& r) { return r.r.formDropped; }, Doc("Report.form_dropped"))
      .def_property_readonly(
          "skipped_bytes", [](const Report& r) { return r.r.skippedBytes; }, Doc("Report.skipped_bytes"))
      .def("__str__", &Report::Line)
      .def("__repr__", [](const Report& r) { return "<qjt.Report " + r.Line() + ">"; });

  // Everything after "message" must be given by keyword, so options can be added or reordered
  // without breaking callers.
  m.def("inspect", &Inspect, py::arg("message"), py::kw_only(), py::arg("plain") = false,
        py::arg("table") = py::none(), py::arg("dictionary") = py::none(), Doc("inspect"));
  m.def("decode", &DecodeMessage, py::arg("message"), py::arg("dictionary"), py::kw_only(),
        py::arg("filter") = py::none(), py::arg("clean_only") = false, py::arg("texts") = "utf-8",
        py::arg("consumer") = py::none(), py::arg("table") = py::none(), py::arg("names") = false,
        py::arg("objects") = false, Doc("decode"));

  m.def("decode_report", &DecodeReport, py::arg("message"), py::arg("dictionary"), py::kw_only(),
        py::arg("filter") = py::none(), py::arg("clean_only") = false, py::arg("table") = py::none(),
        Doc("decode_report"));
}

// Lets other parts of the module take a Dictionary without seeing the class. Anything else, None
// included, raises TypeError. The reference points into data shared by the Python object, so the
// caller must keep that object alive while using it.
const QJT_DTD& DictionaryOf(py::handle dictionary) {
  if (!py::isinstance<Dictionary>(dictionary)) {
    throw py::type_error("a Dictionary, not " + py::repr(dictionary).cast<std::string>());
  }
  return *dictionary.cast<const Dictionary&>().Data()->dtd;
}

}  // namespace qjt::python
