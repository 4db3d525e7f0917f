/*
 * Draws a flat button showing either its text or a small curve chosen by the suffix of its object
 * name. Each mouse press is reported with its button to OnMouseDown before normal button handling.
 * BandSuffix reads the suffix, BandGlyphCurve turns it into a weight curve, and paintEvent samples
 * that curve to draw the glyph.
 */
#include "editor/tools/speed_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cctype>
#include <string>

#include "engine/weight_curves.h"
#include "framework/notify_event.h"

namespace plenvu {

namespace {

// The band code at the end of a name: a letter, digits, maybe "a" or "b".
std::string_view BandSuffix(std::string_view name) {
  std::size_t i = name.size();
  // Read backwards: an optional final a or b, at least one digit, then a kind letter that may not
  // be the first character. "btnE10a" gives "E10a"; "btn10" and "10" give nothing.
  if (i && (name[i - 1] == 'a' || name[i - 1] == 'b')) --i;
  const std::size_t digitsEnd = i;
  while (i && std::isdigit(static_cast<unsigned char>(name[i - 1]))) --i;
  if (i == digitsEnd || i == 0) return {};
  const char kind = name[i - 1];
  if (kind != 'L' && kind != 'E' && kind != 'M' && kind != 'V' && kind != 'S') return {};
  return name.substr(i - 1);
}

}  // namespace

float BandGlyphCurve(std::string_view name, float x) {
  const std::string_view s = BandSuffix(name);
  if (s == "L10") return WeightLinearDown(x);
  if (s == "L01") return WeightLinearUp(x);
  if (s == "E10a") return WeightLogDownMirrored(x);
  if (s == "E01a") return WeightLogUpMirrored(x);
  if (s == "E10b") return WeightLogDown(x);
  if (s == "E01b") return WeightLogUp(x);
  if (s == "M010") return WeightPowerBump(x);
  if (s == "M001") return WeightPowerBumpMirrored(x);
  if (s == "V010") return WeightParabolaPeak(x);
  if (s == "S10a") return WeightSigmoidDown(x);
  // Any other suffix, an empty one included, draws a flat line along the top of the box.
  return 1.0f;
}

TSpeedButton::TSpeedButton(QWidget* parent) : QAbstractButton(parent) { setFocusPolicy(Qt::NoFocus); }

void TSpeedButton::SetBandGlyph(bool on) {
  glyph_ = on;
  update();
}

QSize TSpeedButton::sizeHint() const {
  // Fourteen of them, two groups, make one row of the tool column's band.
  if (glyph_) return {14, 14};
  return {fontMetrics().horizontalAdvance(text()) + 10, 17};
}

void TSpeedButton::mousePressEvent(QMouseEvent* e) {
  if (OnMouseDown) {
    const Qt::MouseButton button = e->button();
    GuardEvent([&] { OnMouseDown(button); });
  }
  QAbstractButton::mousePressEvent(e);
}

void TSpeedButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  // A checked button draws as pressed.
  const bool down = isDown() || isChecked();
  const QPalette& pal = palette();
  p.fillRect(r, down ? pal.color(QPalette::Midlight).lighter(105) : pal.color(QPalette::Button));
  // A raised or sunken edge, as the classic flat speed buttons draw it.
  p.setPen(down ? pal.color(QPalette::Dark) : pal.color(QPalette::Light));
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(down ? pal.color(QPalette::Light) : pal.color(QPalette::Dark));
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
  // Pressed content moves one pixel right and down.
  const int shift = down ? 1 : 0;
  if (glyph_) {
    const std::string name = objectName().toStdString();
    const QRectF box(3 + shift, 3 + shift, width() - 6, height() - 6);
    QPainterPath path;
    for (int i = 0; i <= 16; ++i) {
      // Seventeen samples across 0..255 in whole steps: i 1 gives 15, i 8 gives 127, i 16 gives
      // 255.
      const float x = float(i * 255 / 16);
      // The curve's 0..1 rises from the bottom of the box, inset 3 pixels on each side, so a
      // 14-pixel button draws in an 8-pixel square.
      const QPointF at(box.left() + box.width() * i / 16, box.bottom() - box.height() * BandGlyphCurve(name, x));
      i ? path.lineTo(at) : path.moveTo(at);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(isEnabled() ? Qt::black : Qt::gray, 1.2));
    p.drawPath(path);
    return;
  }
  p.setPen(isEnabled() ? pal.color(QPalette::ButtonText) : Qt::gray);
  p.drawText(r.translated(shift, shift), Qt::AlignCenter, text());
}

}  // namespace plenvu
