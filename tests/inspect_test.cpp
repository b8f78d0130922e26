// The raw view of a plain text: every record with its offset, kind, key and
// content as written, a cut or damaged text ending in one unreadable record,
// and no byte past the given length ever looked at.
#include "qjt/inspect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Writes each record as "offset depth kind key 'keyText' 'value'".
class Recording : public QJT_RawVisitor {
 public:
  void OnRecord(const QJT_RawRecord& r) override {
    joined += r.text;
    text += std::to_string(r.offset) + ' ' + std::to_string(r.depth) + ' ' + QJT_RawRecordName(r.kind);
    if (r.kind != QJT_RawVertex && r.kind != QJT_RawArcVertex && r.kind != QJT_RawEnd &&
        r.kind != QJT_RawUnreadable) {
      text += ' ' + std::to_string(r.key) + " '" + std::string(r.keyText) + "'";
    }
    if (r.firstOfPolyline) text += " first";
    if (r.hasUid) text += " (" + std::to_string(r.uid.type) + "," + std::to_string(r.uid.id) + ")";
    if (!r.value.empty()) text += " '" + std::string(r.value) + "'";
    text += '\n';
  }
  std::string text;
  std::string joined;  // every record's text, in order
};

// The walk's records; their texts, joined, must give back the text.
std::string Walk(const std::string& plain, std::size_t* walked = nullptr) {
  Recording recording;
  // A copy of exactly the text's bytes, without a terminator, so that a read
  // past the length is seen by the sanitizers.
  const auto copy = std::make_unique<char[]>(plain.size());
  std::memcpy(copy.get(), plain.data(), plain.size());
  const std::size_t n = QJT_WalkPlainText(copy.get(), plain.size(), recording);
  if (walked != nullptr) *walked = n;
  EXPECT_EQ(recording.joined, plain.substr(0, plain.find('\0')));
  return recording.text;
}

// The writer's example: a command with one added object (short 1001, text
// 1002 with an escaped "}", point 1004, bool 1005, a child relation) and a
// deleted object; then a geometry of an outline with an arc and a hole, and
// deleted items.
constexpr char kExample[] = "C{e+{H}I{fA{E,Es}C{fO{fW,ABOI}fS{L}fU{a\\}b}fY{DI,GR}fa{1}fK{fW,AR}}}G{fW,AE}}";
constexpr char kGeometry[] = "C{e+{}E{fO{fW,AC}fM{E,G,U!,`DI,~DI,DI,Bk,,Bk!E,E}fX{}fP{}fC{fW,AE}}}";

TEST(InspectTest, EveryRecordOfTheExampleWithItsOffsetAndNesting) {
  std::size_t walked = 0;
  EXPECT_EQ(Walk(kExample, &walked),
            "0 0 transaction 1 'C'\n"
            "2 1 transaction_header 991 'e+' 'H'\n"
            "7 1 command 4 'I'\n"
            "9 2 command_header 992 'fA' 'E,Es'\n"
            "17 2 added_object 1 'C'\n"
            "19 3 object_header 999 'fO' (1003,5000) 'fW,ABOI'\n"
            "30 3 attribute 1001 'fS' 'L'\n"
            "35 3 attribute 1002 'fU' 'a\\}b'\n"
            "43 3 attribute 1004 'fY' 'DI,GR'\n"
            "52 3 attribute 1005 'fa' '1'\n"
            "57 3 child_relation 997 'fK' (1003,17) 'fW,AR'\n"
            "66 2 end\n"
            "67 1 end\n"
            "68 1 deleted_object 3 'G' (1003,4) 'fW,AE'\n"
            "76 0 end\n");
  EXPECT_EQ(walked, std::strlen(kExample));

  EXPECT_EQ(Walk(kGeometry),
            "0 0 transaction 1 'C'\n"
            "2 1 transaction_header 991 'e+'\n"
            "6 1 modified_object 2 'E'\n"
            "8 2 object_header 999 'fO' (1003,2) 'fW,AC'\n"
            "17 2 geometry 998 'fM' 'E,G,U'\n"
            "25 3 vertex first ','\n"
            "27 3 vertex 'DI,'\n"
            "31 3 arc_vertex 'DI,DI,Bk,,Bk'\n"
            "44 3 vertex first 'E,E'\n"
            "48 2 end\n"
            "49 2 deleted_attribute -1003 'fX'\n"
            "53 2 deleted_geometry -999 'fP'\n"
            "57 2 deleted_relation 993 'fC' (1003,4) 'fW,AE'\n"
            "66 1 end\n"
            "67 0 end\n");
}

TEST(InspectTest, ACutOrDamagedTextEndsInOneUnreadableRecord) {
  const std::string example = kExample;
  struct Case {
    std::string text;
    std::size_t walked;
    const char* last;  // the walk's last line
  };
  const Case cases[] = {
      // Cut inside a text value: the value's record is the unreadable rest.
      {example.substr(0, 39), 35, "35 3 unreadable 'fU{a'\n"},
      // Cut between two records: everything read is shown, nothing more.
      {example.substr(0, 35), 35, "30 3 attribute 1001 'fS' 'L'\n"},
      // A byte that no key may be followed by.
      {"C{e+{H}fS}}", 7, "7 1 unreadable 'fS}}'\n"},
      // A vertex marker that is none.
      {"C{e+{}E{fO{fW,AC}fM{E,,!,#}}}", 25, "25 3 unreadable '#}}}'\n"},
      // A command without its header is passed over; the transaction reads
      // on inside it, as the parser does.
      {"C{e+{}I{G{fW,AE}}}", 17, "17 0 unreadable '}'\n"},
      // A transaction without its header is passed over; the top level reads
      // on inside it, as the parser does, up to the "}" it cannot read.
      {"C{G{fW,AE}}", 10, "10 0 unreadable '}'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::size_t walked = 0;
    const std::string lines = Walk(c.text, &walked);
    EXPECT_EQ(walked, c.walked);
    ASSERT_FALSE(lines.empty());
    const std::size_t lastStart = lines.rfind('\n', lines.size() - 2);
    EXPECT_EQ(lines.substr(lastStart == std::string::npos ? 0 : lastStart + 1), c.last);
  }
}

TEST(InspectTest, EveryCutOfTheExampleIsWalkedWithinItsLength) {
  const std::string example = std::string(kExample) + kGeometry;
  for (std::size_t n = 0; n <= example.size(); ++n) {
    SCOPED_TRACE(n);
    std::size_t walked = 0;
    Walk(example.substr(0, n), &walked);
    EXPECT_LE(walked, n);
  }
  // A NUL ends the text early.
  std::size_t walked = 0;
  Walk(std::string("C{e+{}}\0G{fW,AE}", 16), &walked);
  EXPECT_EQ(walked, 7u);
}

}  // namespace
