/*
 * Tests the XML export. It checks how TagName turns column captions into element names and the
 * exact lines that ReportXmlLines and ReportXslLines build. It also checks how WriteReportXml
 * decides, through a yes/no callback, whether to write a style sheet and whether to overwrite one.
 * Written files are checked for well-formedness with xmllint and transformed with xsltproc. Asked
 * records each question and answers from a prepared list in order.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/text/cp1250.h"
#include "framework/report/report_xml.h"
#include "tests/framework/report/report_test_support.h"

namespace plenvu {
namespace {

using testing_support::HaveTool;
using testing_support::IconvReadsAsUtf8;
using testing_support::MakeTable;
using testing_support::RunCommand;
using testing_support::TempDir;

TEST(ReportXml, TagNames) {
  struct Case {
    std::string column, tag;
  } cases[] = {
      {"Nazwa pliku", "Nazwa_pliku"},
      {"a.b", "a_b"},
      {"a b", "a_b"},  // same element as the one above
      {"x&<>'\",y", "x______y"},
      {"1st", "_1st"},
      {"-x", "_-x"},
      {"", "_"},
      {"Wartość", "Wartość"},
      {"a:b/c=d", "a_b_c_d"},
      {"日付", "日付"},
      {"Ø Ω", "Ø_Ω"},
      {"_ok", "_ok"},
  };
  // Characters not allowed in names become '_', a leading digit or '-' gets a '_' prefix, an empty
  // caption becomes "_", and non-ASCII letters stay, so distinct captions like "a.b" and "a b" can
  // share an element.
  for (const Case& c : cases) EXPECT_EQ(TagName(c.column), c.tag) << c.column;
}

TEST(ReportXml, EmptyTable) {
  TStrings2D t = MakeTable({}, {"A"});
  const StringList expected = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
      "<!-- creator: Mirvane XML creator -->",
      "<report>",
      "\t<title>Raport z programu Mirvane foto.jpg</title>",
      "\t<data>",
      "\t\t<records count=\"0\">",
      "\t\t</records>",
      "\t</data>",
      "</report>",
  };
  // Empty date, title and footer leave out their elements, while the title element built from the
  // fourth field stays; an empty style sheet name means no stylesheet instruction.
  EXPECT_EQ(ReportXmlLines({"", "", "", "foto.jpg"}, t, ""), expected);
}

TEST(ReportXml, TwoRowsWithStyleSheet) {
  // The control character becomes a blank, while CR and LF become references.
  TStrings2D t = MakeTable({{"a<b", "1\r\n2"}, {"x\x01y", "z"}}, {"Nazwa pliku", "Wartość"});
  const StringList expected = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
      "<?xml-stylesheet type=\"text/xsl\" href=\"r.xsl\"?>",
      "<!-- creator: Mirvane XML creator -->",
      "<report>",
      "\t<date>Raport z dnia: 2024-05-06</date>",
      "\t<title>Raport z programu Mirvane a&amp;b</title>",
      "\t<title1>Pierwszy</title1>",
      "\t<title2>Drugi</title2>",
      "\t<data>",
      "\t\t<records count=\"2\">",
      "\t\t\t<record nr=\"1\">",
      "\t\t\t\t<Nazwa_pliku>a&lt;b</Nazwa_pliku>",
      "\t\t\t\t<Wartość>1&#13;&#10;2</Wartość>",
      "\t\t\t</record>",
      "\t\t\t<record nr=\"2\">",
      "\t\t\t\t<Nazwa_pliku>x y</Nazwa_pliku>",
      "\t\t\t\t<Wartość>z</Wartość>",
      "\t\t\t</record>",
      "\t\t</records>",
      "\t</data>",
      "\t<footer>Stopka</footer>",
      "</report>",
  };
  // The tab splits the title into title1 and title2, and "&" in the fourth field is escaped.
  const TReportRequest request{"Pierwszy\tDrugi", "2024-05-06", "Stopka", "a&b"};
  EXPECT_EQ(ReportXmlLines(request, t, "r.xsl"), expected);

  // The style sheet uses the element names, not the captions, both as headers and in the selects.
  const StringList xsl = ReportXslLines(request, t);
  const StringList expectedXsl = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
      "<xsl:stylesheet xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" version=\"1.0\">",
      "<!-- creator: Mirvane XML creator -->",
      "<xsl:template match=\"/report\">",
      "<HTML>",
      "<BODY bgcolor=\"#FFFFFF\"><font face=\"Verdana\">",
      "<p align=\"right\"><font size=\"1\"><xsl:value-of select=\"date\"/></font></p>",
      "<p align=\"center\"><font size=\"3\"><strong><xsl:value-of select=\"title\"/></strong></font></p>",
      "<p align=\"left\"><font size=\"2\"><xsl:value-of select=\"title1\"/></font></p>",
      "<p align=\"left\"><font size=\"2\"><xsl:value-of select=\"title2\"/></font></p>",
      "<p/>",
      "<table border=\"1\">",
      "<tr>",
      "\t<th><font size=\"2\">Nazwa_pliku</font></th>",
      "\t<th><font size=\"2\">Wartość</font></th>",
      "</tr>",
      "<xsl:for-each select=\"data/records/record\">",
      "<tr>",
      "\t<td><font size=\"2\"><xsl:value-of select=\"Nazwa_pliku\"/></font></td>",
      "\t<td><font size=\"2\"><xsl:value-of select=\"Wartość\"/></font></td>",
      "</tr>",
      "</xsl:for-each>",
      "</table>",
      "<p align=\"left\"><font size=\"2\"><xsl:value-of select=\"footer\"/></font></p>",
      "</font></BODY>",
      "</HTML>",
      "</xsl:template>",
      "</xsl:stylesheet>",
  };
  EXPECT_EQ(xsl, expectedXsl);
}

struct Asked {
  std::vector<std::string> questions;
  std::vector<bool> answers;
  TAskYesNo Fn() {
    return [this](const std::string& q) {
      questions.push_back(q);
      // at() throws std::out_of_range if more questions come than answers were prepared.
      const bool a = answers.at(questions.size() - 1);
      return a;
    };
  }
};

TEST(ReportXml, StyleSheetQuestions) {
  TStrings2D t = MakeTable({{"1"}}, {"A"});
  struct Case {
    bool xslExists;
    std::vector<bool> answers;
    bool dataWritten, xslWritten;
  } cases[] = {
      {false, {false}, true, false},
      {false, {true}, true, true},
      {true, {true, false}, false, false},  // refusing to overwrite ends the export
      {true, {true, true}, true, true},
      {true, {false}, true, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.File("raport.xml");
    const std::string xsl = dir.File("raport.xsl");
    // The content "old" lets the test tell an overwrite from an untouched file.
    if (c.xslExists) StringToFile("old", xsl);
    Asked asked{{}, c.answers};
    WriteReportXml({"T", "", "", "app"}, t, path, asked.Fn());
    EXPECT_EQ(asked.questions.size(), c.answers.size());
    if (c.xslExists && c.answers[0]) {
      EXPECT_EQ(asked.questions[1], "Plik raport.xsl istnieje.\rNadpisać go ?");
    }
    EXPECT_EQ(std::filesystem::exists(path), c.dataWritten);
    // An existing sheet counts as written only if its content changed; otherwise it counts as
    // written if it exists.
    EXPECT_EQ(c.xslExists ? FileToString(xsl) != "old" : std::filesystem::exists(xsl), c.xslWritten);
    if (c.dataWritten) {
      EXPECT_EQ(FileToString(path).find("xml-stylesheet") != std::string::npos, c.xslWritten);
    }
  }
}

TEST(ReportXml, DataFileNamedLikeItsStyleSheetIsRefused) {
  TempDir dir;
  Asked asked{{}, {true}};
  // "a.xsl" would be its own style sheet path, so the export is refused with std::runtime_error.
  EXPECT_THROW(WriteReportXml({}, MakeTable({}, {"A"}), dir.File("a.xsl"), asked.Fn()), std::runtime_error);
}

// The written files parse, and the style sheet turns the data into a table.
TEST(ReportXml, FilesAreWellFormedAndTransform) {
  if (!HaveTool("xmllint")) GTEST_SKIP() << "xmllint not installed";
  TempDir dir;
  const std::string path = dir.File("raport.xml");
  TStrings2D t = MakeTable({{"a<b & → Ø Ω", "ó\x02"}, {"2", "3"}}, {"Nazwa pliku", "1. kolumna"});
  Asked asked{{}, {true}};
  WriteReportXml({"Tytuł\tDrugi", "2024-05-06", "Stopka", "foto \"x\".jpg"}, t, path, asked.Fn());
  int status = 0;
  const std::string records =
      RunCommand("xmllint --xpath 'string(/report/data/records/@count)' '" + path + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << records;
  EXPECT_EQ(records, "2\n");
  const std::string cell =
      RunCommand("xmllint --xpath 'string(//record[1]/Nazwa_pliku)' '" + path + "' 2>&1", &status);
  EXPECT_EQ(cell, "a<b & → Ø Ω\n");
  // UTF-8 as declared, the characters themselves rather than references.
  EXPECT_NE(FileToString(path).find("<Nazwa_pliku>a&lt;b &amp; → Ø Ω</Nazwa_pliku>"), std::string::npos);
  if (HaveTool("iconv")) {
    EXPECT_TRUE(IconvReadsAsUtf8(path));
    EXPECT_TRUE(IconvReadsAsUtf8(StyleSheetPath(path)));
  }
  // The style sheet must also be well-formed on its own.
  RunCommand("xmllint --noout '" + StyleSheetPath(path) + "' 2>&1", &status);
  EXPECT_EQ(status, 0);

  if (!HaveTool("xsltproc")) GTEST_SKIP() << "xsltproc not installed";
  // Running in the folder lets the relative style sheet name resolve.
  const std::string html = RunCommand("cd '" + std::filesystem::path(path).parent_path().string() +
                                      "' && xsltproc raport.xsl raport.xml 2>&1", &status);
  EXPECT_EQ(status, 0) << html;
  EXPECT_NE(html.find("a&lt;b &amp;"), std::string::npos) << html;
  // "1. kolumna" gets a '_' prefix, and its '.' and ' ' become '_', giving "_1__kolumna".
  EXPECT_NE(html.find("_1__kolumna"), std::string::npos) << html;
}

}  // namespace
}  // namespace plenvu
