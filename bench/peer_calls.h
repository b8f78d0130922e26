// What the peer formats (msgpack-c, protobuf) carry: every producer call as
// one record of an operation and its values, in the order of the calls. A
// peer supplies a packer of records into one buffer of its own (RecordSink
// drives it from the corpus's draws, as OutputSink drives qjt's encoder) and
// a reader that hands each record to the checksum consumer: Deliver for a
// record of values, the consumer's text and geometry folds for the rest, so
// that no peer builds a qjt object. Objects here belong to one thread.
#ifndef QJT_BENCH_PEER_CALLS_H
#define QJT_BENCH_PEER_CALLS_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "qjt/types.h"
#include "testing/corpus.h"
#include "testing/corpus_draw.h"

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

// The number of values that follow the operation in a record of "shape";
// a geometry's header (kind, layer, width, vertex count) before its vertices.
int ValueCount(PeerShape shape);

// One record as read back, but for texts and geometries.
struct PeerCall {
  PeerOp op = PeerOp::kEndCommand;
  std::int32_t number = 0;
  std::int64_t value = 0;
  double real = 0;
  QJT_Point point;
  QJT_UID uid;
};

// Makes the call that "call" records on "consumer"; false for an unknown
// operation, a text or a geometry (which the readers fold themselves).
bool Deliver(const PeerCall& call, ChecksumConsumer& consumer);

// A vertex's flags on the peers' wire.
constexpr unsigned kVertexStarts = 1;  // the first of a polyline
constexpr unsigned kVertexArc = 2;

// The draws of the corpus as records of a packer, which provides
// Record(PeerOp), Record(PeerOp, int32 number), Record(PeerOp, int32, int64
// value), Real(PeerOp, int32, double), Text(PeerOp, int32, const char*,
// size_t), Point(PeerOp, int32, QJT_Point), Uid(PeerOp, QJT_UID),
// Uid(PeerOp, int32, QJT_UID) and Geometry(const CorpusGeometry&).
template <class Packer>
class RecordSink {
 public:
  explicit RecordSink(Packer& packer) : p_(packer) {}

  void StartTransaction() { p_.Record(PeerOp::kStartTransaction, kClientProduct); }
  void EndTransaction() { p_.Record(PeerOp::kEndTransaction, kClientProduct); }
  void StartCommand(short product, unsigned short id) { p_.Record(PeerOp::kStartCommand, product, id); }
  void EndCommand() { p_.Record(PeerOp::kEndCommand); }
  void AddObject(QJT_UID uid) { p_.Uid(PeerOp::kAddObject, uid); }
  void ModifyObject(QJT_UID uid) { p_.Uid(PeerOp::kModifyObject, uid); }
  void DeleteObject(QJT_UID uid) { p_.Uid(PeerOp::kDeleteObject, uid); }
  void EndObjectUpdate() { p_.Record(PeerOp::kEndObjectUpdate); }
  void Short(short a, short v) { p_.Record(PeerOp::kShort, a, v); }
  void Long(short a, std::int32_t v) { p_.Record(PeerOp::kLong, a, v); }
  void Double(short a, double v) { p_.Real(PeerOp::kDouble, a, v); }
  void String(short a, const char* text, std::size_t n) { p_.Text(PeerOp::kString, a, text, n); }
  void Point(short a, QJT_Point v) { p_.Point(PeerOp::kPoint, a, v); }
  void Bool(short a, bool v) { p_.Record(PeerOp::kBool, a, v ? 1 : 0); }
  void Uid(short a, QJT_UID v) { p_.Uid(PeerOp::kUid, a, v); }
  void Measure(short a, std::int32_t v) { p_.Record(PeerOp::kMeasure, a, v); }
  void Angle(short a, std::int32_t v) { p_.Record(PeerOp::kAngle, a, v); }
  void Child(QJT_UID uid) { p_.Uid(PeerOp::kChild, uid); }
  void Geometry(const CorpusGeometry& g) { p_.Geometry(g); }

 private:
  Packer& p_;  // not owned
};

// A peer format in the benchmarks: encodes the corpus's draws into one
// buffer of its own and decodes such a buffer onto the checksum consumer.
class Peer {
 public:
  virtual ~Peer() = default;
  // Replaces the buffer with the corpus's first "steps" steps.
  virtual void Encode(int steps = kSteps) = 0;
  virtual const char* Data() const = 0;
  virtual std::size_t Size() const = 0;
  // Replays "n" bytes at "data" onto "consumer"; false for a fault.
  virtual bool Decode(const char* data, std::size_t n, ChecksumConsumer& consumer) = 0;
};

// Each is null when the benchmarks were built without its package.
std::unique_ptr<Peer> MakeMsgpackPeer();
std::unique_ptr<Peer> MakeProtobufPeer();

}  // namespace qjt::bench

#endif  // QJT_BENCH_PEER_CALLS_H
