// The msgpack-c peer: the message is one array of records, one per call,
// each [op, values...], packed into one sbuffer; a geometry is [op, kind,
// layer, width, [vertex...]] with each vertex [flags, x, y] or, on an arc,
// [flags, x, y, cx, cy, r] (flags: 1 starts a polyline, 2 arc). Decoding is
// one pass of msgpack-c's parser with a visitor, which builds no objects and
// allocates nothing per record (unpacking each record into objects costs
// about 1.5 times as much, mostly in allocations).
#include <cstring>
#include <msgpack.hpp>
#include <optional>
#include <string>

#include "bench/peer_calls.h"
#include "codec/format.h"
#include "testing/corpus.h"

namespace qjt::bench {
namespace {

class MsgpackSink {
 public:
  // Starts the message's array with room for a 32-bit count.
  void Clear() {
    buffer_.clear();
    records_ = 0;
    const char header[5] = {static_cast<char>(0xdd), 0, 0, 0, 0};
    buffer_.write(header, sizeof header);
  }
  // Writes the count of records into the array's header.
  void Finish() {
    char* const count = buffer_.data() + 1;
    for (int i = 0; i < 4; ++i) count[i] = static_cast<char>(records_ >> (24 - 8 * i));
  }
  const msgpack::sbuffer& Buffer() const { return buffer_; }

  void Record(PeerOp op) {
    pack_.pack_array(1);
    Op(op);
  }
  void Record(PeerOp op, std::int32_t number) {
    pack_.pack_array(2);
    Op(op);
    pack_.pack(number);
  }
  void Record(PeerOp op, std::int32_t number, std::int64_t value) {
    pack_.pack_array(3);
    Op(op);
    pack_.pack(number);
    pack_.pack(value);
  }
  void Real(PeerOp op, std::int32_t number, double value) {
    pack_.pack_array(3);
    Op(op);
    pack_.pack(number);
    pack_.pack_double(value);
  }
  void Text(PeerOp op, std::int32_t number, const char* text) {
    const auto n = static_cast<std::uint32_t>(std::strlen(text));
    pack_.pack_array(3);
    Op(op);
    pack_.pack(number);
    pack_.pack_str(n);
    pack_.pack_str_body(text, n);
  }
  void Point(PeerOp op, std::int32_t number, QJT_Point point) {
    pack_.pack_array(4);
    Op(op);
    pack_.pack(number);
    pack_.pack(point.x);
    pack_.pack(point.y);
  }
  void Uid(PeerOp op, QJT_UID uid) {
    pack_.pack_array(3);
    Op(op);
    pack_.pack(uid.type);
    pack_.pack(uid.id);
  }
  void Uid(PeerOp op, std::int32_t number, QJT_UID uid) {
    pack_.pack_array(4);
    Op(op);
    pack_.pack(number);
    pack_.pack(uid.type);
    pack_.pack(uid.id);
  }
  void Geometry(const QJT_Geometry& geometry) {
    std::uint32_t vertices = 0;
    for (const QJT_Polyline* line = geometry.GetOutline(); line != nullptr; line = line->NextPolyline()) {
      for (const QJT_Vertex* v = line->FirstVertex(); v != nullptr; v = v->NextVertex()) ++vertices;
    }
    pack_.pack_array(5);
    Op(PeerOp::kGeometry);
    pack_.pack(WireGeometryKind(geometry));
    pack_.pack(geometry.GetLayer());
    pack_.pack(geometry.GetWidth());
    pack_.pack_array(vertices);
    for (const QJT_Polyline* line = geometry.GetOutline(); line != nullptr; line = line->NextPolyline()) {
      for (const QJT_Vertex* v = line->FirstVertex(); v != nullptr; v = v->NextVertex()) {
        QJT_Arc arc;
        const bool isArc = v->GetArcData(arc);
        pack_.pack_array(isArc ? 6 : 3);
        pack_.pack((v == line->FirstVertex() ? 1u : 0u) | (isArc ? 2u : 0u));
        pack_.pack(v->x);
        pack_.pack(v->y);
        if (isArc) {
          pack_.pack(arc.center.x);
          pack_.pack(arc.center.y);
          pack_.pack(arc.radius);
        }
      }
    }
  }

 private:
  void Op(PeerOp op) {
    ++records_;
    pack_.pack_fix_uint8(static_cast<std::uint8_t>(op));
  }

  msgpack::sbuffer buffer_;
  msgpack::packer<msgpack::sbuffer> pack_{buffer_};
  std::uint32_t records_ = 0;
};

// Reads the records as msgpack-c's parser visits them, without building
// objects: the fields of a record are kept until its array ends, then
// delivered. Depth 1 is the message's array, 2 a record, 3 a geometry's
// vertex list and 4 a vertex.
class RecordVisitor : public msgpack::null_visitor {
 public:
  explicit RecordVisitor(QJT_InputInterface& consumer) : consumer_(consumer) {}
  bool Faulty() const { return fault_; }

  bool start_array(std::uint32_t) {
    ++depth_;
    if (depth_ == 2) {
      fields_ = 0;
      call_ = PeerCall();
    } else if (depth_ == 3) {
      // The vertex list follows the kind, layer and width.
      if (fields_ != 4 || ShapeOf(call_.op) != PeerShape::kGeometry) return Fault();
      geometry_.emplace(GeometryTypeOf(static_cast<std::int32_t>(ints_[1])));
      geometry_->SetLayer(static_cast<std::int32_t>(ints_[2]));
      geometry_->SetWidth(static_cast<std::int32_t>(ints_[3]));
      builder_.emplace(*geometry_);
    } else if (depth_ == 4) {
      vertexFields_ = 0;
    } else if (depth_ != 1) {
      return Fault();
    }
    return true;
  }
  bool end_array() {
    bool ok = true;
    if (depth_ == 4) {
      ok = Vertex();
    } else if (depth_ == 2) {
      ok = Record();
    }
    --depth_;
    return ok || Fault();
  }
  bool visit_positive_integer(std::uint64_t v) {
    // An id keeps all 64 bits; every other field fits in 63.
    if (depth_ == 2 && fields_ != 0 && fields_ == UidIdField()) {
      call_.uid.id = v;
      ++fields_;
      return true;
    }
    return Int(static_cast<std::int64_t>(v));
  }
  bool visit_negative_integer(std::int64_t v) { return Int(v); }
  bool visit_float64(double v) {
    if (depth_ != 2 || fields_ != 2) return Fault();
    call_.real = v;
    ++fields_;
    return true;
  }
  bool visit_str(const char* v, std::uint32_t size) {
    if (depth_ != 2 || fields_ != 2) return Fault();
    text_.assign(v, size);
    ++fields_;
    return true;
  }
  bool visit_nil() { return Fault(); }
  bool visit_boolean(bool) { return Fault(); }
  bool visit_float32(float) { return Fault(); }
  bool visit_bin(const char*, std::uint32_t) { return Fault(); }
  bool visit_ext(const char*, std::uint32_t) { return Fault(); }
  bool start_map(std::uint32_t) { return Fault(); }
  void parse_error(std::size_t, std::size_t) { fault_ = true; }
  void insufficient_bytes(std::size_t, std::size_t) { fault_ = true; }

 private:
  static constexpr int kFields = 6;

  bool Fault() {
    fault_ = true;
    return false;
  }

  // Where the id of a uid stands in the current record, or -1.
  int UidIdField() const {
    if (fields_ == 0) return -1;
    const PeerShape shape = ShapeOf(static_cast<PeerOp>(ints_[0]));
    return shape == PeerShape::kUid ? 2 : shape == PeerShape::kNumberUid ? 3 : -1;
  }

  bool Int(std::int64_t v) {
    if (depth_ == 2 && fields_ < kFields) {
      if (fields_ == 0 && (v < 0 || v >= static_cast<std::int64_t>(PeerOp::kCount))) return Fault();
      if (fields_ == 0) call_.op = static_cast<PeerOp>(v);
      ints_[fields_++] = v;
      return true;
    }
    if (depth_ == 4 && vertexFields_ < kFields) {
      vertex_[vertexFields_++] = static_cast<std::int32_t>(v);
      return true;
    }
    return Fault();
  }

  bool Vertex() {
    PeerVertex v;
    v.starts = (vertex_[0] & 1) != 0;
    v.arc = (vertex_[0] & 2) != 0;
    if (vertexFields_ != (v.arc ? 6 : 3) || !builder_) return false;
    v.point = QJT_Point(vertex_[1], vertex_[2]);
    if (v.arc) {
      v.data.center = QJT_Point(vertex_[3], vertex_[4]);
      v.data.radius = vertex_[5];
    }
    builder_->Add(v);
    return true;
  }

  // The record's fields checked against its shape, then delivered.
  bool Record() {
    if (fields_ == 0) return false;
    const auto number = static_cast<std::int32_t>(ints_[1]);
    switch (ShapeOf(call_.op)) {
      case PeerShape::kNone:
        if (fields_ != 1) return false;
        break;
      case PeerShape::kNumber:
        if (fields_ != 2) return false;
        call_.number = number;
        break;
      case PeerShape::kNumberValue:
        if (fields_ != 3) return false;
        call_.number = number;
        call_.value = ints_[2];
        break;
      case PeerShape::kReal:
        if (fields_ != 3) return false;
        call_.number = number;
        break;
      case PeerShape::kText:
        if (fields_ != 3) return false;
        call_.number = number;
        call_.text = text_.c_str();
        break;
      case PeerShape::kPoint:
        if (fields_ != 4) return false;
        call_.number = number;
        call_.point = QJT_Point(static_cast<std::int32_t>(ints_[2]), static_cast<std::int32_t>(ints_[3]));
        break;
      case PeerShape::kUid:
        if (fields_ != 3) return false;
        call_.uid.type = static_cast<short>(ints_[1]);
        break;
      case PeerShape::kNumberUid:
        if (fields_ != 4) return false;
        call_.number = number;
        call_.uid.type = static_cast<short>(ints_[2]);
        break;
      case PeerShape::kGeometry:
        if (fields_ != 4 || !geometry_) return false;
        call_.geometry = &*geometry_;
        break;
    }
    const bool delivered = Deliver(call_, consumer_);
    builder_.reset();
    geometry_.reset();
    return delivered;
  }

  QJT_InputInterface& consumer_;
  int depth_ = 0;
  int fields_ = 0;
  std::int64_t ints_[kFields] = {};
  PeerCall call_;
  std::string text_;
  int vertexFields_ = 0;
  std::int32_t vertex_[kFields] = {};
  std::optional<QJT_Geometry> geometry_;
  std::optional<PeerGeometryBuilder> builder_;
  bool fault_ = false;
};

class MsgpackPeer final : public Peer {
 public:
  QJT_OutputInterface& Begin() override {
    sink_.Clear();
    return output_;
  }
  void Finish() override { sink_.Finish(); }
  const char* Data() const override { return sink_.Buffer().data(); }
  std::size_t Size() const override { return sink_.Buffer().size(); }

  bool Decode(const char* data, std::size_t n, QJT_InputInterface& consumer) override {
    RecordVisitor visitor(consumer);
    std::size_t offset = 0;
    return msgpack::parse(data, n, offset, visitor) && !visitor.Faulty() && offset == n;
  }

 private:
  MsgpackSink sink_;
  PeerOutput<MsgpackSink> output_{sink_, kClientProduct};
};

}  // namespace

std::unique_ptr<Peer> MakeMsgpackPeer() { return std::make_unique<MsgpackPeer>(); }

}  // namespace qjt::bench
