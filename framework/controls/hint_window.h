#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <QPoint>
#include <QTimer>
#include <QWidget>

class QTextEdit;

namespace plenvu {

// Text without the markup between "<" and ">" (an unclosed "<" drops the rest).
std::string StripMarkup(std::string_view text);

// A hint window that shows lines of text at a point and hides itself once the
// mouse has left that point.
class TMyHint : public QWidget {
 public:
  TMyHint();
  void ShowAt(const QPoint& global, const std::string& text);
  QSize TextSize() const;
  const QStringList& Lines() const { return lines_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void hintTimerTimer();

  QStringList lines_;
  QPoint shown_at_;
  QTimer timer_;
};

// The program's one hint window, made on first use.
TMyHint& Hint();

// The information balloon: a borderless window kept above the top of the
// screen until it is moved into view.
class TMyBaloon {
 public:
  TMyBaloon();
  QWidget& Form() { return *form_; }
  QTextEdit& Text() { return *text_; }

 private:
  std::unique_ptr<QWidget> form_;
  QTextEdit* text_ = nullptr;
};

TMyBaloon& Balloon();

}  // namespace plenvu
