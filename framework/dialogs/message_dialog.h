#pragma once

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "framework/notify_event.h"

class QLabel;
class QPushButton;

namespace plenvu {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Button kinds, in the order they stand in a dialog.
enum TMsgDlgBtn : unsigned {
  mbYes = 1u << 0,
  mbNo = 1u << 1,
  mbOK = 1u << 2,
  mbCancel = 1u << 3,
  mbAbort = 1u << 4,
  mbRetry = 1u << 5,
  mbIgnore = 1u << 6,
  mbAll = 1u << 7,
  mbNoToAll = 1u << 8,
  mbYesToAll = 1u << 9,
  mbHelp = 1u << 10,
};

enum ModalResult : int {
  mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
  mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10,
};

std::string DialogCaption(TMsgDlgType type);

// The message window: icon, word-wrapped text, a row of Polish buttons.
class TMessageForm : public QDialog {
  Q_OBJECT
 public:
  // `default_kind` 0: OK, else Yes, else Retry is the default button.
  TMessageForm(const std::string& text, TMsgDlgType type, unsigned buttons, unsigned default_kind = 0);

  QLabel* Message = nullptr;
  std::string TypedChars;

  QPushButton* DefaultButton() const { return default_; }
  QPushButton* CancelButton() const { return cancel_; }
  // What Ctrl+C puts on the clipboard.
  std::string ClipboardText() const;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void reject() override;  // the close box: Cancel

 private:
  QPushButton* default_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::vector<QPushButton*> buttons_;
};

std::unique_ptr<TMessageForm> BuildMessageForm(const std::string& text, TMsgDlgType type, unsigned buttons,
                                               unsigned default_kind = 0);

int MessageDialog(const std::string& text, TMsgDlgType type, unsigned buttons, int help_context = 0, int x = -1,
                  int y = -1, const std::string& help_file = {});
int MessageDialogCentred(const std::string& text, TMsgDlgType type, unsigned buttons, int help_context = 0);
void ShowInfo(const std::string& text);
[[noreturn]] void WarnAndAbort(const std::string& text, bool at_cursor = false);
[[noreturn]] void BeepAndAbort();
// Yes and No, `default_button` taking Enter and the pointer; true on Yes.
bool AskYesNo(const std::string& text, TMsgDlgBtn default_button = mbYes);
void ShowNumber(double value);
void ShowFormatted(const std::vector<std::string>& values);

// Logs the text, keeps it as the last error and shows it in an error box,
// or, with `raise`, throws it as a std::runtime_error instead of showing it.
void ShowError(const std::string& text, bool raise = false);
// The same error box under a caption of its own (the TIFF reader's English boxes).
void ShowErrorCaptioned(const std::string& text, const std::string& caption);

// The standard button row at the bottom of the framework's own windows.
enum class RowButton { OK, No, Cancel, Close };
std::vector<QPushButton*> AddDialogButtons(QDialog& form, const std::vector<RowButton>& kinds, int default_index);

// While true a dialog puts the mouse pointer on its default button.
bool& CursorSnap();

}  // namespace plenvu
