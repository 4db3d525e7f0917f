/*
 * Tests the document-properties dialog in three layers: the free functions that turn typed text
 * into stored values, the check for a missing required value, and the TFormPropertyDlg form with
 * its in-cell editors, copy and paste. ScopedScriptedDialogs answers modal dialogs in the order
 * answers were pushed, and records each dialog's title and text. So a test pushes an answer before
 * the call that opens the dialog, including warnings raised from inside another answer. CursorSnap
 * and FlashWaitScale are global switches set before the dialogs run; the copy/paste test sets
 * FlashWaitScale back to 1 at its end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "framework/dialogs/dialog_service.h"
#include "framework/dialogs/flash_message.h"
#include "framework/dialogs/message_dialog.h"
#include "framework/report/property_dialog.h"
#include "framework/report/value_list_editor.h"

namespace plenvu {
namespace {

// The cases cover each conversion. Comma decimals become dots, integers are trimmed, and money is
// kept to two decimals ("12,5" as M stores "12.50"). Logical and B values map to T or N, and
// day.month.year dates become year-month-day. An unparseable date, an S value and an empty type
// are all stored exactly as typed, blanks included.
TEST(PropertyDialog, NormalisedValues) {
  struct {
    const char* type;
    const char* text;
    const char* stored;
  } cases[] = {
      {"F", "1,50", "1.5"},  {"I", " 7 ", "7"},      {"M", "12,5", "12.50"},          {"L", "yes", "T"},
      {"B", "0", "N"},       {"D", "05.03.2026", "2026-03-05"}, {"D", "zły", "zły"}, {"S", "Kraków", "Kraków"},
      {"", " x ", " x "},
  };
  for (auto& c : cases) EXPECT_EQ(NormalizePropertyValue(c.type, c.text), c.stored) << c.type << c.text;
}

// Text counts as missing when it is empty or only blanks. Numeric types count zero ("0,0") and
// unparseable text ("abc") as missing. A literal "0" counts as present for T and S.
TEST(PropertyDialog, RequiredValues) {
  struct {
    const char* type;
    const char* value;
    bool missing;
  } cases[] = {{"T", "", true},   {"T", "  ", true},  {"T", "0", false}, {"F", "0,0", true},
               {"M", "0.5", false}, {"I", "abc", true}, {"I", "3", false}, {"S", "0", false}};
  for (auto& c : cases) EXPECT_EQ(RequiredValueMissing(c.type, c.value), c.missing) << c.type << c.value;
}

// Rows 0 and 1 are required, since the test below expects warnings for both. Row 2 is read-only,
// and row 4 offers two list choices for its combo editor.
std::vector<TDocProperty> Document() {
  return {{"Nazwa", "T", "", true, false, {}},
          {"Kwota", "M", "0", true, false, {}},
          {"Id", "I", "5", false, true, {}},
          {"Gotowe", "L", "N", false, false, {}},
          {"Miasto", "S", "", false, false, {"Kraków", "Gdańsk"}},
          {"Data", "D", "", false, false, {}}};
}

TEST(PropertyDialog, RequiredCheckThenOk) {
  CursorSnap() = false;
  ScopedScriptedDialogs script;
  std::vector<TDocProperty> props = Document();
  // Each click on OK while a required value is empty opens a warning inside click(), so the "OK"
  // press for it is pushed first. The form then moves the cursor to the offending row. The third
  // click meets no warning, so nothing is pushed before it and the form closes with its result.
  script->Push([&script](QDialog& d) {
    auto& form = static_cast<TFormPropertyDlg&>(d);
    QPushButton* ok = form.findChild<QPushButton*>("BOK");
    script->PushPress("OK");
    ok->click();
    EXPECT_EQ(form.vle->currentRow(), 0);
    form.vle->SetValue(0, "Faktura");
    script->PushPress("OK");
    ok->click();
    EXPECT_EQ(form.vle->currentRow(), 1);
    form.vle->SetValue(1, "12,5");
    ok->click();
    return form.result();
  });
  // The recorded titles are the form, then one warning per failed OK. The stored money value comes
  // out normalised, "12,5" becoming "12.50".
  EXPECT_EQ(EditDocumentProperties(props), mrOk);
  EXPECT_EQ(script->Titles(), (std::vector<std::string>{"Własności dokumentu", "Uwaga", "Uwaga"}));
  EXPECT_EQ(script->Texts()[1], "Wartość wymagana: Nazwa");
  EXPECT_EQ(script->Texts()[2], "Wartość wymagana: Kwota");
  EXPECT_EQ(props[0].value, "Faktura");
  EXPECT_EQ(props[1].value, "12.50");

  // Pressing Anuluj returns mrCancel and leaves the vector's values as they were.
  script->PushPress("Anuluj");
  std::vector<TDocProperty> untouched = Document();
  EXPECT_EQ(EditDocumentProperties(untouched), mrCancel);
  EXPECT_EQ(untouched[1].value, "0");
}

// The editor is chosen by type: a line edit for T and M, a check box for L, a combo for a row with
// choices, and a date edit for D. A change made in an open editor is committed when the cursor
// moves on. So the ticked box reads back as "T" and combo index 1 as "Gdańsk".
TEST(PropertyDialog, InCellEditorsByType) {
  TFormPropertyDlg form(Document());
  form.show();  // a view opens editors only while it is shown
  struct {
    int row;
    const char* editor;
  } cases[] = {{0, "QLineEdit"}, {1, "QLineEdit"}, {3, "QCheckBox"}, {4, "QComboBox"}, {5, "QDateEdit"}};
  for (auto& c : cases) {
    form.vle->setCurrentCell(c.row, 1);  // the editor opens on the cell the cursor moves to
    QWidget* editor = form.vle->indexWidget(form.vle->model()->index(c.row, 1));
    ASSERT_NE(editor, nullptr) << c.row;
    EXPECT_TRUE(editor->inherits(c.editor)) << editor->metaObject()->className();
    if (auto* check = qobject_cast<QCheckBox*>(editor)) check->setChecked(true);
    if (auto* combo = qobject_cast<QComboBox*>(editor)) combo->setCurrentIndex(1);
  }
  form.vle->setCurrentCell(2, 1);  // read-only: no editor
  EXPECT_EQ(form.vle->indexWidget(form.vle->model()->index(2, 1)), nullptr);
  EXPECT_EQ(form.vle->Value(3), "T");
  EXPECT_EQ(form.vle->Value(4), "Gdańsk");
  EXPECT_EQ(form.vle->Value(5), "");  // leaving an empty date keeps it empty
}

// Pasted text is name=value lines split on CRLF. "kwota" still fills "Kwota", so names match
// regardless of case. Id keeps 5 because its row is read-only. The editor open on row 0 is closed
// by the paste, so it cannot write its old text back over "Jan".
TEST(PropertyDialog, CopyAndPaste) {
  CursorSnap() = false;
  FlashWaitScale() = 0;
  ScopedScriptedDialogs script;
  TFormPropertyDlg form(Document());
  form.show();
  form.vle->setCurrentCell(0, 1);  // an editor open on a cell that the paste fills
  QApplication::clipboard()->setText("Nazwa=Jan\r\nId=9\r\nkwota=3");
  form.LPasteClick();
  EXPECT_EQ(form.vle->Value(0), "Jan");
  EXPECT_EQ(form.vle->Value(1), "3");
  EXPECT_EQ(form.vle->Value(2), "5");  // read-only rows keep their value
  EXPECT_EQ(form.vle->indexWidget(form.vle->model()->index(0, 1)), nullptr);
  form.vle->setCurrentCell(2, 1);
  form.LCopyRekClick();
  EXPECT_EQ(QApplication::clipboard()->text(), "Id=5");

  // With no rows, copying shows the "Brak danych" message, answered by the pushed OK, and then
  // throws AbortCommand.
  TFormPropertyDlg empty({});
  script->PushPress("OK");
  EXPECT_THROW(empty.LCopyRekClick(), AbortCommand);
  EXPECT_EQ(script->Texts().back(), "Brak danych");
  FlashWaitScale() = 1;
}

}  // namespace
}  // namespace plenvu
