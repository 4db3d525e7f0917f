/*
 * A progress gauge whose setters keep min ≤ progress ≤ max and call update(). paintEvent draws
 * Picture(), which rebuilds the whole image each time: the background, then a bar sized by
 * PercentDone, then the text exclusive-or'ed on top.
 */
#include "framework/controls/gauge.h"

#include <QPainter>

#include <algorithm>

namespace plenvu {

TQelGauge::TQelGauge(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  resize(100, 22);
}

void TQelGauge::SetMinValue(int v) {
  min_ = v;
  // Raising the minimum past the maximum drags the maximum along, and progress is re-clamped. For
  // example, SetMinValue(150) with max 100 makes max 150 and progress 150.
  max_ = std::max(max_, min_);
  SetProgress(progress_);
}

void TQelGauge::SetMaxValue(int v) {
  max_ = v;
  min_ = std::min(min_, max_);
  SetProgress(progress_);
}

void TQelGauge::SetProgress(int v) {
  progress_ = std::clamp(v, min_, max_);
  update();
}

int TQelGauge::PercentDone() const {
  if (max_ == min_) return 0;
  // The long long arithmetic keeps a very wide int range from overflowing. The division truncates,
  // so min 0, max 10, progress 3 gives 30.
  return int((long long)(progress_ - min_) * 100 / ((long long)max_ - min_));
}

void TQelGauge::SetKind(TGaugeKind k) {
  kind_ = k;
  update();
}

void TQelGauge::SetForeColor(const QColor& c) {
  fore_ = c;
  update();
}

void TQelGauge::SetBackColor(const QColor& c) {
  back_ = c;
  update();
}

void TQelGauge::SetBorderStyle(TBorderStyle s) {
  border_ = s;
  update();
}

void TQelGauge::SetShowText(bool on) {
  showText_ = on;
  update();
}

void TQelGauge::SetShowAsValue(bool on) {
  showAsValue_ = on;
  update();
}

void TQelGauge::SetAddText(const std::string& text) {
  addText_ = text;
  update();
}

std::string TQelGauge::Text() const {
  if (showAsValue_) return addText_ + std::to_string(progress_) + "/" + std::to_string(max_);
  return std::to_string(PercentDone()) + "%";
}

QImage TQelGauge::Picture() const {
  QImage image(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
  image.fill(Qt::black);  // what a single border leaves showing
  QRect r = image.rect();
  if (border_ == TBorderStyle::bsSingle) r.adjust(1, 1, -1, -1);
  if (r.isEmpty()) return image;
  QPainter p(&image);
  p.fillRect(r, back_);
  const int percent = PercentDone();
  if (kind_ == TGaugeKind::gkHorizontalBar) {
    // The width truncates: a 98-pixel interior at 45% gives 44.1, drawn as 44.
    const int w = std::min(int(r.width() * percent * 0.01), r.width());
    if (w > 0) p.fillRect(QRect(r.left(), r.top(), w, r.height()), fore_);
  } else {
    int h = int(r.height() * percent * 0.01);
    // The vertical bar stops one row short of the full height, even at 100%.
    if (h >= r.height()) h = r.height() - 1;
    if (h > 0) p.fillRect(QRect(r.left(), r.bottom() + 1 - h, r.width(), h), fore_);
  }
  if (showText_) {
    // White text exclusive-or'ed onto the picture: inverse colour over bar and background.
    QImage text(image.size(), QImage::Format_RGB32);
    text.fill(Qt::black);
    QPainter t(&text);
    QFont f = font();
    // Without antialiasing the glyph pixels are pure white on black, so the XOR below inverts them
    // cleanly and leaves every other pixel unchanged.
    f.setStyleStrategy(QFont::NoAntialias);
    t.setFont(f);
    t.setPen(Qt::white);
    t.drawText(r, Qt::AlignCenter, QString::fromStdString(Text()));
    t.end();
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.drawImage(0, 0, text);
  }
  return image;
}

void TQelGauge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, Picture());
}

}  // namespace plenvu
