// Where a decoder delivers for Python: RecordList appends one dict per call
// to a list; MethodCaller calls the methods of a Python object (a method it
// lacks means "ignore this call"). After the first Python error neither
// delivers anything more, and both refuse any further transaction; the error
// stays set for the caller to raise once Decode returns. Both hold borrowed
// references and need the GIL for every call.
#ifndef QJT_PYTHON_DECODE_TARGETS_H
#define QJT_PYTHON_DECODE_TARGETS_H

#include <Python.h>

#include <cstdint>

#include "python/record_values.h"
#include "schema/stream_schema.h"

namespace qjt::python {

class RecordList : public schema::RecordSink {
 public:
  // Appends to "list" (a list, borrowed).
  RecordList(PyObject* list, TextMode texts) : list_(list), values_(texts) {}
  int OnRecord(const schema::Record& record) override;
  bool Failed() const { return failed_; }

 private:
  PyObject* list_;
  RecordValues values_;
  std::uint64_t calls_ = 0;
  bool failed_ = false;
};

class MethodCaller : public schema::RecordSink {
 public:
  // Looks the methods up once; "consumer" is borrowed. Failed() with
  // TypeError set when it has "on_" methods that no call reaches (and does
  // not set kAllowUnknownMethods), or when a lookup raised something other
  // than AttributeError.
  MethodCaller(PyObject* consumer, TextMode texts);
  ~MethodCaller() override;
  MethodCaller(const MethodCaller&) = delete;
  MethodCaller& operator=(const MethodCaller&) = delete;

  // A method's result refuses a transaction when on_start_transaction returns
  // an integer other than 0 (True included); None or 0 accepts it, and
  // anything else raises TypeError.
  int OnRecord(const schema::Record& record) override;
  bool Failed() const { return failed_; }

 private:
  PyObject* methods_[schema::kCallCount] = {};  // owned bound methods, or null
  RecordValues values_;
  std::uint64_t calls_ = 0;
  bool failed_ = false;
};

// Takes every call and does nothing: the decoder's work alone, as the
// report-only decode needs it. Needs no GIL.
class IgnoreAll : public schema::RecordSink {
 public:
  int OnRecord(const schema::Record&) override { return 0; }
};

}  // namespace qjt::python

#endif  // QJT_PYTHON_DECODE_TARGETS_H
