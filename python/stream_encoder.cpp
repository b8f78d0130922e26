#include "python/stream_encoder.h"

#include <cstring>

#include "codec/scramble.h"

namespace qjt::python {

StreamEncoder::StreamEncoder(const QJT_ScrambleTable& table, bool plain)
    : encoder_(table), table_(table), plain_(plain) {
  encoder_.EncodeBegin(0, output_);
}

void StreamEncoder::StartTransaction(unsigned short clientProduct) {
  encoder_.EncodeBegin(clientProduct, output_);
  output_->StartTransaction();
  inTransaction_ = true;
}

void StreamEncoder::EndTransaction() {
  output_->EndTransaction();
  inTransaction_ = false;
  encoder_.EncodeEnd(message_);
  const auto n = static_cast<std::size_t>(message_.GetLength());
  pybind11::bytes m(static_cast<const char*>(message_), n);
  // The encoder hands out only the scrambled text; undoing it is one pass
  // over the new object, which nothing else holds yet.
  if (plain_) UnscrambleMessage(PyBytes_AS_STRING(m.ptr()), n, table_);
  messages_.push_back(std::move(m));
}

std::vector<pybind11::bytes> StreamEncoder::TakeMessages() {
  std::vector<pybind11::bytes> taken;
  taken.swap(messages_);
  return taken;
}

bool ReadScrambleTable(PyObject* value, QJT_ScrambleTable& table) {
  if (value == Py_None) {
    table = QJT_DefaultScrambleTable();
    return true;
  }
  PyObject* fast = PySequence_Fast(value, "table must be a sequence of 256 integers");
  if (fast == nullptr) return false;
  bool ok = PySequence_Fast_GET_SIZE(fast) == 256;
  for (Py_ssize_t i = 0; ok && i < 256; ++i) {
    PyObject* item = PySequence_Fast_GET_ITEM(fast, i);
    const long v = PyLong_Check(item) ? PyLong_AsLong(item) : -1;
    ok = v >= 0 && v <= 65535;
    if (ok) table[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(v);
  }
  Py_DECREF(fast);
  if (!ok) {
    PyErr_Clear();
    PyErr_SetString(PyExc_ValueError, "table must be a sequence of 256 integers, each 0..65535");
  }
  return ok;
}

}  // namespace qjt::python
