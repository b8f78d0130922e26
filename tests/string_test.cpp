/*
 * Pins down the behaviour of QJT_String, above all the difference between a string without a
 * buffer and one whose buffer holds the empty text. Both read as "" and have length 0, but the Cmp
 * functions and a comparison with null tell them apart, and HasNoBuffer is built on the latter.
 * The other main theme is the buffer's address: which calls keep it, which replace it, and who has
 * to free it. Comparison, number parsing and printf formatting are run through tables or short
 * sequences. Each test makes its own strings, so the tests do not depend on their order.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <limits>
#include <string>

#include "qjt/string.h"

namespace {

// Copies the text out, so a check compares contents and not addresses.
std::string Text(const QJT_String& s) { return static_cast<const char*>(s); }

// Only a string without a buffer equals the null text.
bool HasNoBuffer(const QJT_String& s) { return s == static_cast<const char*>(nullptr); }

// Reaches FormatV with a gathered list (and lets the test pass an empty
// format, which the checked Format would warn about).
std::int32_t CallFormatV(QJT_String& s, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // The length is held in a local because va_end has to run before the function returns.
  const std::int32_t length = s.FormatV(format, arguments);
  va_end(arguments);
  return length;
}

TEST(String, EmptyWithoutBuffer) {
  QJT_String fromDefault;
  QJT_String fromEmpty("");
  QJT_String fromNull(nullptr);
  for (QJT_String* s : {&fromDefault, &fromEmpty, &fromNull}) {
    EXPECT_EQ(s->GetLength(), 0);
    // The conversion gives a readable "" and not null, although there is no buffer behind it.
    const char* text = *s;
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    EXPECT_EQ((*s)[0], '\0');
    // Without a buffer, an index beyond the text reads as the terminator too.
    EXPECT_EQ((*s)[7], '\0');
    // operator== takes a string without a buffer as equal to both "" and null, while Cmp,
    // CmpNoCase and CmpSub answer false even for "".
    EXPECT_TRUE(*s == "");
    EXPECT_TRUE(*s == static_cast<const char*>(nullptr));
    EXPECT_FALSE(s->Cmp(""));
    EXPECT_FALSE(s->CmpNoCase(""));
    EXPECT_FALSE(s->CmpSub("", 0));
    EXPECT_EQ(s->c_str(), text);
    // There is nothing to hand over, and none is made for the purpose.
    EXPECT_EQ(s->DeattachBuffer(), nullptr);
  }
}

TEST(String, GetBufferIsNeverNull) {
  // The pointer reads as a text even for an empty string, which is what
  // EnumName gives for a value without a name, say.
  for (const std::int32_t n : {0, -3, 4}) {
    SCOPED_TRACE(n);
    QJT_String s;
    char* buffer = s.GetBuffer(n);
    ASSERT_NE(buffer, nullptr);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(s.c_str(), buffer);
    EXPECT_EQ(s.GetLength(), 0);
    // The string now has a buffer holding the empty text, as after any
    // GetBuffer, and keeps it.
    EXPECT_FALSE(HasNoBuffer(s));
    // The opposite of the answer without a buffer: asking for the buffer has changed how the
    // string compares.
    EXPECT_TRUE(s.Cmp(""));
    EXPECT_EQ(s.GetBuffer(0), buffer);
  }
}

TEST(String, EmptyWithBuffer) {
  QJT_String s;
  char* buffer = s.GetBuffer(5);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer[0], '\0');
  // Room for 5 characters means 6 bytes, so index 5 is still inside and holds the terminator.
  EXPECT_EQ(buffer[5], '\0');
  EXPECT_EQ(s.GetLength(), 0);
  EXPECT_TRUE(s.Cmp(""));
  EXPECT_TRUE(s.CmpNoCase(""));
  EXPECT_TRUE(s.CmpSub("", 0));
  EXPECT_TRUE(s == "");
  EXPECT_FALSE(s == static_cast<const char*>(nullptr));
  EXPECT_EQ(s.GetBuffer(0), buffer);

  // Copying and assigning carry the text, not the buffer: an empty text arrives without one. The
  // copy therefore fails Cmp("") where its source passes, yet the two are equal under ==.
  QJT_String copy(s);
  EXPECT_TRUE(HasNoBuffer(copy));
  EXPECT_FALSE(copy.Cmp(""));
  EXPECT_TRUE(copy == s);

  QJT_String assigned("x");
  assigned = s;
  EXPECT_TRUE(HasNoBuffer(assigned));
}

TEST(String, GetBufferGrowsOnlyBeyondTheText) {
  QJT_String s("abcdef");
  char* original = s.GetBuffer(0);
  EXPECT_EQ(s.GetBuffer(3), original);
  // The request is measured against the text's length, 6, so exactly 6 still needs no new buffer.
  EXPECT_EQ(s.GetBuffer(6), original);
  EXPECT_EQ(s.GetBuffer(-1), original);
  EXPECT_EQ(s.c_str(), original);
  char* grown = s.GetBuffer(10);
  EXPECT_NE(grown, original);
  EXPECT_STREQ(grown, "abcdef");
  EXPECT_EQ(grown[10], '\0');
  EXPECT_EQ(s.GetLength(), 6);
  // No capacity is kept: asking again for more than the text reallocates.
  std::strcpy(grown, "abcdefgh");
  // The length is counted from the text, so a write through the pointer shows at once, with no
  // call to announce it. The 8 characters fit the 10 asked for.
  EXPECT_EQ(s.GetLength(), 8);
  // 9 is more than the 8 characters of the text, so the buffer is replaced although it was made
  // for 10. Pointers from earlier calls are then dead.
  char* again = s.GetBuffer(9);
  EXPECT_NE(again, grown);
  EXPECT_STREQ(again, "abcdefgh");
}

TEST(String, DeattachHandsOverTheBuffer) {
  // Made on the heap so that it can be destroyed before the taken buffer is read once more.
  QJT_String* s = new QJT_String("abc");
  char* taken = s->DeattachBuffer();
  ASSERT_NE(taken, nullptr);
  EXPECT_STREQ(taken, "abc");
  EXPECT_TRUE(HasNoBuffer(*s));
  EXPECT_EQ(s->GetLength(), 0);
  delete s;
  EXPECT_STREQ(taken, "abc");
  // The caller owns the buffer now and must free it with the array form of delete.
  delete[] taken;
}

TEST(String, Assignment) {
  QJT_String s("hello");
  // Points into the string's own buffer. Assigning it back must leave that buffer in place, or the
  // source would be gone before it is copied.
  const char* own = s;
  s = own;
  EXPECT_EQ(static_cast<const char*>(s), own);
  EXPECT_EQ(Text(s), "hello");

  s = s;  // self-assignment of the object
  EXPECT_EQ(Text(s), "hello");

  // A text inside the own buffer is copied before the buffer goes.
  s = own + 2;
  EXPECT_EQ(Text(s), "llo");
  const char* end = static_cast<const char*>(s) + 3;
  s = end;  // the own terminator: the empty text
  EXPECT_TRUE(HasNoBuffer(s));

  s = "abc";
  s = static_cast<const char*>(nullptr);
  EXPECT_TRUE(HasNoBuffer(s));
  s = "abc";
  s = "";
  EXPECT_TRUE(HasNoBuffer(s));

  QJT_String other("xyz");
  s = other;
  EXPECT_EQ(Text(s), "xyz");
  // Each string has a buffer of its own after an assignment, so changing one leaves the other
  // alone.
  EXPECT_NE(static_cast<const char*>(s), static_cast<const char*>(other));
}

TEST(String, Concatenation) {
  QJT_String s("ab");
  // The text to append lies in the buffer that has to grow, so it must be read before that buffer
  // is released.
  s += s;
  EXPECT_EQ(Text(s), "abab");

  QJT_String t("ab");
  QJT_String doubled = t + t;
  EXPECT_EQ(Text(doubled), "abab");
  EXPECT_EQ(Text(t), "ab");
  EXPECT_EQ(Text(t + "cd"), "abcd");
  EXPECT_EQ(Text(t), "ab");

  t += static_cast<const char*>(nullptr);
  EXPECT_EQ(Text(t), "ab");
  // Appends "b", the tail of its own "ab", which gives "abb".
  t += static_cast<const char*>(t) + 1;
  EXPECT_EQ(Text(t), "abb");

  QJT_String empty;
  // Appending nothing does not create a buffer.
  empty += "";
  EXPECT_TRUE(HasNoBuffer(empty));
  empty += QJT_String();
  EXPECT_TRUE(HasNoBuffer(empty));
  empty += "x";
  EXPECT_EQ(Text(empty), "x");
}

TEST(String, CaseMapping) {
  // The last two bytes are an upper and lower case pair in Latin-1. Neither call changes them:
  // only ASCII letters are mapped.
  QJT_String s("Hello World 09 \xC4\xE4");
  s.MakeLower();
  EXPECT_EQ(Text(s), "hello world 09 \xC4\xE4");
  s.MakeUpper();
  EXPECT_EQ(Text(s), "HELLO WORLD 09 \xC4\xE4");
  QJT_String empty;
  empty.MakeLower();
  empty.MakeUpper();
  EXPECT_TRUE(HasNoBuffer(empty));
}

TEST(String, Comparisons) {
  QJT_String s("Abc");
  EXPECT_TRUE(s == "Abc");
  EXPECT_FALSE(s == "abc");
  EXPECT_FALSE(s == static_cast<const char*>(nullptr));
  EXPECT_TRUE(s == QJT_String("Abc"));
  EXPECT_TRUE(s.Cmp("Abc"));
  EXPECT_FALSE(s.Cmp("Ab"));
  EXPECT_FALSE(s.Cmp(nullptr));
  EXPECT_TRUE(s.CmpNoCase("aBC"));
  // Both texts must end together: one character too many or too few fails, whatever the case.
  EXPECT_FALSE(s.CmpNoCase("aBCd"));
  EXPECT_FALSE(s.CmpNoCase("aB"));
  EXPECT_FALSE(s.CmpNoCase(nullptr));
  // '[' and '{' are not letters: only A-Z fold.
  EXPECT_FALSE(QJT_String("[").CmpNoCase("{"));
  EXPECT_TRUE(QJT_String() == QJT_String(""));
}

TEST(String, CmpSub) {
  struct Case {
    const char* text;
    // Above 0, at most this many characters count, and the comparison ends early where both texts
    // end: "abcdef" with 9 passes. 0 stands for the length of the given text, a test for a prefix.
    // -1 compares the whole texts, so "abcde" fails.
    std::int32_t n;
    bool expected;
  };
  const Case cases[] = {
      {"abc", 0, true},      {"abx", 2, true},     {"abx", 3, false},   {"abc", 5, false},
      {"abcdef", -1, true},  {"abcde", -1, false}, {"abcdef", 6, true}, {"abcdef", 9, true},
      {"abcdefg", 9, false}, {"", 0, true},        {"b", 0, false},     {nullptr, 0, false},
  };
  QJT_String s("abcdef");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.text ? c.text : "(null)") << ", " << c.n);
    EXPECT_EQ(s.CmpSub(c.text, c.n), c.expected);
  }
}

TEST(String, ToLong) {
  struct Case {
    const char* text;
    int base;
    std::int32_t value;
    // Characters read from the start, leading blanks and sign included: "  -42xyz" gives 2 + 1 + 2
    // = 5. It is 0 when no digit was found, even after blanks. A number out of range is clamped,
    // but all its digits still count.
    int consumed;
  };
  // Base 0 goes by the prefix, so "0x1F" is 31 and "017" is octal 15. In base 36 "zz" is 35 * 36 +
  // 35 = 1295.
  const Case cases[] = {
      {"  -42xyz", 10, -42, 5},
      {"0x1F", 0, 31, 4},
      {"zz", 10, 0, 0},
      {"zz", 36, 1295, 2},
      {"017", 0, 15, 3},
      {"+7", 10, 7, 2},
      {"2147483647", 10, 2147483647, 10},
      {"2147483648", 10, 2147483647, 10},
      {"-2147483648", 10, std::numeric_limits<std::int32_t>::min(), 11},
      {"-2147483649", 10, std::numeric_limits<std::int32_t>::min(), 11},
      {"99999999999999999999999", 10, 2147483647, 23},
      {"-99999999999999999999999", 10, std::numeric_limits<std::int32_t>::min(), 24},
      {"   ", 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" base " << c.base);
    QJT_String s(c.text);
    // No valid count, so a call that fails to set it is noticed.
    int consumed = -1;
    EXPECT_EQ(s.ToLong(&consumed, c.base), c.value);
    EXPECT_EQ(consumed, c.consumed);
    EXPECT_EQ(s.ToLong(nullptr, c.base), c.value);
  }
  QJT_String empty;
  int consumed = -1;
  EXPECT_EQ(empty.ToLong(&consumed, 10), 0);
  EXPECT_EQ(consumed, 0);
}

TEST(String, Format) {
  QJT_String s;
  EXPECT_EQ(s.Format("%d-%s", 7, "ab"), 4);
  EXPECT_EQ(Text(s), "7-ab");

  const std::string long_text(1000, 'q');
  EXPECT_EQ(s.Format("%s", long_text.c_str()), 1000);
  EXPECT_EQ(Text(s), long_text);

  // The output exactly fills the first guess (size 13 for a 10-byte format).
  EXPECT_EQ(s.Format("%s-%s-%s-x", "abcd", "efg", "h"), 12);
  EXPECT_EQ(Text(s), "abcd-efg-h-x");
  EXPECT_EQ(s.Format("%s-%s-%s-x", "abcd", "efg", "hi"), 13);
  EXPECT_EQ(Text(s), "abcd-efg-hi-x");

  QJT_String empty;
  // An empty result still leaves a buffer, unlike assigning "".
  EXPECT_EQ(CallFormatV(empty, ""), 0);
  EXPECT_FALSE(HasNoBuffer(empty));
  EXPECT_TRUE(empty.Cmp(""));

  // Every retry formats the same arguments again.
  QJT_String retried;
  // 1000 + 1 + 2 + 1 + 3 = 1007. A va_list is used up by one pass, so a retry needs a fresh copy;
  // the number and the second string would come out wrong without it.
  EXPECT_EQ(CallFormatV(retried, "%s|%d|%s", long_text.c_str(), 42, "end"), 1007);
  EXPECT_EQ(Text(retried), long_text + "|42|end");

  // An existing longer text keeps its buffer and is overwritten.
  QJT_String longer("a rather long text");
  char* buffer = longer.GetBuffer(0);
  EXPECT_EQ(longer.Format("%d", 5), 1);
  EXPECT_EQ(longer.GetBuffer(0), buffer);
  EXPECT_EQ(Text(longer), "5");
}

TEST(String, FormatVFailsOnAFormattingError) {
  // A wide character that the C locale cannot convert makes printf fail.
  const wchar_t invalid[] = {static_cast<wchar_t>(0x100), 0};
  char probe[8];
  // Asks the C library itself first, since whether this conversion fails depends on the library.
  // Without a failure there is nothing to test.
  if (std::snprintf(probe, sizeof probe, "%ls", invalid) >= 0) {
    GTEST_SKIP() << "this C library formats the character without an error";
  }
  QJT_String s("previous");
  // The error comes back as a negative length, and the former text is not kept: the string reads
  // as empty.
  EXPECT_LT(s.Format("%ls", invalid), 0);
  EXPECT_EQ(s.GetLength(), 0);
  EXPECT_STREQ(static_cast<const char*>(s), "");
}

}  // namespace
