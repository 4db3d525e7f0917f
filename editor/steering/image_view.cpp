/*
 * Bridges the engine's Bitmap32 and Qt's QImage, and shows a bitmap in a widget. ImageOf views a
 * bitmap's pixels in place, while BitmapFromImage copies an image in row by row. ImageView paints
 * the bitmap it points at (its own, or one set from outside) at 1:1. It then lets the overlay
 * callback draw over it and passes mouse events to callbacks that may be left unset.
 */
#include "editor/steering/image_view.h"

#include <QMouseEvent>
#include <QPainter>

#include <cstring>

namespace plenvu {

QImage ImageOf(const Bitmap32& bitmap) {
  if (bitmap.Empty()) return {};
  // Rows are read as packed, four bytes a pixel, so the line stride given is the width times four.
  return QImage(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                bitmap.Width() * 4, QImage::Format_ARGB32);
}

Bitmap32 BitmapFromImage(const QImage& image) {
  Bitmap32 out;
  if (image.isNull()) return out;
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  out.SetSize(argb.width(), argb.height());
  // Copied one row at a time because the converted image's line stride need not match the bitmap's
  // packed rows.
  for (int y = 0; y < argb.height(); ++y)
    std::memcpy(out.Scanline(y), argb.constScanLine(y), std::size_t(argb.width()) * 4);
  return out;
}

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
  setObjectName("Dst");
  setMouseTracking(true);
  // Qt does not clear the widget before painting, so paintEvent has to cover every pixel itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageView::SetupBitmap(int width, int height) {
  bitmap_->SetSize(width, height, ClearColour);
  setFixedSize(width, height);
}

void ImageView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const Bitmap32& b = *bitmap_;
  // Black only where the picture leaves the view uncovered: every drag step repaints.
  if (!QRect(0, 0, b.Width(), b.Height()).contains(rect())) p.fillRect(rect(), Qt::black);
  // Shown as opaque whatever alpha the engine left: read as RGB32, without a copy.
  if (!b.Empty())
    p.drawImage(0, 0, QImage(reinterpret_cast<const uchar*>(b.Bits()), b.Width(), b.Height(), b.Width() * 4,
                             QImage::Format_RGB32));
  if (OnPaintOverlay) OnPaintOverlay(p);
}

void ImageView::mousePressEvent(QMouseEvent* e) {
  if (OnMouseDown) OnMouseDown(e);
}
void ImageView::mouseMoveEvent(QMouseEvent* e) {
  if (OnMouseMove) OnMouseMove(e);
}
void ImageView::mouseReleaseEvent(QMouseEvent* e) {
  if (OnMouseUp) OnMouseUp(e);
}

}  // namespace plenvu
