#pragma once

#include <string>
#include <vector>

#include <QString>

class QKeyEvent;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

namespace plenvu {

class TQelListBox;
class TQelListView;
class TQelValueListEditor;

// The search text, one for the whole program; set only by a non-empty entry.
std::string& SearchText();
// Asks for the search text; true when the answer is not empty.
bool SearchPrompt();

// Each asks for the text first when none is kept, and does nothing when it
// stays empty; true when an occurrence was found and selected.
bool FindInMemo(QPlainTextEdit& memo);
bool FindInValueList(TQelValueListEditor& grid);
bool FindInListBox(TQelListBox& box);
bool FindInListView(TQelListView& view);
// From the caret to the end; when nothing is found there and the caret is past
// the start, asks whether to search again from the start.
bool FindInRichEdit(QTextEdit& edit);
// Searches whichever of the above `content` is.
bool FindInContent(QWidget& content);

// Where the memo search lands: the next occurrence after the selection, then
// once more from the start when the selection is not at the start; -1 when none.
int NextMemoMatch(const QString& text, int sel_start, int sel_length, const QString& what);

// The value-list search as a pure step over the grid's rows (0-based data
// rows, column 0 key, 1 value).
struct ValueListCursor {
  int row = -1;
  int column = 1;
};
struct ValueListRow {
  QString key, value;
  bool selectable = true;
};
struct ValueListFind {
  bool found = false;
  bool beep = false;
  ValueListCursor cursor;
};
ValueListFind FindInRows(const std::vector<ValueListRow>& rows, ValueListCursor cursor, const QString& what,
                         bool keys_editable);

// The search keys of the report windows: Ctrl+F asks and searches, Ctrl+L and
// Enter search again.
enum class SearchKey { None, Ask, Next };
SearchKey SearchKeyOf(const QKeyEvent& e);
// Runs the search for a search key on `content`; true when the key was one (it is then consumed).
bool HandleSearchKey(QWidget& content, const QKeyEvent& e);

}  // namespace plenvu
