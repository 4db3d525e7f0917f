/*
 * Implements one program-wide "find next" over the content widgets of the report windows. The
 * search text lives in SearchText and is changed only by SearchPrompt. Each FindIn function makes
 * sure a text exists and then searches case-insensitively from just after the current selection,
 * wrapping to the start and moving the widget's selection to the hit. FindInContent picks the
 * function by widget type. HandleSearchKey maps Ctrl+F, Ctrl+L and Enter onto it inside
 * GuardEvent. The memo and value-list searches keep their position logic in pure steps,
 * NextMemoMatch and FindInRows.
 */
#include "framework/report/text_search.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "framework/notify_event.h"
#include "framework/dialogs/input_dialogs.h"
#include "framework/dialogs/message_dialog.h"
#include "framework/controls/list_box.h"
#include "framework/report/list_view.h"
#include "framework/report/report_copy.h"
#include "framework/report/value_list_editor.h"
#include "platform/system.h"

namespace plenvu {
namespace {

QString Wanted() { return QString::fromStdString(SearchText()); }

bool HaveSearchText() {
  // Prompts only when the text is empty. A cancelled or empty answer leaves it empty, and the
  // caller then skips the search.
  if (SearchText().empty()) SearchPrompt();
  return !SearchText().empty();
}

bool Contains(const QString& text, const QString& what) { return text.contains(what, Qt::CaseInsensitive); }

// The list search shared by the list box and the list view: after the
// selected entry, then from the first; a beep when nothing matches.
int FindInEntries(int count, int selected, const std::function<QString(int)>& text) {
  // With fewer than two entries nothing is searched: the result is -1 and there is no beep.
  if (count < 2) return -1;
  // No selection acts like entry 0 being selected. The second loop scans all entries, so the
  // selected one can still match. Example: count 5, selected 2 checks 3 and 4, then 0 through 4.
  if (selected < 0) selected = 0;
  const QString what = Wanted();
  for (int i = selected + 1; i < count; ++i)
    if (Contains(text(i), what)) return i;
  for (int i = 0; i < count; ++i)
    if (Contains(text(i), what)) return i;
  Beep();
  return -1;
}

}  // namespace

std::string& SearchText() {
  // A function-local static, shared by every window and kept between searches.
  static std::string text;
  return text;
}

bool SearchPrompt() {
  const std::string answer = InputText("Szukany tekst: ", SearchText(), 255);
  // An empty answer, whether cancelled or cleared, keeps the previous text.
  if (!answer.empty()) SearchText() = answer;
  return !answer.empty();
}

int NextMemoMatch(const QString& text, int sel_start, int sel_length, const QString& what) {
  if (what.isEmpty()) return -1;
  // Starting at the selection's end skips the current hit. Example: in "abcabc" with 0..3
  // selected, "abc" is found at 3.
  int found = int(text.indexOf(what, sel_start + sel_length, Qt::CaseInsensitive));
  // No wrap is needed when the selection starts at 0, because the first search already covered the
  // whole text.
  if (found < 0 && sel_start > 0) found = int(text.indexOf(what, 0, Qt::CaseInsensitive));
  return found;
}

bool FindInMemo(QPlainTextEdit& memo) {
  if (!HaveSearchText()) return false;
  const QTextCursor c = memo.textCursor();
  const QString what = Wanted();
  const int at = NextMemoMatch(memo.toPlainText(), c.selectionStart(), c.selectionEnd() - c.selectionStart(), what);
  if (at < 0) return false;
  QTextCursor select(memo.document());
  select.setPosition(at);
  // The anchor stays at the match start and the cursor moves to its end, so the whole occurrence
  // is selected.
  select.setPosition(at + int(what.size()), QTextCursor::KeepAnchor);
  memo.setTextCursor(select);
  return true;
}

ValueListFind FindInRows(const std::vector<ValueListRow>& rows, ValueListCursor cursor, const QString& what,
                         bool keys_editable) {
  ValueListFind out;
  out.cursor = cursor;
  const int n = int(rows.size());
  if (n == 0) {
    out.beep = true;
    return out;
  }
  // A row outside the grid, such as -1 when no cell is current, starts the search at row 0.
  if (cursor.row < 0 || cursor.row >= n) cursor.row = 0;
  out.cursor = cursor;
  // A match in the key is followed by the match in the value of the same row.
  if (cursor.column == 0 && Contains(rows[std::size_t(cursor.row)].value, what)) {
    out.cursor.column = 1;
    out.found = true;
    return out;
  }
  // Matching the joined "key=value" lets a pattern span the "=". Rows that cannot be selected are
  // skipped.
  auto matches = [&](int r) {
    const ValueListRow& row = rows[std::size_t(r)];
    return row.selectable && Contains(row.key + "=" + row.value, what);
  };
  int hit = -1;
  // Rows after the current one come first, then 0 through the current row, so the current row
  // itself is tried last.
  for (int r = cursor.row + 1; r < n && hit < 0; ++r)
    if (matches(r)) hit = r;
  for (int r = 0; r <= cursor.row && hit < 0; ++r)
    if (matches(r)) hit = r;
  if (hit < 0) {
    out.beep = true;
    return out;
  }
  out.found = true;
  out.cursor.row = hit;
  // The key column is chosen only when keys are editable and the key itself contains the text.
  // Otherwise the cursor lands on the value, even for a match in the key or across the "=".
  out.cursor.column = keys_editable && Contains(rows[std::size_t(hit)].key, what) ? 0 : 1;
  return out;
}

bool FindInValueList(TQelValueListEditor& grid) {
  if (!HaveSearchText()) return false;
  std::vector<ValueListRow> rows;
  for (int r = 0; r < grid.rowCount(); ++r)
    rows.push_back({QString::fromStdString(grid.Key(r)), QString::fromStdString(grid.Value(r)), grid.RowSelectable(r)});
  // Read-only keys pass column 1, so the key-then-value step in FindInRows never fires for them.
  const ValueListFind f =
      FindInRows(rows, {grid.currentRow(), grid.KeysEditable() ? grid.currentColumn() : 1}, Wanted(), grid.KeysEditable());
  if (f.beep) Beep();
  // Applied even when nothing matched, so a grid with no current row moves to row 0.
  if (f.cursor.row >= 0 && f.cursor.row < grid.rowCount()) grid.setCurrentCell(f.cursor.row, f.cursor.column);
  return f.found;
}

bool FindInListBox(TQelListBox& box) {
  if (!HaveSearchText()) return false;
  const int hit = FindInEntries(box.count(), box.currentRow(), [&box](int i) { return box.item(i)->text(); });
  if (hit < 0) return false;
  box.setCurrentRow(hit);
  return true;
}

bool FindInListView(TQelListView& view) {
  if (!HaveSearchText()) return false;
  const TQelListItem* selected = view.Selected();
  // At least one column, so a view without columns still searches column 0.
  const int columns = std::max(1, view.Columns().Count());
  const int hit = FindInEntries(view.Items().Count(), selected ? selected->Index() : -1, [&view, columns](int i) {
    QString all;
    // Cells are joined by tabs into one string per item, so a match spans cells only when the
    // pattern contains a tab.
    for (int c = 0; c < columns; ++c) all += QString::fromStdString(ListViewCellText(*view.Items()[i], c)) + '\t';
    return all;
  });
  if (hit < 0) return false;
  view.SetSelected(view.Items()[hit]);
  return true;
}

bool FindInRichEdit(QTextEdit& edit) {
  if (!HaveSearchText()) return false;
  const QString what = Wanted();
  const int from = edit.textCursor().selectionEnd();
  // The document search is case-insensitive by default, like the other searches, and starts at the
  // selection's end so the last hit is passed over.
  QTextCursor found = edit.document()->find(what, from);
  // A "no" answer, or a caret already at the start, ends with false.
  if (found.isNull() && from > 0 &&
      AskYesNo("Nie znaleziono \"" + SearchText() + "\"\rSzukać od początku ?"))
    found = edit.document()->find(what, 0);
  if (found.isNull()) return false;
  edit.setTextCursor(found);
  return true;
}

bool FindInContent(QWidget& content) {
  if (auto* memo = qobject_cast<QPlainTextEdit*>(&content)) return FindInMemo(*memo);
  if (auto* rich = qobject_cast<QTextEdit*>(&content)) return FindInRichEdit(*rich);
  if (auto* grid = qobject_cast<TQelValueListEditor*>(&content)) return FindInValueList(*grid);
  if (auto* box = qobject_cast<TQelListBox*>(&content)) return FindInListBox(*box);
  if (auto* view = qobject_cast<TQelListView*>(&content)) return FindInListView(*view);
  // Any other widget type returns false without prompting.
  return false;
}

SearchKey SearchKeyOf(const QKeyEvent& e) {
  // The keypad flag is masked so keypad Enter counts the same as Return with no modifiers.
  const auto mods = e.modifiers() & ~Qt::KeypadModifier;
  if (mods == Qt::ControlModifier && e.key() == Qt::Key_F) return SearchKey::Ask;
  if (mods == Qt::ControlModifier && e.key() == Qt::Key_L) return SearchKey::Next;
  if (mods == Qt::NoModifier && (e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter)) return SearchKey::Next;
  return SearchKey::None;
}

bool HandleSearchKey(QWidget& content, const QKeyEvent& e) {
  const SearchKey key = SearchKeyOf(e);
  if (key == SearchKey::None) return false;
  GuardEvent([&] {
    // After Ctrl+F the search runs even when the prompt was cancelled, with the text kept before.
    if (key == SearchKey::Ask) SearchPrompt();
    FindInContent(content);
  });
  // True for any search key, even when nothing is found, so the caller consumes the key.
  return true;
}

}  // namespace plenvu
