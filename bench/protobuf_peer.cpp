// The protobuf peer: the draws go into one Stream message built in an arena
// that is reset for each message, then serialised into one reused string;
// decoding parses into an arena of its own, reset for each message, and
// walks the calls onto the checksum consumer, texts and vertices straight
// from the parsed message.
#include <google/protobuf/arena.h>

#include <string>

#include "bench/peer.pb.h"
#include "bench/peer_calls.h"
#include "format/format.h"
#include "testing/corpus.h"
#include "testing/corpus_draw.h"

namespace qjt::bench {
namespace {

// The packer that RecordSink drives: each record becomes one call appended to the current stream,
// so the repeated field keeps the producer's order. Clear must run before the first record,
// because there is no stream until then.
class ProtobufSink {
 public:
  // The reset frees the previous stream, so the new one has to be created after it. References
  // obtained from Stream() end here.
  void Clear() {
    arena_.Reset();
    stream_ = google::protobuf::Arena::CreateMessage<pb::Stream>(&arena_);
  }
  const pb::Stream& Stream() const { return *stream_; }

  void Record(PeerOp op) { Add(op); }
  void Record(PeerOp op, std::int32_t number) { Add(op)->set_number(number); }
  void Record(PeerOp op, std::int32_t number, std::int64_t value) {
    pb::Call* call = Add(op);
    call->set_number(number);
    call->set_value(value);
  }
  void Real(PeerOp op, std::int32_t number, double value) {
    pb::Call* call = Add(op);
    call->set_number(number);
    call->set_real(value);
  }
  void Text(PeerOp op, std::int32_t number, const char* text, std::size_t n) {
    pb::Call* call = Add(op);
    call->set_number(number);
    call->set_text(text, n);
  }
  void Point(PeerOp op, std::int32_t number, QJT_Point point) {
    pb::Call* call = Add(op);
    call->set_number(number);
    call->set_x(point.x);
    call->set_y(point.y);
  }
  void Uid(PeerOp op, QJT_UID uid) { SetUid(Add(op), uid); }
  void Uid(PeerOp op, std::int32_t number, QJT_UID uid) {
    pb::Call* call = Add(op);
    call->set_number(number);
    SetUid(call, uid);
  }
  // One geometry is one polyline, so only its first vertex carries kVertexStarts. Three vertices
  // of which the second is an arc get the flags 1, 2, 0; a leading arc gets 1 | 2 = 3.
  void Geometry(const CorpusGeometry& geometry) {
    pb::Geometry* g = Add(PeerOp::kGeometry)->mutable_geometry();
    g->set_kind(kWireOpenPath);
    g->set_layer(geometry.layer);
    g->set_width(geometry.width);
    bool first = true;
    for (const CorpusVertex& v : geometry.vertices) {
      pb::Vertex* out = g->add_vertices();
      out->set_flags((first ? kVertexStarts : 0u) | (v.arc ? kVertexArc : 0u));
      out->set_x(v.point.x);
      out->set_y(v.point.y);
      if (v.arc) {
        out->set_cx(v.data.center.x);
        out->set_cy(v.data.center.y);
        out->set_radius(v.data.radius);
      }
      first = false;
    }
  }

 private:
  // The returned call belongs to the stream, and callers only fill it in.
  pb::Call* Add(PeerOp op) {
    pb::Call* call = stream_->add_calls();
    call->set_op(static_cast<std::uint32_t>(op));
    return call;
  }
  static void SetUid(pb::Call* call, QJT_UID uid) {
    call->set_uid_type(uid.type);
    call->set_uid_id(uid.id);
  }

  // Owns the stream that stream_ points to, which is therefore never deleted by hand.
  google::protobuf::Arena arena_;
  pb::Stream* stream_ = nullptr;
};

// Encoding and decoding share no state: the sink and bytes_ serve Encode, and a second arena
// serves Decode. The pointer from Data() holds until the next Encode rewrites the string.
class ProtobufPeer final : public Peer {
 public:
  void Encode(int steps) override {
    sink_.Clear();
    RecordSink<ProtobufSink> records(sink_);
    DrawCorpus(records, steps);
    sink_.Stream().SerializeToString(&bytes_);
  }
  const char* Data() const override { return bytes_.data(); }
  std::size_t Size() const override { return bytes_.size(); }

  // Records are delivered as the walk reaches them, so a false return for a bad operation can come
  // after the consumer has already received the earlier calls. A failed parse delivers nothing.
  bool Decode(const char* data, std::size_t n, ChecksumConsumer& consumer) override {
    arena_.Reset();
    auto* stream = google::protobuf::Arena::CreateMessage<pb::Stream>(&arena_);
    // ParseFromArray takes an int, so the size is tested before the cast.
    if (n > static_cast<std::size_t>(INT32_MAX) || !stream->ParseFromArray(data, static_cast<int>(n))) {
      return false;
    }
    for (const pb::Call& c : stream->calls()) {
      // Tested on the full 32-bit number, since PeerOp has only 8 bits: 256 would otherwise turn
      // into 0, which is kStartTransaction.
      if (c.op() >= static_cast<std::uint32_t>(PeerOp::kCount)) return false;
      PeerCall call;
      call.op = static_cast<PeerOp>(c.op());
      switch (ShapeOf(call.op)) {
        case PeerShape::kText:
          consumer.Text(call.op == PeerOp::kDateTime, static_cast<short>(c.number()), c.text().data(),
                        c.text().size());
          // Goes on to the next record, because Deliver returns false for texts and geometries and
          // would end the decode.
          continue;
        case PeerShape::kGeometry:
          Geometry(c.geometry(), consumer);
          continue;
        default:
          break;
      }
      // Copied whatever the shape is; Deliver picks out those that its operation uses.
      call.number = c.number();
      call.value = c.value();
      call.real = c.real();
      call.point = QJT_Point(c.x(), c.y());
      call.uid = QJT_UID(static_cast<short>(c.uid_type()), c.uid_id());
      if (!Deliver(call, consumer)) return false;
    }
    return true;
  }

 private:
  // A polyline is closed when the next one starts or the vertices run out. Flags 1, 0, 1, 2 give
  // two vertices, an end, a vertex, an arc vertex and an end. Without vertices only GeometryBegin
  // is called.
  static void Geometry(const pb::Geometry& g, ChecksumConsumer& consumer) {
    consumer.GeometryBegin(GeometryTypeOf(g.kind()), g.layer(), g.width());
    bool first = true;
    for (const pb::Vertex& v : g.vertices()) {
      // The first vertex has no polyline before it to close, whatever its flags.
      if ((v.flags() & kVertexStarts) != 0 && !first) consumer.PolylineEnd();
      first = false;
      const QJT_Point point(v.x(), v.y());
      if ((v.flags() & kVertexArc) != 0) {
        QJT_Arc arc;
        arc.center = QJT_Point(v.cx(), v.cy());
        arc.radius = v.radius();
        consumer.Vertex(point, arc);
      } else {
        consumer.Vertex(point);
      }
    }
    if (!first) consumer.PolylineEnd();
  }

  ProtobufSink sink_;
  std::string bytes_;
  google::protobuf::Arena arena_;
};

}  // namespace

std::unique_ptr<Peer> MakeProtobufPeer() { return std::make_unique<ProtobufPeer>(); }

}  // namespace qjt::bench
