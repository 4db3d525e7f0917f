#pragma once

#include <QWidget>

#include <functional>

#include "engine/bitmap32.h"

namespace plenvu {

// The preview view: shows its bitmap 1:1 with the overlay painted on top.
class ImageView : public QWidget {
  Q_OBJECT
 public:
  explicit ImageView(QWidget* parent = nullptr);

  Bitmap32& Bitmap() { return *bitmap_; }
  const Bitmap32& Bitmap() const { return *bitmap_; }
  // Shows a bitmap owned elsewhere (the preview's display bitmap).
  void SetBitmap(Bitmap32* bitmap) { bitmap_ = bitmap ? bitmap : &own_; }
  // Resizes the bitmap and the widget, cleared to opaque black.
  void SetupBitmap(int width, int height);

  // Paints the overlay over the picture (guide grid, crop lines, title).
  std::function<void(QPainter&)> OnPaintOverlay;
  std::function<void(QMouseEvent*)> OnMouseDown, OnMouseMove, OnMouseUp;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  Bitmap32 own_;
  Bitmap32* bitmap_ = &own_;
};

// A QImage over the bitmap's pixels, without a copy: valid while the bitmap lives unchanged in size.
QImage ImageOf(const Bitmap32& bitmap);
Bitmap32 BitmapFromImage(const QImage& image);

}  // namespace plenvu
