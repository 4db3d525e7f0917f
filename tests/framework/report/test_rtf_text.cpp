#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextEdit>

#include "framework/report/rtf_text.h"

namespace plenvu {

void PrintTo(const TRtfRun& r, std::ostream* os) {
  *os << '"' << r.text << "\" " << r.font.name << ' ' << r.font.size << " style " << int(r.font.style) << " colour "
      << std::hex << r.font.color << std::dec;
}

namespace {

TEST(RtfText, Table) {
  struct {
    const char* rtf;
    const char* text;
  } cases[] = {
      {R"({\rtf1\ansi\ansicpg1250{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue0;}\f0\fs20 Ala ma kota\par})",
       "Ala ma kota\n"},
      {R"({\rtf1 Za\'bf\'f3\'b3\'e6 g\'ea\'9c\'b9\line jestem})", "Zażółć gęśą\njestem"},
      {R"({\rtf1{\*\generator Riched20;}a\tab b{\b pogrubione} c})", "a\tbpogrubione c"},
      {R"({\rtf1\uc1 cena 5\u8364? netto\u-3937?})", "cena 5€ netto\uF09F"},
      {R"({\rtf1 \{klamry\} i \\ uko\'9cnik})", "{klamry} i \\ ukośnik"},
      {R"({\rtf1 niedoko\'c)", "niedoko"},  // a cut escape
      {R"({\rtf1 }}}{{a)", "a"},             // unbalanced groups
      {R"({\rtf1 x\u-10179?\u-8694?y\u-9000?})", "x\U0001F60Ay\uFFFD"},  // a surrogate pair, a lone half
      {R"({\rtf1 a{\pict\bin4 }}{x}b})", "ab"},  // binary picture data may hold braces
      {"", ""},
  };
  for (auto& c : cases) EXPECT_EQ(RtfToText(c.rtf), c.text) << c.rtf;
}

// The program's strings are UTF-8, so a raw character of a document is read as
// UTF-8; code page 1250 is left for \'xx escapes and for bytes that are not
// UTF-8 (a document saved in the code page itself).
TEST(RtfText, RawUtf8EscapesAndUnicodeReadAlike) {
  struct {
    const char* spelling;
    const char* rtf;
  } cases[] = {
      {"raw UTF-8", R"({\rtf1 Zażółć gęślą jaźń})"},
      {"\\'xx", R"({\rtf1 Za\'bf\'f3\'b3\'e6 g\'ea\'9cl\'b9 ja\'9f\'f1})"},
      {"\\u", R"({\rtf1\uc1 Za\u380?\u243?\u322?\u263? g\u281?\u347?l\u261? ja\u378?\u324?})"},
      {"raw code page 1250", "{\\rtf1 Za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 ja\x9f\xf1}"},
      {"mixed", "{\\rtf1 Za\xbfółć g\\'eaśl\\u261? jaźń}"},
  };
  for (auto& c : cases) EXPECT_EQ(RtfToText(c.rtf), "Zażółć gęślą jaźń") << c.spelling;
  // A sequence cut short or broken is no UTF-8: its bytes are each a character of the code page.
  EXPECT_EQ(RtfToText("{\\rtf1 a\xc5}"), "aĹ");
  EXPECT_EQ(RtfToText("{\\rtf1 \xc5\\'9f}"), "Ĺź");  // an escape never completes a raw sequence
  EXPECT_EQ(RtfToText("{\\rtf1 \xe2\x82x}"), "â‚x");
  EXPECT_EQ(RtfToText("{\\rtf1 \xf0\x9f\x98\x8a!}"), "\U0001F60A!");
}

// What the report's rich titles are drawn from: every run with its own font,
// size, style and colour; every paragraph with its alignment and indents.
TEST(RtfText, FormattedRuns) {
  const char* rtf =
      R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss\fcharset238 Arial;}{\f1\froman Times New Roman;}})"
      R"({\colortbl ;\red255\green0\blue0;\red0\green0\blue255;})"
      R"(\pard\qc\f0\fs32 Tytu\'b3 {\b\cf1 czerwony}\par)"
      R"(\pard\qr\fi-200\li400\plain\f1\fs20\i kursywa \i0\ul pod\ulnone\strike skre\'9cl\strike0\cf2 niebieski\par)"
      R"(\plain bazowy})";
  const TDrkFont base{"DejaVu Sans", 9, fsBold, 0x112233};
  const std::vector<TRtfParagraph> p = ReadRtf(rtf, base);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].align, taCenter);
  EXPECT_EQ(p[0].runs, (std::vector<TRtfRun>{{"Tytuł ", {"Arial", 16, fsBold, 0x112233}},
                                             {"czerwony", {"Arial", 16, fsBold, 0xFF0000}}}));
  EXPECT_EQ(p[1].align, taRight);
  EXPECT_EQ(p[1].firstIndentTwips, -200);
  EXPECT_EQ(p[1].leftIndentTwips, 400);
  const std::string tnr = "Times New Roman";
  EXPECT_EQ(p[1].runs, (std::vector<TRtfRun>{{"kursywa ", {tnr, 10, fsBold | fsItalic, 0x112233}},
                                             {"pod", {tnr, 10, fsBold | fsUnderline, 0x112233}},
                                             {"skreśl", {tnr, 10, fsBold | fsStrikeOut, 0x112233}},
                                             {"niebieski", {tnr, 10, fsBold, 0x0000FF}}}));
  // \plain returns to the base font; the default font is the table's \deff.
  EXPECT_EQ(p[2].runs, (std::vector<TRtfRun>{{"bazowy", {"Arial", 9, fsBold, 0x112233}}}));
  EXPECT_TRUE(IsRichText("{\\RTF1 x}"));
  EXPECT_FALSE(IsRichText(" {\\rtf1 x}"));
}

TEST(RtfText, LoaderPicksTheForm) {
  QTextEdit edit;
  LoadRichText(R"({\RTF1 tekst\par druga})", edit);
  EXPECT_EQ(edit.toPlainText(), "tekst\ndruga");
  LoadRichText(R"(zwykły {\b} tekst)", edit);
  EXPECT_EQ(edit.toPlainText(), R"(zwykły {\b} tekst)");

  LoadRichText(R"({\rtf1{\colortbl;\red255\green0\blue0;}\qc a{\b\cf1\fs40 B}\line c\par d})", edit);
  EXPECT_EQ(edit.document()->blockCount(), 2);
  const QTextBlock first = edit.document()->firstBlock();
  EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  QTextCursor c(first);
  c.setPosition(2);  // after "aB": the format of "B"
  EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
  EXPECT_EQ(c.charFormat().fontPointSize(), 20);
  EXPECT_EQ(c.charFormat().foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(first.text(), QString("aB") + QChar::LineSeparator + "c");
}

}  // namespace
}  // namespace plenvu
