#pragma once

#include <memory>
#include <string>

#include <QWidget>

class QLabel;

namespace plenvu {

// The yellow bar that stays on top while a long operation runs; it closes
// when its owner destroys it.
class TFormInfoNB : public QWidget {
 public:
  TFormInfoNB();
  QLabel* l = nullptr;
  // Sets the text, sizes the bar to it, shows and repaints it at once.
  void ShowText(const std::string& text);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  bool shown_ = false;
};

std::unique_ptr<TFormInfoNB> ShowInfoBar(const std::string& text);

}  // namespace plenvu
