/*
 * Tests the text helpers: replacing, splitting and joining, number and date formatting and
 * parsing, typed values, path parts, code page 1250 conversion and whole-file writes. Most tests
 * are tables of cases run through one function, with the input streamed after each expectation so
 * a failure names its row. ReplaceAllCopiesTheTextOnce also counts large allocations through
 * AllocationProbe to bound the work done on a long text.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>

#include <unistd.h>

#include "framework/text/cp1250.h"
#include "framework/text/file_names.h"
#include "framework/text/text_utils.h"
#include "tests/support/allocation_probe.h"

namespace plenvu {
namespace {

// The rows cover a scan that resumes after each match ("aaa" gives "ba"), an empty search text
// that changes nothing, a longer replacement, flags of 0 replacing only the first match, and case
// folding that reaches Polish letters.
TEST(TextUtils, ReplaceAll) {
  struct {
    const char *text, *old_text, *new_text;
    unsigned flags;
    const char* expected;
  } cases[] = {
      {"aaa", "aa", "b", kReplaceAll, "ba"},  // no overlap
      {"abc", "b", "b", kReplaceAll, "abc"},
      {"abc", "", "x", kReplaceAll, "abc"},
      {"a;b;c", ";", "\r\n", kReplaceAll, "a\r\nb\r\nc"},
      {"a;b;c", ";", "-", 0, "a-b;c"},
      {"ŁódźŁÓDŹ", "łódź", "x", kReplaceAll | kIgnoreCase, "xx"},
  };
  for (auto& c : cases) EXPECT_EQ(ReplaceAll(c.text, c.old_text, c.new_text, c.flags), c.expected) << c.text;
}

// A stored macro of a megabyte is replaced through at every start: the work
// must grow with the text, not copy the whole text once per occurrence.
TEST(TextUtils, ReplaceAllCopiesTheTextOnce) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "B=120.5;g;";
  // A million bytes from 100000 repeats of a 10-byte pattern; the probe counts only allocations of
  // half that or more, the size of a copy of the text.
  const std::size_t megabyte = text.size() / 2;
  // Sizes follow from the matches: 200000 semicolons each growing to 2 bytes give 1200000, removed
  // give 800000, and 100000 "g;" found regardless of case, each shrinking by one byte, give
  // 900000.
  struct {
    const char *old_text, *new_text;
    unsigned flags;
    const char* begins;
    std::size_t size;
  } cases[] = {
      {";", "\r\n", kReplaceAll, "B=120.5\r\ng\r\nB=", 1200000},
      {";", "", kReplaceAll, "B=120.5gB=120.5g", 800000},
      {"G;", "x", kReplaceAll | kIgnoreCase, "B=120.5;xB=120.5;x", 900000},
  };
  for (auto& c : cases) {
    std::string out;
    {
      test::AllocationProbe probe(megabyte);
      out = ReplaceAll(text, c.old_text, c.new_text, c.flags);
      // Six leaves room for the result to grow a few times, while the tens of thousands of matches
      // in each case stay far above it.
      EXPECT_LE(probe.Counted(), 6) << c.begins;
    }
    EXPECT_TRUE(out.starts_with(c.begins)) << c.begins;
    EXPECT_EQ(out.size(), c.size) << c.begins;
  }
  test::AllocationProbe probe(megabyte);
  // Searching near the end must not copy the text; see the 1-based positions below.
  EXPECT_EQ(PosFrom("B=", text, text.size() - 20), text.size() - 19);
  EXPECT_EQ(probe.Counted(), 0);
}

TEST(TextUtils, SplittingAndTokens) {
  // True drops blank pieces (here a lone space); false keeps them, and a trailing separator yields
  // a final empty piece.
  EXPECT_EQ(SplitToList("a; ;b", ";", true), (StringList{"a", "b"}));
  EXPECT_EQ(SplitToList("a; ;b", ";", false), (StringList{"a", " ", "b"}));
  EXPECT_EQ(SplitToList("a;", ";", false), (StringList{"a", ""}));
  // Tokens count from 1, and a count past the last token gives an empty text.
  EXPECT_EQ(NthToken(2, "x,y,z", ","), "y");
  EXPECT_EQ(NthToken(4, "x,y,z", ","), "");
  EXPECT_EQ(JoinList({"a", "b"}, ", "), "a, b");
  // The third argument adds the separator after the last item too.
  EXPECT_EQ(JoinList({"a", "b"}, ";", true), "a;b;");
  // Positions count from 1: starting at 3 in "abcb" skips the first b and returns 4; an empty
  // search text returns 0.
  EXPECT_EQ(PosFrom("b", "abcb", 3), 4u);
  EXPECT_EQ(PosFrom("", "abc"), 0u);
}

TEST(TextUtils, ValuesAndNumbers) {
  // Text is not trimmed, so " T" reads false, as does an empty text.
  for (auto [text, expected] : {std::pair{"T", true}, {"true", true}, {"1", true}, {"y", true}, {"N", false},
                                {"", false}, {" T", false}})
    EXPECT_EQ(TextToBool(text), expected) << text;
  // 61 is the last single digit z and 62 carries to "10"; zero gives an empty text and -5 is
  // written as 5.
  EXPECT_EQ(IntToBase62(61), "z");
  EXPECT_EQ(IntToBase62(62), "10");
  EXPECT_EQ(IntToBase62(0), "");
  EXPECT_EQ(IntToBase62(-5), "5");
  EXPECT_EQ(XmlEscape("a\t<&\"'>"), "a&#9;&lt;&amp;&quot;&apos;&gt;");
  EXPECT_EQ(StrToIntDef("abc", 0), 0);
  // Blanks around a number are allowed, while trailing letters bring back the default.
  EXPECT_EQ(StrToIntDef(" 99 ", 0), 99);
  EXPECT_EQ(StrToFloatDef("1,5", -1), -1);  // the decimal separator is "." only
}

// The dialogs scale their layout units with it: the nearest whole number, a half away from zero.
TEST(TextUtils, MulDivRoundsHalvesAwayFromZero) {
  // Each row is a*b/c rounded: 10*7/4 is 17.5 and goes to 18, 7*1/-2 is -3.5 and goes to -4,
  // -5*1/4 is -1.25 and goes to -1; 50000*50000 exceeds a 32-bit int before the division by 3.
  struct {
    int a, b, c, expected;
  } cases[] = {
      {8, 7, 4, 14},    {10, 7, 4, 18},  // 17.5 goes up
      {8, 13, 8, 13},   {14, 13, 8, 23},  // 22.75
      {5, 1, 4, 1},     {6, 1, 4, 2},   {-6, 1, 4, -2},  {6, -1, 4, -2}, {-6, -1, -4, -2},
      {-5, 1, 4, -1},   {7, 1, -2, -4},  // -3.5 goes down
      {50000, 50000, 3, 833333333},  // the product needs 64 bits
  };
  for (auto& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

// The folder loses its trailing slash except for the root; a path ending in a slash has an empty
// name and extension.
TEST(FileNames, PartsOfAPath) {
  struct {
    const char *path, *name, *dir, *ext;
  } cases[] = {
      {"/home/ola/zdjęcie.JPG", "zdjęcie.JPG", "/home/ola", ".JPG"},
      {"/x.jpg", "x.jpg", "/", ".jpg"},  // a file in the root folder
      {"x.tar.gz", "x.tar.gz", "", ".gz"},
      {"/a.b/c", "c", "/a.b", ""},       // a dot in a folder is no extension
      {"/a/", "", "/a", ""},
  };
  for (auto& c : cases) {
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(ExtractFileDir(c.path), c.dir) << c.path;
    EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
  }
}

// The Polish locale writes decimals with a comma; the helpers must still use a dot. The old locale
// is saved first and restored at the end, and a failed switch skips without changing it.
TEST(TextUtils, NumbersIgnoreACommaLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  const std::string saved = old ? old : "C";
  if (!std::setlocale(LC_ALL, "pl_PL.UTF-8")) GTEST_SKIP() << "pl_PL.UTF-8 is not generated here";
  EXPECT_EQ(FormatFloat(1.5), "1.5");
  EXPECT_EQ(FormatFloat32(0.1f), "0.1");
  // 2.25 is exact in binary, so this is a true tie and goes to the even digit, unlike MulDiv.
  EXPECT_EQ(FormatFixed(2.25, 1), "2.2");  // half to even
  EXPECT_EQ(StrToFloatDef("2.75", 0), 2.75);
  EXPECT_EQ(NormalizeTypedValue("F", " 3,25 "), "3.25");
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(TextUtils, TypedValues) {
  struct {
    const char *code, *text, *expected;
  } cases[] = {
      {"I", "12x", "0"},        {"I", " 7 ", "7"},          {"L", "yes", "T"},
      {"N", "1234567,891", "1 234 567.89"}, {"N", "abc", "0.00"}, {"S3", "żółwik", "żół"},
      {"S9", "abc", "abc"},     {"", " a ", " a "},         {"Q", "x", "x"},
  };
  for (auto& c : cases) EXPECT_EQ(NormalizeTypedValue(c.code, c.text), c.expected) << c.code << c.text;
}

TEST(TextUtils, DateTexts) {
  const DateTime march{2026, 3, 5, 14, 7, 9};
  // The text runs to the finer of the two letters and fills real values only down to the first, so
  // year with day gives "2026-00-00"; a default DateTime gives an empty text.
  EXPECT_EQ(FormatDateTimeUpTo('M', 'y', march), "2026-03");
  EXPECT_EQ(FormatDateTimeUpTo('y', 'd', march), "2026-00-00");
  EXPECT_EQ(FormatDateTimeUpTo('s', 'y', march), "2026-03-05 14:07:09");
  EXPECT_EQ(FormatDateTimeUpTo('s', 'y', DateTime{}), "");
  const DateTime parsed = ParseDateTime("2025-12-01 10");
  // Fields missing from the parsed text come back as zero.
  EXPECT_EQ(parsed, (DateTime{2025, 12, 1, 10, 0, 0}));
}

TEST(TextUtils, SectionsAndCharacters) {
  std::string t = "a<b>c<d>e";
  // The cut is done in place and reported, so a second pass over text with no sections returns
  // false.
  EXPECT_TRUE(RemoveSections(t, "<", ">"));
  EXPECT_EQ(t, "ace");
  EXPECT_FALSE(RemoveSections(t, "<", ">"));
  EXPECT_EQ(RemoveBlanks(" a b "), "ab");
  EXPECT_EQ(ReplaceChars("a;b,c", ";,", '|'), "a|b|c");
  EXPECT_EQ(CountChar(';', "a;b;"), 2);
}

TEST(TextUtils, Cp1250) {
  const std::string polish = "zażółć gęślą jaźń ŻÓŁĆ";
  EXPECT_EQ(Cp1250ToUtf8(Utf8ToCp1250(polish)), polish);
  EXPECT_EQ(Utf8ToCp1250("ą"), "\xB9");
  // Code page 1250 is used only when the bytes are not valid UTF-8; valid UTF-8 passes through
  // unchanged.
  EXPECT_EQ(DecodeTextFile("a=\xB9"), "a=ą");  // not UTF-8: read as code page 1250
  EXPECT_EQ(DecodeTextFile("a=ą"), "a=ą");
  EXPECT_EQ(UpperText("zażółć"), "ZAŻÓŁĆ");
}

TEST(TextUtils, StringToFileReplacesWholly) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("plenvu-s2f-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "f.txt").string();
  StringToFile("old content", path);
  // Writing an empty text over a file leaves it empty rather than keeping the old content.
  StringToFile("", path);
  EXPECT_EQ(FileToString(path), "");
  // A missing folder on write and a missing file on read both throw runtime_error.
  EXPECT_THROW(StringToFile("x", (dir / "missing/f.txt").string()), std::runtime_error);
  EXPECT_THROW(FileToString((dir / "nope").string()), std::runtime_error);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no temporaries left
  fs::remove_all(dir);
}

TEST(TextUtils, StringDecoderPlainScramble) {
  EXPECT_EQ(StringDecoder(""), "");
  EXPECT_EQ(StringDecoder("QMFOWV"), "plenvu");
  EXPECT_EQ(StringDecoder("Qel12!!!!"), "");  // damaged stored texts decode to nothing, never crash
}

}  // namespace
}  // namespace plenvu
