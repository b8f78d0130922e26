// The msgpack-c peer, in the leanest form that carries the stream: the
// message is one array of all the records' values, flat, each record its
// operation and then its values (bench/peer_calls.h gives their number by
// the operation's shape), packed into one reused sbuffer. A geometry is its
// kind, layer, width and vertex count, then per vertex its flags (1 starts a
// polyline, 2 arc), x and y and, on an arc, the centre's x and y and the
// radius. No record is an array of its own, so the parser keeps one stack
// entry for the whole message.
//
// Decoding is one pass of msgpack-c's parser with a visitor (the v2 visitor
// interface), which builds no objects and allocates nothing: each value
// goes into the record being read, and a complete record goes straight to
// the checksum consumer, texts as the pointer and length the parser gives
// and vertices one by one.
#include <cstring>
#include <msgpack.hpp>

#include "bench/peer_calls.h"
#include "format/format.h"
#include "testing/corpus.h"
#include "testing/corpus_draw.h"

namespace qjt::bench {
namespace {

class MsgpackPacker {
 public:
  // Starts the message's array with room for a 32-bit count.
  void Clear() {
    buffer_.clear();
    values_ = 0;
    const char header[5] = {static_cast<char>(0xdd), 0, 0, 0, 0};
    buffer_.write(header, sizeof header);
  }
  // Writes the count of values into the array's header.
  void Finish() {
    char* const count = buffer_.data() + 1;
    for (int i = 0; i < 4; ++i) count[i] = static_cast<char>(values_ >> (24 - 8 * i));
  }
  const msgpack::sbuffer& Buffer() const { return buffer_; }

  void Record(PeerOp op) { Op(op, 0); }
  void Record(PeerOp op, std::int32_t number) {
    Op(op, 1);
    pack_.pack_int32(number);
  }
  void Record(PeerOp op, std::int32_t number, std::int64_t value) {
    Op(op, 2);
    pack_.pack_int32(number);
    pack_.pack_int64(value);
  }
  void Real(PeerOp op, std::int32_t number, double value) {
    Op(op, 2);
    pack_.pack_int32(number);
    pack_.pack_double(value);
  }
  void Text(PeerOp op, std::int32_t number, const char* text, std::size_t n) {
    Op(op, 2);
    pack_.pack_int32(number);
    pack_.pack_str(static_cast<std::uint32_t>(n));
    pack_.pack_str_body(text, static_cast<std::uint32_t>(n));
  }
  void Point(PeerOp op, std::int32_t number, QJT_Point point) {
    Op(op, 3);
    pack_.pack_int32(number);
    pack_.pack_int32(point.x);
    pack_.pack_int32(point.y);
  }
  void Uid(PeerOp op, QJT_UID uid) {
    Op(op, 2);
    pack_.pack_int16(uid.type);
    pack_.pack_uint64(uid.id);
  }
  void Uid(PeerOp op, std::int32_t number, QJT_UID uid) {
    Op(op, 3);
    pack_.pack_int32(number);
    pack_.pack_int16(uid.type);
    pack_.pack_uint64(uid.id);
  }
  void Geometry(const CorpusGeometry& g) {
    Op(PeerOp::kGeometry, 4);
    pack_.pack_int32(kWireOpenPath);
    pack_.pack_int32(g.layer);
    pack_.pack_int32(g.width);
    pack_.pack_uint32(CorpusGeometry::kVertices);
    bool first = true;
    for (const CorpusVertex& v : g.vertices) {
      pack_.pack_fix_uint8(
          static_cast<std::uint8_t>((first ? kVertexStarts : 0u) | (v.arc ? kVertexArc : 0u)));
      pack_.pack_int32(v.point.x);
      pack_.pack_int32(v.point.y);
      values_ += 3;
      if (v.arc) {
        pack_.pack_int32(v.data.center.x);
        pack_.pack_int32(v.data.center.y);
        pack_.pack_int32(v.data.radius);
        values_ += 3;
      }
      first = false;
    }
  }

 private:
  void Op(PeerOp op, std::uint32_t values) {
    values_ += 1 + values;
    pack_.pack_fix_uint8(static_cast<std::uint8_t>(op));
  }

  msgpack::sbuffer buffer_;
  msgpack::packer<msgpack::sbuffer> pack_{buffer_};
  std::uint32_t values_ = 0;
};

// Reads the flat records as the parser visits their values.
class FlatVisitor : public msgpack::v2::null_visitor {
 public:
  explicit FlatVisitor(ChecksumConsumer& consumer) : consumer_(consumer) {
    for (int op = 0; op < static_cast<int>(PeerOp::kCount); ++op) {
      shapes_[op] = ShapeOf(static_cast<PeerOp>(op));
    }
  }
  // Whether the message ended between records, with nothing faulty.
  bool Complete() const { return !fault_ && field_ == 0 && vertexLeft_ == 0 && arrays_ == 1; }

  bool start_array(std::uint32_t) { return ++arrays_ == 1 || Fault(); }
  bool visit_positive_integer(std::uint64_t v) { return Int(v); }
  bool visit_negative_integer(std::int64_t v) { return Int(static_cast<std::uint64_t>(v)); }
  bool visit_float64(double v) {
    if (vertexLeft_ != 0 || field_ != 2 || shape_ != PeerShape::kReal) return Fault();
    call_.real = v;
    return End();
  }
  bool visit_str(const char* v, std::uint32_t size) {
    if (vertexLeft_ != 0 || field_ != 2 || shape_ != PeerShape::kText) return Fault();
    consumer_.Text(call_.op == PeerOp::kDateTime, static_cast<short>(ints_[0]), v, size);
    field_ = 0;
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
  bool Fault() {
    fault_ = true;
    return false;
  }

  static std::int32_t Narrow(std::uint64_t v) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(v));
  }

  bool Int(std::uint64_t v) {
    if (vertexLeft_ != 0) return VertexValue(v);
    if (field_ == 0) {
      if (v >= static_cast<std::uint64_t>(PeerOp::kCount)) return Fault();
      call_.op = static_cast<PeerOp>(v);
      shape_ = shapes_[v];
      need_ = ValueCount(shape_);
      field_ = 1;
      return need_ != 0 || End();
    }
    if (field_ == 2 && (shape_ == PeerShape::kReal || shape_ == PeerShape::kText)) return Fault();
    ints_[field_ - 1] = v;
    return field_ == need_ ? End() : (++field_, true);
  }

  // The record is complete: delivered, or a geometry's vertices follow.
  bool End() {
    field_ = 0;
    call_.number = Narrow(ints_[0]);
    switch (shape_) {
      case PeerShape::kNumberValue:
        call_.value = static_cast<std::int64_t>(ints_[1]);
        break;
      case PeerShape::kPoint:
        call_.point = QJT_Point(Narrow(ints_[1]), Narrow(ints_[2]));
        break;
      case PeerShape::kUid:
        call_.uid = QJT_UID(static_cast<short>(ints_[0]), ints_[1]);
        break;
      case PeerShape::kNumberUid:
        call_.uid = QJT_UID(static_cast<short>(ints_[1]), ints_[2]);
        break;
      case PeerShape::kGeometry:
        consumer_.GeometryBegin(GeometryTypeOf(Narrow(ints_[0])), Narrow(ints_[1]), Narrow(ints_[2]));
        if (ints_[3] > 0xFFFFFFFFu) return Fault();
        vertexLeft_ = static_cast<std::uint32_t>(ints_[3]);
        vertexField_ = 0;
        firstVertex_ = true;
        return true;
      case PeerShape::kNone:
      case PeerShape::kNumber:
      case PeerShape::kReal:
      case PeerShape::kText:
        break;
    }
    return Deliver(call_, consumer_) || Fault();
  }

  bool VertexValue(std::uint64_t v) {
    if (vertexField_ == 0) vertexNeed_ = (v & kVertexArc) != 0 ? 6 : 3;
    vertex_[vertexField_++] = v;
    if (vertexField_ < vertexNeed_) return true;
    vertexField_ = 0;
    if ((vertex_[0] & kVertexStarts) != 0 && !firstVertex_) consumer_.PolylineEnd();
    firstVertex_ = false;
    const QJT_Point point(Narrow(vertex_[1]), Narrow(vertex_[2]));
    if (vertexNeed_ == 6) {
      QJT_Arc arc;
      arc.center = QJT_Point(Narrow(vertex_[3]), Narrow(vertex_[4]));
      arc.radius = Narrow(vertex_[5]);
      consumer_.Vertex(point, arc);
    } else {
      consumer_.Vertex(point);
    }
    if (--vertexLeft_ == 0) consumer_.PolylineEnd();
    return true;
  }

  ChecksumConsumer& consumer_;
  PeerShape shapes_[static_cast<int>(PeerOp::kCount)];
  int arrays_ = 0;
  // The record being read: its call, shape, values read (0 before the
  // operation) and values it takes.
  PeerCall call_;
  PeerShape shape_ = PeerShape::kNone;
  int field_ = 0;
  int need_ = 0;
  std::uint64_t ints_[4] = {};
  // The geometry's vertices still to come and the vertex being read.
  std::uint32_t vertexLeft_ = 0;
  int vertexField_ = 0;
  int vertexNeed_ = 3;
  bool firstVertex_ = true;
  std::uint64_t vertex_[6] = {};
  bool fault_ = false;
};

class MsgpackPeer final : public Peer {
 public:
  void Encode(int steps) override {
    packer_.Clear();
    RecordSink<MsgpackPacker> sink(packer_);
    DrawCorpus(sink, steps);
    packer_.Finish();
  }
  const char* Data() const override { return packer_.Buffer().data(); }
  std::size_t Size() const override { return packer_.Buffer().size(); }

  bool Decode(const char* data, std::size_t n, ChecksumConsumer& consumer) override {
    FlatVisitor visitor(consumer);
    std::size_t offset = 0;
    return msgpack::v2::parse(data, n, offset, visitor) && visitor.Complete() && offset == n;
  }

 private:
  MsgpackPacker packer_;
};

}  // namespace

std::unique_ptr<Peer> MakeMsgpackPeer() { return std::make_unique<MsgpackPeer>(); }

}  // namespace qjt::bench
