#include "python/stream_encoder.h"

namespace qjt::python {

StreamEncoder::StreamEncoder(const QJT_ScrambleTable& table, bool plain) : encoder_(table), plain_(plain) {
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
  if (plain_) {
    encoder_.EncodeEndPlain(message_);
  } else {
    encoder_.EncodeEnd(message_);
  }
  const auto n = static_cast<std::size_t>(message_.GetLength());
  messages_.push_back(pybind11::bytes(static_cast<const char*>(message_), n));
}

std::vector<pybind11::bytes> StreamEncoder::TakeMessages() {
  std::vector<pybind11::bytes> taken;
  taken.swap(messages_);
  return taken;
}

}  // namespace qjt::python
