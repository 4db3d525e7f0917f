/*
 * Runs the document-properties dialog: a two-column value list of caption=value rows, with in-cell
 * editors chosen by each row's type, plus the rules that normalise values and check required ones.
 * PropertyDelegate finds a row's type by indexing the dialog's property vector with the grid row,
 * so the grid rows must stay in the same order as properties_. A value the user edits is
 * normalised in setModelData. On OK, every required row is checked, every row is normalised again,
 * and EditDocumentProperties copies the grid's values back into the caller's vector through
 * Edited.
 */
#include "framework/report/property_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>

#include <climits>

#include "framework/dialogs/dialog_service.h"
#include "framework/dialogs/flash_message.h"
#include "framework/notify_event.h"
#include "framework/dialogs/message_dialog.h"
#include "framework/settings/props.h"
#include "framework/report/report_export_link.h"
#include "framework/report/report_window.h"
#include "framework/report/text_search.h"
#include "framework/report/value_list_editor.h"
#include "framework/dialogs/window_place.h"

namespace plenvu {
namespace {

// The first letter, upper-cased, so "f" and "Float" both give 'F'. An empty type gives ' ', which
// every switch here sends to its default case.
char Kind(std::string_view type) { return type.empty() ? ' ' : char(std::toupper(static_cast<unsigned char>(type[0]))); }

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Trims the text and turns commas into points, so "1,5" reads as 1.5.
std::string Decimal(std::string_view text) { return ReplaceChars(Trim(text), ",", '.'); }

// The in-cell editors: the row's type picks one, and what it gives back is
// normalised on the way into the cell.
class PropertyDelegate : public QStyledItemDelegate {
 public:
  // Giving the form as parent lets Qt delete the delegate along with the dialog.
  explicit PropertyDelegate(TFormPropertyDlg* form) : QStyledItemDelegate(form), form_(form) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const TDocProperty& p = Row(index);
    switch (Kind(p.type)) {
      case 'S': {
        auto* combo = new QComboBox(parent);
        for (const std::string& c : p.choices) combo->addItem(Q(c));
        return combo;
      }
      case 'I': {
        auto* spin = new QSpinBox(parent);
        // The full int range means a stored integer is shown without being clamped.
        spin->setRange(INT_MIN, INT_MAX);
        return spin;
      }
      case 'D': {
        auto* date = new QDateEdit(parent);
        date->setDisplayFormat("yyyy-MM-dd");
        date->setCalendarPopup(true);
        date->setMinimumDate(QDate(1900, 1, 1));
        date->setSpecialValueText(" ");  // the minimum stands for no date
        return date;
      }
      case 'L':
      case 'B': return new QCheckBox(parent);
      case 'F':
      case 'M': {
        auto* edit = new QLineEdit(parent);
        // Accepts an optional sign, digits and spaces, then one point or comma, then more digits.
        // For example, "-1 234,50" passes.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[-+]?[0-9 ]*[.,]?[0-9]*"), edit));
        return edit;
      }
      default: return QStyledItemDelegate::createEditor(parent, option, index);
    }
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      const int i = combo->findText(text);
      // A non-empty value missing from the choices is added, so opening the editor does not change
      // it. An empty value finds nothing and leaves no item selected.
      if (i < 0 && !text.isEmpty()) combo->addItem(text);
      combo->setCurrentIndex(combo->findText(text));
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
      // Text that is not a number shows as 0.
      spin->setValue(int(StrToIntDef(text.toStdString(), 0)));
    } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
      const QDate d = QDate::fromString(text.trimmed(), "yyyy-MM-dd");
      // An empty or unreadable date shows as the minimum, which displays as the blank special
      // text.
      date->setDate(d.isValid() ? d : date->minimumDate());
    } else if (auto* check = qobject_cast<QCheckBox*>(editor)) {
      check->setChecked(TextToBool(text.toStdString()));
    } else {
      QStyledItemDelegate::setEditorData(editor, index);
    }
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    std::string text;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) text = combo->currentText().toStdString();
    else if (auto* spin = qobject_cast<QSpinBox*>(editor)) text = std::to_string(spin->value());
    else if (auto* date = qobject_cast<QDateEdit*>(editor))
      text = date->date() == date->minimumDate() ? std::string() : date->date().toString("yyyy-MM-dd").toStdString();
    else if (auto* check = qobject_cast<QCheckBox*>(editor)) text = BoolToTN(check->isChecked());
    else if (auto* line = qobject_cast<QLineEdit*>(editor)) text = line->text().toStdString();
    // CR and LF become spaces before the row's type normalises the text, so an edited value stays
    // on one line.
    model->setData(index, Q(NormalizePropertyValue(Row(index).type, ReplaceChars(text, "\r\n", ' '))), Qt::EditRole);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem o = option;
    if (index.column() == 0) o.font.setBold(true);
    // Read-only values are drawn in grey; captions in column 0 are drawn bold.
    if (index.column() == 1 && Row(index).readOnly) o.palette.setColor(QPalette::Text, QColor(0x80, 0x80, 0x80));
    QStyledItemDelegate::paint(painter, o, index);
  }

 private:
  const TDocProperty& Row(const QModelIndex& index) const {
    // The grid row maps straight onto properties_. at() throws if the row is out of range.
    return form_->Properties().at(std::size_t(index.row()));
  }
  TFormPropertyDlg* form_;
};

}  // namespace

// Numbers go through NormalizeTypedValue. Money keeps two decimals, and text that does not read as
// a number becomes 0. Logical values take BoolToTN form. A date in yyyy-MM-dd or dd.MM.yyyy is
// rewritten as yyyy-MM-dd; any other text is kept trimmed. Other types are kept as typed.
std::string NormalizePropertyValue(std::string_view type, std::string_view text) {
  switch (Kind(type)) {
    case 'F': return NormalizeTypedValue("F", text);
    case 'I': return NormalizeTypedValue("I", text);
    case 'M': return FormatFixed(StrToFloatDef(Decimal(text), 0), 2);
    case 'L':
    case 'B': return BoolToTN(TextToBool(Trim(text)));
    case 'D': {
      const QString t = QString::fromStdString(Trim(text));
      for (const char* format : {"yyyy-MM-dd", "dd.MM.yyyy"}) {
        const QDate d = QDate::fromString(t, format);
        if (d.isValid()) return d.toString("yyyy-MM-dd").toStdString();
      }
      return t.toStdString();
    }
    default: return std::string(text);
  }
}

bool RequiredValueMissing(std::string_view type, std::string_view value) {
  if (Trim(value).empty()) return true;
  const char k = Kind(type);
  // For numeric types a zero counts as missing: "0,00" becomes "0.00", which reads as 0.
  return (k == 'F' || k == 'I' || k == 'M') && StrToFloatDef(Decimal(value), 0) == 0;
}

TFormPropertyDlg::TFormPropertyDlg(std::vector<TDocProperty> properties) : properties_(std::move(properties)) {
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle("Własności dokumentu");
  QFont f("MS Sans Serif");
  f.setPixelSize(11);
  setFont(f);

  vle = new TQelValueListEditor(this);
  vle->setObjectName("vle");
  StringList lines;
  // CR becomes a space, so only LF splits a value into lines.
  for (const TDocProperty& p : properties_) lines.push_back(p.caption + "=" + ReplaceChars(p.value, "\r", ' '));
  vle->SetLines(lines);
  vle->setItemDelegate(new PropertyDelegate(this));
  const int row_height = vle->verticalHeader()->defaultSectionSize();
  for (int r = 0; r < vle->rowCount(); ++r) {
    vle->item(r, 0)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    const Qt::ItemFlags value = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Read-only rows lack ItemIsEditable, so no in-cell editor opens for them; the caption column
    // is never editable.
    vle->item(r, 1)->setFlags(properties_[std::size_t(r)].readOnly ? value : value | Qt::ItemIsEditable);
    // A value of several lines shows them one under the other in a row two lines high.
    if (properties_[std::size_t(r)].value.find('\n') != std::string::npos) vle->setRowHeight(r, 2 * row_height);
  }
  // The in-cell editor appears on the cell the cursor moves to.
  vle->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                       QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  // Key presses on the grid go through eventFilter to the search handler.
  vle->installEventFilter(this);

  // With 20-pixel rows, 3 rows give 3 × 20 + 30 = 90, which is raised to 110. The dialog adds 85
  // pixels below the grid for the links and buttons.
  const int grid_height = std::clamp(vle->rowCount() * row_height + 30, 110, 480);
  setFixedSize(350, grid_height + 85);
  vle->setGeometry(0, 0, width(), grid_height);
  vle->setColumnWidth(0, 130);

  AddLinkLabels(*this, true, true,
                {[this] { LCopyClick(); }, [this] { LPasteClick(); }, [this] { LSaveClick(); }});
  auto* row_copy = new TLinkLabel("Kopiuj wiersz", this, [this] { LCopyRekClick(); });
  row_copy->setObjectName("LCopyRek");
  row_copy->move(120, height() - 50);

  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("BOK");
  ok->setDefault(true);
  ok->setGeometry(width() - 170, height() - 40, 75, 25);
  // OK runs BOKClick inside GuardEvent, since BOKClick calls WarnAndAbort when a required value is
  // missing.
  connect(ok, &QPushButton::clicked, this, [this] { GuardEvent([this] { BOKClick(); }); });
  auto* cancel = new QPushButton("Anuluj", this);
  cancel->setObjectName("BCancel");
  cancel->setGeometry(width() - 85, height() - 40, 75, 25);
  connect(cancel, &QPushButton::clicked, this, [this] { BCancelClick(); });
  CentreOnScreen(*this);
}

// Only the values come from the grid; caption, type and flags are copied from properties_.
std::vector<TDocProperty> TFormPropertyDlg::Edited() const {
  std::vector<TDocProperty> out = properties_;
  for (std::size_t r = 0; r < out.size(); ++r) out[r].value = vle->Value(int(r));
  return out;
}

void TFormPropertyDlg::CloseCellEditor() {
  // Moving the cursor off the cell commits and closes its editor; putting it
  // back would open the editor again over the values about to be written.
  vle->setCurrentCell(-1, -1);
}

void TFormPropertyDlg::BOKClick() {
  // Closing the editor first means the check sees a value still being typed.
  CloseCellEditor();
  for (std::size_t r = 0; r < properties_.size(); ++r) {
    const TDocProperty& p = properties_[r];
    if (p.required && RequiredValueMissing(p.type, vle->Value(int(r)))) {
      // Puts the cursor on the value cell of the first row that fails the check.
      vle->setCurrentCell(int(r), 1);
      vle->setFocus();
      WarnAndAbort("Wartość wymagana: " + p.caption);
    }
  }
  // Normalising again covers values that never passed through the delegate, such as pasted ones.
  for (std::size_t r = 0; r < properties_.size(); ++r)
    vle->SetValue(int(r), NormalizePropertyValue(properties_[r].type, vle->Value(int(r))));
  done(mrOk);
}

void TFormPropertyDlg::BCancelClick() { done(mrCancel); }

void TFormPropertyDlg::LCopyClick() {
  QApplication::clipboard()->setText(Q(JoinList(vle->Lines(), "\r\n")));
  FlashDone();
}

void TFormPropertyDlg::LCopyRekClick() {
  if (vle->rowCount() == 0) WarnAndAbort("Brak danych");
  // With no current row (-1), the first row is copied.
  const int row = std::max(0, vle->currentRow());
  QApplication::clipboard()->setText(Q(vle->Key(row) + "=" + vle->Value(row)));
  FlashDone();
}

// The clipboard is loaded into a TProps and matched to rows by caption. Read-only rows and rows
// without a match keep their values. Pasted values are normalised only on OK.
void TFormPropertyDlg::LPasteClick() {
  CloseCellEditor();
  TProps pasted;
  pasted.LoadFromText(QApplication::clipboard()->text().toStdString());
  for (std::size_t r = 0; r < properties_.size(); ++r) {
    if (properties_[r].readOnly) continue;
    const int i = pasted.IndexOfName(properties_[r].caption);
    if (i >= 0) vle->SetValue(int(r), pasted.ValueAt(i));
  }
}

void TFormPropertyDlg::LSaveClick() {
  CloseCellEditor();
  ExportValueList(windowTitle().toStdString(), *vle);
}

bool TFormPropertyDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == vle && event->type() == QEvent::KeyPress)
    return HandleSearchKey(*vle, *static_cast<QKeyEvent*>(event));
  return QDialog::eventFilter(watched, event);
}

// The dialog works on its own copy. On anything but mrOk the function returns mrCancel and leaves
// the caller's vector untouched.
int EditDocumentProperties(std::vector<TDocProperty>& properties) {
  TFormPropertyDlg form(properties);
  SnapCursorWhenShown(form, form.findChild<QPushButton*>("BOK"));
  form.raise();
  if (Dialogs().Exec(form) != mrOk) return mrCancel;
  properties = form.Edited();
  return mrOk;
}

}  // namespace plenvu
