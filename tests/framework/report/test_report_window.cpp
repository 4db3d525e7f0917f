/*
 * Drives the property-editing dialog, the text report window and the text list editor through
 * ScopedScriptedDialogs. Each test pushes handlers, file names, texts or button presses, and the
 * code under test consumes them in the order pushed as it opens dialogs, file pickers and message
 * boxes. Handlers find widgets by object name, type into grid cells through the real in-cell
 * editor and press buttons by caption. The test then checks the returned result, the TProps text,
 * the clipboard or the written files. Quick shortens flash messages and disables cursor snapping
 * for the duration of a test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "framework/dialogs/dialog_service.h"
#include "framework/dialogs/flash_message.h"
#include "framework/dialogs/message_dialog.h"
#include "framework/report/report_window.h"
#include "framework/report/value_list_editor.h"

namespace plenvu {
namespace {

// Sets the flash wait scale to 0 and turns cursor snapping off on construction; only the flash
// scale is set back to 1 when it is destroyed.
struct Quick {
  Quick() {
    FlashWaitScale() = 0;
    CursorSnap() = false;
  }
  ~Quick() { FlashWaitScale() = 1; }
};

// Joins every push button's caption in findChildren order, with mnemonic '&' removed and each
// caption followed by ';'.
std::string Captions(QDialog& d) {
  std::string out;
  for (QPushButton* b : d.findChildren<QPushButton*>()) out += b->text().remove('&').toStdString() + ";";
  return out;
}

// Finds the grid by the object name "VLE" and dereferences it without a null check, so the dialog
// must contain that grid.
TQelValueListEditor& Grid(QDialog& d) { return *d.findChild<TQelValueListEditor*>("VLE"); }

// Types into a cell through its in-cell editor, as a user would, and commits with Enter.
void TypeInto(TQelValueListEditor& grid, int row, int column, const QString& text) {
  grid.setCurrentCell(row, column);
  // The editor only exists after edit() opens it, and it is created as a child of the viewport,
  // which is where findChild looks for it.
  grid.edit(grid.model()->index(row, column));
  QLineEdit* editor = grid.viewport()->findChild<QLineEdit*>();
  // A failing ASSERT here returns only from this helper, not from the calling test.
  ASSERT_NE(editor, nullptr);
  editor->setText(text);
  QTest::keyClick(editor, Qt::Key_Return);
  // The delegate commits and closes the editor at the next event round.
  QCoreApplication::processEvents();
  // Deferred deletes are not run by processEvents, so without this the closed editor would remain
  // under the viewport and the next call's findChild could return it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Clicks every button whose caption matches, then returns whatever result the dialog holds
// afterwards.
int Press(QDialog& d, const QString& caption) {
  for (QPushButton* b : d.findChildren<QPushButton*>())
    if (b->text().remove('&') == caption) b->click();
  return d.result();
}

TProps ArtistCopyright() {
  TProps p;
  p.Add("Artist", "");
  p.Add("Copyright", "");
  return p;
}

TEST(EditPropsDialog, ButtonsByMode) {
  Quick quick;
  ScopedScriptedDialogs script;
  struct {
    bool read_only, pick_one;
    std::string buttons;
  } cases[] = {
      {false, false, "OK;Anuluj;"}, {false, true, "OK;Anuluj;"}, {true, false, "Zamknij;"}, {true, true, "OK;"}};
  for (auto& c : cases) {
    std::string seen;
    bool copy_link = false, save_link = true;
    script->Push([&](QDialog& d) {
      seen = Captions(d);
      copy_link = d.findChild<QLabel*>("LCopy") != nullptr;
      save_link = d.findChild<QLabel*>("LSave") != nullptr;
      return mrCancel;
    });
    TProps props = ArtistCopyright();
    EditPropsDialog("EXIF - Artist & Copyright", props, "Klucz", "Wartość", false, c.read_only, c.pick_one);
    EXPECT_EQ(seen, c.buttons) << c.read_only << c.pick_one;
    EXPECT_TRUE(copy_link);
    EXPECT_TRUE(save_link);
  }
  // The recorded title keeps its "&", since only button captions are stripped of it.
  EXPECT_EQ(script->Titles().front(), "EXIF - Artist & Copyright");
}

TEST(EditPropsDialog, OkTakesTheGridCancelKeepsTheProps) {
  Quick quick;
  ScopedScriptedDialogs script;
  for (const char* button : {"OK", "Anuluj"}) {
    TProps props = ArtistCopyright();
    script->Push([&](QDialog& d) {
      EXPECT_EQ(Grid(d).ItemCount(), 2);
      // The newline in the typed value is stored as a single space, as the saved text shows.
      TypeInto(Grid(d), 1, 1, "(c) Jan\nKowalski");
      return Press(d, button);
    });
    const int result = EditPropsDialog("EXIF", props, "Klucz", "Wartość", false, false, false);
    const bool ok = std::string(button) == "OK";
    EXPECT_EQ(result, ok ? mrOk : mrCancel);
    // SaveToText writes each pair as "key=value\r"; after Anuluj the typed value must not reach
    // props.
    EXPECT_EQ(props.SaveToText(), ok ? "Artist=\rCopyright=(c) Jan Kowalski\r" : "Artist=\rCopyright=\r");
  }
}

TEST(EditPropsDialog, SaveLinkExportsTheGrid) {
  Quick quick;
  ScopedScriptedDialogs script;
  const auto path = std::filesystem::temp_directory_path() / "plenvu_vle_export.txt";
  // The fixed temp path is removed first, so a file left by an earlier run cannot make the check
  // pass.
  std::filesystem::remove(path);
  TProps props;
  props.Add("Make", "Canon");
  // Three scripted answers are used in turn: the property dialog clicks the save link, the
  // column-and-format dialog picks TXT, and the file dialog returns the path.
  script->Push([](QDialog& d) {
    d.findChild<TLinkLabel*>("LSave")->Click();
    return mrCancel;
  });
  script->Push([](QDialog& d) {  // the export's column and format choice
    d.findChild<QRadioButton*>("TXT")->setChecked(true);
    return Press(d, "OK");
  });
  script->PushFile(path.string());
  EditPropsDialog("EXIF Tag", props, "Klucz", "Warto", false, true, false);
  EXPECT_EQ(script->Titles(), (std::vector<std::string>{"EXIF Tag", "Kolumny raportu", "Zapisz jako"}));
  // The export uses the dialog title as the report title and the two captions as its header.
  EXPECT_EQ(FileToString(path.string()), "EXIF Tag\r\n\r\n\tKlucz\tWarto\r\n\tMake\tCanon\r\n");
  std::filesystem::remove(path);
}

TEST(EditPropsDialog, NothingToShow) {
  ScopedScriptedDialogs script;
  TProps empty;
  // With no pairs no dialog opens and mrCancel comes back, which is why no Quick is needed here.
  EXPECT_EQ(EditPropsDialog("x", empty, "K", "W", false, false, false), mrCancel);
  EXPECT_TRUE(script->Titles().empty());
}

TEST(EditPropsDialog, CtrlHomeMovesThePairToTheTop) {
  Quick quick;
  ScopedScriptedDialogs script;
  TProps props;
  for (const char* k : {"a", "b", "c", "d"}) props.Add(k, std::string(k) + "1");
  script->Push([](QDialog& d) {
    TQelValueListEditor& grid = Grid(d);
    grid.setCurrentCell(2, 1);
    // Ctrl+Home on row 2 moves the pair "c" to the top and makes row 0 current.
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid.currentRow(), 0);
    // Row 3 is still "d" after the move; the "=" key is refused, then "e" renames it while its
    // value "d1" is kept.
    TypeInto(grid, 3, 0, "x=y");  // a key holding "=" is refused
    TypeInto(grid, 3, 0, "e");
    return Press(d, "OK");
  });
  EXPECT_EQ(EditPropsDialog("x", props, "K", "W", true, false, false), mrOk);
  EXPECT_EQ(props.SaveToText(), "c=c1\ra=a1\rb=b1\re=d1\r");
}

TEST(EditPropsDialog, PickOne) {
  Quick quick;
  ScopedScriptedDialogs script;
  TProps props;
  for (const char* k : {"a", "b", "c"}) props.Add(k, "v");
  script->Push([](QDialog& d) {
    // In pick-one mode, OK keeps only the pair on the current row.
    Grid(d).setCurrentCell(1, 1);
    return Press(d, "OK");
  });
  EXPECT_EQ(EditPropsDialog("x", props, "K", "W", false, true, true), mrOk);
  EXPECT_EQ(props.SaveToText(), "b=v\r");

  // OK with no row current: the list is left as it was.
  props.Add("z", "w");
  script->Push([](QDialog& d) {
    // Clearing the current cell turns OK into mrCancel and leaves props untouched.
    Grid(d).setCurrentCell(-1, -1);
    return Press(d, "OK");
  });
  EXPECT_EQ(EditPropsDialog("x", props, "K", "W", false, true, true), mrCancel);
  EXPECT_EQ(props.SaveToText(), "b=v\rz=w\r");
}

TEST(EditPropsDialog, FlagsReadOnlyRowsAndTypedValues) {
  Quick quick;
  ScopedScriptedDialogs script;
  TProps flags;
  flags.Add("Id", "R");
  flags.Add("Scale", "F");
  flags.Add("Count", "I");
  flags.Add("On", "L");
  flags.Add("Name", "S3");
  TProps props;
  for (const char* k : {"Id", "Scale", "Count", "On", "Name"}) props.Add(k, "");
  script->Push([](QDialog& d) {
    TQelValueListEditor& grid = Grid(d);
    EXPECT_EQ(grid.currentRow(), 1);  // the first row not flagged "R"
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(grid.currentRow(), 1);  // "R" rows cannot be selected
    // Asking for the R row redirects the current cell to row 1, column 1.
    grid.setCurrentCell(0, 0);
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.currentColumn(), 1);
    TypeInto(grid, 1, 1, "1,5");
    TypeInto(grid, 2, 1, " 42 ");
    TypeInto(grid, 3, 1, "yes");
    TypeInto(grid, 4, 1, "Kowalski");
    return Press(d, "OK");
  });
  EXPECT_EQ(EditPropsDialog("x", props, "K", "W", false, false, false, &flags), mrOk);
  EXPECT_EQ(props.SaveToText(), "Id=\rScale=1.5\rCount=42\rOn=T\rName=Kow\r");
}

TEST(EditPropsDialog, CommittedCellText) {
  struct {
    int column;
    const char* typed;
    const char* code;
    std::optional<std::string> stored;
  } cases[] = {
      {0, "Artist", "", "Artist"},     {0, "a=b", "", std::nullopt},  {1, "a=b", "", "a=b"},
      {1, "a\r\nb", "", "a  b"},       {1, "2,25", "F", "2.25"},      {1, "7", "R", "7"},
      {0, "line\nbreak", "", "line break"},
  };
  // A result of nullopt means the text is refused: "=" is refused only in column 0, CR LF becomes
  // two blanks and a lone LF one blank, F swaps the comma for a point, and R does not block this
  // function.
  for (auto& c : cases) EXPECT_EQ(CommittedCellText(c.column, c.typed, c.code), c.stored) << c.typed;
}

TEST(ReportWindow, TextWindowCopyAndSave) {
  Quick quick;
  ScopedScriptedDialogs script;
  const auto dir = std::filesystem::temp_directory_path() / "plenvu_report_window";
  // The fixed folder is wiped and recreated, so the final count of entries sees only what this
  // test wrote.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string saved = (dir / "klawisze.txt").string();

  script->Push([&](QDialog& d) {
    auto& form = static_cast<TFormRapDlg&>(d);
    EXPECT_EQ(form.size(), QSize(600, 414));
    EXPECT_EQ(Captions(d), "Zamknij;");
    auto* memo = d.findChild<QPlainTextEdit*>("Memo");
    EXPECT_TRUE(memo->isReadOnly());
    // The memo shows CRLF as plain line breaks and drops the trailing one, and copying puts CRLF
    // back without it.
    EXPECT_EQ(memo->toPlainText(), "Strzałki: obrót\nK: kadr");
    form.LCopyClick();
    EXPECT_EQ(QApplication::clipboard()->text(), "Strzałki: obrót\r\nK: kadr");
    // The three save clicks meet the three pushed file names in order: "" cancels, the second path
    // writes, and the third lies in a missing folder, which brings up an error box answered by
    // PushPress.
    form.LSaveClick();  // cancelled: nothing written
    form.LSaveClick();
    form.LSaveClick();  // a folder that does not exist: an error box
    return Press(d, "Zamknij");
  });
  script->PushFile("");
  script->PushFile(saved);
  script->PushFile((dir / "brak" / "x.txt").string());
  script->PushPress("OK");
  ShowTextWindow("Klawiszologia", "Strzałki: obrót\r\nK: kadr\r\n");
  EXPECT_EQ(script->Titles().back(), "Błąd");
  // Unanswered() of 0 means every pushed answer was consumed.
  EXPECT_EQ(script->Unanswered(), 0);
  EXPECT_EQ(FileToString(saved), "Strzałki: obrót\r\nK: kadr\r\n");
  // Only the one successful save may exist in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST(ReportWindow, CopyOfAnEmptyMemoStillFlashes) {
  Quick quick;
  ScopedScriptedDialogs script;
  bool flashed = false;
  script->Push([&](QDialog& d) {
    // Runs at the next event-loop pass and records whether a visible flash message reading
    // "Wykonano" exists at that moment.
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "FlashMessage" && w->isVisible() && w->findChild<QLabel*>()->text() == "Wykonano")
          flashed = true;
    });
    // The clipboard is filled first, so the later check proves the empty copy overwrote it.
    QApplication::clipboard()->setText("przedtem");
    static_cast<TFormRapDlg&>(d).LCopyClick();
    return mrCancel;
  });
  ShowTextWindow("Pusty", "");
  EXPECT_EQ(QApplication::clipboard()->text(), "");
  EXPECT_TRUE(flashed);
}

TEST(ReportWindow, TextListWindow) {
  Quick quick;
  ScopedScriptedDialogs script;
  script->Push([](QDialog& d) {
    EXPECT_EQ(d.size(), QSize(342, 290));
    auto* memo = d.findChild<QPlainTextEdit*>("Memo");
    EXPECT_FALSE(memo->isReadOnly());
    memo->appendPlainText("trzecia");
    return Press(d, "OK");
  });
  // Input lines separated by CR come back joined with CRLF, including the appended line, while
  // Anuluj returns "".
  EXPECT_EQ(ShowTextListWindow("EXIF", "a=1\rb=2", false), "a=1\r\nb=2\r\ntrzecia");
  script->PushPress("Anuluj");
  EXPECT_EQ(ShowTextListWindow("EXIF", "a=1", true), "");
  script->PushPress("OK");
  // An empty line in the middle survives the round trip.
  EXPECT_EQ(EditLinesWindow("EXIF", {"x", "", "y"}, true), (StringList{"x", "", "y"}));
  // TextLines splits on CRLF, CR or LF, and a trailing break adds no empty line, though "\r\n"
  // alone yields one empty line.
  EXPECT_EQ(TextLines("a\r\nb\rc\nd\n"), (StringList{"a", "b", "c", "d"}));
  EXPECT_EQ(TextLines("\r\n"), (StringList{""}));
}

TEST(ReportWindow, EnterInAnEditableMemoSearchesInsteadOfBreakingTheLine) {
  Quick quick;
  ScopedScriptedDialogs script;
  script->Push([](QDialog& d) {
    auto* memo = d.findChild<QPlainTextEdit*>("Memo");
    // Ctrl+F asks for the text, answered by PushText("BETA"), and the search finds "beta", so case
    // does not matter.
    QTest::keyClick(memo, Qt::Key_F, Qt::ControlModifier);  // asks: answered below
    EXPECT_EQ(memo->textCursor().selectedText(), "beta");
    QTest::keyClick(memo, Qt::Key_Return);
    // Enter moves to the next match: "alfa beta" is 9 characters and the block break takes
    // position 9, so the second "beta" starts at 10.
    EXPECT_EQ(memo->textCursor().selectionStart(), 10);
    EXPECT_EQ(d.result(), 0);  // Enter did not close the window
    return Press(d, "OK");
  });
  script->PushText("BETA");
  EXPECT_EQ(ShowTextListWindow("x", "alfa beta\rbeta", false), "alfa beta\r\nbeta");
  EXPECT_EQ(script->Unanswered(), 0);
}

}  // namespace
}  // namespace plenvu
