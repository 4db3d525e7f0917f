/*
 * Tests the XLSX writer: sheet names cut from the file path, column widths fitted to text, and
 * workbook parts read back with unzip in number mode and text-cell mode. Other tests check that
 * numbers are written with a decimal point even while the process formats numbers the Polish way,
 * and that long cells are cut to the spreadsheet limit. Workbook holds the four XML parts that
 * ReadBack extracts. Tests that need unzip or python3 skip when the tool is missing.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include <QLocale>

#include "framework/report/report_xlsx.h"
#include "framework/scope_exit.h"
#include "tests/framework/report/report_test_support.h"

namespace plenvu {
namespace {

using testing_support::HaveTool;
using testing_support::MakeTable;
using testing_support::RunCommand;
using testing_support::TempDir;

TEST(ReportXlsx, SheetNames) {
  struct Case {
    std::string path, name;
  } cases[] = {
      {"a.xlsx", "a.xlsx"},
      {"/tmp/r-1 (2).xlsx", "_tmp_r_1__2_.xlsx"},
      {"/home/user/raporty/Zestawienie [2024].xlsx", "raporty_Zestawienie__2024_.xlsx"},
      {"/dom/dłuższa nazwa pliku z raportem.xlsx", "sza_nazwa_pliku_z_raportem.xlsx"},
      {"/dom/ż.xlsx", "_dom_ż.xlsx"},
      {"", ""},
  };
  // Characters such as '/', '-', ' ', brackets and parentheses become '_', letters with diacritics
  // stay, and the name is cut to its last 31 characters: "raporty_Zestawienie__2024_.xlsx" is
  // 8+11+7+5 = 31.
  for (const Case& c : cases) EXPECT_EQ(SheetNameFromPath(c.path), c.name) << c.path;
  EXPECT_EQ(SheetNameFromPath("/a/very/long/path/to/a/report/file/name.xlsx").size(), 31u);
}

TEST(ReportXlsx, ColumnWidthsFollowTheLongestText) {
  // "a\tlonger text" is 13 characters, and the width is the longest text plus 2; the second column
  // is empty even in its header.
  TStrings2D t = MakeTable({{"abc", ""}, {"a\tlonger text", ""}}, {"X", ""});
  const std::vector<double> w = XlsxColumnWidths(t);
  ASSERT_EQ(w.size(), 2u);
  EXPECT_DOUBLE_EQ(w[0], 13 + 2);
  EXPECT_DOUBLE_EQ(w[1], 8.43);  // nothing to fit: the default width
}

struct Workbook {
  std::string sheet, strings, styles, book;
};

Workbook ReadBack(const std::string& path) {
  // unzip -p writes one archive member to standard output.
  auto part = [&](const std::string& name) { return RunCommand("unzip -p '" + path + "' " + name); };
  return {part("xl/worksheets/sheet1.xml"), part("xl/sharedStrings.xml"), part("xl/styles.xml"),
          part("xl/workbook.xml")};
}

TEST(ReportXlsx, WorkbookInBothModes) {
  if (!HaveTool("unzip")) GTEST_SKIP() << "unzip not installed";
  TStrings2D t = MakeTable({{"Przysłona", "1 234.50"}, {"Opis", "a\tb \"c\""}, {"Wzór", "=1+1"}},
                           {"Klucz", "Wartość"});
  // The trailing "\n" adds no third title row, so the titles take rows 2-3.
  const TReportRequest request{"Tytuł\rDrugi\n", "2024-05-06", "Stopka", "app"};
  for (bool textCells : {false, true}) {
    TempDir dir;
    // Number mode writes a file with no extension and text mode writes ".xls", so the writer must
    // not rely on the name.
    const std::string path = dir.File(textCells ? "raport.xls" : "raport");
    WriteReportXlsx(request, t, path, textCells);
    ASSERT_TRUE(std::filesystem::exists(path));
    const Workbook wb = ReadBack(path);
    ASSERT_FALSE(wb.sheet.empty());
    // The tab and the double quotes are folded as in the text report, and "=1+1" must be stored as
    // a string.
    for (const char* text : {"Raport z dnia: 2024-05-06", "Tytuł", "Drugi", "Klucz", "Wartość", "a b 'c'", "=1+1",
                             "Stopka"})
      EXPECT_NE(wb.strings.find(std::string(">") + text + "<"), std::string::npos) << text;
    EXPECT_EQ(wb.sheet.find("<f>"), std::string::npos);  // never a formula
    // Rows: date 1, titles 2-3, header 4, data 5-7, footer 8.
    EXPECT_NE(wb.sheet.find("<row r=\"8\""), std::string::npos);
    // In number mode "1 234.50" is parsed to the value 1234.5 with a style; text mode must keep it
    // as a shared string.
    const bool numberCell = std::regex_search(wb.sheet, std::regex("<c r=\"B5\" s=\"[0-9]+\"><v>1234.5</v>"));
    EXPECT_EQ(numberCell, !textCells) << wb.sheet;
    EXPECT_EQ(wb.styles.find("formatCode=\"@\"") != std::string::npos, textCells);
    EXPECT_NE(wb.styles.find("<left style=\"double\""), std::string::npos);
    EXPECT_NE(wb.styles.find("<left style=\"thin\""), std::string::npos);
    EXPECT_NE(wb.styles.find("<sz val=\"14\"/>"), std::string::npos);
    EXPECT_NE(wb.book.find("name=\"" + SheetNameFromPath(path) + "\""), std::string::npos) << wb.book;
    // The first column is fitted to "Przysłona", its longest text.
    EXPECT_NE(wb.sheet.find("width=\"11.7109375\""), std::string::npos) << wb.sheet;  // "Przysłona" fitted
  }
}

// The writers' tests run under a Polish locale with the C library's numbers
// kept in "C", as in the program; without it they would prove nothing.
TEST(ReportXlsx, TestsRunUnderAPolishLocale) {
  // Skips when the Polish locale is not available, then checks the settings the test start-up must
  // have made.
  locale_t polish = newlocale(LC_ALL_MASK, "pl_PL.UTF-8", locale_t(0));
  if (!polish) GTEST_SKIP() << "pl_PL.UTF-8 is not generated here";
  freelocale(polish);
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "pl_PL.UTF-8");
  EXPECT_EQ(QLocale().decimalPoint(), ",");
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

// Writes a sheet of two numbers and reads its widths and numbers back as a spreadsheet program would, with
// a point: Python's zip and XML readers, each number through float(), which refuses "2,8". Returns the
// sheet's XML as unzip gives it.
std::string WriteNumbersAndReadThemBack() {
  TempDir dir;
  const std::string path = dir.File("liczby.xlsx");
  // Number mode (false), so "2.8" and "1 234.5" are written as numeric cells.
  WriteReportXlsx({}, MakeTable({{"Przysłona", "2.8"}, {"Czas", "1 234.5"}}, {"Klucz", "Wartość"}), path, false);
  const std::string script = dir.File("read.py");
  std::ofstream(script) << R"(import sys, zipfile, xml.etree.ElementTree as E
ns = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
sheet = E.fromstring(zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml'))
for col in sheet.iter(ns + 'col'):
    print('width', float(col.get('width')))
for c in sheet.iter(ns + 'c'):
    v = c.find(ns + 'v')
    if c.get('t') is None and v is not None:
        print(c.get('r'), float(v.text))
)";
  // Only cells with no t attribute, meaning numbers, are printed; float() fails on a comma, so a
  // non-zero status or a missing line exposes it.
  int status = -1;
  const std::string out = RunCommand("python3 '" + script + "' '" + path + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("B2 2.8\n"), std::string::npos) << out;
  EXPECT_NE(out.find("B3 1234.5\n"), std::string::npos) << out;
  EXPECT_NE(out.find("width 11.7109375\n"), std::string::npos) << out;
  // Returns an empty string when unzip is missing, so callers must check for unzip themselves.
  return HaveTool("unzip") ? RunCommand("unzip -p '" + path + "' xl/worksheets/sheet1.xml") : std::string();
}

TEST(ReportXlsx, NumbersReadBackWithAPoint) {
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 not installed";
  WriteNumbersAndReadThemBack();
}

// The writer keeps its point by itself, not by trusting the program's start-up to have put the C
// library's numbers back to "C": here the whole process formats numbers the Polish way while it writes.
TEST(ReportXlsx, NumbersKeepTheirPointUnderAPolishProcessLocale) {
  if (!HaveTool("python3") || !HaveTool("unzip")) GTEST_SKIP() << "python3 or unzip not installed";
  // The previous setting is copied out, since setlocale's returned string may be overwritten by
  // the next call.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  if (!std::setlocale(LC_NUMERIC, "pl_PL.UTF-8")) GTEST_SKIP() << "pl_PL.UTF-8 is not generated here";
  // Restores the locale on every exit, including a failed ASSERT.
  const ScopeExit restore([&] { std::setlocale(LC_NUMERIC, before.c_str()); });
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 2.5);
  ASSERT_STREQ(probe, "2,5");  // the fault this guards against is really there

  const std::string sheet = WriteNumbersAndReadThemBack();
  EXPECT_NE(sheet.find("<v>1234.5</v>"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("width=\"11.7109375\""), std::string::npos) << sheet;
  // The writer must leave the process-wide numeric locale as it found it.
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "pl_PL.UTF-8");  // the process's setting is left alone
  std::snprintf(probe, sizeof probe, "%.1f", 2.5);
  EXPECT_STREQ(probe, "2,5");
}

TEST(ReportXlsx, EmptyTableKeepsTitleHeaderAndDefaultSheetName) {
  if (!HaveTool("unzip")) GTEST_SKIP() << "unzip not installed";
  TempDir dir;
  const std::string path = dir.File("pusty.xlsx");
  // With only a title, no date and no rows, the sheet is named "Sheet1" and the header sits in row
  // 2.
  WriteReportXlsx({"Tytuł", "", "", ""}, MakeTable({}, {"A", "B"}), path, false);
  const Workbook wb = ReadBack(path);
  EXPECT_NE(wb.book.find("name=\"Sheet1\""), std::string::npos);
  EXPECT_NE(wb.strings.find(">Tytuł<"), std::string::npos);
  EXPECT_NE(wb.sheet.find("<c r=\"B2\""), std::string::npos);
}

TEST(ReportXlsx, LongCellsAreCutToTheSpreadsheetLimit) {
  if (!HaveTool("unzip")) GTEST_SKIP() << "unzip not installed";
  TempDir dir;
  const std::string path = dir.File("dlugi.xlsx");
  std::string longText;
  // 40000 two-byte characters; the cut is counted in characters, 32767 of them, not in bytes.
  for (int i = 0; i < 40000; ++i) longText += "ż";
  WriteReportXlsx({}, MakeTable({{longText}}, {"A"}), path, true);
  const Workbook wb = ReadBack(path);
  std::string cut;
  for (int i = 0; i < 32767; ++i) cut += "ż";
  EXPECT_NE(wb.strings.find(">" + cut + "<"), std::string::npos);
  EXPECT_EQ(wb.strings.find(cut + "ż"), std::string::npos);
}

TEST(ReportXlsx, UnwritableFileThrows) {
  // A folder that does not exist must be reported as std::runtime_error.
  EXPECT_THROW(WriteReportXlsx({}, MakeTable({{"1"}}, {"A"}), "/nonexistent-folder/x.xlsx", false),
               std::runtime_error);
}

}  // namespace
}  // namespace plenvu
