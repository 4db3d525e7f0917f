/*
 * Builds and runs the program's message boxes. TMessageForm sizes itself from the font's average
 * letter width and line height, then lays out an optional 32-pixel icon, the word-wrapped text and
 * a centred row of buttons picked from a bit mask, each tied to a modal result. RunMessageForm
 * places the form, arranges the pointer snap and runs it through the dialog service. The Show/Ask
 * helpers wrap it for common cases, and the abort helpers throw AbortCommand. The form also
 * handles Ctrl+C, Escape, Enter and mnemonic letters, and collects typed characters that
 * RunMessageForm checks once the box closes.
 */
#include "framework/dialogs/message_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <array>
#include <stdexcept>

#include "framework/settings/debug_log.h"
#include "framework/dialogs/dialog_service.h"
#include "framework/dialogs/window_place.h"
#include "framework/settings/install.h"
#include "framework/text/text_utils.h"
#include "platform/system.h"

namespace plenvu {
namespace {

// Each entry holds a mask bit, its Polish caption with the "&" mnemonic, and the value done()
// returns for it.
struct ButtonKind {
  TMsgDlgBtn kind;
  const char* caption;
  int result;
};

// The constructor's loops walk this array in order, so it fixes the buttons' left-to-right order
// and the order of buttons_. Help maps to mrNone, and its click does nothing.
constexpr std::array<ButtonKind, 11> kButtons = {{
    {mbYes, "&Tak", mrYes},
    {mbNo, "&Nie", mrNo},
    {mbOK, "OK", mrOk},
    {mbCancel, "Anuluj", mrCancel},
    {mbAbort, "&Zaniechaj", mrAbort},
    {mbRetry, "Po&nów", mrRetry},
    {mbIgnore, "Z&ignoruj", mrIgnore},
    {mbAll, "&Wszystko", mrAll},
    {mbNoToAll, "Ni&e wszystko", mrNoToAll},
    {mbYesToAll, "Tak w&szystko", mrYesToAll},
    {mbHelp, "&Pomoc", mrNone},
}};

// The code that turns on the in-memory log, stored scrambled.
constexpr const char* kStoredTypedCode = "QMFOWV";

// mtCustom has no standard pixmap, but the constructor never asks for one because that type shows
// no icon.
QStyle::StandardPixmap IconOf(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning: return QStyle::SP_MessageBoxWarning;
    case TMsgDlgType::mtError: return QStyle::SP_MessageBoxCritical;
    case TMsgDlgType::mtInformation: return QStyle::SP_MessageBoxInformation;
    case TMsgDlgType::mtConfirmation: return QStyle::SP_MessageBoxQuestion;
    case TMsgDlgType::mtCustom: break;
  }
  return QStyle::SP_CustomBase;
}

// The message text wraps at half the width of this rectangle, and 1024x768 is used when there is
// no primary screen.
QRect ScreenRect() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

// This is a function-local static, so all callers share one flag; WarnAndAbort clears it for the
// length of one box.
bool& CursorSnap() {
  static bool snap = true;
  return snap;
}

std::string DialogCaption(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning: return "Uwaga";
    case TMsgDlgType::mtError: return "Błąd";
    case TMsgDlgType::mtInformation: return "Informacja";
    case TMsgDlgType::mtConfirmation: return "Pytanie";
    case TMsgDlgType::mtCustom: break;
  }
  // mtCustom falls through to the application title.
  return ApplicationTitle();
}

TMessageForm::TMessageForm(const std::string& text, TMsgDlgType type, unsigned buttons, unsigned default_kind) {
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QString::fromStdString(DialogCaption(type)));

  const QFontMetrics fm(font());
  const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // X is the average width of the 52 letters and Y is the line height. The MulDiv calls turn
  // quarters of X and eighths of Y into pixels: with X=8 and Y=16 this gives h_margin 16, v_margin
  // 16, h_spacing 20, button_height 28, button_spacing 8 and a minimum button width of 100.
  const int X = fm.horizontalAdvance(letters) / 52;
  const int Y = fm.height();
  const int h_margin = MulDiv(8, X, 4), v_margin = MulDiv(8, Y, 8);
  const int h_spacing = MulDiv(10, X, 4), v_spacing = MulDiv(10, Y, 8);
  const int button_height = MulDiv(14, Y, 8), button_spacing = MulDiv(4, X, 4);
  int button_width = MulDiv(50, X, 4);
  int count = 0;
  for (const ButtonKind& b : kButtons)
    if (buttons & b.kind) {
      // All buttons share one width: the widest caption, without its "&", plus 8 pixels, but never
      // less than the minimum.
      button_width = std::max(button_width, fm.horizontalAdvance(QString(b.caption).remove('&')) + 8);
      ++count;
    }

  // Messages break lines with a carriage return; the label breaks at line feeds.
  const QString body = QString::fromStdString(ReplaceAll(ReplaceAll(text, "\r\n", "\n"), "\r", "\n"));
  // The unconverted text is kept so that ClipboardText copies the message as given, with its
  // original line breaks.
  setProperty("messageText", QString::fromStdString(text));
  // A height of 0 lets boundingRect grow downward as the words wrap within the width limit.
  const QRect text_rect = fm.boundingRect(QRect(0, 0, ScreenRect().width() / 2, 0),
                                          Qt::TextWordWrap | Qt::TextExpandTabs, body);
  const bool has_icon = type != TMsgDlgType::mtCustom;
  int icon_text_width = text_rect.width(), icon_text_height = text_rect.height();
  if (has_icon) {
    icon_text_width += 32 + h_spacing;
    icon_text_height = std::max(icon_text_height, 32);
  }
  // Three buttons 100 wide with spacing 8 make a group 316 wide. With no buttons the group is 0,
  // and the width comes from the icon and text alone.
  const int group_width = count ? count * button_width + (count - 1) * button_spacing : 0;
  const int client_width = std::max(icon_text_width, group_width) + 2 * h_margin;
  const int client_height = icon_text_height + button_height + v_spacing + 2 * v_margin;
  setFixedSize(client_width, client_height);

  if (has_icon) {
    auto* icon = new QLabel(this);
    icon->setObjectName("Image");
    icon->setPixmap(style()->standardIcon(IconOf(type)).pixmap(32, 32));
    icon->setGeometry(h_margin, v_margin, 32, 32);
  }
  Message = new QLabel(body, this);
  Message->setObjectName("Message");
  Message->setTextFormat(Qt::PlainText);  // file names may hold "<" and ">"
  Message->setWordWrap(true);
  Message->setTextInteractionFlags(Qt::NoTextInteraction);
  // The text starts at h_margin, plus 32 + h_spacing when there is an icon, since icon_text_width
  // minus the text width is exactly that offset.
  Message->setGeometry(icon_text_width - text_rect.width() + h_margin, v_margin, text_rect.width(),
                       text_rect.height());

  // A default_kind not among the buttons, including 0, falls back to OK, then Yes, then Retry. If
  // none of these is present, no button becomes the default and default_ stays null.
  if (!(buttons & default_kind)) default_kind = (buttons & mbOK) ? mbOK : (buttons & mbYes) ? mbYes : mbRetry;
  // Escape clicks Cancel, else No, else OK; when that button is absent too, cancel_ stays null and
  // Escape does nothing.
  const unsigned cancel_kind = (buttons & mbCancel) ? mbCancel : (buttons & mbNo) ? mbNo : mbOK;
  int x = (client_width - group_width) / 2;
  const int y = icon_text_height + v_margin + v_spacing;
  for (const ButtonKind& b : kButtons) {
    if (!(buttons & b.kind)) continue;
    auto* button = new QPushButton(QString::fromUtf8(b.caption), this);
    button->setGeometry(x, y, button_width, button_height);
    // Auto-default is off so moving the focus does not shift the default away from default_.
    button->setAutoDefault(false);
    const int result = b.result;
    if (b.kind == mbHelp)
      connect(button, &QPushButton::clicked, this, [] {});  // no help files on this system
    else
      connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    if (b.kind == default_kind) {
      button->setDefault(true);
      // The focus frame and Space go where Enter goes, not to the first button.
      button->setFocus();
      default_ = button;
    }
    if (b.kind == cancel_kind) cancel_ = button;
    buttons_.push_back(button);
    x += button_width + button_spacing;
  }
}

// Dashed dividers with CRLF line ends frame the title, the original message and the button
// captions, each caption without "&" and followed by three spaces.
std::string TMessageForm::ClipboardText() const {
  const std::string divider = std::string(27, '-') + "\r\n";
  std::string captions;
  for (const QPushButton* b : buttons_) captions += b->text().remove('&').toStdString() + "   ";
  return divider + windowTitle().toStdString() + "\r\n" + divider + property("messageText").toString().toStdString() + "\r\n" +
         divider + captions + "\r\n" + divider;
}

namespace {

// The lower-case letter after a caption's single "&"; empty when it has none.
QString MnemonicOf(const QString& caption) {
  for (int i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') return caption[i + 1].toLower();
    ++i;  // "&&" is an ampersand
  }
  return {};
}

}  // namespace

void TMessageForm::keyPressEvent(QKeyEvent* e) {
  // Ctrl+C beeps, copies the text and is not passed on.
  if (e->key() == Qt::Key_C && e->modifiers() == Qt::ControlModifier) {
    Beep();
    QApplication::clipboard()->setText(QString::fromStdString(ClipboardText()));
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    if (cancel_) cancel_->click();
    return;
  }
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    if (default_) default_->click();
    return;
  }
  // Only keys that produce text add to TypedChars. Mnemonic matching then needs exactly one
  // character and no Ctrl, Alt or Meta; Shift is allowed, and case is ignored.
  const QString typed = e->text();
  if (!typed.isEmpty() && typed[0].unicode() != 13 && typed[0].unicode() != 27)
    TypedChars += typed.toStdString();
  // A button's underlined letter answers on its own, as in every dialog of
  // the desktop the captions come from: "n" for "&Nie".
  if (typed.size() == 1 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
    for (QPushButton* b : buttons_)
      if (MnemonicOf(b->text()) == typed.toLower()) {
        // The first button in layout order whose mnemonic matches wins.
        b->click();
        return;
      }
  QDialog::keyPressEvent(e);
}

// The close box gives mrCancel even when the box has no Cancel button.
void TMessageForm::reject() { done(mrCancel); }

std::unique_ptr<TMessageForm> BuildMessageForm(const std::string& text, TMsgDlgType type, unsigned buttons,
                                               unsigned default_kind) {
  return std::make_unique<TMessageForm>(text, type, buttons, default_kind);
}

namespace {

// Places the form (centred when both coordinates are negative) and runs it modally.
int RunMessageForm(TMessageForm& form, int x, int y) {
  // A non-negative value in either coordinate means explicit placement; the form is centred only
  // when both are negative.
  if (x >= 0 || y >= 0) {
    form.move(x, y);
  } else {
    CentreOnScreen(form);
  }
  form.raise();
  // When the form has no default button, SnapCursorWhenShown does nothing.
  SnapCursorWhenShown(form, form.DefaultButton());
  const int result = Dialogs().Exec(form);
  // This runs after the box closes. If the collected characters equal the decoded stored code, the
  // full log flag is turned on; empty input never matches.
  if (!form.TypedChars.empty() && form.TypedChars == StringDecoder(kStoredTypedCode)) FullLogFlag() = true;
  return result;
}

}  // namespace

int MessageDialog(const std::string& text, TMsgDlgType type, unsigned buttons, int /*help_context*/, int x, int y,
                  const std::string& /*help_file*/) {
  // The temporary form lives until the end of the full expression, so it outlives Exec.
  // help_context and help_file are ignored.
  return RunMessageForm(*BuildMessageForm(text, type, buttons), x, y);
}

int MessageDialogCentred(const std::string& text, TMsgDlgType type, unsigned buttons, int help_context) {
  return MessageDialog(text, type, buttons, help_context, -1, -1);
}

void ShowInfo(const std::string& text) { MessageDialogCentred(text, TMsgDlgType::mtInformation, mbOK); }

void WarnAndAbort(const std::string& text, bool at_cursor) {
  if (at_cursor) {
    // The old value is saved and put back, so turning snapping off affects only this box placed at
    // the pointer.
    const bool snap = CursorSnap();
    CursorSnap() = false;
    const QPoint p = QCursor::pos();
    MessageDialog(text, TMsgDlgType::mtWarning, mbOK, 0, p.x(), p.y());
    CursorSnap() = snap;
  } else {
    MessageDialogCentred(text, TMsgDlgType::mtWarning, mbOK);
  }
  // The throw comes only after the box has closed; GuardHandler and GuardEvent catch it without
  // showing anything.
  throw AbortCommand{};
}

void BeepAndAbort() {
  Beep();
  throw AbortCommand{};
}

bool AskYesNo(const std::string& text, TMsgDlgBtn default_button) {
  // Escape or the close box gives a result other than mrYes, so anything but Yes returns false.
  return RunMessageForm(*BuildMessageForm(text, TMsgDlgType::mtConfirmation, mbYes | mbNo, default_button), -1, -1) ==
         mrYes;
}

void ShowNumber(double value) { ShowInfo(FormatFloat(value)); }

void ShowFormatted(const std::vector<std::string>& values) { ShowInfo(JoinList(values, ", ")); }

void ShowError(const std::string& text, bool raise) {
  // With raise, the text is still recorded and logged before the throw, but no box is shown.
  LastError() = text;
  DebugLogWrite(text);
  if (raise) throw std::runtime_error(text);
  MessageDialogCentred(text, TMsgDlgType::mtError, mbOK);
}

void ShowErrorCaptioned(const std::string& text, const std::string& caption) {
  LastError() = text;
  DebugLogWrite(text);
  auto form = BuildMessageForm(text, TMsgDlgType::mtError, mbOK);
  form->setWindowTitle(QString::fromStdString(caption));
  // This goes straight to the dialog service, so there is no centring and no cursor snap.
  Dialogs().Exec(*form);
}

// Buttons are 75x25 and sit 25 pixels above the form's bottom edge, so the form must already have
// its final size. The clicked lambdas capture the form by reference.
std::vector<QPushButton*> AddDialogButtons(QDialog& form, const std::vector<RowButton>& kinds, int default_index) {
  struct Row {
    const char* caption;
    int result;
  };
  auto row = [](RowButton k) -> Row {
    switch (k) {
      case RowButton::OK: return {"OK", mrOk};
      case RowButton::No: return {"&Nie", mrNo};
      case RowButton::Cancel: return {"Anuluj", mrCancel};
      // Close returns mrCancel, the same result as Cancel.
      case RowButton::Close: return {"&Zamknij", mrCancel};
    }
    return {"OK", mrOk};
  };
  std::vector<QPushButton*> out;
  const int W = form.width();
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const Row r = row(kinds[i]);
    auto* b = new QPushButton(QString::fromUtf8(r.caption), &form);
    b->resize(75, 25);
    const int B = b->width();
    int left = (W - B) / 2;
    // One button is centred, two sit 10 pixels either side of the middle, and three or more stand
    // B+20 apart as a centred group. For W=400, two buttons start at 115 and 210, and three at 57,
    // 152 and 247.
    if (kinds.size() == 2) left = i == 0 ? W / 2 - B - 10 : W / 2 + 10;
    if (kinds.size() >= 3) left = (W - int(kinds.size()) * (B + 20)) / 2 + int(i) * (B + 20);
    b->move(left, form.height() - b->height() - 25);
    const int result = r.result;
    QObject::connect(b, &QPushButton::clicked, &form, [&form, result] { form.done(result); });
    if (int(i) == default_index) b->setDefault(true);
    out.push_back(b);
  }
  return out;
}

}  // namespace plenvu
