// What the peer formats (msgpack-c, protobuf) carry: every producer call as
// one record of an operation and its values, in the order of the calls. A
// peer supplies a sink that packs records into one buffer (PeerOutput drives
// it from the producer interface) and a reader that fills a PeerCall per
// record and hands it to Deliver. Objects here belong to one thread.
#ifndef QJT_BENCH_PEER_CALLS_H
#define QJT_BENCH_PEER_CALLS_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "qjt/geometry.h"
#include "qjt/interfaces.h"

namespace qjt::bench {

enum class PeerOp : std::uint8_t {
  kStartTransaction,  // number: client product
  kEndTransaction,    // number: client product
  kStartCommand,      // number: client product, value: client id
  kEndCommand,
  kAddObject,  // uid
  kModifyObject,
  kEndObjectUpdate,
  kDeleteObject,
  kChar,  // number: attribute, value
  kShort,
  kLong,
  kDouble,  // number, real
  kString,  // number, text
  kPoint,   // number, point
  kBool,    // number, value
  kMeasure,
  kDMeasure,         // number, real
  kAngle,            // number, value
  kUid,              // number, uid
  kDateTime,         // number, text
  kDeleteAttribute,  // number
  kChild,            // uid
  kStrongChild,
  kParent,
  kStrongParent,
  kDeleteRelation,
  kGeometry,  // the geometry
  kDeleteGeometry,
  kCount
};

// Which values follow the operation in a record.
enum class PeerShape : std::uint8_t {
  kNone,
  kNumber,
  kNumberValue,
  kReal,
  kText,
  kPoint,
  kUid,
  kNumberUid,
  kGeometry
};

PeerShape ShapeOf(PeerOp op);

// One record as read back. "text" points into the reader's storage and
// "geometry" is the reader's, both lent until the next record.
struct PeerCall {
  PeerOp op = PeerOp::kEndCommand;
  std::int32_t number = 0;
  std::int64_t value = 0;
  double real = 0;
  const char* text = "";
  QJT_Point point;
  QJT_UID uid;
  QJT_Geometry* geometry = nullptr;
};

// Makes the call that "call" records on "consumer"; false for an unknown
// operation.
bool Deliver(const PeerCall& call, QJT_InputInterface& consumer);

// A vertex as the peers carry it: a flag for the start of a polyline and one
// for an arc, then its point and (for an arc) the arc's centre and radius.
struct PeerVertex {
  bool starts = false;
  bool arc = false;
  QJT_Point point;
  QJT_Arc data;
};

// Rebuilds a geometry vertex by vertex, as the peer readers read them. The
// geometry is the caller's; "line" is the polyline being filled.
class PeerGeometryBuilder {
 public:
  explicit PeerGeometryBuilder(QJT_Geometry& geometry) : geometry_(geometry) {}
  void Add(const PeerVertex& v);

 private:
  QJT_Geometry& geometry_;
  QJT_Polyline* line_ = nullptr;
};

// The producer interface over a sink of records. "Sink" provides
// Record(PeerOp), Record(PeerOp, int32 number), Record(PeerOp, int32,
// int64 value), Real(PeerOp, int32, double), Text(PeerOp, int32, const
// char*), Point(PeerOp, int32, QJT_Point), Uid(PeerOp, QJT_UID),
// Uid(PeerOp, int32, QJT_UID) and Geometry(const QJT_Geometry&).
template <class Sink>
class PeerOutput final : public QJT_OutputInterface {
 public:
  PeerOutput(Sink& sink, unsigned short clientProduct) : sink_(sink), clientProduct_(clientProduct) {}

  int StartTransaction() override {
    sink_.Record(PeerOp::kStartTransaction, clientProduct_);
    return 0;
  }
  int EndTransaction() override {
    sink_.Record(PeerOp::kEndTransaction, clientProduct_);
    return 0;
  }
  int StartCommand(short clientProduct, unsigned short clientId) override {
    sink_.Record(PeerOp::kStartCommand, clientProduct, clientId);
    return 0;
  }
  int EndCommand() override {
    sink_.Record(PeerOp::kEndCommand);
    return 0;
  }
  int AddObject(QJT_UID object) override {
    sink_.Uid(PeerOp::kAddObject, object);
    return 0;
  }
  int ModifyObject(QJT_UID object) override {
    sink_.Uid(PeerOp::kModifyObject, object);
    return 0;
  }
  int EndObjectUpdate() override {
    sink_.Record(PeerOp::kEndObjectUpdate);
    return 0;
  }
  int DeleteObject(QJT_UID object) override {
    sink_.Uid(PeerOp::kDeleteObject, object);
    return 0;
  }
  int SetAttributeChar(short a, char v) override {
    sink_.Record(PeerOp::kChar, a, v);
    return 0;
  }
  int SetAttributeShort(short a, short v) override {
    sink_.Record(PeerOp::kShort, a, v);
    return 0;
  }
  int SetAttributeLong(short a, std::int32_t v) override {
    sink_.Record(PeerOp::kLong, a, v);
    return 0;
  }
  int SetAttributeDouble(short a, double v) override {
    sink_.Real(PeerOp::kDouble, a, v);
    return 0;
  }
  int SetAttributeString(short a, const char* v) override {
    sink_.Text(PeerOp::kString, a, v);
    return 0;
  }
  int SetAttributePoint(short a, QJT_Point v) override {
    sink_.Point(PeerOp::kPoint, a, v);
    return 0;
  }
  int SetAttributeBool(short a, bool v) override {
    sink_.Record(PeerOp::kBool, a, v ? 1 : 0);
    return 0;
  }
  int SetAttributeMeasure(short a, QJT_Measure v) override {
    sink_.Record(PeerOp::kMeasure, a, v.value);
    return 0;
  }
  int SetAttributeDMeasure(short a, QJT_DMeasure v) override {
    sink_.Real(PeerOp::kDMeasure, a, v.value);
    return 0;
  }
  int SetAttributeAngle(short a, QJT_Angle v) override {
    sink_.Record(PeerOp::kAngle, a, v.value);
    return 0;
  }
  int SetAttributeUID(short a, QJT_UID v) override {
    sink_.Uid(PeerOp::kUid, a, v);
    return 0;
  }
  int SetAttributeDateTime(short a, const char* v) override {
    sink_.Text(PeerOp::kDateTime, a, v);
    return 0;
  }
  int DeleteAttribute(short a) override {
    sink_.Record(PeerOp::kDeleteAttribute, a);
    return 0;
  }
  int AddChildRelation(QJT_UID other) override {
    sink_.Uid(PeerOp::kChild, other);
    return 0;
  }
  int AddStrongChildRelation(QJT_UID other) override {
    sink_.Uid(PeerOp::kStrongChild, other);
    return 0;
  }
  int AddParentRelation(QJT_UID other) override {
    sink_.Uid(PeerOp::kParent, other);
    return 0;
  }
  int AddStrongParentRelation(QJT_UID other) override {
    sink_.Uid(PeerOp::kStrongParent, other);
    return 0;
  }
  int DeleteRelation(QJT_UID other) override {
    sink_.Uid(PeerOp::kDeleteRelation, other);
    return 0;
  }
  int AddGeometry(QJT_Geometry* geometry) override {
    if (geometry == nullptr) return 2;
    sink_.Geometry(*geometry);
    return 0;
  }
  int DeleteGeometry() override {
    sink_.Record(PeerOp::kDeleteGeometry);
    return 0;
  }
  unsigned short GetClientProduct() override { return clientProduct_; }

 private:
  Sink& sink_;  // not owned
  unsigned short clientProduct_;
};

// A peer format in the benchmarks: encodes the producer's calls into one
// buffer of its own and decodes such a buffer onto a consumer.
class Peer {
 public:
  virtual ~Peer() = default;
  // Empties the buffer; the interface to drive stays the peer's.
  virtual QJT_OutputInterface& Begin() = 0;
  // Completes the buffer after the producer's last call.
  virtual void Finish() = 0;
  virtual const char* Data() const = 0;
  virtual std::size_t Size() const = 0;
  // Replays "n" bytes at "data" onto "consumer"; false for a fault.
  virtual bool Decode(const char* data, std::size_t n, QJT_InputInterface& consumer) = 0;
};

// Each is null when the benchmarks were built without its package.
std::unique_ptr<Peer> MakeMsgpackPeer();
std::unique_ptr<Peer> MakeProtobufPeer();

}  // namespace qjt::bench

#endif  // QJT_BENCH_PEER_CALLS_H
