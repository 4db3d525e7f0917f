#include "framework/controls/setter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plenvu {

namespace {

constexpr int kShadeTop = 240;          // the light grey in the middle of the drum
constexpr double kRidgeStep = 0.31415927;  // a tenth of a half turn between ridges
const QColor kBarGrey(0x80, 0x80, 0x80);

int RowOf(const QPointF& pos) { return int(std::floor(pos.y())); }

}  // namespace

float SetterWheelStep(float min, float max) { return float(std::nearbyint((double(max) - min) / 100.0)); }

TSetter::TSetter(QWidget* parent) : QWidget(parent) {
  // The arrow keys belong to the window, never to a setter.
  setFocusPolicy(Qt::NoFocus);
  setMinimumWidth(kMinWidth);
  resize(25, 80);
  RangeChanged();
}

float TSetter::Clamp(float v) const {
  if (std::isnan(v)) return min_;
  return std::clamp(v, min_, max_);
}

void TSetter::SetValue(float v) {
  value_ = Clamp(v);
  Redraw();
  Fire(OnChange, this);
}

void TSetter::SetMin(float v) {
  min_ = std::isnan(v) ? 0.0f : v;
  if (max_ < min_) max_ = min_;
  RangeChanged();
}

void TSetter::SetMax(float v) {
  max_ = std::isnan(v) ? 0.0f : v;
  if (min_ > max_) min_ = max_;
  RangeChanged();
}

void TSetter::RangeChanged() {
  value_ = Clamp(value_);
  value0_ = Clamp(value0_);
  Redraw();  // without an event: the picture must not show a value the setter no longer has
}

void TSetter::SetValue0(float v) {
  value0_ = Clamp(v);
  SetValue(value0_);
}

void TSetter::SetHColor(const QColor& c) {
  hColor_ = c.toRgb();
  Redraw();
}

// Drum height / (max - min + 1); 0 for an empty range.
float TSetter::PixelsPerUnit() const {
  return max_ > min_ ? float(std::max(height(), 0) / (double(max_) - min_ + 1.0)) : 0.0f;
}

float TSetter::Angle() const { return Radius() > 0 ? (value_ - value0_) / float(Radius()) : 0.0f; }

void TSetter::resizeEvent(QResizeEvent*) { RangeChanged(); }

// Hidden setters get no resize event until shown, so the pictures follow the
// size whenever they are drawn.
void TSetter::FitImages() {
  const int h = std::max(height(), 1);
  if (drum_.height() == h && drum_.width() == std::max(DrumWidth(), 1)) return;
  drum_ = QImage(std::max(DrumWidth(), 1), h, QImage::Format_ARGB32_Premultiplied);
  bar_ = QImage(kBarWidth, h, QImage::Format_ARGB32_Premultiplied);
}

void TSetter::Redraw() {
  FitImages();
  drum_.fill(Qt::transparent);
  bar_.fill(Qt::transparent);
  // A zero range or a drum too low to have a radius shows nothing (and divides by nothing).
  if (PixelsPerUnit() > 0 && Radius() > 0) {
    DrawDrum();
    DrawBar();
  }
  update();
}

void TSetter::DrawDrum() {
  const int w = drum_.width(), h = drum_.height(), radius = Radius();
  // Below the middle of the range a grey from black up; above it the drum colour.
  const double f = (double(value_) - min_) / (double(max_) - min_);
  int base[3];
  const int colour[3] = {hColor_.red(), hColor_.green(), hColor_.blue()};
  for (int c = 0; c < 3; ++c)
    base[c] = (double(value_) - min_ <= (double(max_) - min_) / 2) ? int(f * 128)
                                                                   : int((colour[c] - 128) * f + 128);
  QPainter p(&drum_);
  for (int i = 0; i <= h / 2; ++i) {
    int ch[3];
    for (int c = 0; c < 3; ++c) ch[c] = int(double(kShadeTop - base[c]) / radius * i + base[c]);
    const QColor shade(std::clamp(ch[0], 0, 255), std::clamp(ch[1], 0, 255), std::clamp(ch[2], 0, 255));
    p.fillRect(QRect(0, i, w, 1), shade);
    p.fillRect(QRect(0, h - 1 - i, w, 1), shade);
  }
  // Ridges a tenth of a half turn apart, travelling with the value.
  double a = std::fmod(double(Angle()), std::numbers::pi);
  a = std::fmod(a, kRidgeStep);
  for (; a > -std::numbers::pi; a -= kRidgeStep) {
    const int row = int(std::nearbyint(radius - radius * std::cos(a)));
    if (row >= 0 && row < h && w - 4 > 3) p.fillRect(QRect(3, row, w - 4 - 3, 1), Qt::black);
  }
}

void TSetter::DrawBar() {
  const int w = bar_.width(), h = bar_.height();
  QPainter p(&bar_);
  p.fillRect(QRect(0, 0, w, h), Qt::white);
  p.fillRect(QRect(w - 1, 0, 1, h), kBarGrey);
  const int top = std::max(0, int(std::nearbyint(h - (double(value_) - min_) * PixelsPerUnit())));
  if (top < h) p.fillRect(QRect(0, top, w, h - top), kBarGrey);
}

void TSetter::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  p.drawImage(0, 0, drum_);
  p.drawImage(width() - kBarWidth, 0, bar_);
}

TSetter::Area TSetter::AreaAt(int x) const {
  if (x >= 0 && x < DrumWidth()) return Area::Drum;
  if (x >= width() - kBarWidth && x < width()) return Area::Bar;
  return Area::None;
}

// The area under the press keeps the mouse until the last button is up.
void TSetter::mousePressEvent(QMouseEvent* e) {
  e->accept();
  if (pressed_ == Area::None) pressed_ = AreaAt(int(std::floor(e->position().x())));
  const int row = RowOf(e->position());
  GuardEvent([&] {
    if (pressed_ == Area::Drum) imRotateMouseDown(e->button(), row);
    if (pressed_ == Area::Bar) imValueMouseDown(e->button(), row);
  });
}

void TSetter::mouseMoveEvent(QMouseEvent* e) {
  e->accept();
  const int row = RowOf(e->position());
  GuardEvent([&] {
    if (pressed_ == Area::Drum) imRotateMouseMove(e->buttons(), row);
    if (pressed_ == Area::Bar) imValueMouseMove(e->buttons(), row);
  });
}

void TSetter::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  const Area area = pressed_;
  if (e->buttons() == Qt::NoButton) pressed_ = Area::None;
  GuardEvent([&] {
    if (area == Area::Drum) imRotateMouseUp();
    if (area == Area::Bar) imValueMouseUp();
  });
}

// One step per notch, up or down.
void TSetter::wheelEvent(QWheelEvent* e) {
  const int steps = wheel_.Take(e);
  if (steps != 0) GuardEvent([&] { WheelStep(steps); });
}

void TSetter::imRotateMouseDown(Qt::MouseButton button, int row) {
  Fire(OnInitChange, this);
  moved_ = false;
  if (button == Qt::LeftButton) {
    lastDrumY_ = row;
    pressOffset_ = float(Radius() - row);
    pressAngle_ = Angle();
  } else {
    SetValue(value0_);
  }
}

// The drum is a cylinder seen from the side: a row maps to an angle through the
// arcsine, so a drag over the whole drum turns it by half a turn whatever the range.
void TSetter::imRotateMouseMove(Qt::MouseButtons buttons, int row) {
  if (!(buttons & Qt::LeftButton) || row == lastDrumY_ || row < 0 || row >= height() || Radius() <= 0)
    return;
  lastDrumY_ = row;
  moved_ = true;
  const double r = Radius();
  auto arc = [r](double offset) { return std::asin(std::clamp(offset / r, -1.0, 1.0)); };
  SetValue(float(value0_ + (pressAngle_ + arc(r - row) - arc(pressOffset_)) * r));
}

void TSetter::imRotateMouseUp() {
  if (moved_) Fire(OnFinishChange, this);
}

void TSetter::imValueMouseDown(Qt::MouseButton button, int row) {
  Fire(OnInitChange, this);
  lastBarY_ = row;
  SetValue(button == Qt::LeftButton ? BarValueAt(row) : value0_);
}

void TSetter::imValueMouseMove(Qt::MouseButtons buttons, int row) {
  if (row == lastBarY_) return;
  lastBarY_ = row;
  if (buttons & Qt::LeftButton) SetValue(BarValueAt(row));
}

void TSetter::imValueMouseUp() { Fire(OnFinishChange, this); }

// Rows outside the bar give values outside the range; SetValue clamps them.
float TSetter::BarValueAt(int row) const {
  const float ppu = PixelsPerUnit();
  if (ppu <= 0) return min_;
  return float((double(height()) - row) / ppu + min_);
}

void TSetter::WheelStep(int steps) {
  Fire(OnInitChange, this);
  SetValue(value_ + float(steps) * SetterWheelStep(min_, max_));
  Fire(OnFinishChange, this);
}

}  // namespace plenvu
