#include "python/stream_encoder.h"

namespace qjt::python {

StreamEncoder::StreamEncoder(const QJT_ScrambleTable& table, bool plain, const QJT_DTD* dictionary)
    : encoder_(table), stream_(encoder_, plain, "record", dictionary) {}

bool StreamEncoder::Take(const schema::Record& record, std::size_t index, std::string& refusal) {
  switch (stream_.Take(record, static_cast<std::int64_t>(index))) {
    case schema::MessageStream::Step::kRefused:
      refusal = stream_.Error();
      return false;
    case schema::MessageStream::Step::kMessage: {
      const QJT_String& message = stream_.Message();
      messages_.push_back(
          pybind11::bytes(static_cast<const char*>(message), static_cast<std::size_t>(message.GetLength())));
      break;
    }
    case schema::MessageStream::Step::kTaken:
      break;
  }
  return true;
}

bool StreamEncoder::End(std::string& refusal) {
  if (stream_.End()) return true;
  refusal = stream_.Error();
  return false;
}

std::vector<pybind11::bytes> StreamEncoder::TakeMessages() {
  std::vector<pybind11::bytes> taken;
  taken.swap(messages_);
  return taken;
}

}  // namespace qjt::python
