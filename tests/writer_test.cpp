/*
 * Pins the exact text that QJT_BufferOutput writes, call by call and as whole messages, and the
 * spelling of doubles against the C library. A message is nested records of the form key{value}.
 * Signed integers are written in base 64 digits (A is 0) of twice the magnitude, plus one if
 * negative, and a zero is left empty: 1 is C, -1 is D, -5 is L. Written() shows the records of a
 * transaction still open, while Text() gives a message only once EndTransaction has finished it.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "codec/buffer_output.h"
#include "codec/float_format.h"
#include "qjt/geometry.h"

namespace {

// What the writer holds since its last StartTransaction, NULs included.
std::string Written(QJT_BufferOutput& w) {
  // Measure comes first because CopyPrefix fills a buffer that must already have its full size.
  // The NULs count in that size, so a stray one would make a comparison fail.
  std::string s(w.Measure(), '\0');
  w.CopyPrefix(&s[0], s.size());
  return s;
}

// Covers the nesting: the object lies inside the command, the deletion after it. The client
// product and the command's second number have no sign bit, so 7 is H and 300 is Es (4 * 64 + 44),
// while the point (100, -200) gives 200 and 401, DI and GR.
TEST(Writer, ExampleMessage) {
  QJT_BufferOutput w;
  w.SetClientProduct(7);
  w.StartTransaction();
  w.StartCommand(2, 300);
  w.AddObject(QJT_UID(1003, 5000));
  w.SetAttributeShort(1001, -5);
  w.SetAttributeString(1002, "a}b");
  w.SetAttributePoint(1004, QJT_Point(100, -200));
  w.SetAttributeBool(1005, true);
  w.AddChildRelation(QJT_UID(1003, 17));
  w.EndObjectUpdate();
  w.EndCommand();
  w.DeleteObject(QJT_UID(1003, 4));
  EXPECT_EQ(w.EndTransaction(), 0);
  EXPECT_EQ(w.Text(), "C{e+{H}I{fA{E,Es}C{fO{fW,ABOI}fS{L}fU{a\\}b}fY{DI,GR}fa{1}fK{fW,AR}}}G{fW,AE}}");
  EXPECT_EQ(w.Text().size(), 77u);
  EXPECT_EQ(w.TextLength(), 77u);
}

TEST(Writer, SmallestMessage) {
  QJT_BufferOutput w;
  w.StartTransaction();
  w.EndTransaction();
  EXPECT_EQ(w.Text(), "C{e+{}}");
}

// Makes one call on a fresh writer and compares everything written with the empty header "C{e+{}"
// plus that call's record. A refused call must return 2 and write nothing, not even a key.
TEST(Writer, EachRecord) {
  // In a UID the first number is signed and the second is not: 3 gives 6, G, and 70 is 64 + 6, BG,
  // after a leading A.
  const QJT_UID uid(3, 70);  // "G,ABG"
  // A deleted attribute is written under the key -1 - number: 1002 becomes -1003, and 2 * 1003 + 1
  // = 2007 is fX. DeleteGeometry gives the same record as deleting attribute 998, the key of
  // AddGeometry's record. Values are cut to the width of their type: short -32768 gives 65537,
  // whose low 16 bits are 1, or B, and char -128 gives 257, whose low 8 bits are again 1.
  // SetAttributeLong spells the key -32768 in full, QAB.
  const struct {
    const char* name;
    // std::function lets lambdas with and without a captured uid share one column.
    std::function<int(QJT_BufferOutput&)> call;
    int result;
    const char* record;
  } rows[] = {
      {"bool false", [](QJT_BufferOutput& w) { return w.SetAttributeBool(5, false); }, 0, "K{}"},
      {"bool true", [](QJT_BufferOutput& w) { return w.SetAttributeBool(5, true); }, 0, "K{1}"},
      {"long zero", [](QJT_BufferOutput& w) { return w.SetAttributeLong(1002, 0); }, 0, "fU{}"},
      {"long key -32768", [](QJT_BufferOutput& w) { return w.SetAttributeLong(-32768, 1); }, 0, "QAB{C}"},
      {"attribute 0", [](QJT_BufferOutput& w) { return w.SetAttributeShort(0, 5); }, 0, "{K}"},
      {"short min", [](QJT_BufferOutput& w) { return w.SetAttributeShort(1, -32768); }, 0, "C{B}"},
      {"char", [](QJT_BufferOutput& w) { return w.SetAttributeChar(1, static_cast<char>(-128)); }, 0, "C{B}"},
      {"char max", [](QJT_BufferOutput& w) { return w.SetAttributeChar(1, 127); }, 0, "C{D+}"},
      {"delete attribute", [](QJT_BufferOutput& w) { return w.DeleteAttribute(1002); }, 0, "fX{}"},
      {"delete attribute 0", [](QJT_BufferOutput& w) { return w.DeleteAttribute(0); }, 0, "D{}"},
      {"delete attribute max", [](QJT_BufferOutput& w) { return w.DeleteAttribute(32767); }, 0, "B{}"},
      {"delete attribute min", [](QJT_BufferOutput& w) { return w.DeleteAttribute(-32768); }, 0, "P/+{}"},
      {"delete geometry", [](QJT_BufferOutput& w) { return w.DeleteGeometry(); }, 0, "fP{}"},
      {"delete attribute 998", [](QJT_BufferOutput& w) { return w.DeleteAttribute(998); }, 0, "fP{}"},
      {"text", [](QJT_BufferOutput& w) { return w.SetAttributeString(1, "a}b\\c"); }, 0, "C{a\\}b\\\\c}"},
      {"text unescaped", [](QJT_BufferOutput& w) { return w.SetAttributeString(1, "{,"); }, 0, "C{{,}"},
      {"empty text", [](QJT_BufferOutput& w) { return w.SetAttributeString(1, ""); }, 0, "C{}"},
      {"date", [](QJT_BufferOutput& w) { return w.SetAttributeDateTime(1, "2024}"); }, 0, "C{2024\\}}"},
      {"null text", [](QJT_BufferOutput& w) { return w.SetAttributeString(1, nullptr); }, 2, ""},
      {"null date", [](QJT_BufferOutput& w) { return w.SetAttributeDateTime(1, nullptr); }, 2, ""},
      {"null geometry", [](QJT_BufferOutput& w) { return w.AddGeometry(nullptr); }, 2, ""},
      {"point origin", [](QJT_BufferOutput& w) { return w.SetAttributePoint(1, QJT_Point()); }, 0, "C{,}"},
      {"measure", [](QJT_BufferOutput& w) { return w.SetAttributeMeasure(1, QJT_Measure(-1)); }, 0, "C{D}"},
      {"angle", [](QJT_BufferOutput& w) { return w.SetAttributeAngle(1, QJT_Angle(900000)); }, 0, "C{G3dA}"},
      {"dmeasure", [](QJT_BufferOutput& w) { return w.SetAttributeDMeasure(1, QJT_DMeasure(2.5)); }, 0,
       "C{2.5}"},
      {"uid", [uid](QJT_BufferOutput& w) { return w.SetAttributeUID(1, uid); }, 0, "C{G,ABG}"},
      {"uid zero", [](QJT_BufferOutput& w) { return w.SetAttributeUID(1, QJT_UID()); }, 0, "C{,A}"},
      {"child", [uid](QJT_BufferOutput& w) { return w.AddChildRelation(uid); }, 0, "fK{G,ABG}"},
      {"strong child", [uid](QJT_BufferOutput& w) { return w.AddStrongChildRelation(uid); }, 0, "fI{G,ABG}"},
      {"parent", [uid](QJT_BufferOutput& w) { return w.AddParentRelation(uid); }, 0, "fG{G,ABG}"},
      {"strong parent", [uid](QJT_BufferOutput& w) { return w.AddStrongParentRelation(uid); }, 0,
       "fE{G,ABG}"},
      {"delete relation", [uid](QJT_BufferOutput& w) { return w.DeleteRelation(uid); }, 0, "fC{G,ABG}"},
      {"add object", [uid](QJT_BufferOutput& w) { return w.AddObject(uid); }, 0, "C{fO{G,ABG}"},
      {"modify object", [uid](QJT_BufferOutput& w) { return w.ModifyObject(uid); }, 0, "E{fO{G,ABG}"},
      {"delete object", [uid](QJT_BufferOutput& w) { return w.DeleteObject(uid); }, 0, "G{G,ABG}"},
      {"end object", [](QJT_BufferOutput& w) { return w.EndObjectUpdate(); }, 0, "}"},
      {"command", [](QJT_BufferOutput& w) { return w.StartCommand(-1, 65535); }, 0, "I{fA{D,P//}"},
      {"end command", [](QJT_BufferOutput& w) { return w.EndCommand(); }, 0, "}"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QJT_BufferOutput w;
    w.StartTransaction();
    EXPECT_EQ(row.call(w), row.result);
    EXPECT_EQ(Written(w), std::string("C{e+{}") + row.record);
  }
}

TEST(Writer, Geometry) {
  // After kind, layer and width, each polyline starts with ! for a plain vertex or @ for an arc
  // vertex, and goes on with ` or ~ for the same two. An arc adds its centre and radius:
  // ~DI,,Bk,,Bk is the point (100, 0), centre (50, 0), radius 50. A hole without vertices leaves
  // no trace.
  const struct {
    const char* name;
    std::function<void(QJT_Geometry&)> build;
    QJT_Geometry::geom_type type;
    const char* record;
  } rows[] = {
      // An open outline is a path that is not closed: kind 0.
      {"open path with an arc",
       [](QJT_Geometry& g) {
         g.SetLayer(3);
         g.SetWidth(10);
         QJT_Polyline* line = g.CreateOutline();
         line->AddVertex(0, 0);
         line->AddArcVertex(QJT_Point(100, 0), QJT_Arc{QJT_Point(50, 0), 50});
       },
       QJT_Geometry::geom_path, "fM{,G,U!,~DI,,Bk,,Bk}"},
      {"filled without polylines", [](QJT_Geometry&) {}, QJT_Geometry::geom_filled, "fM{E,,}"},
      {"path without polylines", [](QJT_Geometry&) {}, QJT_Geometry::geom_path, "fM{C,,}"},
      {"neither path nor filled", [](QJT_Geometry&) {}, QJT_Geometry::geom_closed, "fM{G,,}"},
      {"closed path starting with an arc, holes, an empty hole",
       [](QJT_Geometry& g) {
         // The outline ends on its starting point (1, 0), so the path counts as closed and gets
         // kind 1, C. The last hole uses both ends of the 32-bit range: INT32_MIN loses its top
         // bit when doubled and comes out as B.
         QJT_Polyline* outline = g.CreateOutline();
         outline->AddArcVertex(QJT_Point(1, 0), QJT_Arc{QJT_Point(0, 0), 1});
         outline->AddArcVertex(QJT_Point(-1, 0), QJT_Arc{QJT_Point(0, 0), 1});
         outline->AddVertex(1, 0);
         g.AddHole()->AddVertex(2, 2);
         g.AddHole();
         QJT_Polyline* hole = g.AddHole();
         hole->AddVertex(-2, 3);
         hole->AddVertex(INT32_MIN, INT32_MAX);
       },
       QJT_Geometry::geom_path, "fM{C,,@C,,,,C~D,,,,C`C,!E,E!F,G`B,D////+}"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QJT_Geometry g(row.type);
    row.build(g);
    QJT_BufferOutput w;
    w.StartTransaction();
    EXPECT_EQ(w.AddGeometry(&g), 0);
    EXPECT_EQ(Written(w), std::string("C{e+{}") + row.record);
  }
}

TEST(Writer, TransactionLifecycle) {
  QJT_BufferOutput w;
  EXPECT_EQ(w.GetClientProduct(), 0);
  // Without StartTransaction the records are written as called.
  w.EndTransaction();
  // The closing brace is written even though no transaction was opened.
  EXPECT_EQ(w.Text(), "}");
  w.SetClientProduct(65535);
  w.StartTransaction();
  EXPECT_EQ(w.Text(), "");  // StartTransaction drops the finished text and the old records
  w.DeleteObject(QJT_UID(1, 1));
  // Puts the closing brace and a NUL after the records. That NUL is what later calls in this test
  // rely on: the text runs up to the first one in the buffer.
  w.EndTransaction();
  const std::string first = "C{e+{P//}G{C,AB}}";
  EXPECT_EQ(w.Text(), first);
  // Records after EndTransaction follow its NUL, so the text stays.
  w.DeleteObject(QJT_UID(2, 2));
  w.EndTransaction();
  EXPECT_EQ(w.Text(), first);
  EXPECT_EQ(w.TextLength(), first.size());
  EXPECT_EQ(w.GetClientProduct(), 65535);
  w.ClearText();
  EXPECT_EQ(w.Text(), "");
  EXPECT_EQ(w.TextLength(), 0u);
  // The buffer still holds the records: ending again gives the same text.
  w.EndTransaction();
  EXPECT_EQ(w.Text(), first);
  EXPECT_EQ(w.TextLength(), first.size());
  // A new transaction ends at its own NUL, not at the old one's offset.
  w.StartTransaction();
  // The old message was 17 characters long and the new one is 10, so a length kept from before
  // would show here or after the next EndTransaction.
  EXPECT_EQ(w.TextLength(), 0u);
  w.EndTransaction();
  EXPECT_EQ(w.Text(), "C{e+{P//}}");
  EXPECT_EQ(w.TextLength(), 10u);
}

TEST(Writer, TextStaysWhileLaterRecordsFillNewBlocks) {
  QJT_BufferOutput w;
  w.StartTransaction();
  // Header, key and closing braces add 10 characters, so the message has kText - 10 of them and
  // ends shortly before kText. The records that follow must then run past that size.
  w.SetAttributeString(1, std::string(qjt::MsgBlock::kText - 20, 'a').c_str());
  w.EndTransaction();
  const std::string first = w.Text();
  // Records after the end run on across two more blocks.
  const std::string filler(1000, 'b');
  for (int i = 0; i < 150; ++i) w.SetAttributeString(2, filler.c_str());
  EXPECT_EQ(w.TextLength(), first.size());
  EXPECT_EQ(w.Text(), first);
  // A second end adds a brace and a NUL far behind the first NUL, and the text must still stop at
  // the first.
  w.EndTransaction();
  EXPECT_EQ(w.Text(), first);
}

// One writer is used for all sizes, so storage kept from a long message must not leave a tail
// behind a shorter one, and must grow again when needed.
TEST(Writer, TextStorageServesLongerAndShorterMessages) {
  QJT_BufferOutput w;
  // Writes a message of that many deletions and returns the text it should have, 7 characters per
  // object plus 7 around them: 2 objects give 21 characters.
  auto message = [&w](int objects) {
    w.StartTransaction();
    for (int i = 0; i < objects; ++i) w.DeleteObject(QJT_UID(1, 1));
    w.EndTransaction();
    std::string expected = "C{e+{}";
    for (int i = 0; i < objects; ++i) expected += "G{C,AB}";
    return expected + "}";
  };
  // The order matters: growing, shrinking down to no objects, returning to an earlier size,
  // exceeding it, and shrinking once more.
  for (int objects : {2, 20000, 3, 0, 20000, 40000, 1}) {
    SCOPED_TRACE(objects);
    const std::string expected = message(objects);
    EXPECT_EQ(w.TextLength(), expected.size());
    EXPECT_EQ(w.Text(), expected);
  }
}

// The records have changing lengths, since the id's digits grow with i, so block ends fall at
// varying places within a record. A character lost or doubled at such an end breaks the
// comparison.
TEST(Writer, MessageOfManyBlocksComesOutWhole) {
  QJT_BufferOutput w;
  w.StartTransaction();
  std::string expected = "C{e+{}";
  for (int i = 0; i < 30000; ++i) {
    w.AddObject(QJT_UID(1, static_cast<std::uint64_t>(i)));
    w.SetAttributeString(2, "x}y\\z");
    w.SetAttributeLong(3, -1);
    w.EndObjectUpdate();
  }
  w.EndTransaction();
  const std::string text(w.Text());
  // Makes sure the message really spans several blocks, even if kText is raised later.
  ASSERT_GT(text.size(), 4 * qjt::MsgBlock::kText);
  EXPECT_EQ(w.TextLength(), text.size());
  // Rebuild the same message piece by piece.
  for (int i = 0; i < 30000; ++i) {
    char id[16];
    expected += "C{fO{C,A";
    // PutUnsigned returns the number of characters it wrote, and the string is built from that
    // count. The expected ids come from the library's own digits, so this test is about joining
    // blocks; the digits are pinned by the tests above.
    expected += std::string(id, qjt::cBase64::PutUnsigned(id, static_cast<std::uint64_t>(i)));
    expected += "}E{x\\}y\\\\z}G{D}}";
  }
  expected += "}";
  EXPECT_EQ(text, expected);
}

// PutDouble returns the length, and only that many characters of the buffer are used, so no
// terminating NUL is relied on.
std::string Double(double v) {
  char buffer[qjt::kDoubleMax + 1];
  return std::string(buffer, qjt::PutDouble(buffer, v));
}

// Sixteen significant digits are tried first and 17 used only when 16 do not read back to the same
// double. The sign of zero is kept, that of a NaN is dropped. As with "%g", the exponent form
// starts below 1e-4 and where the exponent reaches the precision, so 1e15 is written out and 1e16
// is not.
TEST(Writer, DoubleSpellings) {
  const struct {
    double value;
    const char* text;
  } rows[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {0.1, "0.1"},
      {2.5, "2.5"},
      {1e20, "1e+20"},
      {-1234.5678, "-1234.5678"},
      {0.1 + 0.2, "0.30000000000000004"},    // needs 17 digits to be exact
      {DBL_MAX, "1.7976931348623157e+308"},  // 16 digits would read back as infinity
      {-DBL_MIN, "-2.2250738585072014e-308"},
      {std::numeric_limits<double>::denorm_min(), "4.940656458412465e-324"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {-std::numeric_limits<double>::quiet_NaN(), "nan"},
      // Layouts around the fixed / scientific boundaries of "%g".
      {1.5e15, "1500000000000000"},
      {1e15, "1000000000000000"},
      {1e16, "1e+16"},
      {1234567890123456.5, "1234567890123456.5"},  // a tie at 16 digits
      {123456789012345.6, "123456789012345.6"},
      {1.2345678901234567e19, "1.2345678901234567e+19"},
      {0.0001, "0.0001"},
      {1.25e-5, "1.25e-05"},
      {1e-300, "1e-300"},
      {0.5, "0.5"},
      {3 * std::numeric_limits<double>::denorm_min(), "1.48219693752374e-323"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Double(row.value), row.text);
  }
  // The same spelling has to arrive in a record. SetAttributeDouble writes the key -32768 as B,
  // cut to 16 bits, unlike the QAB that SetAttributeLong gives.
  QJT_BufferOutput w;
  w.StartTransaction();
  w.SetAttributeDouble(-32768, -1.2345678901234567e-308);
  EXPECT_EQ(Written(w), "C{e+{}B{-1.2345678901234567e-308}");
}

TEST(Writer, DoublesMatchTheCLibraryAndReadBackExactly) {
  // The C library in the C locale is the reference: "%.16g" when strtod
  // gives the same double back, else "%.17g".
  std::mt19937_64 random(5);
  // Mersenne Twister with a fixed seed yields the same values on every run, so a failure can be
  // repeated; the message gives the bits as well.
  for (int i = 0; i < 200000; ++i) {
    std::uint64_t bits = random();
    double v;
    // Copying the bytes reads the random bits as a double without breaking the aliasing rules.
    std::memcpy(&v, &bits, sizeof v);
    // Infinities and NaNs are covered by the table above; a NaN also never equals itself, which
    // would defeat the check for reading back.
    if (!std::isfinite(v)) continue;
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.16g", v);
    if (std::strtod(expected, nullptr) != v) std::snprintf(expected, sizeof expected, "%.17g", v);
    const std::string text = Double(v);
    ASSERT_EQ(text, expected) << "bits " << bits;
    // Callers size their buffers by kDoubleMax, as Double() does, so no spelling may be longer.
    ASSERT_LE(text.size(), static_cast<std::size_t>(qjt::kDoubleMax));
  }
  // Decimals of 1 to 17 digits over the whole range of exponents, and
  // neighbours of powers of two and ten: most of these have short spellings.
  auto expect = [](double v) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.16g", v);
    if (std::strtod(expected, nullptr) != v) std::snprintf(expected, sizeof expected, "%.17g", v);
    ASSERT_EQ(Double(v), expected) << std::hexfloat << v;
  };
  for (int i = 0; i < 100000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 17);
    std::uint64_t limit = 1;
    // Ends with limit at 10 to the power of digits, at most 1e17, which fits 64 bits; with 3
    // digits the mantissa lies in 0 to 999.
    for (int d = 0; d < digits; ++d) limit *= 10;
    const auto mantissa = static_cast<unsigned long long>(random() % limit);
    // Exponents run from -340 to 319, beyond what a double holds at either end. strtod then gives
    // zero or infinity, and those must match the C library's spelling too.
    const int exponent = static_cast<int>(random() % 660) - 340;
    char decimal[48];
    std::snprintf(decimal, sizeof decimal, "%s%llue%d", i % 2 != 0 ? "-" : "", mantissa, exponent);
    expect(std::strtod(decimal, nullptr));
  }
  // Covers each power of two a double can hold, from the smallest subnormal, 2^-1074, to 2^1023.
  // The lower neighbour of the first is zero.
  for (int e = -1074; e <= 1023; ++e) {
    const double power = std::ldexp(1.0, e);
    for (double v : {power, std::nextafter(power, 0.0), std::nextafter(power, HUGE_VAL)}) expect(v);
  }
  for (int e = -323; e <= 308; ++e) {
    // strtod gives the double nearest to the decimal power, which is the value a reader of "1e23"
    // would get.
    const double power = std::strtod(("1e" + std::to_string(e)).c_str(), nullptr);
    for (double v : {power, std::nextafter(power, 0.0), std::nextafter(power, HUGE_VAL)}) expect(v);
  }
  // Random mantissas at every binary exponent of the integer path (2^-19 up
  // to 2^53) and a step beyond either end, where random bits seldom fall.
  for (int e = -21; e <= 54; ++e) {
    for (int i = 0; i < 4000; ++i) {
      // The shift keeps 52 random bits, the size of the stored fraction, so the sum lies in [1, 2)
      // and is exact; ldexp then moves it to the wanted exponent. Purely random bits would hit one
      // given exponent about 98 times in 200000 draws, against 4000 here.
      const double v = std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1.0p-52, e);
      expect(i % 2 != 0 ? -v : v);
    }
  }
  // Ties of the 16- and 17-digit roundings: integers and halves with 17 or
  // 18 digits, and 16-digit decimals one unit apart.
  for (std::uint64_t n :
       {12345678901234565ull, 12345678901234575ull, 9007199254740991ull, 4503599627370497ull}) {
    expect(static_cast<double>(n));
    // Halving changes only the exponent and stays exact: 4503599627370497 / 2 is
    // 2251799813685248.5, whose 17th digit is a lone 5, a tie when rounded to 16 digits.
    expect(static_cast<double>(n) / 2);
    expect(static_cast<double>(n) / 1024);
  }
}

// Doubles must be spelled with a point even where the C library's own formatting would put a
// comma.
TEST(Writer, DoublesIgnoreTheLocale) {
  const char* const names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE", "fr_FR"};
  const char* set = nullptr;
  for (const char* name : names) {
    // The same locale has different names on different systems, and setlocale returns null for one
    // that is not installed, so the first that works is taken.
    if ((set = std::setlocale(LC_NUMERIC, name)) != nullptr) break;
  }
  char probe[8] = "";
  if (set != nullptr) std::snprintf(probe, sizeof probe, "%.1f", 2.5);
  // Checks the effect instead of the name: the test proves something only if snprintf really
  // writes "2,5". With no locale found the probe stays empty and the test is skipped.
  if (std::strcmp(probe, "2,5") != 0) {
    std::setlocale(LC_NUMERIC, "C");
    GTEST_SKIP() << "no locale with a decimal comma";
  }
  // Spelled while the comma locale is active, but compared only after the C locale is back. The
  // setting holds for the whole process, and the tests that use strtod and snprintf as their
  // reference need the C locale.
  const std::string spelled = Double(2.5);
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(spelled, "2.5");
}

}  // namespace
