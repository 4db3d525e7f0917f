#include "framework/dialogs/dialog_service.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>

#include <stdexcept>

namespace plenvu {
namespace {

class RealDialogs : public DialogService {
 public:
  int Exec(QDialog& dialog) override { return dialog.exec(); }
};

std::unique_ptr<DialogService>& Current() {
  // A function-local static, created on first use; assigning a new service destroys the previous
  // one.
  static std::unique_ptr<DialogService> service = std::make_unique<RealDialogs>();
  return service;
}

QString Plain(const QString& caption) { return QString(caption).remove('&'); }

}  // namespace

DialogService& Dialogs() { return *Current(); }

void SetDialogService(std::unique_ptr<DialogService> service) {
  // Null puts a fresh real service back, so Dialogs() always has an object to return.
  Current() = service ? std::move(service) : std::make_unique<RealDialogs>();
}

int ScriptedDialogs::Exec(QDialog& dialog) {
  titles_.push_back(dialog.windowTitle().toStdString());
  // The message as the program wrote it, before its line breaks were adapted for display.
  const QVariant raw = dialog.property("messageText");
  const QLabel* message = dialog.findChild<QLabel*>("Message");
  // The "messageText" property wins over the "Message" label's text; with neither, an empty string
  // keeps Texts() aligned with Titles().
  texts_.push_back(raw.isValid() ? raw.toString().toStdString()
                                 : message ? message->text().toStdString() : std::string());
  if (answers_.empty()) {
    // Cancelled, and counted, so the test that forgot an answer fails on its own check.
    ++unanswered_;
    return QDialog::Rejected;
  }
  Answer answer = std::move(answers_.front());
  answers_.pop_front();
  return answer(dialog);
}

void ScriptedDialogs::PushPress(const std::string& caption) {
  Push([caption](QDialog& d) {
    for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
      if (Plain(b->text()).toStdString() == caption) {
        b->click();
        // Returns whatever result the button's click handlers left on the dialog.
        return d.result();
      }
    throw std::logic_error("dialog \"" + d.windowTitle().toStdString() + "\" has no button " + caption);
  });
}

void ScriptedDialogs::PushResult(int result) {
  Push([result](QDialog& d) {
    d.setResult(result);
    return result;
  });
}

void ScriptedDialogs::PushFile(const std::string& path) {
  Push([path](QDialog& d) {
    auto* fd = qobject_cast<QFileDialog*>(&d);
    if (!fd) throw std::logic_error("expected a file dialog, got \"" + d.windowTitle().toStdString() + "\"");
    // An empty path rejects without selecting anything.
    if (path.empty()) return int(QDialog::Rejected);
    fd->selectFile(QString::fromStdString(path));
    fd->setResult(QDialog::Accepted);
    return int(QDialog::Accepted);
  });
}

void ScriptedDialogs::PushText(const std::string& text) {
  Push([text](QDialog& d) {
    QLineEdit* edit = d.findChild<QLineEdit*>();
    if (!edit) throw std::logic_error("dialog \"" + d.windowTitle().toStdString() + "\" has no text field");
    edit->setText(QString::fromStdString(text));
    d.accept();
    return int(QDialog::Accepted);
  });
}

ScopedScriptedDialogs::ScopedScriptedDialogs() {
  auto script = std::make_unique<ScriptedDialogs>();
  script_ = script.get();
  SetDialogService(std::move(script));
}

// Restores the real service, destroying the script this guard handed out.
ScopedScriptedDialogs::~ScopedScriptedDialogs() { SetDialogService(nullptr); }

}  // namespace plenvu
