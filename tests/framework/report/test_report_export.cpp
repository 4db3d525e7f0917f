/*
 * Tests report export end to end. It covers mapping the column dialog's state to a TExportChoice,
 * the format table with its filters and proposed file names, the layout of the "Kolumny raportu"
 * dialog, and the export paths through ExportTable, ExportFromGrid and ExportFromDataSet. Each
 * path first opens the column-choice dialog, then usually a save dialog and sometimes a question
 * or an error message. Tests push one scripted answer per dialog in that order and check Titles()
 * or Unanswered() to confirm which dialogs opened. Choose builds the usual answer for the choice
 * dialog.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QListWidget>
#include <QRadioButton>
#include <filesystem>

#include "framework/settings/debug_log.h"
#include "framework/dialogs/dialog_service.h"
#include "framework/settings/install.h"
#include "framework/report/report_export.h"
#include "tests/framework/report/report_test_support.h"

namespace plenvu {
namespace {

using testing_support::MakeTable;
using testing_support::TempDir;

// The selected list holds the indexes of ticked columns, empty when none is ticked. The text-cells
// flag changes only XLS, which becomes "XLST". Landscape survives only for PDF.
TEST(ReportExport, ChoiceFromDialogState) {
  struct Case {
    std::vector<bool> ticked;
    std::string key;
    bool landscape, textCells;
    std::vector<int> selected;
    std::string format;
    bool landscapeOut;
  } cases[] = {
      {{true, false, true}, "PDF", true, true, {0, 2}, "PDF", true},  // text cells mean nothing for PDF
      {{true}, "XLS", true, true, {0}, "XLST", false},                // landscape only for PDF
      {{true}, "XLS", false, false, {0}, "XLS", false},
      {{true}, "TXT", true, false, {0}, "TXT", false},
      {{false, false}, "HTM", false, false, {}, "HTM", false},
  };
  for (const Case& c : cases) {
    const TExportChoice choice = ExportChoiceFrom(c.ticked, c.key, c.landscape, c.textCells);
    EXPECT_EQ(choice.selected, c.selected);
    EXPECT_EQ(choice.format, c.format);
    EXPECT_EQ(choice.landscape, c.landscapeOut);
  }
}

// ProposedFileName replaces whatever follows the last dot in the file part: "v1.2 dane" becomes
// "v1.xml", even with the blank after the dot. A dot in a folder name is left alone, so
// "/x.y/raport" gains ".html". XLS gives no extension, so its name stays unchanged. Filters are
// pipe-separated description and pattern pairs; CLIPB has none, and an unknown key such as DOC
// yields nullptr.
TEST(ReportExport, FormatsAndProposedNames) {
  struct Case {
    std::string key, name, proposed;
  } cases[] = {
      {"TXT", "EXIF Tag", "EXIF Tag.txt"},        {"PDF", "raport.jpg", "raport.pdf"},
      {"HTMLXLS", "a", "a.XLS"},                 {"HTM", "/x.y/raport", "/x.y/raport.html"},
      {"XLS", "EXIF Tag", "EXIF Tag"},           {"XML", "v1.2 dane", "v1.xml"},
  };
  for (const Case& c : cases) {
    const TExportFormat* f = FindExportFormat(c.key);
    ASSERT_TRUE(f) << c.key;
    EXPECT_EQ(ProposedFileName(c.name, f->extension), c.proposed);
  }
  EXPECT_EQ(FindExportFormat("XLST")->filter, "Pliki Excel (*.xlsx)|*.xlsx|Pliki Excel (*xls)|*.xls");
  EXPECT_EQ(FindExportFormat("HTM")->filter, "Pliki stron internetowych (*.html)|*.HTM;*.html");
  EXPECT_EQ(FindExportFormat("CLIPB")->filter, "");
  EXPECT_EQ(FindExportFormat("DOC"), nullptr);
}

// Each radio and check box must be at least as wide as its size hint and end 20 pixels or more
// inside the right edge. The width can therefore grow past 341 to fit the captions while the
// height stays fixed.
TEST(ReportExport, DialogControlsAndTickMenu) {
  TExportChoiceForm form({{"Klucz", true}, {"Wartość", false}});
  EXPECT_EQ(form.windowTitle(), "Kolumny raportu");
  // 341 wide at least, wider where the captions need it: every one shows whole.
  EXPECT_GE(form.width(), 341);
  EXPECT_EQ(form.height(), 425);
  for (QAbstractButton* b : form.findChildren<QAbstractButton*>()) {
    if (!qobject_cast<QRadioButton*>(b) && !qobject_cast<QCheckBox*>(b)) continue;
    EXPECT_GE(b->width(), b->sizeHint().width()) << b->objectName().toStdString();
    EXPECT_LE(b->geometry().right(), form.width() - 20) << b->objectName().toStdString();
  }
  // The options stand right of the radio buttons beside them.
  for (auto [radio, option] : {std::pair{"PDF", "oPDF"}, std::pair{"XLS", "XLST"}})
    EXPECT_GT(form.findChild<QCheckBox*>(option)->x(), form.findChild<QRadioButton*>(radio)->geometry().right());
  // Every key in kExportFormatKeys has a radio button of that object name, which is how Choose
  // finds the format to pick.
  for (std::string_view key : kExportFormatKeys)
    EXPECT_TRUE(form.findChild<QRadioButton*>(QString::fromUtf8(key.data(), key.size()))) << key;
  EXPECT_TRUE(form.findChild<QRadioButton*>("PDF")->isChecked());
  EXPECT_EQ(form.findChild<QCheckBox*>("XLST")->text(), "komórki tekstowe");
  // The initial selection follows the ticked flags given to the constructor. The miSel and miDesel
  // actions of the column list's menu tick and untick every column.
  EXPECT_EQ(form.Choice().selected, std::vector<int>{0});
  form.Columns()->findChild<QAction*>("miSel")->trigger();
  EXPECT_EQ(form.Choice().selected, (std::vector<int>{0, 1}));
  form.Columns()->findChild<QAction*>("miDesel")->trigger();
  EXPECT_TRUE(form.Choice().selected.empty());
}

// Answers the choice dialog: unticks the listed columns, picks the format.
ScriptedDialogs::Answer Choose(std::string key, std::vector<int> untick = {}, bool textCells = false) {
  // The lambda captures copies of its arguments because it runs later, when the dialog opens. It
  // unticks the listed rows of the CLB list, checks the radio named by key, sets the XLST box and
  // accepts.
  return [key, untick, textCells](QDialog& d) {
    auto* list = d.findChild<QListWidget*>("CLB");
    for (int i : untick) list->item(i)->setCheckState(Qt::Unchecked);
    d.findChild<QRadioButton*>(QString::fromStdString(key))->setChecked(true);
    d.findChild<QCheckBox*>("XLST")->setChecked(textCells);
    d.accept();
    return int(QDialog::Accepted);
  };
}

TStrings2D ValueList() {
  TStrings2D t;
  // The first row is the header, then two data rows: one holds double quotes and one a tab. The
  // 100 and 200 are column widths.
  FillFromValueList(t, {{{"Klucz", "Wartość"}, {"Make", "Canon \"EOS\""}, {"Opis", "a\tb"}}, {100, 200}});
  return t;
}

TEST(ReportExport, TextFileFromTheValueListRoad) {
  TempDir dir;
  ScopedScriptedDialogs script;
  script->Push(Choose("TXT"));
  std::string proposed;
  // This answer rejects the save dialog after reading the file name it proposes. ExportTable then
  // returns false and writes nothing.
  script->Push([&](QDialog& d) {
    proposed = qobject_cast<QFileDialog*>(&d)->selectedFiles().value(0).toStdString();
    return int(QDialog::Rejected);
  });
  // First attempt: the save dialog is cancelled, nothing is written.
  EXPECT_FALSE(ExportTable("EXIF Tag", "EXIF Tag", false, "", ValueList()));
  EXPECT_EQ(script->Titles(), (std::vector<std::string>{"Kolumny raportu", "Zapisz jako"}));
  EXPECT_TRUE(proposed.ends_with("/EXIF Tag.txt")) << proposed;

  script->Push(Choose("TXT"));
  script->PushFile(dir.File("EXIF Tag.txt"));
  EXPECT_TRUE(ExportTable("EXIF Tag", "EXIF Tag", false, "", ValueList()));
  // The file holds the title, a blank line, then each row as a leading tab followed by
  // tab-separated cells, with CRLF endings. The tab inside "a\tb" is written as a blank so it
  // cannot split the cell.
  EXPECT_EQ(FileToString(dir.File("EXIF Tag.txt")),
            "EXIF Tag\r\n\r\n\tKlucz\tWartość\r\n\tMake\tCanon \"EOS\"\r\n\tOpis\ta b\r\n");
  EXPECT_EQ(script->Unanswered(), 0);
}

// A rejected choice dialog and a choice with every column unticked both return false before any
// save dialog. That leaves exactly two recorded titles.
TEST(ReportExport, CancelOrNoColumnWritesNothing) {
  ScopedScriptedDialogs script;
  script->PushResult(QDialog::Rejected);
  EXPECT_FALSE(ExportTable("T", "T", false, "", ValueList()));
  script->Push(Choose("TXT", {0, 1}));
  EXPECT_FALSE(ExportTable("T", "T", false, "", ValueList()));
  EXPECT_EQ(script->Titles().size(), 2u);  // no save dialog either time
}

// Only column 1 is exported, and the double quotes in the cell become apostrophes on the
// clipboard.
TEST(ReportExport, ClipboardGetsApostrophes) {
  ScopedScriptedDialogs script;
  script->Push(Choose("CLIPB", {0}));
  EXPECT_TRUE(ExportFromGrid("EXIF Tag", "EXIF Tag", false, "", {{{"Klucz", "Wartość"}, {"Make", "Canon \"EOS\""}},
                                                                 {100, 200}}));
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "EXIF Tag\r\n\r\n\tWartość\r\n\tCanon 'EOS'\r\n");
}

TEST(ReportExport, SpreadsheetAndXmlRoads) {
  TempDir dir;
  ScopedScriptedDialogs script;
  script->Push(Choose("XLS", {}, true));
  // The name is given without an extension and the text-cells option is on, so the file is written
  // as "arkusz.xlsx".
  script->PushFile(dir.File("arkusz"));  // the dialog adds the first filter's extension
  EXPECT_TRUE(ExportTable("T", "T", true, "", ValueList()));
  EXPECT_TRUE(std::filesystem::exists(dir.File("arkusz.xlsx")));

  script->Push(Choose("XML"));
  script->PushFile(dir.File("dane.xml"));
  // The XML path asks one more question. Answering "Nie" leaves no .xsl beside the .xml.
  script->PushPress("Nie");  // no style sheet
  EXPECT_TRUE(ExportTable("T", "T", false, "", ValueList()));
  EXPECT_TRUE(std::filesystem::exists(dir.File("dane.xml")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("dane.xsl")));
  EXPECT_EQ(script->Unanswered(), 0);
}

TEST(ReportExport, PdfRoadWritesTheFile) {
  TempDir dir;
  ScopedScriptedDialogs script;
  script->Push(Choose("PDF"));
  script->PushFile(dir.File("raport.pdf"));
  EXPECT_TRUE(ExportTable("T", "T", false, "", ValueList()));
  EXPECT_TRUE(FileToString(dir.File("raport.pdf")).starts_with("%PDF"));
}

// The chosen file is in a folder that does not exist. The write fails, an error message opens as
// the third dialog and is answered OK, LastError names the path, and ExportTable returns false
// instead of throwing.
TEST(ReportExport, FailedWriteIsShownNotThrown) {
  ScopedScriptedDialogs script;
  script->Push(Choose("HTM"));
  script->Push([](QDialog& d) {
    auto* fd = qobject_cast<QFileDialog*>(&d);
    fd->selectFile("/nonexistent-folder/r.html");
    return int(QDialog::Accepted);
  });
  script->PushPress("OK");
  EXPECT_FALSE(ExportTable("T", "T", false, "", ValueList()));
  ASSERT_EQ(script->Titles().size(), 3u);
  EXPECT_NE(LastError().find("/nonexistent-folder/r.html"), std::string::npos);
}

// Of the two fields only NAME is offered, the one whose last member is true. The clipboard shows
// its caption "Nazwa" and its DisplayText "Ala".
TEST(ReportExport, DataSetOffersVisibleColumnsOnly) {
  struct Source : TRecordSource {
    std::vector<TRecordField> fields{{"ID", "Nr", 10, 4, false}, {"NAME", "Nazwa", 50, 20, true}};
    const std::vector<TRecordField>& Fields() const override { return fields; }
    int RecordCount() const override { return 1; }
    std::string DisplayText(int, int field) const override { return field == 0 ? "7" : "Ala"; }
  } source;
  ScopedScriptedDialogs script;
  int offered = -1;
  // The wrapper counts the CLB entries the dialog offers, then answers with Choose like the other
  // tests.
  script->Push([&](QDialog& d) {
    offered = d.findChild<QListWidget*>("CLB")->count();
    return Choose("CLIPB")(d);
  });
  EXPECT_TRUE(ExportFromDataSet("T", "T", false, "", nullptr, source));
  EXPECT_EQ(offered, 1);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "T\r\n\r\n\tNazwa\r\n\tAla\r\n");
}

}  // namespace
}  // namespace plenvu
