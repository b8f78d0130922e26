// cQJT_BufferDecoder: the consumer's entry. It points to the consumer's
// dictionary (which must outlive it), unscrambles a message in place (or a
// copy of a read-only one) and replays it onto an input interface; a plain
// (unscrambled) text is read as it is, with DecodePlain. It also looks up
// names in the dictionary and lists the dictionary and filter data.
//
// Each decoder resolves its dictionary's attribute kinds once, on its first
// Decode; copies share that resolution. Several threads may decode at once,
// each with its own message and receiver.
//
// Memory: besides the message (unscrambled in place, or copied into the
// calling thread's buffer of the longest read-only message), Decode holds the
// geometry being read, 48 bytes of heap a vertex (plain or arc) and 48
// more a polyline: a 40-byte node each, with the allocator's overhead (so
// one-vertex polylines, 2 bytes of message each, need 48 times the
// message's size, and plain vertices 24 times),
// a text buffer of up to twice the longest text value, and at most 17 KiB
// more (the unscrambler's key table, for a long message with a short
// period, which a read-only message's Decode keeps in the thread's buffer);
// all of it is freed before Decode returns, but for what the thread keeps
// for the next message (until it ends): up to 4096 of the geometry's
// blocks (48 bytes of heap each) and a text buffer of up to 64 KiB. With QJT_DecodeLimits
// that is at most 48 * (geometryVertices + geometryPolylines) +
// 2 * textBytes + 17 KiB, whatever the message holds. No stack frame of
// Decode takes more than 1 KiB: it runs on a thread whose stack is 16 KiB,
// given a receiver that needs little stack of its own.
#ifndef QJT_DECODER_H
#define QJT_DECODER_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "qjt/decode_report.h"
#include "qjt/dictionary.h"
#include "qjt/export.h"
#include "qjt/interfaces.h"
#include "qjt/scramble.h"
#include "qjt/string.h"
#include "qjt/text_sink.h"

namespace qjt {
class KindTable;
}

// Bounds on what one Decode reads and builds; each is off (the largest value)
// by default. A record that would pass its bound is a fault: it is passed over
// like a malformed record, the rest of the message is still read, and Decode
// returns 1. A message longer than "messageBytes" is not read at all.
struct QJT_DecodeLimits {
  static constexpr std::size_t kOff = SIZE_MAX;  // no bound

  std::size_t messageBytes = kOff;       // bytes of the message, before its NUL
  std::size_t textBytes = kOff;          // bytes of one text value, as delivered
  std::size_t geometryVertices = kOff;   // vertices of one geometry, all polylines together
  std::size_t geometryPolylines = kOff;  // polylines of one geometry, outline included
};

// What a message with a fault or a dropped value delivers.
//
// A consumer that commits its work on OnEndTransaction should decode clean
// only: a tolerant decode delivers OnEndTransaction also for a transaction
// that was cut short or had faulty records passed over, before Decode
// returns 1, so a commit there would commit half a transaction.
enum QJT_Delivery : std::int32_t {
  // Every record that reads well is delivered where it stands, faulty ones
  // are passed over, and every group told of is closed again.
  QJT_DeliverTolerant = 0,
  // The text is read once without delivering anything; only when it holds
  // no fault and drops no value is it read again onto the receiver, which
  // then gets exactly what a tolerant decode delivers. Otherwise no call is
  // made and Decode returns 1. Costs up to two reads of the text.
  QJT_DeliverCleanOnly = 1,
};

class QJT_EXPORT cQJT_BufferDecoder {
 public:
  // A decoder for messages of "clientProduct" read by the numbers of "dtd"
  // (not owned), with the default scramble table.
  cQJT_BufferDecoder(unsigned short clientProduct, const QJT_DTD& dtd);
  // The same with "table" (copied) in place of the default table.
  cQJT_BufferDecoder(unsigned short clientProduct, const QJT_DTD& dtd, const QJT_ScrambleTable& table);
  // The same dictionary and table; the copies share the resolved kinds.
  cQJT_BufferDecoder(const cQJT_BufferDecoder& other);
  // As the copy constructor.
  cQJT_BufferDecoder& operator=(const cQJT_BufferDecoder& other);
  ~cQJT_BufferDecoder();

  // Decodes the zero-terminated "message" onto "receiver", changing the text
  // in place (it holds the plain text afterwards). Returns 0 when the whole
  // text was read without a fault, else 1; calls made stay made.
  int Decode(char* message, QJT_InputInterface* receiver);
  // The same within "limits". A message longer than its "messageBytes" is
  // left as it is, and no call is made.
  int Decode(char* message, QJT_InputInterface* receiver, const QJT_DecodeLimits& limits);

  // Decodes the "length" bytes at "message" (a terminator is not needed)
  // and leaves them as they are: the text is unscrambled while it is
  // copied into a buffer of the calling thread, which every such Decode on
  // that thread reuses, so one message can go to several decoders and none
  // allocates once that buffer has grown to the longest message. The buffer
  // is freed when the thread ends (a Decode made from inside a receiver's
  // call uses one of its own). Result, calls and report are those of the
  // in-place Decode of the same bytes followed by a NUL.
  // REQUIRES: "length" bytes readable at "message" (when not null).
  int Decode(const char* message, std::size_t length, QJT_InputInterface* receiver);
  // The same within "limits".
  int Decode(const char* message, std::size_t length, QJT_InputInterface* receiver,
             const QJT_DecodeLimits& limits);
  // The same for the text of "message" (measured once, as GetLength does).
  // A const char* argument binds here through a temporary copy: pass its
  // length to the form above instead.
  int Decode(const QJT_String& message, QJT_InputInterface* receiver);
  // The same within "limits".
  int Decode(const QJT_String& message, QJT_InputInterface* receiver, const QJT_DecodeLimits& limits);
  // The same, delivering as "delivery" says and filling "report" (when not
  // null) with the result, the first fault and the counts. A receiver that
  // refuses a transaction makes it fail in either mode. Other forms of
  // Decode take the same trailing parameters.
  int Decode(char* message, QJT_InputInterface* receiver, QJT_DecodeReport* report,
             QJT_Delivery delivery = QJT_DeliverTolerant,
             const QJT_DecodeLimits& limits = QJT_DecodeLimits());
  // The read-only form of the one above, for "length" bytes at "message".
  int Decode(const char* message, std::size_t length, QJT_InputInterface* receiver, QJT_DecodeReport* report,
             QJT_Delivery delivery = QJT_DeliverTolerant,
             const QJT_DecodeLimits& limits = QJT_DecodeLimits());
  // The read-only form for the text of "message".
  int Decode(const QJT_String& message, QJT_InputInterface* receiver, QJT_DecodeReport* report,
             QJT_Delivery delivery = QJT_DeliverTolerant,
             const QJT_DecodeLimits& limits = QJT_DecodeLimits());

  // Decodes the plain text in the "length" bytes at "message" (a message
  // unscrambled, or as cQJT_BufferEncoder::EncodeEndPlain gives it) and
  // leaves them as they are: copied into the calling thread's buffer as the
  // read-only Decode does, and read up to its first NUL. A "length" below 3
  // or above the limit is refused as Decode refuses such a message. For a
  // plain message (QJT_IsPlainMessage) without a NUL, result, calls and
  // report are those of Decode on its scrambled form.
  // REQUIRES: "length" bytes readable at "message" (when not null).
  int DecodePlain(const char* message, std::size_t length, QJT_InputInterface* receiver,
                  QJT_DecodeReport* report = nullptr, QJT_Delivery delivery = QJT_DeliverTolerant,
                  const QJT_DecodeLimits& limits = QJT_DecodeLimits());
  // The same for the plain text of "message".
  int DecodePlain(const QJT_String& message, QJT_InputInterface* receiver, QJT_DecodeReport* report = nullptr,
                  QJT_Delivery delivery = QJT_DeliverTolerant,
                  const QJT_DecodeLimits& limits = QJT_DecodeLimits());

  // Name lookups; the texts belong to the dictionary (or are the constant "?").
  const char* Prefix(int number) const;
  // The name of object type "number".
  const char* ObjName(int number) const;
  // The name of attribute "number" (its low 16 bits).
  const char* AttrName(int number) const;
  // The name(s) of "value" of the enumerated attribute, or an empty string.
  QJT_String EnumName(short attribute, short value) const;

  // Listings, written to "path"; a file that cannot be opened is not reported.
  void DumpDTD(const char* path) const;
  // The same listing in "listing", replacing its text.
  void DumpDTD(QJT_String& listing) const;
  // The same listing handed to "listing" at its end.
  // REQUIRES: "listing.write" is not null.
  void DumpDTD(const QJT_TextSink& listing) const;
  // What "filter" (one record per domain) allows, in the same line formats.
  void DumpFilter(const QJT_FilterData* filter, const char* path) const;
  // The same listing in "listing", replacing its text.
  void DumpFilter(const QJT_FilterData* filter, QJT_String& listing) const;
  // The same listing handed to "listing" at its end.
  // REQUIRES: "listing.write" is not null.
  void DumpFilter(const QJT_FilterData* filter, const QJT_TextSink& listing) const;

 private:
  unsigned short clientProduct;
  const QJT_DTD* dtd;
  std::shared_ptr<qjt::KindTable> kinds;  // resolved on first Decode, shared by copies
  QJT_ScrambleTable table;
};

#endif  // QJT_DECODER_H
