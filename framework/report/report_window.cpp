/*
 * Builds the modal report windows: a text memo, an editable list of lines, or a key/value grid,
 * each with "Kopiuj" and "Zapisz ..." link labels under the content. TFormRapDlg keeps one content
 * widget and filters its key presses for search and for Ctrl+Home row moving. Its link handlers
 * choose what to copy or save by testing the content widget's type. Memo and list box contents are
 * saved as text here, while grids and list views go to the report export. EditPropsDialog writes
 * back into the caller's TProps only when the dialog ends with OK.
 */
#include "framework/report/report_window.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <cmath>

#include "framework/dialogs/dialog_service.h"
#include "framework/dialogs/file_dialogs.h"
#include "framework/dialogs/flash_message.h"
#include "framework/notify_event.h"
#include "framework/controls/list_box.h"
#include "framework/report/list_view.h"
#include "framework/dialogs/message_dialog.h"
#include "framework/report/report_copy.h"
#include "framework/report/report_export_link.h"
#include "framework/report/text_search.h"
#include "framework/report/value_list_editor.h"
#include "framework/dialogs/window_place.h"

namespace plenvu {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The memo spans the form's full width at the given height. Lines are joined with '\n' for Qt, and
// SetContent makes the memo the widget that the key filter and link handlers act on.
QPlainTextEdit* NewMemo(TFormRapDlg& form, int height, const StringList& lines, bool read_only) {
  auto* memo = new QPlainTextEdit(&form);
  memo->setObjectName("Memo");
  memo->setGeometry(0, 0, form.width(), height);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setReadOnly(read_only);
  QStringList shown;
  for (const std::string& line : lines) shown << Q(line);
  memo->setPlainText(shown.join('\n'));
  form.SetContent(memo);
  return memo;
}

// Returns the result code from Dialogs().Exec; the cursor snaps to the first button when there is
// one.
int RunModal(QDialog& form, const std::vector<QPushButton*>& buttons) {
  CentreOnScreen(form);
  if (!buttons.empty()) SnapCursorWhenShown(form, buttons.front());
  form.raise();
  return Dialogs().Exec(form);
}

}  // namespace

// --- Link labels -----------------------------------------------------------

TLinkLabel::TLinkLabel(const QString& caption, QWidget* parent, std::function<void()> on_click)
    : QLabel(caption, parent), on_click_(std::move(on_click)) {
  setTextFormat(Qt::PlainText);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, Qt::blue);
  setPalette(p);
  QFont f = font();
  f.setUnderline(true);
  setFont(f);
  setCursor(Qt::PointingHandCursor);
  adjustSize();
}

// The handler runs through GuardEvent; with an empty handler a click does nothing.
void TLinkLabel::Click() {
  if (on_click_) GuardEvent(on_click_);
}

// The click fires on the release of any mouse button, after the base label's own handling.
void TLinkLabel::mouseReleaseEvent(QMouseEvent* e) {
  QLabel::mouseReleaseEvent(e);
  Click();
}

void AddLinkLabels(QDialog& form, bool copy, bool save, const TLinkHandlers& handlers) {
  // Labels sit 50 pixels above the form's bottom edge. "Wklej" appears beside "Kopiuj" only when a
  // paste handler is given.
  const int top = form.height() - 50;
  if (copy) {
    auto* label = new TLinkLabel("Kopiuj", &form, handlers.copy);
    label->setObjectName("LCopy");
    label->move(20, top);
    if (handlers.paste) {
      auto* paste = new TLinkLabel("Wklej", &form, handlers.paste);
      paste->setObjectName("LPaste");
      paste->move(70, top);
    }
  }
  if (save) {
    auto* label = new TLinkLabel("Zapisz ...", &form, handlers.save);
    label->setObjectName("LSave");
    // "Zapisz ..." goes one and a half text lines lower. Example: on a 414-high form, top is 364;
    // with a 16-pixel font height it lands at 364 + 24 = 388.
    const double below = top + 1.5 * QFontMetrics(form.font()).height();
    label->move(20, int(std::nearbyint(below)));
  }
}

// --- The window ------------------------------------------------------------

TFormRapDlg::TFormRapDlg(const std::string& caption) {
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(Q(caption));
}

void TFormRapDlg::SetContent(QWidget* widget) {
  // Only one content widget is kept. After a second call, key events from the earlier widget fall
  // through to QDialog's filter.
  content = widget;
  widget->installEventFilter(this);
}

// The paste slot is left empty, so report windows never show "Wklej".
TLinkHandlers TFormRapDlg::Links() { return {[this] { LCopyClick(); }, {}, [this] { LSaveClick(); }}; }

bool TFormRapDlg::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses on the content widget are handled here; everything else goes to QDialog.
  if (watched != content || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // Requires exactly Ctrl held and a prior AllowMoveToTop. The key is consumed even when the
  // content is not a grid.
  if (move_to_top_ && key->key() == Qt::Key_Home && key->modifiers() == Qt::ControlModifier) {
    if (auto* grid = qobject_cast<TQelValueListEditor*>(content)) grid->MoveRowToTop(grid->currentRow());
    return true;
  }
  // All other keys go to the text search, whose result decides whether the key is swallowed.
  return HandleSearchKey(*content, *key);
}

void TFormRapDlg::LCopyClick() {
  std::string text;
  if (auto* memo = qobject_cast<QPlainTextEdit*>(content)) {
    text = MemoCopyText(*memo);
  } else if (auto* grid = qobject_cast<TQelValueListEditor*>(content)) {
    text = JoinList(grid->Lines(), "\r\n");
  } else if (auto* box = qobject_cast<TQelListBox*>(content)) {
    text = JoinList(box->Items(), "\r\n");
  } else if (auto* view = qobject_cast<TQelListView*>(content)) {
    // For a list view the user chooses between copying the current record (yes) and the whole
    // table (no).
    text = AskYesNo("Skopiować rekord? Jeśli nie to skopiowane zostanie wszystko.") ? ListViewRecordText(*view)
                                                                                     : ListViewTableText(*view);
  } else {
    // An unknown content type copies nothing and shows no confirmation.
    return;
  }
  QApplication::clipboard()->setText(Q(text));
  FlashDone();
}

void TFormRapDlg::LSaveClick() {
  const std::string title = windowTitle().toStdString();
  StringList lines;
  // Memo and list box lines are saved below as a text file. Grids and list views return into the
  // report export, which runs its own dialogs.
  if (auto* memo = qobject_cast<QPlainTextEdit*>(content)) {
    lines = MemoLines(*memo);
  } else if (auto* box = qobject_cast<TQelListBox*>(content)) {
    lines = box->Items();
  } else if (auto* grid = qobject_cast<TQelValueListEditor*>(content)) {
    return ExportValueList(title, *grid);
  } else if (auto* view = qobject_cast<TQelListView*>(content)) {
    return ExportListView(title, *view);
  } else {
    return;
  }
  // The window caption is the proposed file name; an empty path ends without writing.
  const std::string path = SaveFileDialog("Pliki tekstowe (*.txt)|*.txt", title);
  if (path.empty()) return;
  try {
    // The file is written with CR LF line ends. A failed write is shown as an error box rather
    // than thrown.
    StringToFile(JoinList(lines, "\r\n", true), path);
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}

// --- The operations --------------------------------------------------------

StringList TextLines(const std::string& text) {
  // Splits on CR, LF or CR LF, counting CR LF once. A trailing break adds no empty last line, and
  // empty text gives no lines. Example: "a\r\nb\n\nc" gives "a", "b", "", "c".
  StringList lines;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(begin, i - begin));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    begin = i + 1;
  }
  if (begin < text.size()) lines.push_back(text.substr(begin));
  return lines;
}

void ShowTextWindow(const std::string& caption, const std::string& text) { ShowLinesWindow(caption, TextLines(text)); }

void ShowLinesWindow(const std::string& caption, const StringList& lines) {
  TFormRapDlg form(caption);
  form.setFixedSize(600, 414);
  QPlainTextEdit* memo = NewMemo(form, 300, lines, true);
  QFont f("Arial");
  f.setPointSize(10);
  memo->setFont(f);
  QPalette p = memo->palette();
  // The read-only viewer takes the tooltip background colour for its text area.
  p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
  memo->setPalette(p);
  AddLinkLabels(form, true, true, form.Links());
  RunModal(form, AddDialogButtons(form, {RowButton::Close}, 0));
}

std::optional<StringList> EditLinesWindow(const std::string& caption, const StringList& lines, bool read_only) {
  TFormRapDlg form(caption);
  form.setFixedSize(342, 290);
  QPlainTextEdit* memo = NewMemo(form, 177, lines, read_only);
  AddLinkLabels(form, true, true, form.Links());
  // Any result other than OK, including closing the window, returns nullopt, so the memo's lines
  // reach the caller only on OK.
  if (RunModal(form, AddDialogButtons(form, {RowButton::OK, RowButton::Cancel}, 0)) != mrOk) return std::nullopt;
  return MemoLines(*memo);
}

std::string ShowTextListWindow(const std::string& caption, const std::string& text, bool read_only) {
  const auto lines = EditLinesWindow(caption, TextLines(text), read_only);
  // Both a cancel and an empty edited text return an empty string.
  return lines ? JoinList(*lines, "\r\n") : std::string();
}

int EditPropsDialog(const std::string& caption, TProps& props, const std::string& key_title,
                    const std::string& value_title, bool allow_key_changes, bool read_only, bool pick_one,
                    const TProps* flags) {
  // An empty list whose keys cannot change leaves nothing to edit, so no dialog is opened and
  // mrCancel is returned.
  if (props.Count() == 0 && !allow_key_changes) return mrCancel;
  TFormRapDlg form(caption);
  form.setFixedSize(609, 320);
  // The form stores only the pointer, which must stay valid while the dialog runs.
  form.flags = flags;
  auto* grid = new TQelValueListEditor(&form);
  grid->setObjectName("VLE");
  grid->setGeometry(0, 0, form.width(), 233);
  grid->SetTitles(key_title, value_title);
  StringList lines;
  // Each property becomes one "name=value" line in the grid, in the order of `props`.
  for (int i = 0; i < props.Count(); ++i) lines.push_back(props.NameAt(i) + "=" + props.ValueAt(i));
  grid->SetLines(lines);
  grid->SetReadOnly(read_only);
  // Key changes and Ctrl+Home row moving are enabled only when the grid is editable.
  if (!read_only && allow_key_changes) {
    grid->SetKeyChangesAllowed(true);
    form.AllowMoveToTop();
  }
  grid->setColumnWidth(0, 106);
  grid->SetFlags(flags);
  form.SetContent(grid);
  // The cursor starts on the first row that may be selected.
  for (int r = 0; r < grid->rowCount(); ++r)
    if (grid->RowSelectable(r)) {
      grid->setCurrentCell(r, 1);
      break;
    }

  AddLinkLabels(form, true, true, form.Links());
  std::vector<RowButton> kinds = {RowButton::OK, RowButton::Cancel};
  // A read-only dialog has a single button: OK when picking, so the pick can be confirmed,
  // otherwise Close.
  if (read_only) kinds = {pick_one ? RowButton::OK : RowButton::Close};
  const int result = RunModal(form, AddDialogButtons(form, kinds, 0));
  // Any result other than mrOk leaves `props` untouched.
  if (result != mrOk) return mrCancel;
  if (!pick_one) {
    // Editing replaces every property with the grid's lines in their current order, including any
    // rows moved with Ctrl+Home.
    props.Clear();
    for (const std::string& line : grid->Lines()) props.AddLine(line);
    return mrOk;
  }
  // Picking with no row current leaves the caller's list as it was.
  const int row = grid->currentRow();
  if (row < 0 || row >= grid->rowCount()) return mrCancel;
  props.Clear();
  // After a pick, `props` holds exactly one entry: the chosen row's key and value.
  props.AddLine(grid->Key(row) + "=" + grid->Value(row));
  return mrOk;
}

}  // namespace plenvu
