/*
 * A widget that fills its background, draws a frame of nested one-pixel rings in borderColor_,
 * then passes the same painter to OnQelBorderPaint so the owner can draw inside. Both setters call
 * update() so the change shows at the next paint.
 */
#include "framework/controls/border_panel.h"

#include <QPainter>

#include <algorithm>

#include "framework/controls/gdi_paint.h"
#include "framework/notify_event.h"

namespace plenvu {

TQelBorderPanel::TQelBorderPanel(QWidget* parent)
    : QWidget(parent), borderColor_(palette().color(QPalette::Dark)) {
  setFocusPolicy(Qt::NoFocus);
}

void TQelBorderPanel::SetBorderColor(const QColor& c) {
  borderColor_ = c;
  update();
}

void TQelBorderPanel::SetBorderWidth(int w) {
  borderWidth_ = w;
  update();
}

void TQelBorderPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width(), h = height();
  p.fillRect(rect(), palette().color(QPalette::Window));
  // Frames that would cross each other (wider than half the panel) are left out.
  const bool frame = borderWidth_ > 0 && borderWidth_ < std::min(w, h) / 2.0;
  if (!frame && !OnQelBorderPaint) return;
  if (frame)
    for (int i = 1; i <= borderWidth_; ++i) {
      const int l = i - 1, t = i - 1, r = w - i, b = h - i;
      GdiFill(p, l, t, r + 1, t + 1, borderColor_);
      GdiFill(p, l, b, r + 1, b + 1, borderColor_);
      GdiFill(p, l, t, l + 1, b + 1, borderColor_);
      GdiFill(p, r, t, r + 1, b + 1, borderColor_);
    }
  // The callback runs after the frame on the same painter, so anything it draws lies over the
  // frame.
  if (OnQelBorderPaint) GuardEvent([&] { OnQelBorderPaint(this, p); });
}

}  // namespace plenvu
