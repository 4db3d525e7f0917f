#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QDialog;
class QWidget;

namespace plenvu {

// Every modal window of the program runs through the dialog service. The real
// service runs the dialog's own modal loop; the scripted stand-in used by the
// tests answers each dialog from a queue, so no test ever waits for a person.
class DialogService {
 public:
  virtual ~DialogService() = default;
  // Runs `dialog` modally and returns its result code.
  virtual int Exec(QDialog& dialog) = 0;
};

DialogService& Dialogs();
// Installs a service (the stand-in in tests); nullptr restores the real one.
void SetDialogService(std::unique_ptr<DialogService> service);

// The stand-in. Each answer is a function that may fill in the dialog (choose
// a file, type a value, press a button) and returns the dialog's result.
class ScriptedDialogs : public DialogService {
 public:
  using Answer = std::function<int(QDialog&)>;

  int Exec(QDialog& dialog) override;

  void Push(Answer answer) { answers_.push_back(std::move(answer)); }
  // Presses the button whose caption (without "&") is `caption`.
  void PushPress(const std::string& caption);
  void PushResult(int result);
  // A file dialog: selects `path` and accepts; an empty path cancels.
  void PushFile(const std::string& path);
  // A dialog with one line edit (input queries): types `text` and accepts.
  void PushText(const std::string& text);

  // Window titles of the dialogs shown so far, in order.
  const std::vector<std::string>& Titles() const { return titles_; }
  // Visible text of each dialog's main label, when it has one.
  const std::vector<std::string>& Texts() const { return texts_; }
  std::size_t Pending() const { return answers_.size(); }
  // Dialogs that came when no answer was queued; they were cancelled.
  int Unanswered() const { return unanswered_; }

 private:
  std::deque<Answer> answers_;
  std::vector<std::string> titles_;
  std::vector<std::string> texts_;
  int unanswered_ = 0;
};

// Installs a ScriptedDialogs for the life of the guard and gives access to it.
class ScopedScriptedDialogs {
 public:
  ScopedScriptedDialogs();
  ~ScopedScriptedDialogs();
  ScriptedDialogs& operator*() { return *script_; }
  ScriptedDialogs* operator->() { return script_; }

 private:
  ScriptedDialogs* script_;
};

}  // namespace plenvu
