#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include "framework/dialogs/dialog_service.h"
#include "framework/controls/list_box.h"
#include "framework/report/list_view.h"
#include "framework/report/rtf_text.h"
#include "framework/report/text_search.h"
#include "framework/report/value_list_editor.h"

namespace plenvu {
namespace {

TEST(TextSearch, MemoLandingTable) {
  const QString text = "Foo bar FOO baz";
  struct {
    int sel_start, sel_length;
    const char* what;
    int expected;
  } cases[] = {
      {0, 0, "foo", 0},    // from the caret at the start
      {0, 3, "foo", 8},    // after the selection
      {8, 3, "foo", 0},    // wraps when the selection is not at the start
      {15, 0, "baz", 12},  // the only occurrence before the caret
      {0, 3, "Foo bar", -1},  // the start is not wrapped to again
      {5, 0, "qux", -1},
      {3, 0, "", -1},
  };
  for (auto& c : cases) EXPECT_EQ(NextMemoMatch(text, c.sel_start, c.sel_length, c.what), c.expected) << c.what;
}

TEST(TextSearch, MemoPromptWrapAndCase) {
  ScopedScriptedDialogs script;
  SearchText().clear();
  QPlainTextEdit memo;
  memo.setPlainText("alfa BETA gamma");

  // Ctrl+F cancelled on first use keeps the text empty, so its search asks once more.
  script->PushPress("Anuluj");
  script->PushPress("Anuluj");
  EXPECT_TRUE(HandleSearchKey(memo, QKeyEvent(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier, "\x06")));
  EXPECT_EQ(SearchText(), "");
  script->PushText("beta");
  EXPECT_TRUE(HandleSearchKey(memo, QKeyEvent(QEvent::KeyPress, Qt::Key_L, Qt::ControlModifier, "\x0c")));
  EXPECT_EQ(script->Titles(), (std::vector<std::string>{"Podaj", "Podaj", "Podaj"}));
  EXPECT_EQ(memo.textCursor().selectedText(), "BETA");

  // The only occurrence before the caret: found by wrapping, and again.
  QTextCursor end(memo.document());
  end.movePosition(QTextCursor::End);
  memo.setTextCursor(end);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(FindInMemo(memo));
    EXPECT_EQ(memo.textCursor().selectionStart(), 5);
  }
  // No occurrence: nothing changes.
  SearchText() = "delta";
  EXPECT_FALSE(FindInMemo(memo));
  EXPECT_EQ(memo.textCursor().selectedText(), "BETA");
  EXPECT_EQ(script->Unanswered(), 0);

  EXPECT_FALSE(HandleSearchKey(memo, QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a")));
  EXPECT_EQ(SearchKeyOf(QKeyEvent(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier)), SearchKey::Next);
  EXPECT_EQ(SearchKeyOf(QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier)), SearchKey::None);
  SearchText().clear();
}

TEST(TextSearch, ValueListSteps) {
  const std::vector<ValueListRow> rows = {{"a", "x"}, {"foo", "foo"}, {"b", "y"}, {"c", "foo2"}};
  struct {
    ValueListCursor from;
    bool keys_editable;
    ValueListCursor to;
    bool found;
  } cases[] = {
      // Keys editable: key of row 2, then its value, then the next row's value.
      {{0, 0}, true, {1, 0}, true},
      {{1, 0}, true, {1, 1}, true},
      {{1, 1}, true, {3, 1}, true},
      {{3, 1}, true, {1, 0}, true},  // wraps from the first row
      // Keys not editable: the value column stays current and the search moves on at once.
      {{0, 1}, false, {1, 1}, true},
      {{1, 1}, false, {3, 1}, true},
      {{-1, 1}, false, {1, 1}, true},  // no row current: from the first
  };
  for (auto& c : cases) {
    const ValueListFind f = FindInRows(rows, c.from, "FOO", c.keys_editable);
    EXPECT_EQ(f.found, c.found);
    EXPECT_EQ(f.cursor.row, c.to.row) << c.from.row << "," << c.from.column;
    EXPECT_EQ(f.cursor.column, c.to.column) << c.from.row << "," << c.from.column;
    EXPECT_FALSE(f.beep);
  }
  EXPECT_TRUE(FindInRows({}, {}, "a", false).beep);
  EXPECT_TRUE(FindInRows(rows, {0, 1}, "zzz", false).beep);
  // One data row is searched too.
  EXPECT_TRUE(FindInRows({{"k", "v"}}, {0, 1}, "v", false).found);
  // Rows that cannot be selected are passed over.
  EXPECT_EQ(FindInRows({{"a", "x"}, {"b", "foo", false}, {"c", "foo"}}, {0, 1}, "foo", false).cursor.row, 2);
}

TEST(TextSearch, ValueListGridAndLists) {
  ScopedScriptedDialogs script;
  SearchText() = "kod";
  TQelValueListEditor grid;
  grid.SetLines({"Artist=Jan", "Kod=123", "Copyright=kod autora"});
  grid.setCurrentCell(0, 1);
  EXPECT_TRUE(FindInValueList(grid));
  EXPECT_EQ(grid.currentRow(), 1);
  EXPECT_EQ(grid.currentColumn(), 1);
  EXPECT_TRUE(FindInValueList(grid));
  EXPECT_EQ(grid.currentRow(), 2);

  TQelListBox box;
  for (const char* s : {"jeden", "dwa kod", "trzy", "kod cztery"}) box.AddItem(s);
  EXPECT_TRUE(FindInListBox(box));
  EXPECT_EQ(box.currentRow(), 1);
  EXPECT_TRUE(FindInListBox(box));
  EXPECT_EQ(box.currentRow(), 3);
  EXPECT_TRUE(FindInListBox(box));
  EXPECT_EQ(box.currentRow(), 1);

  TQelListView view;
  view.SetViewStyle(TViewStyle::vsReport);
  view.Columns().Add()->SetCaption("Nazwa");
  view.Columns().Add()->SetCaption("Opis");
  for (const char* s : {"a", "b", "c"}) view.Items().Add()->SetCaption(s);
  view.Items()[2]->AddSubItem("z KODEM");
  EXPECT_TRUE(FindInListView(view));
  EXPECT_EQ(view.Selected(), view.Items()[2]);
  EXPECT_EQ(script->Unanswered(), 0);
  SearchText().clear();
}

// The rich-text editor: from the caret to the end, then, asked, from the start.
TEST(TextSearch, RichEditFindsFromTheCaretAndAsksToStartOver) {
  ScopedScriptedDialogs script;
  QTextEdit edit;
  LoadRichText(R"({\rtf1 Ala ma {\b KOTA}\par a kot ma Al\'ea})", edit);
  SearchText() = "kot";
  const auto ctrlL = [&] {
    return HandleSearchKey(edit, QKeyEvent(QEvent::KeyPress, Qt::Key_L, Qt::ControlModifier, "\x0c"));
  };
  EXPECT_TRUE(ctrlL());
  EXPECT_EQ(edit.textCursor().selectedText(), "KOT");
  EXPECT_EQ(edit.textCursor().selectionStart(), 7);
  EXPECT_TRUE(ctrlL());
  EXPECT_EQ(edit.textCursor().selectionStart(), 14);
  // Past the last one: asked; "Tak" starts over, "Nie" leaves the selection.
  script->PushPress("Tak");
  EXPECT_TRUE(ctrlL());
  EXPECT_EQ(edit.textCursor().selectionStart(), 7);
  ASSERT_EQ(script->Texts().size(), 1u);
  EXPECT_EQ(script->Titles().at(0), "Pytanie");
  EXPECT_EQ(script->Texts().at(0), "Nie znaleziono \"kot\"\rSzukać od początku ?");
  EXPECT_TRUE(FindInRichEdit(edit));
  script->PushPress("Nie");
  EXPECT_FALSE(FindInRichEdit(edit));
  EXPECT_EQ(edit.textCursor().selectionStart(), 14);
  EXPECT_EQ(script->Pending(), 0u);

  // From the very start nothing is asked; case is ignored, Polish letters too.
  SearchText() = "ALĘ";
  edit.setTextCursor(QTextCursor(edit.document()));
  EXPECT_TRUE(FindInRichEdit(edit));
  EXPECT_EQ(edit.textCursor().selectedText(), "Alę");
  SearchText() = "pies";
  edit.setTextCursor(QTextCursor(edit.document()));
  EXPECT_FALSE(FindInRichEdit(edit));
  EXPECT_EQ(script->Titles().size(), 2u);
}

// A rich text written with the program's own UTF-8 strings is found by what it says.
TEST(TextSearch, RichEditFindsPolishLettersOfARawUtf8Document) {
  ScopedScriptedDialogs script;
  QTextEdit edit;
  LoadRichText(R"({\rtf1 Stopka {\b wyśrodkowana}\par})", edit);
  SearchText() = "środ";
  EXPECT_TRUE(FindInRichEdit(edit));
  EXPECT_EQ(edit.textCursor().selectedText(), "środ");
  EXPECT_EQ(edit.textCursor().selectionStart(), 9);
  EXPECT_EQ(script->Pending(), 0u);
}

}  // namespace
}  // namespace plenvu
