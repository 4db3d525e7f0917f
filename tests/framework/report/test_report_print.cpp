/*
 * Tests report printing from the unit helpers up to finished PDF files. The pure functions come
 * first: millimetre and page-size conversion, column width sharing, cell alignment and word wrap.
 * PrintStrings2D then draws onto RecordingCanvas objects made by Printed's factory, which appends
 * every drawing op to one shared log. Tests find text ops by their string and check their
 * coordinates, at kDpi 100 on an 840 by 1188 page. Later tests cover TDrk blocks, markup and RTF
 * rich-text layout, PDF files checked with poppler tools when these are installed, and a QPrinter
 * writing PDF.
 */
#include <gtest/gtest.h>

#include <QPrinter>
#include <filesystem>
#include <regex>

#include "framework/settings/debug_log.h"
#include "framework/report/drk_markup.h"
#include "framework/report/drk_qt_canvas.h"
#include "framework/report/drk_rich.h"
#include "framework/report/drk_wrap.h"
#include "framework/report/report_print.h"
#include "framework/report/rtf_text.h"
#include "tests/framework/report/recording_canvas.h"
#include "tests/framework/report/report_test_support.h"

namespace plenvu {
namespace {

using testing_support::MakeTable;
using testing_support::RecordingCanvas;
using testing_support::TempDir;
using testing_support::Texts;
using Op = RecordingCanvas::Op;

constexpr int kDpi = 100;  // 4 pixels to the millimetre

// The cases fit dpi × mm / 25 with halves rounded to even: 96 × 15 / 25 = 57.6 gives 58. For the
// page, 210 × 96 / 25 = 806.4 gives 806 and 297 × 96 / 25 = 1140.48 gives 1140, and the two swap
// for landscape.
TEST(ReportPrint, UnitsAndPageSizes) {
  EXPECT_EQ(MmToPixels(96, 15), 58);
  EXPECT_EQ(MmToPixels(100, 15), 60);
  EXPECT_EQ(MmToPixels(10, 1.25), 0);  // 0.5 rounds to even
  EXPECT_EQ(MmToPixels(10, 3.75), 2);  // 1.5 rounds to even
  EXPECT_EQ(PdfPagePixels(96, 96, false).width, 806);
  EXPECT_EQ(PdfPagePixels(96, 96, false).height, 1140);
  EXPECT_EQ(PdfPagePixels(96, 96, true).width, 1140);
  EXPECT_EQ(PdfPagePixels(96, 96, true).height, 806);
}

TEST(ReportPrint, ColumnWidths) {
  struct Case {
    std::vector<int> colWidths;
    int printable;
    std::vector<int> widths;
  } cases[] = {
      {{100, 100, 0}, 1000, {500, 500, 0}},
      {{0, 0, 0}, 1000, {334, 333, 333}},
      {{1, 1, 1}, 1000, {334, 333, 333}},
      {{-1, 50, 50}, 101, {-1, 51, 50}},
      {{-5, 10}, 100, {0, 100}},  // other negatives count as 0
      {{-1, -1}, 100, {-1, -1}},
      {{2000000000, 2000000000}, 1000, {500, 500}},  // sums beyond 32 bits
      {{}, 100, {}},
      {{10, 10}, 0, {0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintColumnWidths(c.colWidths, c.printable), c.widths);
}

// A number with blanks as thousands separators and a dot decimal aligns right; with a comma
// decimal it is left as text. Otherwise the property names the alignment, and any unknown or empty
// value aligns left.
TEST(ReportPrint, CellAlignment) {
  struct Case {
    std::string text, property;
    TDrkAlign align;
  } cases[] = {
      {"1 234 567.50", "", taRight},  {"1 234 567,50", "", taLeft}, {" -12 ", "", taRight},
      {"1e3", "", taRight},           {"abc", "taRightJustify", taRight}, {"abc", "taCenter", taCenter},
      {"abc", "taLeftJustify", taLeft}, {"abc", "cokolwiek", taLeft},     {"", "", taLeft},
  };
  for (const Case& c : cases) EXPECT_EQ(DataCellAlign(c.text, c.property), c.align) << c.text;
}

TEST(ReportPrint, WordWrap) {
  // The width measure counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so
  // widths here are in characters.
  auto one = [](std::string_view s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
  };
  struct Case {
    std::string text;
    int width;
    StringList lines;
  } cases[] = {
      {"abc def", 3, {"abc", "def"}},      {"abc def", 7, {"abc def"}},         {"abcdef", 4, {"abcd", "ef"}},
      {"abc", 0, {"a", "b", "c"}},         {"a\r\nb\rc\nd", 10, {"a", "b", "c", "d"}},
      {"", 5, {""}},                       {"łódź ok", 2, {"łó", "dź", "ok"}}, {"ab cdefgh", 4, {"ab", "cdef", "gh"}},
      {"a\r\n", 5, {"a", ""}},
  };
  // Lines break at blanks, and a word longer than the width is cut between characters; width 0
  // gives one character a line. CR, LF and CRLF each end a line, so a trailing CRLF leaves one
  // empty line. Empty text yields one empty line.
  for (const Case& c : cases) EXPECT_EQ(WrapText(c.text, c.width, one), c.lines) << c.text;
}

// Every canvas the factory creates writes into the same log. landscape records the orientation
// asked for at each creation, one entry per canvas.
struct Printed {
  std::vector<Op> log;
  std::vector<bool> landscape;
  TCanvasFactory Factory() {
    return [this](bool across) {
      landscape.push_back(across);
      const TPagePixels page = PdfPagePixels(kDpi, kDpi, across);
      return std::make_unique<RecordingCanvas>(kDpi, page.width, page.height, &log);
    };
  }
  std::vector<Op> Texts() const { return testing_support::Texts(log); }
  const Op* Text(const std::string& text) const {
    for (const Op& op : log)
      if (op.kind == RecordingCanvas::kText && op.text == text) return &op;
    return nullptr;
  }
};

TEST(ReportPrint, SixColumnsPrintAcross) {
  for (int cols : {5, 6})
    for (bool asked : {false, true}) {
      Printed p;
      // The table has cols columns and no rows, so each print opens one canvas. It is landscape
      // when there are more than five columns or when asked.
      PrintStrings2D(p.Factory(), {}, MakeTable({}, StringList(cols, "K")), asked, true, 10);
      ASSERT_EQ(p.landscape.size(), 1u);
      EXPECT_EQ(p.landscape[0], cols > 5 || asked) << cols << asked;
    }
}

// Traced numbers: margins of 60 leave x 60 to 780, and the two columns share 720 as 360 each.
// "Klucz" is 25 pixels wide at 5 a character, so it is centred at 60 + 335 / 2. Rows are 20 pixels
// apart from the header at 188. The title's second line sits 24 below the first, and the date ends
// at the right limit.
TEST(ReportPrint, PageLayout) {
  Printed p;
  TStrings2D t = MakeTable({{"Make", "1 234.50"}, {"Model", "1 234,50"}}, {"Klucz", "Wartość"});
  PrintStrings2D(p.Factory(), {"Raport\tDrugi wiersz", "2024-05-06", "", ""}, t, false, true, 10);
  // Page 840 x 1188; margins 60 left and right, 80 top, 60 bottom.
  const Op* title = p.Text("Raport");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->x1, 120);  // one margin inside the printable area
  EXPECT_EQ(title->y1, 80);
  EXPECT_EQ(title->font.size, 12);
  EXPECT_EQ(title->font.style, fsBold);
  const Op* second = p.Text("Drugi wiersz");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->font.style, 0);
  EXPECT_EQ(second->y1, 104);
  const Op* date = p.Text("2024-05-06");
  ASSERT_TRUE(date);
  EXPECT_EQ(date->x2, 780);  // ends at the right limit
  EXPECT_EQ(date->y1, 148);

  const Op* header = p.Text("Klucz");
  ASSERT_TRUE(header);
  EXPECT_EQ(header->font.style, fsBold);
  EXPECT_EQ(header->x1, 60 + (360 - 25) / 2);  // centred in the first half
  EXPECT_EQ(header->y1, 188);
  const Op* number = p.Text("1 234.50");
  const Op* notNumber = p.Text("1 234,50");
  ASSERT_TRUE(number && notNumber);
  EXPECT_EQ(number->x2, 780 - 2);       // right-aligned inside the frame
  EXPECT_EQ(notNumber->x1, 420 + 2);    // left-aligned
  EXPECT_EQ(number->y1, 208);
  EXPECT_EQ(notNumber->y1, 228);

  // Header frames use pen 2 and cell frames another pen. Each cell is framed by four separate
  // lines, giving 8 header lines and 16 for the two rows of two cells.
  int headerFrames = 0, cellFrames = 0;
  for (const Op& op : p.log)
    if (op.kind == RecordingCanvas::kLine) (op.pen == 2 ? headerFrames : cellFrames)++;
  EXPECT_EQ(headerFrames, 2 * 4);  // two cells: left, right, top, bottom
  EXPECT_EQ(cellFrames, 2 * 2 * 4);

  const Op* count = p.Text("Pozycji: 2");
  ASSERT_TRUE(count);
  EXPECT_EQ(count->font.style, fsBold);
  EXPECT_EQ(count->x1, 60);
  EXPECT_EQ(p.log.back().kind, RecordingCanvas::kFinish);
}

// The text is 60 five-letter words. The value column is 360 wide, so at 5 pixels a character 12
// words fit a line, and the text would take five lines.
TEST(ReportPrint, LongCellIsDeferredBelowItsRow) {
  std::string words;
  for (int i = 0; i < 60; ++i) words += i ? " słowo" : "słowo";  // 12 words a line: 5 lines
  for (bool defer : {true, false}) {
    Printed p;
    PrintStrings2D(p.Factory(), {"T", "", "", ""}, MakeTable({{"k", words}}, {"A", "B"}), false, defer, 10);
    const Op* mark = p.Text("(k.1)");
    const Op* below = p.Text("(k 1)");
    // Only with deferral does the row show the mark "(k.1)" in its cell, and the text follow below
    // under "(k 1)". Without it, neither string is drawn.
    EXPECT_EQ(mark != nullptr, defer);
    EXPECT_EQ(below != nullptr, defer);
    const Op* key = p.Text("k");
    ASSERT_TRUE(key);
    if (!defer) continue;
    EXPECT_EQ(mark->y1, key->y1);
    EXPECT_EQ(below->y1, key->y1 + 20);  // the row is one line high
    EXPECT_EQ(below->x1, 62);
    // With deferral the value cell is filled silver one pixel inside its frame, from 421 to 779,
    // for the single 20-pixel row height.
    bool silver = false;
    for (const Op& op : p.log)
      if (op.kind == RecordingCanvas::kFill && op.color == kDrkSilver)
        silver = op.x1 == 421 && op.x2 == 779 && op.y1 == key->y1 && op.y2 == key->y1 + 20;
    EXPECT_TRUE(silver);
    // The full text follows across the whole row: 24 words a line.
    const auto texts = p.Texts();
    int lines = 0;
    for (const Op& op : texts)
      if (op.text.starts_with("słowo")) {
        ++lines;
        EXPECT_EQ(op.x1, 62);
      }
    EXPECT_EQ(lines, 3);
  }
}

// An empty table still prints its header and the count "Pozycji: 0". A footer in the third slot
// replaces the count, and its tab-separated second part is drawn bold. When every column is left
// out with -1, nothing of the table or count is drawn, yet the canvas is still finished.
TEST(ReportPrint, EmptyTableAndFooters) {
  {
    Printed p;
    PrintStrings2D(p.Factory(), {"T", "", "", ""}, MakeTable({}, {"A"}), false, true, 10);
    EXPECT_TRUE(p.Text("Pozycji: 0"));
    EXPECT_TRUE(p.Text("A"));
  }
  {
    Printed p;
    PrintStrings2D(p.Factory(), {"T", "", "Stopka\tdruga", ""}, MakeTable({}, {"A"}), false, true, 10);
    EXPECT_FALSE(p.Text("Pozycji: 0"));
    ASSERT_TRUE(p.Text("Stopka") && p.Text("druga"));
    EXPECT_EQ(p.Text("druga")->font.style, fsBold);
  }
  {
    Printed p;  // no column takes part: neither table nor count
    TStrings2D t = MakeTable({{"x"}}, {"A"});
    t.SetColProp(0, "colWidth", "-1");
    PrintStrings2D(p.Factory(), {"T", "", "", ""}, t, false, true, 10);
    EXPECT_FALSE(p.Text("x"));
    EXPECT_FALSE(p.Text("Pozycji: 1"));
    EXPECT_EQ(p.log.back().kind, RecordingCanvas::kFinish);
  }
}

// Each text op must fit between the top margin at 80 and the bottom limit of 1188 - 60. With 120
// rows this takes two page breaks.
TEST(ReportPrint, RowsBreakOntoNewPages) {
  std::vector<std::vector<std::string>> rows(120, {"a", "b"});
  Printed p;
  PrintStrings2D(p.Factory(), {"T", "", "", ""}, MakeTable(rows, {"A", "B"}), false, true, 10);
  int pages = 1;
  for (const Op& op : p.log) {
    if (op.kind == RecordingCanvas::kNewPage) ++pages;
    if (op.kind == RecordingCanvas::kText) {
      EXPECT_GE(op.y1, 80);
      EXPECT_LE(op.y1 + 20, 1188 - 60);
    }
  }
  EXPECT_EQ(pages, 3);  // 52 lines of 20 pixels a page
}

// Column B gets width 0 by the width rule, so "def" wraps one character a line. The print must
// still come to an end with each letter drawn.
TEST(ReportPrint, ZeroWidthColumnStillEnds) {
  Printed p;
  TStrings2D t = MakeTable({{"abc", "def"}}, {"A", "B"});
  t.SetColProp(0, "colWidth", "100");
  t.SetColProp(1, "colWidth", "0");
  PrintStrings2D(p.Factory(), {}, t, false, false, 10);
  EXPECT_TRUE(p.Text("d") && p.Text("e") && p.Text("f"));
}

// PrintStrings2D turns a failed finish into std::runtime_error. A TDrk destroyed without being
// finished writes the message to LastError instead. LastError is cleared first, so the check sees
// only the destructor's message.
TEST(ReportPrint, FinishFailures) {
  std::vector<Op> log;
  auto failing = [&](bool) {
    auto c = std::make_unique<RecordingCanvas>(kDpi, 840, 1188, &log);
    c->failFinish = true;
    return c;
  };
  EXPECT_THROW(PrintStrings2D(failing, {}, MakeTable({}, {"A"}), false, true, 10), std::runtime_error);
  LastError().clear();
  {
    TDrk drk(failing(false));  // not finished: the destructor reports instead of throwing
  }
  EXPECT_EQ(LastError(), "Nie mogę zapisać");
}

// The block width is in millimetres: 10 mm at 4 pixels a millimetre is 40. A block whose last
// argument is false keeps Y and moves the line start to 100. The next block, right-aligned, ends
// at 140, and its true argument moves Y down one 16-pixel line.
TEST(ReportPrint, BlockBesideBlock) {
  std::vector<Op> log;
  TDrk drk(std::make_unique<RecordingCanvas>(kDpi, 840, 1188, &log));
  const int y = drk.Y();
  drk.WriteBlock("abc", 10, taLeft, 1, false);
  EXPECT_EQ(drk.Y(), y);
  EXPECT_EQ(drk.LineStartX(), 60 + 40);
  drk.WriteBlock("abc", 10, taRight, 0, true);
  EXPECT_EQ(drk.Y(), y + 16);
  EXPECT_EQ(Texts(log).back().x2, 140);
}

// Tags are matched regardless of case. An unknown tag such as <x> is drawn as text in the current
// style. Colours come either as a name or as a number read blue-green-red, and </color> restores
// the base colour 0x123456. Runs are placed one after another: "a" is 5 wide, so the next run
// starts at 15.
TEST(ReportPrint, MarkupText) {
  std::vector<Op> log;
  RecordingCanvas canvas(kDpi, 840, 1188, &log);
  TDrkFont font;
  font.color = 0x123456;
  DrawMarkupText(canvas, font, 10, 5, "<B>a</b><x>b<color=\"red\">r</COLOR>k<color=\"255\">n</color><i>i");
  const auto t = Texts(log);
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[0].text, "a");
  EXPECT_EQ(t[0].font.style, fsBold);
  EXPECT_EQ(t[1].text, "<x>b");
  EXPECT_EQ(t[1].font.style, 0);
  EXPECT_EQ(t[1].x1, 15);
  EXPECT_EQ(t[2].font.color, 0xFF0000u);
  EXPECT_EQ(t[3].font.color, 0x123456u);
  EXPECT_EQ(t[4].font.color, 0xFF0000u);  // 255 in blue-green-red order is red
  EXPECT_EQ(t[5].font.style, fsItalic);

  log.clear();
  // An unterminated tag is dropped, leaving only the text before it; empty text draws nothing.
  DrawMarkupText(canvas, font, 0, 0, "ab<color=\"red");
  ASSERT_EQ(Texts(log).size(), 1u);
  EXPECT_EQ(Texts(log)[0].text, "ab");
  log.clear();
  DrawMarkupText(canvas, font, 0, 0, "");
  EXPECT_TRUE(log.empty());
}

// Rich text on the recording canvas: 5 pixels a character, lines twice the
// font size high with the baseline at one and a half.
TEST(ReportPrint, RichTextLayout) {
  std::vector<Op> log;
  RecordingCanvas canvas(kDpi, 840, 1188, &log);
  const TDrkFont base{"Arial", 10, 0, 0};
  // 144 dpi makes 10 pixels 100 twips, and the base font applies where the RTF sets none.
  auto layout = [&](const char* rtf, int width) { return LayoutRichText(ReadRtf(rtf, base), width, 144, base, canvas); };
  auto texts = [](const TRichLine& line) {
    StringList out;
    for (const TRichPiece& p : line.pieces) out.push_back(p.text);
    return out;
  };

  // Words wrap at blanks; a word split over two runs stays whole; one baseline a line.
  auto lines = layout(R"({\rtf1 aaaa bbbb {\fs40 cc}c{\b dd} e\par})", 60);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(texts(lines[0]), (StringList{"aaaa bbbb"}));  // the blank before the break takes no room
  EXPECT_EQ(texts(lines[1]), (StringList{"cc", "c", "dd", " e"}));
  EXPECT_EQ(lines[0].height, 20);
  EXPECT_EQ(lines[1].height, 40);
  EXPECT_EQ(lines[1].pieces[0].y, 0);   // size 20: ascent 30
  EXPECT_EQ(lines[1].pieces[1].y, 15);  // size 10: ascent 15, on the same baseline
  EXPECT_EQ(lines[1].pieces[2].font.style, fsBold);
  EXPECT_EQ(lines[1].pieces[3].x, 25);

  // Alignment, indents (144 dpi: 10 pixels are 100 twips), line breaks, long words.
  lines = layout(R"({\rtf1\qr ab\par\qc abcd\par\pard\li100\fi200 xy zz\par\pard a\line\line b\par abcdefghijkl})", 50);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0].pieces[0].x, 40);        // right: ends at the width
  EXPECT_EQ(lines[1].pieces[0].x, 15);        // centred
  EXPECT_EQ(lines[2].pieces[0].x, 30);        // first line: left 10 + first 20
  EXPECT_EQ(texts(lines[2]), (StringList{"xy"}));
  EXPECT_EQ(lines[3].pieces[0].x, 10);        // the next ones: left 10 only
  EXPECT_TRUE(lines[5].pieces.empty());       // an empty line between two breaks
  EXPECT_EQ(lines[5].height, 20);
  EXPECT_EQ(texts(lines[7]), (StringList{"abcdefghij"}));  // too long a word: broken between characters
  EXPECT_EQ(texts(lines[8]), (StringList{"kl"}));
  EXPECT_EQ(layout(R"({\rtf1 x\par})", 50).size(), 1u);  // a closing \par adds no line
  EXPECT_EQ(layout(R"({\rtf1 })", 50).size(), 1u);
}

// A title and a footer that begin with "{\rtf" are drawn as rich text; the
// table follows below the title's own line heights.
TEST(ReportPrint, RichTitleAndFooter) {
  // \fs32 is size 16 in half-points, and the title is drawn bold unless the RTF says otherwise.
  // The footer's \b0 clears bold, and \tab becomes a tab character in the drawn text.
  Printed p;
  const std::string title =
      R"({\rtf1{\fonttbl{\f0 Times New Roman;}}{\colortbl;\red255\green0\blue0;})"
      "\r\n"
      R"(\f0\fs32 Wielki {\cf1\i czerwony}\par\fs16 ma\'b3y\par})";
  const std::string footer = R"({\rtf1\qr\b0 stopka\tab tu})";
  PrintStrings2D(p.Factory(), {title, "", footer, ""}, MakeTable({{"1"}}, {"A"}), false, true, 10);
  const Op* big = p.Text("Wielki ");
  const Op* red = p.Text("czerwony");
  const Op* small = p.Text("mały");
  ASSERT_TRUE(big && red && small);
  EXPECT_EQ(big->font, (TDrkFont{"Times New Roman", 16, fsBold, 0}));
  EXPECT_EQ(red->font, (TDrkFont{"Times New Roman", 16, fsBold | fsItalic, 0xFF0000}));
  EXPECT_EQ(small->font.size, 8);
  EXPECT_EQ(big->x1, 120);  // one margin inside, like a plain title
  EXPECT_EQ(big->y1, 80);
  EXPECT_EQ(small->y1, 80 + 32);
  const Op* header = p.Text("A");
  ASSERT_TRUE(header);
  // The title lines are twice their sizes high (32 and 16), followed by 20 for the date line and
  // 20 for each of the two new lines.
  EXPECT_EQ(header->y1, 80 + 32 + 16 + 20 + 20 + 20);  // title lines, then date line and two NewLines
  const Op* foot = p.Text("stopka\ttu");
  ASSERT_TRUE(foot);
  EXPECT_EQ(foot->font.style, 0);
  EXPECT_EQ(foot->x2, 780 - 60);  // right-aligned in a block one margin short of the right limit
  EXPECT_FALSE(p.Text("Pozycji: 1"));
}

// The PDF road: a real file of A4 pages in the orientation of the column rule.
TEST(ReportPrint, PdfFile) {
  TempDir dir;
  // With 80 rows, both the two-column and the six-column report span at least two pages. Only the
  // six-column one is landscape, matching the more-than-five-columns rule.
  for (int cols : {2, 6}) {
    const std::string path = dir.File("raport" + std::to_string(cols) + ".pdf");
    std::vector<std::vector<std::string>> rows(80, std::vector<std::string>(cols, "zażółć"));
    PrintStrings2D({"Raport", "2024-05-06", "", "x"}, MakeTable(rows, StringList(cols, "Kolumna")), false, path);
    const std::string pdf = FileToString(path);
    ASSERT_TRUE(pdf.starts_with("%PDF"));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(pdf, m, std::regex(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])")));
    const double w = std::stod(m[1]), h = std::stod(m[2]);
    EXPECT_NEAR(std::min(w, h), 595.3, 1.0);  // A4 in points
    EXPECT_NEAR(std::max(w, h), 841.9, 1.0);
    EXPECT_EQ(w > h, cols > 5);
    // \b keeps the page-tree object "/Pages" out of the page count.
    const std::regex page("/Type /Page\\b");
    const auto pages = std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator());
    EXPECT_GE(pages, 2);
    // The text checks run only when poppler's tools are installed, so the test passes without
    // them.
    if (testing_support::HaveTool("pdftotext")) {
      const std::string text = testing_support::RunCommand("pdftotext -layout '" + path + "' -");
      EXPECT_NE(text.find("Raport"), std::string::npos);
      EXPECT_NE(text.find("2024-05-06"), std::string::npos);
      EXPECT_NE(text.find("zażółć"), std::string::npos);
      EXPECT_NE(text.find("Pozycji: 80"), std::string::npos);
    }
    if (testing_support::HaveTool("pdfinfo")) {
      const std::string info = testing_support::RunCommand("pdfinfo '" + path + "'");
      EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    }
  }
  // An output path in a folder that does not exist throws std::runtime_error instead of leaving a
  // missing file.
  EXPECT_THROW(PrintStrings2D({}, MakeTable({}, {"A"}), false, "/nonexistent-folder/r.pdf"), std::runtime_error);
}

// The PDF of a report with a rich title, read back by poppler: the text by
// pdftotext, the red run by the pixels pdftoppm renders.
TEST(ReportPrint, PdfWithARichTitle) {
  if (!testing_support::HaveTool("pdftotext") || !testing_support::HaveTool("pdftoppm"))
    GTEST_SKIP() << "poppler-utils not installed";
  TempDir dir;
  const std::string path = dir.File("bogaty.pdf");
  const std::string title = R"({\rtf1\ansi\ansicpg1250{\fonttbl{\f0\fswiss Arial;}{\f1\froman Times New Roman;}})"
                            R"({\colortbl;\red255\green0\blue0;}\f1\fs48 Zdj\'eacie {\b\cf1 czerwone}\par)"
                            R"(\f0\fs20\i kursywa pod tytu\'b3em\par})";
  // The footer is typed as the program keeps its texts, in UTF-8.
  const std::string footer = R"({\rtf1\qc stopka wyśrodkowana})";
  PrintStrings2D({title, "2024-05-06", footer, "x"}, MakeTable({{"zażółć"}}, {"Kolumna"}), false, path);
  const std::string text = testing_support::RunCommand("pdftotext -layout '" + path + "' -");
  EXPECT_NE(text.find("Zdjęcie czerwone"), std::string::npos) << text;
  EXPECT_NE(text.find("stopka wyśrodkowana"), std::string::npos) << text;
  EXPECT_NE(text.find("kursywa pod tytułem"), std::string::npos) << text;
  EXPECT_EQ(text.find("rtf"), std::string::npos) << text;
  EXPECT_NE(text.find("zażółć"), std::string::npos) << text;

  int status = -1;
  // Page 1 is rendered at 40 dpi. The .ppm is then taken from the directory instead of predicting
  // the file name pdftoppm gives it.
  testing_support::RunCommand("pdftoppm -r 40 -f 1 -l 1 '" + path + "' '" + dir.File("strona") + "'", &status);
  ASSERT_EQ(status, 0);
  std::string ppm;
  for (const auto& e : std::filesystem::directory_iterator(dir.File("")))
    if (e.path().extension() == ".ppm") ppm = FileToString(e.path().string());
  std::smatch m;
  // The binary P6 header gives width and height with a maxval of 255. Pixel data starts right
  // after the matched header and its single whitespace byte, three bytes a pixel.
  ASSERT_TRUE(std::regex_search(ppm, m, std::regex(R"(^P6\s+(\d+)\s+(\d+)\s+255\s)")));
  const int w = std::stoi(m[1]), h = std::stoi(m[2]);
  const std::size_t start = std::size_t(m.length(0));
  ASSERT_GE(ppm.size(), start + std::size_t(w) * h * 3);
  int redTop = 0, redElsewhere = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto* px = reinterpret_cast<const unsigned char*>(ppm.data() + start + (std::size_t(y) * w + x) * 3);
      // A pixel counts as red when its red channel is above 200 and the others below 80. Every red
      // pixel must lie in the top eighth of the page, where the title's red run is drawn.
      if (px[0] > 200 && px[1] < 80 && px[2] < 80) (y < h / 8 ? redTop : redElsewhere)++;
    }
  EXPECT_GT(redTop, 20);  // "czerwone" in red, near the top of the page
  EXPECT_EQ(redElsewhere, 0);
}

// The printer road, with the printer writing to a PDF file.
TEST(ReportPrint, PrinterCanvas) {
  TempDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(dir.File("druk.pdf")));
  // The factory ignores the orientation flag and wraps the one QPrinter, whose PDF output mode
  // lets the test read the result as a file.
  PrintStrings2D([&](bool) { return MakePrinterCanvas(printer); }, {"Druk", "", "", ""}, MakeTable({{"1"}}, {"A"}),
                 false, true, 10);
  EXPECT_TRUE(FileToString(dir.File("druk.pdf")).starts_with("%PDF"));
}

}  // namespace
}  // namespace plenvu
