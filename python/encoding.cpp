// The encoding half of the Python module: encode, Encoder, trace, scramble
// and unscramble.
#include "python/bindings.h"

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "python/arguments.h"
#include "python/docs.h"
#include "python/records.h"
#include "python/schema_names.h"
#include "python/stream_encoder.h"
#include "python/texts.h"
#include "schema/stream_schema.h"

namespace py = pybind11;

namespace qjt::python {
namespace {

// A copy of "data" as a new bytes object, changed in place by "change"
// without the GIL (nothing else can see the new object yet). A NUL that ends
// "data" (as it ends each message of the tool's files) is left out.
template <typename Change>
py::bytes Transformed(const py::bytes& data, Change change) {
  char* source = nullptr;
  Py_ssize_t n = 0;
  PyBytes_AsStringAndSize(data.ptr(), &source, &n);
  // Only one NUL is dropped: "C{}\0" goes on as three bytes, while a second NUL at the end is
  // refused below like one in the middle.
  if (n > 0 && source[n - 1] == '\0') --n;
  if (std::memchr(source, 0, static_cast<std::size_t>(n)) != nullptr) {
    throw py::value_error("a message holds no NUL byte but a last one; split a capture at its NULs first");
  }
  py::bytes result(source, static_cast<std::size_t>(n));
  char* m = PyBytes_AS_STRING(result.ptr());
  {
    py::gil_scoped_release unlocked;
    change(m, static_cast<std::size_t>(n));
  }
  return result;
}

// The texts argument of the encoding side, where bytes values speak for
// themselves.
TextMode EncodingTexts(const std::string& texts) {
  const TextMode mode = TextsArgument(texts);
  if (!mode) {
    throw py::value_error(
        "texts='bytes' is for decoding; to encode a text as it is, give its value as bytes");
  }
  return mode;
}

// The keys argument of the encoder, which plain messages have no use for.
std::optional<QJT_ScrambleKeys> ScrambleKeys(const py::object& keys, bool plain) {
  if (plain && !keys.is_none()) throw py::value_error("keys scramble messages; plain=True gives them plain");
  return KeysArgument(keys);
}

// The Python encoder: records or one method per call in, messages out;
// with "dictionary" (a qjt.Dictionary or None, kept alive while the encoder
// lives) each call is checked against it too.
class Encoder {
 public:
  // dictionary_ comes first because the engine gets a bare pointer into the object it holds; as
  // members are destroyed in reverse order, the engine also goes before it. An argument refused
  // here throws out of the constructor, so no half-made Encoder reaches Python.
  Encoder(const py::object& table, bool plain, const std::string& texts,
          const py::object& dictionary = py::none(), const py::object& keys = py::none())
      : dictionary_(dictionary),
        engine_(std::make_unique<StreamEncoder>(TableArgument(table), plain, ScrambleKeys(keys, plain),
                                                dictionary.is_none() ? nullptr : &DictionaryOf(dictionary))),
        reader_(EncodingTexts(texts)) {}

  void Call(const py::handle& record) {
    if (!engine_) throw py::value_error("the encoder is closed");
    if (!reader_.Write(record.ptr(), index_, *engine_)) throw py::error_already_set();
    // Reached only for a record that was taken. If record 2 is refused, the next one given is
    // number 2 again.
    ++index_;
  }

  // Raises ValueError when the records so far end inside a transaction.
  void CheckEnded() const {
    std::string refusal;
    if (engine_ && !engine_->End(refusal)) throw py::value_error(refusal);
  }

  // Drives the encoder with every record of "records".
  void CallAll(const py::iterable& records) {
    for (py::handle record : records) Call(record);
  }

  py::bytes Finish() {
    if (!engine_) throw py::value_error("the encoder is closed");
    const std::size_t n = engine_->PendingMessages();
    if (n != 1) {
      // The messages are taken and dropped before the throw, so after two ended transactions the
      // error names 2 and the next finish() starts its count afresh.
      engine_->TakeMessages();
      throw py::value_error(n == 0 ? "finish(): no transaction was ended since the last finish()"
                                   : "finish(): " + std::to_string(n) +
                                         " transactions were ended since the last finish(); encode() gives "
                                         "one message each");
    }
    return engine_->TakeMessages().front();
  }

  std::vector<py::bytes> TakeMessages() {
    return engine_ ? engine_->TakeMessages() : std::vector<py::bytes>{};
  }
  StreamEncoder* Engine() { return engine_.get(); }
  // Frees the engine with whatever it still held; from then on Call and Finish raise. Closing
  // twice is allowed, as the second reset finds an empty pointer.
  void Close() { engine_.reset(); }

 private:
  py::object dictionary_;  // keeps the dictionary the engine checks against
  std::unique_ptr<StreamEncoder> engine_;
  RecordReader reader_;
  std::size_t index_ = 0;
};

// One method per producer call on the Encoder class, each making the record
// of its call from its arguments (an optional field left None is absent).
void AddCallMethods(py::class_<Encoder>& encoder) {
  for (int i = 0; i < schema::kCallCount; ++i) {
    const schema::CallShape& shape = schema::ShapeOf(static_cast<schema::Call>(i));
    const std::string method = SnakeCase(shape.name);
    const bool takesProduct = shape.call == schema::Call::kStartTransaction;
    // The method that ends a transaction takes no argument even if its shape has a field. That
    // field is then absent from the record, which RecordReader lets pass only if it is optional.
    const int arity = shape.call == schema::Call::kEndTransaction ? 0 : shape.fieldCount;
    // A call added to the schema gets its method here by itself, but it needs an "Encoder."
    // docstring in the stub as well, or Doc throws during the import.
    const char* doc = Doc("Encoder." + method);
    // The lambda keeps a reference to shape and lives as long as the method, so ShapeOf must
    // return an entry that outlives the class. The handles are borrowed from the arguments, which
    // last until the call returns.
    auto record = [&shape](std::initializer_list<py::handle> values) {
      py::dict r;
      r[schema::kCallField] = shape.name;
      int f = 0;
      for (py::handle v : values) {
        if (!v.is_none()) r[shape.fields[f].name] = v;
        // Counts skipped values too, so each value stays with its own field: (None, 3) sets
        // fields[1] and not fields[0].
        ++f;
      }
      return r;
    };
    if (arity == 0) {
      encoder.def(
          method.c_str(), [record](Encoder& e) { e.Call(record({})); }, doc);
    } else if (arity == 1) {
      auto call = [record](Encoder& e, const py::object& a) { e.Call(record({a})); };
      // pybind11 copies names and docstrings during def, so pointers into these local strings need
      // last no longer than the statement.
      const std::string name = SnakeCase(shape.fields[0].name);
      if (takesProduct) {
        encoder.def(method.c_str(), call, py::arg(name.c_str()) = 0, doc);
      } else {
        encoder.def(method.c_str(), call, py::arg(name.c_str()), doc);
      }
    } else {
      encoder.def(
          method.c_str(),
          [record](Encoder& e, const py::object& a, const py::object& b) {
            e.Call(record({a, b}));
          },
          py::arg(SnakeCase(shape.fields[0].name).c_str()), py::arg(SnakeCase(shape.fields[1].name).c_str()),
          doc);
    }
  }
}

}  // namespace

void AddEncoding(py::module_& m) {
  m.def(
      "scramble",
      [](const py::bytes& plain, const py::object& table, const py::object& keys) {
        const QJT_ScrambleTable t = TableArgument(table);
        const std::optional<QJT_ScrambleKeys> k = KeysArgument(keys);
        if (!k) {
          // Without keys the seed is the clock in seconds, cut to 32 bits, so the result depends
          // on when the call is made.
          const auto seed = static_cast<std::uint32_t>(std::time(nullptr));
          return Transformed(plain, [&](char* p, std::size_t n) { QJT_ScrambleMessage(p, n, seed, t); });
        }
        // Transformed ignores what its callback returns, so the answer comes out through this
        // captured flag. When it is false, the bytes made so far are dropped with the throw.
        bool framed = true;
        py::bytes result =
            Transformed(plain, [&](char* p, std::size_t n) { framed = QJT_ScrambleMessage(p, n, *k, t); });
        if (!framed) {
          throw py::value_error(
              "with keys, only a plain message (it begins \"C{\" and ends \"}\") is scrambled");
        }
        return result;
      },
      py::arg("plain"), py::kw_only(), py::arg("table") = py::none(), py::arg("keys") = py::none(),
      Doc("scramble"));

  m.def(
      "unscramble",
      [](const py::bytes& message, const py::object& table) {
        const QJT_ScrambleTable t = TableArgument(table);
        return Transformed(message, [&](char* p, std::size_t n) { QJT_UnscrambleMessage(p, n, t); });
      },
      py::arg("message"), py::kw_only(), py::arg("table") = py::none(), Doc("unscramble"));

  py::class_<Encoder> encoder(m, "Encoder", Doc("Encoder"));
  // __exit__ returns None, so an exception from the with block goes on. It also closes the
  // encoder, so finish() has to be called inside the block.
  encoder
      .def(py::init<const py::object&, bool, const std::string&, const py::object&, const py::object&>(),
           py::kw_only(), py::arg("table") = py::none(), py::arg("plain") = false, py::arg("texts") = "utf-8",
           py::arg("dictionary") = py::none(), py::arg("keys") = py::none(), Doc("Encoder.__init__"))
      .def(
          "__enter__", [](Encoder& e) -> Encoder& { return e; }, py::return_value_policy::reference)
      .def(
          "__exit__", [](Encoder& e, const py::args&) { e.Close(); }, Doc("Encoder.__exit__"))
      .def("call", &Encoder::Call, py::arg("record"), Doc("Encoder.call"))
      .def("finish", &Encoder::Finish, Doc("Encoder.finish"))
      .def("close", &Encoder::Close, Doc("Encoder.close"));
  AddCallMethods(encoder);

  m.def(
      "encode",
      [](const py::iterable& records, const py::object& table, bool plain, const std::string& texts,
         const py::object& dictionary, const py::object& keys) {
        // This encoder lives for one call, so a refused record gives an exception and no messages
        // at all, not even those of transactions already ended. CheckEnded runs before the
        // messages are taken, so a last transaction left open refuses the whole call too.
        Encoder encoder(table, plain, texts, dictionary, keys);
        encoder.CallAll(records);
        encoder.CheckEnded();
        return encoder.TakeMessages();
      },
      py::arg("records"), py::kw_only(), py::arg("table") = py::none(), py::arg("plain") = false,
      py::arg("texts") = "utf-8", py::arg("dictionary") = py::none(), py::arg("keys") = py::none(),
      Doc("encode"));

  m.def(
      "trace",
      [](const py::iterable& records, const std::string& texts) {
        std::string text;
        {
          // text is declared outside this block because the engine is told to write to it and must
          // go first. CheckEnded is not called, so records that stop inside a transaction are
          // still traced.
          Encoder encoder(py::none(), false, texts);
          encoder.Engine()->TraceTo(text);
          encoder.CallAll(records);
        }
        // errors also serves as the switch between the two codecs. In UTF-8 mode a bytes value may
        // put invalid bytes into the trace, and surrogateescape turns 0xFF into U+DCFF instead of
        // failing; Latin-1 maps each byte to the code point of the same number.
        const char* errors = TextsArgument(texts) == text::TextMode::utf8 ? "surrogateescape" : nullptr;
        PyObject* s =
            errors != nullptr
                ? PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), errors)
                : PyUnicode_DecodeLatin1(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr);
        if (s == nullptr) throw py::error_already_set();
        return py::reinterpret_steal<py::str>(s);
      },
      py::arg("records"), py::kw_only(), py::arg("texts") = "utf-8", Doc("trace"));
}

}  // namespace qjt::python
