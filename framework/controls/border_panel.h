#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QPainter;

namespace plenvu {

// A panel with a drawn frame of `borderWidth` lines in `borderColor`; the owner
// draws the inside (histogram, lookup table, sun) in OnQelBorderPaint.
class TQelBorderPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TQelBorderPanel(QWidget* parent = nullptr);

  QColor BorderColor() const { return borderColor_; }
  void SetBorderColor(const QColor& c);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int w);

  std::function<void(QObject* sender, QPainter& canvas)> OnQelBorderPaint;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor borderColor_;
  int borderWidth_ = 1;
};

}  // namespace plenvu
