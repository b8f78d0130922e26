// The JSON component (library qjt::json, pkg-config qjt-json): change streams
// as JSON Lines, one call per line, read into any QJT_OutputInterface and
// written from any decoder; dictionaries, filters and scramble tables from
// JSON. The formats are described in docs/formats.md. Readers and writers
// own their buffers only: the std::istream or std::ostream they use is the
// caller's and must outlive them. Memory stays bounded by the longest line.
// One thread at a time per object; independent objects may be used on
// different threads.
#ifndef QJT_JSON_H
#define QJT_JSON_H

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qjt/decode_report.h"
#include "qjt/dictionary_builder.h"
#include "qjt/dictionary_index.h"
#include "qjt/filter_builder.h"
#include "qjt/interfaces.h"
#include "qjt/scramble.h"

#if defined(QJT_STATIC)
#define QJT_JSON_EXPORT
#elif defined(_WIN32)
#if defined(QJT_JSON_BUILDING)
#define QJT_JSON_EXPORT __declspec(dllexport)
#else
#define QJT_JSON_EXPORT __declspec(dllimport)
#endif
#else
#define QJT_JSON_EXPORT __attribute__((visibility("default")))
#endif

// How a message text's bytes are spelled as JSON strings. utf8: the string's
// UTF-8 bytes are the text (a text that is not valid UTF-8 cannot be written);
// latin1: each character U+0000..U+00FF is one byte, so every byte string has
// exactly one spelling. Either way a text ends at its first NUL, so the
// reader refuses a string that holds one.
enum class QJT_JsonTexts { utf8, latin1 };

// How QJT_JsonStreamReader reads its lines.
struct QJT_JsonReadOptions {
  QJT_JsonTexts texts = QJT_JsonTexts::utf8;  // how texts are spelled
  // When set (not owned; it must outlive the reader), the reader also takes
  // the object records of QJT_JsonObjectWriter, each as the calls it
  // gathers, with each attribute set by the call of the kind this
  // dictionary gives it (a key is a name or a number). Without, an object
  // record is a bad line.
  const QJT_DictionaryIndex* names = nullptr;
};

// Reads a JSON Lines change stream, one line at a time. Blank lines and the
// result lines that QJT_JsonStreamWriter ends each message with are skipped;
// a line may name a call by its producer name ("AddObject") or its consumer
// name ("OnAddObject"), so a decoded stream can be encoded again. The names
// a decoded line carries beside its numbers are passed over. An object
// record (with QJT_JsonReadOptions::names) gives its calls in the order:
// the object's AddObject or ModifyObject, its attributes, relations,
// geometries, deleted attributes, deleted geometry, EndObjectUpdate; each
// counts as a call of the record's line.
class QJT_JSON_EXPORT QJT_JsonStreamReader {
 public:
  // Reads from "in" (not owned), texts spelled as "texts" says.
  explicit QJT_JsonStreamReader(std::istream& in, QJT_JsonTexts texts = QJT_JsonTexts::utf8);
  // The same, reading as "options" says.
  QJT_JsonStreamReader(std::istream& in, const QJT_JsonReadOptions& options);
  ~QJT_JsonStreamReader();
  QJT_JsonStreamReader(const QJT_JsonStreamReader&) = delete;
  QJT_JsonStreamReader& operator=(const QJT_JsonStreamReader&) = delete;

  // Reads up to the next line that holds a call and checks every field of
  // it. Returns 1 (the call is ready for Deliver), 0 (end of input) or -1 (a
  // bad line: Error says what is wrong; the next Next reads the line after).
  int Next();
  // Makes the ready call on "out" and returns its result; its texts and
  // geometry are lent for that call only. REQUIRES: the last Next gave 1.
  int Deliver(QJT_OutputInterface& out);
  // Next and Deliver until the end of input (0) or the first bad line (-1).
  int ReadAll(QJT_OutputInterface& out);

  // The ready call: its producer name, whether it begins or ends a
  // transaction, and a transaction's clientProduct (0 when the line has none).
  const char* CallName() const;
  bool IsStartTransaction() const;       // the ready call is StartTransaction
  bool IsEndTransaction() const;         // the ready call is EndTransaction
  unsigned short ClientProduct() const;  // the ready transaction's clientProduct

  // The number (from 1) of the line read last.
  std::int64_t Line() const;
  // What was wrong with the last bad line, naming the field or the column:
  // `field "value": 300 is outside char's range -128..127`.
  const std::string& Error() const;

 private:
  struct State;
  std::unique_ptr<State> state;
};

// How QJT_JsonStreamWriter spells its lines.
struct QJT_JsonWriteOptions {
  QJT_JsonTexts texts = QJT_JsonTexts::utf8;  // how texts are spelled
  bool producerNames = false;                 // calls under the producer's names
  // When set (not owned; it must outlive the writer), each line also
  // carries the names its dictionary gives beside the numbers: "name" and
  // "prefix" of the attribute, "typeName" of the uid's object type,
  // "valueTypeName" of a UID value's, and "valueName" (a list's) or
  // "valueNames" (a bit set's) of an enumerated value. What has no name
  // gets no member. The reader passes over them, so such lines encode again.
  const QJT_DictionaryIndex* names = nullptr;
};

// An input interface that writes every call it receives as one JSON line, by
// default under the consumer's names ("OnAddObject"); with "producerNames"
// under the producer's, as QJT_JsonStreamReader reads them. Output is
// buffered: Flush (or the destructor) hands it to the stream.
class QJT_JSON_EXPORT QJT_JsonStreamWriter : public QJT_InputInterface {
 public:
  // Writes to "out" (not owned), texts spelled as "texts" says.
  explicit QJT_JsonStreamWriter(std::ostream& out, QJT_JsonTexts texts = QJT_JsonTexts::utf8,
                                bool producerNames = false);
  // The same, spelled as "options" says.
  QJT_JsonStreamWriter(std::ostream& out, const QJT_JsonWriteOptions& options);
  ~QJT_JsonStreamWriter() override;
  QJT_JsonStreamWriter(const QJT_JsonStreamWriter&) = delete;
  QJT_JsonStreamWriter& operator=(const QJT_JsonStreamWriter&) = delete;

  // Writes the line that ends a decoded message: {"result":"result"}.
  void WriteResult(int result);
  // The same from a decode report: {"result":0,"calls":..,...} with its
  // counts, or for a fault {"result":1,"fault":{...}} with all the report's
  // fields (docs/formats.md).
  void WriteResult(const QJT_DecodeReport& report);
  // Hands the buffered lines to the stream.
  void Flush();

  // False once a text could not be spelled (utf8 texts only): Error names its
  // attribute and object; from then on nothing more is written.
  bool Good() const;
  // Why the writer stopped; empty while Good.
  const std::string& Error() const;
  // Lets the writer go on after a text it could not spell, which is left
  // out with every call before ClearError: for a message with a fault, whose
  // garbled text is part of that fault.
  void ClearError();

  int OnStartTransaction(unsigned short clientProduct) override;
  int OnEndTransaction(unsigned short clientProduct) override;
  int OnStartCommand(short clientProduct, unsigned short clientId) override;
  int OnEndCommand() override;
  int OnAddObject(QJT_UID object) override;
  int OnDeleteObject(QJT_UID object) override;
  int OnModifyObject(QJT_UID object) override;
  int OnEndObjectUpdate() override;
  int OnSetAttributeChar(short attribute, char value) override;
  int OnSetAttributeShort(short attribute, short value) override;
  int OnSetAttributeLong(short attribute, std::int32_t value) override;
  int OnSetAttributeString(short attribute, const char* value) override;
  int OnSetAttributeDouble(short attribute, double value) override;
  int OnSetAttributePoint(short attribute, QJT_Point value) override;
  int OnSetAttributeDateTime(short attribute, const char* value) override;
  int OnSetAttributeBool(short attribute, bool value) override;
  int OnSetAttributeMeasure(short attribute, QJT_Measure value) override;
  int OnSetAttributeDMeasure(short attribute, QJT_DMeasure value) override;
  int OnSetAttributeAngle(short attribute, QJT_Angle value) override;
  int OnSetAttributeUID(short attribute, QJT_UID value) override;
  int OnDeleteAttribute(short attribute) override;
  int OnAddChildRelation(QJT_UID other) override;
  int OnAddStrongChildRelation(QJT_UID other) override;
  int OnAddParentRelation(QJT_UID other) override;
  int OnAddStrongParentRelation(QJT_UID other) override;
  int OnDeleteRelation(QJT_UID other) override;
  int OnAddGeometry(QJT_Geometry* geometry) override;
  int OnDeleteGeometry() override;

 private:
  struct State;
  std::unique_ptr<State> state;
};

// Writes one JSON object per line, from the calls its Receiver gets, for
// each object update (its attributes, relations, geometries and deletions gathered),
// each deleted object, and each transaction and command boundary, every
// line with a "kind" (docs/formats.md has the shape):
//   {"kind":"object","operation":"add","uid":[1000,1],"type":"Cable",
//    "attributes":{"Label":"Main feed"},"enumerated":{},"relations":[],
//    "geometries":[],"deletedAttributes":[],"deletedGeometry":false}
// With "names" in "options", attributes are keyed by name and object types
// named; without, or where the dictionary has no name of its own for an
// attribute, by number. An attribute set twice in one object keeps its last
// value. Calls outside an object update, which no decoder makes, are not
// written. Output is buffered as by QJT_JsonStreamWriter.
class QJT_JSON_EXPORT QJT_JsonObjectWriter {
 public:
  // Writes to "out" (not owned) as "options" says ("producerNames" aside).
  QJT_JsonObjectWriter(std::ostream& out, const QJT_JsonWriteOptions& options);
  ~QJT_JsonObjectWriter();
  QJT_JsonObjectWriter(const QJT_JsonObjectWriter&) = delete;
  QJT_JsonObjectWriter& operator=(const QJT_JsonObjectWriter&) = delete;

  // The interface to decode onto; it belongs to the writer and lives as
  // long as it does.
  QJT_InputInterface* Receiver();
  // Writes the record that ends a decoded message: {"kind":"result",
  // "result":0}, or with a fault {"kind":"result","result":1,"fault":{...}}.
  void WriteResult(const QJT_DecodeReport& report);
  // Hands the buffered lines to the stream.
  void Flush();
  // False once a text could not be spelled (utf8 texts only); then nothing
  // more is written and Error says which.
  bool Good() const;
  // Why the writer stopped; empty while Good.
  const std::string& Error() const;
  // Lets the writer go on after a text it could not spell, as
  // QJT_JsonStreamWriter::ClearError does.
  void ClearError();

 private:
  struct State;
  std::unique_ptr<State> state;
};

// Loads a dictionary from "json", the QJT_DTD layout with domains by
// position (docs/formats.md), through QJT_DictionaryBuilder. Returns true with
// "*out" set, or false with "*out" unchanged. "problems" (may be null)
// receives one line per problem, naming its place in the document: a syntax
// error's line and column, or a value's path (`field "domains[0].objects[2]":
// ...`); problems that drop no value are listed as warnings, also on success.
QJT_JSON_EXPORT bool QJT_JsonLoadDictionary(std::string_view json, QJT_Dictionary* out,
                                            std::vector<std::string>* problems);
// The same with QJT_DictionaryBuilder::SetAllowDrops("allowDrops"): true
// also loads a dictionary whose problems only drop values, listing those
// problems as warnings.
QJT_JSON_EXPORT bool QJT_JsonLoadDictionary(std::string_view json, QJT_Dictionary* out,
                                            std::vector<std::string>* problems, bool allowDrops);

// Loads filter bits for "dtd" from "json" (docs/formats.md): the allowed
// object types, by name or number, each with an optional attribute list, and
// optional domain-wide attribute sets. Returns true with "*out" set, or false
// with "*out" unchanged and "problems" (may be null) naming each bad entry:
// `field "objects[1].attributes[0]": ...`. REQUIRES: "dtd" lives during the
// call (the bits do not refer to it afterwards).
QJT_JSON_EXPORT bool QJT_JsonLoadFilter(std::string_view json, const QJT_DTD& dtd, QJT_FilterBits* out,
                                        std::vector<std::string>* problems);

// Reads a scramble table from "json": an array of 256 integers 0..65535.
// Returns true and fills "table", or false with "error" naming the place.
QJT_JSON_EXPORT bool QJT_JsonReadScrambleTable(std::string_view json, QJT_ScrambleTable& table,
                                               std::string& error);

#endif  // QJT_JSON_H
