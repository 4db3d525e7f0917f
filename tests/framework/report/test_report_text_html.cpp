/*
 * Checks the plain-text, clipboard and HTML report builders against exact expected output. Text
 * reports are tab-indented CRLF lines in UTF-8, and the clipboard variant differs only in turning
 * double quotes into apostrophes. HTML pages escape cells, split titles and footers on tab and CR,
 * and replace control characters with blanks; the spreadsheet flavour swaps the page's first three
 * lines for an Office head. File tests write into a TempDir and run external checks (iconv,
 * xmllint) only when those tools are installed.
 */
#include <gtest/gtest.h>

#include "framework/report/report_html.h"
#include "framework/report/report_text.h"
#include "tests/framework/report/report_test_support.h"

namespace plenvu {
namespace {

using testing_support::HaveTool;
using testing_support::IconvReadsAsUtf8;
using testing_support::MakeTable;
using testing_support::TempDir;

// Shared fixture: a header plus three rows. The expected output turns " a\tb\r\n" into "a b", so
// leading and trailing whitespace is dropped and the inner tab becomes a blank.
TStrings2D SmallTable() {
  return MakeTable({{"Make", "Canon"}, {"Opis", " a\tb\r\n"}, {"Cytat", "\"x\" → Ø Ω"}}, {"Klucz", "Wartość"});
}

// UTF-8 like every text file on Linux; characters outside code page 1250 survive.
TEST(ReportText, FileIsUtf8WithCrLf) {
  // The request fields are, in order, title, date, footer and the name used in the HTML and XML
  // title; a date adds a "Raport z dnia:" line first, and a footer is appended after a blank line.
  struct Case {
    TReportRequest request;
    std::string bytes;
  } cases[] = {
      {{"EXIF Tag", "", "", ""},
       "EXIF Tag\r\n\r\n\tKlucz\tWartość\r\n\tMake\tCanon\r\n\tOpis\ta b\r\n\tCytat\t\"x\" → Ø Ω\r\n"},
      {{"Raport", "2024-05-06", "Koniec", ""},
       "Raport z dnia: 2024-05-06\r\nRaport\r\n\r\n\tKlucz\tWartość\r\n\tMake\tCanon\r\n\tOpis\ta b\r\n"
       "\tCytat\t\"x\" → Ø Ω\r\n\r\nKoniec\r\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    // Both cases write the same path, so the second case also proves that writing replaces the
    // file rather than appending to it.
    const std::string path = dir.File("EXIF Tag.txt");
    WriteReportText(c.request, SmallTable(), path);
    EXPECT_EQ(FileToString(path), c.bytes);
    if (HaveTool("iconv")) {
      EXPECT_TRUE(IconvReadsAsUtf8(path));
    }
  }
}

TEST(ReportText, EmptyTableStillHasTitleAndHeader) {
  // With no data rows the output still holds the title, a blank line and the tab-led header, and
  // nothing after them.
  TStrings2D t = MakeTable({}, {"A", "B"});
  EXPECT_EQ(ReportTextLines({"T", "", "", ""}, t), (StringList{"T", "", "\tA\tB"}));
}

TEST(ReportText, ClipboardTurnsQuotesIntoApostrophes) {
  EXPECT_EQ(ReportClipboardText({"EXIF Tag", "", "", ""}, SmallTable()),
            "EXIF Tag\r\n\r\n\tKlucz\tWartość\r\n\tMake\tCanon\r\n\tOpis\ta b\r\n\tCytat\t'x' → Ø Ω\r\n");
}

TEST(ReportText, UnwritableFileThrows) {
  // Even an empty request reaches the file open; a folder that does not exist is reported as
  // std::runtime_error.
  EXPECT_THROW(WriteReportText({}, SmallTable(), "/nonexistent-folder/x.txt"), std::runtime_error);
}

TEST(ReportHtml, WholePage) {
  // Each cell gets a trailing &nbsp;, "<" becomes &lt;, and CR LF become the numeric references
  // &#13;&#10; rather than line breaks.
  TStrings2D t = MakeTable({{"a<b", "1\r\n2"}}, {"Nazwa pliku", "Wartość"});
  const StringList expected = {
      "<html>",
      "",
      "<head>",
      "<meta http-equiv=\"Content-Type\"",
      "content=\"text/html; charset=utf-8\">",
      "<meta name=\"GENERATOR\" content=\"Mirvane foto&amp;.jpg\">",
      "<title>Raport z programu Mirvane foto&amp;.jpg</title>",
      "</head>",
      "",
      "<body style=\"font-family: Verdana, Tahoma; margin-left: 5mm; margin-right: 5mm; \">",
      "<p align=\"right\"><font size=\"2\">Raport z dnia: 2024-05-06</font></p>",
      "<h4 align=\"center\">",
      "Pierwszy<br>",
      "Drugi<br>wiersz<br>",
      "</h4>",
      "<p></p>",
      "<table border=\"1\" cellpadding=\"3\" cellspacing=\"0\" align=\"center\" font size=\"2\">",
      "<tr>",
      "<td align=\"center\"><b><font size=\"2\">Nazwa pliku&nbsp;</font></b></td>",
      "<td align=\"center\"><b><font size=\"2\">Wartość&nbsp;</font></b></td>",
      "</tr>",
      "<tr align=\"left\">",
      "<td><font size=\"2\">a&lt;b&nbsp;</font></td>",
      "<td><font size=\"2\">1&#13;&#10;2&nbsp;</font></td>",
      "</tr>",
      "</table>",
      "<p></p>",
      "<p><i>Stopka &amp; koniec<br>x</i></p>",
      "</font>",
      "</body>",
      "</html>",
  };
  // In the title a tab starts a new line inside the h4 and a CR becomes <br>, so
  // "Pierwszy\tDrugi\rwiersz" gives "Pierwszy<br>" and "Drugi<br>wiersz<br>"; the footer's "&" is
  // escaped and its CR also becomes <br>.
  EXPECT_EQ(ReportHtmlLines({"Pierwszy\tDrugi\rwiersz", "2024-05-06", "Stopka & koniec\rx", "foto&.jpg"}, t), expected);
}

TEST(ReportHtml, TitleAndFooterVariants) {
  TStrings2D t = MakeTable({}, {"A"});
  // No title means no h4 block, and a footer that holds markup is expected as one line of its own;
  // with no rows there is no data tr, yet both "<p></p>" spacers stay.
  const StringList noTitle = ReportHtmlLines({"", "", "<p>gotowa</p>", "x"}, t);
  EXPECT_EQ(std::count(noTitle.begin(), noTitle.end(), "<h4 align=\"center\">"), 0);
  EXPECT_EQ(std::count(noTitle.begin(), noTitle.end(), "<p>gotowa</p>"), 1);
  EXPECT_EQ(std::count(noTitle.begin(), noTitle.end(), "<tr align=\"left\">"), 0);
  EXPECT_EQ(std::count(noTitle.begin(), noTitle.end(), "<p></p>"), 2);
}

TEST(ReportHtml, SpreadsheetHeadReplacesTheFirstThreeLines) {
  TStrings2D t = MakeTable({{"1"}}, {"A"});
  const TReportRequest request{"T", "", "", "app"};
  const StringList page = ReportHtmlLines(request, t);
  const StringList sheet = ReportSpreadsheetHtmlLines(request, t);
  ASSERT_EQ(sheet.size(), page.size() + 15);
  EXPECT_EQ(sheet[0], "<html xmlns:x=\"urn:schemas-microsoft-com:office:excel\">");
  EXPECT_EQ(sheet[1], "<head>");
  EXPECT_EQ(sheet[7], "                    <x:Name>Sheet 1</x:Name>");
  EXPECT_EQ(sheet[10], "                            <x:ValidPrinterInfo/>");
  EXPECT_EQ(sheet[17], "    <![endif]-->");
  EXPECT_TRUE(std::equal(page.begin() + 3, page.end(), sheet.begin() + 18));
}

TEST(ReportHtml, FilesAreUtf8) {
  TempDir dir;
  const std::string page = dir.File("r.html");
  const std::string sheet = dir.File("r.XLS");
  WriteReportHtml({"", "", "", ""}, MakeTable({{"→ ą Ø Ω"}}, {"A"}), page);
  // The upper-case ".XLS" name shows the spreadsheet writer does not depend on a lower-case
  // extension.
  WriteReportSpreadsheetHtml({"", "", "", ""}, MakeTable({{"→ ą Ø Ω"}}, {"A"}), sheet);
  for (const std::string& path : {page, sheet}) {
    const std::string bytes = FileToString(path);
    // Besides the charset, each file must keep CRLF line ends and non-ASCII characters as raw
    // UTF-8 rather than references.
    EXPECT_NE(bytes.find("charset=utf-8\">\r\n"), std::string::npos) << path;
    EXPECT_NE(bytes.find("<td><font size=\"2\">→ ą Ø Ω&nbsp;</font></td>\r\n"), std::string::npos) << path;
    EXPECT_TRUE(bytes.ends_with("</html>\r\n")) << path;
    if (HaveTool("iconv")) {
      EXPECT_TRUE(IconvReadsAsUtf8(path)) << path;
    }
  }
}

// Control characters have no place in HTML, not even as references: they become blanks as in the XML
// file, and an HTML parser finds nothing to mend but the stray closing font tag the page always ends with.
TEST(ReportHtml, ControlCharactersAreScrubbedAndTheParserAccepts) {
  // The literal is split after "\x01" because a hex escape would otherwise swallow the following
  // "b".
  const TStrings2D t = MakeTable({{"a\x01" "b", "\x1b[1m\tx\r\n"}}, {"Ko\x1flumna", "B"});
  const TReportRequest request{"Tytu\x02ł\tdrugi\rwiersz", "2024-05-06", "Stopka\x07", "foto\x03.jpg"};
  const StringList lines = ReportHtmlLines(request, t);
  const auto has = [&](const std::string& line) { return std::count(lines.begin(), lines.end(), line) == 1; };
  EXPECT_TRUE(has("<td><font size=\"2\">a b&nbsp;</font></td>"));
  // ESC becomes a blank, while tab, CR and LF become references, so only controls other than those
  // three are blanked.
  EXPECT_TRUE(has("<td><font size=\"2\"> [1m&#9;x&#13;&#10;&nbsp;</font></td>"));
  EXPECT_TRUE(has("<td align=\"center\"><b><font size=\"2\">Ko lumna&nbsp;</font></b></td>"));
  // The control character in the title is blanked, yet the tab after it still splits the title
  // into lines.
  EXPECT_TRUE(has("Tytu ł<br>"));
  EXPECT_TRUE(has("<p><i>Stopka </i></p>"));
  EXPECT_TRUE(has("<title>Raport z programu Mirvane foto .jpg</title>"));

  if (!HaveTool("xmllint")) GTEST_SKIP() << "xmllint not installed";
  TempDir dir;
  const std::string page = dir.File("r.html");
  const std::string sheet = dir.File("r.XLS");
  WriteReportHtml(request, t, page);
  WriteReportSpreadsheetHtml(request, t, sheet);
  for (const std::string& path : {page, sheet}) {
    int status = -1;
    // The path is single-quoted for the shell and stderr is merged, because xmllint reports its
    // diagnostics there.
    const std::string said = testing_support::RunCommand("xmllint --html --noout '" + path + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << said;
    const StringList errors = SplitToList(said, "\n", false);
    const auto parserErrors = std::count_if(errors.begin(), errors.end(), [](const std::string& line) {
      return line.find("parser error") != std::string::npos;
    });
    // Exactly one parser error is allowed, and it must be the stray closing font tag.
    EXPECT_EQ(parserErrors, 1) << said;
    EXPECT_NE(said.find("Unexpected end tag : font"), std::string::npos) << said;
  }
}

}  // namespace
}  // namespace plenvu
