/*
 * Builds the export dialog: a checkable column list with tick-all and untick-all actions, one
 * radio button per format and two option boxes, laid out from fixed tables and widened where a
 * caption needs more room. Choice finds the checked radio by the names in kExportFormatKeys, so
 * the radios' object names must match those keys. It hands the list ticks and options to
 * ExportChoiceFrom. ExportChoiceDialog returns an empty choice when the user cancels, when no
 * column or no format is chosen, or when an exception is thrown.
 */
#include "framework/report/report_choice_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <iterator>
#include <tuple>

#include "framework/settings/debug_log.h"
#include "framework/dialogs/dialog_service.h"
#include "framework/dialogs/message_dialog.h"
#include "framework/dialogs/window_place.h"

namespace plenvu {
namespace {

// left, top and width are the base geometry. The width is raised to the caption's size hint, and
// name becomes the control's object name.
struct Control {
  std::string_view name;
  const char* caption;
  int left, top, width;
};
// Each format gets its own row. An option sits beside the radio that has the same top.
constexpr Control kRadios[] = {
    {"PDF", "Zapisz jako dokument pdf (.pdf)", 20, 172, 177},
    {"XLS", "Zapisz jako arkusz Excela (.xls)", 20, 192, 177},
    {"HTMLXLS", "Zapisz jako arkusz Excela (.xls z pominięciem API)", 20, 212, 300},
    {"HTM", "Zapisz jako strona internetowa (.html)", 20, 232, 250},
    {"XML", "Zapisz jako dane xml (.xml)", 20, 252, 200},
    {"TXT", "Zapisz jako plik tekstowy (.txt)", 20, 273, 200},
    {"CLIPB", "Kopiuj do schowka", 20, 292, 200},
};
// oPDF shares the PDF row (172) and XLST shares the XLS row (192).
constexpr Control kOptions[] = {
    {"oPDF", "orientacja pozioma", 204, 172, 113},
    {"XLST", "komórki tekstowe", 204, 192, 113},
};
constexpr int kWidth = 341, kHeight = 425, kListHeight = 161, kRowHeight = 17;
constexpr int kGap = 7, kMargin = 20;  // between a radio button and its option; at the right edge

// The explicit length is needed because a string_view need not end in a null.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

// The ticked indices come out ascending: {true, false, true} gives {0, 2}.
TExportChoice ExportChoiceFrom(const std::vector<bool>& ticked, std::string_view checkedKey, bool landscapeTicked,
                               bool textCellsTicked) {
  TExportChoice choice;
  for (std::size_t i = 0; i < ticked.size(); ++i)
    if (ticked[i]) choice.selected.push_back(int(i));
  choice.format = std::string(checkedKey);
  if (choice.format == "XLS" && textCellsTicked) choice.format = "XLST";
  // A ticked landscape box is dropped for every format except PDF.
  choice.landscape = choice.format == "PDF" && landscapeTicked;
  return choice;
}

TExportChoiceForm::TExportChoiceForm(const std::vector<TExportColumn>& columns) {
  setWindowTitle(QStringLiteral("Kolumny raportu"));

  list_ = new QListWidget(this);
  list_->setObjectName("CLB");
  for (const TExportColumn& c : columns) {
    auto* item = new QListWidgetItem(Q(c.name), list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(c.ticked ? Qt::Checked : Qt::Unchecked);
  }
  // The list's popup menu ticks or unticks every column at once.
  list_->setContextMenuPolicy(Qt::ActionsContextMenu);
  for (auto [name, caption, ticked] : {std::tuple{"miSel", "Zaznacz wszystko", true},
                                       std::tuple{"miDesel", "Odznacz wszystko", false}}) {
    auto* action = new QAction(QString::fromUtf8(caption), list_);
    action->setObjectName(name);
    // The init-capture copies the structured binding into the lambda.
    connect(action, &QAction::triggered, this, [this, ticked = ticked] { SetAllTicked(ticked); });
    list_->addAction(action);
  }

  // Each caption gets at least the room its text needs in this font: the
  // options move right of the widest radio button beside them, and the
  // window widens to the widest row.
  int right = kWidth;
  // right starts at kWidth, so the window is never narrower than that. A box at left 204 with a
  // 140-pixel hint ends at pixel 343, which gives right = 343 + 1 + 20 = 364.
  auto place = [&right](QAbstractButton* b, int left, int top, int width) {
    b->setGeometry(left, top, std::max(width, b->sizeHint().width()), kRowHeight);
    right = std::max(right, b->geometry().right() + 1 + kMargin);
  };
  int optionsLeft = 0;
  for (const Control& c : kRadios) {
    auto* radio = new QRadioButton(QString::fromUtf8(c.caption), this);
    radio->setObjectName(Q(c.name));
    radio->setChecked(c.name == "PDF");
    place(radio, c.left, c.top, c.width);
    // Only radios on an option's row (PDF and XLS) can push the options to the right.
    const bool besideAnOption = std::any_of(std::begin(kOptions), std::end(kOptions),
                                            [&c](const Control& o) { return o.top == c.top; });
    if (besideAnOption) optionsLeft = std::max(optionsLeft, radio->geometry().right() + 1 + kGap);
  }
  for (const Control& c : kOptions) {
    auto* box = new QCheckBox(QString::fromUtf8(c.caption), this);
    box->setObjectName(Q(c.name));
    // An option never moves left of its position in the table.
    place(box, std::max(c.left, optionsLeft), c.top, c.width);
  }
  // The width is fixed only after every button has been placed, and the list spans that full
  // width.
  setFixedSize(right, kHeight);
  list_->setGeometry(0, 0, right, kListHeight);
  CentreOnScreen(*this);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  // The OK and Cancel buttons keep fixed positions when the window widens.
  ok->setGeometry(76, 336, 75, 25);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* cancel = new QPushButton(QStringLiteral("Anuluj"), this);
  cancel->setGeometry(176, 336, 75, 25);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  SnapCursorWhenShown(*this, ok);
}

void TExportChoiceForm::SetAllTicked(bool ticked) {
  for (int i = 0; i < list_->count(); ++i) list_->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

TExportChoice TExportChoiceForm::Choice() const {
  std::vector<bool> ticked;
  for (int i = 0; i < list_->count(); ++i) ticked.push_back(list_->item(i)->checkState() == Qt::Checked);
  std::string_view key;
  // The first checked radio in key order wins. With none checked, the key stays empty.
  for (std::string_view k : kExportFormatKeys) {
    const auto* radio = findChild<QRadioButton*>(Q(k));
    if (radio && radio->isChecked()) {
      key = k;
      break;
    }
  }
  auto ticks = [this](const char* name) {
    const auto* box = findChild<QCheckBox*>(name);
    // A missing box counts as unticked.
    return box && box->isChecked();
  };
  return ExportChoiceFrom(ticked, key, ticks("oPDF"), ticks("XLST"));
}

TExportChoice ExportChoiceDialog(const std::vector<TExportColumn>& columns) {
  // Cleared first, so LastError holds only a failure from this call.
  LastError().clear();
  try {
    TExportChoiceForm form(columns);
    if (Dialogs().Exec(form) != QDialog::Accepted) return {};
    TExportChoice choice = form.Choice();
    // Callers test selected.empty() alone, so a missing format is folded into an empty choice.
    if (choice.selected.empty() || choice.format.empty()) return {};
    return choice;
  } catch (const std::exception& e) {
    // A failure is logged, kept in LastError and turned into an empty choice.
    DebugLogWrite(std::string("[6AOxFt6GWsy4] ") + e.what());
    LastError() = e.what();
    return {};
  }
}

}  // namespace plenvu
