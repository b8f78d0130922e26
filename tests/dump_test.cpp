/*
 * Drives trace dumps with scripted record calls and compares both the text they write and the
 * calls that come out behind them. A script speaks the producer interface; a Feed translates it
 * either after the dump or before it, so output and input dumps face the same script and end at
 * the same kind of recorder. The shared check repeats each script for both sides and for a file, a
 * string and a sink. Text is held back until a command or transaction ends or the dump is removed,
 * so a test has to reach one of these points before it reads the trace. Further tests cover end
 * results, pass-through without a file, removal, stacking and locale.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "codec/scramble.h"
#include "qjt/debug.h"
#include "qjt/decoder.h"
#include "qjt/geometry.h"
#include "qjt/interface_list.h"
#include "qjt/string.h"
#include "qjt/text_sink.h"
#include "recorder.h"
#include "scratch.h"
#include "testing/feed.h"

namespace {

// Shows how an id is printed: object headers and relation lines treat it as signed and give -1,
// while the UID attribute line gives 0xffffffffffffffff.
constexpr std::uint64_t kAllOnes = std::numeric_limits<std::uint64_t>::max();

// A recorder whose transaction and command ends answer "endResult" and
// whose attribute calls answer "attributeResult".
class Receiver : public qjt_test::Recorder {
 public:
  // Zero means accepted. The nesting test sets 5 or 1 here to see a receiver's own refusal come
  // back through the dump.
  int endResult = 0;
  // Used by the long attribute alone; the other attribute calls keep the Recorder's answer.
  int attributeResult = 0;

  // The Recorder logs the call first, so the log is complete even when the answer is a refusal;
  // the Recorder's own result is dropped.
  int OnEndTransaction(unsigned short cp) override {
    Recorder::OnEndTransaction(cp);
    return endResult;
  }
  int OnEndCommand() override {
    Recorder::OnEndCommand();
    return endResult;
  }
  int OnSetAttributeLong(short a, std::int32_t v) override {
    Recorder::OnSetAttributeLong(a, v);
    return attributeResult;
  }
};

// Says which interface the dump under test implements, and with it on which side of the dump the
// Feed has to stand.
enum class Side { kOutput, kInput };

const char* SideName(Side side) { return side == Side::kOutput ? "output dump" : "input dump"; }

using qjt_test::ReadFile;

// The same suffix gives the same path again, so tests that loop over sides or targets remove the
// file before the next round.
std::string TracePath(const char* suffix) { return qjt_test::ScratchPath(std::string(suffix) + ".txt"); }

// Where a dump writes its trace; every target gets the same text.
enum class Target { kFile, kString, kSink };
// The file has to come first: ExpectTrace keeps the receiver's log of the file run as the
// reference for the string and sink runs after it.
constexpr Target kTargets[] = {Target::kFile, Target::kString, Target::kSink};

const char* TargetName(Target target) {
  return target == Target::kFile ? "to a file" : target == Target::kString ? "to a string" : "to a sink";
}

// One trace of a test and the dumps that write it.
class TraceTarget {
 public:
  // The path is built for every target, although a string or sink run creates no file there; the
  // remove in the destructor then simply finds nothing.
  TraceTarget(Target target, const char* suffix) : target_(target), path_(TracePath(suffix)) {}
  // A dump is given the address of sunk_ and writes to string_, so the object must stay where it
  // is, and must outlive the dump.
  TraceTarget(const TraceTarget&) = delete;
  TraceTarget& operator=(const TraceTarget&) = delete;
  ~TraceTarget() { std::remove(path_.c_str()); }

  // Receiver here is a template parameter that hides the class above. It is deduced from the
  // argument's static type and is also the return type, so callers must pass a pointer to the
  // interface itself, not to a class derived from it.
  template <typename Receiver>
  Receiver* AddDump(Receiver* receiver) {
    switch (target_) {
      case Target::kFile:
        return QJT_Debug::AddDump(receiver, path_.c_str());
      case Target::kString:
        return QJT_Debug::AddDump(receiver, string_);
      // The sink case leaves the switch for the return below, which also gives the function a
      // result on every path.
      case Target::kSink:
        break;
    }
    // The sink is a plain function plus a context pointer; Append gets the address of sunk_ back
    // as its first argument.
    return QJT_Debug::AddDump(receiver, QJT_TextSink{Append, &sunk_});
  }

  // What has reached the target so far.
  std::string Text() const {
    // Reads the file from disk while the dump may still have it open, so it sees just what has
    // been flushed so far.
    if (target_ == Target::kFile) return ReadFile(path_);
    return target_ == Target::kString ? std::string(static_cast<const char*>(string_)) : sunk_;
  }

 private:
  static void Append(void* context, const char* text, std::size_t length) {
    // A sink must not be called with an empty piece; any such call fails the running test.
    EXPECT_NE(length, 0u);
    static_cast<std::string*>(context)->append(text, length);
  }

  Target target_;
  std::string path_;
  // Starting with old text makes a dump that appended to it fail the comparison with the expected
  // trace.
  QJT_String string_ = "left from before";  // the dump empties it
  std::string sunk_;
};

// A dump of one side in front of a Receiver, driven through "Front()"; the
// Feed turns producer calls into consumer calls, so that one script drives
// either kind of dump and both end at the same Recorder.
// Output side: script -> QJT_OutputDump -> Feed -> receiver.
// Input side:  script -> Feed -> QJT_InputDump -> receiver.
class Harness {
 public:
  // The 77 is the client product of the Feed on either side. It reappears in the receiver's log as
  // StartTransaction(77), whichever side the dump is on.
  Harness(Side side, const char* path) : side(side), sink(&receiver, 77) {
    if (side == Side::kOutput) {
      outputDump = QJT_Debug::AddDump(&sink, path);
    } else {
      inputDump = QJT_Debug::AddDump(&receiver, path);
      // The dump must exist before the Feed in front of it, since the Feed is built on the dump's
      // pointer.
      facade = std::make_unique<qjt_test::Feed>(inputDump, 77);
    }
  }
  // The trace has to be declared before the Harness in the calling test: locals are destroyed in
  // reverse order, and the dump must be gone before the string or sink it writes to.
  Harness(Side side, TraceTarget& trace) : side(side), sink(&receiver, 77) {
    if (side == Side::kOutput) {
      // Without the cast the template would deduce Feed* and try to return the dump as a Feed,
      // which does not compile.
      outputDump = trace.AddDump(static_cast<QJT_OutputInterface*>(&sink));
    } else {
      inputDump = trace.AddDump(static_cast<QJT_InputInterface*>(&receiver));
      facade = std::make_unique<qjt_test::Feed>(inputDump, 77);
    }
  }
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;
  ~Harness() { Remove(); }

  // Usable until Remove() is called. After that outputDump is null, and on the input side the Feed
  // still points at the dump that was taken away.
  QJT_OutputInterface& Front() { return side == Side::kOutput ? *outputDump : *facade; }

  // Takes the dump away, which closes the trace file.
  void Remove() {
    // One of the two pointers is set, depending on the side. Setting it to null makes a second
    // call do nothing, so a test may call Remove() early to read the trace and leave the
    // destructor to call it again.
    if (outputDump != nullptr) {
      // RemoveDump hands back the interface that the dump was put in front of, which proves that
      // the chain was undone at the right place.
      EXPECT_EQ(QJT_Debug::RemoveDump(outputDump), &sink);
      outputDump = nullptr;
    }
    if (inputDump != nullptr) {
      EXPECT_EQ(QJT_Debug::RemoveDump(inputDump), &receiver);
      inputDump = nullptr;
    }
  }

  // Declared ahead of the Feeds that point to it, so it is built before them and destroyed after
  // them.
  Receiver receiver;

 private:
  Side side;
  qjt_test::Feed sink;
  QJT_OutputInterface* outputDump = nullptr;
  QJT_InputInterface* inputDump = nullptr;
  // Stays empty on the output side, where the dump itself is the producer interface.
  std::unique_ptr<qjt_test::Feed> facade;
};

constexpr Side kSides[] = {Side::kOutput, Side::kInput};

// Runs "script" through a dump of each side to each target; expects "trace"
// from all and the same calls at every receiver.
void ExpectTrace(const std::function<void(QJT_OutputInterface&)>& script, const std::string& trace) {
  // One reference log for each side: index 0 for output, 1 for input.
  std::string logs[2];
  for (Target target : kTargets) {
    for (Side side : kSides) {
      SCOPED_TRACE(testing::Message() << SideName(side) << " " << TargetName(target));
      // Declared before the Harness so that it outlives the dump; its destructor deletes the file
      // once the dump has closed it.
      TraceTarget out(target, side == Side::kOutput ? "out" : "in");
      Harness h(side, out);
      script(h.Front());
      // Must come before the text is read. A script of a single attribute, for example, ends no
      // command or transaction, so its line arrives when the dump goes.
      h.Remove();
      EXPECT_EQ(out.Text(), trace);
      std::string& log = logs[side == Side::kOutput ? 0 : 1];
      // In the file run the log is stored and then equals itself; the comparison below starts to
      // count with the string run.
      if (target == Target::kFile) log = h.receiver.log;
      EXPECT_EQ(h.receiver.log, log);
    }
  }
  // Both sides must pass on the same calls, or the dump or the translation has changed something
  // on the way.
  EXPECT_EQ(logs[0], logs[1]);
}

// One call and the exact line it must write, final newline included.
struct LineCase {
  const char* name;
  std::function<void(QJT_OutputInterface&)> call;
  const char* line;
};

TEST(Dump, EveryRecordLine) {
  const double inf = std::numeric_limits<double>::infinity();
  // Each call runs alone on a fresh dump, so even an end or an attribute starts at the left
  // margin. Chars print as signed numbers: 200 gives 200 - 256 = -56. Doubles carry up to 16
  // significant digits, so a third stops after sixteen 3s, and 1e16 is the first power of ten
  // written with an exponent while 1e15 is still written out.
  const LineCase cases[] = {
      {"StartTransaction", [](QJT_OutputInterface& o) { o.StartTransaction(); }, "Transaction {\n"},
      {"EndTransaction", [](QJT_OutputInterface& o) { o.EndTransaction(); }, "} // Transaction\n"},
      {"StartCommand", [](QJT_OutputInterface& o) { o.StartCommand(-3, 65535); },
       "Command (client product -3,  client id65535) {\n"},
      {"EndCommand", [](QJT_OutputInterface& o) { o.EndCommand(); }, "} // Command\n"},
      {"AddObject", [](QJT_OutputInterface& o) { o.AddObject(QJT_UID(-2, kAllOnes)); },
       "Add Object(type -2, id -1) {\n"},
      {"ModifyObject", [](QJT_OutputInterface& o) { o.ModifyObject(QJT_UID(7, 1ull << 63)); },
       "Modify Object(type 7, id -9223372036854775808) {\n"},
      {"EndObjectUpdate", [](QJT_OutputInterface& o) { o.EndObjectUpdate(); }, "} // Object\n"},
      {"DeleteObject", [](QJT_OutputInterface& o) { o.DeleteObject(QJT_UID(-32768, 5)); },
       "Delete Object(type -32768, id 5)\n"},
      {"Char -1", [](QJT_OutputInterface& o) { o.SetAttributeChar(1, static_cast<char>(-1)); },
       "char(1)=-1;\n"},
      {"Char 200", [](QJT_OutputInterface& o) { o.SetAttributeChar(1, static_cast<char>(200)); },
       "char(1)=-56;\n"},
      {"Char 127", [](QJT_OutputInterface& o) { o.SetAttributeChar(-1, 127); }, "char(-1)=127;\n"},
      {"Short", [](QJT_OutputInterface& o) { o.SetAttributeShort(-5, -32768); }, "short(-5)=-32768;\n"},
      {"Long", [](QJT_OutputInterface& o) { o.SetAttributeLong(3, -2147483647 - 1); },
       "long(3)=-2147483648;\n"},
      {"Double 0.1", [](QJT_OutputInterface& o) { o.SetAttributeDouble(4, 0.1); }, "double(4)=0.1;\n"},
      {"Double third", [](QJT_OutputInterface& o) { o.SetAttributeDouble(4, 1.0 / 3.0); },
       "double(4)=0.3333333333333333;\n"},
      {"Double large", [](QJT_OutputInterface& o) { o.SetAttributeDouble(4, 123456789012345678.0); },
       "double(4)=1.234567890123457e+17;\n"},
      {"Double 1e16", [](QJT_OutputInterface& o) { o.SetAttributeDouble(4, 1e16); }, "double(4)=1e+16;\n"},
      {"Double 1e15", [](QJT_OutputInterface& o) { o.SetAttributeDouble(4, 1e15); },
       "double(4)=1000000000000000;\n"},
      {"Double small", [](QJT_OutputInterface& o) { o.SetAttributeDouble(4, 1e-5); }, "double(4)=1e-05;\n"},
      {"Double -0", [](QJT_OutputInterface& o) { o.SetAttributeDouble(4, -0.0); }, "double(4)=-0;\n"},
      {"Double inf", [inf](QJT_OutputInterface& o) { o.SetAttributeDouble(4, inf); }, "double(4)=inf;\n"},
      {"Double -inf", [inf](QJT_OutputInterface& o) { o.SetAttributeDouble(4, -inf); }, "double(4)=-inf;\n"},
      {"Double nan",
       [](QJT_OutputInterface& o) { o.SetAttributeDouble(4, std::numeric_limits<double>::quiet_NaN()); },
       "double(4)=nan;\n"},
      {"String", [](QJT_OutputInterface& o) { o.SetAttributeString(5, "a b;\"%d"); },
       "string(5)=a b;\"%d;\n"},
      {"String empty", [](QJT_OutputInterface& o) { o.SetAttributeString(5, ""); }, "string(5)=;\n"},
      {"Point", [](QJT_OutputInterface& o) { o.SetAttributePoint(6, QJT_Point(-1, 2147483647)); },
       "point(6)=-1,2147483647;\n"},
      {"Bool true", [](QJT_OutputInterface& o) { o.SetAttributeBool(7, true); }, "bool(7)=true;\n"},
      {"Bool false", [](QJT_OutputInterface& o) { o.SetAttributeBool(7, false); }, "bool(7)=false;\n"},
      {"Measure", [](QJT_OutputInterface& o) { o.SetAttributeMeasure(8, QJT_Measure(-9)); },
       "measure(8)=-9;\n"},
      {"DMeasure", [](QJT_OutputInterface& o) { o.SetAttributeDMeasure(9, QJT_DMeasure(2.5)); },
       "double_measure(9)=2.5;\n"},
      {"Angle", [](QJT_OutputInterface& o) { o.SetAttributeAngle(10, QJT_Angle(-3600000)); },
       "angle(10)=-3600000;\n"},
      {"UID", [](QJT_OutputInterface& o) { o.SetAttributeUID(11, QJT_UID(-2, kAllOnes)); },
       "UID(11)=type -2, id 0xffffffffffffffff;\n"},
      {"UID zero", [](QJT_OutputInterface& o) { o.SetAttributeUID(11, QJT_UID()); },
       "UID(11)=type 0, id 0x0;\n"},
      {"DateTime", [](QJT_OutputInterface& o) { o.SetAttributeDateTime(12, "2020-01-02 03:04"); },
       "date_time(12)=2020-01-02 03:04;\n"},
      {"DeleteAttribute", [](QJT_OutputInterface& o) { o.DeleteAttribute(32767); },
       "delete_attribute(32767);\n"},
      {"Child", [](QJT_OutputInterface& o) { o.AddChildRelation(QJT_UID(1, kAllOnes)); },
       "add_child_relation=(type 1, id -1);\n"},
      {"StrongChild", [](QJT_OutputInterface& o) { o.AddStrongChildRelation(QJT_UID(2, 3)); },
       "add_strong_child_relation=(type 2, id 3);\n"},
      {"Parent", [](QJT_OutputInterface& o) { o.AddParentRelation(QJT_UID(-4, 5)); },
       "add_parent_relation=(type -4, id 5);\n"},
      {"StrongParent", [](QJT_OutputInterface& o) { o.AddStrongParentRelation(QJT_UID(6, 7)); },
       "add_strong_parent_relation=(type 6, id 7);\n"},
      {"DeleteRelation", [](QJT_OutputInterface& o) { o.DeleteRelation(QJT_UID(8, 9)); },
       "delete_relation=(type 8, id 9);\n"},
      {"DeleteGeometry", [](QJT_OutputInterface& o) { o.DeleteGeometry(); }, "delete_geom;\n"},
  };
  // Every row runs six times, for two sides and three targets; the row's name in the scope tells
  // which one failed.
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectTrace(c.call, c.line);
  }
}

// The stream of the worked example: a command with one object, every kind of
// nesting, a geometry with an arc, and a deletion.
void ExampleStream(QJT_OutputInterface& o, int* commandEnd, int* transactionEnd) {
  // A local object is enough, because both the recorder's log and the trace are written as text by
  // the time the stream ends.
  QJT_Geometry geometry(QJT_Geometry::geom_path);
  geometry.SetLayer(2);
  geometry.SetWidth(10);
  QJT_Polyline* outline = geometry.CreateOutline();
  outline->AddVertex(0, 0);
  QJT_Arc arc;
  // The arc runs from (0,0) to (100,0) around (50,0); both ends lie 50 from the center, which
  // matches the radius. The arc belongs to the vertex where it ends, so the trace prints center
  // and radius in the row of (100,0).
  arc.center = QJT_Point(50, 0);
  arc.radius = 50;
  outline->AddArcVertex(QJT_Point(100, 0), arc);

  o.StartTransaction();
  o.StartCommand(3, 17);
  o.AddObject(QJT_UID(1001, 42));
  o.SetAttributeLong(1005, 7);
  o.SetAttributeDouble(1007, 0.1);
  o.SetAttributeBool(1006, true);
  o.SetAttributeUID(1008, QJT_UID(1002, 255));
  o.AddGeometry(&geometry);
  o.EndObjectUpdate();
  // A deletion is one line without a block. It needs no end call and leaves the nesting level as
  // it was, so the command still closes in balance.
  o.DeleteObject(QJT_UID(1001, 43));
  *commandEnd = o.EndCommand();
  *transactionEnd = o.EndTransaction();
}

// Every open block moves its lines three blanks to the right. The vertex rows are at level 5:
// transaction, command, object, geometry, polyline, so 15 blanks come before the first column.
const char kExampleTrace[] =
    "Transaction {\n"
    "   Command (client product 3,  client id17) {\n"
    "      Add Object(type 1001, id 42) {\n"
    "         long(1005)=7;\n"
    "         double(1007)=0.1;\n"
    "         bool(1006)=true;\n"
    "         UID(1008)=type 1002, id 0xff;\n"
    "         add_geom {\n"
    "            layer=2 Width=10 path has_arcs\n"
    "            poly { has_arcs\n"
    "                         x           y    center.x    center.y      radius\n"
    "                         0           0\n"
    "                       100           0          50           0          50\n"
    "            } // poly\n"
    "         } // geom\n"
    "      } // Object\n"
    "      Delete Object(type 1001, id 43)\n"
    "   } // Command\n"
    "} // Transaction\n";

TEST(Dump, WorkedExampleComesOutByteForByte) {
  // Starting at -1 shows that the stream has really stored a result. ExpectTrace runs the script
  // six times, so the value checked below is the one from the last run, the input dump writing to
  // a sink.
  int commandEnd = -1;
  int transactionEnd = -1;
  ExpectTrace([&](QJT_OutputInterface& o) { ExampleStream(o, &commandEnd, &transactionEnd); }, kExampleTrace);
  // A well-formed command and transaction are not reported as unbalanced.
  EXPECT_EQ(commandEnd, 0);
  EXPECT_EQ(transactionEnd, 0);
}

TEST(Dump, TraceIsFlushedAtCommandAndTransactionEnds) {
  for (Target target : kTargets) {
    for (Side side : kSides) {
      SCOPED_TRACE(testing::Message() << SideName(side) << " " << TargetName(target));
      // The trace object of each round removes its file when the round ends, so both sides can
      // share one suffix.
      TraceTarget trace(target, "flush");
      Harness h(side, trace);
      QJT_OutputInterface& o = h.Front();
      o.StartTransaction();
      o.StartCommand(1, 2);
      o.DeleteObject(QJT_UID(3, 4));
      // A string or a sink gets the text in one piece per command.
      if (target != Target::kFile) {
        EXPECT_EQ(trace.Text(), "");
      }
      // The command's end pushes out the text gathered since the start, including the still open
      // transaction's header.
      o.EndCommand();
      EXPECT_EQ(trace.Text(),
                "Transaction {\n   Command (client product 1,  client id2) {\n"
                "      Delete Object(type 3, id 4)\n   } // Command\n");
      // This stands between the command and the transaction's end, at level 1, so its line is
      // indented by three blanks.
      o.DeleteObject(QJT_UID(5, 6));
      o.EndTransaction();
      EXPECT_EQ(trace.Text(),
                "Transaction {\n   Command (client product 1,  client id2) {\n"
                "      Delete Object(type 3, id 4)\n   } // Command\n"
                "   Delete Object(type 5, id 6)\n} // Transaction\n");
      // What follows the last end reaches the target when the dump goes.
      o.DeleteObject(QJT_UID(7, 8));
      h.Remove();
      // The line is 28 characters long with its newline, and the text before it is longer than
      // that, so the subtraction does not wrap below zero.
      EXPECT_EQ(trace.Text().substr(trace.Text().size() - 28), "Delete Object(type 7, id 8)\n");
    }
  }
}

TEST(Dump, GeometryBlocks) {
  // A filled circle with a hole: arcs, holes, and the widest numbers.
  ExpectTrace(
      [](QJT_OutputInterface& o) {
        // The words on the layer line come from different places. The hole below is open, yet the
        // geometry still counts as closed because its outline is. The hole also takes the word
        // circle off the layer line, while the outline's own block keeps it.
        QJT_Geometry geometry(QJT_Geometry::geom_filled);
        QJT_Circle circle;
        circle.center = QJT_Point(0, 0);
        circle.radius = 5;
        // A circle is stored as two half arcs. With center (0,0) and radius 5 it starts at (5,0),
        // goes to (-5,0) and returns to (5,0); the first row has no arc because nothing leads to
        // it.
        geometry.AddCircle(circle, -3, 1);
        QJT_Polyline* hole = geometry.AddHole();
        // The smallest 32-bit value is written as a subtraction because 2147483648 does not fit an
        // int literal. Its 11 characters fill a column exactly: 6 blanks of indentation plus 11
        // put the last digit under the x.
        hole->AddVertex(-2147483647 - 1, 2147483647);
        // The last vertex differs from the first, so this polyline is not marked closed; the empty
        // hole after it is.
        hole->AddVertex(1, -1);
        geometry.AddHole();  // an empty hole still gets its block
        o.AddGeometry(&geometry);
      },
      "add_geom {\n"
      "   layer=-3 Width=1 filled has_holes closed has_arcs\n"
      "   poly { closed has_arcs circle\n"
      "                x           y    center.x    center.y      radius\n"
      "                5           0\n"
      "               -5           0           0           0           5\n"
      "                5           0           0           0           5\n"
      "   } // poly\n"
      "   poly {\n"
      "                x           y    center.x    center.y      radius\n"
      "      -2147483648  2147483647\n"
      "                1          -1\n"
      "   } // poly\n"
      "   poly { closed\n"
      "                x           y    center.x    center.y      radius\n"
      "   } // poly\n"
      "} // geom\n");

  // A lone circle is reported as one.
  ExpectTrace(
      [](QJT_OutputInterface& o) {
        // Nothing but the circle is in this geometry, so here the layer line says circle as well
        // as the polyline's block.
        QJT_Geometry geometry(QJT_Geometry::geom_path);
        QJT_Circle circle;
        circle.center = QJT_Point(10, 20);
        circle.radius = 1;
        geometry.AddCircle(circle, 0, 0);
        o.AddGeometry(&geometry);
      },
      "add_geom {\n"
      "   layer=0 Width=0 path closed has_arcs circle\n"
      "   poly { closed has_arcs circle\n"
      "                x           y    center.x    center.y      radius\n"
      "               11          20\n"
      "                9          20          10          20           1\n"
      "               11          20          10          20           1\n"
      "   } // poly\n"
      "} // geom\n");

  // Without an outline: only the opening, the layer line and the closing.
  ExpectTrace(
      [](QJT_OutputInterface& o) {
        // The default constructor sets no form that the trace would name, so neither path nor
        // filled appears; a geometry without an outline still counts as closed.
        QJT_Geometry geometry;
        geometry.SetLayer(4);
        geometry.SetWidth(-7);
        o.AddGeometry(&geometry);
      },
      "add_geom {\n"
      "   layer=4 Width=-7 closed\n"
      "} // geom\n");
}

TEST(Dump, IndentationFollowsTheLevelAndStopsBelowZero) {
  ExpectTrace(
      [](QJT_OutputInterface& o) {
        o.EndObjectUpdate();  // level -1
        o.EndObjectUpdate();  // level -2
        // The level is really counted below zero and not held at 0. This header is written at -2
        // and raises it to -1, the next one raises it to 0, and only the modified object brings it
        // to 1, where the char line gets its three blanks. Held at 0, the level would already have
        // indented the added object.
        o.StartTransaction();
        o.AddObject(QJT_UID(1, 1));
        o.DeleteObject(QJT_UID(1, 2));
        o.ModifyObject(QJT_UID(1, 3));
        o.SetAttributeChar(1, 'A');
      },
      "} // Object\n"
      "} // Object\n"
      "Transaction {\n"
      "Add Object(type 1, id 1) {\n"
      "Delete Object(type 1, id 2)\n"
      "Modify Object(type 1, id 3) {\n"
      "   char(1)=65;\n");
}

// Headers that are never closed raise the level without end; the lines
// stop moving right at 16 levels, so the trace grows linearly with them.
TEST(Dump, IndentationStopsGrowingAtSixteenLevels) {
  constexpr int kHeaders = 2000;
  std::string trace;
  for (int i = 0; i < kHeaders; ++i) {
    // Header i is written before it raises the level, so it stands at level i: header 5 has 15
    // blanks, header 16 and those after it have 48.
    trace += std::string(3 * static_cast<std::size_t>(i < 16 ? i : 16), ' ');
    trace += "Add Object(type 1, id " + std::to_string(i) + ") {\n";
  }
  // After 2000 headers the attribute is at level 2000, but still gets 3 * 16 = 48 blanks.
  trace += std::string(48, ' ') + "char(1)=65;\n";
  ExpectTrace(
      [](QJT_OutputInterface& o) {
        // kHeaders needs no capture, since it is a constant whose value alone is used here.
        for (int i = 0; i < kHeaders; ++i) o.AddObject(QJT_UID(1, static_cast<std::uint64_t>(i)));
        o.SetAttributeChar(1, 'A');
      },
      trace);
}

// A message of nothing but object headers, decoded through an input dump:
// its trace is a small multiple of its size (it was quadratic in it).
TEST(Dump, TraceOfADecodedMessageIsProportionalToIt) {
  // The 8 characters here, 3000 records of 9 and the 2 closing braces make 27010 bytes.
  std::string message = "C{e+{}C{";
  for (int i = 0; i < 3000; ++i) message += "fO{fW,AB}";
  message += "}}";
  const std::size_t size = message.size();
  // The decoder takes the scrambled form. Scrambling works in place and keeps the length, so size
  // still holds for the comparison at the end.
  qjt::ScrambleMessage(message.data(), size, 1, QJT_DefaultScrambleTable());

  const std::string path = TracePath("in");
  qjt_test::Recorder receiver;
  QJT_InputInterface* dump = QJT_Debug::AddDump(&receiver, path.c_str());
  const QJT_DTD empty = {nullptr, 0};
  cQJT_BufferDecoder decoder(0, empty);
  EXPECT_EQ(0, decoder.Decode(message.data(), dump));
  // The headers are left open, so the dump has to go before the file is measured.
  QJT_Debug::RemoveDump(dump);
  const std::size_t traced = ReadFile(path).size();
  std::remove(path.c_str());
  // This allows about 90 bytes for each 9-byte record, of which the indentation takes at most 48.
  // Without the limit of 16 levels the last header alone would have nearly 9000 blanks.
  EXPECT_LT(traced, 10 * size);
}

TEST(Dump, NullTextsAndGeometryAreRefusedWithoutTrace) {
  for (Side side : kSides) {
    SCOPED_TRACE(SideName(side));
    const std::string path = TracePath("null");
    Harness h(side, path.c_str());
    QJT_OutputInterface& o = h.Front();
    // The answer 2 marks the refusal. The empty log below shows that none of the three calls went
    // on to the receiver, and the empty file that they left no line either.
    EXPECT_EQ(o.SetAttributeString(1, nullptr), 2);
    EXPECT_EQ(o.SetAttributeDateTime(1, nullptr), 2);
    EXPECT_EQ(o.AddGeometry(nullptr), 2);
    h.Remove();
    EXPECT_EQ(ReadFile(path), "");
    EXPECT_EQ(h.receiver.log, "");
    std::remove(path.c_str());
  }
}

// One stream of the nesting table: what it does and what its last end returns.
struct NestingCase {
  const char* name;
  // Returns the result of its last end call; the results of the calls before it are dropped.
  std::function<int(QJT_OutputInterface&)> stream;
  int withTrace;  // the last end's result when the receiver answers 0
};

// The expected results can be worked out from the nesting level: a transaction's end has to bring
// it back to 0 and a command's end to 1. Anything else is answered with 2.
const NestingCase kNestingCases[] = {
    {"transaction with one object update",
     [](QJT_OutputInterface& o) {
       o.StartTransaction();
       o.AddObject(QJT_UID(1, 1));
       o.EndObjectUpdate();
       return o.EndTransaction();
     },
     0},
    {"transaction whose object lacks its end",
     [](QJT_OutputInterface& o) {
       o.StartTransaction();
       o.AddObject(QJT_UID(1, 1));
       // The start gives level 1 and the object 2, so this end leaves 1 where 0 is needed.
       return o.EndTransaction();
     },
     2},
    {"well-formed command inside a transaction",
     [](QJT_OutputInterface& o) {
       o.StartTransaction();
       o.StartCommand(1, 1);
       o.ModifyObject(QJT_UID(1, 1));
       o.EndObjectUpdate();
       return o.EndCommand();
     },
     0},
    {"command whose last object lacks its end",
     [](QJT_OutputInterface& o) {
       o.StartTransaction();
       o.StartCommand(1, 1);
       o.AddObject(QJT_UID(1, 1));
       // Transaction, command and object give level 3, so this end leaves 2 where 1 is needed.
       return o.EndCommand();
     },
     2},
    {"command outside any transaction",
     [](QJT_OutputInterface& o) {
       o.StartCommand(1, 1);
       // The command's own start and end match, but they leave level 0, and a command inside a
       // transaction leaves 1.
       return o.EndCommand();
     },
     2},
    {"transaction end with nothing open", [](QJT_OutputInterface& o) { return o.EndTransaction(); }, 2},
};

TEST(Dump, EndResultsReportUnbalancedNestingOnlyWithATrace) {
  for (const NestingCase& c : kNestingCases) {
    for (Side side : kSides) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << SideName(side));
      const std::string path = TracePath("nesting");
      {
        // The inner blocks destroy each Harness before the next dump opens the same path and
        // before the file is removed. The receiver answers 0 here, so a 2 can come from the dump
        // alone.
        Harness traced(side, path.c_str());
        EXPECT_EQ(c.stream(traced.Front()), c.withTrace);
      }
      {
        Harness traced(side, path.c_str());
        traced.receiver.endResult = 5;  // a refusal passes unchanged, whatever the level
        EXPECT_EQ(c.stream(traced.Front()), 5);
      }
      {
        // A null path means no trace, and then the nesting is not judged: even the unbalanced
        // streams return what the receiver answers.
        Harness untraced(side, nullptr);
        EXPECT_EQ(c.stream(untraced.Front()), 0);
        untraced.receiver.endResult = 1;
        EXPECT_EQ(c.stream(untraced.Front()), 1);
      }
      std::remove(path.c_str());
    }
  }
}

TEST(Dump, WithoutAFileEverythingPassesThrough) {
  // The directory does not exist, so the file cannot be created; this must behave like a null
  // path.
  const std::string unopenable = qjt_test::ScratchPath("no_such_directory/trace.txt");
  for (const char* path : {static_cast<const char*>(nullptr), unopenable.c_str()}) {
    for (Side side : kSides) {
      SCOPED_TRACE(testing::Message() << (path ? path : "(null)") << ", " << SideName(side));
      Harness h(side, path);
      h.receiver.attributeResult = 9;
      int commandEnd = -1;
      int transactionEnd = -1;
      ExampleStream(h.Front(), &commandEnd, &transactionEnd);
      // The long inside the stream is answered with 9 too, but the stream ignores it. This extra
      // call shows that the answer reaches the producer, and adds the last line of the log.
      EXPECT_EQ(h.Front().SetAttributeLong(1, 2), 9);
      EXPECT_EQ(commandEnd, 0);
      EXPECT_EQ(transactionEnd, 0);
      // The recorder writes doubles with 17 significant digits, so 0.1 appears as
      // 0.10000000000000001 here and as 0.1 in a trace.
      EXPECT_EQ(h.receiver.log,
                "StartTransaction(77)\nStartCommand(3,17)\nAddObject(1001:42)\nLong(1005,7)\n"
                "Double(1007,0.10000000000000001)\nBool(1006,true)\nUID(1008,1002:255)\n"
                "Geometry(path layer=2 width=10 [0,0 100,0@50,0,50])\nEndObjectUpdate\n"
                "DeleteObject(1001:43)\nEndCommand\nEndTransaction(77)\nLong(1,2)\n");
    }
  }
}

TEST(Dump, OutputDumpGetClientProductWritesNothing) {
  const std::string path = TracePath("product");
  Harness h(Side::kOutput, path.c_str());
  // The question travels through the dump to the Feed behind it, which answers with its 77. It is
  // a query and no record, so the trace stays empty.
  EXPECT_EQ(h.Front().GetClientProduct(), 77);
  h.Remove();
  EXPECT_EQ(ReadFile(path), "");
  std::remove(path.c_str());
}

TEST(Dump, RemoveDumpTakesAwayOnlyDumps) {
  qjt_test::Recorder consumer;
  qjt_test::Feed producer(&consumer, 1);
  // The casts select the overload for the input or the output interface; a bare null pointer could
  // not choose between them. Whatever is not a dump comes back as it was passed in.
  EXPECT_EQ(QJT_Debug::RemoveDump(static_cast<QJT_InputInterface*>(&consumer)), &consumer);
  EXPECT_EQ(QJT_Debug::RemoveDump(static_cast<QJT_OutputInterface*>(&producer)), &producer);
  EXPECT_EQ(QJT_Debug::RemoveDump(static_cast<QJT_InputInterface*>(nullptr)), nullptr);
  EXPECT_EQ(QJT_Debug::RemoveDump(static_cast<QJT_OutputInterface*>(nullptr)), nullptr);
  // A list also forwards calls to consumers, but it is not a dump and must come back itself.
  QJT_InputInterfaceList list;
  EXPECT_EQ(QJT_Debug::RemoveDump(&list), &list);
  // Nothing was deleted: both still answer.
  EXPECT_EQ(consumer.OnEndCommand(), 0);
  EXPECT_EQ(producer.EndCommand(), 0);
}

TEST(Dump, StackedDumpsComeOffOneAtATime) {
  const std::string outer = TracePath("outer");
  const std::string inner = TracePath("inner");
  {
    qjt_test::Recorder consumer;
    QJT_InputInterface* first = QJT_Debug::AddDump(&consumer, inner.c_str());
    // The second dump stands in front of the first, so a call is traced in the outer file, then in
    // the inner one, and then reaches the consumer.
    QJT_InputInterface* second = QJT_Debug::AddDump(first, outer.c_str());
    second->OnStartTransaction(1);
    second->OnDeleteObject(QJT_UID(1, 2));
    // Each dump counts its own nesting: both are balanced.
    EXPECT_EQ(second->OnEndTransaction(1), 0);
    // Dumps come off from the front: each removal returns what that dump stood in front of, here
    // the first dump and then the consumer.
    EXPECT_EQ(QJT_Debug::RemoveDump(second), first);
    EXPECT_EQ(QJT_Debug::RemoveDump(first), &consumer);
    EXPECT_EQ(QJT_Debug::RemoveDump(static_cast<QJT_InputInterface*>(&consumer)), &consumer);
    EXPECT_EQ(consumer.log, "StartTransaction(1)\nDeleteObject(1:2)\nEndTransaction(1)\n");
  }
  {
    Receiver consumer;
    qjt_test::Feed producer(&consumer, 1);
    QJT_OutputInterface* first = QJT_Debug::AddDump(&producer, inner.c_str());
    QJT_OutputInterface* second = QJT_Debug::AddDump(first, outer.c_str());
    second->StartTransaction();
    second->EndTransaction();
    EXPECT_EQ(QJT_Debug::RemoveDump(second), first);
    EXPECT_EQ(QJT_Debug::RemoveDump(first), &producer);
  }
  // The input block above wrote a deletion into these same two files. Its line is absent here, so
  // a new dump on an existing path starts the file afresh.
  EXPECT_EQ(ReadFile(outer), "Transaction {\n} // Transaction\n");
  EXPECT_EQ(ReadFile(inner), ReadFile(outer));
  std::remove(outer.c_str());
  std::remove(inner.c_str());
}

TEST(Dump, TraceDoesNotDependOnTheLocale) {
  const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8",
                                "de_DE",       "fr_FR",      "nl_NL.UTF-8"};
  // A null name only asks for the current locale. The answer is copied because a later setlocale
  // call may overwrite the text it points to.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  const char* chosen = nullptr;
  for (const char* name : commaLocales) {
    // A successful call has already switched the locale, so a name whose decimal point is not a
    // comma stays in force until the next one is tried or the old one is restored.
    if (std::setlocale(LC_ALL, name) != nullptr && std::localeconv()->decimal_point[0] == ',') {
      chosen = name;
      break;
    }
  }
  if (chosen == nullptr) {
    // The skip below leaves the function at once, so the locale has to be put back first.
    std::setlocale(LC_ALL, previous.c_str());
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  SCOPED_TRACE(chosen);
  ExpectTrace(
      [](QJT_OutputInterface& o) {
        // The fractions would show a decimal comma, and the two larger numbers would show digit
        // grouping if the locale were applied.
        o.SetAttributeDouble(1, 0.5);
        o.SetAttributeDMeasure(2, QJT_DMeasure(-1234.25));
        o.SetAttributeLong(3, 1000000);
      },
      "double(1)=0.5;\ndouble_measure(2)=-1234.25;\nlong(3)=1000000;\n");
  // The locale belongs to the whole process and would carry over into later tests. The checks
  // above do not end the test when they fail, so this line is still reached.
  std::setlocale(LC_ALL, previous.c_str());
}

}  // namespace
