/*
 * Provides a two-column key/value grid over "key=value" lines. Three pieces must agree on the
 * editing rules. ApplyItemFlags sets each cell's Qt flags from keys_editable_, read_only_ and the
 * per-key flags table. The currentCellChanged handler keeps the cursor off "R" rows and, when keys
 * are fixed, off the key column. ValueListDelegate passes every committed line-edit text through
 * CommittedCellText. Each setter of those states reapplies flags to every row, and AppendRow and
 * MoveRowToTop apply them to the rows they create.
 */
#include "framework/report/value_list_editor.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include "framework/dialogs/message_dialog.h"
#include "framework/notify_event.h"
#include "platform/system.h"

namespace plenvu {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Every typed value passes here on its way into the grid.
class ValueListDelegate : public QStyledItemDelegate {
 public:
  explicit ValueListDelegate(TQelValueListEditor* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    auto* line = qobject_cast<QLineEdit*>(editor);
    // Editors other than a line edit keep the default behaviour.
    if (!line) return QStyledItemDelegate::setModelData(editor, model, index);
    // The type code is looked up by this row's key, so it depends on what column 0 holds.
    const std::string code = index.column() == 1 ? grid_->FlagOf(index.row()) : std::string();
    const auto text = CommittedCellText(index.column(), line->text().toStdString(), code);
    // A refused text beeps and returns without setData, so the cell keeps its old text.
    if (!text) {
      Beep();
      return;
    }
    model->setData(index, Q(*text), Qt::EditRole);
  }

 private:
  TQelValueListEditor* grid_;
};

}  // namespace

std::optional<std::string> CommittedCellText(int column, std::string_view typed, std::string_view type_code) {
  std::string text = ReplaceChars(typed, "\r\n", ' ');
  if (column == 0) {
    // Lines() joins with "=" and SetLines splits at the first "=". Key "a" with "=b" inside it and
    // value "c" would give "a=b=c" and be reread as key "a" with value "b=c".
    if (text.find('=') != std::string::npos) return std::nullopt;
    return text;
  }
  // Rows with no flag, or flagged "R", keep the text as typed.
  if (!type_code.empty() && type_code != "R") text = NormalizeTypedValue(type_code, text);
  return text;
}

TQelValueListEditor::TQelValueListEditor(QWidget* parent) : QTableWidget(0, 2, parent) {
  verticalHeader()->hide();
  horizontalHeader()->setStretchLastSection(true);
  horizontalHeader()->setSectionsClickable(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  // The delegate is parented to the grid, so Qt deletes it with the grid.
  setItemDelegate(new ValueListDelegate(this));
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  SetTitles("Klucz", "Wartość");
  connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int column, int prev_row, int prev_column) {
    if (row < 0) return;
    // A row flagged "R" cannot be selected, by the mouse, the keys or the program.
    if (!RowSelectable(row)) {
      // setCurrentCell re-enters this handler. A row of -1 returns early, and a selectable
      // previous row passes the check, so the re-entry ends.
      setCurrentCell(prev_row >= 0 && RowSelectable(prev_row) ? prev_row : -1, prev_column);
      return;
    }
    // Without key changes the key column is a caption: the cursor goes to the value beside it.
    if (!keys_editable_ && column == 0) setCurrentCell(row, 1);
  });
}

void TQelValueListEditor::SetTitles(const std::string& key_title, const std::string& value_title) {
  setHorizontalHeaderLabels({Q(key_title), Q(value_title)});
}

void TQelValueListEditor::AppendRow(const std::string& key, const std::string& value) {
  const int row = rowCount();
  insertRow(row);
  setItem(row, 0, new QTableWidgetItem(Q(key)));
  setItem(row, 1, new QTableWidgetItem(Q(value)));
  ApplyItemFlags(row);
}

void TQelValueListEditor::SetLines(const StringList& lines) {
  // Old rows are dropped first. A line without "=" becomes a key with an empty value, since
  // substr(0, npos) is the whole line.
  setRowCount(0);
  for (const std::string& line : lines) {
    const std::size_t eq = line.find('=');
    AppendRow(line.substr(0, eq), eq == std::string::npos ? std::string() : line.substr(eq + 1));
  }
}

StringList TQelValueListEditor::Lines() const {
  StringList out;
  for (int r = 0; r < rowCount(); ++r) {
    const std::string key = Key(r), value = Value(r);
    // Skips the blank row that Down appends. A row with only a value is kept as "=value".
    if (key.empty() && value.empty()) continue;
    out.push_back(key + "=" + value);
  }
  return out;
}

std::string TQelValueListEditor::Key(int row) const {
  const QTableWidgetItem* it = item(row, 0);
  return it ? it->text().toStdString() : std::string();
}

std::string TQelValueListEditor::Value(int row) const {
  const QTableWidgetItem* it = item(row, 1);
  return it ? it->text().toStdString() : std::string();
}

void TQelValueListEditor::SetValue(int row, const std::string& value) {
  // Does nothing when the row has no value item.
  if (QTableWidgetItem* it = item(row, 1)) it->setText(Q(value));
}

void TQelValueListEditor::SetKeyChangesAllowed(bool allowed) {
  keys_editable_ = allowed;
  for (int r = 0; r < rowCount(); ++r) ApplyItemFlags(r);
}

void TQelValueListEditor::SetReadOnly(bool read_only) {
  read_only_ = read_only;
  for (int r = 0; r < rowCount(); ++r) ApplyItemFlags(r);
}

void TQelValueListEditor::SetFlags(const TProps* flags) {
  // Only item flags are refreshed here. FlagOf reads the table live, so later changes to it reach
  // selection and normalisation but not item flags until the next setter call.
  flags_ = flags;
  for (int r = 0; r < rowCount(); ++r) ApplyItemFlags(r);
}

std::string TQelValueListEditor::FlagOf(int row) const {
  return flags_ ? flags_->GetValue(Key(row)) : std::string();
}

// With no flags table or no entry for the key, the row is selectable.
bool TQelValueListEditor::RowSelectable(int row) const { return FlagOf(row) != "R"; }

void TQelValueListEditor::ApplyItemFlags(int row) {
  const bool selectable = RowSelectable(row);
  // Rows flagged "R" get no flags at all, so their cells are disabled.
  const Qt::ItemFlags base = selectable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  const bool keys_open = selectable && !read_only_ && keys_editable_;
  const bool values_open = selectable && !read_only_;
  // Without key changes the key column is a caption: the cursor stays on values.
  if (QTableWidgetItem* k = item(row, 0))
    k->setFlags(keys_editable_ ? (keys_open ? base | Qt::ItemIsEditable : base) : Qt::ItemIsEnabled);
  if (QTableWidgetItem* v = item(row, 1)) v->setFlags(values_open ? base | Qt::ItemIsEditable : base);
}

void TQelValueListEditor::MoveRowToTop(int row) {
  // Row 0 and rows outside the grid are left alone. The row's items are rebuilt at the top, which
  // drops their old flags, and then reflagged.
  if (row <= 0 || row >= rowCount()) return;
  const std::string key = Key(row), value = Value(row);
  removeRow(row);
  insertRow(0);
  setItem(0, 0, new QTableWidgetItem(Q(key)));
  setItem(0, 1, new QTableWidgetItem(Q(value)));
  ApplyItemFlags(0);
  // Column 1 is used when there is no current column.
  setCurrentCell(0, DataColumn() < 0 ? 1 : DataColumn());
}

void TQelValueListEditor::keyPressEvent(QKeyEvent* e) {
  const bool ctrl = e->modifiers() == Qt::ControlModifier;
  // On an empty grid currentRow() is -1, which equals rowCount() - 1, so Down adds the first row.
  if (keys_editable_ && !read_only_ && e->key() == Qt::Key_Down && e->modifiers() == Qt::NoModifier &&
      currentRow() == rowCount() - 1) {
    // A new row is added only when the last key is filled, so repeated Down does not stack blank
    // rows. Down never moves past the last row.
    if (rowCount() == 0 || !Key(rowCount() - 1).empty()) {
      AppendRow("", "");
      setCurrentCell(rowCount() - 1, 0);
    }
    return;
  }
  if (keys_editable_ && !read_only_ && ctrl && e->key() == Qt::Key_Delete && currentRow() >= 0) {
    // The row index is taken before the dialog opens, so the row named in the question is the one
    // removed.
    const int row = currentRow();
    GuardEvent([&] {
      if (AskYesNo("Usunąć wiersz \"" + Key(row) + "\"?")) removeRow(row);
    });
    return;
  }
  QTableWidget::keyPressEvent(e);
}

}  // namespace plenvu
