#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <string>

#include "framework/controls/border_style.h"

namespace plenvu {

enum class TGaugeKind { gkHorizontalBar, gkVerticalBar };

// A progress gauge that can read "prefix position/maximum" instead of a
// percentage. The text is drawn inverted over the bar, so it stays readable on
// both the filled and the empty part.
class TQelGauge : public QWidget {
  Q_OBJECT
 public:
  explicit TQelGauge(QWidget* parent = nullptr);

  int MinValue() const { return min_; }
  void SetMinValue(int v);
  int MaxValue() const { return max_; }
  void SetMaxValue(int v);
  int Progress() const { return progress_; }
  void SetProgress(int v);  // clamped into [min, max]
  void AddProgress(int delta) { SetProgress(progress_ + delta); }
  // Whole percent done; 0 for an empty range.
  int PercentDone() const;

  TGaugeKind Kind() const { return kind_; }
  void SetKind(TGaugeKind k);
  QColor ForeColor() const { return fore_; }
  void SetForeColor(const QColor& c);
  QColor BackColor() const { return back_; }
  void SetBackColor(const QColor& c);
  TBorderStyle BorderStyle() const { return border_; }
  void SetBorderStyle(TBorderStyle s);
  bool ShowText() const { return showText_; }
  void SetShowText(bool on);
  bool ShowAsValue() const { return showAsValue_; }
  void SetShowAsValue(bool on);
  const std::string& AddText() const { return addText_; }
  void SetAddText(const std::string& text);

  // "HDR: 3/10" with ShowAsValue, "30%" without.
  std::string Text() const;
  // The gauge's picture at its current size.
  QImage Picture() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  int min_ = 0, max_ = 100, progress_ = 0;
  TGaugeKind kind_ = TGaugeKind::gkHorizontalBar;
  QColor fore_{Qt::black}, back_{Qt::white};
  TBorderStyle border_ = TBorderStyle::bsSingle;
  bool showText_ = true;
  bool showAsValue_ = true;
  std::string addText_;
};

}  // namespace plenvu
