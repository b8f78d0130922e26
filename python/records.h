// Records of the stream schema (schema/stream_schema.h), given as Python dicts,
// turned into calls on a QJT_OutputInterface: {"call": "AddObject", "uid":
// [1003, 5000]} and so on, the same objects as the tool's JSON Lines. A text
// value is a str (spelled by the text mode) or bytes (taken as they are).
// Needs the GIL; one thread at a time per reader.
#ifndef QJT_PYTHON_RECORDS_H
#define QJT_PYTHON_RECORDS_H

#include <Python.h>

#include <cstddef>
#include <string>

#include "python/texts.h"
#include "schema/stream_schema.h"

namespace qjt::python {

// Where the calls of a record stream go.
class RecordTarget {
 public:
  virtual ~RecordTarget() = default;
  // Takes the call of "record", the stream's record "index"; false, with
  // "refusal" saying why, when the call is refused.
  virtual bool Take(const schema::Record& record, std::size_t index, std::string& refusal) = 0;
};

class RecordReader {
 public:
  explicit RecordReader(TextMode texts) : texts_(texts) {}

  // Makes the call that "record" describes on "target". A record that is not
  // a dict of the schema, a field out of its range, or a call the target
  // refuses raises ValueError naming "index", the call and the field or the
  // reason, and makes no call. Returns false when a Python error is set (then
  // or by the target).
  bool Write(PyObject* record, std::size_t index, RecordTarget& target);

 private:
  // The bytes of the text value "v" of "field": bytes as they are, a str by
  // the text mode. Valid until the next call (or as long as "v").
  const char* Text(PyObject* v, const char* field);

  TextMode texts_;
  std::string scratch_;  // a text re-encoded as latin-1
};

}  // namespace qjt::python

#endif  // QJT_PYTHON_RECORDS_H
