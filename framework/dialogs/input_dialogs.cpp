/*
 * Builds two small modal input dialogs: a text query laid out in units taken from the font, and an
 * integer query with a spin box. Both run through the dialog service, so tests answer them from a
 * script. Each reports a cancel through its return value.
 */
#include "framework/dialogs/input_dialogs.h"

#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <climits>

#include "framework/dialogs/dialog_service.h"
#include "framework/settings/install.h"
#include "framework/dialogs/message_dialog.h"
#include "framework/dialogs/window_place.h"
#include "framework/text/text_utils.h"

namespace plenvu {
namespace {

QDialog* NewDialog(QDialog& d, const std::string& caption) {
  // Fixed size, with only a title and a close button; the same dialog is returned.
  d.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  d.setWindowTitle(QString::fromStdString(caption));
  return &d;
}

}  // namespace

bool InputQueryDialog(const std::string& caption, const std::string& prompt, std::string& value, int max_length) {
  QDialog form;
  NewDialog(form, caption);
  const QFontMetrics fm(form.font());
  // X is the average letter width: the width of the 52-letter alphabet divided by 52. Widths are
  // in quarters of X and heights in eighths of Y. With X = 7, the client width is MulDiv(260, 7,
  // 4) = 455.
  const int X = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
  const int Y = fm.height();
  const int client_width = MulDiv(260, X, 4);

  auto* label = new QLabel(QString::fromStdString(prompt), &form);
  label->setObjectName("Prompt");
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  const int label_width = MulDiv(244, X, 4);
  // The label's height is whatever its wrapped prompt needs at that width.
  label->setGeometry(MulDiv(8, X, 4), MulDiv(8, Y, 8), label_width, label->heightForWidth(label_width));

  auto* edit = new QLineEdit(QString::fromStdString(value), &form);
  if (max_length > 0) edit->setMaxLength(max_length);
  // The edit sits 5 pixels under the label, at the label's width.
  edit->setGeometry(label->x(), label->y() + label->height() + 5, MulDiv(244, X, 4), edit->sizeHint().height());
  edit->selectAll();

  const int button_top = edit->y() + edit->height() + 15;
  const int button_width = MulDiv(50, X, 4), button_height = MulDiv(14, Y, 8);
  auto* ok = new QPushButton("OK", &form);
  ok->setGeometry(MulDiv(78, X, 4), button_top, button_width, button_height);
  ok->setDefault(true);
  // The buttons finish with mrOk and mrCancel, the codes Exec's result is checked against below.
  QObject::connect(ok, &QPushButton::clicked, &form, [&form] { form.done(mrOk); });
  auto* cancel = new QPushButton("Anuluj", &form);
  cancel->setGeometry(MulDiv(132, X, 4), button_top, button_width, button_height);
  QObject::connect(cancel, &QPushButton::clicked, &form, [&form] { form.done(mrCancel); });

  // The height ends 13 pixels below the buttons, so the form fits whatever height the prompt
  // wrapped to.
  form.setFixedSize(client_width, button_top + button_height + 13);
  CentreOnScreen(form);
  edit->setFocus();
  SnapCursorWhenShown(form, ok);
  form.raise();
  // Only mrOk writes back. A cancel, a close or a scripted answer with another result leaves
  // `value` as it was.
  if (Dialogs().Exec(form) != mrOk) return false;
  value = edit->text().toStdString();
  return true;
}

std::string InputText(const std::string& prompt, const std::string& default_text, int max_length) {
  std::string result = default_text;
  // A cancel gives an empty string, the same as an empty answer.
  if (!InputQueryDialog("Podaj", prompt, result, max_length)) result.clear();
  return result;
}

int InputInteger(const std::string& prompt, int value) {
  QDialog form;
  NewDialog(form, ApplicationTitle());
  form.setFixedSize(265, 124);
  CentreOnScreen(form);
  auto* label = new QLabel(QString::fromStdString(prompt), &form);
  label->setObjectName("Prompt");
  label->setTextFormat(Qt::PlainText);
  label->move(12, 12);
  auto* spin = new QSpinBox(&form);
  // Any integer: a spin box's default range would clip 600 or 2400.
  spin->setRange(INT_MIN, INT_MAX);
  spin->setValue(value);
  spin->setGeometry(80, 36, 85, spin->sizeHint().height());
  spin->selectAll();
  spin->setFocus();
  const auto buttons = AddDialogButtons(form, {RowButton::OK, RowButton::Cancel}, 0);
  SnapCursorWhenShown(form, buttons.front());
  form.raise();
  // Cancel gives -1, which an entered -1 also gives.
  if (Dialogs().Exec(form) != mrOk) return -1;
  // Applies digits still being typed in the spin box's field before its value is read.
  spin->interpretText();
  return spin->value();
}

}  // namespace plenvu
