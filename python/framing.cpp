// Frames from Python: frame, FrameReader, read_messages, and the Frame and
// FrameProblem they hand out.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <deque>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "python/bindings.h"
#include "python/docs.h"
#include "qjt/frame.h"

namespace py = pybind11;

namespace qjt::python {
namespace {

// A sound frame as Python sees it.
struct Frame {
  py::bytes message;
  std::uint64_t sequence = 0;
  // None for a frame that carries no schema, so a schema of 0 stays distinct.
  std::optional<std::uint64_t> schema;
  std::uint64_t offset = 0;
};

// Collects what a QJT_FrameReader hands out, as Frame and QJT_FrameProblem
// objects, in order.
class Collector : public QJT_FrameSink {
 public:
  void OnMessage(const QJT_FrameInfo& frame, const char* message, std::size_t size) override {
    // Feed runs the reader without the GIL, so it is taken back here before a Python object is
    // made. Finish still holds it, and then taking it again just nests.
    py::gil_scoped_acquire locked;
    // py::bytes copies the message, so the Frame does not depend on the reader's buffer.
    Frame f{py::bytes(message, size), frame.fields.sequence, std::nullopt, frame.offset};
    if (frame.fields.hasSchema) f.schema = frame.fields.schema;
    found.push_back(py::cast(std::move(f)));
  }
  void OnProblem(const QJT_FrameProblem& problem) override {
    py::gil_scoped_acquire locked;
    // cast copies a problem passed by reference, so the object in Python does not depend on the
    // reader's own.
    found.push_back(py::cast(problem));
  }
  py::list Take() {
    py::list items;
    for (py::object& item : found) items.append(std::move(item));
    found.clear();
    return items;
  }
  std::deque<py::object> found;
};

// Wraps the stream reader for Python: the reader reports each find to collector_, and Feed and
// Finish return what has been collected as a list. The reader is given collector_'s address, so
// collector_ is declared first and an object of this class must not be moved or copied.
class FrameReader {
 public:
  explicit FrameReader(std::uint32_t maxMessage) : reader_(&collector_, maxMessage) {}

  py::list Feed(const py::bytes& data) {
    if (finished_) throw py::value_error("feed after finish: the reader's input has ended");
    char* bytes = nullptr;
    Py_ssize_t n = 0;
    PyBytes_AsStringAndSize(data.ptr(), &bytes, &n);
    {
      // The sink takes the lock back for each object it makes.
      py::gil_scoped_release unlocked;
      reader_.Feed(bytes, static_cast<std::size_t>(n));
    }
    return collector_.Take();
  }
  py::list Finish() {
    if (finished_) throw py::value_error("finish called twice");
    // Set before the reader runs, so a Finish that throws cannot be repeated either.
    finished_ = true;
    reader_.Finish();
    return collector_.Take();
  }
  const QJT_FrameCounts& Counts() const { return reader_.Counts(); }

 private:
  Collector collector_;
  QJT_FrameReader reader_;
  bool finished_ = false;
};

// Makes a new dict each time, so changing it in Python leaves the reader's counts alone.
py::dict CountsDict(const QJT_FrameCounts& c) {
  py::dict d;
  d["bytes"] = c.bytes;
  d["messages"] = c.messages;
  d["message_bytes"] = c.messageBytes;
  d["damaged"] = c.damaged;
  d["skipped_bytes"] = c.skippedBytes;
  d["not_frame"] = c.notFrame;
  d["torn_tail"] = c.tornTail;
  d["gaps"] = c.gaps;
  d["repeats"] = c.repeats;
  return d;
}

// The messages of a file, framed or NUL-ended, one at a time: a piece of
// the file and one frame in memory at most.
class MessageFile {
 public:
  MessageFile(const std::string& path, py::object problems, std::uint32_t maxMessage)
      : path_(path), in_(path, std::ios::binary), problems_(std::move(problems)) {
    if (!in_) throw py::value_error(path + ": cannot be opened");
    // Peeking leaves the byte in the stream for the first read. An empty file gives eof here,
    // counts as unframed and yields no messages.
    const int first = in_.peek();
    framed_ =
        first != std::char_traits<char>::eof() && static_cast<unsigned char>(first) == QJT_kFrameFirstByte;
    if (framed_) reader_ = std::make_unique<FrameReader>(maxMessage);
  }

  py::bytes Next() {
    if (!framed_) {
      std::string message;
      while (std::getline(in_, message, '\0')) {
        // Empty pieces are skipped: "a\0\0b" gives "a" and then "b", which needs no NUL after it.
        if (!message.empty()) return py::bytes(message);
      }
      // getline fails at the end of the file and on a read error alike; bad() tells them apart.
      if (in_.bad()) throw py::value_error(path_ + ": cannot be read");
      throw py::stop_iteration();
    }
    // Hands out queued items first and reads on only when none is left. It loops because a piece
    // of the file may complete no frame, or bring nothing but problems.
    for (;;) {
      while (!pending_.empty()) {
        py::object item = std::move(pending_.front());
        // Popped before it is judged, so after a problem has raised, the next call goes on with
        // the item behind it.
        pending_.pop_front();
        if (py::isinstance<Frame>(item)) return item.cast<Frame&>().message;
        const auto& problem = item.cast<const QJT_FrameProblem&>();
        if (problems_.is_none()) throw py::value_error(path_ + ": " + QJT_FrameProblemText(problem));
        problems_.attr("append")(item);
      }
      // Tested once the queue is empty, because the last read sets done_ while its items still
      // wait.
      if (done_) throw py::stop_iteration();
      std::string piece(64 * 1024, '\0');
      in_.read(&piece[0], static_cast<std::streamsize>(piece.size()));
      piece.resize(static_cast<std::size_t>(in_.gcount()));
      if (in_.bad()) throw py::value_error(path_ + ": cannot be read");
      py::list found = piece.empty() ? py::list() : reader_->Feed(py::bytes(piece));
      // A read that gets less than it asked for fails the stream, so this is the end of the file.
      // A file of 100000 bytes gives pieces of 65536 and 34464; one of exactly 65536 needs a
      // second, empty read, which skips Feed.
      if (!in_) {
        for (py::handle item : reader_->Finish()) found.append(item);
        done_ = true;
      }
      for (py::handle item : found) pending_.push_back(py::reinterpret_borrow<py::object>(item));
    }
  }

 private:
  std::string path_;
  std::ifstream in_;
  py::object problems_;
  bool framed_ = false;
  bool done_ = false;
  // Held by pointer, so the FrameReader stays where it is when read_messages returns the
  // MessageFile by value. Null for a file that is not framed.
  std::unique_ptr<FrameReader> reader_;
  std::deque<py::object> pending_;
};

}  // namespace

void AddFraming(py::module_& m) {
  m.def(
      "frame",
      [](const py::bytes& message, std::uint64_t sequence, std::optional<std::uint64_t> schema) {
        char* bytes = nullptr;
        Py_ssize_t n = 0;
        PyBytes_AsStringAndSize(message.ptr(), &bytes, &n);
        if (static_cast<std::uint64_t>(n) > QJT_kFrameLongestMessage) {
          throw py::value_error("a message of more than 4 GiB - 1 bytes does not fit a frame");
        }
        QJT_FrameFields fields;
        fields.sequence = sequence;
        // schema=0 and schema=None differ: the first sets hasSchema, the second clears it.
        fields.hasSchema = schema.has_value();
        fields.schema = schema.value_or(0);
        std::string framed;
        QJT_AppendFrame(&framed, std::string_view(bytes, static_cast<std::size_t>(n)), fields);
        return py::bytes(framed);
      },
      py::arg("message"), py::arg("sequence") = 0, py::arg("schema") = py::none(), Doc("frame"));

  // Frame and FrameProblem have no py::init, so Python code cannot construct them. Registering
  // them is what lets the py::cast calls in Collector make Python objects of them.
  py::class_<Frame>(m, "Frame", Doc("Frame"))
      .def_readonly("message", &Frame::message, Doc("Frame.message"))
      .def_readonly("sequence", &Frame::sequence, Doc("Frame.sequence"))
      .def_readonly("schema", &Frame::schema, Doc("Frame.schema"))
      .def_readonly("offset", &Frame::offset, Doc("Frame.offset"))
      .def("__repr__", [](const Frame& f) {
        return "<qjt.Frame sequence " + std::to_string(f.sequence) + " at byte " + std::to_string(f.offset) +
               ", " + std::to_string(py::len(f.message)) + " bytes>";
      });

  py::class_<QJT_FrameProblem>(m, "FrameProblem", Doc("FrameProblem"))
      .def_property_readonly(
          "kind", [](const QJT_FrameProblem& p) { return QJT_FrameProblemName(p.kind); },
          Doc("FrameProblem.kind"))
      .def_readonly("offset", &QJT_FrameProblem::offset, Doc("FrameProblem.offset"))
      .def_readonly("size", &QJT_FrameProblem::size, Doc("FrameProblem.size"))
      .def_readonly("expected", &QJT_FrameProblem::expected, Doc("FrameProblem.expected"))
      .def_readonly("sequence", &QJT_FrameProblem::sequence, Doc("FrameProblem.sequence"))
      .def("__str__", &QJT_FrameProblemText)
      .def("__repr__",
           [](const QJT_FrameProblem& p) { return "<qjt.FrameProblem " + QJT_FrameProblemText(p) + ">"; });

  py::class_<FrameReader>(m, "FrameReader", Doc("FrameReader"))
      .def(py::init<std::uint32_t>(), py::kw_only(),
           py::arg("max_message") = QJT_FrameReader::kDefaultMaxMessage, Doc("FrameReader.__init__"))
      .def("feed", &FrameReader::Feed, py::arg("data"), Doc("FrameReader.feed"))
      .def("finish", &FrameReader::Finish, Doc("FrameReader.finish"))
      .def_property_readonly(
          "counts", [](const FrameReader& r) { return CountsDict(r.Counts()); }, Doc("FrameReader.counts"))
      .def_property_readonly(
          "sound", [](const FrameReader& r) { return r.Counts().Sound(); }, Doc("FrameReader.sound"));

  // __iter__ returns the object itself, so a file is read once: a second loop goes on where the
  // first one stopped.
  py::class_<MessageFile>(m, "MessageFile", Doc("MessageFile"))
      .def(
          "__iter__", [](MessageFile& f) -> MessageFile& { return f; },
          py::return_value_policy::reference_internal)
      .def("__next__", &MessageFile::Next, Doc("MessageFile.__next__"));

  m.def(
      "read_messages",
      [](const std::string& path, py::object problems, std::uint32_t maxMessage) {
        return MessageFile(path, std::move(problems), maxMessage);
      },
      py::arg("path"), py::kw_only(), py::arg("problems") = py::none(),
      py::arg("max_message") = QJT_FrameReader::kDefaultMaxMessage, Doc("read_messages"));
}

}  // namespace qjt::python
