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

}  // namespace qjt::python
