// The protobuf peer: the calls go into one Stream message built in an arena
// that is reset for each message, then serialised into one string; decoding
// parses into the same kind of arena and walks the calls.
#include <google/protobuf/arena.h>

#include <string>

#include "bench/peer.pb.h"
#include "bench/peer_calls.h"
#include "codec/format.h"
#include "testing/corpus.h"

namespace qjt::bench {
namespace {

class ProtobufSink {
 public:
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
  void Text(PeerOp op, std::int32_t number, const char* text) {
    pb::Call* call = Add(op);
    call->set_number(number);
    call->set_text(text);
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
  void Geometry(const QJT_Geometry& geometry) {
    pb::Geometry* g = Add(PeerOp::kGeometry)->mutable_geometry();
    g->set_kind(WireGeometryKind(geometry));
    g->set_layer(geometry.GetLayer());
    g->set_width(geometry.GetWidth());
    for (const QJT_Polyline* line = geometry.GetOutline(); line != nullptr; line = line->NextPolyline()) {
      for (const QJT_Vertex* v = line->FirstVertex(); v != nullptr; v = v->NextVertex()) {
        QJT_Arc arc;
        const bool isArc = v->GetArcData(arc);
        pb::Vertex* out = g->add_vertices();
        out->set_flags((v == line->FirstVertex() ? 1u : 0u) | (isArc ? 2u : 0u));
        out->set_x(v->x);
        out->set_y(v->y);
        if (isArc) {
          out->set_cx(arc.center.x);
          out->set_cy(arc.center.y);
          out->set_radius(arc.radius);
        }
      }
    }
  }

 private:
  pb::Call* Add(PeerOp op) {
    pb::Call* call = stream_->add_calls();
    call->set_op(static_cast<std::uint32_t>(op));
    return call;
  }
  static void SetUid(pb::Call* call, QJT_UID uid) {
    call->set_uid_type(uid.type);
    call->set_uid_id(uid.id);
  }

  google::protobuf::Arena arena_;
  pb::Stream* stream_ = nullptr;
};

class ProtobufPeer final : public Peer {
 public:
  ProtobufPeer() { sink_.Clear(); }

  QJT_OutputInterface& Begin() override {
    sink_.Clear();
    return output_;
  }
  void Finish() override { sink_.Stream().SerializeToString(&bytes_); }
  const char* Data() const override { return bytes_.data(); }
  std::size_t Size() const override { return bytes_.size(); }

  bool Decode(const char* data, std::size_t n, QJT_InputInterface& consumer) override {
    arena_.Reset();
    auto* stream = google::protobuf::Arena::CreateMessage<pb::Stream>(&arena_);
    if (n > static_cast<std::size_t>(INT32_MAX) || !stream->ParseFromArray(data, static_cast<int>(n))) {
      return false;
    }
    for (const pb::Call& c : stream->calls()) {
      if (c.op() >= static_cast<std::uint32_t>(PeerOp::kCount)) return false;
      PeerCall call;
      call.op = static_cast<PeerOp>(c.op());
      call.number = c.number();
      call.value = c.value();
      call.real = c.real();
      call.text = c.text().c_str();
      call.point = QJT_Point(c.x(), c.y());
      call.uid = QJT_UID(static_cast<short>(c.uid_type()), c.uid_id());
      if (call.op == PeerOp::kGeometry) {
        if (!Geometry(c.geometry(), consumer)) return false;
      } else if (!Deliver(call, consumer)) {
        return false;
      }
    }
    return true;
  }

 private:
  static bool Geometry(const pb::Geometry& g, QJT_InputInterface& consumer) {
    QJT_Geometry geometry(GeometryTypeOf(g.kind()));
    geometry.SetLayer(g.layer());
    geometry.SetWidth(g.width());
    PeerGeometryBuilder builder(geometry);
    for (const pb::Vertex& v : g.vertices()) {
      PeerVertex vertex;
      vertex.starts = (v.flags() & 1u) != 0;
      vertex.arc = (v.flags() & 2u) != 0;
      vertex.point = QJT_Point(v.x(), v.y());
      vertex.data.center = QJT_Point(v.cx(), v.cy());
      vertex.data.radius = v.radius();
      builder.Add(vertex);
    }
    PeerCall call;
    call.op = PeerOp::kGeometry;
    call.geometry = &geometry;
    return Deliver(call, consumer);
  }

  ProtobufSink sink_;
  PeerOutput<ProtobufSink> output_{sink_, kClientProduct};
  std::string bytes_;
  google::protobuf::Arena arena_;
};

}  // namespace

std::unique_ptr<Peer> MakeProtobufPeer() { return std::make_unique<ProtobufPeer>(); }

}  // namespace qjt::bench
