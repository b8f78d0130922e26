#include "python/stream_encoder.h"

#include <cassert>

namespace qjt::python {

StreamEncoder::StreamEncoder(const QJT_ScrambleTable& table, bool plain,
                             const std::optional<QJT_ScrambleKeys>& keys, const QJT_DTD* dictionary)
    : encoder_(table), stream_(encoder_, plain || keys, "record", dictionary), keys_(keys), table_(table) {
  assert(!(plain && keys));
}

bool StreamEncoder::Take(const schema::Record& record, std::size_t index, std::string& refusal) {
  switch (stream_.Take(record, static_cast<std::int64_t>(index))) {
    case schema::MessageStream::Step::kRefused:
      refusal = stream_.Error();
      return false;
    case schema::MessageStream::Step::kMessage: {
      QJT_String& message = stream_.Message();
      const auto n = static_cast<std::size_t>(message.GetLength());
      // Keys given scramble the plain text as EncodeEnd would with them; a
      // text the writer made is always a plain message, and the keys fit.
      if (keys_) QJT_ScrambleMessage(message.GetBuffer(0), n, *keys_, table_);
      messages_.push_back(pybind11::bytes(message.c_str(), n));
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
